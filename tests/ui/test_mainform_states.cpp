// The device state machine driven by the simulated card: the start paths,
// SIM, PIN and PUK, the network lock, card removal, the retry timers, the SIM
// event, calls and connections freezing the background work, the order in
// which windows are told, and states handled inside a state's modal box.
#include "tests/ui/test_mainform_fixture.h"

#include <algorithm>
#include <cstring>

#include "core/allsettings.h"
#include "core/payloads.h"
#include "core/settings_store.h"
#include "sms/domain/bl_sms.h"
#include "velkdev/sim/control_sms.h"
#include "platform/delay.h"
#include "platform/registry.h"
#include "widgets/imagebutton.h"

using Item = TTrayIcon::Item;

// --- start paths ----------------------------------------------------------------

TEST_F(MainformTest, NormalStartReachesReady) {
    // Start() creates the window and runs the machine through to ready in one call; tests that
    // must step in part-way use Create() and Pump() instead. With no lock support, no PIN and a
    // SIM present, the path is 2, 3, 6, 11, 12, and the other tests compare against it.
    TMainform& f = Start();
    EXPECT_EQ(TakeStates(), (States{2, 3, 6, 11, 12}));
    EXPECT_EQ(f.GetDeviceState(), 12);
    EXPECT_TRUE(f.StkButton->isEnabled());
    EXPECT_TRUE(f.Status()->Timer_RSSI->Enabled());
    EXPECT_FALSE(f.Timer_StateRetry->Enabled());
    EXPECT_FALSE(f.Timer_CPMS->Enabled());
    // The image indexes are compared as raw numbers. A failed start or a removed card expects
    // Netcard 0 and Simcard 4, so these values differ from the no-card pictures.
    EXPECT_EQ(f.Status()->Image_Simcard->Index(), 5);
    EXPECT_EQ(f.Status()->Image_Netcard->Index(), 1);
    EXPECT_TRUE(ItemShown(Item::FSettings));
    EXPECT_TRUE(ItemShown(Item::Offline));
    EXPECT_FALSE(ItemShown(Item::Online));
    EXPECT_FALSE(ItemShown(Item::Unlock));
    EXPECT_TRUE(velk_sim::NetcardStarted());
    // The window stays hidden behind the splash until Timer_Start fires.
    EXPECT_TRUE(f.Timer_Start->Enabled());
    EXPECT_EQ(f.Timer_Start->Interval(), 10000);
    EXPECT_FALSE(f.isVisible());
    // A plain start raises no message box of any kind.
    EXPECT_TRUE(boxes_.empty());
}

// The settings are saved and then the record in memory is zeroed. The values the card receives
// during Start() can therefore only come from reading the saved settings back.
TEST_F(MainformTest, StoredSmsSettingsReachTheCardAtStart) {
    // ResetAllSettings is expected to return false here, while SaveAllSettings below reports
    // success as 0.
    ASSERT_FALSE(ResetAllSettings());
    AllSettings& a = AllSettingsRecord();
    std::strcpy(a.smsCentre, "+8613800100500");
    // Copying 2 bytes takes the digit and its terminating null into the fixed-size field.
    std::memcpy(a.smsValidity, "2", 2);
    std::memcpy(a.smsReport, "0", 2);
    a.smsStore = '2';
    ASSERT_EQ(SaveAllSettings(), 0);
    std::memset(&a, 0, sizeof a);
    Start();
    const _VELK_SMS_CONFIG c = velk_sim::GetSmsConfig();
    EXPECT_STREQ(c.centre, "+8613800100500");
    EXPECT_EQ(c.validity, '2');
    // The stored report flag "0" reaches the card as statusReport 1, so this field is not passed
    // through as written.
    EXPECT_EQ(c.statusReport, 1);
    EXPECT_EQ(c.store, '2');
}

// Each row gives the interval in milliseconds and whether the timer runs right after Create(),
// before any event is pumped.
TEST_F(MainformTest, TimersHaveTheirIntervalsAndStartStopped) {
    TMainform& f = Create();
    struct Case {
        TTimer* t;
        int interval;
        bool running;
    } cases[] = {{f.Timer_StateRetry, 5000, false},   {f.SimBusyTimer, 3000, false}, {f.Timer_CPMS, 10000, false},
                 {f.GetCardSettingsTimer, 3000, false}, {f.Timer_Start, 10000, true},
                 {f.RefreshTimer, 5000, true}};
    for (const Case& c : cases) {
        // The timer's object name goes into the failure message, so a failing row names its timer.
        EXPECT_EQ(c.t->Interval(), c.interval) << c.t->objectName().toStdString();
        EXPECT_EQ(c.t->Enabled(), c.running) << c.t->objectName().toStdString();
    }
}

// With the lock supported, state 13 is inserted between the SIM check (6) and the storage check
// (11).
TEST_F(MainformTest, WithTheLockSupportedTheLockIsCheckedBeforeTheNetwork) {
    velk_sim::SetLockSupported(true);
    TMainform& f = Start();
    EXPECT_EQ(TakeStates(), (States{2, 3, 6, 13, 11, 12}));
    EXPECT_EQ(f.LockSupported(), 1);
}

// A card powered on offline goes 3 to 7, is turned on, and then starts again from 3. With the lock
// supported, 14 comes before 7, and 13 again comes before 11.
TEST_F(MainformTest, OfflineAtStartBringsTheCardOnlineByItself) {
    struct Case {
        bool lock;
        States path;
    } cases[] = {{false, {2, 3, 7, 3, 6, 11, 12}}, {true, {2, 3, 14, 7, 3, 6, 13, 11, 12}}};
    for (const Case& c : cases) {
        velk_sim::SetLockSupported(c.lock);
        velk_sim::SetPowerOnMode(VELK_MODE_OFFLINE);
        Start();
        EXPECT_EQ(TakeStates(), c.path) << "lock " << c.lock;
        // State 7 entered from 3 only turns the card on: no offline display.
        EXPECT_FALSE(ItemShown(Item::Online));
        // Destroying the window lets the next row's Start() begin from a fresh machine.
        form_.reset();
    }
}

TEST_F(MainformTest, FailedStartPostsNoCard) {
    // The library creation fails, so only state 1 is posted and the status pictures and tray icon
    // are the no-card ones.
    BL_FailNextCreate();
    TMainform& f = Start();
    EXPECT_EQ(TakeStates(), (States{1}));
    EXPECT_EQ(f.Status()->Image_Netcard->Index(), 0);
    EXPECT_EQ(f.Status()->Image_Simcard->Index(), 4);
    EXPECT_EQ(Tray().IconIndex(), 0);
    // The cast puts the failing item's number into the message, because Item has no printer.
    for (Item i : {Item::PowerOff, Item::Offline, Item::Online, Item::N1, Item::FSettings, Item::Unlock})
        EXPECT_FALSE(ItemShown(i)) << static_cast<int>(i);
    EXPECT_FALSE(f.StkButton->isEnabled());
}

// Two echo failures are queued. The Pump() at start uses the first one, the first retry tick uses
// the second, and the second tick gets an answer. Only then does the machine go on and the
// five-second retry timer stop.
TEST_F(MainformTest, CardThatDoesNotAnswerIsRetriedEveryFiveSeconds) {
    Create();
    velk_sim::FailNext("Velk_Echo", 1);
    velk_sim::FailNext("Velk_Echo", 1);
    Pump();
    EXPECT_EQ(TakeStates(), (States{2}));
    EXPECT_TRUE(form_->Timer_StateRetry->Enabled());
    form_->Timer_StateRetry->Fire();  // still silent: the state stays 2
    Pump();
    EXPECT_TRUE(TakeStates().empty());
    EXPECT_TRUE(form_->Timer_StateRetry->Enabled());
    form_->Timer_StateRetry->Fire();
    Pump();
    EXPECT_FALSE(form_->Timer_StateRetry->Enabled());
    EXPECT_EQ(TakeStates(), (States{3, 6, 11, 12}));
}

// --- SIM and PIN --------------------------------------------------------------

TEST_F(MainformTest, UnusableSimLeadsToState4) {
    Create();
    // With the SIM absent, the check in 6 leads to 4 instead of 11. Only the power-off item is
    // shown, and there is no network service.
    velk_sim::SetSimPresent(false);
    Pump();
    EXPECT_EQ(TakeStates(), (States{2, 3, 6, 4}));
    EXPECT_EQ(Tray().IconIndex(), 4);
    EXPECT_EQ(form_->Status()->Image_Simcard->Index(), 4);
    EXPECT_TRUE(ItemShown(Item::PowerOff));
    EXPECT_FALSE(ItemShown(Item::Offline));
    EXPECT_FALSE(ItemShown(Item::Online));
    EXPECT_EQ(form_->HasNetworkService(), 0);
}

TEST_F(MainformTest, BusySimIsReadAgainAtMostFiveTimes) {
    Create();
    // A single busy answer in state 6 starts SimBusyTimer rather than failing the check.
    velk_sim::FailNext("Velk_GetPinState", VELK_E_SIM_BUSY);
    Pump();
    EXPECT_EQ(TakeStates(), (States{2, 3, 6}));
    ASSERT_TRUE(form_->SimBusyTimer->Enabled());
    EXPECT_EQ(form_->SimBusyTimer->Interval(), 3000);
    for (int i = 0; i < 5; ++i) velk_sim::FailNext("Velk_GetPinState", VELK_E_SIM_BUSY);
    // Five more busy answers are queued, one for each tick, so the try counter climbs 1 through 5.
    for (int i = 1; i <= 5; ++i) {
        form_->SimBusyTimer->Fire();
        EXPECT_EQ(form_->SimBusyTries(), i);
    }
    form_->SimBusyTimer->Fire();  // the sixth tick gives up
    EXPECT_FALSE(form_->SimBusyTimer->Enabled());
    EXPECT_EQ(form_->SimBusyTries(), 0);
    Pump();
    // Giving up leaves the machine in 6, even though the card would now answer, so the sixth tick
    // does not read the SIM again.
    EXPECT_EQ(form_->GetDeviceState(), 6);
}

TEST_F(MainformTest, BusySimThatOpensGoesOnToTheNetwork) {
    Create();
    velk_sim::FailNext("Velk_GetPinState", VELK_E_SIM_BUSY);
    Pump();
    TakeStates();
    call_.state = callseam::kDialling;  // nothing is read while a call is dialled
    form_->SimBusyTimer->Fire();
    // A tick while a call is being dialled is not counted against the five tries, and the timer
    // keeps running for the next tick.
    EXPECT_EQ(form_->SimBusyTries(), 0);
    EXPECT_TRUE(form_->SimBusyTimer->Enabled());
    call_.state = 0;
    form_->SimBusyTimer->Fire();
    EXPECT_FALSE(form_->SimBusyTimer->Enabled());
    Pump();
    // Once the call state is back to 0, the next tick reads the open SIM, stops the timer and lets
    // the machine go on to 11 and 12.
    EXPECT_EQ(TakeStates(), (States{11, 12}));
}

TEST_F(MainformTest, BusySimWithALockCheckIsNotSentBackOnceReady) {
    velk_sim::SetLockSupported(true);
    Create();
    velk_sim::FailNext("Velk_GetPinState", VELK_E_SIM_BUSY);
    Pump();
    TakeStates();
    form_->SimBusyTimer->Fire();
    Pump();
    EXPECT_EQ(TakeStates(), (States{13, 11, 12}));
    // With a lock check the timer keeps running after posting 13; once the
    // machine is ready a tick stops it instead of sending it back to 13.
    EXPECT_TRUE(form_->SimBusyTimer->Enabled());
    EXPECT_EQ(form_->SimBusyTries(), 1);
    form_->SimBusyTimer->Fire();
    Pump();
    EXPECT_TRUE(TakeStates().empty());
    EXPECT_FALSE(form_->SimBusyTimer->Enabled());
    EXPECT_EQ(form_->SimBusyTries(), 0);
    // State 11's actions ran exactly once, so the late tick did not restart the path through 13
    // and 11.
    EXPECT_EQ(form_->ActionsRun(11), 1);
}

TEST_F(MainformTest, PinRequestShowsTheWindowAndTheDialog) {
    Create();
    velk_sim::RequirePin("1234", "12345678");
    Pump();
    EXPECT_EQ(TakeStates(), (States{2, 3, 6, 8}));
    // The splash timer is overtaken: the window is shown at once.
    EXPECT_FALSE(form_->Timer_Start->Enabled());
    EXPECT_TRUE(form_->isVisible());
    // Dialogs().Pin() is non-null only while a PIN dialog is open; the later tests check that it
    // returns to nullptr.
    TPasswordDlg* pin = form_->Dialogs().Pin();
    ASSERT_NE(pin, nullptr);
    // The dialog opens in start-PIN mode with the SIM's full count of three attempts.
    EXPECT_EQ(pin->Mode(), TPasswordDlg::kStartPin);
    EXPECT_EQ(pin->AttemptsLeft(), 3);
    EXPECT_TRUE(ItemShown(Item::PowerOff));
    EXPECT_FALSE(ItemShown(Item::Offline));
    EXPECT_FALSE(ItemShown(Item::FSettings));
}

TEST_F(MainformTest, WrongPinAsksAgainThenTheRightOneOpensTheSim) {
    Create();
    velk_sim::RequirePin("1234", "12345678");
    Pump();
    TakeStates();
    form_->Dialogs().Pin()->Edit_Password1->setText(QStringLiteral("1111"));
    form_->Dialogs().Pin()->ImButton_OKClick();
    Pump();
    // The wrong PIN shows text 1025 once. The check reruns (6) and asks again (8), with one
    // attempt fewer.
    EXPECT_EQ(BoxesWith(1025), 1);
    EXPECT_EQ(TakeStates(), (States{6, 8}));
    ASSERT_NE(form_->Dialogs().Pin(), nullptr);
    EXPECT_EQ(form_->Dialogs().Pin()->AttemptsLeft(), 2);
    form_->Dialogs().Pin()->Edit_Password1->setText(QStringLiteral("1234"));
    form_->Dialogs().Pin()->ImButton_OKClick();
    Pump();
    // The right PIN reruns the check and the normal path follows, and the PIN dialog is freed.
    EXPECT_EQ(TakeStates(), (States{6, 11, 12}));
    EXPECT_EQ(form_->Dialogs().Pin(), nullptr);
}

TEST_F(MainformTest, ThirdWrongPinBlocksAndThePukWithANewPinOpensTheSim) {
    Create();
    velk_sim::RequirePin("1234", "12345678");
    Pump();
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(form_->Dialogs().Pin(), nullptr) << i;
        form_->Dialogs().Pin()->Edit_Password1->setText(QStringLiteral("9999"));
        form_->Dialogs().Pin()->ImButton_OKClick();
        Pump();
    }
    // The first two wrong PINs show 1025. The third shows 1034 instead and moves to 9, where a PUK
    // dialog and a new-PIN dialog are both open.
    EXPECT_EQ(BoxesWith(1025), 2);
    EXPECT_EQ(BoxesWith(1034), 1);
    EXPECT_EQ(form_->GetDeviceState(), 9);
    TPasswordDlg* puk = form_->Dialogs().Puk();
    ASSERT_NE(puk, nullptr);
    ASSERT_NE(form_->Dialogs().NewPin(), nullptr);
    EXPECT_EQ(puk->Mode(), TPasswordDlg::kStartPuk);
    EXPECT_EQ(form_->Dialogs().NewPin()->Mode(), TPasswordDlg::kNewPin);

    // A wrong PUK: told, and asked again.
    modalAnswer_ = [](QDialog* d) {
        auto* dlg = static_cast<TPasswordDlg*>(d);
        dlg->Edit_Password1->setText(QStringLiteral("4321"));
        dlg->Edit_Password2->setText(QStringLiteral("4321"));
        return int(QDialog::Accepted);
    };
    puk->Edit_Password1->setText(QStringLiteral("11111111"));
    puk->ImButton_OKClick();
    Pump();
    // A wrong PUK shows 1026 once and leaves the machine in 9 with the PUK dialog still open.
    EXPECT_EQ(BoxesWith(1026), 1);
    EXPECT_EQ(form_->GetDeviceState(), 9);
    TakeStates();
    form_->Dialogs().Puk()->Edit_Password1->setText(QStringLiteral("12345678"));
    form_->Dialogs().Puk()->ImButton_OKClick();
    Pump();
    // The right PUK with the confirmed new PIN reruns the check to ready and frees both dialogs.
    EXPECT_EQ(TakeStates(), (States{6, 11, 12}));
    EXPECT_EQ(velk_sim::GetPin(), "4321");
    EXPECT_EQ(form_->Dialogs().Puk(), nullptr);
    EXPECT_EQ(form_->Dialogs().NewPin(), nullptr);
}

TEST_F(MainformTest, ACodeTheCardCallsMalformedIsToldAndAskedAgain) {
    for (bool puk : {false, true}) {
        Create();
        velk_sim::RequirePin("1234", "12345678");
        Pump();
        if (puk) {
            // Posting 9 opens the PUK path directly, without spending three PIN attempts.
            PostState(9);
            modalAnswer_ = [](QDialog* d) {
                auto* dlg = static_cast<TPasswordDlg*>(d);
                dlg->Edit_Password1->setText(QStringLiteral("4321"));
                dlg->Edit_Password2->setText(QStringLiteral("4321"));
                return int(QDialog::Accepted);
            };
        }
        TPasswordDlg* dlg = puk ? form_->Dialogs().Puk() : form_->Dialogs().Pin();
        ASSERT_NE(dlg, nullptr) << puk;
        const velk_sim::PinCounters before = velk_sim::GetPinCounters();
        TakeStates();
        // The card rejects the next code with a bad-argument error, as if the code were malformed.
        velk_sim::FailNext("Velk_SetPin", VELK_E_BAD_ARGUMENT);
        dlg->Edit_Password1->setText(puk ? QStringLiteral("12345678") : QStringLiteral("1234"));
        dlg->ImButton_OKClick();
        Pump();
        EXPECT_EQ(BoxesWith(1175), 1) << puk;
        const States s = TakeStates();
        ASSERT_FALSE(s.empty()) << puk;
        EXPECT_EQ(s.front(), 6) << puk << ": the check runs again";
        // The SIM still wants its PIN: the PIN dialog asks again.
        EXPECT_EQ(form_->GetDeviceState(), 8) << puk;
        EXPECT_NE(form_->Dialogs().Pin(), nullptr) << puk;
        // The attempt counters are unchanged, so a rejected format costs the user no attempt.
        EXPECT_EQ(velk_sim::GetPinCounters().pinLeft, before.pinLeft) << puk;
        EXPECT_EQ(velk_sim::GetPinCounters().pukLeft, before.pukLeft) << puk;
        // Before the PUK pass, the window is destroyed, boxes and the modal answer are cleared,
        // the scenario is reset and instant timing is set again, so both passes start alike.
        form_.reset();
        boxes_.clear();
        modalAnswer_ = nullptr;
        velk_sim::ResetScenario();
        velk_sim::SetInstantTiming(true);
    }
}

TEST_F(MainformTest, RefusedCodesLeaveTheSimLocked) {
    struct Case {
        const char* name;
        bool puk;
        // In the third row no modalAnswer_ is set, so the new-PIN dialog that follows the PUK is
        // not confirmed.
        bool cancelDialog;  // else: the new-PIN dialog is not confirmed
    } cases[] = {{"PIN cancelled", false, true}, {"PUK cancelled", true, true}, {"new PIN not confirmed", true, false}};
    for (const Case& c : cases) {
        Create();
        velk_sim::RequirePin("1234", "12345678");
        Pump();
        if (c.puk) {
            PostState(9);
            ASSERT_NE(form_->Dialogs().Puk(), nullptr) << c.name;
        }
        TakeStates();
        TPasswordDlg* dlg = c.puk ? form_->Dialogs().Puk() : form_->Dialogs().Pin();
        if (c.cancelDialog) {
            dlg->ImButton_CancelClick();
        } else {
            dlg->Edit_Password1->setText(QStringLiteral("12345678"));
            dlg->ImButton_OKClick();
        }
        Pump();
        // Each refusal posts only 10: the SIM stays locked, both pictures switch to index 9, and
        // no PIN or PUK dialog is left open.
        EXPECT_EQ(TakeStates(), (States{10})) << c.name;
        EXPECT_EQ(form_->Status()->Image_Simcard->Index(), 9) << c.name;
        EXPECT_EQ(Tray().IconIndex(), 9) << c.name;
        EXPECT_EQ(form_->Dialogs().Pin(), nullptr);
        EXPECT_EQ(form_->Dialogs().Puk(), nullptr);
        form_.reset();
    }
}

TEST_F(MainformTest, PinStateAgainReplacesTheOpenDialog) {
    Create();
    velk_sim::RequirePin("1234", "12345678");
    Pump();
    QPointer<TPasswordDlg> first = form_->Dialogs().Pin();
    ASSERT_TRUE(first);
    // Posting 6 while the PIN dialog is up reruns the check, which asks for the PIN again.
    PostState(6);  // the check runs again and asks again
    EXPECT_EQ(form_->GetDeviceState(), 8);
    // The QPointer turns null when the first dialog is deleted, so the new request replaced the
    // old dialog and did not stack a second one.
    EXPECT_FALSE(first) << "the old dialog is freed";
    int dialogs = 0;
    // Counting top-level TPasswordDlg widgets shows that exactly one dialog is open afterwards.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TPasswordDlg*>(w)) ++dialogs;
    EXPECT_EQ(dialogs, 1);
}

TEST_F(MainformTest, StrayPinMessagesChangeNothing) {
    Start();
    TakeStates();
    // PIN and PUK messages with no dialog waiting for them are ignored: nothing is posted and the
    // machine stays ready.
    Post(UM_PIN_ENTERED, 100);  // no dialog asked for a PIN
    Post(UM_PIN_ENTERED, 101);
    Post(UM_PUK_ENTERED, 104);
    Post(UM_PUK_ENTERED, 105);
    EXPECT_TRUE(TakeStates().empty());
    EXPECT_EQ(form_->GetDeviceState(), 12);
}

// --- network lock --------------------------------------------------------------

TEST_F(MainformTest, LockStatusesLeadToTheirStates) {
    struct Case {
        std::uint8_t mode;
        std::uint8_t status;
        States path;
        int unlockRuns;
    } cases[] = {
        {VELK_MODE_ONLINE, 2, {2, 3, 6, 13, 16}, 1},
        {VELK_MODE_ONLINE, 3, {2, 3, 6, 13, 17, 16}, 1},
        {VELK_MODE_ONLINE, 4, {2, 3, 6, 13, 18, 16}, 1},
        {VELK_MODE_ONLINE, 6, {2, 3, 6, 13, 22, 4}, 0},
        {VELK_MODE_OFFLINE, 2, {2, 3, 14, 19}, 1},
        {VELK_MODE_OFFLINE, 3, {2, 3, 14, 20, 19}, 1},
        {VELK_MODE_OFFLINE, 4, {2, 3, 14, 21, 19}, 1},
        {VELK_MODE_OFFLINE, 5, {2, 3, 14, 7, 3, 6, 13, 15}, 0},
    };
    for (const Case& c : cases) {
        velk_sim::SetLockSupported(true);
        velk_sim::SetPowerOnMode(c.mode);
        Create();
        velk_sim::SetLock(c.status, "1234567890123456");
        unlockAnswer_ = [] { return 0; };  // the library call failed: nothing posted
        Pump();
        States got = TakeStates();
        // Only the first states are compared; what the machine posts after the unlock window
        // reports failure is not part of this table.
        got.resize(std::min(got.size(), c.path.size()));
        EXPECT_EQ(got, c.path) << "mode " << int(c.mode) << " status " << int(c.status);
        EXPECT_EQ(static_cast<int>(unlockRuns_.size()), c.unlockRuns);
        // Each unlock run records a flag, and the flag must match whether the card was powered on
        // online, so the offline rows record false.
        if (!unlockRuns_.empty()) EXPECT_EQ(unlockRuns_.front(), c.mode == VELK_MODE_ONLINE);
        unlockRuns_.clear();
        form_.reset();
    }
}

// Lock status 5 makes 13 lead to 15, which waits 3000 ms through the delay hook and then asks
// again.
TEST_F(MainformTest, UnknownLockStatusIsAskedAgainEveryThreeSeconds) {
    velk_sim::SetLockSupported(true);
    std::vector<int> delays;
    // The card learns its lock while the second wait runs.
    platform::SetDelayHook([&](int ms) {
        delays.push_back(ms);
        // On the second wait the card reports status 1, so the third 13 goes on to 11 and 12. The
        // path has three 13s and the hook sees two waits.
        if (delays.size() == 2) velk_sim::SetLock(1, "");
    });
    Create();
    velk_sim::SetLock(5, "");
    Pump();
    EXPECT_EQ(TakeStates(), (States{2, 3, 6, 13, 15, 13, 15, 13, 11, 12}));
    EXPECT_EQ(delays, (std::vector<int>{3000, 3000}));
}

TEST_F(MainformTest, CardGoneDuringTheLockWaitLeavesNoCard) {
    velk_sim::SetLockSupported(true);
    struct Case {
        const char* what;
        std::function<void()> during;   // handled inside the wait
    } cases[] = {
        {"card removed",
         [this] {
             velk_sim::RemoveCard();
             // The removal is delivered synchronously, inside the wait, just as the hook returns
             // to the lock check.
             SendMessage(form_->Handle(), UM_DEVICE_STATE, 1, 0);
         }},
        {"system suspended", [this] { SendMessage(form_->Handle(), 536, 4, 0); }},
    };
    for (const Case& c : cases) {
        // The once flag makes the case's action run only on the first wait, even if the machine
        // waited again.
        bool once = false;
        platform::SetDelayHook([&](int) {
            if (once) return;
            once = true;
            c.during();
        });
        Create();
        velk_sim::SetLock(5, "");
        Pump();
        const States s = TakeStates();
        EXPECT_EQ(form_->GetDeviceState(), 1) << c.what;
        // After the wait, 13 was posted only once, so the machine did not go back to the lock
        // after the card was lost.
        EXPECT_EQ(std::count(s.begin(), s.end(), 13), 1) << c.what << ": the lock was asked again after the wait";
        EXPECT_EQ(form_->Status()->Image_Netcard->Index(), 0) << c.what;
        form_.reset();
        // The delay hook is cleared before the next Create(), so the previous row's action cannot
        // fire again. The scenario reset is followed by setting the timing and lock support back
        // to this test's start.
        platform::SetDelayHook({});
        velk_sim::ResetScenario();
        velk_sim::SetInstantTiming(true);
        velk_sim::SetLockSupported(true);
    }
}

TEST_F(MainformTest, FactoryItemStaysOffWithoutARestore) {
    // Without a restore the factory-settings item is shown but stays disabled, even with data and
    // call idle and the tray commands enabled.
    restoreAvailable_ = false;
    TMainform& f = Start();
    ASSERT_EQ(f.GetDeviceState(), 12);
    Post(UM_DATA_STATE, 0);
    Post(UM_CALL_STATE, 0);
    f.EnableTrayCommands();
    EXPECT_TRUE(ItemShown(Item::FSettings));
    EXPECT_FALSE(Tray().ItemEnabled(Item::FSettings));
}

TEST_F(MainformTest, UnlockWindowResultsDriveTheMachine) {
    velk_sim::SetLockSupported(true);
    Create();
    velk_sim::SetLock(2, "1234567890123456");
    // Unlocked: the window's outcome posts 13, the card is open now.
    unlockAnswer_ = [] {
        velk_sim::SetLock(1, "");
        return 13;
    };
    Pump();
    EXPECT_EQ(TakeStates(), (States{2, 3, 6, 13, 16, 13, 11, 12}));
    EXPECT_TRUE(form_->isEnabled());
    // While the window is up only the first separator is left in the menu.
    form_.reset();
    Create();
    velk_sim::SetLock(2, "1234567890123456");
    std::vector<bool> shownDuring;
    // The values are recorded while the unlock window runs: all six items hidden, only N1 shown,
    // and the form disabled.
    unlockAnswer_ = [&] {
        for (Item i : {Item::Unlock, Item::PowerOff, Item::Offline, Item::Online, Item::About, Item::Exit})
            shownDuring.push_back(ItemShown(i));
        shownDuring.push_back(ItemShown(Item::N1));
        shownDuring.push_back(form_->isEnabled());
        return 22;  // cancelled
    };
    Pump();
    EXPECT_EQ(shownDuring, (std::vector<bool>{false, false, false, false, false, false, true, false}));
    EXPECT_EQ(TakeStates(), (States{2, 3, 6, 13, 16, 22, 4}));
    // A cancelled window (22) shows 1154 once and goes on to 4; afterwards the items hidden during
    // the window are shown again.
    EXPECT_EQ(BoxesWith(1154), 1);
    for (Item i : {Item::Unlock, Item::PowerOff, Item::About, Item::Exit}) EXPECT_TRUE(ItemShown(i));
}

// --- card removal and insertion ------------------------------------------------

TEST_F(MainformTest, CardRemovalLeadsToNoCardFromAnyState) {
    struct Case {
        const char* name;
        std::function<void(MainformTest&)> reach;
        int state;
    } cases[] = {
        {"silent card", [](MainformTest& t) { for (int i = 0; i < 3; ++i) velk_sim::FailNext("Velk_Echo", 1); t.Pump(); }, 2},
        {"busy SIM", [](MainformTest& t) { velk_sim::FailNext("Velk_GetPinState", VELK_E_SIM_BUSY); t.Pump(); }, 6},
        {"storage not ready", [](MainformTest& t) { velk_sim::FailNext("Velk_TestSimState", VELK_E_SIM_NOT_READY); t.Pump(); }, 11},
        {"offline", [](MainformTest& t) { t.Pump(); t.form_->Menu_OfflineClick(); t.Pump(); }, 7},
        {"ready", [](MainformTest& t) { t.Pump(); }, 12},
        // Last: the SIM keeps asking for its PIN from here on (the card's memory).
        {"PIN", [](MainformTest& t) { velk_sim::RequirePin("1234", "12345678"); t.Pump(); }, 8},
        {"PUK", [](MainformTest& t) { velk_sim::RequirePin("1234", "12345678"); t.Pump(); t.PostState(9); }, 9},
        {"SIM locked", [](MainformTest& t) { velk_sim::RequirePin("1234", "12345678"); t.Pump(); t.form_->Dialogs().Pin()->ImButton_CancelClick(); t.Pump(); }, 10},
    };
    for (const Case& c : cases) {
        Create();
        c.reach(*this);
        // The ASSERT stops the test if a reach lambda did not land in its intended state, so a
        // removal is never tested from the wrong state.
        ASSERT_EQ(form_->GetDeviceState(), c.state) << c.name;
        velk_sim::RemoveCard();
        Pump();
        EXPECT_EQ(form_->GetDeviceState(), 1) << c.name;
        EXPECT_FALSE(form_->Timer_StateRetry->Enabled()) << c.name;
        EXPECT_EQ(form_->Status()->Image_Netcard->Index(), 0) << c.name;
        EXPECT_EQ(Tray().IconIndex(), 0) << c.name;
        EXPECT_FALSE(form_->StkButton->isEnabled()) << c.name;
        EXPECT_EQ(form_->Status()->Label_NetWorkType->text(), QStringLiteral("No Service")) << c.name;
        form_.reset();
        // The silent-card row queues three echo failures, and only part of them is used while
        // reaching 2. The leftovers are dropped so the next row does not inherit them.
        velk_sim::ClearFailures();
        boxes_.clear();
    }
}

TEST_F(MainformTest, CardInsertedAgainStartsOver) {
    Start();
    velk_sim::RemoveCard();
    Pump();
    TakeStates();
    velk_sim::InsertCard();
    Pump();
    // Reinserting the card restarts the whole path from 2, the same as a fresh start.
    EXPECT_EQ(TakeStates(), (States{2, 3, 6, 11, 12}));
}

TEST_F(MainformTest, NoCardRunsEachTimeReadyOnlyOnce) {
    TMainform& f = Start();
    PostState(1);
    PostState(1);
    // Each post of 1 runs the no-card actions again, so two posts count 2.
    EXPECT_EQ(f.ActionsRun(1), 2);
    TakeStates();
    velk_sim::InsertCard();  // the card never left: nothing happens
    Pump();
    // Posting 2 restarts the path, so ready's actions run a second time (one from Start() and one
    // here).
    PostState(2);
    Pump();
    EXPECT_EQ(f.GetDeviceState(), 12);
    EXPECT_EQ(f.ActionsRun(12), 2);
    // 12 again: no action, the STK button is set from the stored state.
    f.StkButton->setEnabled(false);
    PostState(12);
    // A repeated 12 runs no actions, yet the STK button is enabled again from the stored state.
    EXPECT_EQ(f.ActionsRun(12), 2);
    EXPECT_TRUE(f.StkButton->isEnabled());
}

// --- SIM storage -------------------------------------------------------------------

TEST_F(MainformTest, StorageNotReadyIsPolledUntilReady) {
    Create();
    // A not-ready storage holds the machine in 11 and starts Timer_CPMS.
    velk_sim::FailNext("Velk_TestSimState", VELK_E_SIM_NOT_READY);
    Pump();
    EXPECT_EQ(form_->GetDeviceState(), 11);
    ASSERT_TRUE(form_->Timer_CPMS->Enabled());
    velk_sim::FailNext("Velk_TestSimState", VELK_E_SIM_NOT_READY);
    // One more not-ready answer: the tick keeps the state at 11 and the timer running.
    form_->Timer_CPMS->Fire();
    Pump();
    EXPECT_EQ(form_->GetDeviceState(), 11);
    EXPECT_TRUE(form_->Timer_CPMS->Enabled());
    form_->Timer_CPMS->Fire();
    Pump();
    // The first ready answer moves to 12 and stops the poll.
    EXPECT_EQ(form_->GetDeviceState(), 12);
    EXPECT_FALSE(form_->Timer_CPMS->Enabled());
}

TEST_F(MainformTest, SimEventInState11MovesToReady) {
    struct Case {
        WPARAM event;
        int call;
        int after;
    } cases[] = {{2, 0, 12}, {1, 0, 11}, {2, 1, 11}, {2, 6, 11}, {2, 15, 11}};
    for (const Case& c : cases) {
        Create();
        velk_sim::FailNext("Velk_TestSimState", VELK_E_SIM_NOT_READY);
        Pump();
        ASSERT_EQ(form_->GetDeviceState(), 11);
        // call_.state is set directly, with no call-state message, so nothing freezes the poll.
        // Timer_CPMS stays on exactly when the state stays 11.
        call_.state = c.call;
        Post(UM_SIM_EVENT, c.event);
        EXPECT_EQ(form_->GetDeviceState(), c.after) << "event " << c.event << " call " << c.call;
        EXPECT_EQ(form_->Timer_CPMS->Enabled(), c.after == 11);
        call_.state = 0;
        form_.reset();
    }
}

TEST_F(MainformTest, SimEventOutsideState11ChangesNothing) {
    Start();
    TakeStates();
    // Outside state 11 the SIM event is ignored, even the event that moves 11 to ready.
    Post(UM_SIM_EVENT, 2);
    EXPECT_TRUE(TakeStates().empty());
}

TEST_F(MainformTest, CardLimitsAreRetriedAndTheListsToldWhenKnown) {
    std::vector<std::string> log;
    FakeListener sms("TFrmSmsMain", &log), pb("TFrmContacts", &log);
    Create();
    // Two failed field-size reads still let the machine reach 12; the poll timer for the card
    // limits keeps running after ready.
    for (int i = 0; i < 2; ++i) velk_sim::FailNext("Velk_GetFieldSizes", 1);
    Pump();
    EXPECT_EQ(form_->GetDeviceState(), 12);
    ASSERT_TRUE(form_->GetCardSettingsTimer->Enabled());
    log.clear();
    velk_sim::FailNext("Velk_GetFieldSizes", 1);
    form_->GetCardSettingsTimer->Fire();
    // A failed tick keeps the timer running and tells no window.
    EXPECT_TRUE(form_->GetCardSettingsTimer->Enabled());
    EXPECT_TRUE(log.empty());
    form_->GetCardSettingsTimer->Fire();
    EXPECT_FALSE(form_->GetCardSettingsTimer->Enabled());
    // The first successful read stops the timer and tells the SMS window and then the contacts
    // window, in that order, with state 12.
    EXPECT_EQ(log, (std::vector<std::string>{"TFrmSmsMain:12", "TFrmContacts:12"}));
    // Outside state 12 a tick only stops the timer.
    form_->GetCardSettingsTimer->SetEnabled(true);
    // Once the machine has left 12, a tick stops the timer without reading anything or telling
    // anyone.
    PostState(1);
    log.clear();
    form_->GetCardSettingsTimer->Fire();
    EXPECT_FALSE(form_->GetCardSettingsTimer->Enabled());
    EXPECT_TRUE(log.empty());
}

// --- notification ------------------------------------------------------------------

TEST_F(MainformTest, WindowsAreToldEachStateInTheirOrder) {
    std::vector<std::string> log;
    std::vector<std::unique_ptr<FakeListener>> listeners;
    // Registered in reverse to show that the order is the machine's own.
    for (auto it = std::rbegin(kDeviceStateListeners); it != std::rend(kDeviceStateListeners); ++it)
        listeners.push_back(std::make_unique<FakeListener>(*it, &log));
    Create();
    Pump();
    std::vector<std::string> ready;
    for (const std::string& s : log)
        if (s.size() > 3 && s.compare(s.size() - 3, 3, ":12") == 0) ready.push_back(s.substr(0, s.size() - 3));
    std::vector<std::string> expected(std::begin(kDeviceStateListeners), std::end(kDeviceStateListeners));
    EXPECT_EQ(ready, expected);
    // Every listener is told each of the five states of the normal path, so the log holds five
    // entries per listener.
    EXPECT_EQ(log.size(), 5 * expected.size());  // 2, 3, 6, 11, 12
}

TEST_F(MainformTest, UnlockStatesAreNotAnnounced) {
    std::vector<std::string> log;
    FakeListener menu("TSetMenuForm", &log);
    velk_sim::SetLockSupported(true);
    Create();
    // Status 3 passes through 17 and 16 to the unlock window, which here returns 22 and leads to
    // 4.
    velk_sim::SetLock(3, "1234567890123456");
    unlockAnswer_ = [] { return 22; };
    Pump();
    // Only 2, 3, 6, 13 and 4 reach the listener; 17, 16 and 22 are handled without being
    // announced.
    EXPECT_EQ(log, (std::vector<std::string>{"TSetMenuForm:2", "TSetMenuForm:3", "TSetMenuForm:6", "TSetMenuForm:13",
                                             "TSetMenuForm:4"}));
}

// --- states handled inside a modal box --------------------------------------------

TEST_F(MainformTest, StateHandledDuringAModalBoxIsNotOverwritten) {
    struct Case {
        const char* name;
        bool failProfile;        // state 12 warns about "defaultcfg.ran"
        std::uint8_t lockStatus; // 0: no lock check; 2: unlock window; 6: lock refused
    } cases[] = {{"ready: defaultcfg.ran warning", true, 0}, {"unlock window", false, 2}, {"lock refused", false, 6}};
    for (const Case& c : cases) {
        velk_sim::SetLockSupported(c.lockStatus != 0);
        Create();
        if (c.failProfile) form_->DefaultModemPara = [](TMainform::ModemPara*) -> std::optional<bool> { return false; };
        if (c.lockStatus) velk_sim::SetLock(c.lockStatus, "1234567890123456");
        // The card goes while the box or window is up; its nested loop
        // handles the no-card state.
        auto cardGone = [this] { SendMessage(form_->Handle(), UM_DEVICE_STATE, 1, 0); };
        // The responder records each box and reports the card gone from inside it, while the box
        // is still up, and then returns 1.
        messagebox::SetResponder([&](const messagebox::Shown& s) {
            boxes_.push_back(s);
            cardGone();
            return 1;
        });
        // The unlock window also reports the card gone before returning 13, so the 13 comes back
        // after the machine has already handled state 1.
        unlockAnswer_ = [&] {
            cardGone();
            return 13;
        };
        Pump();
        EXPECT_EQ(form_->GetDeviceState(), 1) << c.name;
        const States s = TakeStates();
        ASSERT_FALSE(s.empty()) << c.name;
        // The last posted state is still 1, so no step after the box or window resumed the
        // interrupted path.
        EXPECT_EQ(s.back(), 1) << c.name;
        EXPECT_EQ(std::count(s.begin(), s.end(), 4), 0) << c.name << ": the refused lock posted on";
        // Neither the card-limit poll nor the STK button, both set up by ready, are left on after
        // the card went away.
        EXPECT_FALSE(form_->GetCardSettingsTimer->Enabled()) << c.name;
        EXPECT_FALSE(form_->StkButton->isEnabled()) << c.name;
        form_.reset();
        boxes_.clear();
    }
}

TEST_F(MainformTest, UnreadableDefaultProfileIsReportedInState12) {
    Create();
    // A profile that cannot be read returns false, so state 12 shows text 1018 followed by the
    // file name as a kind-2 box and still stays ready.
    form_->DefaultModemPara = [](TMainform::ModemPara*) -> std::optional<bool> { return false; };
    Pump();
    EXPECT_TRUE(Shown(Text(1018) + QStringLiteral("defaultcfg.ran")));
    EXPECT_EQ(boxes_.back().kind, 2);
    EXPECT_EQ(form_->GetDeviceState(), 12);
}

TEST_F(MainformTest, DefaultProfileReachesTheCardInState12) {
    Create();
    // The profile's fields are written by DefaultModemPara and then sent to the card during state
    // 12.
    form_->DefaultModemPara = [](TMainform::ModemPara* p) -> std::optional<bool> {
        p->pdpType = "IP";
        p->apn = "internet.example";
        p->pdpAddress = "";
        return true;
    };
    Pump();
    EXPECT_EQ(velk_sim::GetModemPara().apn, "internet.example");
    EXPECT_EQ(velk_sim::GetModemPara().pdpType, "IP");
}

TEST_F(MainformTest, AnApnTheCardRefusesIsToldInState12) {
    Create();
    form_->DefaultModemPara = [](TMainform::ModemPara* p) -> std::optional<bool> {
        p->pdpType = "IP";
        // The card refuses a 100-character APN, which shows 3165 once while the machine stays at
        // 12.
        p->apn = QByteArray(100, 'a');
        return true;
    };
    Pump();
    EXPECT_EQ(BoxesWith(3165), 1);
    EXPECT_EQ(form_->GetDeviceState(), 12);
}

// --- calls and connections ---------------------------------------------------------

TEST_F(MainformTest, CallDialledInState11StopsTheStoragePollUntilItEnds) {
    Create();
    velk_sim::FailNext("Velk_TestSimState", VELK_E_SIM_NOT_READY);
    Pump();
    ASSERT_TRUE(form_->Timer_CPMS->Enabled());
    // A call being dialled in 11 stops the storage poll, the signal poll and the tool buttons, but
    // leaves Help on and starts dialling on the card.
    Post(UM_CALL_STATE, 1);
    EXPECT_FALSE(form_->Timer_CPMS->Enabled());
    EXPECT_FALSE(form_->Status()->Timer_RSSI->Enabled());
    EXPECT_FALSE(form_->MsgButton->isEnabled());
    EXPECT_TRUE(form_->HelpButton->isEnabled());
    EXPECT_TRUE(velk_sim::IsDialing());
    // Call state 0 restores the poll timers and tools and ends the dialling, and the machine is
    // still waiting in 11.
    Post(UM_CALL_STATE, 0);
    EXPECT_TRUE(form_->Timer_CPMS->Enabled());
    EXPECT_TRUE(form_->Status()->Timer_RSSI->Enabled());
    EXPECT_TRUE(form_->MsgButton->isEnabled());
    EXPECT_FALSE(velk_sim::IsDialing());
    EXPECT_EQ(form_->GetDeviceState(), 11);
}

TEST_F(MainformTest, CallStatesSetToolsSignalPollAndFactoryItem) {
    struct Case {
        int call;
        int data;
        bool tools, rssi, fsettings;
    } cases[] = {
        {1, 0, false, false, false}, {6, 0, false, false, false}, {15, 0, false, false, false},
        {0, 0, true, true, true},    {0, 3, true, true, false},   {0, 1, false, false, false},
        {3, 0, true, true, false},   {14, 0, true, true, false},  {3, 4, false, false, false},
        {2, 0, false, false, false},
    };
    for (const Case& c : cases) {
        Start();
        // Tools and the signal poll are switched off first, so only the call message can turn them
        // back on.
        form_->DisableTools();
        form_->Status()->Timer_RSSI->SetEnabled(false);
        if (c.data) Post(UM_DATA_STATE, c.data);
        // The factory item starts enabled only in the call-2 row, so that row shows call 2 turning
        // it off.
        Tray().SetItemEnabled(Item::FSettings, c.call == 2);  // "others" must not enable it either
        Post(UM_CALL_STATE, c.call);
        const std::string what = "call " + std::to_string(c.call) + " data " + std::to_string(c.data);
        EXPECT_EQ(form_->MsgButton->isEnabled(), c.tools) << what;
        EXPECT_EQ(form_->Status()->Timer_RSSI->Enabled(), c.rssi) << what;
        // The factory item is enabled only when both call and data are idle; for example call 0
        // with data 3 turns tools on but leaves the item off.
        EXPECT_EQ(Tray().ItemEnabled(Item::FSettings), c.fsettings) << what;
        form_.reset();
    }
}

TEST_F(MainformTest, DataStatesSetToolsAndSignalPoll) {
    struct Case {
        int data;
        int call;
        bool tools, rssi, fsettings;
    } cases[] = {
        {1, 0, false, false, false}, {2, 0, false, false, false}, {4, 0, false, false, false},
        {3, 0, true, true, false},   {0, 0, true, true, true},    {0, 1, false, false, false},
        {0, 3, true, true, false},
    };
    for (const Case& c : cases) {
        Start();
        form_->DisableTools();
        form_->Status()->Timer_RSSI->SetEnabled(false);
        Tray().SetItemEnabled(Item::FSettings, false);
        // The call state is set directly, so the data message alone decides the tools, the signal
        // poll and the factory item.
        call_.state = c.call;
        Post(UM_DATA_STATE, c.data);
        const std::string what = "data " + std::to_string(c.data) + " call " + std::to_string(c.call);
        EXPECT_EQ(form_->MsgButton->isEnabled(), c.tools) << what;
        EXPECT_EQ(form_->Status()->Timer_RSSI->Enabled(), c.rssi) << what;
        EXPECT_EQ(Tray().ItemEnabled(Item::FSettings), c.fsettings) << what;
        call_.state = 0;
        form_.reset();
    }
}

TEST_F(MainformTest, SignalPollRunsOnlyInNetworkStates) {
    Create();
    velk_sim::RequirePin("1234", "12345678");
    Pump();
    ASSERT_EQ(form_->GetDeviceState(), 8);
    // In state 8 an idle data message does not start the signal poll, because the machine is not
    // in a network state.
    Post(UM_DATA_STATE, 0);
    EXPECT_FALSE(form_->Status()->Timer_RSSI->Enabled());
}

TEST_F(MainformTest, FreezingKeepsEachTimersStateForTheThaw) {
    Start();
    class Contacts : public QWidget {
    public:
        Contacts() { windows::Register("TFrmContacts", this); }
        ~Contacts() override { windows::Unregister("TFrmContacts"); }
        // The local window registers under the contacts name with a 1000 ms timer that is already
        // running, so freezing must reach other registered windows' timers too.
        TTimer* t = new TTimer(this, "TimerLoadSIMData", 1000, true);
    } contacts;
    form_->Timer_CPMS->SetEnabled(true);
    form_->GetCardSettingsTimer->SetEnabled(false);
    // Freezing stops the storage poll and the contacts timer and keeps their earlier states for
    // the thaw.
    form_->FreezeBackgroundTimers();
    EXPECT_FALSE(form_->Timer_CPMS->Enabled());
    EXPECT_FALSE(contacts.t->Enabled());
    // Frozen again while frozen (a call going through dialling states):
    // the first saved states still come back.
    form_->FreezeBackgroundTimers();
    form_->ThawBackgroundTimers();
    EXPECT_TRUE(form_->Timer_CPMS->Enabled());
    EXPECT_TRUE(contacts.t->Enabled());
    // The card-limit timer was off before the freeze and stays off after the thaw, so thawing
    // restores each timer's saved state rather than turning them all on.
    EXPECT_FALSE(form_->GetCardSettingsTimer->Enabled());
    form_->Timer_CPMS->SetEnabled(false);
    form_->ThawBackgroundTimers();  // not frozen: nothing changes
    EXPECT_FALSE(form_->Timer_CPMS->Enabled());
}

TEST_F(MainformTest, CallThroughSeveralDiallingStatesResumesTheStoragePoll) {
    Create();
    velk_sim::FailNext("Velk_TestSimState", VELK_E_SIM_NOT_READY);
    Pump();
    ASSERT_TRUE(form_->Timer_CPMS->Enabled());
    // Call states 1, 6 and 15 each freeze again, and 0 thaws. The storage poll comes back because
    // the first saved state is kept.
    for (WPARAM s : {1, 6, 15, 0}) Post(UM_CALL_STATE, s);
    EXPECT_TRUE(form_->Timer_CPMS->Enabled());
}

// --- driver registry link ----------------------------------------------------------

TEST_F(MainformTest, NetworkTypeReachesTheDriversClassKey) {
    TMainform& f = Start();
    // The registry functions take the full path including the root, while DriverClassKey() returns
    // it without the root.
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Class\\") +
                        QString::fromLatin1(velk_sim::kDriverValue);
    EXPECT_EQ(f.DriverClassKey(), QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\Class\\") +
                                      QString::fromLatin1(velk_sim::kDriverValue));
    EXPECT_EQ(registry::GetDword(key, QStringLiteral("QELDriverNetState")), 6u);  // UMTS
    struct Case {
        const char* type;
        quint32 code;
    } cases[] = {{"Limit Service", 1}, {"EDGE", 2}, {"GPRS", 3}, {"GSM", 4}, {"HSDPA", 5},
                 {"No Service", 7},    {"UMTS", 6}, {"umts", 0}, {"NO SERVICE", 0}};
    for (const Case& c : cases) {
        f.Status()->Label_NetWorkType->setText(QString::fromLatin1(c.type));
        f.UpdateDriverNetState();
        EXPECT_EQ(registry::GetDword(key, QStringLiteral("QELDriverNetState")), c.code) << c.type;
    }
}

TEST_F(MainformTest, MissingDriverKeysWriteNothing) {
    Create();
    // The device's enumeration says nothing about a driver.
    registry::DeleteKey(QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum"));
    const QString classKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Class\\") +
                             QString::fromLatin1(velk_sim::kDriverValue);
    // A marker value is written first. It is unchanged after the run, which proves that no
    // registry value was written.
    registry::SetDword(classKey, QStringLiteral("QELDriverNetState"), 99);
    Pump();
    EXPECT_EQ(form_->GetDeviceState(), 12);
    EXPECT_TRUE(form_->DriverClassKey().isEmpty());
    EXPECT_EQ(registry::GetDword(classKey, QStringLiteral("QELDriverNetState")), 99u);
}

// --- the computer store lost writes ------------------------------------------------

// A window showing computer-store records, told to read them again.
class FakePcWindow : public QWidget, public MessageTarget {
public:
    // The window is registered under its name for its whole lifetime and unregistered in the
    // destructor.
    explicit FakePcWindow(const char* name) : name_(name) { windows::Register(name, this); }
    ~FakePcWindow() override { windows::Unregister(name_); }
    LRESULT WndProc(UINT msg, WPARAM, LPARAM) override {
        // Only UM_PC_RELOADED is counted; every other message is ignored and returns 0.
        if (msg == UM_PC_RELOADED) ++reloads;
        return 0;
    }
    int reloads = 0;

private:
    const char* name_;
};

TEST_F(MainformTest, ALostPcCommitReloadsThePcListsAndTellsTheirWindows) {
    Start();
    FakePcWindow sms("TFrmSmsList"), contacts("TFrmContacts");
    velk_sim::IncomingSms m;
    m.text = "written behind the lists' back";
    // The message is written straight into the simulated computer store, so the library's own
    // count still shows none.
    ASSERT_EQ(velk_sim::StoreSms(STORAGE_PC, {m}), 1);
    ASSERT_EQ(BL_GetSmsCount(0, STORAGE_PC), 0);
    // A lost-store message makes the library read the store again, and each computer-store window
    // is told once; the device state stays at ready.
    Post(UM_PC_STORE_LOST, 0, 0);
    EXPECT_EQ(BL_GetSmsCount(0, STORAGE_PC), 1);
    EXPECT_EQ(sms.reloads, 1);
    EXPECT_EQ(contacts.reloads, 1);
    EXPECT_EQ(form_->GetDeviceState(), 12);
}

TEST_F(MainformTest, PayloadsStillQueuedWhenTheWindowGoesAreFreed) {
    // As at exit: the loop has ended, the library posted a few more, and the
    // window is destroyed with them queued. The leak check sees any left.
    Start();
    const HWND h = form_->Handle();
    // Each message carries a heap object in a message parameter, which the receiving window is
    // expected to free.
    ASSERT_TRUE(PostMessage(h, UM_SMS_NEW, reinterpret_cast<WPARAM>(new SmsRecord{}), 0));
    ASSERT_TRUE(PostMessage(h, UM_NET_TYPE, 0, reinterpret_cast<LPARAM>(payloads::CopyString("HSDPA"))));
    ASSERT_TRUE(PostMessage(h, UM_SMS_CLASS0, reinterpret_cast<WPARAM>(payloads::MakeClass0("1", "late")), 0));
    ASSERT_TRUE(PostMessage(h, UM_USSD_HANDOFF, 0, reinterpret_cast<LPARAM>(new std::uint8_t[kUssdResponseSize]{})));
    form_.reset();
    // Events still queued are delivered after the window is destroyed, before the handle is
    // checked.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(IsWindow(h));
}

// --- messages that change nothing ----------------------------------------------------

TEST_F(MainformTest, IgnoredMessagesChangeNothing) {
    Start();
    TakeStates();
    // Three library messages and one arbitrary code are posted with the parameters 7 and 9. None
    // of them posts a state or changes the STK button.
    for (UINT m : {UINT(UM_LIB_1128), UINT(UM_SMS_COUNTS), UINT(UM_STK_3231), UINT(4242)}) Post(m, 7, 9);
    // Device-state codes that name no state.
    for (WPARAM c : {0, 23, 99, 255}) PostState(static_cast<std::uint8_t>(c));
    // Codes 0, 23, 99 and 255 name no state and are dropped. ActionsRun(12) staying 1 shows that
    // ready's actions did not run again.
    EXPECT_TRUE(TakeStates().empty());
    EXPECT_TRUE(form_->StkButton->isEnabled());
    EXPECT_EQ(form_->GetDeviceState(), 12);
    EXPECT_EQ(form_->ActionsRun(12), 1);
}
