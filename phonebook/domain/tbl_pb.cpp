/*
 * Keeps one cached contact list per storage, filled from the device library and changed only after
 * a library call succeeds, plus the ME and PC group tables and a single synthetic SIM group. Each
 * list carries its own walking cursor, which the First/Next walk and the number search all move,
 * so a search in the middle of a walk changes where that walk goes next. Counts are read from the
 * library at load time and then adjusted by hand on each add and delete. Callers can read records
 * either as pointers into the cache or as copies into their own buffers.
 */
#include "phonebook/domain/tbl_pb.h"

#include <cstring>

#include "core/base.h"
#include "core/settings_store.h"
#include "phonebook/domain/pb_fit.h"

namespace {
bool validStorage(std::uint8_t s) { return s <= STORAGE_PC; }
// Most PC groups the program creates.
constexpr std::uint32_t kMaxCreatedGroups = 20;
}  // namespace

// Only the PC list and groups are loaded here; the SIM and ME lists stay empty until their Load
// calls, though all three counts are read now.
TBL_pb::TBL_pb(TBL_base& core) : core_(core) {
    scratch_.reserve(kGroupDeleteCap);
    loadList(STORAGE_PC);
    readCount(STORAGE_PC);
    readCount(STORAGE_ME);
    readCount(STORAGE_SIM);
    pcGroups_.Load(STORAGE_PC);
    simGroup_ = _VELK_GROUP_RECORD{};
    simGroup_.id = PB_SIM_GROUP_ID;
    simGroup_.storage = STORAGE_SIM;
}

TBL_pb::~TBL_pb() = default;

void TBL_pb::readCount(std::uint8_t storage) {
    std::uint32_t n = 0;
    counts_[storage] = Velk_GetContactCount(storage, &n) == 0 ? n : 0;
}

std::uint16_t TBL_pb::loadList(std::uint8_t s) {
    ContactList& list = lists_[s];
    list.Clear();
    readCount(s);
    _VELK_CONTACT_RECORD buf{};
    buf.storage = s;
    const VELK_RESULT first = Velk_GetFirstContact(&buf);
    // The storage is set before each library call as its input, and again on each result so the
    // cached copy names the list it sits in. The buffer is cleared between reads so fields from
    // one contact cannot carry over into the next.
    for (VELK_RESULT r = first; r == 0; r = Velk_GetNextContact(&buf)) {
        buf.storage = s;
        pbfit::TerminateFields(buf);
        list.Append(buf);
        buf = _VELK_CONTACT_RECORD{};
        buf.storage = s;
    }
    // Only the first call's result is reported; the code that ends the GetNext loop is not. An
    // empty SIM counts as success, while an empty ME or PC returns PB_NO_ITEM, which ReloadPc maps
    // back to success.
    if (first == 0) return PB_OK;
    if (s == STORAGE_SIM && first == PB_NO_ITEM) return PB_OK;
    return first;
}

std::uint16_t TBL_pb::LoadSIMPhonebook() {
    // Capacities are refreshed before the SIM is read, because AddContact later reads the capacity
    // from the settings store.
    if (core_.set) core_.set->RefreshCapacities();
    if (VELK_RESULT r = Velk_LoadContacts(STORAGE_SIM)) return r;
    return loadList(STORAGE_SIM);
}

std::uint16_t TBL_pb::LoadMEPhonebook() {
    const std::uint16_t r1 = Velk_LoadContacts(STORAGE_ME);
    // The list is read only if the library load succeeded. The group load is tried whatever
    // happened to the contacts.
    const std::uint16_t r2 = r1 == 0 ? loadList(STORAGE_ME) : static_cast<std::uint16_t>(PB_NOT_FOUND);
    const std::uint16_t r3 = Velk_LoadGroup(STORAGE_ME);
    std::uint16_t r4 = PB_NOT_FOUND;
    if (r3 == 0) {
        meGroups_.Load(STORAGE_ME);
        r4 = 0;
    }
    // The first failure in call order is returned, so a contact failure hides a later group
    // failure.
    for (std::uint16_t r : {r1, r2, r3, r4})
        if (r) return r;
    return PB_OK;
}

std::uint16_t TBL_pb::LoadPCPhonebook() { return loadList(STORAGE_PC); }

std::uint16_t TBL_pb::ReloadPc() {
    const std::uint16_t r = loadList(STORAGE_PC);
    pcGroups_.Load(STORAGE_PC);
    return r == PB_NO_ITEM ? std::uint16_t{PB_OK} : r;  // an empty PC phonebook is no failure
}

std::uint32_t TBL_pb::ContactCount(std::uint8_t storage) const { return validStorage(storage) ? counts_[storage] : 0; }

std::uint16_t TBL_pb::GetFirstContactRef(const _VELK_CONTACT_RECORD** out, std::uint8_t storage) {
    // The output is nulled first, so a caller sees null on every failure.
    if (out) *out = nullptr;
    if (!validStorage(storage)) return PB_NO_ITEM;
    Node* n = lists_[storage].First();
    if (!n) return PB_NO_ITEM;
    if (out) *out = n->record.get();
    return PB_OK;
}

std::uint16_t TBL_pb::GetNextContactRef(const _VELK_CONTACT_RECORD** out, std::uint8_t storage) {
    if (out) *out = nullptr;
    if (!validStorage(storage)) return PB_NO_ITEM;
    Node* n = lists_[storage].Next();
    if (!n) return PB_NO_ITEM;
    if (out) *out = n->record.get();
    return PB_OK;
}

std::uint16_t TBL_pb::GetFirstContactCopy(_VELK_CONTACT_RECORD* out, std::uint8_t storage) {
    const _VELK_CONTACT_RECORD* r = nullptr;
    const std::uint16_t code = GetFirstContactRef(&r, storage);
    if (code == PB_OK && out) std::memcpy(out, r, sizeof *out);
    return code;
}

std::uint16_t TBL_pb::GetNextContactCopy(_VELK_CONTACT_RECORD* out, std::uint8_t storage) {
    const _VELK_CONTACT_RECORD* r = nullptr;
    const std::uint16_t code = GetNextContactRef(&r, storage);
    if (code == PB_OK && out) std::memcpy(out, r, sizeof *out);
    return code;
}

void TBL_pb::Fit(_VELK_CONTACT_RECORD& record) const {
    SettingRecord text{}, ucs2{};
    if (validStorage(record.storage) && core_.set) {
        core_.set->GetSetting(&text, record.storage, KIND_TEXT);
        core_.set->GetSetting(&ucs2, record.storage, KIND_UCS2);
    }
    pbfit::FitContact(record, text, ucs2);
}

// This compares pointer identity against the first node holding that index in each list. It is
// true only for a record that lives inside the cache.
bool TBL_pb::isStoredCopy(const _VELK_CONTACT_RECORD* r) const {
    for (const ContactList& list : lists_) {
        const Node* n = list.FindByIndex(r->index);
        if (n && n->record.get() == r) return true;
    }
    return false;
}

std::uint16_t TBL_pb::AddContact(_VELK_CONTACT_RECORD* record, const _VELK_CONTACT_RECORD** stored) {
    if (stored) *stored = nullptr;
    if (!record || !validStorage(record->storage)) return PB_NO_ITEM;
    const std::uint8_t s = record->storage;
    // Work on a copy: the caller may hand in a stored copy, which must not
    // change unless the library accepts the contact.
    _VELK_CONTACT_RECORD work = *record;
    Fit(work);
    // A stored copy is never written here. The caller's own buffer gets the fitted texts, and also
    // the library's result when the call is made.
    const bool writeBack = !isStoredCopy(record);

    SettingRecord limits{};
    if (core_.set) core_.set->GetSetting(&limits, s, KIND_TEXT);
    capacities_[s] = limits.contactCapacity;
    // The count is widened so that count + 1 cannot wrap. With capacity 250 and count 250, 251 >
    // 250 gives "full". Without a settings store the capacity stays 0, so every add is refused.
    if (static_cast<std::int64_t>(counts_[s]) + 1 > capacities_[s]) {
        if (writeBack) *record = work;
        // The table is indexed by the storage value itself.
        static const std::uint16_t full[3] = {PB_SIM_FULL, PB_ME_FULL, PB_PC_FULL};
        return full[s];
    }
    work.storage = s;
    const VELK_RESULT r = Velk_NewContact(&work);
    if (writeBack) *record = work;
    if (r != 0) return r;
    lists_[s].Append(work);
    ++counts_[s];
    // The lookup uses the index the library returned in work. FindByIndex gives the first node in
    // list order with that index.
    Node* n = lists_[s].FindByIndex(work.index);
    if (stored && n) *stored = n->record.get();
    return PB_OK;
}

std::uint16_t TBL_pb::ChangeContact(_VELK_CONTACT_RECORD* record) {
    if (!record || !validStorage(record->storage)) return PB_NO_ITEM;
    const std::uint8_t s = record->storage;
    const std::uint32_t index = record->index;
    _VELK_CONTACT_RECORD work = *record;
    Fit(work);
    const bool writeBack = !isStoredCopy(record);
    // The index is read before Fit, so the library is told which contact to change even if fitting
    // touches the record.
    const VELK_RESULT r = Velk_SetContact(index, &work);
    if (writeBack) *record = work;
    if (r != 0) return r;
    // When the library accepts a change for a contact missing from the cache, the cache is left as
    // it is.
    if (Node* n = lists_[s].FindByIndex(index)) {
        lists_[s].Replace(n, work);
        // The cursor is set on the changed node, so a walk continues after it.
        lists_[s].SetCursor(n);
    }
    return PB_OK;
}

std::uint16_t TBL_pb::deleteStep(std::uint32_t index, std::uint8_t s) {
    if (VELK_RESULT r = Velk_DeleteContact(index, s)) return r;
    // The library deletes first. Remove then moves a cursor sitting on the node back a step, so a
    // walk in progress goes on with the following contact.
    lists_[s].Remove(lists_[s].FindByIndex(index));
    // This guard keeps the count from wrapping below zero when the count read had failed and was
    // set to 0.
    if (counts_[s] > 0) --counts_[s];
    return PB_OK;
}

std::uint16_t TBL_pb::DeleteContact(const _VELK_CONTACT_RECORD* record) {
    if (!record || !validStorage(record->storage)) return PB_NO_ITEM;
    // Read before the call: the record may be the stored copy that goes.
    const std::uint32_t index = record->index;
    const std::uint8_t s = record->storage;
    return deleteStep(index, s);
}

const _VELK_CONTACT_RECORD* TBL_pb::ContactRef(std::uint8_t storage, std::uint32_t index) const {
    if (!validStorage(storage)) return nullptr;
    const Node* n = lists_[storage].FindByIndex(index);
    return n ? n->record.get() : nullptr;
}

std::uint16_t TBL_pb::FindContactByNumber(const char* text, _VELK_CONTACT_RECORD* buffer) {
    if (!buffer) return PB_NOT_FOUND;
    const _VELK_CONTACT_RECORD* found = FindContactRef(text, buffer->storage);
    if (!found) return PB_NOT_FOUND;
    std::memcpy(buffer, found, sizeof *buffer);
    return PB_OK;
}

const _VELK_CONTACT_RECORD* TBL_pb::FindContactRef(const char* text, std::uint8_t storage) {
    // Null or empty text returns at once and leaves the cursor where it was.
    if (!text || !*text || !validStorage(storage)) return nullptr;
    ContactList& list = lists_[storage];
    Node* match = list.FindByNumber(text, std::strlen(text));
    // The search walks the storage's shared cursor: it ends on the match, or
    // at the tail when nothing matched.
    if (!match) {
        // The cursor is parked at the tail so that a following Next yields null.
        list.SetCursor(list.Tail());
        return nullptr;
    }
    list.SetCursor(match);
    // This returns the first node in list order with the match's index, which is the match itself
    // unless an earlier node shares that index.
    const Node* again = list.FindByIndex(match->record->index);
    return (again ? again : match)->record.get();
}

std::uint16_t TBL_pb::GetGroups(const _VELK_GROUP_RECORD** table, std::uint8_t storage, std::uint32_t* count) {
    const _VELK_GROUP_RECORD* t = nullptr;
    std::uint32_t n = 0;
    switch (storage) {
    case STORAGE_SIM:
        t = &simGroup_;
        n = 1;
        break;
    case STORAGE_ME:
        t = meGroups_.Entries();
        // The ME table counts as empty when its first entry has no name.
        n = meGroups_.Entries()[0].name[0] ? meGroups_.Count() : 0;
        break;
    case STORAGE_PC:
        t = pcGroups_.Entries();
        n = pcGroups_.Count();
        break;
    default:
        break;
    }
    if (table) *table = t;
    if (count) *count = n;
    // PB_NO_ITEM is returned only when the storage chose no table.
    return t ? PB_OK : PB_NO_ITEM;
}

std::uint16_t TBL_pb::GetGroupName(std::int32_t id, _VELK_GROUP_RECORD* buffer) {
    if (!buffer) return PB_NO_ITEM;
    // Here buffer->storage is an input. SIM and unknown storages have no table, so they give
    // PB_NO_ITEM.
    GroupTable* table = buffer->storage == STORAGE_ME ? &meGroups_ : buffer->storage == STORAGE_PC ? &pcGroups_ : nullptr;
    const _VELK_GROUP_RECORD* g = table ? table->Find(id) : nullptr;
    if (!g) return PB_NO_ITEM;
    std::memcpy(buffer->name, g->name, sizeof buffer->name);
    return PB_OK;
}

std::uint16_t TBL_pb::AddGroup(_VELK_GROUP_RECORD* group) {
    if (!group || group->storage != STORAGE_PC) return PB_NOT_PC;
    // This caps the table at kMaxCreatedGroups: with 20 PC groups, the 21st is refused before the
    // library is asked.
    if (pcGroups_.Count() >= kMaxCreatedGroups) return PB_TABLE_FULL;
    GroupTable::Terminate(*group);
    group->id = pcGroups_.NextId();
    if (VELK_RESULT r = Velk_SaveGroup(group)) return r;
    pcGroups_.Append(*group);
    return PB_OK;
}

std::uint16_t TBL_pb::RenameGroup(const _VELK_GROUP_RECORD* group) {
    if (!group) return PB_NO_ITEM;
    _VELK_GROUP_RECORD g = *group;
    GroupTable::Terminate(g);
    if (VELK_RESULT r = Velk_SetGroup(&g)) return r;
    // The library is asked for any storage, but only the PC table in the cache takes the new name.
    if (g.storage == STORAGE_PC)
        if (_VELK_GROUP_RECORD* e = pcGroups_.Find(g.id)) std::memcpy(e->name, g.name, sizeof e->name);
    return PB_OK;
}

std::uint16_t TBL_pb::DeleteGroup(std::int32_t id, std::uint8_t storage) {
    if (storage != STORAGE_PC) return PB_NOT_PC;
    if (VELK_RESULT r = Velk_DeleteGroup(id, STORAGE_PC)) return r;
    pcGroups_.Remove(id);
    return PB_OK;
}

std::uint16_t TBL_pb::DeleteGroupContacts(std::int32_t id, std::uint8_t storage) {
    if (storage != STORAGE_PC) return PB_NO_ITEM;
    ContactList& list = lists_[STORAGE_PC];
    // An empty PC list returns PB_TABLE_FULL, as the header states, rather than PB_NO_ITEM.
    if (!list.Head()) return PB_TABLE_FULL;
    scratch_.clear();
    // Indexes are collected first because deleteStep frees nodes, and walking while deleting would
    // follow freed next pointers. At most kGroupDeleteCap members are gathered. The vector was
    // reserved to that size in the constructor.
    for (Node* n = list.Head(); n && scratch_.size() < kGroupDeleteCap; n = n->next)
        if (n->record->groupId == static_cast<std::uint32_t>(id)) scratch_.push_back(std::uint32_t{n->record->index});
    if (scratch_.empty()) return PB_NO_ITEM;
    // Every member is tried; a failure anywhere is reported, not masked by
    // a later success.
    std::uint16_t result = PB_OK;
    for (std::uint32_t index : scratch_) {
        const std::uint16_t r = deleteStep(index, STORAGE_PC);
        if (r && result == PB_OK) result = r;
    }
    return result;
}

std::uint16_t TBL_pb::GetNumberChars(char* buffer32) {
    // The caller's buffer is zeroed first, so it is filled with zeros when no set has ever been
    // read.
    if (buffer32) std::memset(buffer32, 0, sizeof numberChars_);
    _VELK_FIELD_SIZES f{};
    f.cbSize = sizeof f;
    f.storage = STORAGE_PC;
    const VELK_RESULT r = Velk_GetFieldSizes(&f);
    // A failed read keeps the set last read. All 32 bytes are the set: one
    // that fills them has no terminator, and readers bound it by the field.
    if (r == 0) std::memcpy(numberChars_, f.numberChars, sizeof numberChars_);
    if (buffer32) std::memcpy(buffer32, numberChars_, sizeof numberChars_);
    return r;
}
