// The call records window: rows as finished calls leave them, names, the
// count label, sorting, the buttons by selection, delete and clear, and the
// missed-call indicator in the main window.
#include <QTreeWidget>

#include "calls/crform.h"
#include "phonebook/domain/bl_pb.h"
#include "tests/ui/test_calls_fixture.h"
#include "tests/ui/test_mainform_fixture.h"

namespace {

// Fixture that builds a records window on top of the running call window, so a test can either
// place real calls or write records directly and then read the rows.
class CallRecords : public CallWindow {
protected:
    void SetUp() override {
        // The base setup starts the core and the simulated card first, so the records window is
        // built only once the library it lists from is running.
        CallWindow::SetUp();
        cr_ = std::make_unique<TCrForm>(nullptr);
    }
    void TearDown() override {
        // The records window goes before the base teardown unregisters the relay and ends the
        // fixture, which is the reverse of the order in SetUp.
        cr_.reset();
        CallWindow::TearDown();
    }
    // Writes one record straight through AddEntry, without a call. The end time is the start
    // advanced by seconds, so QTime(11, 0) with 60 gives an end of 11:01:00.
    void Add(std::uint8_t kind, const char* number, QTime start, int seconds) {
        const QDateTime begin(QDate(2026, 3, 14), start);
        // The two fields written as 0 stay zero, and the others come from the same date and start
        // time used for the end time.
        calls::SlotTime t{static_cast<std::uint16_t>(begin.date().year()), static_cast<std::uint16_t>(begin.date().month()), 0,
                          static_cast<std::uint16_t>(begin.date().day()), static_cast<std::uint16_t>(start.hour()),
                          static_cast<std::uint16_t>(start.minute()), static_cast<std::uint16_t>(start.second()), 0};
        cr_->AddEntry(kind, t, number, begin.addSecs(seconds));
    }
    // Reads column c of every top-level row in display order, so one comparison checks both the
    // contents of a column and how it is sorted.
    QStringList Column(int c) const {
        QStringList out;
        for (int i = 0; i < cr_->LvCallRecord->topLevelItemCount(); ++i) out << cr_->LvCallRecord->topLevelItem(i)->text(c);
        return out;
    }
    std::unique_ptr<TCrForm> cr_;
};

TEST_F(CallRecords, FinishedCallsBecomeRows) {
    // Rejected with Hangup at 09:59:00: received, 00:00:00.
    now_ = QDateTime(QDate(2026, 3, 14), QTime(9, 59, 0));
    Ring("222");
    // Hangup on a ringing call rejects it, and the rejected call still becomes a row with a
    // duration of zero.
    form_->ImButtonHangupClick();
    Pump();
    // Answered at 10:00:00, ended at 10:01:05.
    now_ = QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0));
    Ring("333");
    form_->ImButtonDialClick();
    Pump();
    // Only 65 seconds of fixture clock pass while the call is answered, which the duration column
    // shows as 00:01:05.
    now_ = now_.addSecs(65);
    ASSERT_TRUE(velk_sim::Release(-1));
    Pump();
    // List 2 holds both calls, the rejected one and the answered one; the newer 10:00:00 call is
    // listed above 09:59:00.
    cr_->ShowList(2);
    ASSERT_EQ(cr_->LvCallRecord->topLevelItemCount(), 2);
    EXPECT_EQ(Column(2), (QStringList{"333", "222"}));
    EXPECT_EQ(Column(3), (QStringList{"2026-03-14  10:00:00", "2026-03-14  09:59:00"}));
    EXPECT_EQ(Column(4), (QStringList{"00:01:05", "00:00:00"}));
    // The label is the record count, a slash, 50, a space and a text.
    EXPECT_EQ(cr_->RecordSaved->text(), "2/50 " + Text(7017));
    EXPECT_EQ(cr_->windowTitle(), Text(7014));
}

// Only the first record's number is in the phonebook. Newest first, the rows are 555 with no match
// and so an empty name, then the empty number shown as Text(5015), then Alice.
TEST_F(CallRecords, NamesFromThePhonebookAndUnknownForNoNumber) {
    _VELK_CONTACT_RECORD c{};
    std::strcpy(c.name, "Alice");
    std::strcpy(c.numbers[0].number, "13900000001");
    c.storage = 2;
    // BL_AddContact returns 0 when the contact is stored, and the name lookup below relies on it.
    ASSERT_EQ(BL_AddContact(&c, nullptr), 0);
    Add(1, "13900000001", QTime(9, 0), 0);
    Add(1, "", QTime(9, 1), 0);
    Add(1, "555", QTime(9, 2), 0);
    cr_->ShowList(1);
    EXPECT_EQ(Column(1), (QStringList{"", Text(5015), "Alice"}));
}

TEST_F(CallRecords, SortingByColumnAndDirection) {
    // Start times are deliberately out of order: by time the newest-first order is A (11:00), c
    // (10:00), b (09:00), which differs from either alphabetical order.
    Add(3, "b", QTime(9, 0), 5);
    Add(3, "A", QTime(11, 0), 60);
    Add(3, "c", QTime(10, 0), 1);
    cr_->ShowList(3);
    EXPECT_EQ(Column(2), (QStringList{"A", "c", "b"})) << "newest first";
    // The first click on column 2 sorts by number ascending, ignoring case, and a second click on
    // the same column reverses it.
    cr_->ColumnClick(2);
    EXPECT_EQ(Column(2), (QStringList{"A", "b", "c"})) << "case does not count";
    cr_->ColumnClick(2);
    EXPECT_EQ(Column(2), (QStringList{"c", "b", "A"}));
}

TEST_F(CallRecords, ButtonsFollowTheSelection) {
    // With an empty list, all five buttons start off.
    cr_->ShowList(3);
    for (TImageButton* b : {cr_->CRDialling, cr_->CRNewMsg, cr_->CRSaveNumber, cr_->CRDelete, cr_->CRClear})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    Add(3, "1", QTime(9, 0), 0);
    Add(3, "2", QTime(9, 1), 0);
    cr_->ShowList(3);
    // Clear needs only rows to exist, while Delete needs a selection.
    EXPECT_TRUE(cr_->CRClear->isEnabled());
    EXPECT_FALSE(cr_->CRDelete->isEnabled());
    // One selected row enables the actions that act on a single number.
    cr_->LvCallRecord->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(cr_->CRDialling->isEnabled());
    EXPECT_TRUE(cr_->CRSaveNumber->isEnabled());
    EXPECT_FALSE(cr_->CRNewMsg->isEnabled()) << "no SMS editor in this program yet";
    // A second selected row turns the single-number actions off again, and Delete stays on for the
    // two rows.
    cr_->LvCallRecord->topLevelItem(1)->setSelected(true);
    EXPECT_FALSE(cr_->CRDialling->isEnabled());
    EXPECT_FALSE(cr_->CRSaveNumber->isEnabled());
    EXPECT_TRUE(cr_->CRDelete->isEnabled());
}

// Call back goes through the call window the fixture created, so its state and the numbers the
// simulated network dialled show the result.
TEST_F(CallRecords, CallBackDialsTheSelectedNumber) {
    Add(3, "13800138000", QTime(9, 0), 0);
    cr_->ShowList(3);
    cr_->LvCallRecord->topLevelItem(0)->setSelected(true);
    cr_->CRDiallingClick();
    Pump();
    EXPECT_EQ(State(), CS::Active);
    EXPECT_EQ(velk_sim::Dialled(), std::vector<std::string>{"13800138000"});
}

TEST_F(CallRecords, DeleteKeepsRowsWhoseDeletionFailedAndClearEmpties) {
    // All three records go in with the same start time, so this test does not depend on sort
    // order.
    for (const char* n : {"1", "2", "3"}) Add(1, n, QTime(9, 0), 0);
    cr_->ShowList(1);
    cr_->LvCallRecord->selectAll();
    // The queued chooser answer 2 is the one the test expects to decline, so the first Delete
    // click removes nothing.
    answers_ = {2};
    cr_->CRDeleteClick();
    EXPECT_EQ(cr_->LvCallRecord->topLevelItemCount(), 3) << "answered no";
    // Only the next library delete fails, so of the three selected rows two are removed and the
    // failed one stays in the view.
    velk_sim::FailNext("Velk_DeleteCallEntry", VELK_E_DATABASE);
    cr_->CRDeleteClick();
    EXPECT_EQ(cr_->LvCallRecord->topLevelItemCount(), 1);
    EXPECT_EQ(cr_->RecordSaved->text(), "1/50 " + Text(7018));
    // Clear empties both the view and the library's list 1, and its message box appears exactly
    // once.
    cr_->CRClearClick();
    EXPECT_EQ(cr_->LvCallRecord->topLevelItemCount(), 0);
    EXPECT_TRUE(Records(1).empty());
    EXPECT_EQ(Boxes(7022), 1);
}

// The missed-call indicator lives in the main window's status line.
class CallRecordsMain : public MainformTest {};

// Runs against the full main window, whose status line owns the missed-call indicator that the
// records window clears.
TEST_F(CallRecordsMain, OpeningTheMissedListClearsTheIndicator) {
    TMainform& m = Start();
    ASSERT_EQ(m.GetDeviceState(), 12);
    TCrForm cr(m.Mainpanel);
    m.Status()->ShowMissedCall();
    ASSERT_FALSE(m.Status()->ImImage_IncomingCall->isHidden());
    // Opening list 2 must leave the indicator; only list 1 clears it and sets the main window's
    // title.
    cr.ShowList(2);
    EXPECT_FALSE(m.Status()->ImImage_IncomingCall->isHidden()) << "another list leaves it";
    cr.ShowList(1);
    EXPECT_TRUE(m.Status()->ImImage_IncomingCall->isHidden());
    EXPECT_EQ(m.GetMainTitle(), Text(7013));
}

}  // namespace
