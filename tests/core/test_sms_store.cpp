// The SMS store on the running core and the simulated card: loading and
// joining, counts and capacities, saving (single, in parts, to recipients),
// deleting, marking read, and the arrival of new messages.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/allsettings.h"
#include "core/base.h"
#include "core/messages.h"
#include "core/settings_store.h"
#include "platform/codepage.h"
#include "phonebook/domain/bl_pb.h"
#include "platform/files.h"
#include "sms/domain/bl_sms.h"
#include "sms/domain/sms_convert.h"
#include "sms/domain/sms_join.h"
#include "sms/domain/sms_limits.h"
#include "sms/domain/tbl_sms.h"
#include "tests/fixture/core_fixture.h"
#include "velkdev/sim/control_sms.h"

namespace {

// The registered window: keeps each new-message record and counts 1530.
class MainWindow : public MessageTarget {
public:
    // Wraps the record pointer of each UM_SMS_NEW in a unique_ptr, so the window owns every
    // announced record and frees it when arrived is cleared or the window is destroyed. The other
    // two messages are only counted, and every message answers 0.
    LRESULT WndProc(UINT msg, WPARAM w, LPARAM) override {
        if (msg == UM_SMS_NEW) arrived.emplace_back(reinterpret_cast<SmsRecord*>(w));
        if (msg == UM_SMS_COUNTS) ++countsPosted;
        if (msg == UM_PC_RELOADED) ++reloadsPosted;
        return 0;
    }
    // Announced records in arrival order; the tests read back() as the last announcement, which
    // for a concatenated message is the joined one.
    std::vector<std::unique_ptr<SmsRecord>> arrived;
    int countsPosted = 0;
    int reloadsPosted = 0;
};

// Builds one part of a concatenated message: the parts of one message share sender and reference,
// total is the number of parts, and no runs from 1 to total in these tests.
velk_sim::IncomingSms part(const std::string& sender, std::uint16_t ref, std::uint8_t total, std::uint8_t no,
                           const std::string& text) {
    velk_sim::IncomingSms m;
    m.sender = sender;
    m.reference = ref;
    m.total = total;
    m.part = no;
    m.text = text;
    return m;
}

// Only sender and text are set, so the other fields keep the IncomingSms defaults; the tests count
// such a message as one part that is never joined.
velk_sim::IncomingSms plain(const std::string& text, const std::string& sender = "+8613900000001") {
    velk_sim::IncomingSms m;
    m.sender = sender;
    m.text = text;
    return m;
}

class SmsStore : public CoreFixture {
protected:
    // The base fixture comes first, then the simulator is reset, so each test starts with empty
    // stores and no failure queued by an earlier test.
    void SetUp() override {
        CoreFixture::SetUp();
        velk_sim::ResetScenario();
        velk_sim::SetInstantTiming(true);
        velk_sim::ClearFailures();
    }
    void TearDown() override {
        // Tests that never reached StartCore skip the stop; the scenario is reset either way so
        // stored messages do not reach the next test.
        if (coreStarted_) StopCore();
        velk_sim::ResetScenario();
        CoreFixture::TearDown();
    }
    // Starts the core with the card's stores ready and the window registered.
    void Start() {
        // The window is registered before the settle, so reports queued while the core starts
        // reach window_ and are counted.
        StartCore();
        BL_RegisterWindow(window_.Handle(), 0);
        Settle();
        // The card is ready now: the limits are read again, as at device state 12.
        ASSERT_EQ(BL_base()->set->RefreshCapacities(), 0);
    }
    // Two rounds of simulator flush and Qt event processing, so that events posted by the first
    // round's handlers are also handled before a test checks its results.
    void Settle() {
        velk_sim::Flush();
        QCoreApplication::processEvents();
        velk_sim::Flush();
        QCoreApplication::processEvents();
    }
    // Every record of a folder (0 all) of a store, as the windows enumerate.
    std::vector<SmsRecord> Enumerate(std::uint8_t storage, std::uint8_t folder = FOLDER_ALL) {
        // The same record is filter and cursor: storage and folder pick the records, and each
        // successful call overwrites it with the next one. The walk stops at the first nonzero
        // answer, which at the end of the list is 13.
        std::vector<SmsRecord> out;
        SmsRecord r{};
        r.storage = storage;
        r.folder = folder;
        for (std::uint16_t res = BL_GetFirstSms(&r); res == 0; res = BL_GetNextSms(&r)) out.push_back(r);
        return out;
    }
    // Changes what the running card reports and lets the settings store reread it.
    static void SetMessageCapacity(std::uint8_t storage, std::uint32_t capacity) {
        // Reads the sizes the card reports now, so only messageCapacity changes; cbSize is filled
        // because the library call gets the structure's size from it.
        _VELK_FIELD_SIZES f{};
        f.cbSize = sizeof f;
        f.storage = storage;
        ASSERT_EQ(Velk_GetFieldSizes(&f), 0);
        f.messageCapacity = capacity;
        SetFieldSizes(storage, f);
    }
    // The settings store is refreshed right after the simulator changes, otherwise the core would
    // keep checking against the old limits.
    static void SetFieldSizes(std::uint8_t storage, const _VELK_FIELD_SIZES& f) {
        velk_sim::SetFieldSizes(storage, f);
        BL_base()->set->RefreshCapacities();
    }
    // A value-initialised record whose last body byte stays zero: strncpy copies at most size
    // minus one bytes, so a body that is too long is cut and still terminated.
    SmsRecord Draft(std::uint8_t storage, const std::string& body) {
        SmsRecord r{};
        r.storage = storage;
        r.status = SMS_UNSENT;
        r.folder = FOLDER_DRAFTS;
        std::strncpy(r.body, body.c_str(), sizeof r.body - 1);
        return r;
    }
    // Valid only while the core runs; BL_base() is null without one.
    TBL_sms& Store() { return *BL_base()->sms; }

    // Lives as long as the fixture; Start registers its handle with the core.
    MainWindow window_;
};

// ---- loading and joining --------------------------------------------------

TEST_F(SmsStore, LoadingAnEmptyStoreGivesNothing) {
    // An empty store loads with 0, not with an error, and counts 0 parts.
    Start();
    EXPECT_EQ(BL_LoadSms(STORAGE_PC), 0);
    EXPECT_TRUE(Enumerate(STORAGE_PC).empty());
    EXPECT_EQ(BL_GetSmsCount(0, STORAGE_PC), 0);
}

// The computer store was read while the core started and was still empty then, so the stored
// message stays invisible until a reload. Loading the card store rereads the computer store too:
// one record in each, GrandTotal 2.
TEST_F(SmsStore, LoadingTheCardStoreRereadsTheComputerStore) {
    Start();
    velk_sim::StoreSms(STORAGE_ME, {plain("on the card")});
    velk_sim::StoreSms(STORAGE_PC, {plain("on the computer")});
    EXPECT_TRUE(Enumerate(STORAGE_PC).empty());  // loaded at start, before it was stored
    ASSERT_EQ(BL_LoadSms(STORAGE_ME), 0);
    EXPECT_EQ(Enumerate(STORAGE_ME).size(), 1u);
    EXPECT_EQ(Enumerate(STORAGE_PC).size(), 1u);
    EXPECT_EQ(Store().GrandTotal(), 2);
}

TEST_F(SmsStore, LoadFailuresArePassedOnAndNoEntryIsNone) {
    Start();
    // FailNext makes the next call of that name answer the given code. 7302 is passed on
    // unchanged; 13 from the same call ends the load with 0 and an empty list. 7309 from the
    // first-message call is passed on and leaves the list and the count empty, although the card
    // still holds the message.
    velk_sim::FailNext("Velk_LoadMessages", 7302);
    EXPECT_EQ(BL_LoadSms(STORAGE_SIM), 7302);
    velk_sim::FailNext("Velk_LoadMessages", 13);
    EXPECT_EQ(BL_LoadSms(STORAGE_SIM), 0);
    velk_sim::StoreSms(STORAGE_SIM, {plain("a")});
    ASSERT_EQ(BL_LoadSms(STORAGE_SIM), 0);
    ASSERT_EQ(Enumerate(STORAGE_SIM).size(), 1u);
    velk_sim::FailNext("Velk_GetFirstMessage", 7309);
    EXPECT_EQ(BL_LoadSms(STORAGE_SIM), 7309);
    EXPECT_TRUE(Enumerate(STORAGE_SIM).empty());  // a failed load leaves the list empty
    EXPECT_EQ(BL_GetSmsCount(0, STORAGE_SIM), 0);
}

// One load scenario: the parts as the simulator stores them, and the records expected after
// joining.
struct JoinCase {
    const char* what;
    std::vector<velk_sim::IncomingSms> stored;   // in the library's order
    std::vector<std::string> bodies;             // records after the load, in list order
    // Parts per expected record; their sum is the expected inbox count, since counts are in parts
    // and not in records.
    std::vector<int> partCounts;
};

class Joining : public SmsStore, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(Joining, RecordsAfterLoad) {
    const JoinCase& c = GetParam();
    Start();
    // StoreSms answers how many messages it stored, so a short store fails here and not later as a
    // confusing join result.
    ASSERT_EQ(velk_sim::StoreSms(STORAGE_PC, c.stored), static_cast<int>(c.stored.size()));
    ASSERT_EQ(BL_LoadSms(STORAGE_PC), 0);
    const std::vector<SmsRecord> got = Enumerate(STORAGE_PC);
    ASSERT_EQ(got.size(), c.bodies.size()) << c.what;
    int total = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(std::string(got[i].body), c.bodies[i]) << c.what << " record " << i;
        EXPECT_EQ(SmsPartCount(got[i]), c.partCounts[i]) << c.what << " record " << i;
        total += c.partCounts[i];
    }
    // The count covers parts: in the six-part case 5 + 1 gives 6 although only two records are
    // listed.
    EXPECT_EQ(BL_GetSmsCount(FOLDER_INBOX, STORAGE_PC), total) << c.what;
}

const std::string A = "+8613900000001";
const std::string B = "+8613900000002";

// Joining keeps met order, not part-number order, so parts met as 2, 1, 3 give "two-one-three".
// One record takes at most five parts here, so six parts become 5 and 1. Equal references from
// different senders stay apart, a part number met twice opens a second message (x with z, y
// alone), and plain messages are listed before joined ones.
INSTANTIATE_TEST_SUITE_P(
    Parts, Joining,
    ::testing::Values(
        JoinCase{"parts met 2, 1, 3 join in that order",
                 {part(A, 7, 3, 2, "two-"), part(A, 7, 3, 1, "one-"), part(A, 7, 3, 3, "three")},
                 {"two-one-three"},
                 {3}},
        JoinCase{"six parts make five and one",
                 {part(A, 9, 6, 1, "1"), part(A, 9, 6, 2, "2"), part(A, 9, 6, 3, "3"), part(A, 9, 6, 4, "4"),
                  part(A, 9, 6, 5, "5"), part(A, 9, 6, 6, "6")},
                 {"12345", "6"},
                 {5, 1}},
        JoinCase{"two numbers stay apart",
                 {part(A, 7, 2, 1, "a1"), part(B, 7, 2, 1, "b1"), part(A, 7, 2, 2, "a2"), part(B, 7, 2, 2, "b2")},
                 {"a1a2", "b1b2"},
                 {2, 2}},
        JoinCase{"a repeated part number starts another message",
                 {part(A, 5, 2, 1, "x"), part(A, 5, 2, 1, "y"), part(A, 5, 2, 2, "z")},
                 {"xz", "y"},
                 {2, 1}},
        JoinCase{"plain messages keep their place before joined ones",
                 {plain("hello"), part(A, 3, 2, 2, "B"), plain("world"), part(A, 3, 2, 1, "A")},
                 {"hello", "world", "BA"},
                 {1, 1, 2}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A list as the store holds it: records made by hand, no card involved.
SmsRecord listed(std::uint16_t index, std::uint8_t partNo, const char* body) {
    // Every record shares reference 21, total 3 and sender, so the joiner sees them all as parts
    // of one message; only index, part number and body differ.
    SmsRecord r{};
    r.size = sizeof r;
    r.index = index;
    r.concatenated = 1;
    r.reference = 21;
    r.total = 3;
    r.partNumber = partNo;
    r.status = SMS_READ;
    r.folder = FOLDER_INBOX;
    r.storage = STORAGE_PC;
    std::strcpy(r.number, "+8613900000001");
    std::strcpy(r.body, body);
    return r;
}

TEST(SmsJoin, ACompleteMessageIsNeverTakenIntoAnother) {
    // A complete message (parts 4, 5, 6) and the same parts filed again.
    SmsRecord whole = listed(4, 1, "a-b-c");
    // The whole record already names indexes 4, 5 and 6 with part numbers 1 to 3, so it counts as
    // complete before the join runs.
    const std::uint16_t partIndex[3] = {4, 5, 6};
    for (int k = 0; k < 3; ++k) whole.partSlots[k] = SmsPartSlot{partIndex[k], 1, static_cast<std::uint8_t>(k + 1)};
    SmsList list;
    list.push_back(std::make_unique<SmsRecord>(whole));
    list.push_back(std::make_unique<SmsRecord>(listed(4, 1, "a-")));
    list.push_back(std::make_unique<SmsRecord>(listed(5, 2, "b-")));
    list.push_back(std::make_unique<SmsRecord>(listed(6, 3, "c")));
    // The complete record stays as it was, and the three loose parts join into a second "a-b-c"
    // record: two records of three parts each, not one record of six.
    JoinConcatenated(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0]->body, "a-b-c");
    EXPECT_EQ(SmsPartCount(*list[0]), 3);
    EXPECT_STREQ(list[1]->body, "a-b-c");
    EXPECT_EQ(SmsPartCount(*list[1]), 3);
}

TEST_F(SmsStore, JoinedSlotsNameThePartsInMetOrder) {
    Start();
    // Stored as parts 2, 1, 3, so the slot order checked below must follow the store order and not
    // the part numbers.
    velk_sim::StoreSms(STORAGE_PC, {part(A, 7, 3, 2, "b"), part(A, 7, 3, 1, "a"), part(A, 7, 3, 3, "c")});
    ASSERT_EQ(BL_LoadSms(STORAGE_PC), 0);
    const auto recs = Enumerate(STORAGE_PC);
    ASSERT_EQ(recs.size(), 1u);
    const auto stored = velk_sim::StoredMessages(STORAGE_PC);
    ASSERT_EQ(stored.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // packed fields: read by value before comparing
        const std::uint32_t present = recs[0].partSlots[i].present;
        const std::uint16_t index = recs[0].partSlots[i].index, storedIndex = stored[i].index;
        EXPECT_EQ(present, 1u);
        EXPECT_EQ(index, storedIndex);
        EXPECT_EQ(recs[0].partSlots[i].partNumber, stored[i].partNumber);
    }
    // The joined record takes its index from the first part met, which here is part 2.
    const std::uint16_t index = recs[0].index, firstMet = stored[0].index;
    EXPECT_EQ(index, firstMet);  // the first part met
}

TEST_F(SmsStore, FiveDoubleByteBodiesStayWithinTheBodyField) {
    Start();
    // 5 parts of 100 two-byte characters: 1000 bytes would not fit the body.
    const QByteArray ideographs = codepage::FromQString(QString(100, QChar(0x4E2D)));
    std::vector<velk_sim::IncomingSms> parts;
    for (std::uint8_t k = 1; k <= 5; ++k) parts.push_back(part(A, 4, 5, k, ideographs.toStdString()));
    velk_sim::StoreSms(STORAGE_PC, parts);
    ASSERT_EQ(BL_LoadSms(STORAGE_PC), 0);
    const auto recs = Enumerate(STORAGE_PC);
    ASSERT_EQ(recs.size(), 1u);
    const std::size_t len = strnlen(recs[0].body, sizeof recs[0].body);
    // 800 bytes are kept: four parts' worth of 200 bytes. The fifth part is left out whole, so the
    // body is never cut inside a character.
    EXPECT_EQ(len, 800u);
    EXPECT_EQ(codepage::ToQString(recs[0].body), QString(400, QChar(0x4E2D)));  // whole characters only
}

TEST_F(SmsStore, LongFieldsFromTheCardAreCutAndTerminated) {
    Start();
    // A 127-character sender and service centre, longer than the record's fields.
    velk_sim::IncomingSms m = plain("x", std::string(127, '1'));
    m.serviceCentre = std::string(127, '9');
    velk_sim::StoreSms(STORAGE_PC, {m});
    ASSERT_EQ(BL_LoadSms(STORAGE_PC), 0);
    const auto recs = Enumerate(STORAGE_PC);
    ASSERT_EQ(recs.size(), 1u);
    // The sender is cut to 120 characters and the service centre to 123; std::string reads them
    // correctly only because both stay terminated.
    EXPECT_EQ(std::string(recs[0].number), std::string(120, '1'));
    EXPECT_EQ(std::string(recs[0].serviceCentre), std::string(123, '9'));
}

// ---- enumeration --------------------------------------------------------

TEST_F(SmsStore, FoldersAndTheEndOfTheWalk) {
    Start();
    velk_sim::IncomingSms sent = plain("sent", A);
    sent.status = SMS_SENT;
    velk_sim::IncomingSms other = plain("other", A);
    other.status = SMS_OTHER;
    // Four records in three folders: inbox twice, sent and other once each.
    velk_sim::StoreSms(STORAGE_PC, {plain("in1"), sent, plain("in2"), other});
    ASSERT_EQ(BL_LoadSms(STORAGE_PC), 0);
    EXPECT_EQ(Enumerate(STORAGE_PC, FOLDER_INBOX).size(), 2u);
    EXPECT_EQ(Enumerate(STORAGE_PC, FOLDER_SENT).size(), 1u);
    EXPECT_EQ(Enumerate(STORAGE_PC, FOLDER_OTHER).size(), 1u);
    // The record in FOLDER_OTHER is left out of the total, so all folders give 2 + 1 = 3.
    EXPECT_EQ(BL_GetSmsCount(0, STORAGE_PC), 3);  // folder 4 is never counted
    EXPECT_EQ(BL_GetSmsCount(4, STORAGE_PC), 0);

    // A walk over the sent folder, which holds exactly one record.
    SmsRecord r{};
    r.storage = STORAGE_PC;
    r.folder = FOLDER_SENT;
    ASSERT_EQ(BL_GetFirstSms(&r), 0);
    EXPECT_STREQ(r.body, "sent");
    // At the end of the list the next call answers 13 and leaves the last record's body in place.
    // Folder and storage are restored from the filter the first call kept, not taken from the
    // caller's changes.
    r.folder = 3;     // changed by the caller: the kept filter comes back
    r.storage = 7;
    EXPECT_EQ(BL_GetNextSms(&r), 13);
    EXPECT_STREQ(r.body, "sent");
    EXPECT_EQ(r.folder, FOLDER_SENT);
    EXPECT_EQ(r.storage, STORAGE_PC);

    // Storage 3 is refused at once with 13.
    SmsRecord bad{};
    bad.storage = 3;
    EXPECT_EQ(BL_GetFirstSms(&bad), 13);
}

TEST_F(SmsStore, EnumerationNamesTheSenderFromThePhonebook) {
    Start();
    // The contact's number lacks the leading international part of the first message's sender and
    // still matches it; the second sender matches no contact and gets an empty name.
    _VELK_CONTACT_RECORD c{};
    c.storage = STORAGE_PC;
    std::strcpy(c.name, "Alice");
    std::strcpy(c.numbers[0].number, "13900000001");  // stored without the country prefix
    const _VELK_CONTACT_RECORD* stored = nullptr;
    ASSERT_EQ(BL_AddContact(&c, &stored), 0);
    velk_sim::StoreSms(STORAGE_PC, {plain("hi", "+8613900000001"), plain("who?", "+8613900000009")});
    ASSERT_EQ(BL_LoadSms(STORAGE_PC), 0);
    const auto recs = Enumerate(STORAGE_PC);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_STREQ(recs[0].name, "Alice");
    EXPECT_STREQ(recs[1].name, "");
    // The list keeps no name: it is looked up on every walk.
    EXPECT_STREQ(Store().List(STORAGE_PC)[0]->name, "");
}

// ---- capacity -----------------------------------------------------------

struct CapacityCase {
    // A capacity case: the store and its message capacity, how many messages it holds before the
    // save, the length of the new body, and the expected answer, where 0 means saved.
    std::uint8_t storage;
    std::uint32_t capacity;
    int stored;
    int bodyChars;     // 161 letters make two parts
    std::uint16_t code;
};

class Capacity : public SmsStore, public ::testing::WithParamInterface<CapacityCase> {};

// The capacity is set before the store is filled, so the fill and the load work against the new
// limit.
TEST_P(Capacity, RefusedWithTheStoresCode) {
    const CapacityCase& c = GetParam();
    Start();
    SetMessageCapacity(c.storage, c.capacity);
    std::vector<velk_sim::IncomingSms> fill(static_cast<std::size_t>(c.stored), plain("old"));
    ASSERT_EQ(velk_sim::StoreSms(c.storage, fill), c.stored);
    ASSERT_EQ(BL_LoadSms(c.storage), 0);
    const std::uint16_t before = BL_GetSmsCount(0, c.storage);
    // A null record is refused with 1 before any store is touched.
    EXPECT_EQ(BL_SaveSms(nullptr, ""), 1);
    SmsRecord r = Draft(c.storage, std::string(static_cast<std::size_t>(c.bodyChars), 'a'));
    EXPECT_EQ(BL_SaveSms(&r, "10086"), c.code);
    // On success the store grows by the parts the body needs: over 160 letters two parts,
    // otherwise one.
    const std::size_t expectStored = c.code == 0 ? static_cast<std::size_t>(c.stored) + (c.bodyChars > 160 ? 2 : 1)
                                                 : static_cast<std::size_t>(c.stored);
    EXPECT_EQ(velk_sim::StoredMessages(c.storage).size(), expectStored);
    // A refused save stores nothing and leaves the count as it was.
    if (c.code != 0) EXPECT_EQ(BL_GetSmsCount(0, c.storage), before);
}

// Parts are checked against the capacity: in the computer store 99 held plus a two-part message
// would be 101 of 100, so the save answers 4204, while 98 + 2 fits exactly and 99 + 1 fits. A full
// SIM store of 5 answers 4205, and the card memory answers 4206 for 2 + 2 against 3.
INSTANTIATE_TEST_SUITE_P(Stores, Capacity,
                         ::testing::Values(CapacityCase{STORAGE_PC, 100, 99, 161, 4204},
                                           CapacityCase{STORAGE_PC, 100, 98, 161, 0},
                                           CapacityCase{STORAGE_PC, 100, 99, 10, 0},
                                           CapacityCase{STORAGE_SIM, 5, 5, 10, 4205},
                                           CapacityCase{STORAGE_ME, 3, 2, 161, 4206}));

TEST_F(SmsStore, NoLimitsFromTheCardMeansNoRoom) {
    Start();
    // All-zero field sizes for the card memory leave the text limits at zero.
    SetFieldSizes(STORAGE_ME, _VELK_FIELD_SIZES{});  // the text limits are the card memory's
    SmsRecord r = Draft(STORAGE_PC, "hello");
    // The save answers 6 and stores nothing, although the computer store is empty and the body is
    // short.
    EXPECT_EQ(BL_SaveSms(&r, "10086"), 6);
    EXPECT_TRUE(velk_sim::StoredMessages(STORAGE_PC).empty());
}

// ---- saving -------------------------------------------------------------

TEST_F(SmsStore, SavedInPartsOnTheSimAndReadBack) {
    Start();
    AllSettingsRecord().smsReference = 254;
    // 150 + 5 + 40 = 195 characters make 197 septets, because the two braces are GSM 7-bit
    // extension characters that take two septets each.
    const std::string body = std::string(150, 'x') + "{abc}" + std::string(40, 'y');  // 197 septets
    SmsRecord r = Draft(STORAGE_SIM, body);
    r.status = SMS_SENT;
    r.folder = FOLDER_SENT;
    std::strcpy(r.time, "2026-12-10  09:08:07");
    // The counter was 254, so this message takes reference (254 mod 255) + 1 = 255 and leaves the
    // counter at 255.
    ASSERT_EQ(BL_SaveSms(&r, "10086"), 0);

    const auto stored = velk_sim::StoredMessages(STORAGE_SIM);
    ASSERT_EQ(stored.size(), 2u);
    for (const auto& d : stored) {
        EXPECT_EQ(d.reference, 255);  // (254 mod 255) + 1
        EXPECT_EQ(d.total, 2);
        EXPECT_EQ(d.coding, 1);
        EXPECT_STREQ(d.recipient, "10086");
        // Year and seconds are taken from the record's time string into the first and sixth
        // sentTime fields.
        EXPECT_EQ(d.sentTime[0], 2026);
        EXPECT_EQ(d.sentTime[5], 7);
    }
    // A concatenated 7-bit part holds 153 septets, so 197 septets split into 153 and 44.
    EXPECT_EQ(stored[0].bodyLength, 153);
    EXPECT_EQ(stored[1].bodyLength, 197 - 153);
    // The counter moved on and the file holds it.
    EXPECT_EQ(AllSettingsRecord().smsReference, 255u);
    // The next reference wraps: (255 mod 255) + 1 = 1.
    EXPECT_EQ(NextSmsReference(), 1);
    const auto file = files::ReadAll(AllSettingsFile());
    // The settings file is 4056 bytes long, and the counter is the 4-byte value at offset 4048.
    ASSERT_TRUE(file && file->size() == 4056);
    std::uint32_t saved = 0;
    std::memcpy(&saved, file->constData() + 4048, 4);
    EXPECT_EQ(saved, 255u);

    // In the list at once as one message, and the same after a reload.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass checks the list as the save left it; the second checks it after the load
        // at the end of the first pass.
        const auto recs = Enumerate(STORAGE_SIM, FOLDER_SENT);
        ASSERT_EQ(recs.size(), 1u) << pass;
        EXPECT_EQ(std::string(recs[0].body), body) << pass;
        EXPECT_EQ(SmsPartCount(recs[0]), 2) << pass;
        EXPECT_STREQ(recs[0].time, "2026-12-10  09:08:07");
        ASSERT_EQ(BL_LoadSms(STORAGE_SIM), 0);
    }
}

TEST_F(SmsStore, DraftInPartsUsesTheCounterItself) {
    Start();
    // Draft references take the counter plus one, without the modulo used for sent messages: 300
    // gives 301.
    AllSettingsRecord().smsReference = 300;
    SmsRecord r = Draft(STORAGE_PC, std::string(200, 'd'));
    ASSERT_EQ(BL_SaveSms(&r, ""), 0);  // no recipient: the record's own (empty) number
    const auto stored = velk_sim::StoredMessages(STORAGE_PC);
    ASSERT_EQ(stored.size(), 2u);
    // 200 letters split into 153 and 47.
    EXPECT_EQ(stored[0].reference, 301);
    // The computer store takes 7-bit text as text, cut at the part limit.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored[0].body)), std::string(153, 'd'));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored[1].body)), std::string(47, 'd'));
    const auto recs = Enumerate(STORAGE_PC, FOLDER_DRAFTS);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(std::string(recs[0].body), std::string(200, 'd'));
    // The draft carried no time, so the save filled one in.
    EXPECT_EQ(recs[0].time[0] != 0, true);  // the time now was filled in
}

TEST_F(SmsStore, Ucs2BodyInParts) {
    Start();
    // 100 characters of one UCS-2 code unit each.
    const QString text(100, QChar(0x6587));
    const QByteArray body = codepage::FromQString(text);
    SmsRecord r = Draft(STORAGE_ME, body.toStdString());
    // A concatenated UCS-2 part holds 67 code units, so 100 units split into 67 and 33; the list
    // joins them back into the full text.
    ASSERT_EQ(BL_SaveSms(&r, "10086"), 0);
    const auto stored = velk_sim::StoredMessages(STORAGE_ME);
    ASSERT_EQ(stored.size(), 2u);  // 100 units: 67 + 33
    EXPECT_EQ(stored[0].coding, 4);
    EXPECT_EQ(codepage::ToQString(reinterpret_cast<const char*>(stored[0].body)), QString(67, QChar(0x6587)));
    const auto recs = Enumerate(STORAGE_ME);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(codepage::ToQString(recs[0].body), text);
}

// Long bodies kept whole: a single PC draft over 255 bytes, and a 7-bit
// body in two PC parts of about 300 bytes each.
struct LongBodyCase {
    const char* what;
    int chars;                        // that many "é" (two bytes in the code page)
    std::size_t parts;
};

class LongBodies : public SmsStore, public ::testing::WithParamInterface<LongBodyCase> {};

TEST_P(LongBodies, SavedWhole) {
    const LongBodyCase& c = GetParam();
    Start();
    const QByteArray body = codepage::FromQString(QString(c.chars, QChar(0xE9)));
    // The body must be two bytes per character, otherwise the byte counts below would not hold.
    ASSERT_EQ(body.size(), 2 * c.chars) << c.what;
    SmsRecord r = Draft(STORAGE_PC, body.toStdString());
    ASSERT_EQ(BL_SaveSms(&r, "10086"), 0) << c.what;
    const auto stored = velk_sim::StoredMessages(STORAGE_PC);
    ASSERT_EQ(stored.size(), c.parts) << c.what;
    std::size_t bytes = 0;
    // strnlen with the field's size finds an unterminated body too; the sum must equal the full
    // body, so no byte was lost at the split.
    for (const auto& d : stored) bytes += strnlen(reinterpret_cast<const char*>(d.body), sizeof d.body);
    EXPECT_EQ(bytes, static_cast<std::size_t>(body.size())) << c.what;
    const auto recs = Enumerate(STORAGE_PC);
    ASSERT_EQ(recs.size(), 1u) << c.what;
    EXPECT_EQ(QByteArray(recs[0].body), body) << c.what;
    // Read back from the library, and again after a restart of the whole core.
    for (int round = 0; round < 2; ++round) {
        // The second round stops and restarts the whole core, so the body is read back from the
        // store and not from lists kept in memory.
        if (round == 1) {
            StopCore();
            Start();
        }
        ASSERT_EQ(BL_LoadSms(STORAGE_PC), 0) << c.what;
        const auto reloaded = Enumerate(STORAGE_PC);
        ASSERT_EQ(reloaded.size(), 1u) << c.what << ", round " << round;
        EXPECT_EQ(QByteArray(reloaded[0].body), body) << c.what << ", round " << round;
    }
}

// 130 characters are 260 bytes, over 255, and still one message; 300 characters are 600 bytes in
// two parts.
INSTANTIATE_TEST_SUITE_P(Pc, LongBodies,
                         ::testing::Values(LongBodyCase{"130 characters in one message", 130, 1},
                                           LongBodyCase{"300 characters in two parts", 300, 2}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A body written into a device record: the bytes that must stay in the field and the value
// expected in bodyLength.
struct DeviceBodyCase {
    const char* what;
    QByteArray body;
    bool septets;
    std::size_t kept;                 // bytes in the field
    std::uint8_t lengthByte;
};

class DeviceBodies : public ::testing::TestWithParam<DeviceBodyCase> {};

TEST_P(DeviceBodies, FitTheFieldAndStayReadable) {
    const DeviceBodyCase& c = GetParam();
    _VELK_MESSAGE_RECORD d{};
    // The field is filled with 'z' first, so a missing terminator or a byte written past the kept
    // length shows up in the checks.
    std::memset(d.body, 'z', sizeof d.body);
    smsconv::SetDeviceBody(d, c.body, c.septets);
    EXPECT_EQ(smsconv::DeviceBodyLength(d, c.septets), c.kept) << c.what;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(d.body), static_cast<qsizetype>(c.kept)), c.body.left(c.kept))
        << c.what;
    EXPECT_EQ(d.bodyLength, c.lengthByte) << c.what;
    // A text body is terminated right after the kept bytes; septet bodies are checked without a
    // terminator.
    if (!c.septets) EXPECT_EQ(d.body[c.kept], 0) << c.what << ": text stays terminated";
}

// Characters of two bytes each in the code page, so n characters are 2n bytes.
QByteArray twoByteChars(int n) { return codepage::FromQString(QString(n, QChar(0xE9))); }

// Text keeps up to 319 bytes while bodyLength stops at 255: 260 bytes keep 260 and 320 keep 319.
// Two-byte text keeps 318, an even count, so no character is split. Septets keep only what the
// length byte can count: 160 stay 160, 300 become 255.
INSTANTIATE_TEST_SUITE_P(
    Convert, DeviceBodies,
    ::testing::Values(DeviceBodyCase{"260 bytes of text", twoByteChars(130), false, 260, 255},
                      DeviceBodyCase{"100 bytes of text", QByteArray(100, 'a'), false, 100, 100},
                      DeviceBodyCase{"319 bytes of text", QByteArray(319, 'a'), false, 319, 255},
                      DeviceBodyCase{"320 bytes of text keep 319", QByteArray(320, 'a'), false, 319, 255},
                      DeviceBodyCase{"two-byte text is cut between characters", twoByteChars(200), false, 318, 255},
                      DeviceBodyCase{"160 septets", QByteArray(160, 0x05), true, 160, 160},
                      DeviceBodyCase{"300 septets keep what the length counts", QByteArray(300, 0x05), true, 255,
                                     255}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A recipient text, the answer expected for it, and the number of recipients it gives when the
// answer is 0.
struct RecipientCase {
    const char* what;
    std::string text;
    std::uint16_t code;
    std::size_t numbers;
};

class Recipients : public ::testing::TestWithParam<RecipientCase> {};

// n numbers counting up from 13900000000, joined by sep with no separator at the end.
std::string numbersJoined(int n, const std::string& sep = ";") {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? sep : "") + std::to_string(13900000000LL + i);
    return s;
}

TEST_P(Recipients, SplitAndChecked) {
    const RecipientCase& c = GetParam();
    std::vector<std::string> numbers;
    // The second argument is the set of characters a number may contain.
    EXPECT_EQ(TBL_sms::SplitRecipients(c.text.c_str(), "0123456789+*#pPwW", &numbers), c.code) << c.what;
    // The count is checked only on success; a refused text says nothing about what was collected.
    if (c.code == 0) EXPECT_EQ(numbers.size(), c.numbers) << c.what;
}

// A trailing separator adds no number, but an empty number between two separators or before the
// first one is refused with 4207, like a letter or a 121-digit number; 120 digits pass. 200
// numbers pass, with or without a trailing separator, and 201 are refused with 4208.
INSTANTIATE_TEST_SUITE_P(
    Texts, Recipients,
    ::testing::Values(RecipientCase{"one number", "10086", 0, 1},
                      RecipientCase{"a trailing separator adds nothing", "10086;10010;", 0, 2},
                      RecipientCase{"full-width semicolon", "10086\xA3\xBB" "10010", 0, 2},
                      RecipientCase{"two separators in a row", "10086;;10010", 4207, 0},
                      RecipientCase{"a leading separator", ";10086", 4207, 0},
                      RecipientCase{"a letter", "10086a", 4207, 0},
                      RecipientCase{"121 digits", std::string(121, '1'), 4207, 0},
                      RecipientCase{"120 digits", std::string(120, '1'), 0, 1},
                      RecipientCase{"200 numbers", numbersJoined(200), 0, 200},
                      RecipientCase{"200 numbers and a separator", numbersJoined(200) + ";", 0, 200},
                      RecipientCase{"201 numbers", numbersJoined(201), 4208, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SmsStore, OneCopyPerRecipientAndNothingOnABadNumber) {
    Start();
    SmsRecord r = Draft(STORAGE_PC, "hi");
    // Both refused lists store nothing at all, so the recipients are checked before the first
    // save.
    EXPECT_EQ(BL_SaveSms(&r, "10086;;10010"), 4207);
    EXPECT_EQ(BL_SaveSms(&r, numbersJoined(201).c_str()), 4208);
    EXPECT_TRUE(velk_sim::StoredMessages(STORAGE_PC).empty());
    // Three recipients give three draft records, one per number, in the order given.
    ASSERT_EQ(BL_SaveSms(&r, "10086;10010\xA3\xBB" "10000"), 0);
    const auto recs = Enumerate(STORAGE_PC, FOLDER_DRAFTS);
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_STREQ(recs[0].number, "10086");
    EXPECT_STREQ(recs[2].number, "10000");
}

TEST_F(SmsStore, AFailedPartSaveKeepsThePartsBefore) {
    Start();
    AllSettingsRecord().smsReference = 10;
    // Failures are queued in order: the first save answers 0 and goes through, the second answers
    // 1.
    velk_sim::FailNext("Velk_SaveMessage", 0);  // the first part goes
    velk_sim::FailNext("Velk_SaveMessage", 1);  // the second is refused
    // 400 letters need three parts, since two parts hold 2 × 153 = 306.
    SmsRecord r = Draft(STORAGE_PC, std::string(400, 'q'));  // three parts
    // The save stops at the refused part: one part is stored and listed as a one-part record, and
    // the third is never saved.
    EXPECT_EQ(BL_SaveSms(&r, "10086"), 1);
    EXPECT_EQ(velk_sim::StoredMessages(STORAGE_PC).size(), 1u);
    const auto recs = Enumerate(STORAGE_PC);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(SmsPartCount(recs[0]), 1);
    EXPECT_EQ(BL_GetSmsCount(0, STORAGE_PC), 1);
    EXPECT_EQ(AllSettingsRecord().smsReference, 11u);  // the reference is used up all the same
}

// ---- delete and status --------------------------------------------------

TEST_F(SmsStore, DeletingAJoinedMessageDeletesEveryPart) {
    Start();
    velk_sim::StoreSms(STORAGE_PC, {plain("keep"), part(A, 7, 3, 1, "a"), part(A, 7, 3, 2, "b"), part(A, 7, 3, 3, "c")});
    ASSERT_EQ(BL_LoadSms(STORAGE_PC), 0);
    auto recs = Enumerate(STORAGE_PC);
    ASSERT_EQ(recs.size(), 2u);
    // Deleting the joined record removes all three stored parts, leaving only the plain message.
    EXPECT_EQ(BL_DeleteSms(0, &recs[1], 0), 0);
    ASSERT_EQ(velk_sim::StoredMessages(STORAGE_PC).size(), 1u);
    EXPECT_EQ(Enumerate(STORAGE_PC).size(), 1u);
    EXPECT_EQ(BL_GetSmsCount(FOLDER_INBOX, STORAGE_PC), 1);
    SmsRecord none{};
    none.storage = 3;
    // A record with storage 3 is refused with 6, a null record with 1.
    EXPECT_EQ(BL_DeleteSms(&none), 6);
    EXPECT_EQ(BL_DeleteSms(nullptr), 1);
}

TEST_F(SmsStore, AFailedPartDeleteKeepsTheRestDeletable) {
    Start();
    velk_sim::StoreSms(STORAGE_PC, {part(A, 7, 3, 1, "a"), part(A, 7, 3, 2, "b"), part(A, 7, 3, 3, "c")});
    ASSERT_EQ(BL_LoadSms(STORAGE_PC), 0);
    auto recs = Enumerate(STORAGE_PC);
    ASSERT_EQ(recs.size(), 1u);
    velk_sim::FailNext("Velk_DeleteMessage", 0);  // the first part goes
    velk_sim::FailNext("Velk_DeleteMessage", 1);  // the second is refused
    // The delete stops at the refused second part and answers 1; the first part is gone and the
    // third was not tried, so two parts remain.
    EXPECT_EQ(BL_DeleteSms(&recs[0]), 1);
    EXPECT_EQ(velk_sim::StoredMessages(STORAGE_PC).size(), 2u);
    recs = Enumerate(STORAGE_PC);
    ASSERT_EQ(recs.size(), 1u);
    // The record in the list now names only the two remaining parts, so the next delete reaches
    // both.
    EXPECT_EQ(SmsPartCount(recs[0]), 2);
    EXPECT_EQ(BL_GetSmsCount(0, STORAGE_PC), 2);
    // What remains can be deleted.
    EXPECT_EQ(BL_DeleteSms(&recs[0]), 0);
    EXPECT_TRUE(velk_sim::StoredMessages(STORAGE_PC).empty());
    EXPECT_TRUE(Enumerate(STORAGE_PC).empty());
}

// ---- deleting many --------------------------------------------------------

// Ten plain messages and a 3-part one in the computer store, loaded.
std::vector<velk_sim::IncomingSms> tenAndAJoined() {
    std::vector<velk_sim::IncomingSms> m;
    for (int i = 0; i < 10; ++i) m.push_back(plain("m" + std::to_string(i)));
    for (std::uint8_t k = 1; k <= 3; ++k) m.push_back(part(A, 8, 3, k, std::string(1, static_cast<char>('a' + k - 1))));
    return m;
}

std::vector<std::string> bodies(const std::vector<SmsRecord>& recs) {
    std::vector<std::string> out;
    for (const SmsRecord& r : recs) out.emplace_back(r.body);
    return out;
}

TEST_F(SmsStore, ABatchOfDeletesCountsOnceAtTheEnd) {
    Start();
    velk_sim::StoreSms(STORAGE_PC, tenAndAJoined());
    ASSERT_EQ(BL_LoadSms(STORAGE_PC), 0);
    const auto recs = Enumerate(STORAGE_PC);
    ASSERT_EQ(recs.size(), 11u);
    // Counts posted by the load are handled here, so the baseline taken next does not move late.
    Settle();
    const int posted = window_.countsPosted;
    // Inside a batch no count is posted for the deletes; ending it posts exactly one.
    BL_BeginSmsBatch();
    for (const SmsRecord& r : recs) ASSERT_EQ(BL_DeleteSms(&r), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(window_.countsPosted, posted) << "no count while the batch runs";
    BL_EndSmsBatch();
    QCoreApplication::processEvents();
    EXPECT_EQ(window_.countsPosted, posted + 1);
    EXPECT_EQ(BL_GetSmsCount(FOLDER_ALL, STORAGE_PC), 0);
    EXPECT_TRUE(Enumerate(STORAGE_PC).empty());
    EXPECT_TRUE(velk_sim::StoredMessages(STORAGE_PC).empty());
}

TEST_F(SmsStore, OtherWorkBetweenTheDeletesOfABatchSeesTheRightList) {
    Start();
    velk_sim::StoreSms(STORAGE_PC, tenAndAJoined());
    ASSERT_EQ(BL_LoadSms(STORAGE_PC), 0);
    const auto recs = Enumerate(STORAGE_PC);
    ASSERT_EQ(recs.size(), 11u);
    // A walk started before the batch goes on over what is left.
    SmsRecord walk{};
    walk.storage = STORAGE_PC;
    // The walk now stands on m1.
    ASSERT_EQ(BL_GetFirstSms(&walk), 0);
    ASSERT_EQ(BL_GetNextSms(&walk), 0);
    EXPECT_STREQ(walk.body, "m1");

    BL_BeginSmsBatch();
    ASSERT_EQ(BL_DeleteSms(&recs[0]), 0);
    ASSERT_EQ(BL_DeleteSms(&recs[2]), 0);
    ASSERT_EQ(BL_GetNextSms(&walk), 0);
    // The walk continues from m1 to m3 because m2 was deleted, and m0's deletion does not confuse
    // its position.
    EXPECT_STREQ(walk.body, "m3") << "m2 was deleted behind the walk's back";
    // A message arriving between two deletes is filed; a failed delete keeps its record.
    ASSERT_GE(velk_sim::DeliverSms(STORAGE_PC, plain("late")), 0);
    Settle();
    velk_sim::FailNext("Velk_DeleteMessage", 7309);
    // The failed delete answers 7309 and keeps m4 in the list and on the card.
    EXPECT_EQ(BL_DeleteSms(&recs[4]), 7309);
    ASSERT_EQ(BL_DeleteSms(&recs[10]), 0);  // the joined message, every part
    ASSERT_EQ(BL_DeleteSms(&recs[6]), 0);
    BL_EndSmsBatch();

    // Of m0 to m9, m0, m2 and m6 are gone and m4 stays; the joined message is gone and "late" is
    // last: eight records, eight stored messages and a count of 8.
    EXPECT_EQ(bodies(Enumerate(STORAGE_PC)),
              (std::vector<std::string>{"m1", "m3", "m4", "m5", "m7", "m8", "m9", "late"}));
    EXPECT_EQ(BL_GetSmsCount(FOLDER_ALL, STORAGE_PC), 8);
    EXPECT_EQ(velk_sim::StoredMessages(STORAGE_PC).size(), 8u);
}

TEST_F(SmsStore, NestedBatchesCountWhenTheOuterEnds) {
    Start();
    velk_sim::StoreSms(STORAGE_PC, {plain("x"), plain("y")});
    ASSERT_EQ(BL_LoadSms(STORAGE_PC), 0);
    const auto recs = Enumerate(STORAGE_PC);
    // Batches nest: only the outermost end brings the count up to date.
    BL_BeginSmsBatch();
    BL_BeginSmsBatch();
    ASSERT_EQ(BL_DeleteSms(&recs[0]), 0);
    BL_EndSmsBatch();
    EXPECT_EQ(BL_GetSmsCount(FOLDER_ALL, STORAGE_PC), 2) << "counted at the outer end";
    BL_EndSmsBatch();
    EXPECT_EQ(BL_GetSmsCount(FOLDER_ALL, STORAGE_PC), 1);
    // With no batch open, an extra end neither fails nor changes the counts.
    BL_EndSmsBatch();  // one end too many changes nothing
    ASSERT_EQ(BL_DeleteSms(&recs[1]), 0);
    EXPECT_EQ(BL_GetSmsCount(FOLDER_ALL, STORAGE_PC), 0) << "outside a batch each delete counts";
}

TEST_F(SmsStore, AFailedMarkReadLeavesTheMessageUnread) {
    Start();
    // DeliverSms answers at least 1 here when the message was stored.
    ASSERT_GE(velk_sim::DeliverSms(STORAGE_PC, plain("new one")), 1);
    Settle();
    auto recs = Enumerate(STORAGE_PC, FOLDER_INBOX);
    ASSERT_EQ(recs.size(), 1u);
    ASSERT_EQ(recs[0].status, SMS_UNREAD);
    // The status change is refused with 1, and neither the list nor the stored message changes.
    velk_sim::FailNext("Velk_SetMessageStatus", 1);
    EXPECT_EQ(BL_SetSmsStatus(&recs[0], 1), 1);
    EXPECT_EQ(Enumerate(STORAGE_PC)[0].status, SMS_UNREAD);
    EXPECT_EQ(velk_sim::StoredMessages(STORAGE_PC)[0].status, SMS_UNREAD);
    // A second argument of 1 marks the message read and 0 marks it unread again, in the list and
    // on the card.
    EXPECT_EQ(BL_SetSmsStatus(&recs[0], 1), 0);
    EXPECT_EQ(Enumerate(STORAGE_PC)[0].status, SMS_READ);
    EXPECT_EQ(velk_sim::StoredMessages(STORAGE_PC)[0].status, SMS_READ);
    EXPECT_EQ(BL_SetSmsStatus(&recs[0], 0), 0);
    EXPECT_EQ(Enumerate(STORAGE_PC)[0].status, SMS_UNREAD);
}

// ---- arrival ------------------------------------------------------------

TEST_F(SmsStore, ANewMessageIsFiledCountedAndAnnounced) {
    Start();
    // The SIM store is loaded first, so the arrival is filed into a list the core already holds.
    ASSERT_EQ(BL_LoadSms(STORAGE_SIM), 0);
    window_.arrived.clear();
    const int counts = window_.countsPosted;
    ASSERT_GE(velk_sim::DeliverSms(STORAGE_SIM, plain("hello", "+8613911112222")), 1);
    Settle();
    ASSERT_EQ(window_.arrived.size(), 1u);
    EXPECT_STREQ(window_.arrived[0]->body, "hello");
    EXPECT_STREQ(window_.arrived[0]->number, "+8613911112222");
    EXPECT_EQ(window_.arrived[0]->folder, FOLDER_INBOX);
    EXPECT_EQ(window_.arrived[0]->storage, STORAGE_SIM);
    // Only more than before is checked: one arrival can post more than one count.
    EXPECT_GT(window_.countsPosted, counts);
    EXPECT_EQ(BL_GetSmsCount(FOLDER_INBOX, STORAGE_SIM), 1);
}

TEST_F(SmsStore, TheLastPartArrivingAnnouncesTheJoinedMessage) {
    Start();
    window_.arrived.clear();
    // The joined body follows arrival order and not part numbers, the same met-order rule as the
    // load, and each part's arrival is announced.
    velk_sim::DeliverConcatenated(STORAGE_PC, A, 12, {"Hello, ", "dear ", "friend"}, {3, 1, 2});
    Settle();
    ASSERT_EQ(window_.arrived.size(), 3u);
    EXPECT_STREQ(window_.arrived[2]->body, "friendHello, dear ");
    // The third announcement carries the joined message with all three parts, while the list holds
    // one record and the count is 3.
    EXPECT_EQ(SmsPartCount(*window_.arrived[2]), 3);
    EXPECT_EQ(Enumerate(STORAGE_PC).size(), 1u);
    EXPECT_EQ(BL_GetSmsCount(0, STORAGE_PC), 3);
}

TEST_F(SmsStore, AReplaceTypeMessageReplacesTheOldOne) {
    Start();
    velk_sim::IncomingSms m = plain("balance 10", A);
    // The same replace type and sender on the second delivery replaces the first message.
    m.replaceType = 0x41;
    const int first = velk_sim::DeliverSms(STORAGE_PC, m);
    Settle();
    m.text = "balance 20";
    velk_sim::DeliverSms(STORAGE_PC, plain("unrelated", A));
    const int second = velk_sim::DeliverSms(STORAGE_PC, m);
    Settle();
    // Each delivery is stored at its own index on the card.
    ASSERT_NE(first, second);
    const auto recs = Enumerate(STORAGE_PC);
    ASSERT_EQ(recs.size(), 2u);
    // The old balance is gone from the list and from the card, and the replacing message is filed
    // after "unrelated".
    EXPECT_STREQ(recs[0].body, "unrelated");
    EXPECT_STREQ(recs[1].body, "balance 20");
    EXPECT_EQ(velk_sim::StoredMessages(STORAGE_PC).size(), 2u);
}

// The card stores a message and reports it; the device-ready reload reads
// the store before the report is handled. The report must not file the
// message a second time.
struct ReloadCase {
    // One text is a plain message, several are the parts of one message; body and parts give the
    // record expected after the reload.
    const char* what;
    std::vector<std::string> texts;   // one text: a plain message; more: the parts
    std::string body;
    int parts;
};

class ArrivalDuringReload : public SmsStore, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ArrivalDuringReload, IsFiledOnceAndStillAnnounced) {
    const ReloadCase& c = GetParam();
    Start();
    window_.arrived.clear();
    if (c.texts.size() == 1) {
        ASSERT_GE(velk_sim::DeliverSms(STORAGE_PC, plain(c.texts[0])), 0);
    } else {
        std::vector<int> order;
        // Parts are delivered in part-number order 1 to n.
        for (std::size_t k = 0; k < c.texts.size(); ++k) order.push_back(static_cast<int>(k) + 1);
        velk_sim::DeliverConcatenated(STORAGE_PC, A, 21, c.texts, order);
    }
    velk_sim::Flush();  // the reports are queued for the interface thread
    // The load reads the store while the reports are still queued, so both the load and the
    // reports see the new messages.
    ASSERT_EQ(BL_LoadSms(STORAGE_PC), 0);
    Settle();
    const auto recs = Enumerate(STORAGE_PC);
    ASSERT_EQ(recs.size(), 1u) << c.what;
    EXPECT_EQ(std::string(recs[0].body), c.body) << c.what;
    EXPECT_EQ(SmsPartCount(recs[0]), c.parts) << c.what;
    EXPECT_EQ(BL_GetSmsCount(FOLDER_ALL, STORAGE_PC), c.parts) << c.what;
    // Every stored message is filed once: one list record whose part count matches the card.
    EXPECT_EQ(velk_sim::StoredMessages(STORAGE_PC).size(), c.texts.size()) << c.what;
    // Each stored message is still announced once, and the last announcement carries the joined
    // body.
    ASSERT_EQ(window_.arrived.size(), c.texts.size()) << c.what;
    EXPECT_EQ(std::string(window_.arrived.back()->body), c.body) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Reload, ArrivalDuringReload,
                         ::testing::Values(ReloadCase{"a plain message", {"hello"}, "hello", 1},
                                           ReloadCase{"three parts", {"a-", "b-", "c"}, "a-b-c", 3}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SmsStore, AnArrivalTheCardCannotGiveIsDropped) {
    Start();
    window_.arrived.clear();
    // The arrival is reported, but reading the message from the card fails with 1.
    velk_sim::FailNext("Velk_GetMessage", 1);
    velk_sim::DeliverSms(STORAGE_PC, plain("lost"));
    Settle();
    // The message is neither announced nor filed.
    EXPECT_TRUE(window_.arrived.empty());
    EXPECT_TRUE(Enumerate(STORAGE_PC).empty());
}

TEST_F(SmsStore, AnArrivalBeforeTheWindowIsRegisteredIsFiledAndFreed) {
    // StartCore without Start: no window is registered.
    StartCore();
    Settle();
    velk_sim::DeliverSms(STORAGE_PC, plain("early"));
    Settle();  // the copy for the window is refused and freed (the leak check sees it)
    EXPECT_EQ(Enumerate(STORAGE_PC).size(), 1u);
}

// References expected from a counter value: next is (counter mod 255) + 1 and draft is counter + 1
// cut to 16 bits.
struct ReferenceCase {
    std::uint32_t counter;
    int next;
    std::uint16_t draft;
};

class References : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(References, FromTheCounter) {
    // Runs without a core; the counter is shared process state, so it is saved and put back for
    // the other tests.
    const std::uint32_t saved = AllSettingsRecord().smsReference;
    AllSettingsRecord().smsReference = GetParam().counter;
    EXPECT_EQ(NextSmsReference(), GetParam().next);
    EXPECT_EQ(static_cast<std::uint16_t>(NextDraftReference()), GetParam().draft);
    EXPECT_EQ(AllSettingsRecord().smsReference, GetParam().counter);  // reading does not count
    AllSettingsRecord().smsReference = saved;
}

// Next: 254 gives 255, and 255 and 510 both give 1 since they are multiples of 255, as is
// 0xFFFFFFFF. Draft: 255 gives 256, 65535 + 1 wraps to 0 in 16 bits, and 0xFFFFFFFF + 1 wraps to 0
// in 32 bits.
INSTANTIATE_TEST_SUITE_P(Counter, References,
                         ::testing::Values(ReferenceCase{0, 1, 1}, ReferenceCase{254, 255, 255},
                                           ReferenceCase{255, 1, 256}, ReferenceCase{510, 1, 511},
                                           ReferenceCase{65535, 1, 0}, ReferenceCase{0xFFFFFFFFu, 1, 0}));

// ---- the computer store replaced under the lists ---------------------------

std::vector<std::string> pcContactNames() {
    // Names of the computer-store contacts in the order the core walks them.
    std::vector<std::string> out;
    const _VELK_CONTACT_RECORD* c = nullptr;
    for (auto r = BL_GetFirstContactRef(&c, STORAGE_PC); r == 0; r = BL_GetNextContactRef(&c, STORAGE_PC))
        out.emplace_back(c->name);
    return out;
}

std::vector<std::string> pcGroupNames() {
    // The table stays with the library; only its first n entries are read.
    const _VELK_GROUP_RECORD* table = nullptr;
    std::uint32_t n = 0;
    BL_GetGroups(&table, STORAGE_PC, &n);
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < n; ++i) out.emplace_back(table[i].name);
    return out;
}

// A contact and a group under the same name; ASSERT ends this void helper early on a refusal, and
// the caller goes on.
void addPcContactAndGroup(const char* name) {
    _VELK_CONTACT_RECORD c{};
    c.storage = STORAGE_PC;
    std::strcpy(c.name, name);
    std::strcpy(c.numbers[0].number, "10086");
    ASSERT_EQ(BL_AddContact(&c, nullptr), 0);
    _VELK_GROUP_RECORD g{};
    g.storage = STORAGE_PC;
    std::strcpy(g.name, name);
    ASSERT_EQ(BL_AddGroup(&g), 0);
}

TEST_F(SmsStore, AfterARestoreTheComputerListsAreReadAgain) {
    Start();
    SmsRecord before = Draft(STORAGE_PC, "before");
    ASSERT_EQ(BL_SaveSms(&before, "10086"), 0);
    addPcContactAndGroup("before");
    const QString backup = FilePath(QStringLiteral("backup.dat"));
    // The backup holds "before" only: one message, one contact and one group.
    ASSERT_EQ(Velk_BackUpDBToFile(backup.toLocal8Bit().constData()), 0);
    SmsRecord after = Draft(STORAGE_PC, "after");
    ASSERT_EQ(BL_SaveSms(&after, "10086"), 0);
    addPcContactAndGroup("after");
    ASSERT_EQ(Velk_LoadDBFromFile(backup.toLocal8Bit().constData()), 0);
    // After the restore the store holds only "before", while the lists still hold both entries.
    ASSERT_EQ(pcContactNames().size(), 2u);  // the lists know nothing of the restore yet

    Settle();
    // Posts left from the start are handled before the reset, so only the reload's post is
    // counted.
    window_.reloadsPosted = 0;
    // One call rereads messages, contacts and groups, and each shows only "before".
    EXPECT_EQ(BL_ReloadPcStores(), 0);
    EXPECT_EQ(bodies(Enumerate(STORAGE_PC)), std::vector<std::string>{"before"});
    EXPECT_EQ(BL_GetSmsCount(FOLDER_ALL, STORAGE_PC), 1);
    EXPECT_EQ(pcContactNames(), std::vector<std::string>{"before"});
    std::uint32_t contacts = 0;
    BL_GetContactCount(&contacts, STORAGE_PC);
    EXPECT_EQ(contacts, 1u);
    EXPECT_EQ(pcGroupNames(), std::vector<std::string>{"before"});
    Settle();
    // The reload is announced once.
    EXPECT_EQ(window_.reloadsPosted, 1);
}

TEST_F(SmsStore, ReloadingAnEmptyComputerStoreIsNoFailure) {
    Start();
    // Reloading an empty computer store answers 0 and leaves the lists empty.
    EXPECT_EQ(BL_ReloadPcStores(), 0);
    EXPECT_TRUE(pcContactNames().empty());
    EXPECT_TRUE(Enumerate(STORAGE_PC).empty());
}

// ---- without a core -----------------------------------------------------

TEST(SmsFacade, WithoutACoreEveryCallAnswers4001) {
    // No core runs in a plain TEST, so every call finds no base.
    ASSERT_EQ(BL_base(), nullptr);
    SmsRecord r{};
    EXPECT_EQ(BL_LoadSms(2), 4001);
    // Every call answers 4001 except the count, which answers 0, and the batch calls, which do
    // nothing.
    EXPECT_EQ(BL_GetSmsCount(0, 2), 0);
    EXPECT_EQ(BL_GetFirstSms(&r), 4001);
    EXPECT_EQ(BL_GetNextSms(&r), 4001);
    EXPECT_EQ(BL_SaveSms(&r, "1"), 4001);
    EXPECT_EQ(BL_DeleteSms(&r), 4001);
    EXPECT_EQ(BL_DeleteSms(0, &r, 0), 4001);
    EXPECT_EQ(BL_SetSmsStatus(&r, 1), 4001);
    EXPECT_EQ(BL_SaveSmsToOwnNumber(&r), 4001);
    EXPECT_EQ(BL_ReloadPcStores(), 4001);
    BL_BeginSmsBatch();  // nothing to do, nothing to crash
    BL_EndSmsBatch();
}

}  // namespace
