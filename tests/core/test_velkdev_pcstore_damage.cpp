// The computer store's file against kills, damage and bad backups: a damaged
// db.dat is kept aside untouched while the card starts with a fresh store, a
// start cut short leaves no half-built store behind, and a restore that fails
// at any step leaves the live store exactly as it was.
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QThread>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/core/test_velkdev_env.h"
#include "velkdev/pc/pcdb.h"
#include "velkdev/velkdev_pb.h"

namespace {

using Names = std::vector<std::string>;

class PcStoreDamage : public VelkdevEnv {
protected:
    PcStoreDamage() { autoStart_ = false; }

    QByteArray Read(const char* name) const { return files::ReadAll(FilePath(name)).value_or("<missing>"); }
    void Write(const char* name, const QByteArray& bytes) const { ASSERT_TRUE(files::WriteAtomic(FilePath(name), bytes)); }
    bool Exists(const char* name) const { return QFileInfo::exists(FilePath(name)); }
    QByteArray Patched(QByteArray bytes, int offset, const QByteArray& with) const {
        bytes.replace(offset, with.size(), with);
        return bytes;
    }
    // Files of the program folder whose name starts with "db.dat", sorted.
    QStringList StoreFiles() const {
        return QDir(dir_.path()).entryList({QStringLiteral("db.dat*")}, QDir::Files | QDir::Dirs | QDir::System,
                                           QDir::Name);
    }
    std::string StoreFileNames() const { return StoreFiles().join(QLatin1Char(' ')).toStdString(); }

    static void AddContact(const char* name) {
        _VELK_CONTACT_RECORD r{};
        r.storage = 2;
        std::strcpy(r.name, name);
        std::strcpy(r.numbers[SLOT_MOBILE].number, "13800138000");
        ASSERT_EQ(Velk_NewContact(&r), 0) << name;
    }
    // The computer store's contacts as a walk reads them from the live store.
    static Names Contacts() {
        Names names;
        _VELK_CONTACT_RECORD r{};
        r.storage = 2;
        for (VELK_RESULT rc = Velk_GetFirstContact(&r); rc == 0; rc = Velk_GetNextContact(&r)) names.emplace_back(r.name);
        return names;
    }
    // Rows of a table of a store file as another program reading it sees
    // them; -1 when the file cannot be read as a database.
    int RowsOnDisk(const char* file, const char* table = "pc_contacts") const {
        sqlite3* db = nullptr;
        int n = -1;
        const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
        if (sqlite3_open_v2(FilePath(file).toLocal8Bit().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close_v2(db);
        return n;
    }
    // What the library tells the main window about the store after a start.
    static std::pair<VELK_RESULT, std::string> Notice() {
        char kept[260];
        std::memset(kept, 'x', sizeof kept);
        const VELK_RESULT r = Velk_GetPcStoreNotice(kept, sizeof kept);
        return {r, std::string(kept, strnlen(kept, sizeof kept))};
    }
    // A store of a few pages: contacts and a table of large rows, so a cut or
    // a zeroed page lands inside real data.
    void MakeStoreWithData() {
        Start();
        AddContact("Alice");
        AddContact("Bob");
        ASSERT_EQ(pcdb::exec("CREATE TABLE IF NOT EXISTS t_bulk(x);"
                             "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 30)"
                             "INSERT INTO t_bulk SELECT randomblob(1500) FROM c;"),
                  0);
        ASSERT_EQ(Velk_Shutdown(), 0);
        ASSERT_GE(Read("db.dat").size(), 8 * 4096);
    }
};

// --- A damaged db.dat at start ------------------------------------------------

TEST_F(PcStoreDamage, DamagedStoreIsKeptAsideAndTheCardStartsWithAFreshOne) {
    struct Case {
        const char* what;
        QByteArray (*damage)(const QByteArray& whole);
    };
    const Case cases[] = {
        {"truncated", [](const QByteArray& b) { return b.left(b.size() / 2 + 100); }},
        {"a zeroed page", [](const QByteArray& b) { return b.left(4096) + QByteArray(4096, '\0') + b.mid(8192); }},
        {"another program's database",
         [](const QByteArray& b) { return QByteArray(b).replace(68, 4, QByteArray(4, '\0')); }},
        {"a text encoding SQLite does not know",
         [](const QByteArray& b) { return QByteArray(b).replace(0x3B, 1, QByteArray(1, '\x04')); }},
        {"a header and nothing else", [](const QByteArray& b) { return b.left(100); }},
        {"not a database at all", [](const QByteArray&) { return QByteArray("contacts: Alice, Bob\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& f : StoreFiles()) ASSERT_TRUE(QFile::remove(FilePath(f.toLatin1().constData())));
        MakeStoreWithData();
        const QByteArray damaged = c.damage(Read("db.dat"));
        Write("db.dat", damaged);

        ASSERT_EQ(Velk_Startup(0, 400, 0), 0);
        Settle();
        EXPECT_EQ(Velk_Echo(), 0) << "the card does not depend on the computer store";
        std::uint8_t pin = 0;
        EXPECT_EQ(Velk_GetPinState(&pin), 0);
        EXPECT_EQ(Notice(), std::make_pair(VELK_OK, std::string("db.dat.damaged")));
        EXPECT_EQ(Read("db.dat.damaged"), damaged) << "kept byte for byte";
        EXPECT_TRUE(Contacts().empty());

        // The fresh store is a store like any other, and the notice is for one start only.
        AddContact("Carol");
        Restart();
        EXPECT_EQ(Contacts(), Names{"Carol"});
        EXPECT_EQ(Notice(), std::make_pair(VELK_OK, std::string()));
        EXPECT_EQ(Read("db.dat.damaged"), damaged);
        ASSERT_EQ(Velk_Shutdown(), 0);
    }
}

TEST_F(PcStoreDamage, ASecondDamagedStoreNeverReplacesTheFirstOneKept) {
    Write("db.dat", "first damaged store");
    Write("db.dat.damaged-2", "a file of the user's that happens to have this name");
    Start();
    ASSERT_EQ(Velk_Shutdown(), 0);
    Write("db.dat", "second damaged store");
    Start();
    EXPECT_EQ(Notice().second, "db.dat.damaged-3");
    EXPECT_EQ(Read("db.dat.damaged"), "first damaged store");
    EXPECT_EQ(Read("db.dat.damaged-2"), "a file of the user's that happens to have this name");
    EXPECT_EQ(Read("db.dat.damaged-3"), "second damaged store");
}

TEST_F(PcStoreDamage, AStoreThatCannotBeOpenedLeavesTheCardWorking) {
    // A folder where the store should be: nothing can be read, built or moved.
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("db.dat/inside")));
    Start();
    EXPECT_EQ(Velk_Echo(), 0);
    EXPECT_EQ(Notice().first, VELK_E_DATABASE);
    std::uint32_t count = 0;
    EXPECT_EQ(Velk_GetContactCount(2, &count), VELK_E_DATABASE);
    EXPECT_EQ(Velk_GetContactCount(0, &count), 0) << "the SIM's own store still answers";
    EXPECT_NE(Velk_BackUpDBToFile(FilePath("copy.dat").toLocal8Bit().constData()), 0);
    EXPECT_TRUE(QFileInfo(FilePath("db.dat/inside")).isDir()) << "left as it was";
    ASSERT_EQ(Velk_Shutdown(), 0);

    ASSERT_TRUE(QDir(FilePath("db.dat")).removeRecursively());
    Start();
    EXPECT_EQ(Notice(), std::make_pair(VELK_OK, std::string()));
    EXPECT_EQ(Velk_GetContactCount(2, &count), 0);
}

TEST_F(PcStoreDamage, NoticeAnswersOnlyWhileTheLibraryRuns) {
    EXPECT_EQ(Notice().first, VELK_E_NOT_STARTED);
    Start();
    EXPECT_EQ(Velk_GetPcStoreNotice(nullptr, 0), 0);
    char tiny[4] = {'x', 'x', 'x', 'x'};
    ASSERT_EQ(Velk_Shutdown(), 0);
    Write("db.dat", "damaged");
    Start();
    ASSERT_EQ(Velk_GetPcStoreNotice(tiny, sizeof tiny), 0);
    EXPECT_EQ(std::string(tiny, 3), "db.") << "cut to the buffer, terminated";
    EXPECT_EQ(tiny[3], '\0');
    ASSERT_EQ(Velk_Shutdown(), 0);
    EXPECT_EQ(Notice().first, VELK_E_NOT_STARTED);
}

// --- Starts cut short by a kill -------------------------------------------------

// What the store's folder may hold after a kill at some step of the very first
// start: none of it may keep the card from starting or leak into the new store.
TEST_F(PcStoreDamage, AFirstStartCutShortLeavesNothingThatStopsTheNext) {
    // A database of SQLite's own, marked WAL, with no tables and no mark of
    // ours: a store whose build was cut short before its first commit.
    auto makeShell = [this](const char* name) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(FilePath(name).toLocal8Bit().constData(), &db,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    struct Case {
        const char* what;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"a half-built new store beside no store", [&] { makeShell("db.dat.new"); }},
        {"an empty shell where the store should be", [&] { makeShell("db.dat"); }},
        {"an empty file", [&] { Write("db.dat", QByteArray()); }},
        {"a half-built restore beside a whole store", [&] {
             Start();
             AddContact("Kept");
             ASSERT_EQ(Velk_Shutdown(), 0);
             makeShell("db.dat.restore");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& f : StoreFiles()) ASSERT_TRUE(QFile::remove(FilePath(f.toLatin1().constData())));
        c.leave();
        const bool hadStore = RowsOnDisk("db.dat") > 0;
        Start();
        EXPECT_EQ(Notice(), std::make_pair(VELK_OK, std::string())) << "nothing of value was set aside";
        EXPECT_TRUE(pcdb::isLinkoraDatabase(FilePath("db.dat")));
        EXPECT_EQ(Contacts(), hadStore ? Names{"Kept"} : Names{});
        ASSERT_EQ(Velk_Shutdown(), 0);
        EXPECT_EQ(StoreFileNames(), "db.dat");
    }
}

// Stops the program dead at the step named, as a kill would: nothing is
// closed, flushed or cleaned up.
const char* g_killAt = nullptr;
void KillAtStep(const char* step) {
    if (g_killAt && std::strcmp(step, g_killAt) == 0) ::_exit(9);
}

TEST_F(PcStoreDamage, AKillDuringTheFirstStartLeavesNoStoreOrAWholeOne) {
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const char* at : {"new built", "store in place"}) {
        SCOPED_TRACE(at);
        for (const QString& f : StoreFiles()) ASSERT_TRUE(QFile::remove(FilePath(f.toLatin1().constData())));
        g_killAt = at;
        EXPECT_EXIT(
            {
                pcdb::setStepHook(KillAtStep);
                Start();
            },
            ::testing::ExitedWithCode(9), "");
        EXPECT_TRUE(!Exists("db.dat") || pcdb::isLinkoraDatabase(FilePath("db.dat")));
        Start();
        EXPECT_EQ(Notice(), std::make_pair(VELK_OK, std::string()));
        AddContact("Alice");
        Restart();
        EXPECT_EQ(Contacts(), Names{"Alice"});
        ASSERT_EQ(Velk_Shutdown(), 0);
        EXPECT_EQ(StoreFileNames(), "db.dat");
    }
}

// The log of a store whose db.dat went missing must not be replayed into the
// new store (its pages would overwrite the new one's); it is kept aside.
TEST_F(PcStoreDamage, ALogLeftWithoutItsStoreIsKeptAsideNotReplayed) {
    Start();
    AddContact("Alice");
    AddContact("Bob");
    pcdb::flush();
    ASSERT_TRUE(QFile::exists(FilePath("db.dat-wal")));
    const QByteArray log = Read("db.dat-wal");
    ASSERT_GT(log.size(), 0);
    ASSERT_EQ(Velk_Shutdown(), 0);
    QFile::remove(FilePath("db.dat"));
    Write("db.dat-wal", log);

    Start();
    EXPECT_TRUE(Contacts().empty());
    AddContact("Carol");
    Restart();
    EXPECT_EQ(Contacts(), Names{"Carol"});
    EXPECT_TRUE(pcdb::isLinkoraDatabase(FilePath("db.dat")));
    EXPECT_EQ(Read("db.dat-wal.orphaned"), log);
}

// A kill after a commit leaves the change in the log beside db.dat; the next
// start must take the pair as the whole store it is.
TEST_F(PcStoreDamage, CommittedChangesInTheLogSurviveAKill) {
    Start();
    AddContact("Alice");
    pcdb::flush();
    const QByteArray base = Read("db.dat");
    const QByteArray log = Read("db.dat-wal");
    ASSERT_GT(log.size(), 0);
    ASSERT_EQ(Velk_Shutdown(), 0);
    Write("db.dat", base);
    Write("db.dat-wal", log);

    Start();
    EXPECT_EQ(Contacts(), Names{"Alice"});
    EXPECT_EQ(Notice(), std::make_pair(VELK_OK, std::string()));
}

// --- Restore ----------------------------------------------------------------------

TEST_F(PcStoreDamage, AFailedRestoreLeavesTheStoreExactlyAsItWas) {
    Start();
    AddContact("Before");
    const QByteArray good = [&] {
        EXPECT_EQ(Velk_BackUpDBToFile(FilePath("good.dat").toLocal8Bit().constData()), 0);
        return Read("good.dat");
    }();
    ASSERT_GT(good.size(), 4096);
    struct Case {
        const char* what;
        QByteArray bytes;
        VELK_RESULT want;
    };
    const Case cases[] = {
        {"a text encoding SQLite does not know", Patched(good, 0x3B, QByteArray(1, '\x04')), VELK_E_NOT_DATABASE},
        {"UTF-16 text", Patched(good, 0x3B, QByteArray(1, '\x02')), VELK_E_NOT_DATABASE},
        {"another program's database", Patched(good, 68, QByteArray(4, '\0')), VELK_E_NOT_DATABASE},
        {"truncated", good.left(good.size() - 4096), VELK_E_NOT_DATABASE},
        {"a zeroed page", Patched(good, 4096, QByteArray(4096, '\0')), VELK_E_NOT_DATABASE},
        {"an empty file", QByteArray(), VELK_E_NOT_DATABASE},
        {"text", QByteArray("Before\n"), VELK_E_NOT_DATABASE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddContact("Pending");  // waiting in the group commit when the restore comes
        Write("bad.dat", c.bytes);
        EXPECT_EQ(Velk_LoadDBFromFile(FilePath("bad.dat").toLocal8Bit().constData()), c.want);
        EXPECT_EQ(Read("bad.dat"), c.bytes) << "the source is only read";
        const Names now = Contacts();
        ASSERT_FALSE(now.empty()) << "the live store still answers";
        EXPECT_EQ(now.front(), "Before");
        EXPECT_EQ(now.back(), "Pending");
        EXPECT_EQ(RowsOnDisk("db.dat"), static_cast<int>(now.size())) << "pending changes were kept";
        EXPECT_FALSE(Exists("db.dat.restore"));
    }
    const Names before = Contacts();
    Restart();
    EXPECT_EQ(Contacts(), before);

    // The good copy still restores, and what it holds is what survives a restart.
    ASSERT_EQ(Velk_LoadDBFromFile(FilePath("good.dat").toLocal8Bit().constData()), 0);
    EXPECT_EQ(Contacts(), Names{"Before"});
    Restart();
    EXPECT_EQ(Contacts(), Names{"Before"});
}

TEST_F(PcStoreDamage, AKillDuringARestoreLeavesTheOldStoreOrTheRestoredOne) {
    GTEST_FLAG_SET(death_test_style, "fast");
    Start();
    AddContact("In the backup");
    ASSERT_EQ(Velk_BackUpDBToFile(FilePath("good.dat").toLocal8Bit().constData()), 0);
    AddContact("Only live");
    ASSERT_EQ(Velk_Shutdown(), 0);
    const QByteArray old = Read("db.dat");
    struct Case {
        const char* at;
        Names after;
    };
    const Case cases[] = {
        {"restore built", {"In the backup", "Only live"}},
        {"store closed", {"In the backup", "Only live"}},
        {"restore placed", {"In the backup"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        for (const QString& f : StoreFiles()) ASSERT_TRUE(QFile::remove(FilePath(f.toLatin1().constData())));
        Write("db.dat", old);
        g_killAt = c.at;
        EXPECT_EXIT(
            {
                Start();
                pcdb::setStepHook(KillAtStep);
                Velk_LoadDBFromFile(FilePath("good.dat").toLocal8Bit().constData());
            },
            ::testing::ExitedWithCode(9), "");
        Start();
        EXPECT_EQ(Contacts(), c.after);
        EXPECT_EQ(Notice(), std::make_pair(VELK_OK, std::string()));
        ASSERT_EQ(Velk_Shutdown(), 0);
        EXPECT_EQ(StoreFileNames(), "db.dat");
    }
}

TEST_F(PcStoreDamage, RestoringTheStoreFromItselfByAnyNameCopiesNothing) {
    Start();
    AddContact("Alice");
    AddContact("Pending");
    ASSERT_EQ(::symlink(FilePath("db.dat").toLocal8Bit().constData(), FilePath("link.dat").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::link(FilePath("db.dat").toLocal8Bit().constData(), FilePath("hard.dat").toLocal8Bit().constData()), 0);
    for (const char* name : {"db.dat", "link.dat", "hard.dat"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Velk_LoadDBFromFile(FilePath(name).toLocal8Bit().constData()), 0);
        EXPECT_EQ(Contacts(), (Names{"Alice", "Pending"}));
    }
    // A restore from the side file a restore is built in would delete its own source.
    Write("db.dat.restore", Read("hard.dat"));
    EXPECT_NE(Velk_LoadDBFromFile(FilePath("db.dat.restore").toLocal8Bit().constData()), 0);
    EXPECT_TRUE(Exists("db.dat.restore"));
    Restart();
    EXPECT_EQ(Contacts(), (Names{"Alice", "Pending"}));
}

// --- Grouped commits under load -----------------------------------------------

// A group whose interval is over is committed by the next change, even while
// the commit thread cannot get at the store (here: the lock is held
// throughout, as a long import would).
TEST_F(PcStoreDamage, AnOverdueGroupIsCommittedByTheNextChange) {
    Start();
    ASSERT_EQ(pcdb::exec("CREATE TABLE IF NOT EXISTS t_probe(x)"), 0);
    pcdb::flush();
    std::lock_guard<std::recursive_mutex> busy(pcdb::lock());
    ASSERT_EQ(pcdb::changeOne("INSERT INTO t_probe VALUES(1)", nullptr), 0);
    QThread::msleep(3 * pcdb::Change::kCommitDelayMs);
    ASSERT_EQ(pcdb::changeOne("INSERT INTO t_probe VALUES(2)", nullptr), 0);
    EXPECT_EQ(RowsOnDisk("db.dat", "t_probe"), 1) << "the first group, and only it";
}

}  // namespace
