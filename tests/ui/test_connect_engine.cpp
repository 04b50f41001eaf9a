// The data-connection engine on the simulated card and dial-up service:
// dialling, cancelling, failures, statistics, line drops, the watcher, the
// credentials prompt and the adoption of a connection that survived a restart.
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <chrono>
#include <cmath>
#include <thread>

#include "connect/checkpasswordform.h"
#include "connect/connect_host.h"
#include "connect/data_connectform.h"
#include "connect/dialdata.h"
#include "connect/domain/profile.h"
#include "connect/workers.h"
#include "core/messages.h"
#include "core/strings.h"
#include "platform/files.h"
#include "platform/dialup_control.h"
#include "platform/timer.h"
#include "tests/fixture/ui_fixture.h"
#include "velkdev/sim/control.h"
#include "widgets/imagebutton.h"

namespace {

// Records the connection states the window announces.
class StateProbe : public MessageTarget {
public:
    // Records the state carried in w of each data-state message, then hands every message on to
    // the base handler.
    LRESULT WndProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == UM_DATA_STATE) states.push_back(static_cast<int>(w));
        return MessageTarget::WndProc(msg, w, l);
    }
    std::vector<int> states;
};

// Waits for work done on the dial-up service's and the workers' threads.
bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QCoreApplication::processEvents();
    return true;
}

class ConnectEngine : public UiFixture {
protected:
    // Both simulators get instant timing, and traffic growth is off, so byte counters change only
    // through SetCounters.
    void SetUp() override {
        UiFixture::SetUp();
        velk_sim::ResetScenario();
        velk_sim::SetInstantTiming(true);
        StartCore();
        dialup_sim::Reset();
        dialup_sim::SetInstantTiming(true);
        dialup_sim::SetTrafficGrowth(false);
        ASSERT_TRUE(profiles::LoadDefault());
        ResetHost();
        // The probe is the only receiver of data-state messages, and network service follows the
        // service flag, which a test can turn off.
        Host().DataStateReceivers = [this] { return std::vector<HWND>{probe.Handle()}; };
        Host().HasNetworkService = [this] { return service; };
        makeForm();
    }
    void TearDown() override {
        // Watchers report to the window: let them finish before it goes.
        dialup_sim::Reset();
        EXPECT_TRUE(pumpUntil([] { return LiveConnectWorkers() == 0; }));
        // Deleting the panel also deletes the form built on it.
        delete panel;
        panel = nullptr;
        TCheckPasswordForm::SetResponder({});
        ResetHost();
        UiFixture::TearDown();
    }
    // Builds a form on a fresh panel with the fixture's tick counter and log sink, then takes it
    // through device state 2 and then 12.
    void makeForm() {
        panel = new QWidget;
        panel->resize(628, 319);
        form = new TData_connectform(panel);
        form->TickCount = [this] { return tick; };
        form->OnConnectionEnded = [this](const datalog::ConnectionRecord& r) { ended.push_back(r); };
        form->DeviceStateChanged(2);
        form->DeviceStateChanged(12);
    }
    std::uint8_t state() const { return form->ConnectionState(); }
    void click() { form->ImButtonConnect->click(); }
    // The button is off for five seconds after a dial starts.
    void clickLater() {
        form->EnableConnBtn->Fire();
        click();
    }
    bool waitState(std::uint8_t s) {
        // Waiting for state 3 allows one live worker to remain; any other state requires every
        // worker to have ended.
        return pumpUntil([&] { return state() == s && LiveConnectWorkers() <= (s == 3 ? 1 : 0); });
    }
    void connectNow() {
        click();
        ASSERT_TRUE(pumpUntil([&] { return state() == TData_connectform::Connected; }));
    }
    // Delivers a dial event through the form's own dial message id, with w as the event state and
    // l as the error code.
    void dialEvent(WPARAM state, LPARAM error) { form->WndProc(form->DialEventMessage(), state, error); }

    StateProbe probe;
    QWidget* panel = nullptr;
    TData_connectform* form = nullptr;
    // Tests advance tick by milliseconds, and durations come out in whole seconds: 3000 more gives
    // 3.
    std::uint32_t tick = 1000;
    bool service = true;
    std::vector<datalog::ConnectionRecord> ended;
};

TEST_F(ConnectEngine, ConnectShowsStatisticsAndDisconnectLogsTheConnection) {
    ASSERT_TRUE(form->ImButtonConnect->isEnabled());
    click();
    EXPECT_EQ(state(), TData_connectform::Dialling);
    EXPECT_FALSE(form->ImButtonConnect->isEnabled());
    EXPECT_TRUE(form->DataAnimate->Enabled());
    ASSERT_TRUE(pumpUntil([&] { return state() == TData_connectform::Connected; }));
    EXPECT_TRUE(dialup_sim::EntryExists("Linkora Default"));
    EXPECT_EQ(dialup_sim::LastDial().phoneNumber, "*99#");
    // The AT port is closed while the data link is up and opened again after the disconnect.
    EXPECT_FALSE(velk_sim::AtPortOpen());
    EXPECT_EQ(form->ImButtonConnect->text(), Text(6017));

    // 2048 bytes sent and 10240 received are shown as 2.00 and 10.00, each count divided by 1024.
    dialup_sim::SetCounters(2048, 10240);
    tick += 3000;
    form->LinkDataUpdate->Fire();
    EXPECT_EQ(form->DataTransportLabel->text(), Text(6020) + "2.00" + Text(6004));
    EXPECT_EQ(form->DataReceivedLabel->text(), Text(6021) + "10.00" + Text(6004));
    EXPECT_EQ(form->DataTimeLabel->text(), Text(6005) + TData_connectform::DurationText(3));
    EXPECT_FALSE(form->DataTimeLabel->isHidden());
    EXPECT_EQ(form->StatisticsSummary(), Text(1046) + "2.00" + Text(6004) + "\r\n" + Text(1047) + "10.00" +
                                             Text(6004) + "\r\n" + Text(1048) + TData_connectform::DurationText(3));

    click();
    EXPECT_EQ(state(), TData_connectform::Disconnecting);
    ASSERT_TRUE(waitState(TData_connectform::Idle));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].duration, 3);
    EXPECT_EQ(ended[0].bytesSent, 2048u);
    EXPECT_EQ(ended[0].bytesReceived, 10240u);
    EXPECT_TRUE(velk_sim::AtPortOpen());
    EXPECT_TRUE(form->StatisticsSummary().isEmpty());
    EXPECT_TRUE(boxes_.empty());
    // Every state was announced; the watcher's report after our own hang-up
    // announces idle once more and changes nothing else.
    EXPECT_EQ(probe.states, (std::vector<int>{1, 3, 4, 0, 0}));
    EXPECT_EQ(ended.size(), 1u);

    // The temporary phonebook entry goes once the connection is gone.
    EXPECT_TRUE(form->CheckConnStatus->Enabled());
    form->CheckConnStatus->Fire();
    EXPECT_FALSE(dialup_sim::EntryExists("Linkora Default"));
    EXPECT_FALSE(form->CheckConnStatus->Enabled());
    EXPECT_EQ(form->CheckConnStatus->Interval(), 100);
}

TEST_F(ConnectEngine, CancelWhileDiallingShowsNoErrorAndIgnoresALateConnectedEvent) {
    dialup_sim::HoldDials(true);
    click();
    ASSERT_EQ(state(), TData_connectform::Dialling);
    click();
    // The second click does nothing, because the button is off for five seconds after a dial
    // starts.
    EXPECT_EQ(state(), TData_connectform::Dialling) << "the button is off right after dialling";
    clickLater();
    EXPECT_EQ(state(), TData_connectform::Cancelling);
    // A late event must not move the state out of Cancelling or into Connected, whether it comes
    // during the hang-up or after it.
    dialEvent(0x2000, 0);   // arrives while the hang-up runs
    EXPECT_EQ(state(), TData_connectform::Cancelling);
    ASSERT_TRUE(waitState(TData_connectform::Idle));
    dialEvent(0x2000, 0);   // arrives after the dial has ended
    EXPECT_EQ(state(), TData_connectform::Idle);
    // The error from the aborted dial shows no box, and nothing is logged.
    dialEvent(2, 631);      // the aborted dial's error
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(dialup_sim::ConnectionCount(), 0);
}

TEST_F(ConnectEngine, AnErrorWhileDiallingShowsOneMessageAndHangsUpQuietly) {
    dialup_sim::FailNextDial(676);
    // Both the dial and the hang-up of the half-open line fail, yet only the dial's error becomes
    // a box.
    dialup_sim::FailNextHangUp(668);   // the hang-up of the half-open line fails too
    click();
    ASSERT_TRUE(pumpUntil([&] { return state() == TData_connectform::Idle && dialup_sim::HangUpCount() == 0 &&
                                       LiveConnectWorkers() == 0 && !boxes_.empty(); }));
    // Waits again so that any late worker could still add a box before the count is checked.
    pumpUntil([] { return LiveConnectWorkers() == 0; });
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("The line is busy."));
    EXPECT_EQ(boxes_[0].kind, 2);
    EXPECT_TRUE(ended.empty());
}

TEST_F(ConnectEngine, FailuresBeforeTheDialShowTheirTexts) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString text;
    } cases[] = {
        {"no text for the code", [] { dialup_sim::FailNextDialCall(4321); }, Text(6015) + "4321"},
        {"refused credentials", [] { dialup_sim::SetAcceptedCredentials("right", "secret"); },
         QStringLiteral("The network refused the user name or password.")},
        {"no modem", [] { dialup_sim::SetModemAvailable(false); }, Text(6011)},
        {"no service", [this] { service = false; }, Text(1082)},
    };
    // Each case arranges one failure, expects exactly one box with its text, then resets the
    // dial-up simulator and the service flag.
    for (auto& c : cases) {
        boxes_.clear();
        c.arrange();
        click();
        ASSERT_TRUE(pumpUntil([&] { return !boxes_.empty() && state() == TData_connectform::Idle &&
                                           LiveConnectWorkers() == 0; })) << c.what;
        EXPECT_EQ(boxes_.front().text, c.text) << c.what;
        EXPECT_EQ(boxes_.size(), 1u) << c.what;
        dialup_sim::Reset();
        dialup_sim::SetInstantTiming(true);
        service = true;
    }
}

TEST_F(ConnectEngine, DeviceStatesThatLoseTheCardLogTheConnectionWithoutHangingUp) {
    // Each of states 1, 7 and 10 ends the connection without a hang-up and logs it with the 5
    // seconds that passed.
    for (std::uint8_t code : {1, 7, 10}) {
        ended.clear();
        connectNow();
        tick += 5000;
        form->DeviceStateChanged(code);
        EXPECT_EQ(state(), TData_connectform::Idle) << int(code);
        ASSERT_EQ(ended.size(), 1u) << int(code);
        EXPECT_EQ(ended[0].duration, 5);
        EXPECT_FALSE(form->ImButtonConnect->isEnabled());
        // Even when its re-enable timer runs, the button stays off while the card is away.
        form->EnableConnBtnTimer();
        EXPECT_FALSE(form->ImButtonConnect->isEnabled()) << "stays off while the card is away";
        EXPECT_EQ(dialup_sim::HangUpCount(), 0);
        // The connection still holds its entry: the cleanup gives up after 8 attempts.
        for (int i = 0; i < 8; ++i) form->CheckConnStatus->Fire();
        EXPECT_FALSE(form->CheckConnStatus->Enabled());
        EXPECT_TRUE(dialup_sim::EntryExists("Linkora Default"));
        dialup_sim::Reset();
        dialup_sim::SetInstantTiming(true);
        dialup_sim::SetTrafficGrowth(false);
        // Device state 12 makes the form ready for the next code.
        form->DeviceStateChanged(12);
    }
}

TEST_F(ConnectEngine, AFailedHangUpKeepsTheConnectionStart) {
    connectNow();
    tick += 4000;
    // The hang-up fails, so the form stays Connected with one box and keeps its original start.
    dialup_sim::FailNextHangUp(668);
    click();
    ASSERT_TRUE(pumpUntil([&] { return state() == TData_connectform::Connected && LiveConnectWorkers() <= 1; }));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Text(6015) + "668");
    tick += 4000;
    click();
    ASSERT_TRUE(waitState(TData_connectform::Idle));
    ASSERT_EQ(ended.size(), 1u);
    // The log counts from the first connect, so 4000 plus 4000 ms gives a duration of 8.
    EXPECT_EQ(ended[0].duration, 8);
}

TEST_F(ConnectEngine, ALineDropIsSeenByTheWatcherEvenAfterRefusedNotifications) {
    // The first two notification requests are refused, and the watcher must still see the drop.
    dialup_sim::FailNotifications(2);
    connectNow();
    tick += 2000;
    dialup_sim::DropLine();
    ASSERT_TRUE(waitState(TData_connectform::Idle));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].duration, 2);
}

TEST_F(ConnectEngine, AWatcherOfAnOldConnectionCannotDropTheCurrentOne) {
    connectNow();
    // A stale report, and a watcher started for a connection that has long gone.
    form->WndProc(UM_LINK_DROPPED, 0, 0);
    EXPECT_EQ(state(), TData_connectform::Connected);
    // A watcher started for handle 0x42, which is not the current link, ends without changing the
    // state or logging anything.
    auto old = TGetDisconnetcNotify::Start(0x42, form->Handle());
    ASSERT_TRUE(pumpUntil([&] { return old->Finished(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(state(), TData_connectform::Connected);
    EXPECT_TRUE(ended.empty());
}

TEST_F(ConnectEngine, ALateDropReportDoesNotEndTheNextDial) {
    connectNow();
    dialup_sim::DropLine();
    ASSERT_TRUE(waitState(TData_connectform::Idle));
    dialup_sim::HoldDials(true);
    click();
    ASSERT_EQ(state(), TData_connectform::Dialling);
    // A drop report that arrives during the next dial leaves Dialling alone, and the dial still
    // connects.
    form->WndProc(UM_LINK_DROPPED, 0, 0);   // the old connection's watcher, late
    EXPECT_EQ(state(), TData_connectform::Dialling);
    dialup_sim::ReleaseDial();
    ASSERT_TRUE(pumpUntil([&] { return state() == TData_connectform::Connected; }));
}

TEST_F(ConnectEngine, ALinkThatComesUpAfterAForcedIdleIsFollowedAsAConnection) {
    struct Case {
        const char* what;
        std::function<void()> interrupt;
    } cases[] = {
        {"device state 1", [this] { form->DeviceStateChanged(1); }},
        {"device state 7", [this] { form->DeviceStateChanged(7); }},
        {"device state 10", [this] { form->DeviceStateChanged(10); }},
        {"failed cancel",
         [this] {
             dialup_sim::FailNextHangUp(668);
             clickLater();
             // A failed cancel also ends in idle once its workers have stopped.
             ASSERT_TRUE(pumpUntil([&] { return state() == TData_connectform::Idle && LiveConnectWorkers() == 0; }));
         }},
    };
    for (const Case& c : cases) {
        ended.clear();
        dialup_sim::HoldDials(true);
        click();
        ASSERT_EQ(state(), TData_connectform::Dialling) << c.what;
        c.interrupt();
        ASSERT_EQ(state(), TData_connectform::Idle) << c.what;
        // When the held dial then completes, the form follows the link: Connected with one
        // watcher, the statistics timer running and a handle stored.
        dialup_sim::ReleaseDial();
        ASSERT_TRUE(pumpUntil([&] { return state() == TData_connectform::Connected && LiveConnectWorkers() == 1; }))
            << c.what;
        EXPECT_TRUE(form->LinkDataUpdate->Enabled()) << c.what;
        EXPECT_NE(form->ConnectionHandle(), 0u) << c.what;
        // The watcher sees the line go; the connection is logged once.
        tick += 2000;
        // The watcher sees the line go, the handle is forgotten and the connection is logged once.
        dialup_sim::DropLine();
        ASSERT_TRUE(waitState(TData_connectform::Idle)) << c.what;
        EXPECT_EQ(ended.size(), 1u) << c.what;
        EXPECT_EQ(form->ConnectionHandle(), 0u) << c.what;
        dialup_sim::Reset();
        dialup_sim::SetInstantTiming(true);
        dialup_sim::SetTrafficGrowth(false);
        form->DeviceStateChanged(12);
        boxes_.clear();
    }
}

TEST_F(ConnectEngine, EndedConnectionsLeaveNoHandleAndOneWatcherAtMost) {
    for (int i = 0; i < 3; ++i) {
        connectNow();
        EXPECT_NE(form->ConnectionHandle(), 0u);
        dialup_sim::DropLine();
        ASSERT_TRUE(waitState(TData_connectform::Idle));
        EXPECT_EQ(form->ConnectionHandle(), 0u) << "after line drop " << i;
    }
    // After three connect-and-drop rounds, no more than one watcher remains.
    EXPECT_LE(form->WatcherCount(), 1u);
    // A forced idle after the link has gone forgets the handle too.
    connectNow();
    // The link goes with the card, and state 1 then makes the form forget the handle.
    velk_sim::RemoveCard();
    form->DeviceStateChanged(1);
    EXPECT_EQ(form->ConnectionHandle(), 0u);
    EXPECT_LE(form->WatcherCount(), 1u);
}

TEST_F(ConnectEngine, RemovingTheCardEndsItsLinkSoItIsNeverAdoptedOrLoggedTwice) {
    connectNow();
    dialup_sim::SetCounters(4096, 8192);
    tick += 3000;
    // The sample taken before the card goes supplies the 8192 received bytes in the single log.
    form->LinkDataUpdate->Fire();
    velk_sim::RemoveCard();
    EXPECT_FALSE(dialup_sim::Connected()) << "the link went with the card";
    form->DeviceStateChanged(1);
    ASSERT_TRUE(waitState(TData_connectform::Idle));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].bytesReceived, 8192u);

    // Back again: the next click dials afresh instead of taking over a phantom.
    velk_sim::InsertCard();
    velk_sim::Flush();
    form->DeviceStateChanged(2);
    form->DeviceStateChanged(12);
    click();
    EXPECT_EQ(state(), TData_connectform::Dialling);
    ASSERT_TRUE(pumpUntil([&] { return state() == TData_connectform::Connected; }));
    tick += 1000;
    click();
    ASSERT_TRUE(waitState(TData_connectform::Idle));
    ASSERT_EQ(ended.size(), 2u);
    // The second log spans only the 1000 ms between connecting and the click.
    EXPECT_EQ(ended[1].duration, 1);
}

TEST_F(ConnectEngine, ADialUnderWayFailsWhenTheCardGoes) {
    dialup_sim::HoldDials(true);
    click();
    ASSERT_EQ(state(), TData_connectform::Dialling);
    // The card goes while the dial is held; when the dial is released it must fail and leave
    // nothing logged.
    velk_sim::RemoveCard();
    dialup_sim::ReleaseDial();
    form->DeviceStateChanged(1);
    ASSERT_TRUE(pumpUntil([&] { return dialup_sim::ConnectionCount() == 0 && LiveConnectWorkers() == 0; }));
    EXPECT_FALSE(dialup_sim::Connected());
    EXPECT_EQ(state(), TData_connectform::Idle);
    EXPECT_TRUE(ended.empty());
}

TEST_F(ConnectEngine, AConnectionKeptWhileTheCardWasAwayIsNotAdopted) {
    connectNow();
    // Deleting the panel ends the form but not the dial-up link; once the card is removed, no link
    // is left to find after the restart.
    delete panel;   // Linkora ends; the connection keeps running
    panel = nullptr;
    pumpUntil([] { return LiveConnectWorkers() == 0; });
    velk_sim::RemoveCard();
    dialup_sim::Restart();
    EXPECT_FALSE(dialup_sim::Connected());
}

TEST_F(ConnectEngine, AConnectionThatSurvivedARestartIsAdoptedWithoutAWatcher) {
    connectNow();
    delete panel;   // Linkora ends; the connection keeps running
    panel = nullptr;
    pumpUntil([] { return LiveConnectWorkers() == 0; });
    // The link survives the restart, and a fresh form adopts it on the first click without
    // dialling.
    dialup_sim::Restart();
    ASSERT_TRUE(dialup_sim::Connected());
    makeForm();
    click();
    EXPECT_EQ(state(), TData_connectform::Connected);
    EXPECT_EQ(LiveConnectWorkers(), 0);   // no watcher for an adopted connection
    // With no watcher on an adopted link, the drop goes unnoticed and the form stays Connected.
    dialup_sim::DropLine();
    QCoreApplication::processEvents();
    EXPECT_EQ(state(), TData_connectform::Connected);
    // The duration counts from adoption: 6000 ms after the click gives 6.
    tick += 6000;
    click();
    ASSERT_TRUE(waitState(TData_connectform::Idle));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].duration, 6);
}

TEST_F(ConnectEngine, RepeatedIdleDrawingsAnnounceButDoNotRedraw) {
    // Each forced idle announces state 0, even when the form is already idle, and neither logs a
    // connection.
    form->DeviceStateChanged(1);
    form->DeviceStateChanged(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(probe.states, (std::vector<int>{0, 0}));
    EXPECT_TRUE(ended.empty());
}

TEST_F(ConnectEngine, AnimationCountsItsTags) {
    dialup_sim::HoldDials(true);
    click();
    std::vector<int> frames;
    for (int i = 0; i < 7; ++i) {
        form->DataAnimate->Fire();
        frames.push_back(form->AnimationFrame());
        // Each animation tick keeps the 500 ms interval.
        EXPECT_EQ(form->DataAnimate->Interval(), 500);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 4, 4, 0}));   // the sixth tick is the empty one
    // Cancelling reverses the animation: it starts at 4, counts down to 0, holds one tick and
    // wraps to 4.
    clickLater();   // cancelling counts down from 5
    frames.clear();
    for (int i = 0; i < 7; ++i) {
        form->DataAnimate->Fire();
        frames.push_back(form->AnimationFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{4, 3, 2, 1, 0, 0, 4}));
    waitState(TData_connectform::Idle);
}

// --- credentials prompt -----------------------------------------------------

class CredentialsPrompt : public ConnectEngine {
protected:
    // Setting the ask flag and storing the profile makes every connect click open the credentials
    // prompt, which the responder fills in place of a user.
    void SetUp() override {
        ConnectEngine::SetUp();
        ProfileRecord& p = profiles::CurrentProfile();
        profiles::SetField(p.askFlag, "1");
        ASSERT_TRUE(profiles::StoreCurrent());
    }
    // Reads the current profile back from storage by its name, so checks see what was written
    // rather than what is held in memory.
    ProfileRecord stored() {
        ProfileRecord r{};
        profiles::Find(profiles::Field(profiles::CurrentProfile().name), &r);
        return r;
    }
};

TEST_F(CredentialsPrompt, TypedAndSavedCredentialsAreDialledAndStoredScrambled) {
    // The responder returns the dialog's result, and that result decides whether the dial goes on.
    TCheckPasswordForm::SetResponder([](TCheckPasswordForm& f) {
        EXPECT_TRUE(f.Edit_username->text().isEmpty());
        f.Edit_username->setText("bob");
        f.Edit_password->setText("pw1");
        f.CheckBox_Save->setChecked(true);
        f.ImButton_OKClick();
        return f.result();
    });
    connectNow();
    EXPECT_EQ(dialup_sim::LastDial().userName, "bob");
    EXPECT_EQ(dialup_sim::LastDial().password, "pw1");
    const ProfileRecord r = stored();
    // The stored name only reads as bob after unscrambling, and the default file holds the saved
    // password the same way.
    EXPECT_EQ(profiles::Unscramble(r.userName), "bob");
    EXPECT_EQ(profiles::Field(r.saveFlag), "1");
    ProfileRecord def{};
    ASSERT_TRUE(profiles::ReadDefaultFile(&def));
    EXPECT_EQ(profiles::Unscramble(def.password), "pw1");
    EXPECT_NE(profiles::Field(def.userName), "bob");   // never in plain text
}

TEST_F(CredentialsPrompt, ClearingSaveRemovesStoredCredentialsButDialsWithTheTypedOnes) {
    ProfileRecord& p = profiles::CurrentProfile();
    profiles::SetField(p.saveFlag, "1");
    // Stored credentials with the save flag set fill the prompt, as the responder checks.
    profiles::Scramble("old", p.userName);
    profiles::Scramble("oldpw", p.password);
    ASSERT_TRUE(profiles::StoreCurrent());
    TCheckPasswordForm::SetResponder([](TCheckPasswordForm& f) {
        EXPECT_EQ(f.Edit_username->text(), "old");
        EXPECT_TRUE(f.CheckBox_Save->isChecked());
        f.Edit_username->setText("once");
        f.Edit_password->setText("only");
        f.CheckBox_Save->setChecked(false);
        f.ImButton_OKClick();
        return f.result();
    });
    connectNow();
    EXPECT_EQ(dialup_sim::LastDial().userName, "once");
    const ProfileRecord r = stored();
    // Clearing Save empties the stored name and stores the save flag as 0, while the dial still
    // uses the name typed this time.
    EXPECT_EQ(profiles::Field(r.userName), "");
    EXPECT_EQ(profiles::Field(r.saveFlag), "0");
}

TEST_F(CredentialsPrompt, EveryWayOfDismissingThePromptButOkDialsNothing) {
    struct Case {
        const char* what;
        std::function<void(TCheckPasswordForm&)> dismiss;
    } cases[] = {
        {"Cancel button", [](TCheckPasswordForm& f) { f.ImButton_Cancel->click(); }},
        {"close image", [](TCheckPasswordForm& f) { f.ImImage_Close->click(); }},
        {"Escape",
         [](TCheckPasswordForm& f) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&f, &esc);
         }},
        {"window manager's close",
         [](TCheckPasswordForm& f) {
             f.show();
             f.close();
         }},
    };
    // The file's bytes before the cases, compared after each dismissal.
    const auto before = files::ReadAll(profiles::ConfigPath());
    for (const Case& c : cases) {
        // The responder types a name before dismissing, so an unchanged file shows that typed text
        // is never written without OK.
        TCheckPasswordForm::SetResponder([&](TCheckPasswordForm& f) {
            f.Edit_username->setText("typed");
            c.dismiss(f);
            return f.result();
        });
        click();
        EXPECT_EQ(state(), TData_connectform::Idle) << c.what;
        EXPECT_EQ(dialup_sim::ConnectionCount(), 0) << c.what;
        EXPECT_EQ(files::ReadAll(profiles::ConfigPath()), before) << c.what;
    }
}

TEST_F(CredentialsPrompt, CredentialsTooLongToStoreAreRefusedAndNothingIsDialled) {
    const auto before = files::ReadAll(profiles::ConfigPath());
    bool stayedOpen = false;
    TCheckPasswordForm::SetResponder([&](TCheckPasswordForm& f) {
        // A result of -1 marks the dialog as still open, so a refused OK can be told apart from a
        // close.
        f.setResult(-1);
        // 60 characters that the test counts as 120 bytes, too long to store.
        f.Edit_username->setText(QString(60, QChar(0x4E2D)));   // 120 bytes
        f.Edit_password->setText("pw");
        f.CheckBox_Save->setChecked(true);
        f.ImButton_OKClick();
        stayedOpen = f.result() == -1;
        f.ImButton_CancelClick();
        return f.result();
    });
    click();
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(Shown(Text(3161)));
    EXPECT_EQ(state(), TData_connectform::Idle);
    EXPECT_EQ(dialup_sim::ConnectionCount(), 0);
    EXPECT_EQ(files::ReadAll(profiles::ConfigPath()), before);
    // The refused save leaves the in-memory save flag at 0.
    EXPECT_EQ(profiles::Field(profiles::CurrentProfile().saveFlag), "0");
}

TEST_F(CredentialsPrompt, OkWithNothingTypedWritesNothingAndCancelDialsNothing) {
    const auto before = files::ReadAll(profiles::ConfigPath());
    TCheckPasswordForm::SetResponder([](TCheckPasswordForm& f) {
        // OK with nothing typed dials with an empty name and leaves the file alone.
        f.ImButton_OKClick();
        return f.result();
    });
    connectNow();
    EXPECT_EQ(dialup_sim::LastDial().userName, "");
    EXPECT_EQ(files::ReadAll(profiles::ConfigPath()), before);
    click();
    ASSERT_TRUE(waitState(TData_connectform::Idle));

    TCheckPasswordForm::SetResponder([](TCheckPasswordForm& f) {
        // Closing with the image after typing counts as a dismissal: nothing is dialled and
        // nothing written.
        f.Edit_username->setText("x");
        f.ImImage_Close->click();
        return f.result();
    });
    dialup_sim::Reset();
    click();
    EXPECT_EQ(state(), TData_connectform::Idle);
    EXPECT_EQ(dialup_sim::ConnectionCount(), 0);
    EXPECT_EQ(files::ReadAll(profiles::ConfigPath()), before);
}

// --- statistics ----------------------------------------------------------------

TEST(LinkStats, FiveSamplesArePerSampleThenTheWindowAverages) {
    TLinkStats s;
    // Reset(1000) gives a divisor of 128, so 1280 bytes in one second is a rate of 10.
    s.Reset(1000);
    EXPECT_EQ(s.divisor, 128.0f);
    s.Start(0);
    // {sent, received, tick}: each second 1280 bytes more sent, 2560 more received.
    std::uint32_t t = 0;
    // The first five samples are rated one by one: 1280 bytes sent and 2560 received per 1000 ms
    // gives 10 and 20.
    for (int i = 1; i <= 5; ++i) {
        t += 1000;
        s.Sample(1280u * i, 2560u * i, t);
        EXPECT_FLOAT_EQ(s.sendRate, 10.0f) << i;
        EXPECT_FLOAT_EQ(s.receiveRate, 20.0f) << i;
    }
    EXPECT_FALSE(s.windowFull);
    // The sixth sample: 5 deltas (one of them 12800) over 6 whole seconds.
    t += 2000;
    // Once the window is full, the rate is the sum of its five deltas over the whole seconds they
    // span. Sent: four deltas of 1280 plus 12800, over 6 seconds times 128.
    s.Sample(1280u * 5 + 12800, 2560u * 6, t);
    EXPECT_TRUE(s.windowFull);
    EXPECT_FLOAT_EQ(s.sendRate, (1280.0f * 4 + 12800) / (6 * 128.0f));
    EXPECT_FLOAT_EQ(s.receiveRate, (2560.0f * 5) / (6 * 128.0f));
    // Seven seconds have passed since Start(0): five of 1000 ms and one of 2000 ms.
    EXPECT_EQ(s.duration, 7u);
}

TEST(LinkStats, ACounterThatGoesDownAddsNothingAndBurstsNeverDivideByZero) {
    TLinkStats s;
    s.Reset(1000);
    s.Start(0);
    s.Sample(5000, 5000, 1000);
    // A smaller sent count adds 0 to the window and no negative delta, while received still adds
    // its 1000.
    s.Sample(100, 6000, 2000);   // the sent counter was cleared
    EXPECT_EQ(s.window[1].sent, 0u);
    EXPECT_EQ(s.window[1].received, 1000u);
    EXPECT_FLOAT_EQ(s.sendRate, 0.0f);
    // Five ticks within a few milliseconds: under one whole second in the window.
    for (int i = 0; i < 6; ++i) s.Sample(200 + i * 100, 7000 + i * 100, 2001 + i);
    EXPECT_TRUE(s.windowFull);
    EXPECT_TRUE(std::isfinite(s.sendRate));
    EXPECT_TRUE(std::isfinite(s.receiveRate));
}

class LinkText : public UiFixture {};

TEST_F(LinkText, DurationTextKeepsEveryHourDigit) {
    struct Case {
        std::uint32_t seconds;
        const char *h, *m, *s;
    } cases[] = {{0, "00", "00", "00"}, {59, "00", "00", "59"}, {3661, "01", "01", "01"}, {360000, "100", "00", "00"}};
    for (const auto& c : cases)
        EXPECT_EQ(LinkDurationText(c.seconds), QString::fromLatin1(c.h) + GetString(6001) + c.m + GetString(6002) + c.s +
                                                   GetString(6003));
}

}  // namespace
