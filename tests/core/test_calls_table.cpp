// The call window's model: taking and releasing slots (every finished call
// recorded once), the call-handling follow-ups and the chooser codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calls/domain/call_records.h"
#include "calls/domain/call_table.h"

namespace {

using calls::CallState;
using calls::CallTable;

// One record passed to the table's writer callback: the kind byte widened to int and the number
// copied into a string, so it stays valid after the table reuses its buffer.
struct Written {
    int kind;
    std::string number;
};

class CallTableTest : public ::testing::Test {
protected:
    std::vector<Written> written_;
    // The table's writer callback appends each record to written_. written_ is declared first, so
    // it is constructed before the table that can call into it.
    CallTable table_{[this](std::uint8_t k, const calls::SlotTime&, const char* n) { written_.push_back({k, n}); }};
    // One fixed time passed to every Release and ReleaseAll in these tests.
    calls::SlotTime now_{2026, 3, 6, 14, 10, 0, 0, 0};
};

// Take returns the slot index, or -1 when no slot is free. Here "1", "2" and "3" fill slots 0, 1
// and 2, and "4" gets -1. Taking "2" again returns its slot 1 without using another, so Count
// stays 3. After Release(1), slot 1 is the free one and "4" gets it.
TEST_F(CallTableTest, FourthCallFindsNoSlotAndKnownNumberKeepsItsSlot) {
    EXPECT_EQ(table_.Take("1", "", 3), 0);
    EXPECT_EQ(table_.Take("2", "", 1), 1);
    EXPECT_EQ(table_.Take("3", "", 1), 2);
    EXPECT_EQ(table_.Take("4", "", 1), -1);
    EXPECT_EQ(table_.Take("2", "", 1), 1) << "the same number is the same call";
    EXPECT_EQ(table_.Count(), 3);
    table_.Release(1, now_);
    EXPECT_EQ(table_.Take("4", "", 1), 1);
}

TEST_F(CallTableTest, NumbersAreCutTo32Characters) {
    const std::string longNumber(40, '9');
    // A 40-character number is taken, but the slot keeps only its first 32 characters.
    const int s = table_.Take(longNumber.c_str(), "", 3);
    EXPECT_EQ(std::string(table_.slot(s).number), std::string(32, '9'));
}

// Slot 0 is active and slot 1 is ringing. The second ReleaseAll finds nothing left, so exactly two
// records are written. The unanswered ringing call is written second, with kind 1, and every role
// index returns to -1.
TEST_F(CallTableTest, ReleaseAllRecordsEveryCallOnce) {
    table_.Take("1", "", 3);
    table_.Take("2", "", 1);
    table_.roles.active = 0;
    table_.roles.ringing = 1;
    table_.ReleaseAll(now_);
    table_.ReleaseAll(now_);
    ASSERT_EQ(written_.size(), 2u);
    EXPECT_EQ(written_[1].kind, 1) << "unanswered: missed";
    EXPECT_EQ(table_.Count(), 0);
    EXPECT_EQ(table_.roles.active, -1);
}

// The rejected flag turns the released call's record into kind 2. Release clears the flag, so it
// marks only that one call.
TEST_F(CallTableTest, RejectedCallIsReceived) {
    table_.Take("1", "", 1);
    table_.rejected = true;
    table_.Release(0, now_);
    EXPECT_FALSE(table_.rejected);
    ASSERT_EQ(written_.size(), 1u);
    EXPECT_EQ(written_[0].kind, 2);
}

TEST_F(CallTableTest, FollowUpsMoveRolesAndRecord) {
    // Two calls: 0 active (id 1), 1 held (id 2).
    auto setUp = [this] {
        table_.Reset();
        written_.clear();
        table_.Take("A", "", 3);
        table_.Take("B", "", 2);
        table_.slot(0).id = 1;
        table_.slot(1).id = 2;
        table_.roles.active = 0;
        table_.roles.held = 1;
    };
    struct Case {
        int code;
        CallState next;
        int active, held, member1, member2;
        std::size_t written;
    };
    // Each row gives the follow-up code, the state the found row leads to, the role slots expected
    // afterwards (active, held, member1, member2) and the number of records written. For code 11,
    // x = FindId(1) = slot 0; that call is ended and recorded, and slot 1 stays held. Codes 2 and
    // 3 only move roles, so they write nothing.
    const Case cases[] = {
        {0, CallState::Active, 0, -1, -1, -1, 1},
        {1, CallState::Active, 1, -1, -1, -1, 1},
        {2, CallState::ActiveHeld, 1, 0, -1, -1, 0},
        {3, CallState::Conference, -1, -1, 0, 1, 0},
        {11, CallState::Held, -1, 1, -1, -1, 1},
        {12, CallState::Active, 0, -1, -1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        setUp();
        // Codes of 10 or more carry a call id in their ones digit, which FindId turns into a slot.
        // For example, 12 gives id 2, which is slot 1. Lower codes pass -1.
        const int x = c.code >= 10 ? table_.FindId(c.code % 10) : -1;
        const calls::ChldRow* row = calls::FindChld(CallState::ActiveHeld, c.code, table_, x);
        ASSERT_NE(row, nullptr);
        calls::ApplyChld(*row, table_, x, now_);
        EXPECT_EQ(row->next, c.next);
        const auto& r = table_.roles;
        EXPECT_EQ(std::vector<int>({r.active, r.held, r.member1, r.member2}),
                  std::vector<int>({c.active, c.held, c.member1, c.member2}));
        EXPECT_EQ(written_.size(), c.written);
    }
    // A code that means nothing in the state changes nothing.
    setUp();
    // Code 3 has no row in the Active state, and code 21 has none in ActiveHeld. Each lookup
    // returns null, and the table is left as setUp built it.
    EXPECT_EQ(calls::FindChld(CallState::Active, 3, table_, -1), nullptr);
    EXPECT_EQ(calls::FindChld(CallState::ActiveHeld, 21, table_, 0), nullptr);
}

// Slots 0 and 1 form a conference through member1 and member2. Code 22 with x = 1 (the slot whose
// id is 2) makes slot 1 active and slot 0 held, and clears the membership.
TEST_F(CallTableTest, SplitFromConferenceLeavesTheOtherHeld) {
    table_.Take("A", "", 3);
    table_.Take("B", "", 2);
    table_.slot(0).id = 1;
    table_.slot(1).id = 2;
    table_.roles.member1 = 0;
    table_.roles.member2 = 1;
    const calls::ChldRow* row = calls::FindChld(CallState::Conference, 22, table_, 1);
    ASSERT_NE(row, nullptr);
    calls::ApplyChld(*row, table_, 1, now_);
    EXPECT_EQ(row->next, CallState::ActiveHeld);
    EXPECT_EQ(table_.roles.active, 1);
    EXPECT_EQ(table_.roles.held, 0);
    EXPECT_EQ(table_.roles.member1, -1);
}

TEST_F(CallTableTest, ChooserCodesNeedKnownIds) {
    table_.Take("A", "", 3);
    table_.roles.active = 0;
    const calls::ChooserRow* row = calls::FindChooser(CallState::ActiveWaiting, calls::Button::Hangup);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->count, 3);
    EXPECT_EQ(row->actions[1].text, 5032);
    // ActionCode gives -1 while the slot's id is still 0. Once the id is 3, the same action yields
    // 13, the id put in the ones digit. Action 0 yields 0 either way.
    EXPECT_EQ(calls::ActionCode(row->actions[1], table_), -1) << "id not learned: no 9 or 19";
    table_.slot(0).id = 3;
    EXPECT_EQ(calls::ActionCode(row->actions[1], table_), 13);
    EXPECT_EQ(calls::ActionCode(row->actions[0], table_), 0);
    EXPECT_TRUE(row->actions[2].hangup);
    // Every chooser names at most 10 options, and every confirmation has one action.
    for (int s = 0; s < calls::kStateCount; ++s)
        for (auto b : {calls::Button::Hangup, calls::Button::Fuc, calls::Button::Dial})
            if (const auto* r = calls::FindChooser(static_cast<CallState>(s), b)) {
                // The loop checks every state against each of the three buttons; states without a
                // chooser are skipped.
                EXPECT_LE(r->count, 5);
                if (r->confirm) EXPECT_EQ(r->count, 1);
            }
}

TEST(CallRecordEntry, DurationFromStartToNowNeverNegative) {
    const calls::SlotTime start{2026, 3, 6, 14, 10, 0, 0, 0};
    const QDateTime base(QDate(2026, 3, 14), QTime(10, 0, 0));
    // The duration follows the now argument. 65 seconds past base gives 65, and 5 seconds before
    // base gives 0 instead of wrapping the unsigned field.
    EXPECT_EQ(callrec::MakeEntry(2, start, "1", base.addSecs(65)).duration, 65u);
    EXPECT_EQ(callrec::MakeEntry(2, start, "1", base.addSecs(-5)).duration, 0u) << "clock set back";
    const _VELK_CALL_ENTRY e = callrec::MakeEntry(1, start, "12345", base);
    EXPECT_EQ(std::string(e.number), "12345");
    EXPECT_EQ(e.storage, 2);
    EXPECT_EQ(e.listKind, 1);
    EXPECT_EQ(e.hour, 10);
}

}  // namespace
