// The library's life cycle and its files: the backend choice, the computer
// store db.dat with backup and restore, and the card's memory simcard.dat.
#include <QFile>

#include "platform/files.h"
#include "velkdev/pc/pcdb.h"
#include "velkdev/sim/card.h"
#include "velkdev/sim/memory.h"
#include "tests/core/test_velkdev_env.h"

namespace {

class VelkdevStore : public VelkdevEnv {
protected:
    // With autoStart_ off, each test calls Start() itself, after preparing files or choosing the
    // backend.
    VelkdevStore() { autoStart_ = false; }
    void TearDown() override {
        // The variable is cleared so that a backend set by one test does not reach the next.
        qunsetenv("LINKORA_DEVICE");
        VelkdevEnv::TearDown();
    }
    static void WriteFile(const QString& path, const QByteArray& bytes) {
        // ASSERT inside a void helper returns only from the helper. The calling test goes on with
        // the failure recorded.
        ASSERT_TRUE(files::WriteAtomic(path, bytes));
    }
    // An absent file reads as "<missing>", so it never compares equal to an empty file.
    static QByteArray ReadFile(const QString& path) { return files::ReadAll(path).value_or(QByteArray("<missing>")); }
    // A sound SQLite database of someone else: a backup of ours with the
    // application id in the file header (offset 68) cleared.
    static void MakeForeignDatabase(const QString& path) {
        ASSERT_TRUE(pcdb::isOpen());
        ASSERT_EQ(pcdb::backupTo(path), 0);
        QByteArray bytes = ReadFile(path);
        // More than 100 octets means the whole 100-octet SQLite header, which holds the four
        // octets at 68, is present before they are overwritten.
        ASSERT_GT(bytes.size(), 100);
        bytes.replace(68, 4, QByteArray(4, '\0'));
        WriteFile(path, bytes);
        ASSERT_FALSE(pcdb::isLinkoraDatabase(path));
    }
    static int Count(const char* table) {
        long long n = -1;
        const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
        // Returns -1 when the query fails, so a missing table is not mistaken for an empty one.
        return pcdb::queryInt(sql.c_str(), &n) == 0 ? static_cast<int>(n) : -1;
    }
};

TEST_F(VelkdevStore, LifeCycleRunsTwiceAndCallsFailWhileStopped) {
    EXPECT_EQ(Velk_Echo(), VELK_E_NOT_STARTED);
    // Before any start, calls answer not started, yet Shutdown with nothing running still returns
    // 0.
    EXPECT_EQ(Velk_Shutdown(), 0);  // nothing to stop
    // Two rounds show that a full stop leaves nothing behind that blocks the next start.
    for (int round = 0; round < 2; ++round) {
        Start();
        EXPECT_EQ(Velk_Startup(0, 400, 0), 0) << "a second start changes nothing";
        EXPECT_EQ(Velk_Echo(), 0);
        EXPECT_TRUE(pcdb::isOpen());
        EXPECT_TRUE(QFile::exists(FilePath("db.dat")));
        EXPECT_TRUE(QFile::exists(FilePath("simcard.dat")));
        ASSERT_EQ(Velk_Shutdown(), 0);
        EXPECT_FALSE(pcdb::isOpen());
        std::uint8_t s = 0;
        EXPECT_EQ(Velk_GetPinState(&s), VELK_E_NOT_STARTED);
        EXPECT_EQ(Velk_BackUpDBToFile("x.dat"), VELK_E_NOT_STARTED);
        // requireStorage is called with the card lock held, as every card access in these tests
        // does. The guard is released at the end of each round.
        std::lock_guard<std::recursive_mutex> g(sim::card().lock());
        EXPECT_EQ(sim::card().requireStorage(1), VELK_E_NOT_STARTED);
    }
}

TEST_F(VelkdevStore, UnknownBackendMakesStartupFail) {
    struct Case {
        const char* env;
        const char* conf;
        VELK_RESULT want;
    };
    const Case cases[] = {
        {"bogus", nullptr, VELK_E_UNSUPPORTED},
        {nullptr, "# card\nat:/dev/ttyUSB0\n", VELK_E_UNSUPPORTED},
        {nullptr, "\n  sim  \n", VELK_OK},
        {"sim", "nonsense", VELK_OK},  // the environment wins
    };
    for (const Case& c : cases) {
        if (c.env)
            qputenv("LINKORA_DEVICE", c.env);
        else
            qunsetenv("LINKORA_DEVICE");
        // device.conf is removed each time, so a file left by the previous case never decides the
        // next one.
        QFile::remove(FilePath("device.conf"));
        if (c.conf) WriteFile(FilePath("device.conf"), c.conf);
        EXPECT_EQ(Velk_Startup(0, 400, 0), c.want) << (c.env ? c.env : "") << "|" << (c.conf ? c.conf : "");
        // A failed start must leave the library stopped and the store closed. Shutdown still
        // returns 0 either way.
        if (c.want != VELK_OK) {
            EXPECT_EQ(Velk_Echo(), VELK_E_NOT_STARTED);
            EXPECT_FALSE(pcdb::isOpen());
        }
        EXPECT_EQ(Velk_Shutdown(), 0);
    }
}

TEST_F(VelkdevStore, BackupAndRestoreRoundTrip) {
    Start();
    ASSERT_EQ(pcdb::exec("CREATE TABLE IF NOT EXISTS t_probe(x); INSERT INTO t_probe VALUES(1);"), 0);
    ASSERT_EQ(Velk_BackUpDBToFile(FilePath("saved.dat").toLocal8Bit().constData()), 0);
    EXPECT_TRUE(pcdb::isLinkoraDatabase(FilePath("saved.dat")));
    // No .tmp file may be left beside the finished backup.
    EXPECT_FALSE(QFile::exists(FilePath("saved.dat.tmp")));
    ASSERT_EQ(pcdb::exec("INSERT INTO t_probe VALUES(2); INSERT INTO t_probe VALUES(3);"), 0);
    ASSERT_EQ(Count("t_probe"), 3);
    // Backslash paths, as the program stores them, work as well.
    ASSERT_EQ(Velk_LoadDBFromFile(".\\saved.dat"), 0);
    // The store had 3 rows and the backup 1, so the load replaced the live content.
    EXPECT_EQ(Count("t_probe"), 1);
    // The live store is still usable and survives a restart.
    ASSERT_EQ(pcdb::exec("INSERT INTO t_probe VALUES(4);"), 0);
    Restart();
    // Row 4 plus the restored row make 2, which shows that writes after a load reach the file that
    // the next start opens.
    EXPECT_EQ(Count("t_probe"), 2);
    // Naming the store itself copies nothing and destroys nothing.
    EXPECT_EQ(Velk_BackUpDBToFile(FilePath("db.dat").toLocal8Bit().constData()), 0);
    EXPECT_EQ(Velk_LoadDBFromFile(FilePath("db.dat").toLocal8Bit().constData()), 0);
    EXPECT_EQ(Count("t_probe"), 2);
}

TEST_F(VelkdevStore, RestoreRefusesAnythingButALinkoraDatabase) {
    Start();
    ASSERT_EQ(pcdb::exec("CREATE TABLE IF NOT EXISTS t_probe(x); INSERT INTO t_probe VALUES(7);"), 0);
    WriteFile(FilePath("text.dat"), "hello");
    MakeForeignDatabase(FilePath("foreign.dat"));
    const QByteArray text = ReadFile(FilePath("text.dat"));
    EXPECT_EQ(Velk_LoadDBFromFile(FilePath("text.dat").toLocal8Bit().constData()), VELK_E_NOT_DATABASE);
    EXPECT_EQ(Velk_LoadDBFromFile(FilePath("foreign.dat").toLocal8Bit().constData()), VELK_E_NOT_DATABASE);
    EXPECT_EQ(Velk_LoadDBFromFile(FilePath("missing.dat").toLocal8Bit().constData()), VELK_E_FAILED);
    EXPECT_EQ(Velk_LoadDBFromFile(nullptr), VELK_E_BAD_ARGUMENT);
    // After the four refusals the live store keeps its single row, and the refused file is left
    // unchanged.
    EXPECT_EQ(Count("t_probe"), 1);
    EXPECT_EQ(ReadFile(FilePath("text.dat")), text);
}

TEST_F(VelkdevStore, DamagedCardMemoryIsSetAsideAndTheCardStartsFresh) {
    const QByteArray damaged = "{\"format\":\"linkora-simcard\",\"version\":1,\"sections\":{\"sim\":";
    WriteFile(FilePath("simcard.dat"), damaged);
    Start();
    // Start moves the unreadable file to simcard.dat.damaged byte for byte and begins with a fresh
    // card that asks for no PIN.
    EXPECT_EQ(ReadFile(FilePath("simcard.dat.damaged")), damaged);
    std::uint8_t state = 0xEE;
    ASSERT_EQ(Velk_GetPinState(&state), 0);
    EXPECT_EQ(state, VELK_PIN_READY);
    // The fresh memory is written out and read back at the next start.
    ASSERT_EQ(Velk_SetPinEnable(1, "1234"), 0);
    Restart();
    ASSERT_EQ(Velk_GetPinState(&state), 0);
    // REQUIRED after the restart shows that the fresh memory, with the PIN now enabled, was saved
    // and read back.
    EXPECT_EQ(state, VELK_PIN_REQUIRED);
}

TEST_F(VelkdevStore, ASecondDamagedCardMemoryNeverReplacesTheFirstOneKept) {
    const QByteArray first = "not a card memory file";
    const QByteArray second = "{\"format\":\"linkora-simcard\"";
    WriteFile(FilePath("simcard.dat"), first);
    Start();
    // Shutdown between the two starts makes the second Start read the newly written file.
    Velk_Shutdown();
    WriteFile(FilePath("simcard.dat"), second);
    Start();
    EXPECT_EQ(ReadFile(FilePath("simcard.dat.damaged")), first);
    // The first damaged copy stays under .damaged, and the second takes the suffix -2.
    EXPECT_EQ(ReadFile(FilePath("simcard.dat.damaged-2")), second);
}

TEST_F(VelkdevStore, FamiliesKeepTheirOwnSectionsAcrossRestarts) {
    Start();
    // The record holds a zero octet and is not a string, so sizeof is 4 and the encoding must keep
    // all four octets.
    const char record[] = {1, 0, 2, 3};
    {
        // The block scope releases the card lock before Restart.
        std::lock_guard<std::recursive_mutex> g(sim::card().lock());
        ASSERT_TRUE(sim::memory().setSection("probe.sim", sim::Memory::encode(record, sizeof record)));
    }
    Restart();
    std::lock_guard<std::recursive_mutex> g(sim::card().lock());
    EXPECT_EQ(sim::Memory::decode(sim::memory().section("probe.sim")), QByteArray(record, sizeof record));
    // A section never set reads as undefined, and decoding "***" yields an empty array rather than
    // failing.
    EXPECT_TRUE(sim::memory().section("absent").isUndefined());
    EXPECT_TRUE(sim::Memory::decode(QJsonValue(QStringLiteral("***"))).isEmpty());
}

void ShutdownFromCallback(std::uint8_t) {
    std::lock_guard<std::mutex> g(recorded().m);
    // The callback records, under the shared mutex, what Shutdown returns when called from inside
    // it.
    recorded().cardEvents.push_back(Velk_Shutdown());
}

TEST_F(VelkdevStore, ShutdownFromACallbackIsRefused) {
    Start();
    Velk_SetCallBackMeStateChanged(ShutdownFromCallback, 0);
    velk_sim::RemoveCard();
    velk_sim::Flush();
    // Removing the card must have produced exactly one callback, and Shutdown inside it must have
    // answered VELK_E_BUSY.
    EXPECT_EQ(recorded().copy(recorded().cardEvents), std::vector<int>{VELK_E_BUSY});
}

}  // namespace
