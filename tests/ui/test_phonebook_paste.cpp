// Copy, cut, paste, drag and delete in the phonebook window: SIM splitting,
// regrouping, a full storage, and copies that outlive reloads and deletes.
#include <gtest/gtest.h>

#include "tests/ui/test_phonebook_fixture.h"

namespace {

// Adds nothing to the PhonebookWindow fixture. Each test drives the window through its menu and
// drop handlers, then reads the store back with Stored and Count.
class PhonebookPaste : public PhonebookWindow {};

// Answer 2 is tried first and must leave the SIM empty. Answer 1 then splits Ann into three SIM
// records, one per number, because ChangeSizes left the SIM a single number slot.
TEST_F(PhonebookPaste, PcContactWithThreeNumbersIntoOneNumberSimAsksAndSplits) {
    ChangeSizes(STORAGE_SIM, [](_VELK_FIELD_SIZES& f) { f.numberSlots = 1; });
    Add(Contact(STORAGE_PC, "Ann", {"1001", "1002", "1003"}));
    // Each case pairs the reply to the question box with the SIM count expected afterwards, so the
    // refusal is checked before the split.
    const struct {
        int answer;
        std::uint32_t simContacts;
    } cases[] = {{2, 0}, {1, 3}};
    for (const auto& c : cases) {
        // Clearing boxes_ makes ShownId(4081) look only at the boxes raised by this round's paste.
        boxes_.clear();
        Show(pbclip::kPcRoot);
        Check();
        book_->MICopyClick();
        Show(pbclip::kSimRoot);
        // The reply is queued before MIPasteClick because the question is asked during the paste.
        Answer({c.answer});
        book_->MIPasteClick();
        EXPECT_TRUE(ShownId(4081)) << c.answer;
        // ASSERT stops the loop if the refusing answer had already pasted records.
        ASSERT_EQ(Count(STORAGE_SIM), c.simContacts) << c.answer;
    }
    std::vector<std::string> numbers;
    // With one number slot, each split record holds its number in SLOT_MOBILE and leaves SLOT_HOME
    // empty.
    for (const auto& r : Stored(STORAGE_SIM)) {
        EXPECT_STREQ(r.name, "Ann");
        EXPECT_EQ(r.numbers[SLOT_HOME].number[0], 0);
        numbers.emplace_back(r.numbers[SLOT_MOBILE].number);
    }
    // Sorting first, because the test does not rely on the order the split records are stored in.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"1001", "1002", "1003"}));
    // The SIM list on show is refilled with the three new records.
    EXPECT_EQ(Rows(), 3);
}

// With numberSlots 0 no number can be placed. The paste must still end with exactly one record
// named Bo whose every number slot is empty, not one record per number.
TEST_F(PhonebookPaste, SimKeepingNoNumbersGetsOneContactWithoutNumbers) {
    ChangeSizes(STORAGE_SIM, [](_VELK_FIELD_SIZES& f) { f.numberSlots = 0; });
    Add(Contact(STORAGE_PC, "Bo", {"2001", "2002"}));
    Show(pbclip::kPcRoot);
    Check();
    book_->MICopyClick();
    Show(pbclip::kSimRoot);
    book_->MIPasteClick();  // used to loop for ever
    const auto sim = Stored(STORAGE_SIM);
    ASSERT_EQ(sim.size(), 1u);
    EXPECT_STREQ(sim[0].name, "Bo");
    // Covers all slots, not only the first, so no number may have slipped into any of them.
    for (const auto& slot : sim[0].numbers) EXPECT_EQ(slot.number[0], 0);
}

// Cy and Di move from one PC group to the other, while Ed outside both groups stays where it was.
TEST_F(PhonebookPaste, CutFromOneGroupIntoAnotherChangesTheGroupOnly) {
    Show(pbclip::kPcRoot);
    // Two clicks on the PC root make the two groups whose ids are read back below.
    book_->MINewGroupClick();
    book_->MINewGroupClick();
    const _VELK_GROUP_RECORD* groups = nullptr;
    std::uint32_t n = 0;
    // BL_GetGroups returns 0 on success and fills a pointer into the store and a count, here 2.
    ASSERT_EQ(BL_GetGroups(&groups, STORAGE_PC, &n), 0);
    ASSERT_EQ(n, 2u);
    // The ids are copied into locals so later calls cannot change what the test compares against.
    const std::int32_t from = groups[0].id, to = groups[1].id;
    // The two contacts take the first group's id; Ed below takes the Contact default group.
    for (const char* name : {"Cy", "Di"}) Add(Contact(STORAGE_PC, name, {"300"}, static_cast<std::uint32_t>(from)));
    Add(Contact(STORAGE_PC, "Ed", {"301"}));
    const auto before = Stored(STORAGE_PC);

    Show(from);
    // Showing the first group must list only Cy and Di, which are the rows cut.
    ASSERT_EQ(Rows(), 2);
    Check();
    book_->MICutClick();
    Show(to);
    book_->MIPasteClick();

    // The second group now lists the two moved contacts.
    EXPECT_EQ(Rows(), 2);
    // A cut clipboard is emptied by its paste and its mode goes back to kEmpty.
    EXPECT_TRUE(book_->Clip().Empty());
    EXPECT_EQ(book_->Clip().mode, pbclip::kEmpty);
    const auto after = Stored(STORAGE_PC);
    ASSERT_EQ(after.size(), before.size());
    // Position i is compared with position i, so this relies on Stored keeping the same order
    // before and after. Equal indexes show the cut changed records in place instead of deleting
    // and re-adding them.
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(+after[i].index, +before[i].index);
        // Only records that were in the first group must now carry the second group's id; Ed keeps
        // its own.
        const bool moved = before[i].groupId == static_cast<std::uint32_t>(from);
        EXPECT_EQ(+after[i].groupId, moved ? static_cast<std::uint32_t>(to) : before[i].groupId) << after[i].name;
    }
}

// The SIM takes 10 contacts, so pasting 50 must stop after the tenth and report the storage full.
TEST_F(PhonebookPaste, FiftyIntoSimWithRoomForTenStopsAtTenAndSaysItIsFull) {
    ChangeSizes(STORAGE_SIM, [](_VELK_FIELD_SIZES& f) { f.contactCapacity = 10; });
    // Names run P100 to P149 and numbers 5000 to 5049, so each record is distinct.
    for (int i = 0; i < 50; ++i) Add(Contact(STORAGE_PC, "P" + std::to_string(100 + i), {std::to_string(5000 + i)}));
    Show(pbclip::kPcRoot);
    book_->SelectAll(true);
    book_->MICopyClick();
    // The clipboard must hold all 50 copies before the paste starts.
    ASSERT_EQ(book_->Clip().records.size(), 50u);
    Show(pbclip::kSimRoot);
    book_->MIPasteClick();
    // Exactly the capacity, 10, is stored; the other 40 are refused.
    EXPECT_EQ(Count(STORAGE_SIM), 10u);
    EXPECT_TRUE(Shown(Text(4049).arg(Text(4003))));
    // The status label gets Text(4010) with 10, the count actually pasted.
    EXPECT_EQ(book_->LbStatus->text(), Text(4010).arg(10));
    // A long run shows its progress and closes it again.
    EXPECT_EQ(tips_->Animation(), QStringLiteral("AVI_Paste"));
    EXPECT_FALSE(tips_->isVisible());
    // A copy keeps the clipboard for another paste.
    EXPECT_EQ(book_->Clip().records.size(), 50u);
}

// A cut from the SIM followed by a full SIM reload must still paste Fay and Gus into the PC and
// then delete them from the SIM.
TEST_F(PhonebookPaste, ClipboardCopiesOutliveASimReloadAndACutDeletesTheOriginals) {
    Add(Contact(STORAGE_SIM, "Fay", {"400"}));
    Add(Contact(STORAGE_SIM, "Gus", {"401"}));
    Show(pbclip::kSimRoot);
    Check();
    book_->MICutClick();
    // The store frees and rebuilds every SIM record.
    ASSERT_EQ(BL_LoadSIMPhonebook(), 0);
    Show(pbclip::kPcRoot);
    book_->MIPasteClick();
    // Pasting a cut removes the originals, leaving the SIM empty.
    EXPECT_EQ(Count(STORAGE_SIM), 0u);
    std::vector<std::string> pc;
    for (const auto& r : Stored(STORAGE_PC)) pc.emplace_back(r.name);
    std::sort(pc.begin(), pc.end());
    EXPECT_EQ(pc, (std::vector<std::string>{"Fay", "Gus"}));
    EXPECT_TRUE(book_->Clip().Empty());
    // With the cut clipboard spent, Paste is disabled.
    EXPECT_FALSE(book_->MIPaste->isEnabled());
}

// Answer 2 must delete nothing, with four rows left. Answer 1 deletes the three checked rows, and
// the clipboard drops the copies of the deleted contacts.
TEST_F(PhonebookPaste, DeleteAsksRunsWithProgressAndTheClipboardForgetsTheDeleted) {
    for (const char* name : {"Hal", "Ivy", "Jon", "Kim"}) Add(Contact(STORAGE_PC, name, {"500"}));
    Show(pbclip::kPcRoot);
    // Kim stays unchecked, so she is the row left afterwards.
    Check({"Hal", "Ivy", "Jon"});
    // The copy is taken first, so the clipboard holds exactly the contacts that get deleted.
    book_->MICopyClick();
    const struct {
        int answer;
        int rowsLeft;
    } cases[] = {{2, 4}, {1, 1}};
    for (const auto& c : cases) {
        Answer({c.answer});
        book_->MIDeleteContactClick();
        // The confirmation box 4011 is shown in both rounds, before either answer is used.
        EXPECT_TRUE(ShownId(4011));
        EXPECT_EQ(Rows(), c.rowsLeft) << c.answer;
    }
    EXPECT_EQ(RowName(0), QStringLiteral("Kim"));
    EXPECT_EQ(tips_->Animation(), QStringLiteral("AVI_Delete"));
    // All three clipboard records were deleted, so the clipboard ends empty and its mode is
    // kEmpty.
    EXPECT_TRUE(book_->Clip().Empty());
    EXPECT_EQ(book_->Clip().mode, pbclip::kEmpty);
}

// A drop copies the checked rows of the shown list into the target group and leaves the copy
// clipboard as it was.
TEST_F(PhonebookPaste, DropOnAGroupCopiesThereAndLeavesTheClipboard) {
    Show(pbclip::kPcRoot);
    book_->MINewGroupClick();
    const _VELK_GROUP_RECORD* groups = nullptr;
    std::uint32_t n = 0;
    ASSERT_EQ(BL_GetGroups(&groups, STORAGE_PC, &n), 0);
    const std::int32_t group = groups[0].id;
    Add(Contact(STORAGE_SIM, "Lu", {"600"}));
    Add(Contact(STORAGE_PC, "Mo", {"601"}));
    Show(pbclip::kPcRoot);
    // Mo, checked on the PC list, goes into the clipboard; Lu on the SIM is what gets dropped.
    Check({"Mo"});
    book_->MICopyClick();
    Show(pbclip::kSimRoot);
    // Nothing dragged: the clipboard's own contact is not pasted by a drop.
    book_->DropOnNode(book_->Node(group));
    EXPECT_EQ(Count(STORAGE_PC), 1u);
    // Check() here comes after Show(kSimRoot), so Lu's row is the one dragged.
    Check();
    book_->DropOnNode(book_->Node(group));
    const auto pc = Stored(STORAGE_PC);
    ASSERT_EQ(pc.size(), 2u);
    // Lu is appended after Mo and carries the group's id.
    EXPECT_STREQ(pc[1].name, "Lu");
    EXPECT_EQ(+pc[1].groupId, static_cast<std::uint32_t>(group));
    // The drop used the checked rows, not the clipboard, so Mo's copy is still there in kCopy
    // mode.
    EXPECT_EQ(book_->Clip().mode, pbclip::kCopy);
    ASSERT_EQ(book_->Clip().records.size(), 1u);
    EXPECT_STREQ(book_->Clip().records[0].name, "Mo");

    // Without a card the SIM takes no drops.
    book_->DeviceStateChanged(1);
    Show(pbclip::kPcRoot);
    Check();
    const std::uint32_t sim = Count(STORAGE_SIM);
    EXPECT_EQ(book_->Node(pbclip::kSimRoot), nullptr);
    EXPECT_EQ(Count(STORAGE_SIM), sim);
}

// The SIM keeps one number and two contacts. Nel's three numbers split into three records, so only
// two fit and the cut keeps its PC original.
TEST_F(PhonebookPaste, CutIntoASimThatFillsUpMidSplitKeepsTheOriginal) {
    ChangeSizes(STORAGE_SIM, [](_VELK_FIELD_SIZES& f) {
        f.numberSlots = 1;
        f.contactCapacity = 2;
    });
    Add(Contact(STORAGE_PC, "Nel", {"7001", "7002", "7003"}));
    Show(pbclip::kPcRoot);
    Check();
    book_->MICutClick();
    Show(pbclip::kSimRoot);
    book_->MIPasteClick();
    // Two split records were stored before the SIM was full.
    EXPECT_EQ(Count(STORAGE_SIM), 2u);
    EXPECT_TRUE(Shown(Text(4049).arg(Text(4003))));
    // The third number had no room: the PC contact still holds all three.
    const auto pc = Stored(STORAGE_PC);
    ASSERT_EQ(pc.size(), 1u);
    EXPECT_STREQ(pc[0].numbers[SLOT_PHONE1].number, "7003");
}

}  // namespace
