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

struct sqlite3_stmt;

namespace velk::pc {

MessageStore& messages();
ContactFamily& contacts();
CallEntryStore& callEntries();

// The computer store's field sizes: what Velk_GetFieldSizes gives for
// storage 2, and the capacities the stores keep to.
_VELK_FIELD_SIZES fieldSizes();
void setFieldSizes(const _VELK_FIELD_SIZES& sizes);
void resetFieldSizes();

// Drops what the stores keep of db.dat (counts, walks, the ids given out):
// the front calls it when the store is opened, closed or restored.
void forgetCaches();
// Declared at namespace scope by each store: forget runs from forgetCaches()
// and after a restore or a lost group of changes (pcdb::RestoreListener);
// forgetIds only from forgetCaches(), so the ids given out are never given
// again while the store holds the same contents, not even after a lost group
// took its rows back.
// Both run under pcdb::lock().
struct Caches {
    explicit Caches(void (*forget)(), void (*forgetIds)() = nullptr);
};

// Binds the id of a new row: NULL (SQLite's own choice) until this session
// has given out an id, then one above the highest given out. SQLite would
// choose that too, unless a lost group took its rows back: then it would
// give their ids again.
bool BindNewId(sqlite3_stmt* st, int parameter, std::int64_t highest);

// Files a message the card received: a fresh index into record->index;
// VELK_E_FULL when the store is full.
VELK_RESULT insertMessage(_VELK_MESSAGE_RECORD* record);
// Files messages in one change, as many as there is room for; how many were
// kept (0 when the change could not be kept).
int insertMessages(std::vector<_VELK_MESSAGE_RECORD>& records);
// The stored records in index order, bodies as stored.
std::vector<_VELK_MESSAGE_RECORD> storedMessages();

}  // namespace velk::pc
