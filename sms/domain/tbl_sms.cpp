/*
 * Keeps one list of records per store, filled by reading the library (Load, readStore), by saves
 * and by arrivals; after each change the parts of concatenated messages are joined and the
 * per-folder part counts are rebuilt. GetFirst stores a folder and storage filter, and GetNext
 * continues from a per-store cursor, so a walk starts with GetFirst. Inside a batch, Delete leaves
 * null holes instead of erasing, so positions and the index table of locate stay valid. live()
 * closes the holes up, moving the cursor with them, before any walk. Each change of positions
 * bumps version_, which invalidates that table.
 */
#include "sms/domain/tbl_sms.h"

#include <algorithm>
#include <cstring>

#include "core/base.h"
#include "core/messages.h"
#include "core/settings_store.h"
#include "phonebook/domain/tbl_pb.h"
#include "sms/domain/sms_convert.h"

TBL_sms::TBL_sms(TBL_base& core) : core_(core) {}

TBL_sms::~TBL_sms() = default;  // the lists free their records

// ---- loading -------------------------------------------------------------

std::uint16_t TBL_sms::Load(std::uint8_t storage) {
    // A not-found answer from the library counts as an empty but successful load. For the card
    // store the computer store is reread too, and only that second read's result is returned.
    const std::uint16_t r = Velk_LoadMessages(storage);
    if (r != 0) return r == SMS_E_NOT_FOUND ? 0 : r;
    std::uint16_t last = 0;
    switch (storage) {
    case STORAGE_SIM: last = readStore(STORAGE_SIM); break;
    case STORAGE_ME:
        readStore(STORAGE_ME);
        last = readStore(STORAGE_PC);
        break;
    case STORAGE_PC: last = readStore(STORAGE_PC); break;
    default: return SMS_E_BAD_INPUT;
    }
    return last == SMS_E_NOT_FOUND ? 0 : last;
}

// Resetting the cursor and bumping the version leave no stale position in use. If the read that
// follows fails, recount has already posted counts of zero.
void TBL_sms::clearStore(std::uint8_t storage) {
    lists_[storage].clear();
    holes_[storage] = 0;
    ++version_[storage];
    cursor_[storage] = 0;
    recount(storage);
}

// The list is emptied before the library is asked, so a failing first read leaves the store empty.
// Any non-zero answer from GetNextMessage ends the walk, and the records are joined once, after
// all are read.
std::uint16_t TBL_sms::readStore(std::uint8_t storage) {
    clearStore(storage);
    _VELK_MESSAGE_RECORD d{};
    d.storage = storage;
    const std::uint16_t r = Velk_GetFirstMessage(0, &d);
    if (r != 0) return r;
    add(d);
    for (;;) {
        d = {};
        d.storage = storage;
        if (Velk_GetNextMessage(&d) != 0) break;
        add(d);
    }
    join(storage);
    recount(storage);
    return 0;
}

void TBL_sms::add(const _VELK_MESSAGE_RECORD& d) {
    if (d.storage > STORAGE_PC) return;  // a record of no store of ours is dropped
    append(d.storage, std::make_unique<SmsRecord>(smsconv::FromDevice(d)));
}

// The version bump makes locate rebuild its table before it is next used in a batch.
void TBL_sms::append(std::uint8_t storage, std::unique_ptr<SmsRecord> rec) {
    lists_[storage].push_back(std::move(rec));
    ++version_[storage];
}

void TBL_sms::join(std::uint8_t storage) {
    JoinConcatenated(live(storage));
    ++version_[storage];
}

// Counts parts, not records: a joined record with three filled slots adds 3. Inbox, sent and
// drafts go to c[0..2]; records of folder 0 or 4 are counted nowhere. grand_ sums the three
// stores' current totals.
void TBL_sms::count(std::uint8_t storage) {
    std::uint16_t* c = counts_[storage];
    c[0] = c[1] = c[2] = 0;
    for (const auto& r : lists_[storage])
        if (r && r->folder >= FOLDER_INBOX && r->folder <= FOLDER_DRAFTS) c[r->folder - 1] += SmsPartCount(*r);
    totals_[storage] = static_cast<std::uint16_t>(c[0] + c[1] + c[2]);
    grand_ = static_cast<std::uint16_t>(totals_[0] + totals_[1] + totals_[2]);
    recountDue_[storage] = false;
}

void TBL_sms::recount(std::uint8_t storage) {
    count(storage);
    core_.Post(UM_SMS_COUNTS, 0, 0);
}

// ---- the list between the deletes of a batch -----------------------------

SmsList& TBL_sms::live(std::uint8_t storage) {
    SmsList& list = lists_[storage];
    if (holes_[storage] == 0) return list;
    // Close up, keeping the cursor on the record it stood before.
    std::size_t kept = 0, cursor = cursor_[storage];
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) {
            if (i < cursor_[storage]) --cursor;
            continue;
        }
        list[kept++] = std::move(list[i]);
    }
    list.resize(kept);
    cursor_[storage] = cursor;
    holes_[storage] = 0;
    ++version_[storage];
    return list;
}

// Outside a batch this is a linear scan. Inside one, removeAt changes neither positions nor
// version, so a table built at the first lookup answers later lookups in constant time until
// something else changes the list.
std::size_t TBL_sms::locate(std::uint8_t storage, std::uint16_t index) {
    const SmsList& list = lists_[storage];
    if (batch_ == 0) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] && list[i]->index == index) return i;
        return npos;
    }
    auto& table = positions_[storage];
    if (positionsVersion_[storage] != version_[storage]) {
        table.clear();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]) table.emplace(std::uint16_t{list[i]->index}, i);  // the first in list order stays
        positionsVersion_[storage] = version_[storage];
    }
    auto it = table.find(index);
    if (it == table.end()) return npos;
    // A record removed in this batch leaves its entry pointing at a hole.
    const std::size_t pos = it->second;
    return list[pos] && list[pos]->index == index ? pos : npos;
}

void TBL_sms::removeAt(std::uint8_t storage, std::size_t pos) {
    SmsList& list = lists_[storage];
    if (batch_ > 0) {
        // A hole keeps every other position, and so the table, as it is.
        list[pos].reset();
        ++holes_[storage];
        return;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(pos));
    ++version_[storage];
}

void TBL_sms::BeginBatch() { ++batch_; }

void TBL_sms::EndBatch() {
    // An End with no open batch is ignored. Only the outermost End closes up all three lists,
    // counts the stores whose deletes were deferred and posts UM_SMS_COUNTS once for all of them.
    if (batch_ == 0 || --batch_ > 0) return;
    bool due = false;
    for (std::uint8_t s = 0; s <= STORAGE_PC; ++s) {
        live(s);
        if (recountDue_[s]) {
            count(s);
            due = true;
        }
    }
    if (due) core_.Post(UM_SMS_COUNTS, 0, 0);
}

std::uint16_t TBL_sms::GetCount(std::uint8_t folder, std::uint8_t storage) const {
    if (storage > STORAGE_PC) return 0;
    if (folder == FOLDER_ALL) return totals_[storage];
    // Folders 1..3 index counts_ from 0; folder 4 and above give 0.
    if (folder <= FOLDER_DRAFTS) return counts_[storage][folder - 1];
    return 0;
}

// ---- enumeration ---------------------------------------------------------

std::uint16_t TBL_sms::find(std::uint8_t folder, std::uint8_t storage, std::size_t from, SmsRecord* rec) {
    if (storage > STORAGE_PC) return SMS_E_NOT_FOUND;
    const SmsList& list = live(storage);
    for (std::size_t i = from; i < list.size(); ++i) {
        if (folder != FOLDER_ALL && list[i]->folder != folder) continue;
        *rec = *list[i];
        cursor_[storage] = i + 1;
        lookupName(*rec);
        return 0;
    }
    return SMS_E_NOT_FOUND;
}

std::uint16_t TBL_sms::GetFirst(SmsRecord* rec) {
    if (!rec) return SMS_E_NO_RECORD;
    // The filter is taken from rec's folder and storage fields, so the caller sets them before the
    // call; GetNext writes them back into rec.
    filterFolder_ = rec->folder;
    filterStorage_ = rec->storage;
    return find(filterFolder_, filterStorage_, 0, rec);
}

std::uint16_t TBL_sms::GetNext(SmsRecord* rec) {
    if (!rec) return SMS_E_NO_RECORD;
    rec->folder = filterFolder_;
    rec->storage = filterStorage_;
    if (filterStorage_ > STORAGE_PC) return SMS_E_NOT_FOUND;
    live(filterStorage_);  // closing up moves the cursor with the records
    return find(filterFolder_, filterStorage_, cursor_[filterStorage_], rec);
}

// The one place the store asks the phonebook: the first of the computer,
// card and SIM phonebooks holding a number contained in the message's.
void TBL_sms::lookupName(SmsRecord& rec) const {
    // The name is cleared first, so a record with no number, no phonebook or no match shows no
    // name.
    rec.name[0] = 0;
    if (rec.number[0] == 0) return;
    if (!core_.pb) return;
    static const std::uint8_t order[3] = {STORAGE_PC, STORAGE_ME, STORAGE_SIM};
    // Only the name is wanted: the stored contact is read in place rather
    // than copied whole for every message listed.
    for (std::uint8_t s : order) {
        if (const _VELK_CONTACT_RECORD* contact = core_.pb->FindContactRef(rec.number, s)) {
            smsconv::CopyField(rec.name, sizeof rec.name, contact->name, sizeof contact->name);
            return;
        }
    }
}

// ---- finding, deleting, marking ------------------------------------------

const SmsRecord* TBL_sms::FindByIndex(std::uint8_t storage, std::uint16_t index) const {
    if (storage > STORAGE_PC) return nullptr;
    for (const auto& r : lists_[storage]) {
        if (!r) continue;  // removed in a running batch
        if (r->index == index) return r.get();
        if (r->concatenated)
            for (const SmsPartSlot& s : r->partSlots)
                if (s.present && s.index == index) return r.get();
    }
    return nullptr;
}

SmsRecord* TBL_sms::findMutable(std::uint8_t storage, std::uint16_t index) {
    const std::size_t pos = locate(storage, index);
    return pos == npos ? nullptr : lists_[storage][pos].get();
}

std::uint16_t TBL_sms::Delete(const SmsRecord* rec) {
    if (!rec) return SMS_E_NO_RECORD;
    const std::uint8_t s = rec->storage;
    if (s > STORAGE_PC) return SMS_E_BAD_INPUT;
    const SmsRecord target = *rec;  // rec may be the list's own record
    auto removeByIndex = [&](std::uint16_t index) {
        const std::size_t pos = locate(s, index);
        if (pos != npos) removeAt(s, pos);
    };

    // A concatenated record with no filled slot is deleted by its own index, like a single
    // message. Otherwise each filled part is deleted on the card in slot order, and its slot is
    // cleared in the listed record as it goes.
    if (target.concatenated && SmsPartCount(target) > 0) {
        SmsRecord* held = findMutable(s, target.index);
        for (const SmsPartSlot& slot : target.partSlots) {
            if (!slot.present) continue;
            const std::uint16_t r = Velk_DeleteMessage(slot.index, s);
            if (r != 0) {
                // The record keeps the parts still on the card, first in its
                // slots, and takes the index of the first of them: rejoining
                // must not bring a deleted part back, or the message could
                // never be deleted again.
                if (held) {
                    SmsPartSlot kept[SMS_SLOTS] = {};
                    int n = 0;
                    for (const SmsPartSlot& h : held->partSlots)
                        if (h.present) kept[n++] = h;
                    std::copy(kept, kept + SMS_SLOTS, held->partSlots);
                    if (n > 0) {
                        held->index = kept[0].index;
                        held->partNumber = kept[0].partNumber;
                    }
                }
                join(s);
                recount(s);
                return r;
            }
            if (held)
                for (SmsPartSlot& h : held->partSlots)
                    if (h.present && h.index == slot.index) h = SmsPartSlot{};
        }
        removeByIndex(target.index);
    } else {
        const std::uint16_t r = Velk_DeleteMessage(target.index, s);
        if (r != 0) return r;
        removeByIndex(target.index);
    }
    if (batch_ > 0)
        recountDue_[s] = true;
    else
        recount(s);
    return 0;
}

std::uint16_t TBL_sms::SetStatus(const SmsRecord* rec, std::uint8_t read) {
    if (!rec) return SMS_E_NO_RECORD;
    const std::uint8_t s = rec->storage;
    if (s > STORAGE_PC) return SMS_E_BAD_INPUT;
    // A concatenated record with no filled slot reaches the check below with SMS_E_PART_STATUS.
    // With several parts, r holds the result of the last part's call.
    std::uint16_t r = SMS_E_PART_STATUS;
    if (rec->concatenated) {
        for (const SmsPartSlot& slot : rec->partSlots)
            if (slot.present) r = Velk_SetMessageStatus(slot.index, read, s);
    } else {
        r = Velk_SetMessageStatus(rec->index, read, s);
    }
    if (r != 0) return r;
    const std::uint16_t index = rec->index;
    // Every listed record with this own index takes the new status; a non-zero read sets SMS_READ.
    for (auto& l : live(s))
        if (l->index == index) l->status = read ? SMS_READ : SMS_UNREAD;
    return 0;
}

// ---- arrival -------------------------------------------------------------

void TBL_sms::deleteReplaced(const SmsRecord& rec) {
    // Only an inbox message with the same replace type, storage, number and service centre, but
    // another index, is replaced. The victim is copied before Delete, which may erase the list
    // entry. The walk of that store stops after its first match.
    static const std::uint8_t order[2] = {STORAGE_PC, STORAGE_SIM};
    for (std::uint8_t s : order) {
        for (const auto& r : live(s)) {
            if (r->folder != FOLDER_INBOX || r->replaceType != rec.replaceType || r->storage != rec.storage ||
                r->index == rec.index || std::strcmp(r->number, rec.number) != 0 ||
                std::strcmp(r->serviceCentre, rec.serviceCentre) != 0)
                continue;
            const SmsRecord victim = *r;
            Delete(&victim);
            break;
        }
    }
}

void TBL_sms::OnArrival(std::uint8_t storage, std::uint32_t index) {
    if (storage > STORAGE_PC) return;
    _VELK_MESSAGE_RECORD d{};
    d.index = static_cast<std::uint16_t>(index);
    d.storage = storage;
    if (Velk_GetMessage(index, &d) != 0 || d.storage != storage) return;  // dropped silently
    // A reload that ran between the card storing the message and this
    // hand-over has filed it already (alone or joined): it is only announced.
    const SmsRecord* found = FindByIndex(storage, d.index);
    if (!found) {
        append(storage, std::make_unique<SmsRecord>(smsconv::FromDevice(d)));
        found = lists_[storage].back().get();
    }
    // The replace check works on a fresh conversion, not on the listed record, which a reload may
    // already have joined.
    const SmsRecord arrived = smsconv::FromDevice(d);
    if (arrived.replaceType != 0) deleteReplaced(arrived);
    if (arrived.concatenated) {
        join(storage);  // the part may now belong to a joined record
        // Joining may replace the part's record with a joined one, so the pointer is looked up
        // again; the index finds the joined record through its slots.
        found = FindByIndex(storage, arrived.index);
    }
    recount(storage);
    if (!found) return;
    // The heap copy travels with the message. When Post fails it is freed here, so ownership
    // passes only on success.
    auto* copy = new SmsRecord(*found);
    if (!core_.Post(UM_SMS_NEW, reinterpret_cast<WPARAM>(copy), 0)) delete copy;
}
