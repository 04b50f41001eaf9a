// The computer store when things go wrong: a group of changes whose commit
// fails, and damaged message rows.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "core/messages.h"
#include "tests/core/test_velkdev_env.h"
#include "velkdev/pc/pcdb.h"

namespace {

// Every commit fails while this lives: SQLite turns a COMMIT into a rollback
// when the commit hook says no, as a full disk or an I/O error would.
class FailingCommits {
public:
    FailingCommits() {
        std::lock_guard<std::recursive_mutex> g(pcdb::lock());
        sqlite3_commit_hook(pcdb::db(), [](void*) { return 1; }, nullptr);
    }
    ~FailingCommits() {
        std::lock_guard<std::recursive_mutex> g(pcdb::lock());
        if (pcdb::db()) sqlite3_commit_hook(pcdb::db(), nullptr, nullptr);
    }
};

class PcFaults : public VelkdevEnv {
protected:
    static std::uint16_t SaveMessage(const char* text) {
        _VELK_MESSAGE_RECORD m{};
        m.cbSize = sizeof m;
        m.storage = 2;
        m.status = 2;
        std::strcpy(reinterpret_cast<char*>(m.body), text);
        EXPECT_EQ(Velk_SaveMessage(&m), 0);
        return m.index;
    }
    static std::uint32_t NewContact(const char* name) {
        _VELK_CONTACT_RECORD c{};
        c.storage = 2;
        std::strcpy(c.name, name);
        EXPECT_EQ(Velk_NewContact(&c), 0);
        return c.index;
    }
    static std::uint32_t SaveCall(const char* number) {
        _VELK_CALL_ENTRY e{};
        e.storage = 2;
        e.listKind = VELK_CALLS_DIALLED;
        std::strcpy(e.number, number);
        EXPECT_EQ(Velk_SaveCallEntry(&e), 0);
        return e.index;
    }
    static std::vector<std::string> Messages() {
        std::vector<std::string> out;
        _VELK_MESSAGE_RECORD m{};
        m.storage = 2;
        for (auto r = Velk_GetFirstMessage(0, &m); r == 0; r = Velk_GetNextMessage(&m)) {
            out.emplace_back(reinterpret_cast<const char*>(m.body));
            m = {};
            m.storage = 2;
        }
        return out;
    }
    static std::uint32_t Contacts() {
        std::uint32_t n = 0;
        EXPECT_EQ(Velk_GetContactCount(2, &n), 0);
        return n;
    }
    int LossReports() {
        Settle();
        return static_cast<int>(std::count_if(window_.messages.begin(), window_.messages.end(),
                                              [](const auto& m) { return m.first == UM_PC_STORE_LOST; }));
    }
    void SetMessageCapacity(std::uint32_t capacity) {
        _VELK_FIELD_SIZES sizes{};
        sizes.cbSize = sizeof sizes;
        sizes.storage = 2;
        ASSERT_EQ(Velk_GetFieldSizes(&sizes), 0);
        sizes.messageCapacity = capacity;
        velk_sim::SetFieldSizes(2, sizes);
    }
};

TEST_F(PcFaults, ALostGroupIsReportedAndItsIdsAreNeverGivenAgain) {
    SaveMessage("kept");
    NewContact("Kept");
    SaveCall("100");
    pcdb::flush();
    EXPECT_EQ(LossReports(), 0);

    std::uint16_t lostMessage = 0;
    std::uint32_t lostContact = 0, lostCall = 0;
    {
        FailingCommits failing;
        lostMessage = SaveMessage("lost");
        lostContact = NewContact("Lost");
        lostCall = SaveCall("200");
        _VELK_MESSAGE_RECORD walk{};
        walk.storage = 2;
        ASSERT_EQ(Velk_GetFirstMessage(0, &walk), 0);  // a walk over rows about to go
        pcdb::flush();
        walk = {};
        walk.storage = 2;
        EXPECT_EQ(Velk_GetNextMessage(&walk), VELK_E_NO_ENTRY) << "the walk ends with its rows";
    }
    EXPECT_GE(LossReports(), 1);
    EXPECT_EQ(window_.messages.back(), (std::pair<UINT, WPARAM>{UM_PC_STORE_LOST, 0}));

    // Nothing that was lost is read back, and the counts follow.
    _VELK_MESSAGE_RECORD gone{};
    gone.storage = 2;
    EXPECT_EQ(Velk_GetMessage(lostMessage, &gone), VELK_E_NO_ENTRY);
    EXPECT_EQ(Messages(), std::vector<std::string>{"kept"});
    EXPECT_EQ(Contacts(), 1u);
    std::uint32_t calls = 0;
    EXPECT_EQ(Velk_GetCallEntryCount(VELK_CALLS_DIALLED, 2, &calls), 0);
    EXPECT_EQ(calls, 1u);

    // A new record never takes an id the program was given for a lost one,
    // so a later delete by that id cannot hit it.
    const std::uint16_t message = SaveMessage("after");
    const std::uint32_t contact = NewContact("After");
    const std::uint32_t call = SaveCall("300");
    EXPECT_GT(message, lostMessage);
    EXPECT_GT(contact, lostContact);
    EXPECT_GT(call, lostCall);
    EXPECT_EQ(Velk_DeleteMessage(lostMessage, 2), VELK_E_NO_ENTRY);
    EXPECT_EQ(Velk_DeleteContact(lostContact, 2), VELK_E_NO_ENTRY);
    EXPECT_EQ(Velk_DeleteCallEntry(lostCall, 2), VELK_E_NO_ENTRY);
    pcdb::flush();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"kept", "after"}));
    EXPECT_EQ(Contacts(), 2u);
}

TEST_F(PcFaults, DamagedMessageRowsTakeNoRoomAndCanBeDeleted) {
    // A row whose packed record is cut inside a run header.
    ASSERT_EQ(pcdb::exec("INSERT INTO pc_messages(id, record) VALUES(40, x'000002')"), 0);
    SetMessageCapacity(2);
    SaveMessage("one");
    SaveMessage("two");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"one", "two"}));
    _VELK_MESSAGE_RECORD third{};
    third.cbSize = sizeof third;
    third.storage = 2;
    EXPECT_EQ(Velk_SaveMessage(&third), VELK_E_FULL);

    // Deleting the damaged row frees nothing that was counted.
    EXPECT_EQ(Velk_DeleteMessage(40, 2), 0);
    EXPECT_EQ(Velk_DeleteMessage(40, 2), VELK_E_NO_ENTRY);
    EXPECT_EQ(Velk_SaveMessage(&third), VELK_E_FULL);
    long long rows = 0;
    ASSERT_EQ(pcdb::queryInt("SELECT COUNT(*) FROM pc_messages", &rows), 0);
    EXPECT_EQ(rows, 2);
}

// Ids kept from being given again must not collide with the rows of a
// restored copy, whose ids can be anything.
TEST_F(PcFaults, AfterARestoreNewIdsFollowTheRestoredRows) {
    const QByteArray empty = FilePath("empty.dat").toLocal8Bit();
    const QByteArray full = FilePath("full.dat").toLocal8Bit();
    ASSERT_EQ(Velk_BackUpDBToFile(empty.constData()), 0);
    for (int i = 0; i < 10; ++i) NewContact("Restored");
    for (int i = 0; i < 10; ++i) SaveCall("100");
    ASSERT_EQ(Velk_BackUpDBToFile(full.constData()), 0);
    ASSERT_EQ(Velk_LoadDBFromFile(empty.constData()), 0);
    EXPECT_EQ(NewContact("Alone"), 1u);
    EXPECT_EQ(SaveCall("200"), 1u);
    ASSERT_EQ(Velk_LoadDBFromFile(full.constData()), 0);
    EXPECT_EQ(NewContact("Eleventh"), 11u);
    EXPECT_EQ(SaveCall("300"), 11u);
    EXPECT_EQ(Contacts(), 11u);
}

// Groups lost on one thread (whose listeners drop the walk) while another
// walks the messages: every walk still gives whole records or ends.
TEST_F(PcFaults, WalksStayWholeWhileGroupsAreLostOnAnotherThread) {
    for (int i = 0; i < 20; ++i) SaveMessage("stored");
    pcdb::flush();
    FailingCommits failing;
    int records = 0;
    std::thread walker([&] {
        for (int round = 0; round < 200; ++round) {
            _VELK_MESSAGE_RECORD m{};
            m.storage = 2;
            for (auto r = Velk_GetFirstMessage(0, &m); r == 0; r = Velk_GetNextMessage(&m)) {
                if (std::strcmp(reinterpret_cast<const char*>(m.body), "stored") == 0 ||
                    std::strcmp(reinterpret_cast<const char*>(m.body), "lost") == 0)
                    ++records;
                else
                    ADD_FAILURE() << "a torn record";
                m = {};
                m.storage = 2;
            }
        }
    });
    for (int i = 0; i < 200; ++i) {
        _VELK_MESSAGE_RECORD m{};
        m.cbSize = sizeof m;
        m.storage = 2;
        m.status = 2;
        std::strcpy(reinterpret_cast<char*>(m.body), "lost");
        Velk_SaveMessage(&m);
        pcdb::flush();
    }
    walker.join();
    EXPECT_GT(records, 0);
    EXPECT_EQ(Messages().size(), 20u);
}

}  // namespace
