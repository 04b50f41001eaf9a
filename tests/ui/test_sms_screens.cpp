// The SMS main window, the list and the reader: loading by state, counts and
// store-full warnings, filling and sorting, the selection rules, delete and
// move over the selection, and the reader's display.
#include <QComboBox>
#include <QLabel>
#include <QTextEdit>
#include <algorithm>

#include "tests/ui/test_sms_screens_fixture.h"
#include "widgets/imagebutton.h"

namespace {

// State 11 enables the init timer and the card-store load timer but not the SIM load timer. The
// card-store load only works once tmrSmsInitSet has fired and the service is set up. State 12 then
// enables the SIM load. Any other state clears the initialised and loaded flags and empties the
// SIM capacity label, so a later 11 and 12 load everything again.
TEST_F(SmsScreens, LoadingFollowsTheStatesAndAnyOtherStateStartsAgain) {
    main_->DeviceStateChanged(11);
    EXPECT_TRUE(main_->tmrSmsInitSet->Enabled());
    EXPECT_TRUE(main_->tmrLoadMeMsg->Enabled());
    EXPECT_FALSE(main_->tmrLoadSimMsg->Enabled());
    // This fire comes before tmrSmsInitSet has run, so it must load nothing. Its timer is checked
    // as disabled only after the load succeeds.
    main_->tmrLoadMeMsg->Fire();
    EXPECT_FALSE(main_->CardStoreLoaded()) << "not before the service is set up";
    main_->tmrSmsInitSet->Fire();
    EXPECT_TRUE(main_->Initialised());
    EXPECT_FALSE(main_->tmrSmsInitSet->Enabled());
    main_->tmrLoadMeMsg->Fire();
    EXPECT_TRUE(main_->CardStoreLoaded());
    EXPECT_FALSE(main_->tmrLoadMeMsg->Enabled());
    // Only state 12 starts the SIM load, and only after state 11 has loaded the card store.
    main_->DeviceStateChanged(12);
    EXPECT_TRUE(main_->tmrLoadSimMsg->Enabled());
    main_->tmrLoadSimMsg->Fire();
    EXPECT_TRUE(main_->SimStoreLoaded());
    EXPECT_FALSE(main_->lblSimMaxMount->text().isEmpty());
    // State 1 stands here for any state other than 11 or 12.
    main_->DeviceStateChanged(1);
    EXPECT_FALSE(main_->Initialised() || main_->CardStoreLoaded() || main_->SimStoreLoaded());
    EXPECT_TRUE(main_->lblSimMaxMount->text().isEmpty());
}

// The received label counts status-2 messages and the sent label counts status-3 ones, each
// written as "<text>: n " with a trailing space. The SIM count is only appended once Ready has
// loaded the SIM store.
TEST_F(SmsScreens, CountsShowThePcAndOnceLoadedTheSim) {
    // Sms defaults to status 2. So "a" is counted as received and "b", with status 3, as sent,
    // which gives 1 and 1.
    Fill(STORAGE_PC, {Sms("a", "2026-01-01 10:00:00"), Sms("b", "2026-01-01 10:00:01", 3)});
    main_->RefreshCounts();
    EXPECT_EQ(main_->lblRecvBoxStoreInfo->text(), Text(2020) + QStringLiteral(": 1 "));
    EXPECT_EQ(main_->lblSendBoxStoreInfo->text(), Text(2021) + QStringLiteral(": 1 "));
    Ready();
    Fill(STORAGE_SIM, {Sms("c", "2026-01-01 10:00:02")});
    main_->RefreshCounts();
    // The SIM part follows the PC part after a second space. With one received message on each
    // store this gives "<2020>: 1  <2023>: 1 ".
    EXPECT_EQ(main_->lblRecvBoxStoreInfo->text(), Text(2020) + QStringLiteral(": 1  ") + Text(2023) + QStringLiteral(": 1 "));
}

// The PC store holds two messages, and the warning shows when that count reaches or passes the
// capacity. Capacity 3 gives no warning, 2 and 1 give text 2068, and capacity 0 gives no warning
// at all.
TEST_F(SmsScreens, AStoreAtOrAboveItsCapacityIsFull) {
    Ready();
    Fill(STORAGE_PC, {Sms("a", "2026-01-01 10:00:00"), Sms("b", "2026-01-01 10:00:01")});
    struct Case {
        std::uint32_t pcCapacity;
        bool warned;
    } cases[] = {{3, false}, {2, true}, {1, true} /* the card reports more than it holds */, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pcCapacity);
        SetCapacity(STORAGE_PC, c.pcCapacity);
        // The recorded boxes are emptied before each run, so Shown only sees what this
        // CheckStoresFull call raised.
        boxes_.clear();
        main_->CheckStoresFull();
        EXPECT_EQ(Shown(Text(2068)), c.warned);
    }
    // The PC gets room again, so only the SIM, with 2 messages against a capacity of 1, is full.
    // It raises text 2036.
    SetCapacity(STORAGE_PC, 100);
    Fill(STORAGE_SIM, {Sms("s", "2026-01-01 10:00:00"), Sms("t", "2026-01-01 10:00:00")});
    SetCapacity(STORAGE_SIM, 1);
    boxes_.clear();
    main_->CheckStoresFull();
    EXPECT_TRUE(Shown(Text(2036)));
    // With both stores full, a single box with text 2069 replaces the two separate warnings.
    SetCapacity(STORAGE_PC, 2);
    boxes_.clear();
    main_->CheckStoresFull();
    EXPECT_TRUE(Shown(Text(2069)));
    EXPECT_EQ(boxes_.size(), 1u);
}

// Dates of January, March and February must come out as new, mid, old. The status column shows
// "New" for status 2 and "Read" for status 1.
TEST_F(SmsScreens, TheListShowsTheNewestFirstWithItsColumns) {
    Fill(STORAGE_PC, {Sms("old", "2026-01-01 10:00:00", 1), Sms("new", "2026-03-01 10:00:00"),
                      Sms("mid", "2026-02-01 10:00:00", 1)});
    list_->ShowBox(FOLDER_INBOX, STORAGE_PC);
    ASSERT_EQ(Rows(), 3);
    // The list's own records are in the same order as the rows, so index 0 is the newest.
    const auto rows = list_->Rows();
    EXPECT_STREQ(rows[0].body, "new");
    EXPECT_STREQ(rows[2].body, "old");
    EXPECT_EQ(Cell(0, 3), QStringLiteral("New"));
    EXPECT_EQ(Cell(1, 3), QStringLiteral("Read"));
    // Sms sets no sender, so column 0 shows the number the simulated store records for the
    // message.
    EXPECT_EQ(list_->CellText(0, 0), QStringLiteral("+8613900000001"));
    EXPECT_EQ(list_->windowTitle(), Text(2001));
}

// The senders are dated Jan 3 (A100), Jan 2 (b200) and Jan 1 (c300). Newest first therefore
// already reads A100,b200,c300. The first click on column 0 sorts ascending by case-folded text,
// and the second click reverses the order. A reload goes back to the time column, descending.
TEST_F(SmsScreens, AColumnSortsByItsFoldedTextAndTurnsRoundOnTheSecondClick) {
    // Sms puts the sender text into the body. Setting m.sender as well makes column 0 show it.
    auto from = [](const char* sender, const char* time, std::uint8_t status) {
        velk_sim::IncomingSms m = Sms(sender, time, status);
        m.sender = sender;
        return m;
    };
    Fill(STORAGE_PC, {from("b200", "2026-01-02 10:00:00", 1), from("A100", "2026-01-03 10:00:00", 2),
                      from("c300", "2026-01-01 10:00:00", 1)});
    list_->ShowBox(FOLDER_INBOX, STORAGE_PC);
    // Joins the column-0 texts so that a whole order can be compared as one string.
    auto firstNumbers = [this] {
        QStringList out;
        for (int i = 0; i < Rows(); ++i) out << Cell(i, 0);
        return out.join(QLatin1Char(','));
    };
    EXPECT_EQ(firstNumbers(), QStringLiteral("A100,b200,c300")) << "newest first after a reload";
    list_->SortBy(0);
    EXPECT_EQ(firstNumbers(), QStringLiteral("A100,b200,c300"));
    list_->SortBy(0);
    EXPECT_EQ(firstNumbers(), QStringLiteral("c300,b200,A100"));
    list_->SortBy(3);  // "New" before "Read"; equal texts keep their order
    // A100 has status 2 ("New") and the other two have status 1 ("Read"). Ascending puts A100
    // first, and c300,b200 keep the order of the last sort, which shows the sort is stable.
    EXPECT_EQ(firstNumbers(), QStringLiteral("A100,c300,b200"));
    // CellText reads the list's records, not the view's model, so this proves the records were
    // reordered along with the rows.
    EXPECT_EQ(list_->CellText(0, 0), QStringLiteral("A100")) << "the rows' records follow the sort";
    list_->ReloadList();
    EXPECT_EQ(list_->SortColumn(), 2);
    EXPECT_TRUE(list_->SortDescending());
}

// A row's position after a sort is not the record's place in the store: the
// commands must act on the record the row shows, and a changed status must
// sort by its new text.
TEST_F(SmsScreens, ASortedListReadsAndDeletesTheRecordsItsRowsShow) {
    // The body "from X" lets the reader's content show which record a row opened.
    auto from = [](const char* sender, const char* time) {
        velk_sim::IncomingSms m = Sms(std::string("from ") + sender, time);
        m.sender = sender;
        return m;
    };
    // Dated Jan 2, Jan 3, Jan 4 and Jan 1, so newest first reads C3,A1,D4,B2. That order differs
    // from both the store order and the sender order.
    Fill(STORAGE_PC, {from("D4", "2026-01-02 10:00:00"), from("A1", "2026-01-03 10:00:00"),
                      from("C3", "2026-01-04 10:00:00"), from("B2", "2026-01-01 10:00:00")});
    list_->ShowBox(FOLDER_INBOX, STORAGE_PC);
    auto senders = [this] {
        QStringList out;
        for (int i = 0; i < Rows(); ++i) out << Cell(i, 0);
        return out.join(QLatin1Char(','));
    };
    ASSERT_EQ(senders(), QStringLiteral("C3,A1,D4,B2"));
    list_->SortBy(0);
    list_->SortBy(3);  // all "New": the order stays
    ASSERT_EQ(senders(), QStringLiteral("A1,B2,C3,D4"));

    // After the sorts, row 1 is B2, which is neither the store's second record nor the second
    // newest. The reader must still show "from B2".
    SelectRow(1);
    list_->btnEditSmsClick();
    ASSERT_NE(read_->Shown(), nullptr);
    EXPECT_EQ(read_->mmoMsgContent->toPlainText(), QStringLiteral("from B2"));
    EXPECT_EQ(Cell(1, 3), QStringLiteral("Read"));
    // This is the second click on column 3, so the sort turns descending and "Read" comes first.
    // B2 leads and A1,C3,D4 keep their order.
    list_->SortBy(3);  // turned round: "Read" first
    EXPECT_EQ(senders(), QStringLiteral("B2,A1,C3,D4")) << "the read row sorts by its new status";

    // In the order B2,A1,C3,D4, rows 1 and 3 are A1 and D4, so those two must be the ones deleted.
    SelectRow(1);
    SelectRow(3);
    Answer({1});
    list_->btnDelSmsClick();
    std::vector<std::string> left;
    for (const auto& m : velk_sim::StoredMessages(STORAGE_PC)) left.emplace_back(m.sender);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"B2", "C3"}));
    // After the delete, C3 (Jan 4) and B2 (Jan 1) are left, newest first.
    EXPECT_EQ(senders(), QStringLiteral("C3,B2")) << "reloaded, newest first";
    EXPECT_FALSE(list_->ListViewSms->selectionModel()->hasSelection()) << "a reload shows a new list";
}

// The first state 12 the list sees moves it from the PC to the SIM and enables the storage combo.
// A later 12 does not move it again. That memory is static, which is why the fixture calls
// ForgetFirstSimSwitch before each test. Any other state returns the list to the PC and disables
// both the combo and Save To.
TEST_F(SmsScreens, TheFirstReadyStateSwitchesToTheSimOnceAndOtherStatesBackToThePc) {
    list_->ShowBox(FOLDER_INBOX, STORAGE_PC);
    Ready();  // passes 12 on to the list
    EXPECT_EQ(list_->Storage(), STORAGE_SIM);
    EXPECT_TRUE(list_->cbbChooseStorage->isEnabled());
    EXPECT_EQ(list_->cbbChooseStorage->currentIndex(), 1);
    // This is the choice the user makes by hand; the repeated 12 below must not override it.
    list_->cbbChooseStorageChange(0);
    list_->DeviceStateChanged(12);
    EXPECT_EQ(list_->Storage(), STORAGE_PC) << "only the first time";
    list_->cbbChooseStorageChange(1);
    list_->DeviceStateChanged(7);
    EXPECT_EQ(list_->Storage(), STORAGE_PC);
    EXPECT_FALSE(list_->cbbChooseStorage->isEnabled());
    EXPECT_FALSE(list_->btnSaveTo->isEnabled());
}

// Edit, reply, forward and save-number each show text 2026 when no row is selected. With both rows
// selected, each shows its own text, 2029 through 2032.
TEST_F(SmsScreens, SingleMessageActionsNeedExactlyOneRow) {
    Fill(STORAGE_PC, {Sms("a", "2026-01-01 10:00:00"), Sms("b", "2026-01-01 10:00:01")});
    list_->ShowBox(FOLDER_INBOX, STORAGE_PC);
    struct Case {
        // Points to the command under test, so one loop covers all four.
        void (TFrmSmsList::*action)();
        unsigned several;
    } cases[] = {{&TFrmSmsList::btnEditSmsClick, 2029},
                 {&TFrmSmsList::btnReplySmsClick, 2030},
                 {&TFrmSmsList::btnForwordSmsClick, 2031},
                 {&TFrmSmsList::btnSaveNumClick, 2032}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.several);
        // Each round starts from no selection, since the previous round left every row selected.
        list_->ListViewSms->clearSelection();
        boxes_.clear();
        (list_.get()->*c.action)();
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, Text(2026));
        SelectAll();
        boxes_.clear();
        (list_.get()->*c.action)();
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, Text(c.several));
    }
}

// Delete and save-to with an empty selection show only text 2026 and ask for no confirmation. The
// store keeps its one message.
TEST_F(SmsScreens, DeleteOrMoveWithNothingSelectedAsksNothing) {
    Fill(STORAGE_PC, {Sms("a", "2026-01-01 10:00:00")});
    list_->ShowBox(FOLDER_INBOX, STORAGE_PC);
    for (auto action : {&TFrmSmsList::btnDelSmsClick, &TFrmSmsList::btnSaveToClick}) {
        boxes_.clear();
        (list_.get()->*action)();
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, Text(2026));
    }
    EXPECT_EQ(velk_sim::StoredMessages(STORAGE_PC).size(), 1u);
}

// The PC store has room for one message, so of three SIM messages one moves and two stay. The
// store-full warning 2068 appears once even though two items hit it. The first box is text 2028
// and the last is the summary with total 3, succeeded 1, failed 2. The list is reloaded and the
// progress box is gone.
TEST_F(SmsScreens, MovingThreeSimMessagesIntoAPcStoreWithRoomForOneMovesOneAndSaysSoOnce) {
    Ready();
    Fill(STORAGE_SIM, {Sms("a", "2026-01-01 10:00:00"), Sms("b", "2026-01-01 10:00:01"), Sms("c", "2026-01-01 10:00:02")});
    SetCapacity(STORAGE_PC, 1);
    list_->ShowBox(FOLDER_INBOX, STORAGE_SIM);
    ASSERT_EQ(Rows(), 3);
    SelectAll();
    Answer({1});
    list_->btnSaveToClick();
    EXPECT_EQ(velk_sim::StoredMessages(STORAGE_PC).size(), 1u);
    EXPECT_EQ(velk_sim::StoredMessages(STORAGE_SIM).size(), 2u);
    int fullBoxes = 0;
    for (const auto& b : boxes_) fullBoxes += b.text == Text(2068) ? 1 : 0;
    EXPECT_EQ(fullBoxes, 1);
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.front().text, Text(2028));
    // Summary builds "<2048>: 3, <1>: 1, <2>: 2".
    EXPECT_EQ(boxes_.back().text, Summary(2048, 3, 1, 2));
    EXPECT_EQ(Rows(), 2) << "reloaded after the change";
    EXPECT_EQ(ProgressBox(), nullptr);
}

// The delete of five messages checks the progress box between items and presses Cancel once two
// have gone. The run stops there: three remain, and the summary counts only the two items handled,
// not the five selected.
TEST_F(SmsScreens, CancellingAfterTheSecondOfFiveStopsBeforeTheThird) {
    std::vector<velk_sim::IncomingSms> five;
    // Seconds 0 to 4 give the five messages distinct times.
    for (int i = 0; i < 5; ++i) five.push_back(Sms("m" + std::to_string(i), "2026-01-01 10:00:0" + std::to_string(i)));
    Fill(STORAGE_PC, five);
    list_->ShowBox(FOLDER_INBOX, STORAGE_PC);
    SelectAll();
    QWidget owner;  // stands in for the main window the run disables
    list_->setParent(&owner);
    // The list calls PumpMessages between items, so this hook sees the progress box while the run
    // is going.
    list_->PumpMessages = [&owner] {
        TProgressBoxForm* box = ProgressBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Mode(), QStringLiteral("MSG_BUTTON_SINGLE"));
        owner.setEnabled(false);
        EXPECT_TRUE(box->CancleImButton->isEnabled()) << "cancel stays usable while the owner is disabled";
        // Three left means two were deleted, so Cancel is pressed before the third.
        if (velk_sim::StoredMessages(STORAGE_PC).size() == 3) box->CancleImButton->click();
    };
    Answer({1});
    list_->btnDelSmsClick();
    EXPECT_EQ(velk_sim::StoredMessages(STORAGE_PC).size(), 3u);
    EXPECT_EQ(boxes_.back().text, Summary(2047, 2, 2, 0));
    EXPECT_EQ(Rows(), 3);
    // owner is a stack object and would delete its child list_ when it goes out of scope, while
    // list_'s unique_ptr also deletes it. Unparenting first leaves the unique_ptr as the only
    // owner.
    list_->setParent(nullptr);
}

// Between each item, a new message arrives and both the store and the list are reloaded. The run
// must still delete exactly the three selected messages, and none of the arrivals. The summary
// reads 3 handled, 3 succeeded, 0 failed, and the only messages left are the arrivals, one per
// hook call.
TEST_F(SmsScreens, ArrivalsAndReloadsDuringADeleteUseNothingTheRunFreed) {
    Fill(STORAGE_PC, {Sms("a", "2026-01-01 10:00:00"), Sms("b", "2026-01-01 10:00:01"), Sms("c", "2026-01-01 10:00:02")});
    list_->ShowBox(FOLDER_INBOX, STORAGE_PC);
    SelectAll();
    int between = 0;
    list_->PumpMessages = [&] {
        ++between;
        // A message arrives and the store is read again between the items:
        // the rows and the store's records the run started from are gone.
        velk_sim::DeliverSms(STORAGE_PC, Sms("arrived " + std::to_string(between), "2026-06-01 10:00:00"));
        Deliver();
        BL_LoadSms(STORAGE_PC);
        list_->ReloadList();
    };
    Answer({1});
    list_->btnDelSmsClick();
    EXPECT_EQ(boxes_.back().text, Summary(2047, 3, 3, 0));
    const auto left = velk_sim::StoredMessages(STORAGE_PC);
    EXPECT_EQ(static_cast<int>(left.size()), between) << "only the arrivals are left";
    EXPECT_EQ(Rows(), between) << "the list was read again once the run ended";
}

// Opening a status-2 message changes its row to "Read" and writes status 1 to the store. The
// reader shows the body and the same time text as column 2.
TEST_F(SmsScreens, OpeningAnUnreadMessageMarksItReadAndShowsItInTheReader) {
    Fill(STORAGE_PC, {Sms("hello there", "2026-01-01 10:00:00")});
    list_->ShowBox(FOLDER_INBOX, STORAGE_PC);
    SelectRow(0);
    list_->btnEditSmsClick();
    EXPECT_EQ(Cell(0, 3), QStringLiteral("Read"));
    EXPECT_EQ(velk_sim::StoredMessages(STORAGE_PC)[0].status, 1);
    ASSERT_NE(read_->Shown(), nullptr);
    EXPECT_EQ(read_->mmoMsgContent->toPlainText(), QStringLiteral("hello there"));
    EXPECT_EQ(read_->lblTime->text(), list_->CellText(0, 2));
}

TEST_F(SmsScreens, TheReaderCutsLongNamesAndNumbersAndKeepsThemWhole) {
    // Zero-initialised, so every field except number and storage is empty or 0.
    SmsRecord r{};
    std::strcpy(r.number, "1234567890123456789012345");
    r.storage = STORAGE_PC;
    read_->ShowMessage(r);
    // A 25-digit number is longer than 20, so it is cut to its first 17 characters plus "...". The
    // tooltip keeps it whole. A number of exactly 20 characters is left as it is.
    EXPECT_EQ(read_->lblSendOrRecvNum->text(), QStringLiteral("12345678901234567..."));
    EXPECT_EQ(read_->lblSendOrRecvNum->toolTip(), QStringLiteral("1234567890123456789012345"));
    EXPECT_EQ(TFrmSmsRead::ShortNumber(QStringLiteral("12345678901234567890")), QStringLiteral("12345678901234567890"));
    // 16 ASCII bytes, then a double-byte character across bytes 17 and 18.
    const QByteArray name = QByteArray(16, 'a') + "\xc4\xe3" + QByteArray(5, 'b');
    // A 23-byte name goes over 20. Cutting at 17 bytes would split the character at bytes 17 and
    // 18, so the cut falls at 16.
    EXPECT_EQ(TFrmSmsRead::ShortName(name), QByteArray(16, 'a') + "...");
    // 21 plain bytes are cut to 17 plus "...", and 20 bytes stay whole.
    EXPECT_EQ(TFrmSmsRead::ShortName(QByteArray(21, 'a')), QByteArray(17, 'a') + "...");
    EXPECT_EQ(TFrmSmsRead::ShortName(QByteArray(20, 'a')), QByteArray(20, 'a'));
}

// In state 1, a reader showing a SIM message hides itself. One showing a PC message stays open,
// but its Save To button is disabled.
TEST_F(SmsScreens, TheReaderOfASimMessageClosesWhenTheCardGoes) {
    Ready();
    SmsRecord r{};
    r.storage = STORAGE_SIM;
    read_->ShowMessage(r);
    read_->show();
    read_->DeviceStateChanged(1);
    EXPECT_FALSE(read_->isVisible());
    r.storage = STORAGE_PC;
    read_->ShowMessage(r);
    read_->show();
    read_->DeviceStateChanged(1);
    EXPECT_TRUE(read_->isVisible()) << "PC messages stay readable";
    EXPECT_FALSE(read_->btnSaveTo->isEnabled());
}

// Any mode text other than "MSG_BUTTON_SINGLE" becomes "MSG_BUTTON_NO" and hides Cancel. Texts of
// up to 30 characters go to the label; at 31 the label is hidden and the memo is shown instead.
// Clicking the close image sets Cancelled.
TEST_F(SmsScreens, TheProgressBoxTakesTheTwoModesAndTheTwoTextPlaces) {
    TProgressBoxForm single(nullptr, QStringLiteral("MSG_BUTTON_SINGLE"));
    TProgressBoxForm other(nullptr, QStringLiteral("anything"));
    EXPECT_EQ(other.Mode(), QStringLiteral("MSG_BUTTON_NO"));
    EXPECT_TRUE(other.CancleImButton->isHidden());
    EXPECT_FALSE(single.CancleImButton->isHidden());
    EXPECT_EQ(single.CancleImButton->text(), Text(7));
    single.SetText(QString(30, QLatin1Char('x')));
    EXPECT_FALSE(single.MessageStrLabel->isHidden());
    single.SetText(QString(31, QLatin1Char('x')));
    EXPECT_TRUE(single.MessageStrLabel->isHidden());
    EXPECT_FALSE(single.MessageMemo->isHidden());
    EXPECT_FALSE(single.Cancelled());
    single.ImImage_Close->click();
    EXPECT_TRUE(single.Cancelled());
}

}  // namespace
