// The computer store's families (storage code 2): messages, contacts and
// groups, call entries, all kept in db.dat (pcdb.h). The front routes every
// storage-2 call here whichever backend runs; a backend that files messages
// into the computer store (a message arriving with the save location set to
// the computer) uses the insert calls below.
//
// Every call takes pcdb::lock() for its whole length, so the walks and the
// counts the stores keep are only ever touched under that lock (the restore
// and failed-commit listeners run under it too).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "velkdev/front/families.h"

namespace velk::pc {

MessageStore& messages();
ContactFamily& contacts();
CallEntryStore& callEntries();

// The computer store's field sizes: what Velk_GetFieldSizes gives for
// storage 2, and the capacities the stores keep to.
_VELK_FIELD_SIZES fieldSizes();
void setFieldSizes(const _VELK_FIELD_SIZES& sizes);
void resetFieldSizes();

// Drops what the stores keep of db.dat (counts, walks): the front calls it
// when the store is opened or closed.
void forgetCaches();
// Declared at namespace scope by each store: forget runs from forgetCaches()
// and after a restore or a lost group of changes (pcdb::RestoreListener);
// forgetIds only from forgetCaches(), so the ids given out while the store is
// open are never given again, not even after a lost group took its rows back.
// Both run under pcdb::lock().
struct Caches {
    explicit Caches(void (*forget)(), void (*forgetIds)() = nullptr);
};

// After an insert that let SQLite choose the row's id (rowid): an id above
// every one given out before (highest), moving the row there with moveSql
// ("UPDATE t SET id=?1 WHERE id=?2") when SQLite chose one again that a lost
// group had used. 0 when the row could not be moved.
std::int64_t FreshId(const char* moveSql, std::int64_t rowid, std::int64_t& highest);

// Files a message the card received: a fresh index into record->index;
// VELK_E_FULL when the store is full.
VELK_RESULT insertMessage(_VELK_MESSAGE_RECORD* record);
// Files messages in one change, as many as there is room for; how many were
// kept (0 when the change could not be kept).
int insertMessages(std::vector<_VELK_MESSAGE_RECORD>& records);
// The stored records in index order, bodies as stored.
std::vector<_VELK_MESSAGE_RECORD> storedMessages();

}  // namespace velk::pc
