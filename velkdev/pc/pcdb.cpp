#include "velkdev/pc/pcdb.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "velkdev/pc/pcfile.h"

namespace pcdb {
namespace {

// "LKDB": marks a database as Linkora's computer store.
constexpr int kApplicationId = 0x4C4B4442;
constexpr int kSchemaVersion = 1;

struct Declared {
    std::vector<std::pair<std::string, std::string>> schemas;
    std::vector<std::function<void()>> restoreListeners;
    std::vector<std::function<void()>> lossListeners;
};
Declared& declared() {
    static Declared d;
    return d;
}

sqlite3* g_db = nullptr;
QString g_path;  // the store's file while the library runs
// Prepared statements of g_db by SQL text address.
std::unordered_map<const char*, sqlite3_stmt*> g_statements;
// Open Changes on the stack: a group is committed early only outside all of them.
int g_changeDepth = 0;

// What this start did with the store, for the main window to tell the user.
struct StartNotice {
    bool started = false;
    QString kept;  // the damaged store's new file name
};
StartNotice g_notice;

void (*g_stepHook)(const char* step) = nullptr;
void step(const char* name) {
    if (g_stepHook) g_stepHook(name);
}

void dropStatements() {
    for (auto& [sql, st] : g_statements) sqlite3_finalize(st);
    g_statements.clear();
}

// Commits the pending group of changes a moment after its first change.
// Lock order: lock() before Committer::m; the thread releases m before it
// takes lock().
struct Committer {
    std::mutex m;
    std::condition_variable cv;
    bool due = false;
    bool stop = false;
    std::chrono::steady_clock::time_point at;
    std::thread thread;
    Committer();
    ~Committer();  // a program leaving without closing the store still keeps its changes
};
Committer g_committer;

QByteArray local(const QString& path) { return QFile::encodeName(path); }

bool execOn(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// The single integer a pragma answers, or nothing.
std::optional<long long> pragmaInt(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return std::nullopt;
    std::optional<long long> v;
    if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

// The declared tables in one transaction; a new store gets its mark in the same one.
bool applySchemas(sqlite3* db, bool stamp = false) {
    if (!execOn(db, "BEGIN")) return false;
    if (stamp) {
        const std::string sql = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                                "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
        if (!execOn(db, sql.c_str())) {
            execOn(db, "ROLLBACK");
            return false;
        }
    }
    for (const auto& s : declared().schemas) {
        if (!execOn(db, s.second.c_str())) {
            execOn(db, "ROLLBACK");
            return false;
        }
    }
    return execOn(db, "COMMIT");
}

void closeDb(sqlite3*& db) {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

void forgetCaches() {
    for (const auto& l : declared().restoreListeners) l();
}

// A group already reported as kept is gone: caches first, then the report.
void groupLost() {
    forgetCaches();
    for (const auto& l : declared().lossListeners) l();
}

void armCommit() {
    std::lock_guard<std::mutex> g(g_committer.m);
    if (g_committer.due) return;
    g_committer.due = true;
    g_committer.at = std::chrono::steady_clock::now() + std::chrono::milliseconds(Change::kCommitDelayMs);
    g_committer.cv.notify_one();
}

// True when the pending group has waited its interval out: the commit thread
// may be kept from the store by a long run of changes.
bool commitOverdue() {
    std::lock_guard<std::mutex> g(g_committer.m);
    return g_committer.due && std::chrono::steady_clock::now() >= g_committer.at;
}

// Under lock(). A commit that fails while the transaction is still open is
// tried again later; one that SQLite had to roll back lost the group, so the
// families drop what they cached of it.
void commitGroup() {
    {
        std::lock_guard<std::mutex> g(g_committer.m);
        g_committer.due = false;
    }
    if (!g_db || sqlite3_get_autocommit(g_db)) return;
    if (execOn(g_db, "COMMIT")) return;
    if (!sqlite3_get_autocommit(g_db)) {
        armCommit();
        return;
    }
    std::fprintf(stderr, "db.dat: the last changes could not be kept: %s\n", sqlite3_errmsg(g_db));
    groupLost();
}

void committerLoop() {
    std::unique_lock<std::mutex> lk(g_committer.m);
    for (;;) {
        g_committer.cv.wait(lk, [] { return g_committer.stop || g_committer.due; });
        if (g_committer.stop) return;
        if (g_committer.cv.wait_until(lk, g_committer.at, [] { return g_committer.stop; })) return;
        lk.unlock();
        {
            std::lock_guard<std::recursive_mutex> g(lock());
            commitGroup();
        }
        lk.lock();
    }
}

void startCommitter() {
    g_committer.stop = false;
    g_committer.due = false;
    g_committer.thread = std::thread(committerLoop);
}

void stopCommitter() {
    if (!g_committer.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> g(g_committer.m);
        g_committer.stop = true;
        g_committer.cv.notify_one();
    }
    g_committer.thread.join();
}

// Under lock(), when the store is closing: the pending group is committed,
// or undone when that fails.
void commitFinally() {
    if (!g_db || sqlite3_get_autocommit(g_db) || execOn(g_db, "COMMIT")) return;
    std::fprintf(stderr, "db.dat: the last changes could not be kept: %s\n", sqlite3_errmsg(g_db));
    execOn(g_db, "ROLLBACK");
}

// The store's mutex is made first, so it outlives the committer at exit.
Committer::Committer() { lock(); }
Committer::~Committer() {
    stopCommitter();
    std::lock_guard<std::recursive_mutex> g(lock());
    commitFinally();
}

// Copies the whole main database of src over that of dest.
bool copyDatabase(sqlite3* dest, sqlite3* src) {
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", src, "main");
    if (!b) return false;
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    return rc == SQLITE_DONE;
}

// Closes db; true when it closed and left no log beside path, that is when
// path holds the whole database by itself.
bool closeWhole(sqlite3*& db, const QString& path) {
    const bool closed = sqlite3_close(db) == SQLITE_OK;
    if (!closed) sqlite3_close_v2(db);
    db = nullptr;
    return closed && !file::exists(file::logOf(path));
}

// Opens path as the store is used: write-ahead logging, our mark, the
// declared tables; null when any of it fails.
sqlite3* openStore(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(local(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        closeDb(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    // Write-ahead logging: a commit appends to the log and needs no sync of
    // its own, so a phonebook import or a burst of messages is not one disk
    // sync per record. The log is checkpointed and synced as it grows and
    // when the store closes; an interrupted program loses nothing committed.
    // The page cache may grow to 32 MiB (SQLite's default is 2 MiB), so
    // a store of tens of thousands of messages is not read from the file again
    // page by page in a long delete; it only grows as pages are read.
    const auto id = pragmaInt(db, "PRAGMA application_id");
    if (!id || *id != kApplicationId || !execOn(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-32768;") ||
        !applySchemas(db))
        closeDb(db);
    return db;
}

// A new store is made whole under a side name and only then renamed into
// place, so whenever a kill comes db.dat is either absent or complete.
bool buildNew(const QString& path) {
    const QString side = path + QStringLiteral(".new");
    file::removeSide(side);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(local(side).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                  SQLITE_OK &&
              execOn(db, "PRAGMA journal_mode=WAL") && applySchemas(db, true);
    ok = closeWhole(db, side) && ok;
    if (ok) step("new built");
    ok = ok && file::moveIntoPlace(side, path);
    if (!ok) file::removeSide(side);
    return ok;
}

// Copies the backup at source to side and proves the copy the way the store
// will be opened. Touches nothing of the live store.
VELK_RESULT buildRestore(const QString& source, const QString& side) {
    file::removeSide(side);
    sqlite3* src = nullptr;
    sqlite3* dest = nullptr;
    bool copied = sqlite3_open_v2(local(source).constData(), &src, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                  sqlite3_open_v2(local(side).constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  nullptr) == SQLITE_OK &&
                  copyDatabase(dest, src);
    closeDb(src);
    copied = closeWhole(dest, side) && copied;
    if (!copied) return VELK_E_FAILED;
    if (file::judge(side, kApplicationId) != file::Verdict::Whole) return VELK_E_NOT_DATABASE;
    // A backup from an older program may lack newer tables: they are made here.
    sqlite3* proof = openStore(side);
    if (!proof) return VELK_E_NOT_DATABASE;
    return closeWhole(proof, side) ? VELK_OK : VELK_E_FAILED;
}

// Records: runs of [u16 zero bytes][u16 literal bytes][the literals], little
// endian; the zero bytes after the last run are not stored. A zero run too
// short to pay for a run header stays among the literals.
constexpr std::size_t kMinZeroRun = 5;

void putU16(std::string& out, std::size_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// Zero bytes from p[i] on, at most up to size; a word at a time where it can.
std::size_t zerosAt(const unsigned char* p, std::size_t i, std::size_t size) {
    const std::size_t from = i;
    std::uint64_t w;
    while (i + sizeof w <= size && (std::memcpy(&w, p + i, sizeof w), w == 0)) i += sizeof w;
    while (i < size && p[i] == 0) ++i;
    return i - from;
}
}  // namespace

std::string pack(const void* record, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(record);
    if (size > 0xFFFF) return std::string(static_cast<const char*>(record), size);
    std::string out;
    std::size_t i = 0;
    while (i < size) {
        const std::size_t zeros = zerosAt(p, i, size);
        if (i + zeros == size) break;  // only zeros are left
        const std::size_t start = i + zeros;
        std::size_t end = start;
        for (;;) {
            const void* z = std::memchr(p + end, 0, size - end);
            if (!z) {
                end = size;
                break;
            }
            end = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - p);
            const std::size_t run = zerosAt(p, end, size);
            if (run >= kMinZeroRun || end + run == size) break;
            end += run;
        }
        putU16(out, zeros);
        putU16(out, end - start);
        out.append(reinterpret_cast<const char*>(p + start), end - start);
        if (out.size() >= size) return std::string(static_cast<const char*>(record), size);
        i = end;
    }
    return out;
}

bool unpack(const void* bytes, std::size_t length, void* record, std::size_t size) {
    auto* out = static_cast<unsigned char*>(record);
    std::memset(out, 0, size);
    if (length == size) {
        std::memcpy(out, bytes, size);
        return true;
    }
    if (length > size) return false;
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::size_t at = 0, pos = 0;
    while (pos < length) {
        if (length - pos < 4) break;
        const std::size_t zeros = p[pos] | p[pos + 1] << 8;
        const std::size_t lits = p[pos + 2] | p[pos + 3] << 8;
        pos += 4;
        if (lits > length - pos || zeros > size - at || lits > size - at - zeros) break;
        at += zeros;
        std::memcpy(out + at, p + pos, lits);
        at += lits;
        pos += lits;
    }
    if (pos == length) return true;
    std::memset(out, 0, size);
    return false;
}

bool bindRecord(sqlite3_stmt* st, int parameter, const void* record, std::size_t size) {
    const std::string packed = pack(record, size);
    // A zero-length blob, not NULL, for an all-zero record.
    return sqlite3_bind_blob(st, parameter, packed.empty() ? "" : packed.data(), static_cast<int>(packed.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

bool readRecord(sqlite3_stmt* st, int column, void* record, std::size_t size) {
    const void* blob = sqlite3_column_blob(st, column);
    const int bytes = sqlite3_column_bytes(st, column);
    if (!blob || bytes <= 0) {
        std::memset(record, 0, size);
        return sqlite3_column_type(st, column) == SQLITE_BLOB;
    }
    return unpack(blob, static_cast<std::size_t>(bytes), record, size);
}

Statement::Statement(const char* sql) : guard_(lock()) {
    if (!g_db || !sql) return;
    auto it = g_statements.find(sql);
    if (it != g_statements.end() && !sqlite3_stmt_busy(it->second)) {
        st_ = it->second;
        return;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(g_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return;
    }
    // The same text still running further up the stack gets a statement of its own.
    if (it == g_statements.end()) g_statements.emplace(sql, st);
    else owned_ = true;
    st_ = st;
}

Statement::~Statement() {
    if (!st_) return;
    if (owned_) {
        sqlite3_finalize(st_);
        return;
    }
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
}

Change::Change() : guard_(lock()) {
    if (!g_db) return;
    if (g_changeDepth == 0 && commitOverdue()) commitGroup();
    if (sqlite3_get_autocommit(g_db)) {
        if (!execOn(g_db, "BEGIN")) return;
        armCommit();
    }
    open_ = execOn(g_db, "SAVEPOINT change");
    if (open_) ++g_changeDepth;
}

Change::~Change() {
    if (!open_) return;
    --g_changeDepth;
    if (!g_db) return;
    execOn(g_db, "ROLLBACK TO change");
    execOn(g_db, "RELEASE change");
}

VELK_RESULT Change::keep() {
    if (!g_db) return VELK_E_NOT_STARTED;
    if (!open_) return VELK_E_DATABASE;
    open_ = false;
    --g_changeDepth;
    if (execOn(g_db, "RELEASE change")) return VELK_OK;
    // An error that ended the whole transaction took the group with it.
    if (sqlite3_get_autocommit(g_db)) groupLost();
    return VELK_E_DATABASE;
}

void flush() {
    std::lock_guard<std::recursive_mutex> g(lock());
    commitGroup();
}

VELK_RESULT changeOne(const char* sql, const std::function<bool(sqlite3_stmt*)>& bind, int* changed) {
    Change change;
    if (!change.ok()) return g_db ? VELK_E_DATABASE : VELK_E_NOT_STARTED;
    Statement q(sql);
    if (!q.ok() || (bind && !bind(q.get())) || sqlite3_step(q.get()) != SQLITE_DONE) return VELK_E_DATABASE;
    if (changed) *changed = sqlite3_changes(g_db);
    return change.keep();
}

Schema::Schema(const char* name, const char* sql) { declared().schemas.emplace_back(name, sql); }

RestoreListener::RestoreListener(std::function<void()> listener) {
    declared().restoreListeners.push_back(std::move(listener));
}

LossListener::LossListener(std::function<void()> listener) {
    declared().lossListeners.push_back(std::move(listener));
}

std::recursive_mutex& lock() {
    static std::recursive_mutex m;
    return m;
}

sqlite3* db() { return g_db; }

bool isOpen() {
    std::lock_guard<std::recursive_mutex> g(lock());
    return g_db != nullptr;
}

VELK_RESULT exec(const char* sql) {
    std::lock_guard<std::recursive_mutex> g(lock());
    if (!g_db) return VELK_E_NOT_STARTED;
    return execOn(g_db, sql) ? VELK_OK : VELK_E_DATABASE;
}

VELK_RESULT queryInt(const char* sql, long long* value) {
    std::lock_guard<std::recursive_mutex> g(lock());
    if (!g_db) return VELK_E_NOT_STARTED;
    if (!sql || !value) return VELK_E_BAD_ARGUMENT;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(g_db, sql, -1, &st, nullptr) != SQLITE_OK) return VELK_E_DATABASE;
    const int rc = sqlite3_step(st);
    VELK_RESULT r = VELK_E_DATABASE;
    if (rc == SQLITE_ROW) {
        *value = sqlite3_column_int64(st, 0);
        r = VELK_OK;
    } else if (rc == SQLITE_DONE) {
        r = VELK_E_NO_ENTRY;
    }
    sqlite3_finalize(st);
    return r;
}

bool isLinkoraDatabase(const QString& path) { return file::judge(path, kApplicationId) == file::Verdict::Whole; }

// A damaged store is kept aside and a fresh one started, so the card never
// depends on this file; one that cannot be looked at is left alone and the
// library runs without a store.
VELK_RESULT open(const QString& path) {
    std::lock_guard<std::recursive_mutex> g(lock());
    if (g_db) return VELK_OK;
    g_notice = StartNotice{true, {}};
    g_path = path;
    // What a kill left of a build; the store itself is never one of these.
    file::removeSide(path + QStringLiteral(".new"));
    file::removeSide(path + QStringLiteral(".restore"));
    file::Verdict v = file::judge(path, kApplicationId);
    if (v == file::Verdict::Damaged) {
        g_notice.kept = file::keepAside(path);
        if (g_notice.kept.isEmpty()) return VELK_E_DATABASE;
        std::fprintf(stderr, "db.dat: damaged, kept as %s; a new store is started\n", qPrintable(g_notice.kept));
        v = file::Verdict::Empty;
    }
    if (v == file::Verdict::Unreadable) return VELK_E_DATABASE;
    // An empty shell was read together with its log, so the log holds nothing.
    if (v == file::Verdict::Empty && QFileInfo(path).size() > 0) QFile::remove(file::logOf(path));
    if (v == file::Verdict::Empty && !buildNew(path)) return VELK_E_DATABASE;
    step("store in place");
    g_db = openStore(path);
    if (!g_db) return VELK_E_DATABASE;
    startCommitter();
    return VELK_OK;
}

void close() {
    stopCommitter();
    std::lock_guard<std::recursive_mutex> g(lock());
    commitFinally();
    dropStatements();
    closeDb(g_db);
    g_notice = StartNotice{};
    g_path.clear();
}

VELK_RESULT backupTo(const QString& path) {
    std::lock_guard<std::recursive_mutex> g(lock());
    if (!g_db) return VELK_E_NOT_STARTED;
    if (path.isEmpty()) return VELK_E_BAD_ARGUMENT;
    commitGroup();
    // Copy into a side file first, so an interrupted backup never leaves a
    // half-written file under the chosen name.
    const QString tmp = path + QStringLiteral(".tmp");
    QFile::remove(tmp);
    sqlite3* dest = nullptr;
    if (sqlite3_open_v2(local(tmp).constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        closeDb(dest);
        QFile::remove(tmp);
        return VELK_E_FAILED;
    }
    const bool copied = copyDatabase(dest, g_db);
    closeDb(dest);
    if (!copied) {
        QFile::remove(tmp);
        return VELK_E_FAILED;
    }
    if (std::rename(local(tmp).constData(), local(path).constData()) != 0) {
        QFile::remove(tmp);
        return VELK_E_FAILED;
    }
    return VELK_OK;
}

// The backup is copied and proved beside the store; only then is the live
// store closed and the copy renamed over it. A failure at any step before the
// rename leaves the store exactly as it was, a kill at any moment leaves
// either the old store or the restored one.
VELK_RESULT restoreFrom(const QString& path) {
    std::lock_guard<std::recursive_mutex> g(lock());
    if (!g_db) return VELK_E_NOT_STARTED;
    if (!QFileInfo::exists(path)) return VELK_E_FAILED;
    // The store itself under another name: there is nothing to restore.
    if (file::sameFile(path, g_path)) return VELK_OK;
    const QString side = g_path + QStringLiteral(".restore");
    if (file::sameFile(path, side)) return VELK_E_BAD_ARGUMENT;
    commitGroup();
    switch (file::judge(path, kApplicationId)) {
    case file::Verdict::Whole: break;
    case file::Verdict::Unreadable: return VELK_E_FAILED;
    default: return VELK_E_NOT_DATABASE;
    }
    if (VELK_RESULT r = buildRestore(path, side)) {
        file::removeSide(side);
        return r;
    }
    step("restore built");
    // Statements are made again on use.
    dropStatements();
    commitFinally();
    if (sqlite3_close(g_db) != SQLITE_OK) {
        file::removeSide(side);
        return VELK_E_DATABASE;
    }
    g_db = nullptr;
    step("store closed");
    const bool placed = !file::exists(file::logOf(g_path)) && file::moveIntoPlace(side, g_path);
    if (placed) step("restore placed");
    if (!placed) file::removeSide(side);
    g_db = openStore(g_path);
    if (!g_db) {
        std::fprintf(stderr, "db.dat: the store could not be opened again after a restore\n");
        return VELK_E_DATABASE;
    }
    if (!placed) return VELK_E_FAILED;
    forgetCaches();
    return VELK_OK;
}

void setStepHook(void (*hook)(const char* step)) { g_stepHook = hook; }

VELK_RESULT notice(QString* keptFile) {
    std::lock_guard<std::recursive_mutex> g(lock());
    if (!g_notice.started) return VELK_E_NOT_STARTED;
    *keptFile = g_notice.kept;
    return g_db ? VELK_OK : VELK_E_DATABASE;
}

}  // namespace pcdb

VELK_API VELK_RESULT Velk_GetPcStoreNotice(char* keptFile, std::uint32_t size) {
    QString kept;
    const VELK_RESULT r = pcdb::notice(&kept);
    if (keptFile && size) {
        const QByteArray name = QFile::encodeName(kept).left(static_cast<qsizetype>(size) - 1);
        std::memcpy(keptFile, name.constData(), static_cast<std::size_t>(name.size()));
        keptFile[name.size()] = 0;
    }
    return r;
}
