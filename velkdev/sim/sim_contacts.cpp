// Contacts and groups of the simulated card.
//
// The SIM (0) and the card memory (1) keep their contacts in the card's own
// memory file, sections "contacts.sim" and "contacts.card", at location
// indexes 1..capacity as a real card does; the card memory keeps its groups
// in "groups.card". A card store keeps what a card keeps of a contact: its
// texts, numbers and group, not the bytes the program does not interpret.
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "velkdev/sim/card.h"
#include "velkdev/sim/families.h"
#include "velkdev/sim/memory.h"
#include "velkdev/velkdev.h"

namespace {

// Reading positions of the walks, one per card storage: the last index given.
struct Walk {
    // False before a first read, after a walk ran past the last entry and after power events; a
    // next-read then answers VELK_E_NO_ENTRY.
    bool valid = false;
    std::int64_t last = 0;
};
// Index 0 is the SIM and 1 the card memory; only g_groupWalk[1] is moved, since the SIM keeps no
// groups.
Walk g_contactWalk[2];
Walk g_groupWalk[2];

// The card stores, read from the memory file on first use after power-up.
struct CardStore {
    // Set before reading, so a section that yields nothing is not read again until the store is
    // forgotten.
    bool loaded = false;
    std::map<std::uint32_t, _VELK_CONTACT_RECORD> contacts;
};
CardStore g_cards[2];
bool g_cardGroupsLoaded = false;
// Keyed by group id, so walks go in ascending id order.
std::map<std::int32_t, _VELK_GROUP_RECORD> g_cardGroups;

void forgetCardStores() {
    for (CardStore& s : g_cards) s = CardStore{};
    g_cardGroupsLoaded = false;
    g_cardGroups.clear();
    for (int i = 0; i < 2; ++i) g_contactWalk[i] = g_groupWalk[i] = Walk{};
}
// Both power-up and stopping drop the cached stores and walks, so a card that starts again reads
// its memory file afresh and no walk carries over a restart.
sim::CardListener forgetOnPower([](sim::CardEvent e) {
    if (e == sim::CardEvent::Started || e == sim::CardEvent::Stopping) forgetCardStores();
});

const QString kSections[2] = {QStringLiteral("contacts.sim"), QStringLiteral("contacts.card")};
const QString kCardGroups = QStringLiteral("groups.card");

// The texts of a contact in the memory file, by name.
struct TextField {
    const char* key;
    std::size_t offset;
    std::size_t width;
};
// Each width bounds the strnlen when saving and caps the copy at width - 1 bytes when loading,
// which leaves room for the terminator.
const TextField kTexts[] = {
    {"name", offsetof(_VELK_CONTACT_RECORD, name), 128},   {"text2", offsetof(_VELK_CONTACT_RECORD, text2), 128},
    {"text3", offsetof(_VELK_CONTACT_RECORD, text3), 128}, {"email", offsetof(_VELK_CONTACT_RECORD, email), 130},
    {"note", offsetof(_VELK_CONTACT_RECORD, note), 128},   {"url", offsetof(_VELK_CONTACT_RECORD, url), 128},
};

QJsonObject toJson(const _VELK_CONTACT_RECORD& r) {
    QJsonObject o;
    o["index"] = static_cast<qint64>(r.index);
    o["group"] = static_cast<qint64>(r.groupId);
    const char* base = reinterpret_cast<const char*>(&r);
    // Texts are kept as Base64 of their bytes up to the first zero, so code-page bytes survive the
    // JSON text.
    for (const TextField& t : kTexts) o[t.key] = sim::Memory::encode(base + t.offset, strnlen(base + t.offset, t.width));
    QJsonArray numbers;
    // Every slot is written, empty ones as empty strings, so a number's position in the array is
    // its slot.
    for (const auto& slot : r.numbers) numbers.append(sim::Memory::encode(slot.number, strnlen(slot.number, sizeof slot.number)));
    o["numbers"] = numbers;
    return o;
}

bool fromJson(const QJsonValue& v, std::uint8_t storage, _VELK_CONTACT_RECORD* out) {
    if (!v.isObject()) return false;
    const QJsonObject o = v.toObject();
    // A missing index reads as -1; only 1..0xFFFFFFFF is accepted, so 0 or -1 drops the entry.
    const qint64 index = o["index"].toInteger(-1);
    if (index <= 0 || index > 0xFFFFFFFFLL) return false;
    // Zero-filled first, so every copied text and number stays terminated and absent fields stay
    // empty.
    _VELK_CONTACT_RECORD r{};
    r.index = static_cast<std::uint32_t>(index);
    r.groupId = static_cast<std::uint32_t>(o["group"].toInteger(0));
    char* base = reinterpret_cast<char*>(&r);
    for (const TextField& t : kTexts) {
        const QByteArray text = sim::Memory::decode(o[t.key]);
        std::memcpy(base + t.offset, text.constData(), std::min<std::size_t>(text.size(), t.width - 1));
    }
    const QJsonArray numbers = o["numbers"].toArray();
    for (int i = 0; i < VELK_NUMBER_SLOTS && i < numbers.size(); ++i) {
        const QByteArray n = sim::Memory::decode(numbers[i]);
        std::memcpy(r.numbers[i].number, n.constData(), std::min<std::size_t>(n.size(), sizeof r.numbers[i].number - 1));
    }
    // The storage comes from the section being read, not from the file's contents.
    r.storage = storage;
    *out = r;
    return true;
}

// Reads the section lazily on first use; storage indexes the two-element array directly.
CardStore& cardStore(std::uint8_t storage) {
    CardStore& s = g_cards[storage];
    if (s.loaded) return s;
    s.loaded = true;
    // Entries beyond capacity are dropped, e.g. with capacity 250 an entry at index 300 is
    // skipped; a later entry with the same index replaces an earlier one.
    const std::uint32_t capacity = sim::card().fieldSizes(storage).contactCapacity;
    for (const QJsonValue& v : sim::memory().section(kSections[storage]).toArray()) {
        _VELK_CONTACT_RECORD r;
        if (fromJson(v, storage, &r) && r.index <= capacity) s.contacts[r.index] = r;  // a damaged entry is dropped
    }
    return s;
}

// Writes a card store back; on failure the store is read again from the
// memory file, so it matches what is kept.
VELK_RESULT saveCardStore(std::uint8_t storage) {
    QJsonArray all;
    // The map is ordered, so the section is written in index order.
    for (const auto& [index, r] : g_cards[storage].contacts) all.append(toJson(r));
    if (sim::memory().setSection(kSections[storage], all)) return VELK_OK;
    // The caller's change is already in the map; dropping the cache here is what undoes it.
    g_cards[storage] = CardStore{};
    return VELK_E_FAILED;
}

std::map<std::int32_t, _VELK_GROUP_RECORD>& cardGroups() {
    if (g_cardGroupsLoaded) return g_cardGroups;
    g_cardGroupsLoaded = true;
    for (const QJsonValue& v : sim::memory().section(kCardGroups).toArray()) {
        const QByteArray bytes = sim::Memory::decode(v);
        // An entry whose length differs from the record size is skipped.
        if (bytes.size() != sizeof(_VELK_GROUP_RECORD)) continue;
        _VELK_GROUP_RECORD g;
        std::memcpy(&g, bytes.constData(), sizeof g);
        // Forces a terminator in case the stored bytes carried none; storage is forced to the card
        // memory.
        g.name[sizeof g.name - 1] = 0;
        g.storage = 1;
        const std::int32_t id = g.id;  // packed fields are read by value
        g_cardGroups[id] = g;
    }
    return g_cardGroups;
}

VELK_RESULT saveCardGroups() {
    QJsonArray all;
    // Groups are kept as raw record bytes, unlike contacts, which are kept field by field.
    for (const auto& [id, g] : g_cardGroups) all.append(sim::Memory::encode(&g, sizeof g));
    if (sim::memory().setSection(kCardGroups, all)) return VELK_OK;
    // On a failed write the cache is dropped, so the next cardGroups call rereads the file.
    g_cardGroupsLoaded = false;
    g_cardGroups.clear();
    return VELK_E_FAILED;
}

// A non-zero result is the card's refusal and is returned to the caller unchanged.
VELK_RESULT ready(std::uint8_t storage) { return sim::card().requireStorage(storage); }

// The contact after `after` in storage s; moves the walk.
VELK_RESULT contactAfter(std::uint8_t s, std::int64_t after, _VELK_CONTACT_RECORD* out) {
    Walk& walk = g_contactWalk[s];
    CardStore& store = cardStore(s);
    // upper_bound finds the first index above after, e.g. indexes {2, 5} with after 2 give 5;
    // after 0 starts at index 1, and negative values are raised to 0.
    auto it = store.contacts.upper_bound(static_cast<std::uint32_t>(std::max<std::int64_t>(after, 0)));
    if (it == store.contacts.end()) {
        // Running past the end invalidates the walk, so a further next-read also answers
        // VELK_E_NO_ENTRY.
        walk = Walk{};
        return VELK_E_NO_ENTRY;
    }
    *out = it->second;
    walk = Walk{true, it->first};
    return VELK_OK;
}

// The card memory's group after `after` (INT64_MIN: the first).
VELK_RESULT groupAfter(std::int64_t after, _VELK_GROUP_RECORD* out) {
    Walk& walk = g_groupWalk[1];
    auto& groups = cardGroups();
    // The position is clamped into the int32 range of group ids.
    auto it = groups.upper_bound(static_cast<std::int32_t>(std::clamp<std::int64_t>(after, INT32_MIN, INT32_MAX)));
    // INT64_MIN clamps to INT32_MIN, and upper_bound would skip a group with that very id;
    // starting at begin() includes it.
    if (!walk.valid && after == INT64_MIN) it = groups.begin();
    if (it == groups.end()) {
        walk = Walk{};
        return VELK_E_NO_ENTRY;
    }
    *out = it->second;
    walk = Walk{true, it->first};
    return VELK_OK;
}

// Storages 0 and 1; the card lock is held for the whole of each call.
class SimContacts final : public velk::ContactFamily {
public:
    VELK_RESULT GetContactCount(std::uint8_t storage, std::uint32_t* count) override {
        std::lock_guard g(sim::card().lock());
        if (VELK_RESULT r = ready(storage)) return r;
        *count = static_cast<std::uint32_t>(cardStore(storage).contacts.size());
        return VELK_OK;
    }

    // Drops the cached store and rereads the section, so edits to the memory file since the last
    // read show up.
    VELK_RESULT LoadContacts(std::uint8_t storage) override {
        std::lock_guard g(sim::card().lock());
        if (VELK_RESULT r = ready(storage)) return r;
        g_cards[storage] = CardStore{};
        cardStore(storage);
        return VELK_OK;
    }

    VELK_RESULT GetFirstContact(_VELK_CONTACT_RECORD* record) override {
        std::lock_guard g(sim::card().lock());
        // The storage to read comes from the record the caller passes in.
        const std::uint8_t s = record->storage;
        if (VELK_RESULT r = ready(s)) return r;
        return contactAfter(s, 0, record);
    }

    VELK_RESULT GetNextContact(_VELK_CONTACT_RECORD* record) override {
        std::lock_guard g(sim::card().lock());
        const std::uint8_t s = record->storage;
        if (VELK_RESULT r = ready(s)) return r;
        // A next-read is only answered after a first-read has started a walk in the same storage.
        if (!g_contactWalk[s].valid) return VELK_E_NO_ENTRY;
        return contactAfter(s, g_contactWalk[s].last, record);
    }

    VELK_RESULT NewContact(_VELK_CONTACT_RECORD* record) override {
        std::lock_guard g(sim::card().lock());
        const std::uint8_t s = record->storage;
        if (VELK_RESULT r = ready(s)) return r;
        CardStore& store = cardStore(s);
        // The full check comes before the search, so the scan below always finds a free location
        // within capacity.
        if (store.contacts.size() >= sim::card().fieldSizes(s).contactCapacity) return VELK_E_FULL;
        // Walks the sorted indexes while they run 1, 2, 3 and takes the first gap, e.g. used {1,
        // 2, 4} gives 3 and used {1, 2, 3} gives 4.
        std::uint32_t index = 1;  // the lowest free location
        for (const auto& [used, r] : store.contacts) {
            if (used != index) break;
            ++index;
        }
        // A copy is stored, so the caller's record gets its index only once the write has
        // succeeded.
        _VELK_CONTACT_RECORD copy = *record;
        copy.index = index;
        store.contacts[index] = copy;
        if (VELK_RESULT r = saveCardStore(s)) return r;
        record->index = index;
        return VELK_OK;
    }

    VELK_RESULT SetContact(std::uint32_t index, const _VELK_CONTACT_RECORD* record) override {
        std::lock_guard g(sim::card().lock());
        const std::uint8_t s = record->storage;
        if (VELK_RESULT r = ready(s)) return r;
        CardStore& store = cardStore(s);
        auto it = store.contacts.find(index);
        if (it == store.contacts.end()) return VELK_E_NO_ENTRY;
        // The stored index is forced to the key, whatever index the record carries.
        it->second = *record;
        it->second.index = index;
        return saveCardStore(s);
    }

    VELK_RESULT DeleteContact(std::uint32_t index, std::uint8_t storage) override {
        std::lock_guard g(sim::card().lock());
        if (VELK_RESULT r = ready(storage)) return r;
        CardStore& store = cardStore(storage);
        auto it = store.contacts.find(index);
        if (it == store.contacts.end()) return VELK_E_NO_ENTRY;
        store.contacts.erase(it);
        return saveCardStore(storage);
    }

    // The SIM keeps no groups: its group calls answer VELK_E_NO_GROUPS, its
    // walks find nothing.
    VELK_RESULT LoadGroup(std::uint8_t storage) override {
        std::lock_guard g(sim::card().lock());
        if (VELK_RESULT r = ready(storage)) return r;
        // The SIM keeps no groups, so group calls for storage 0 answer VELK_E_NO_GROUPS.
        if (storage == 0) return VELK_E_NO_GROUPS;
        // Clearing the flag makes cardGroups reread the section from the memory file.
        g_cardGroupsLoaded = false;
        cardGroups();
        return VELK_OK;
    }

    VELK_RESULT GetFirstGroup(_VELK_GROUP_RECORD* record) override {
        std::lock_guard g(sim::card().lock());
        const std::uint8_t s = record->storage;
        if (VELK_RESULT r = ready(s)) return r;
        if (s == 0) return VELK_E_NO_ENTRY;
        // Resetting the walk makes groupAfter start at the first group.
        g_groupWalk[1] = Walk{};
        return groupAfter(INT64_MIN, record);
    }

    VELK_RESULT GetNextGroup(_VELK_GROUP_RECORD* record) override {
        std::lock_guard g(sim::card().lock());
        const std::uint8_t s = record->storage;
        if (VELK_RESULT r = ready(s)) return r;
        if (s == 0 || !g_groupWalk[1].valid) return VELK_E_NO_ENTRY;
        return groupAfter(g_groupWalk[1].last, record);
    }

    VELK_RESULT SaveGroup(const _VELK_GROUP_RECORD* record) override {
        std::lock_guard g(sim::card().lock());
        const std::uint8_t s = record->storage;
        if (VELK_RESULT r = ready(s)) return r;
        if (s == 0) return VELK_E_NO_GROUPS;
        // The id is copied by value before use as a key.
        const std::int32_t id = record->id;
        auto& groups = cardGroups();
        // An existing id is refused rather than overwritten; SetGroup changes an existing group.
        if (groups.count(id)) return VELK_E_NOT_ALLOWED;
        // The limit on the number of groups is the card memory's passThrough field size.
        if (groups.size() >= sim::card().fieldSizes(1).passThrough) return VELK_E_FULL;
        groups[id] = *record;
        return saveCardGroups();
    }

    VELK_RESULT SetGroup(const _VELK_GROUP_RECORD* record) override {
        std::lock_guard g(sim::card().lock());
        const std::uint8_t s = record->storage;
        if (VELK_RESULT r = ready(s)) return r;
        if (s == 0) return VELK_E_NO_GROUPS;
        auto& groups = cardGroups();
        auto it = groups.find(record->id);
        if (it == groups.end()) return VELK_E_NO_ENTRY;
        it->second = *record;
        return saveCardGroups();
    }

    VELK_RESULT DeleteGroup(std::int32_t id, std::uint8_t storage) override {
        std::lock_guard g(sim::card().lock());
        if (VELK_RESULT r = ready(storage)) return r;
        if (storage == 0) return VELK_E_NO_GROUPS;
        // erase gives 0 when no group has that id.
        if (!cardGroups().erase(id)) return VELK_E_NO_ENTRY;
        return saveCardGroups();
    }
};

}  // namespace

// One instance serves every call; all its state lives in the globals above, under the card lock.
velk::ContactFamily& sim::contactFamily() {
    static SimContacts f;
    return f;
}
