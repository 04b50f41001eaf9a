// Messages in the computer store: one table of packed records keyed by their
// 16-bit index. Bodies are kept as code-page text.
#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "velkdev/front/message_text.h"
#include "velkdev/pc/pc_stores.h"
#include "velkdev/pc/pcdb.h"

namespace velk::pc {
namespace {

using Guard = std::lock_guard<std::recursive_mutex>;
using Record = _VELK_MESSAGE_RECORD;

pcdb::Schema messageTable("pc_messages",
                          "CREATE TABLE IF NOT EXISTS pc_messages(id INTEGER PRIMARY KEY, record BLOB NOT NULL)");

// The walk: a snapshot taken by get-first. The count: counted once (a count
// walks the whole table), then kept up to date; -1 until counted.
struct Cache {
    std::vector<Record> walk;
    std::size_t walkPos = 0;
    int count = -1;
};
Cache g_cache;

// A restored store has other messages: a walk over the old ones ends.
// The highest index given out while the store is open: a group of changes
// that was lost takes its rows back, not their indexes.
int g_highestIndex = 0;
Caches caches([] { g_cache = Cache{}; }, [] { g_highestIndex = 0; });

// A row as a record; a damaged row is skipped.
bool readRow(sqlite3_stmt* st, Record* r) {
    if (!pcdb::readRecord(st, 1, r, sizeof *r)) return false;
    r->index = static_cast<std::uint16_t>(sqlite3_column_int(st, 0));
    r->storage = 2;
    return true;
}

VELK_RESULT all(std::vector<Record>* out) {
    pcdb::Statement q("SELECT id, record FROM pc_messages ORDER BY id");
    if (!q.ok()) return VELK_E_NOT_STARTED;
    Record r;
    while (sqlite3_step(q.get()) == SQLITE_ROW)
        if (readRow(q.get(), &r)) out->push_back(r);
    return VELK_OK;
}

VELK_RESULT get(std::uint16_t index, Record* out) {
    pcdb::Statement q("SELECT id, record FROM pc_messages WHERE id = ?");
    if (!q.ok()) return VELK_E_NOT_STARTED;
    sqlite3_bind_int(q.get(), 1, index);
    return sqlite3_step(q.get()) == SQLITE_ROW && readRow(q.get(), out) ? VELK_OK : VELK_E_NO_ENTRY;
}

// Only the messages a walk lists count: a damaged row takes no room.
int count() {
    if (g_cache.count >= 0) return g_cache.count;
    pcdb::Statement q("SELECT record FROM pc_messages");
    if (!q.ok()) return 0;
    int n = 0;
    Record r;
    while (sqlite3_step(q.get()) == SQLITE_ROW) n += pcdb::readRecord(q.get(), 0, &r, sizeof r) ? 1 : 0;
    g_cache.count = n;
    return n;
}

void counted(int change) {
    if (g_cache.count >= 0) g_cache.count += change;
}

int capacity() { return static_cast<int>(fieldSizes().messageCapacity); }

// The next index: one past the highest stored or given out, or the lowest
// free one when the 16-bit indexes are used up.
int freeIndex() {
    int next = 0;
    {
        pcdb::Statement q("SELECT COALESCE(MAX(id), 0) FROM pc_messages");
        if (!q.ok() || sqlite3_step(q.get()) != SQLITE_ROW) return -1;
        next = std::max(sqlite3_column_int(q.get(), 0), g_highestIndex) + 1;
    }
    if (next <= 0xFFFF) return next;
    pcdb::Statement gap("SELECT a.id + 1 FROM pc_messages a WHERE a.id < 65535 AND NOT EXISTS "
                        "(SELECT 1 FROM pc_messages b WHERE b.id = a.id + 1) ORDER BY a.id LIMIT 1");
    if (!gap.ok()) return -1;
    if (sqlite3_step(gap.get()) == SQLITE_ROW) return sqlite3_column_int(gap.get(), 0);
    return -1;
}

// Stores r under a fresh index; the caller has checked the capacity.
VELK_RESULT insert(Record* r) {
    if (!pcdb::db()) return VELK_E_NOT_STARTED;
    const int index = freeIndex();
    if (index < 1) return VELK_E_FULL;
    r->index = static_cast<std::uint16_t>(index);
    r->storage = 2;
    r->cbSize = sizeof *r;
    if (VELK_RESULT res = pcdb::changeOne("INSERT INTO pc_messages(id, record) VALUES(?, ?)", [&](sqlite3_stmt* st) {
            return sqlite3_bind_int(st, 1, index) == SQLITE_OK && pcdb::bindRecord(st, 2, r, sizeof *r);
        }))
        return res;
    g_highestIndex = std::max(g_highestIndex, index);
    counted(+1);
    return VELK_OK;
}

VELK_RESULT update(const Record& r) {
    return pcdb::changeOne("UPDATE pc_messages SET record = ? WHERE id = ?", [&](sqlite3_stmt* st) {
        return pcdb::bindRecord(st, 1, &r, sizeof r) && sqlite3_bind_int(st, 2, r.index) == SQLITE_OK;
    });
}

VELK_RESULT nextInWalk(Record* out) {
    if (g_cache.walkPos >= g_cache.walk.size()) return VELK_E_NO_ENTRY;
    *out = WithTextBody(g_cache.walk[g_cache.walkPos], StoredText(g_cache.walk[g_cache.walkPos]));
    ++g_cache.walkPos;
    return VELK_OK;
}

class PcMessages final : public MessageStore {
public:
    VELK_RESULT LoadMessages(std::uint8_t) override { return VELK_OK; }

    VELK_RESULT GetFirstMessage(Record* record) override {
        Guard g(pcdb::lock());
        g_cache.walk.clear();
        g_cache.walkPos = 0;
        if (VELK_RESULT r = all(&g_cache.walk)) return r;
        return nextInWalk(record);
    }

    VELK_RESULT GetNextMessage(Record* record) override {
        Guard g(pcdb::lock());
        return nextInWalk(record);
    }

    VELK_RESULT GetMessage(std::uint32_t index, Record* record) override {
        if (index > 0xFFFF) return VELK_E_NO_ENTRY;
        Guard g(pcdb::lock());
        Record stored;
        if (VELK_RESULT r = get(static_cast<std::uint16_t>(index), &stored)) return r;
        *record = WithTextBody(stored, StoredText(stored));
        return VELK_OK;
    }

    VELK_RESULT SaveMessage(Record* record) override {
        if (record->cbSize != sizeof(Record)) return VELK_E_BAD_ARGUMENT;
        Record r = *record;
        if (VELK_RESULT res = insertMessage(&r)) return res;
        record->index = r.index;
        return VELK_OK;
    }

    // A damaged row, never listed, can still be deleted by its index.
    VELK_RESULT DeleteMessage(std::uint16_t index, std::uint8_t) override {
        Guard g(pcdb::lock());
        Record r;
        const bool listed = get(index, &r) == VELK_OK;
        int changed = 0;
        if (VELK_RESULT r = pcdb::changeOne(
                "DELETE FROM pc_messages WHERE id = ?",
                [&](sqlite3_stmt* st) { return sqlite3_bind_int(st, 1, index) == SQLITE_OK; }, &changed))
            return r;
        if (changed == 0) return VELK_E_NO_ENTRY;
        if (listed) counted(-1);
        return VELK_OK;
    }

    VELK_RESULT SetMessageStatus(std::uint16_t index, std::uint8_t read, std::uint8_t) override {
        Guard g(pcdb::lock());
        Record r;
        if (VELK_RESULT res = get(index, &r)) return res;
        if (r.status != 1 && r.status != 2) return VELK_E_NOT_ALLOWED;  // only received messages are read or unread
        r.status = read ? 1 : 2;
        return update(r);
    }
};

}  // namespace

MessageStore& messages() {
    static PcMessages m;
    return m;
}

VELK_RESULT insertMessage(Record* record) {
    Guard g(pcdb::lock());
    if (count() + 1 > capacity()) return VELK_E_FULL;
    return insert(record);
}

int insertMessages(std::vector<Record>& records) {
    Guard g(pcdb::lock());
    pcdb::Change change;
    if (!change.ok()) return 0;
    const int room = capacity();
    int n = count();
    int stored = 0;
    for (Record& r : records) {
        if (n >= room || insert(&r) != VELK_OK) break;
        ++stored;
        ++n;
    }
    if (change.keep() != VELK_OK) {
        g_cache.count = -1;
        return 0;
    }
    return stored;
}

std::vector<Record> storedMessages() {
    Guard g(pcdb::lock());
    std::vector<Record> out;
    all(&out);
    return out;
}

}  // namespace velk::pc
