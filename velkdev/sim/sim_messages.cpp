// The simulated card's message family: the SIM and card stores, kept in the
// card's memory file; the card's SMS settings; messages arriving from the
// network (control_sms.h), filed into a card store or the computer store.
#include <QJsonArray>
#include <QJsonObject>

#include <cstring>
#include <ctime>
#include <map>
#include <string>

#include "platform/codepage.h"
#include "velkdev/front/events.h"
#include "velkdev/front/message_text.h"
#include "velkdev/pc/pc_stores.h"
#include "velkdev/sim/card.h"
#include "velkdev/sim/card_model.h"
#include "velkdev/sim/control_sms.h"
#include "velkdev/sim/families.h"
#include "velkdev/sim/memory.h"

namespace sim {
namespace {

using Guard = std::lock_guard<std::recursive_mutex>;
using Record = _VELK_MESSAGE_RECORD;
using Store = std::map<std::uint16_t, Record>;  // by index: the enumeration order

// Arrival callbacks fire from the event queue this many milliseconds later, outside the call that
// stored the message.
constexpr int kArrivalDelayMs = 300;

// The SIM and card stores as read from the memory file at first use after
// power-up; every change is written back at once.
struct CardStores {
    // Indexed by storage: 0 is the SIM store and 1 the card store.
    bool loaded[2] = {false, false};
    Store stores[2];
    // The walk of each storage: a snapshot taken by get-first.
    std::vector<Record> walk[2];
    std::size_t walkPos[2] = {};
};
// One static instance shared by every call in this file.
CardStores& cs() {
    static CardStores c;
    return c;
}

// On start and stop, stores and walks are cleared, so the next access reads the memory file again.
CardListener forgetOnPower([](CardEvent e) {
    if (e == CardEvent::Started || e == CardEvent::Stopping) cs() = CardStores{};
});

QString sectionOf(std::uint8_t storage) {
    // Any storage other than 0 maps to the card section.
    return storage == 0 ? QStringLiteral("messages.sim") : QStringLiteral("messages.card");
}

Store& cardStore(std::uint8_t storage) {
    CardStores& c = cs();
    // Loaded lazily on first use; later calls return the cached map.
    if (!c.loaded[storage]) {
        c.stores[storage].clear();
        for (const QJsonValue& v : memory().section(sectionOf(storage)).toArray()) {
            const QByteArray bytes = Memory::decode(v);
            // Entries whose decoded size is not one record are skipped; with a repeated index, the
            // later entry replaces the earlier one.
            if (bytes.size() != static_cast<qsizetype>(sizeof(Record))) continue;  // a damaged entry is skipped
            Record r;
            std::memcpy(&r, bytes.constData(), sizeof r);
            // The storage field is forced to the store being read, whatever the entry held.
            r.storage = storage;
            c.stores[storage][r.index] = r;
        }
        c.loaded[storage] = true;
    }
    return c.stores[storage];
}

bool persistCard(std::uint8_t storage) {
    QJsonArray a;
    // The whole section is rewritten in index order; callers use the result to undo their
    // in-memory change.
    for (const auto& [index, r] : cardStore(storage)) a.append(Memory::encode(&r, sizeof r));
    return memory().setSection(sectionOf(storage), a);
}

bool hasRoom(std::uint8_t storage, int more) {
    // Example: capacity 10 with 9 stored allows 1 more (10 <= 10); with 10 stored it refuses.
    return static_cast<int>(cardStore(storage).size()) + more <= static_cast<int>(card().fieldSizes(storage).messageCapacity);
}

// Stores a record under the lowest free index of a card store.
VELK_RESULT insert(std::uint8_t storage, Record* r) {
    if (!hasRoom(storage, 1)) return VELK_E_FULL;
    r->storage = storage;
    r->cbSize = sizeof *r;
    Store& s = cardStore(storage);
    // The lowest free index is used; with 1, 2 and 4 taken, the record gets 3.
    std::uint16_t index = 1;
    while (s.count(index)) ++index;
    r->index = index;
    s[index] = *r;
    if (persistCard(storage)) return VELK_OK;
    // If the write fails, the entry is removed so the map matches the file; r still carries the
    // index it would have had.
    s.erase(index);
    return VELK_E_FAILED;
}

// A stored record as a reader gets it: the body as NUL-terminated text.
Record present(const Record& stored) {
    // GSM bodies are decoded from septets, with the length capped at the body buffer; other
    // codings go through StoredText.
    return velk::WithTextBody(stored, stored.coding == VELK_CODING_GSM ? velk::SeptetsToText(stored.body, std::min<std::size_t>(stored.bodyLength, sizeof stored.body))
                                                                       : velk::StoredText(stored));
}

VELK_RESULT find(std::uint8_t storage, std::uint16_t index, Record* out) {
    const Store& s = cardStore(storage);
    auto it = s.find(index);
    if (it == s.end()) return VELK_E_NO_ENTRY;
    *out = it->second;
    return VELK_OK;
}

VELK_RESULT snapshot(std::uint8_t storage) {
    CardStores& c = cs();
    c.walk[storage].clear();
    c.walkPos[storage] = 0;
    for (const auto& [index, r] : cardStore(storage)) c.walk[storage].push_back(r);
    return VELK_OK;
}

// Returns NO_ENTRY when the walk is finished, the store is empty, or no snapshot was taken; each
// success moves one step.
VELK_RESULT nextInWalk(std::uint8_t storage, Record* out) {
    CardStores& c = cs();
    if (c.walkPos[storage] >= c.walk[storage].size()) return VELK_E_NO_ENTRY;
    *out = present(c.walk[storage][c.walkPos[storage]++]);
    return VELK_OK;
}

VELK_RESULT ready(std::uint8_t storage) { return card().requireStorage(storage); }

// --- messages from the network ------------------------------------------------

Record fromIncoming(const velk_sim::IncomingSms& m) {
    Record r{};
    r.cbSize = sizeof r;
    r.replaceType = m.replaceType;
    r.concatenated = m.total > 0 ? 1 : 0;
    r.reference = m.reference;
    r.total = m.total;
    r.partNumber = m.part;
    r.status = m.status;
    // Status 1 or 2 counts as received: the party goes into sender and the time into receivedTime,
    // otherwise into recipient and sentTime.
    const bool received = m.status == 1 || m.status == 2;
    copyText(received ? r.sender : r.recipient, sizeof r.sender, m.sender);
    copyText(r.serviceCentre, sizeof r.serviceCentre, m.serviceCentre);
    std::uint16_t* t = received ? r.receivedTime : r.sentTime;
    // A zero first time field means no time was given, so local time now is used.
    if (m.time[0] != 0) {
        std::copy(m.time.begin(), m.time.end(), t);
    } else {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        const std::uint16_t w[6] = {static_cast<std::uint16_t>(tm.tm_year + 1900), static_cast<std::uint16_t>(tm.tm_mon + 1),
                                    static_cast<std::uint16_t>(tm.tm_mday), static_cast<std::uint16_t>(tm.tm_hour),
                                    static_cast<std::uint16_t>(tm.tm_min), static_cast<std::uint16_t>(tm.tm_sec)};
        std::copy(w, w + 6, t);
    }
    velk::SetTextBody(r, m.text.c_str(), m.text.size());
    // The body is kept as text, so the coding is set after it, whatever the incoming coding.
    r.coding = VELK_CODING_UCS2;  // kept as text
    return r;
}

void reportArrival(std::uint8_t storage, std::uint16_t index) {
    velk::events().post(kArrivalDelayMs, [storage, index] {
        // The callback is loaded when the task runs, so one cleared in the meantime is not called.
        if (auto cb = velk::callbacks().smsArriveNew.load()) cb(storage, index);
    });
}

// The card's SMS settings, kept in its memory.
const QString kSettings = QStringLiteral("messages.settings");

// Storages 0 and 1 and the card's SMS settings; the card lock is held for
// the whole of each call.
class SimMessages final : public velk::MessageFamily {
public:
    VELK_RESULT LoadMessages(std::uint8_t storage) override {
        Guard g(card().lock());
        return ready(storage);
    }

    VELK_RESULT GetFirstMessage(Record* record) override {
        Guard g(card().lock());
        // The storage comes from the caller's record, which is then overwritten by the first
        // entry.
        const std::uint8_t storage = record->storage;
        if (VELK_RESULT r = ready(storage)) return r;
        // Each get-first takes a fresh snapshot and restarts the walk.
        if (VELK_RESULT r = snapshot(storage)) return r;
        return nextInWalk(storage, record);
    }

    VELK_RESULT GetNextMessage(Record* record) override {
        Guard g(card().lock());
        const std::uint8_t storage = record->storage;
        if (VELK_RESULT r = ready(storage)) return r;
        // Continues the last snapshot without taking a new one.
        return nextInWalk(storage, record);
    }

    VELK_RESULT GetMessage(std::uint32_t index, Record* record) override {
        Guard g(card().lock());
        const std::uint8_t storage = record->storage;
        if (VELK_RESULT r = ready(storage)) return r;
        // Indexes above 16 bits are refused instead of truncated; 0x10001 would otherwise read
        // index 1.
        if (index > 0xFFFF) return VELK_E_NO_ENTRY;
        Record stored;
        if (VELK_RESULT r = find(storage, static_cast<std::uint16_t>(index), &stored)) return r;
        *record = present(stored);
        return VELK_OK;
    }

    VELK_RESULT SaveMessage(Record* record) override {
        Guard g(card().lock());
        const std::uint8_t storage = record->storage;
        if (VELK_RESULT r = ready(storage)) return r;
        // The work is done on a copy, so on failure the caller's record is untouched; on success
        // only its index is written back.
        Record r = *record;
        if (VELK_RESULT res = insert(storage, &r)) return res;
        record->index = r.index;
        return VELK_OK;
    }

    VELK_RESULT DeleteMessage(std::uint16_t index, std::uint8_t storage) override {
        Guard g(card().lock());
        if (VELK_RESULT r = ready(storage)) return r;
        Store& s = cardStore(storage);
        auto it = s.find(index);
        if (it == s.end()) return VELK_E_NO_ENTRY;
        // Erased first and restored if the write fails, so map and file stay equal.
        const Record kept = it->second;
        s.erase(it);
        if (persistCard(storage)) return VELK_OK;
        s[index] = kept;
        return VELK_E_FAILED;
    }

    VELK_RESULT SetMessageStatus(std::uint16_t index, std::uint8_t read, std::uint8_t storage) override {
        Guard g(card().lock());
        if (VELK_RESULT r = ready(storage)) return r;
        Record r;
        if (VELK_RESULT res = find(storage, index, &r)) return res;
        if (r.status != 1 && r.status != 2) return VELK_E_NOT_ALLOWED;  // only received messages are read or unread
        const std::uint8_t before = r.status;
        // A nonzero read sets status 1 and zero sets 2; the old status is restored if the write
        // fails.
        r.status = read ? 1 : 2;
        cardStore(storage)[index] = r;
        if (persistCard(storage)) return VELK_OK;
        r.status = before;
        cardStore(storage)[index] = r;
        return VELK_E_FAILED;
    }

    VELK_RESULT InitSmsSet() override {
        Guard g(card().lock());
        // Only the SIM requirement is checked; there is no setup work.
        return card().require(Need::Sim);
    }

    VELK_RESULT GetSmsCenter(char* number34) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Sim)) return r;
        const QJsonObject o = memory().section(kSettings).toObject();
        // Without a saved centre the built-in default is returned, cut to 34 bytes.
        copyText(number34, 34, o.value(QStringLiteral("centre")).toString(QStringLiteral("+8613800100500")).toStdString());
        return VELK_OK;
    }

    VELK_RESULT SetSmsCenter(const char* number) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Sim)) return r;
        const std::size_t n = std::strlen(number);
        // 1 to 32 characters drawn from '+' and digits; '+' is accepted at any position.
        if (n == 0 || n > 32 || std::strspn(number, "+0123456789") != n) return VELK_E_BAD_ARGUMENT;
        QJsonObject o = memory().section(kSettings).toObject();
        o.insert(QStringLiteral("centre"), QString::fromLatin1(number));
        return memory().setSection(kSettings, o) ? VELK_OK : VELK_E_FAILED;
    }

    VELK_RESULT GetSmsSaveLocation(std::uint32_t* location) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Sim)) return r;
        *location =
            static_cast<std::uint32_t>(memory().section(kSettings).toObject().value(QStringLiteral("location")).toInt(0));
        return VELK_OK;
    }

    VELK_RESULT SetSmsSaveLocation(std::uint32_t location) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Sim)) return r;
        if (location != 1 && location != 2) return VELK_E_BAD_ARGUMENT;
        QJsonObject o = memory().section(kSettings).toObject();
        o.insert(QStringLiteral("location"), static_cast<int>(location));
        return memory().setSection(kSettings, o) ? VELK_OK : VELK_E_FAILED;
    }
};

}  // namespace

velk::MessageFamily& messageFamily() {
    static SimMessages f;
    return f;
}

}  // namespace sim

using namespace sim;

// --- control ------------------------------------------------------------------

namespace velk_sim {

VELK_SIM_API int DeliverSms(std::uint8_t storage, const IncomingSms& sms) {
    // The record is built before the lock; the answer is -1 when the storage is not ready or
    // storing fails, else the new index.
    Record r = fromIncoming(sms);
    {
        Guard g(card().lock());
        if (card().requireStorage(storage) != VELK_OK) return -1;
        // Storage 2 goes to the computer store, 0 and 1 to the card stores.
        if ((storage == 2 ? velk::pc::insertMessage(&r) : insert(storage, &r)) != VELK_OK) return -1;
    }
    // Reported after the lock scope ends, with the index of the stored record.
    reportArrival(storage, r.index);
    return r.index;
}

VELK_SIM_API std::vector<int> DeliverConcatenated(std::uint8_t storage, const std::string& sender,
                                                  std::uint16_t reference, const std::vector<std::string>& texts,
                                                  const std::vector<int>& order) {
    // Each entry of order gives one result, so the results line up with order; a part outside
    // 1..texts.size() gives -1, and a repeated part is delivered again.
    std::vector<int> indexes;
    for (int part : order) {
        if (part < 1 || part > static_cast<int>(texts.size())) {
            indexes.push_back(-1);
            continue;
        }
        IncomingSms m;
        m.sender = sender;
        m.text = texts[static_cast<std::size_t>(part - 1)];
        m.reference = reference;
        // Every part shares the reference and the total, which is texts.size() narrowed to 8 bits.
        m.total = static_cast<std::uint8_t>(texts.size());
        m.part = static_cast<std::uint8_t>(part);
        indexes.push_back(DeliverSms(storage, m));
    }
    return indexes;
}

VELK_SIM_API void DeliverClass0(const std::string& sender, const std::string& text) {
    // Nothing is stored or checked; only the class 0 callback fires after the delay.
    velk::events().post(kArrivalDelayMs, [sender, text] {
        if (auto cb = velk::callbacks().smsArriveClass0.load()) cb(sender.c_str(), text.c_str());
    });
}

// Stores without arrival callbacks and returns how many were stored; card stores stop silently at
// capacity.
VELK_SIM_API int StoreSms(std::uint8_t storage, const std::vector<IncomingSms>& messages) {
    Guard g(card().lock());
    if (card().requireStorage(storage) != VELK_OK) return 0;
    int stored = 0;
    if (storage == 2) {
        std::vector<Record> records;
        records.reserve(messages.size());
        for (const IncomingSms& m : messages) records.push_back(fromIncoming(m));
        // The computer store takes the whole list and gives its own count.
        return velk::pc::insertMessages(records);
    }
    Store& s = cardStore(storage);
    const Store before = s;
    const std::size_t capacity = card().fieldSizes(storage).messageCapacity;
    for (const IncomingSms& m : messages) {
        if (s.size() >= capacity) break;
        Record r = fromIncoming(m);
        std::uint16_t index = 1;
        while (s.count(index)) ++index;
        r.index = index;
        r.storage = storage;
        s[index] = r;
        ++stored;
    }
    // One write at the end; if it fails the whole map is restored and 0 is returned.
    if (persistCard(storage)) return stored;
    s = before;
    return 0;
}

// Raw records, not passed through present(); storage above 2 gives an empty list.
VELK_SIM_API std::vector<_VELK_MESSAGE_RECORD> StoredMessages(std::uint8_t storage) {
    Guard g(card().lock());
    std::vector<Record> out;
    if (storage > 2) return out;
    if (storage == 2) return velk::pc::storedMessages();
    for (const auto& [index, r] : cardStore(storage)) out.push_back(r);
    return out;
}

VELK_SIM_API std::string SmsCenter() {
    Guard g(card().lock());
    // Unlike GetSmsCenter, this gives an empty string when nothing was saved and checks no SIM.
    return memory().section(kSettings).toObject().value(QStringLiteral("centre")).toString().toStdString();
}

}  // namespace velk_sim
