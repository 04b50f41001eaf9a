// The call window against the simulated network: dialling with tails and
// emergency numbers, incoming and waiting calls, conference, records.
#include <QFile>
#include <atomic>
#include <thread>

#include "platform/delay.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "tests/ui/test_calls_fixture.h"

namespace {

TEST_F(CallWindow, PauseTailWaitsThreeSecondsThenSendsTheRest) {
    // The digits before P are dialled at once, and the rest waits on the tone thread.
    DialConnected("123P45");
    EXPECT_EQ(velk_sim::Dialled(), std::vector<std::string>{"123"});
    FinishTones();
    EXPECT_EQ(State(), CS::Active);
    EXPECT_EQ(velk_sim::DtmfSent(), "45");
    // delays_ collects every delay length requested through the platform hook, so exactly one 3000
    // ms wait proves the P paused once.
    EXPECT_EQ(std::count(delays_.begin(), delays_.end(), 3000), 1);
    EXPECT_EQ(form_->DtmfThread(), nullptr);
    EXPECT_FALSE(form_->TailPending());
    // After the tail is sent, the display again shows the whole number without the P, and the tail
    // label is cleared.
    EXPECT_EQ(form_->Memo1->toPlainText(), "12345");
    EXPECT_TRUE(form_->SpicalDTMF->text().isEmpty());
}

TEST_F(CallWindow, WaitTailStopsUntilDialIsPressed) {
    // A W stops the tail until the user acts, so nothing is sent as tones and the display shows
    // only the unsent 45.
    DialConnected("123W45");
    FinishTones();
    EXPECT_EQ(velk_sim::DtmfSent(), "");
    EXPECT_TRUE(form_->TailWaits());
    // The thread has ended at the W: no reference to it may stay behind.
    EXPECT_EQ(form_->DtmfThread(), nullptr);
    EXPECT_EQ(form_->Memo1->toPlainText(), "45");
    // Pressing Dial while a tail waits sends the rest instead of placing a new call.
    form_->ImButtonDialClick();
    FinishTones();
    EXPECT_EQ(velk_sim::DtmfSent(), "45");
    EXPECT_FALSE(form_->TailPending());
    EXPECT_FALSE(form_->TailWaits());
    EXPECT_EQ(form_->Memo1->toPlainText(), "12345");
}

TEST_F(CallWindow, DeviceStateDecidesWhatMayBeDialled) {
    // Each case gives a device state and a number, whether a call starts, and which box text id is
    // expected, with 0 meaning no box at all.
    struct Case {
        std::uint8_t device;
        const char* number;
        bool dials;
        int text;   // 0: no box
    };
    const Case cases[] = {
        {4, "112", true, 0}, {4, "13800138000", false, 12}, {1, "112", false, 11},
        {2, "112", false, 0}, {11, "13800138000", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " in state " + std::to_string(c.device));
        // The boxes are cleared per case so Boxes counts only this case; Hangup at the end of each
        // case returns the window to idle for the next.
        boxes_.clear();
        form_->DeviceStateChanged(c.device);
        form_->Dial(QString::fromLatin1(c.number));
        Pump();
        EXPECT_EQ(State() != CS::Idle, c.dials);
        if (c.text) EXPECT_EQ(Boxes(static_cast<unsigned>(c.text)), 1);
        else EXPECT_TRUE(boxes_.empty());
        form_->ImButtonHangupClick();
        Pump();
        EXPECT_EQ(State(), CS::Idle);
    }
}

TEST_F(CallWindow, BadDialTextsAreRefused) {
    // A letter in the number is refused with box 5002 before anything is dialled.
    form_->Dial(QStringLiteral("12a4"));
    EXPECT_EQ(Boxes(5002), 1);
    DialConnected("555");
    // A second dial while a call is active is refused with box 5018, so the network saw only 555.
    form_->Dial(QStringLiteral("556"));
    EXPECT_EQ(Boxes(5018), 1);
    EXPECT_EQ(velk_sim::Dialled(), std::vector<std::string>{"555"});
}

TEST_F(CallWindow, RepeatedNotificationOfAKnownCallChangesNothing) {
    Ring("13900000001");
    ASSERT_EQ(State(), CS::Incoming);
    const int boxes = static_cast<int>(boxes_.size());
    // A second notice for the number already ringing adds no slot, changes no state and shows no
    // box.
    form_->IncomingCall(QStringLiteral("13900000001"));
    EXPECT_EQ(State(), CS::Incoming);
    EXPECT_EQ(form_->Table().Count(), 1);
    EXPECT_EQ(static_cast<int>(boxes_.size()), boxes);
}

TEST_F(CallWindow, UnansweredCallIsMissedRejectedCallIsReceived) {
    Ring("111");
    // A call that stops ringing unanswered lands in list 1.
    ASSERT_TRUE(velk_sim::StopRinging());
    Pump();
    EXPECT_EQ(State(), CS::Idle);
    EXPECT_EQ(Numbers(1), std::vector<std::string>{"111"});

    Ring("222");
    // A ring rejected with Hangup lands in list 2 with duration 0, and list 1 is unchanged.
    form_->ImButtonHangupClick();
    Pump();
    EXPECT_EQ(State(), CS::Idle);
    const auto received = Records(2);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].number, "222");
    EXPECT_EQ(received[0].duration, 0u);
    EXPECT_EQ(Numbers(1), std::vector<std::string>{"111"});
}

TEST_F(CallWindow, AnsweredCallKeepsItsAnswerTimeAndDuration) {
    Ring("333");
    form_->ImButtonDialClick();
    Pump();
    ASSERT_EQ(State(), CS::Active);
    // The answer happened at the fixture time 10:00:00, and 65 seconds pass before release, so the
    // record holds 10:00:00 and 65, not the release time.
    now_ = now_.addSecs(65);
    ASSERT_TRUE(velk_sim::Release(-1));
    Pump();
    EXPECT_EQ(State(), CS::Idle);
    const auto r = Records(2);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].duration, 65u);
    EXPECT_EQ(std::vector<int>({r[0].hour, r[0].minute, r[0].second}), std::vector<int>({10, 0, 0}));
}

TEST_F(CallWindow, WaitingCallHeldSwappedJoinedAndSplit) {
    // 555 is dialled first and gets id 1; the waiting 666 gets id 2.
    DialConnected("555");
    Ring("666");
    ASSERT_EQ(State(), CS::ActiveWaiting);
    choices_ = {0};   // 5024: hold the active call and answer
    form_->ImButtonDialClick();
    Pump();
    ASSERT_EQ(State(), CS::ActiveHeld);
    EXPECT_EQ(Slot(form_->Table().roles.active).id, 2);
    EXPECT_EQ(Slot(form_->Table().roles.held).id, 1);
    EXPECT_EQ(form_->HoldCallLable->text(), Text(5048) + "555");

    // Option 5023 of the function chooser joins the two.
    choices_ = {3};
    // The function chooser offers four options here, and index 3 joins the active and held calls.
    form_->ImButtonFucClick();
    Pump();
    ASSERT_EQ(chooserOptions_.back().size(), 4);
    EXPECT_EQ(chooserOptions_.back()[3], Text(5023));
    ASSERT_EQ(State(), CS::Conference);
    ASSERT_EQ(form_->CallListView->count(), 2);
    // The conference list shows the newer call first: 666 above 555.
    EXPECT_EQ(form_->CallListView->item(0)->text(), "666");
    EXPECT_EQ(form_->CallListView->item(1)->text(), "555");
    EXPECT_FALSE(form_->CallListView->isHidden());

    // Private talk with party 2 (555, id 1): 21.
    choices_ = {1};
    form_->ImButtonFucClick();
    Pump();
    ASSERT_EQ(State(), CS::ActiveHeld);
    EXPECT_EQ(form_->Memo1->toPlainText(), "555");
    // After the split the simulated network still holds both calls, with different statuses for
    // the talking and the held party.
    const auto calls = velk_sim::Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].status, 0);
    EXPECT_EQ(calls[1].status, 1);

    // End the held call (5034 → 1x held).
    choices_ = {0};
    form_->ImButtonHangupClick();
    Pump();
    // With the held 666 ended, only 555 remains active, and 666 is recorded in list 2.
    EXPECT_EQ(State(), CS::Active);
    EXPECT_EQ(velk_sim::Calls().size(), 1u);
    EXPECT_EQ(Numbers(2), std::vector<std::string>{"666"});
}

TEST_F(CallWindow, ChooserAnswerAfterACallEventIsIgnored) {
    DialConnected("555");
    Ring("666");
    choices_ = {0};
    // The caller gives up while the chooser is open.
    onChooser_ = [this] {
        velk_sim::StopRinging();
        Pump();
    };
    form_->ImButtonDialClick();
    Pump();
    // The answer given after that event is dropped: the window stays active with one call and the
    // waiting call is not taken.
    EXPECT_EQ(State(), CS::Active);
    EXPECT_EQ(velk_sim::Calls().size(), 1u) << "the waiting call was not taken";
}

TEST_F(CallWindow, CodeForACallWithoutIdIsRefused) {
    // Without the current-call list (device state 11) no id is learned.
    form_->DeviceStateChanged(11);
    DialConnected("555");
    Ring("666");
    // The chosen action needs the active call's id to build its code; without one, box 2 appears
    // and the calls stay as they were.
    choices_ = {1};   // 5032: end the active call, 10 + its id
    form_->ImButtonHangupClick();
    Pump();
    EXPECT_EQ(Boxes(2), 1);
    EXPECT_EQ(State(), CS::ActiveWaiting);
    EXPECT_EQ(velk_sim::Calls().size(), 2u);
}

TEST_F(CallWindow, AllCallsEndedRecordsEveryCall) {
    DialConnected("555");
    Ring("666");
    // Both calls end at once: the answered 555 is recorded in list 3 and the never-answered 666 in
    // list 1.
    ASSERT_TRUE(velk_sim::ReleaseAll());
    Pump();
    EXPECT_EQ(State(), CS::Idle);
    EXPECT_EQ(Numbers(3), std::vector<std::string>{"555"});
    EXPECT_EQ(Numbers(1), std::vector<std::string>{"666"});
}

TEST_F(CallWindow, CardRemovedMidCallEndsAndRecordsTheCall) {
    DialConnected("555");
    ASSERT_EQ(State(), CS::Active);
    velk_sim::RemoveCard();
    Pump();
    // Once the card is gone, device state 1 also turns the Dial button off.
    form_->DeviceStateChanged(1);
    EXPECT_EQ(State(), CS::Idle);
    EXPECT_EQ(Numbers(3), std::vector<std::string>{"555"});
    EXPECT_FALSE(form_->ImButtonDial->isEnabled());
}

TEST_F(CallWindow, LostCardDoesNotHangLearningIds) {
    Ring("777");
    // The list cannot be read any more: a few tries, then the answer goes on.
    for (int i = 0; i < 10; ++i) velk_sim::FailNext("Velk_SendCLCCCmd", VELK_E_NO_CARD);
    form_->ImButtonDialClick();
    Pump();
    EXPECT_EQ(State(), CS::Active);
    EXPECT_EQ(Slot(form_->Table().roles.active).id, -1);
    EXPECT_LE(std::count(delays_.begin(), delays_.end(), 200), 2);
    // Drops any queued failures that were not used.
    velk_sim::ClearFailures();
}

TEST_F(CallWindow, DialFailureAndTimeOut) {
    // A dial that the network fails still records the number in list 3 and shows box 5008.
    velk_sim::FailNextDial(17);
    DialConnected("555");
    EXPECT_EQ(State(), CS::Idle);
    EXPECT_EQ(Boxes(5008), 1);
    EXPECT_EQ(Numbers(3), std::vector<std::string>{"555"});

    // A held dial stays in Dialling; firing the dial timer by hand gives up the attempt and
    // returns to idle.
    velk_sim::HoldNextDial();
    DialConnected("556");
    ASSERT_EQ(State(), CS::Dialling);
    EXPECT_TRUE(form_->tmrDial->Enabled());
    form_->tmrDial->Fire();
    EXPECT_EQ(State(), CS::Idle);
}

TEST_F(CallWindow, StarButtonCountsPresses) {
    struct Case {
        int presses;
        const char* typed;
    };
    // Presses within the time window count up: one press types *, two +, three P and four W.
    for (const Case c : {Case{1, "*"}, Case{2, "+"}, Case{3, "P"}, Case{4, "W"}}) {
        SCOPED_TRACE(c.presses);
        form_->Memo1->clear();
        for (int i = 0; i < c.presses; ++i) form_->ImButtonStarClick();
        // Up to three presses nothing is typed until a timer fires; the fourth press types W at
        // once.
        EXPECT_EQ(form_->Memo1->toPlainText(), c.presses == 4 ? c.typed : "") << "nothing before the time is up";
        // Whichever press timer is running is fired, which ends the count and types its character.
        for (TTimer* t : {form_->StarSingleClkTimer, form_->StartSecondTimer, form_->StartThirdTimer})
            if (t->Enabled()) t->Fire();
        EXPECT_EQ(form_->Memo1->toPlainText(), c.typed);
    }
}

TEST_F(CallWindow, TypingFilterByState) {
    // Characters outside digits, #, *, +, P and W are dropped as they are typed.
    for (QChar c : QStringLiteral("12a#*+PWx")) form_->KeypadClick(c);
    EXPECT_EQ(form_->Memo1->toPlainText(), "12#*+PW");
    // The display holds at most 32 characters: a 33rd keypress shows box 5014 and is not added.
    form_->Memo1->setPlainText(QString(32, u'1'));
    form_->KeypadClick(u'2');
    EXPECT_EQ(Boxes(5014), 1);
    EXPECT_EQ(form_->Memo1->toPlainText().size(), 32);

    form_->Dial(form_->Memo1->toPlainText().left(5));
    Pump();
    ASSERT_EQ(State(), CS::Active);
    // While connected a digit is sent as a tone and added to the display; the backspace sends no
    // tone.
    form_->KeypadClick(u'9');
    form_->KeypadClick(u'\b');
    EXPECT_EQ(velk_sim::DtmfSent(), "9");
    EXPECT_TRUE(form_->Memo1->toPlainText().endsWith(u'9'));
}

TEST_F(CallWindow, VolumeFileFollowsBarsAndBarsFollowFile) {
    const QString path = paths::InFolder(QStringLiteral("\\volconfig.ran"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The volume file is 12 bytes long, and a freshly created file gives both bars the level 2.
    EXPECT_EQ(f.size(), 12);
    f.close();
    // Created with 2, 2, 2: the bars show the same.
    EXPECT_EQ(form_->EarphoneTrackBar->value(), 2);
    EXPECT_EQ(form_->MicrophoneTrackBar->value(), 2);

    // Moving a bar sets the card's level and writes the file in the same step.
    form_->EarphoneTrackBar->setValue(4);
    EXPECT_EQ(velk_sim::EarphoneLevel(), 4);
    EXPECT_EQ(form_->ReadVolConfig().earphone, 4);

    // If the card refuses the level, box 5011 appears, and both the bar and the file keep the old
    // 4.
    velk_sim::FailNext("Velk_SetEarphoneVol", 1);
    form_->EarphoneTrackBar->setValue(1);
    EXPECT_EQ(Boxes(5011), 1);
    EXPECT_EQ(form_->EarphoneTrackBar->value(), 4);
    EXPECT_EQ(form_->ReadVolConfig().earphone, 4);

    // A damaged file gives the defaults, written whole again.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("xyz");
    f.close();
    EXPECT_EQ(form_->ReadVolConfig().microphone, 2);
    EXPECT_EQ(QFile(path).size(), 12);
}

TEST_F(CallWindow, ChooserGrowsByOneButtonAndGapPerOption) {
    TCallHangupMsgDfm three(nullptr, {"a", "b", "c"});
    TCallHangupMsgDfm four(nullptr, {"a", "b", "c", "d"});
    const int button = four.CancelButton->height();
    // Each extra option adds one button height plus a 15-pixel gap.
    EXPECT_EQ(four.height() - three.height(), button + 15);
    EXPECT_EQ(four.OptionButtons[3]->objectName(), "MyButton3");
    // The second option's y is the top gap, the first button and one more gap: 15 + button + 15.
    EXPECT_EQ(four.OptionButtons[1]->y(), 15 + button + 15);
    // Chosen stays -1 until an option button is clicked.
    EXPECT_EQ(three.Chosen(), -1);
    four.OptionButtons[2]->click();
    EXPECT_EQ(four.Chosen(), 2);
}

TEST_F(CallWindow, CallTimerCountsConnectedCalls) {
    DialConnected("555");
    ASSERT_EQ(State(), CS::Active);
    // The call timer works from elapsed ticks: 2500 plus 600 makes 3100 ms, shown as 3 whole
    // seconds.
    ticks_ += 2500;
    form_->CallTimerTimer();
    ticks_ += 600;
    form_->CallTimerTimer();
    EXPECT_EQ(Slot(form_->Table().roles.active).duration, 3);
    EXPECT_EQ(form_->CallTimeLabel->text(), Text(5001) + "00:00:03");
}

}  // namespace

namespace {

TEST_F(CallWindow, RingDetectionIsResetWhenTheCallsEnd) {
    // The driver's class key is built from the simulated card's driver value, which the window
    // reads while in device state 2.
    const QString classKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Class\\") +
                             QString::fromLatin1(velk_sim::kDriverValue);
    form_->DeviceStateChanged(2);
    ASSERT_FALSE(form_->DriverClassKey().isEmpty());
    form_->DeviceStateChanged(12);
    // The value 2 is reset to 0 once the calls have ended.
    ASSERT_TRUE(registry::SetDword(classKey, QStringLiteral("QELDriverRingDetect"), 2));
    Ring("555");
    form_->ImButtonHangupClick();
    Pump();
    EXPECT_EQ(registry::GetDword(classKey, QStringLiteral("QELDriverRingDetect")), 0u);
    // Another value is the driver's own and stays.
    ASSERT_TRUE(registry::SetDword(classKey, QStringLiteral("QELDriverRingDetect"), 1));
    Ring("556");
    form_->ImButtonHangupClick();
    Pump();
    EXPECT_EQ(registry::GetDword(classKey, QStringLiteral("QELDriverRingDetect")), 1u);
}

TEST_F(CallWindow, BarsStartFromTheFile) {
    // The file is written with one form, and a second form reads it when it is built.
    const TCall_managerform::VolConfig c{1, 4, 3};
    ASSERT_TRUE(form_->WriteVolConfig(c));
    TCall_managerform second(nullptr);
    EXPECT_EQ(second.MicrophoneTrackBar->value(), 1);
    EXPECT_EQ(second.EarphoneTrackBar->value(), 3) << "the saved earphone level";
}

}  // namespace

namespace {

TEST_F(CallWindow, MemberMenuEndsOrSplitsOneParty) {
    struct Case {
        bool hangup;
        CS next;
        std::size_t callsLeft;
    };
    // Both cases start from a two-party conference; row 1 of the member list is 555, since the
    // list shows 666 first.
    for (const Case c : {Case{true, CS::Active, 1}, Case{false, CS::ActiveHeld, 2}}) {
        SCOPED_TRACE(c.hangup ? "HangupSel" : "HoldItemSel");
        DialConnected("555");
        Ring("666");
        choices_ = {0};
        form_->ImButtonDialClick();
        Pump();
        choices_ = {3};
        form_->ImButtonFucClick();
        Pump();
        ASSERT_EQ(State(), CS::Conference);
        form_->CallListView->setCurrentRow(1);
        // Hanging up the selected member leaves one call active, while splitting it holds the
        // other party and keeps both calls.
        if (c.hangup) form_->HangupSelClick();
        else form_->HoldItemSelClick();
        Pump();
        EXPECT_EQ(State(), c.next);
        EXPECT_EQ(velk_sim::Calls().size(), c.callsLeft);
        // The remaining calls are ended directly and the idle message is delivered by hand, so the
        // next case starts from an idle window.
        ASSERT_EQ(Velk_Hangup(), 0);
        form_->WndProc(UM_CALL_IDLE, 0, 0);
    }
}

TEST_F(CallWindow, HangupWhileDiallingAbortsTheAttempt) {
    velk_sim::HoldNextDial();
    DialConnected("555");
    ASSERT_EQ(State(), CS::Dialling);
    // Hangup during the held dial aborts the attempt at once, and the number is still recorded in
    // list 3.
    form_->ImButtonHangupClick();
    EXPECT_EQ(State(), CS::Idle);
    EXPECT_TRUE(velk_sim::Calls().empty());
    EXPECT_EQ(Numbers(3), std::vector<std::string>{"555"});
    // Nothing left to abort: the box, and nothing changes.
    velk_sim::FailNext("Velk_ATDAbort", VELK_E_NOT_ALLOWED);
    velk_sim::HoldNextDial();
    DialConnected("556");
    form_->ImButtonHangupClick();
    EXPECT_EQ(Boxes(5008), 1);
    EXPECT_EQ(State(), CS::Dialling);
}

}  // namespace

namespace {

TEST_F(CallWindow, TailStoppedDuringItsPauseSendsNothingMore) {
    std::atomic<bool> inPause{false}, release{false};
    // The hook blocks only the 3000 ms pause on the tone thread and spins on atomic flags, so the
    // main thread knows when the thread is inside the pause.
    platform::SetDelayHook([&](int ms) {
        if (ms != 3000) return;
        inPause = true;
        while (!release) std::this_thread::yield();
    });
    DialConnected("123P45");
    while (!inPause) std::this_thread::yield();
    SendSpecialDTMF* thread = form_->DtmfThread();
    ASSERT_NE(thread, nullptr);
    // The call ends while the tone thread is still inside its pause.
    ASSERT_TRUE(velk_sim::Release(-1));
    Pump();
    EXPECT_EQ(State(), CS::Idle);
    // The window drops its pointer to the thread as soon as the call ends; the local copy is kept
    // only to wait for the thread to finish.
    EXPECT_EQ(form_->DtmfThread(), nullptr) << "no reference to a thread that was told to stop";
    // Letting the pause end here shows that the thread sends nothing more and that any update it
    // posts never reaches the display.
    release = true;
    thread->wait(5000);
    Pump();
    EXPECT_EQ(velk_sim::DtmfSent(), "");
    EXPECT_TRUE(form_->Memo1->toPlainText().isEmpty()) << "a stale update reached the display";
    // Restores the hook that records delays into delays_.
    platform::SetDelayHook([this](int ms) { delays_.push_back(ms); });
}

}  // namespace
