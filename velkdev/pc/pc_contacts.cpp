// Contacts and groups in the computer store: whole records in db.dat, keyed
// by ids that only grow.
#include <sqlite3.h>

#include <mutex>

#include "velkdev/front/records.h"
#include "velkdev/pc/pc_stores.h"
#include "velkdev/pc/pcdb.h"

namespace velk::pc {
namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Contacts get ids from AUTOINCREMENT, so deleted ids are not given out again; group ids are plain
// primary keys taken from the caller's records.
pcdb::Schema contactTable("pc_contacts",
                          "CREATE TABLE IF NOT EXISTS pc_contacts("
                          "id INTEGER PRIMARY KEY AUTOINCREMENT, record BLOB NOT NULL)");
pcdb::Schema groupTable("pc_groups", "CREATE TABLE IF NOT EXISTS pc_groups(id INTEGER PRIMARY KEY, record BLOB NOT NULL)");

// Reading position of a walk: the last id given.
struct Walk {
    bool valid = false;
    // The id of the row last handed out; the next read asks for the lowest id above it.
    std::int64_t last = 0;
};

// The walks, and how many contacts the store holds, counted once and then
// kept up to date (counting rows at every insert would make adding N
// contacts quadratic); -1 when not known.
struct Cache {
    Walk contacts;
    Walk groups;
    // Counts contacts only; groups are never counted.
    std::int64_t count = -1;
};
Cache g_cache;
std::int64_t g_highestId = 0;  // of contacts given out while the store is open
// The first callback ends both walks and forgets the contact count; the second forgets the highest
// id given out.
Caches caches([] { g_cache = Cache{}; }, [] { g_highestId = 0; });

// The table is counted only while the count is -1; after that NewContact and DeleteContact keep it
// up to date.
VELK_RESULT contactCount(std::uint32_t* count) {
    if (g_cache.count < 0) {
        pcdb::Statement s("SELECT COUNT(*) FROM pc_contacts");
        if (!s.ok()) return VELK_E_NOT_STARTED;
        if (sqlite3_step(s.get()) != SQLITE_ROW) return VELK_E_DATABASE;
        g_cache.count = sqlite3_column_int64(s.get(), 0);
    }
    *count = static_cast<std::uint32_t>(g_cache.count);
    return VELK_OK;
}

// The row after `after` of a walk query ("SELECT id, record ... WHERE id>?1
// ORDER BY id LIMIT 1"): its record into out, its id into the walk; the walk
// ends when no row follows. A damaged row reads as an empty record.
template <class Record>
VELK_RESULT rowAfter(const char* sql, std::int64_t after, Record* out, Walk& walk) {
    // Errors other than the end of the table leave the walk as it was, so a failed step can be
    // tried again.
    pcdb::Statement st(sql);
    if (!st.ok()) return VELK_E_NOT_STARTED;
    sqlite3_bind_int64(st.get(), 1, after);
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_DONE) {
        walk = Walk{};
        return VELK_E_NO_ENTRY;
    }
    if (rc != SQLITE_ROW) return VELK_E_DATABASE;
    // The walk moves before the record is read, so a damaged row still moves it forward and is not
    // read again.
    walk = Walk{true, sqlite3_column_int64(st.get(), 0)};
    pcdb::readRecord(st.get(), 1, out, sizeof *out);
    TerminateFields(*out);
    return VELK_OK;
}

VELK_RESULT contactAfter(std::int64_t after, _VELK_CONTACT_RECORD* out) {
    if (VELK_RESULT r = rowAfter("SELECT id, record FROM pc_contacts WHERE id>?1 ORDER BY id LIMIT 1", after, out,
                                 g_cache.contacts))
        return r;
    // The id column, not the stored record, gives the contact its index.
    out->index = static_cast<std::uint32_t>(g_cache.contacts.last);
    out->storage = 2;
    return VELK_OK;
}

VELK_RESULT groupAfter(std::int64_t after, _VELK_GROUP_RECORD* out) {
    if (VELK_RESULT r =
            rowAfter("SELECT id, record FROM pc_groups WHERE id>?1 ORDER BY id LIMIT 1", after, out, g_cache.groups))
        return r;
    // The group's id likewise comes from the row id.
    out->id = static_cast<std::int32_t>(g_cache.groups.last);
    out->storage = 2;
    return VELK_OK;
}

// A changing statement on one row of a table: VELK_E_NO_ENTRY when no row
// had that id.
VELK_RESULT changeRow(const char* sql, const std::function<bool(sqlite3_stmt*)>& bind) {
    // The table is left to changeOne; a zero count of changed rows means the id matched nothing.
    int changed = 0;
    if (VELK_RESULT r = pcdb::changeOne(sql, bind, &changed)) return r;
    return changed ? VELK_OK : VELK_E_NO_ENTRY;
}

class PcContacts final : public ContactFamily {
public:
    VELK_RESULT GetContactCount(std::uint8_t, std::uint32_t* count) override {
        Guard g(pcdb::lock());
        return contactCount(count);
    }

    // Records are read from the table at each call, so there is nothing to load first.
    VELK_RESULT LoadContacts(std::uint8_t) override { return VELK_OK; }

    // Starting at 0 sets the walk afresh, whatever it held before.
    VELK_RESULT GetFirstContact(_VELK_CONTACT_RECORD* record) override {
        Guard g(pcdb::lock());
        return contactAfter(0, record);
    }

    VELK_RESULT GetNextContact(_VELK_CONTACT_RECORD* record) override {
        Guard g(pcdb::lock());
        if (!g_cache.contacts.valid) return VELK_E_NO_ENTRY;
        return contactAfter(g_cache.contacts.last, record);
    }

    VELK_RESULT NewContact(_VELK_CONTACT_RECORD* record) override {
        Guard g(pcdb::lock());
        std::uint32_t count = 0;
        if (VELK_RESULT r = contactCount(&count)) return r;
        // Checked against a count that contactCount has just made known, so the increment below
        // always starts from a real number.
        if (count >= fieldSizes().contactCapacity) return VELK_E_FULL;
        // Stored with index 0; the index is taken from the id column on reading.
        _VELK_CONTACT_RECORD copy = *record;
        copy.index = 0;
        if (VELK_RESULT r = pcdb::changeOne("INSERT INTO pc_contacts(id, record) VALUES(?1, ?2)", [&](sqlite3_stmt* st) {
                return BindNewId(st, 1, g_highestId) && pcdb::bindRecord(st, 2, &copy, sizeof copy);
            }))
            return r;
        const std::int64_t id = sqlite3_last_insert_rowid(pcdb::db());
        g_highestId = id;
        record->index = static_cast<std::uint32_t>(id);
        // Only reached after a successful insert, when the count is known.
        ++g_cache.count;
        return VELK_OK;
    }

    // An UPDATE that finds no such id gives VELK_E_NO_ENTRY; no row is created.
    VELK_RESULT SetContact(std::uint32_t index, const _VELK_CONTACT_RECORD* record) override {
        Guard g(pcdb::lock());
        _VELK_CONTACT_RECORD copy = *record;
        copy.index = index;
        return changeRow("UPDATE pc_contacts SET record=?1 WHERE id=?2", [&](sqlite3_stmt* st) {
            return pcdb::bindRecord(st, 1, &copy, sizeof copy) && sqlite3_bind_int64(st, 2, index) == SQLITE_OK;
        });
    }

    VELK_RESULT DeleteContact(std::uint32_t index, std::uint8_t) override {
        Guard g(pcdb::lock());
        const VELK_RESULT r = changeRow("DELETE FROM pc_contacts WHERE id=?1", [&](sqlite3_stmt* st) {
            return sqlite3_bind_int64(st, 1, index) == SQLITE_OK;
        });
        // A count that is not known stays -1, so it is counted again later.
        if (r == VELK_OK && g_cache.count > 0) --g_cache.count;
        return r;
    }

    VELK_RESULT LoadGroup(std::uint8_t) override { return VELK_OK; }

    VELK_RESULT GetFirstGroup(_VELK_GROUP_RECORD* record) override {
        Guard g(pcdb::lock());
        // The walk is reset before the read starts over from the lowest group id.
        g_cache.groups = Walk{};
        return groupAfter(0, record);
    }

    VELK_RESULT GetNextGroup(_VELK_GROUP_RECORD* record) override {
        Guard g(pcdb::lock());
        if (!g_cache.groups.valid) return VELK_E_NO_ENTRY;
        return groupAfter(g_cache.groups.last, record);
    }

    // The lookup and the insert both run under the store's lock, so a group with the same id
    // cannot come in between; the record's own id becomes the row id.
    VELK_RESULT SaveGroup(const _VELK_GROUP_RECORD* record) override {
        Guard g(pcdb::lock());
        const _VELK_GROUP_RECORD copy = *record;
        {
            pcdb::Statement st("SELECT 1 FROM pc_groups WHERE id=?1");
            if (!st.ok()) return VELK_E_NOT_STARTED;
            sqlite3_bind_int64(st.get(), 1, copy.id);
            if (sqlite3_step(st.get()) == SQLITE_ROW) return VELK_E_NOT_ALLOWED;  // ids are unique
        }
        return pcdb::changeOne("INSERT INTO pc_groups(id, record) VALUES(?1, ?2)", [&](sqlite3_stmt* st) {
            return sqlite3_bind_int64(st, 1, copy.id) == SQLITE_OK && pcdb::bindRecord(st, 2, &copy, sizeof copy);
        });
    }

    // The group to change is found by the id inside the record.
    VELK_RESULT SetGroup(const _VELK_GROUP_RECORD* record) override {
        Guard g(pcdb::lock());
        const _VELK_GROUP_RECORD copy = *record;
        return changeRow("UPDATE pc_groups SET record=?1 WHERE id=?2", [&](sqlite3_stmt* st) {
            return pcdb::bindRecord(st, 1, &copy, sizeof copy) && sqlite3_bind_int64(st, 2, copy.id) == SQLITE_OK;
        });
    }

    VELK_RESULT DeleteGroup(std::int32_t id, std::uint8_t) override {
        Guard g(pcdb::lock());
        return changeRow("DELETE FROM pc_groups WHERE id=?1",
                         [&](sqlite3_stmt* st) { return sqlite3_bind_int64(st, 1, id) == SQLITE_OK; });
    }
};

}  // namespace

// Function-local static: one store, built on first use.
ContactFamily& contacts() {
    static PcContacts c;
    return c;
}

}  // namespace velk::pc
