// Call entries in the computer store: one table of 174-byte records keyed by
// an id that only grows, so deleted ids are never given out again and a
// reading position stays meaningful while entries are added or deleted.
#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <mutex>

#include "velkdev/front/records.h"
#include "velkdev/pc/pc_stores.h"
#include "velkdev/pc/pcdb.h"

namespace velk::pc {
namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// The table's AUTOINCREMENT keeps SQLite from giving out again the id of a deleted row; each
// entry's list is stored in its own column, next to the raw record.
pcdb::Schema callTable("pc_callentries",
                       "CREATE TABLE IF NOT EXISTS pc_callentries("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, kind INTEGER NOT NULL, record BLOB NOT NULL)");
// Serves the three queries that filter by list: the next entry after an id (kind=? AND id>? ORDER
// BY id), the count of a list, and the removal of a list's oldest entries.
pcdb::Schema callIndex("pc_callentries_kind",
                       "CREATE INDEX IF NOT EXISTS pc_callentries_kind ON pc_callentries(kind, id)");

// The reading position of GetFirst/GetNext: the list and the last id given.
struct Cursor {
    bool valid = false;
    std::uint8_t kind = 0;
    sqlite3_int64 lastId = 0;
};
// One reading position is shared by all lists and callers, so a GetFirstCallEntry on one list ends
// a walk that was going on over another.
Cursor g_cursor;

// Kinds are taken as one unbroken range; g_counts is indexed by kind, so every caller of countOf
// or g_counts checks this first.
bool knownKind(std::uint8_t kind) { return kind >= VELK_CALLS_MISSED && kind <= VELK_CALLS_DATA_LOG; }

// Entries of each list, counted once and then kept up to date: counting at
// every save would make storing a long connection log quadratic. -1: not known.
std::int64_t g_counts[VELK_CALLS_DATA_LOG + 1] = {-1, -1, -1, -1, -1};
// After this, each list is counted again by SELECT COUNT(*) the next time countOf is asked for it.
void forgetCounts() { std::fill(std::begin(g_counts), std::end(g_counts), -1); }

std::int64_t g_highestId = 0;  // of entries given out while the store is open
// The first callback drops the reading position and every count; the second forgets the highest id
// given out.
Caches caches(
    [] {
        g_cursor = Cursor{};
        forgetCounts();
    },
    [] { g_highestId = 0; });

// Reads the entry after `afterId` of `kind` into entry; moves the cursor.
VELK_RESULT readAfter(std::uint8_t kind, sqlite3_int64 afterId, _VELK_CALL_ENTRY* entry) {
    // The walk asks for the lowest id above the last one given rather than keeping an offset, so
    // deletions do not shift it: with ids 3, 5 and 9 and lastId 5, the next read gives 9 even if 5
    // was deleted meanwhile.
    pcdb::Statement s("SELECT id, record FROM pc_callentries WHERE kind=?1 AND id>?2 ORDER BY id LIMIT 1");
    if (!s.ok()) return VELK_E_NOT_STARTED;
    sqlite3_bind_int(s.get(), 1, kind);
    sqlite3_bind_int64(s.get(), 2, afterId);
    const int rc = sqlite3_step(s.get());
    // At the end of the list the cursor is made invalid, so GetNextCallEntry then answers
    // VELK_E_NO_ENTRY without a query.
    if (rc == SQLITE_DONE) {
        g_cursor.valid = false;
        return VELK_E_NO_ENTRY;
    }
    // On a database error the cursor is left as it was, so the same step can be tried again.
    if (rc != SQLITE_ROW) return VELK_E_DATABASE;
    const sqlite3_int64 id = sqlite3_column_int64(s.get(), 0);
    // A damaged row still yields a well-formed (empty) record.
    pcdb::readRecord(s.get(), 1, entry, sizeof *entry);
    TerminateFields(*entry);
    // The row id is the entry's index; ids above 32 bits would be cut short here.
    entry->index = static_cast<std::uint32_t>(id);
    entry->listKind = kind;
    entry->storage = 2;
    // The cursor moves only after a row has been read.
    g_cursor = Cursor{true, kind, id};
    return VELK_OK;
}

// Only a count that is not known (-1) is read from the table; a failed query leaves it at -1.
// Callers must have checked kind with knownKind.
VELK_RESULT countOf(std::uint8_t kind, std::uint32_t* count) {
    std::int64_t& known = g_counts[kind];
    if (known < 0) {
        pcdb::Statement s("SELECT COUNT(*) FROM pc_callentries WHERE kind=?1");
        if (!s.ok()) return VELK_E_NOT_STARTED;
        sqlite3_bind_int(s.get(), 1, kind);
        if (sqlite3_step(s.get()) != SQLITE_ROW) return VELK_E_DATABASE;
        known = sqlite3_column_int64(s.get(), 0);
    }
    *count = static_cast<std::uint32_t>(known);
    return VELK_OK;
}

// The list an entry belongs to, 0 when there is no such entry.
std::uint8_t kindOf(std::uint32_t index) {
    pcdb::Statement s("SELECT kind FROM pc_callentries WHERE id=?1");
    if (!s.ok()) return 0;
    sqlite3_bind_int64(s.get(), 1, index);
    return sqlite3_step(s.get()) == SQLITE_ROW ? static_cast<std::uint8_t>(sqlite3_column_int(s.get(), 0)) : 0;
}

class PcCallEntries final : public CallEntryStore {
public:
    // afterId 0 starts at the first entry, since row ids are positive.
    VELK_RESULT GetFirstCallEntry(std::uint8_t listKind, _VELK_CALL_ENTRY* entry) override {
        if (!knownKind(listKind)) return VELK_E_BAD_ARGUMENT;
        Guard g(pcdb::lock());
        return readAfter(listKind, 0, entry);
    }

    VELK_RESULT GetNextCallEntry(_VELK_CALL_ENTRY* entry) override {
        Guard g(pcdb::lock());
        if (!g_cursor.valid) return VELK_E_NO_ENTRY;
        return readAfter(g_cursor.kind, g_cursor.lastId, entry);
    }

    VELK_RESULT SaveCallEntry(_VELK_CALL_ENTRY* entry) override {
        if (!knownKind(entry->listKind)) return VELK_E_BAD_ARGUMENT;
        Guard g(pcdb::lock());
        pcdb::Change change;
        // A change that cannot be started is a database error while a database is open, and
        // VELK_E_NOT_STARTED when there is none.
        if (!change.ok()) return pcdb::db() ? VELK_E_DATABASE : VELK_E_NOT_STARTED;
        const std::uint8_t kind = entry->listKind;
        std::uint32_t count = 0;
        if (VELK_RESULT r = countOf(kind, &count)) return r;
        // The data log refuses new entries once full, while the call lists below make room by
        // dropping their oldest entries.
        if (kind == VELK_CALLS_DATA_LOG && count >= VELK_DATA_LOG_CAPACITY) return VELK_E_FULL;

        // The record is stored with index 0; the real index lives only in the id column and is
        // filled back in by readAfter.
        _VELK_CALL_ENTRY copy = *entry;
        copy.index = 0;
        bool ok = false;
        {
            // The new id is bound as ?3, after the kind and record, so a failing bind or step
            // stops the chain before anything else runs.
            pcdb::Statement s("INSERT INTO pc_callentries(id, kind, record) VALUES(?3, ?1, ?2)");
            ok = s.ok() && sqlite3_bind_int(s.get(), 1, kind) == SQLITE_OK &&
                 pcdb::bindRecord(s.get(), 2, &copy, sizeof copy) && BindNewId(s.get(), 3, g_highestId) &&
                 sqlite3_step(s.get()) == SQLITE_DONE;
        }
        // Read even when the insert failed, but only used once ok is true.
        const std::int64_t id = sqlite3_last_insert_rowid(pcdb::db());
        if (ok) g_highestId = id;
        std::uint32_t after = count + 1;
        // A call list keeps its newest entries only.
        if (ok && kind != VELK_CALLS_DATA_LOG && count + 1 > VELK_CALL_LIST_CAPACITY) {
            pcdb::Statement s(
                "DELETE FROM pc_callentries WHERE kind=?1 AND id IN "
                "(SELECT id FROM pc_callentries WHERE kind=?1 ORDER BY id LIMIT ?2)");
            ok = s.ok() && sqlite3_bind_int(s.get(), 1, kind) == SQLITE_OK &&
                 sqlite3_bind_int64(s.get(), 2, count + 1 - VELK_CALL_LIST_CAPACITY) == SQLITE_OK &&
                 sqlite3_step(s.get()) == SQLITE_DONE;
            after = VELK_CALL_LIST_CAPACITY;
        }
        // The count and the caller's index change only once change.keep() succeeds, so a failed
        // save leaves the cached count as it was.
        if (!ok || change.keep() != VELK_OK) return VELK_E_DATABASE;
        g_counts[kind] = after;
        entry->index = static_cast<std::uint32_t>(id);
        return VELK_OK;
    }

    // The list is looked up before the delete, because afterwards the row is gone and its count
    // could not be lowered. The cursor is left alone: the next read still finds the first id above
    // it.
    VELK_RESULT DeleteCallEntry(std::uint32_t index, std::uint8_t) override {
        Guard g(pcdb::lock());
        const std::uint8_t kind = kindOf(index);
        int changed = 0;
        if (VELK_RESULT r = pcdb::changeOne(
                "DELETE FROM pc_callentries WHERE id=?1",
                [&](sqlite3_stmt* st) { return sqlite3_bind_int64(st, 1, index) == SQLITE_OK; }, &changed))
            return r;
        if (changed == 0) return VELK_E_NO_ENTRY;
        // When the list is unknown or its count is not known or already 0, every count is dropped
        // and recounted later.
        if (knownKind(kind) && g_counts[kind] > 0) --g_counts[kind];
        else forgetCounts();
        return VELK_OK;
    }

    VELK_RESULT ClearCallEntries(std::uint8_t listKind, std::uint8_t) override {
        if (!knownKind(listKind)) return VELK_E_BAD_ARGUMENT;
        Guard g(pcdb::lock());
        if (VELK_RESULT r = pcdb::changeOne("DELETE FROM pc_callentries WHERE kind=?1", [&](sqlite3_stmt* st) {
                return sqlite3_bind_int(st, 1, listKind) == SQLITE_OK;
            }))
            return r;
        // Cleared in step with the table; a walk over this list ends, and walks over other lists
        // go on.
        g_counts[listKind] = 0;
        if (g_cursor.kind == listKind) g_cursor.valid = false;
        return VELK_OK;
    }

    VELK_RESULT GetCallEntryCount(std::uint8_t listKind, std::uint8_t, std::uint32_t* count) override {
        if (!knownKind(listKind)) return VELK_E_BAD_ARGUMENT;
        Guard g(pcdb::lock());
        return countOf(listKind, count);
    }
};

}  // namespace

// Function-local static: one store, built on first use.
CallEntryStore& callEntries() {
    static PcCallEntries c;
    return c;
}

}  // namespace velk::pc
