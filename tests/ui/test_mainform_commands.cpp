// The main window's commands and its life: the refusal checks, power off,
// offline and online, help and about, the tool and tray enabling, closing
// with its checks and confirmation, the power events, showing the window,
// and the payload messages it hands on.
#include "tests/ui/test_mainform_fixture.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <cstring>

#include "core/allsettings.h"
#include "core/payloads.h"
#include "platform/power.h"
#include "sms/domain/sms_record.h"
#include "widgets/imagebutton.h"

using Item = TTrayIcon::Item;

// --- refusals ------------------------------------------------------------------

// What makes a command refuse, and the text it shows. The first that applies wins.
struct Refusal {
    // Label streamed into failure messages so a failing row can be told apart from the others.
    const char* name;
    // Written into the fixture's fake call window; any nonzero value makes the call check apply.
    int call;
    // Posted as UM_DATA_STATE only when nonzero; zero posts nothing and leaves the data state the
    // window reached on Start.
    int data;
    bool ussd;
    bool busy;
    // Id of the text expected in the single box the refusal shows.
    unsigned text;
};
// Rows set several conditions at once to pin the order of the checks. "call and data" sets all
// four and still expects 1032, so the call check runs first. "data dialling" has USSD set and
// expects 1052, so data comes before USSD. "USSD" has busy set and expects 1104, so USSD comes
// before busy.
const Refusal kRefusals[] = {
    {"call", 3, 0, false, false, 1032},       {"call and data", 3, 3, true, true, 1032},
    {"data connected", 0, 3, false, false, 1052}, {"data dialling", 0, 1, true, false, 1052},
    {"USSD", 0, 0, true, true, 1104},         {"busy", 0, 0, false, true, 1098},
};

class CommandTest : public MainformTest {
public:
    // Needs form_ to exist, so call it after Start or Create. Post pumps the loop, so the data
    // state is handled before the next line runs.
    void Arrange(const Refusal& r) {
        call_.state = r.call;
        if (r.data) Post(UM_DATA_STATE, r.data);
        // The flag is captured by value, so the seam stays valid after the row reference goes out
        // of scope.
        form_->UssdIsBusy = [u = r.ussd] { return u; };
        form_->SetBusy(r.busy);
    }
};

// Each row runs once per command on a fresh window. At the end of a pass the fake call state is
// cleared and form_ is reset, so the next Start begins from a new TMainform and the row's Arrange
// sets its own conditions.
TEST_F(CommandTest, PowerOffAndOfflineRefuseWithTheFirstCheckThatApplies) {
    for (const Refusal& r : kRefusals) {
        for (bool powerOff : {true, false}) {
            Start();
            Arrange(r);
            // Boxes and states left over from startup are dropped, so only the command's own
            // effects are checked.
            boxes_.clear();
            TakeStates();
            if (powerOff)
                form_->Menu_PowerOffClick();
            else
                form_->Menu_OfflineClick();
            Pump();
            ASSERT_EQ(boxes_.size(), 1u) << r.name;
            EXPECT_EQ(boxes_[0].text, Text(r.text)) << r.name;
            EXPECT_EQ(boxes_[0].kind, 2);
            // A refused command must post no device state.
            EXPECT_TRUE(TakeStates().empty()) << r.name;
            EXPECT_TRUE(velk_sim::NetcardStarted()) << r.name << ": the card was left alone";
            call_.state = 0;
            form_.reset();
        }
    }
}

// Two runs: the plain power off, then a fresh window whose library call is made to fail.
TEST_F(CommandTest, PowerOffReportsAndGoesToNoCard) {
    Start();
    TakeStates();
    form_->Menu_PowerOffClick();
    Pump();
    // Success is reported in a warning box, as the card's users know it.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Text(1102));
    EXPECT_EQ(boxes_[0].kind, 2);
    EXPECT_EQ(TakeStates(), (States{1}));

    form_.reset();
    boxes_.clear();
    Start();
    TakeStates();
    // The simulated library is told to fail its next Velk_Poweroff call. The window then shows
    // 1103 and posts no state.
    velk_sim::FailNext("Velk_Poweroff", 1);
    form_->Menu_PowerOffClick();
    Pump();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Text(1103));
    EXPECT_TRUE(TakeStates().empty());
}

// Offline posts only state 7. Online then walks 3, 7, 3, 6, 11, 12 back to ready, so it passes
// through 7 once more on the way.
TEST_F(CommandTest, OfflineFromReadyShowsTheOfflineDisplayAndOnlineComesBack) {
    TMainform& f = Start();
    TakeStates();
    f.Menu_OfflineClick();
    Pump();
    EXPECT_EQ(TakeStates(), (States{7}));
    EXPECT_EQ(f.Status()->Image_Netcard->Index(), 7);
    EXPECT_EQ(f.Status()->Image_Simcard->Index(), 4);
    EXPECT_EQ(Tray().IconIndex(), 7);
    EXPECT_TRUE(ItemShown(Item::Online));
    EXPECT_FALSE(ItemShown(Item::Offline));
    EXPECT_FALSE(ItemShown(Item::FSettings));
    EXPECT_FALSE(velk_sim::NetcardStarted());
    f.Menu_OnlineClick();
    Pump();
    EXPECT_EQ(TakeStates(), (States{3, 7, 3, 6, 11, 12}));
}

// Asking for offline again while already in state 7 gives the same walk as Online, starting again
// from state 3.
TEST_F(CommandTest, OfflineInState7AsksTheModeAgain) {
    TMainform& f = Start();
    f.Menu_OfflineClick();
    Pump();
    TakeStates();
    f.Menu_OfflineClick();
    Pump();
    EXPECT_EQ(TakeStates(), (States{3, 7, 3, 6, 11, 12}));
}

// When the mode change fails, the window stays in 12 silently: no state and no box.
TEST_F(CommandTest, OfflineRefusedByTheCardPostsNothing) {
    TMainform& f = Start();
    TakeStates();
    velk_sim::FailNext("Velk_SetOperationMode", 1);
    f.Menu_OfflineClick();
    Pump();
    EXPECT_TRUE(TakeStates().empty());
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(f.GetDeviceState(), 12);
}

// Only the first state is checked: the unlock item restarts the machine from state 3.
TEST_F(CommandTest, UnlockItemAsksTheModeAgain) {
    TMainform& f = Start();
    TakeStates();
    f.UnlockDataCardClick();
    Pump();
    EXPECT_EQ(TakeStates().front(), 3);
}

// --- help and about ---------------------------------------------------------------

TEST_F(CommandTest, HelpStartsTheViewerWithOrWithoutAPage) {
    // Create alone is enough because help does not need the card. The help folder is rebuilt
    // empty, so the first click finds no page. StartProcess joins the program and its arguments
    // with '|', so "xdg-open|" means it was started with no argument.
    TMainform& f = Create();
    QDir(FilePath("help")).removeRecursively();
    QDir().mkpath(FilePath("help"));
    f.HelpButtonClick();
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0], QStringLiteral("xdg-open|"));
    // Once the page exists, the viewer gets its absolute path under the fixture's directory.
    QFile page(FilePath("help/linkora.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();
    f.Menu_HelpClick();
    ASSERT_EQ(started_.size(), 2u);
    EXPECT_EQ(started_[1], QStringLiteral("xdg-open|") + QDir(dir_.path()).absoluteFilePath("help/linkora.html"));
}

// aboutRuns_ records one (inner, read) pair per about box. The first box uses the set flag and
// clears it: {true,true}. Dialling and a cancelling connection both give {false,false}. Data state
// 3 gives {false,true}. State 1 gives {false,false}.
TEST_F(CommandTest, AboutReadsVersionsOnlyWhenTheCardCanAnswer) {
    TMainform& f = Start();
    f.SetInnerVersionFlag(true);
    f.Menu_AboutClick();
    EXPECT_FALSE(f.InnerVersionFlag()) << "the flag holds for one about box";
    call_.state = 6;  // dialling
    f.Menu_AboutClick();
    call_.state = 0;
    Post(UM_DATA_STATE, 2);  // cancelling a connection
    f.Menu_AboutClick();
    Post(UM_DATA_STATE, 3);  // connected: the card answers
    f.Menu_AboutClick();
    Post(UM_DATA_STATE, 0);
    PostState(1);
    f.Menu_AboutClick();
    EXPECT_EQ(aboutRuns_, (std::vector<std::pair<bool, bool>>{
                              {true, true}, {false, false}, {false, false}, {false, true}, {false, false}}));
}

// --- enabling ------------------------------------------------------------------------

TEST_F(CommandTest, ToolsAreDisabledAndEnabledTogether) {
    TMainform& f = Start();
    const std::vector<TImageButton*> tools = {f.FirstpageButton, f.InternetButton, f.CallButton,   f.MsgButton,
                                              f.PonebookButton,  f.ConfigButton,   f.CallhisButton, f.StkButton};
    // Help stays enabled, and so do the status images' opposites once EnableTools runs; only the
    // listed tools and tray items are switched.
    f.DisableTools();
    for (TImageButton* b : tools) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(f.HelpButton->isEnabled());
    for (Item i : {Item::PowerOff, Item::Offline, Item::About}) EXPECT_FALSE(Tray().ItemEnabled(i));
    EXPECT_FALSE(f.Status()->ImImage_NewSms->isEnabled());
    EXPECT_FALSE(f.Status()->ImImage_IncomingCall->isEnabled());
    f.EnableTools();
    for (TImageButton* b : tools) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    for (Item i : {Item::PowerOff, Item::Offline, Item::About}) EXPECT_TRUE(Tray().ItemEnabled(i));
    // Outside state 12 the STK button stays off.
    PostState(7);
    // Switching off and on again in state 7 shows that EnableTools consults the device state, not
    // just the previous enabling.
    f.DisableTools();
    f.EnableTools();
    EXPECT_FALSE(f.StkButton->isEnabled());
    EXPECT_TRUE(f.MsgButton->isEnabled());
}

TEST_F(CommandTest, TrayCommandsAreDisabledAndEnabledTogether) {
    TMainform& f = Start();
    // A hidden action reads as disabled: show them all to see the enabling.
    for (Item i : {Item::Online, Item::PowerOff, Item::Offline, Item::Exit, Item::FSettings, Item::About, Item::Help})
        Tray().SetItemVisible(i, true);
    // FSettings starts disabled so EnableTrayCommands can be seen turning it on. Help is left
    // enabled by DisableTrayCommands.
    Tray().SetItemEnabled(Item::FSettings, false);
    f.DisableTrayCommands();
    for (Item i : {Item::Online, Item::PowerOff, Item::Offline, Item::Exit, Item::About})
        EXPECT_FALSE(Tray().ItemEnabled(i)) << static_cast<int>(i);
    EXPECT_TRUE(Tray().ItemEnabled(Item::Help));
    f.EnableTrayCommands();
    for (Item i : {Item::Online, Item::PowerOff, Item::Offline, Item::Exit, Item::FSettings, Item::About})
        EXPECT_TRUE(Tray().ItemEnabled(i)) << static_cast<int>(i);
}

// Tray items go through the same handlers as the menu. Help only starts one viewer process.
TEST_F(CommandTest, TrayItemsRunTheirCommands) {
    TMainform& f = Start();
    TakeStates();
    Tray().Trigger(Item::Offline);
    Pump();
    EXPECT_EQ(TakeStates(), (States{7}));
    Tray().Trigger(Item::Online);
    Pump();
    EXPECT_EQ(f.GetDeviceState(), 12);
    Tray().Trigger(Item::Help);
    EXPECT_EQ(started_.size(), 1u);
}

// The default title is text 1001. The home button restores it and hides the function panel.
TEST_F(CommandTest, TitleAndHomePage) {
    TMainform& f = Create();
    EXPECT_EQ(f.GetMainTitle(), Text(1001));
    f.SetMainTitle(QStringLiteral("Messages"));
    EXPECT_EQ(f.GetMainTitle(), QStringLiteral("Messages"));
    EXPECT_EQ(f.Label_Caption->text(), QStringLiteral("Messages"));
    f.FirstpageButtonClick();
    EXPECT_EQ(f.GetMainTitle(), Text(1001));
    EXPECT_FALSE(f.Mainpanel->isVisible());
}

TEST_F(CommandTest, ToolbarPlacesAFunctionWindowInThePanelAndReShowsIt) {
    // Registered under the data-connection form's name, so the window finds this page through the
    // windows registry. showEvent counts each showing.
    class Page : public QWidget {
    public:
        Page() {
            setWindowTitle(QStringLiteral("Internet Connection"));
            windows::Register("TData_connectform", this);
        }
        // Unregisters on destruction so the registry never keeps a dangling pointer once the panel
        // deletes the page.
        ~Page() override { windows::Unregister("TData_connectform"); }
        int shows = 0;

    protected:
        void showEvent(QShowEvent*) override { ++shows; }
    };
    TMainform& f = Create();
    auto* page = new Page;  // owned by the panel once placed
    f.show();               // the first showing opens the data-connection page
    EXPECT_EQ(page->parentWidget(), f.Mainpanel);
    EXPECT_EQ(page->pos(), QPoint(0, 0));
    EXPECT_TRUE(f.Mainpanel->isVisible());
    EXPECT_EQ(f.GetMainTitle(), QStringLiteral("Internet Connection"));
    // Changing the title first proves that the re-show set it again from the page's window title.
    const int before = page->shows;
    f.SetMainTitle(QStringLiteral("other"));
    f.InternetButtonClick();
    EXPECT_EQ(page->shows, before + 1) << "re-showing runs the showing logic again";
    EXPECT_EQ(f.GetMainTitle(), QStringLiteral("Internet Connection"));
}

// Two pages stacked in the panel, each with a button: the one beneath must
// never take a key typed while the other is on top.
class CoveredPageTest : public CommandTest {
protected:
    // name_ keeps the string literal's pointer for Unregister in the destructor.
    struct Page : QWidget {
        explicit Page(const char* name) : name_(name) {
            windows::Register(name, this);
            resize(200, 100);
        }
        ~Page() override { windows::Unregister(name_); }
        const char* name_;
    };
    void SetUp() override {
        CommandTest::SetUp();
        form = &Create();
        // Each button sits on its own registered page. The toolbar clicks decide which page is
        // placed in the panel and which is on top.
        beneath = new QPushButton(QStringLiteral("Security"), new Page("TAffixationfrm"));
        onTop = new QPushButton(QStringLiteral("Connect"), new Page("TData_connectform"));
        QObject::connect(beneath, &QPushButton::clicked, [this] { ++pressedBeneath; });
    }
    // Sends both press and release, since a QPushButton clicks on release of the space key. The
    // key goes to the focused widget, or to the form when nothing has focus.
    void PressSpace() {
        for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(t, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(form->focusWidget() ? form->focusWidget() : form, &key);
        }
    }
    TMainform* form = nullptr;
    QPushButton* beneath = nullptr;
    QPushButton* onTop = nullptr;
    int pressedBeneath = 0;
};

// StkButtonClick shows the page holding the beneath button, which the ASSERT proves can then take
// focus. InternetButtonClick then covers it, and focus must leave it.
TEST_F(CoveredPageTest, APagePlacedOverTheKeyboardsPageTakesIt) {
    form->show();  // never activated: without a window manager nothing activates it
    form->StkButtonClick();
    beneath->setFocus();
    ASSERT_EQ(form->focusWidget(), beneath);
    form->InternetButtonClick();
    EXPECT_NE(form->focusWidget(), beneath);
    PressSpace();
    EXPECT_EQ(pressedBeneath, 0);
}

TEST_F(CoveredPageTest, FocusMovingOnByItselfSkipsTheCoveredPage) {
    // The top page's focused button is disabled, so Qt moves the focus on
    // along the chain, which leads into the page beneath.
    form->show();
    // The window is made active so that disabling the focused button moves the focus on, as
    // described above.
    QApplication::setActiveWindow(form);
    form->StkButtonClick();
    form->InternetButtonClick();
    onTop->setFocus();
    ASSERT_EQ(form->focusWidget(), onTop);
    onTop->setEnabled(false);
    EXPECT_NE(form->focusWidget(), beneath);
    PressSpace();
    EXPECT_EQ(pressedBeneath, 0);
}

// --- closing --------------------------------------------------------------------------

TEST_F(CommandTest, CloseIsRefusedByTheChecksInOrder) {
    // Each refusal blocks close with exactly one box, leaves the card running and leaves
    // RestoredFromTray set.
    for (const Refusal& r : kRefusals) {
        Start();
        Arrange(r);
        boxes_.clear();
        EXPECT_FALSE(form_->close()) << r.name;
        ASSERT_EQ(boxes_.size(), 1u) << r.name << ": no question after a refusal";
        EXPECT_EQ(boxes_[0].text, Text(r.text)) << r.name;
        EXPECT_TRUE(velk_sim::NetcardStarted());
        EXPECT_TRUE(form_->RestoredFromTray());
        call_.state = 0;
        form_.reset();
    }
}

TEST_F(CommandTest, CloseAsksAndOnlyOkCloses) {
    Start();
    bool closed = false;
    form_->OnClosed = [&] { closed = true; };
    // Answer queues replies for the confirmation box: 2 keeps the window open, 1 closes it. The
    // question is kind 3, while refusals are kind 2.
    Answer({2});
    EXPECT_FALSE(form_->close());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Text(1042));
    EXPECT_EQ(boxes_[0].kind, 3);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(velk_sim::NetcardStarted());
    Answer({1});
    EXPECT_TRUE(form_->close());
    EXPECT_TRUE(closed);
}

// With a card, close stops the netcard and leaves the mode offline. After state 1 no stop calls
// are made, so the netcard stays started and the mode stays online.
TEST_F(CommandTest, ClosingStopsTheCardUnlessThereIsNone) {
    struct Case {
        bool noCard;
        bool netcardAfter;
        std::uint8_t modeAfter;
    } cases[] = {{false, false, VELK_MODE_OFFLINE}, {true, true, VELK_MODE_ONLINE}};
    for (const Case& c : cases) {
        Start();
        if (c.noCard) PostState(1);  // the machine believes the card gone: no library stop calls
        EXPECT_TRUE(form_->close());
        EXPECT_EQ(velk_sim::NetcardStarted(), c.netcardAfter) << "no card " << c.noCard;
        std::uint8_t mode = 0;
        ASSERT_EQ(Velk_GetOperationMode(&mode), 0);
        EXPECT_EQ(mode, c.modeAfter) << "no card " << c.noCard;
        form_.reset();
    }
}

TEST_F(CommandTest, CallArrivingDuringTheQuestionStopsTheExitSilently) {
    Start();
    // The responder accepts but sets a ringing call while the question is up. close must check
    // again after the answer and stop silently, with no second box.
    messagebox::SetResponder([this](const messagebox::Shown& s) {
        boxes_.push_back(s);
        call_.state = 4;  // rings while the question is up
        return 1;
    });
    EXPECT_FALSE(form_->close());
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(velk_sim::NetcardStarted());
}

// Closing frees the kept message. Destroying the window writes allconfig.ran, which must be 4056
// bytes with smsReference as a 4-byte value at offset 4048, and stops the business core.
TEST_F(CommandTest, ClosingFreesTheKeptMessageAndDestructionSavesTheSettings) {
    Start();
    auto* record = new SmsRecord{};
    std::strcpy(record->number, "+15550100");
    Post(UM_SMS_NEW, reinterpret_cast<WPARAM>(record));
    EXPECT_EQ(form_->KeptNewSms(), record);
    EXPECT_TRUE(form_->close());
    EXPECT_EQ(form_->KeptNewSms(), nullptr);
    QFile::remove(FilePath("allconfig.ran"));
    AllSettingsRecord().smsReference = 4242;
    form_.reset();  // the destruction step
    QFile f(FilePath("allconfig.ran"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 4056);
    std::uint32_t ref = 0;
    std::memcpy(&ref, bytes.constData() + 4048, 4);
    EXPECT_EQ(ref, 4242u);
    EXPECT_EQ(BL_base(), nullptr) << "the business core is stopped";
}

// --- power events ------------------------------------------------------------------------

TEST_F(CommandTest, SuspendQueryIsRefusedWhileStandbyIsDeniedOrWorkRuns) {
    Start();
    // Each query goes straight through WndProc; 1 lets the suspend go ahead.
    auto query = [this] { return form_->WndProc(WM_POWERBROADCAST, platform::PBT_APMQUERYSUSPEND, 0); };
    AllSettingsRecord().denyStandby = 1;
    EXPECT_EQ(query(), platform::BROADCAST_QUERY_DENY);
    AllSettingsRecord().denyStandby = 0;
    EXPECT_EQ(query(), 1);
    // Each row must deny on the same window. Its conditions are then undone one by one, and the
    // query must allow again.
    for (const Refusal& r : kRefusals) {
        Arrange(r);
        EXPECT_EQ(query(), platform::BROADCAST_QUERY_DENY) << r.name;
        call_.state = 0;
        Post(UM_DATA_STATE, 0);
        form_->UssdIsBusy = [] { return false; };
        form_->SetBusy(false);
        EXPECT_EQ(query(), 1) << r.name;
    }
}

TEST_F(CommandTest, SuspendTakesTheCardOffBeforeReturningAndResumeBringsItBack) {
    TMainform& f = Start();
    TakeStates();
    // The watcher is bound to the window handle; Inject delivers one event and returns the
    // window's answer.
    platform::PowerWatcher watcher(f.Handle());
    watcher.Inject(platform::PBT_APMSUSPEND);
    // Sent, not posted: state 1 is done when the event returns.
    EXPECT_EQ(f.GetDeviceState(), 1);
    EXPECT_EQ(TakeStates(), (States{1}));
    Pump();
    EXPECT_EQ(f.GetDeviceState(), 1) << "card checking is off while suspended";
    watcher.Inject(platform::PBT_APMRESUMEAUTOMATIC);
    Pump();
    EXPECT_EQ(TakeStates(), (States{2, 3, 6, 11, 12}));
    // Events without an action.
    for (unsigned e : {1u, 3u, 5u, 10u}) EXPECT_EQ(watcher.Inject(e), 1);
    Pump();
    EXPECT_TRUE(TakeStates().empty());
}

TEST_F(CommandTest, WatcherRefusesSuspendWhenTheWindowWould) {
    TMainform& f = Start();
    platform::PowerWatcher watcher(f.Handle());
    AllSettingsRecord().denyStandby = 1;
    // Reevaluate reports true when the window would refuse a suspend, here driven only by
    // denyStandby.
    EXPECT_TRUE(watcher.Reevaluate());
    AllSettingsRecord().denyStandby = 0;
    EXPECT_FALSE(watcher.Reevaluate());
}

// --- showing ----------------------------------------------------------------------------

TEST_F(CommandTest, StartTimerShowsTheWindowOnceAndClosesTheSplash) {
    TMainform& f = Start();
    // QPointer turns null when the splash is deleted, which is how its release is seen.
    QPointer<QWidget> splash = new QWidget;
    windows::Register("TStartForm", splash);
    splash->show();
    f.Timer_Start->Fire();
    Pump();
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.Timer_Start->Enabled());
    EXPECT_FALSE(splash) << "the splash is released";
    EXPECT_TRUE(Tray().Visible());
    f.hide();
    f.Timer_Start->Fire();  // once only
    EXPECT_FALSE(f.isVisible());
}

TEST_F(CommandTest, RestoringFromTheTrayStopsReopeningTheDataPage) {
    TMainform& f = Start();
    // Hiding to the tray clears RestoredFromTray. A left double-click on the tray icon shows the
    // window again and sets it.
    f.MinimizeToTray();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.RestoredFromTray());
    Tray().LeftDoubleClick();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.RestoredFromTray());
}

TEST_F(CommandTest, InnerVersionGestureOnlyWithoutCard) {
    TMainform& f = Start();
    // The handler must be installed. With a card present nothing happens. After state 1, only a
    // press with the argument set raises the flag.
    ASSERT_TRUE(f.Status()->Image_RSSI->OnRightPress);
    f.Status()->Image_RSSI->OnRightPress(true);
    EXPECT_FALSE(f.InnerVersionFlag());
    PostState(1);
    f.Status()->Image_RSSI->OnRightPress(false);
    EXPECT_FALSE(f.InnerVersionFlag());
    f.Status()->Image_RSSI->OnRightPress(true);
    EXPECT_TRUE(f.InnerVersionFlag());
}

// --- payload messages ----------------------------------------------------------------------
// Each heap payload is freed exactly once (the sanitizer's leak check sees the rest).

TEST_F(CommandTest, PayloadsAreFreedByTheMainWindow) {
    Start();
    // Each payload is heap memory handed to the window, which must free it once handled; the leak
    // check fails the run otherwise.
    Post(UM_SMS_REPORT, reinterpret_cast<WPARAM>(payloads::MakeReport(0, "+1555", "2026-01-01")));
    Post(UM_SMS_CLASS0, reinterpret_cast<WPARAM>(payloads::MakeClass0("+1555", "flash")));
    // A class-0 message is shown at once and leaves the queue empty.
    EXPECT_EQ(form_->Class0Queued(), 0u) << "shown and gone";
    Post(UM_CALL_INCOMING, 0, reinterpret_cast<LPARAM>(payloads::CopyString("+1555")));
    Post(UM_CALL_INCOMING, 0, 0);  // no caller text
    Post(UM_NET_TYPE, 0, reinterpret_cast<LPARAM>(payloads::CopyString("GPRS")));
    EXPECT_EQ(form_->Status()->Label_NetWorkType->text(), QStringLiteral("GPRS"));
    auto* op = new OperatorRecord{};
    std::strcpy(reinterpret_cast<char*>(op->bytes), "Example Net");
    Post(UM_OPERATOR_INFO, 0, reinterpret_cast<LPARAM>(op));
    EXPECT_EQ(form_->Status()->Label_OperaName->text(), QStringLiteral("Example Net"));
    // A newer message replaces the kept one.
    Post(UM_SMS_NEW, reinterpret_cast<WPARAM>(new SmsRecord{}));
    auto* newest = new SmsRecord{};
    Post(UM_SMS_NEW, reinterpret_cast<WPARAM>(newest));
    EXPECT_EQ(form_->KeptNewSms(), newest);
}

TEST_F(CommandTest, UssdAnswerIsRepliedAtOnceAndItsCopyNeverLeaks) {
    Start();
    // The buffer is sent synchronously and answered with 255 at once. The window works from its
    // own copy, which is freed after pumping because no USSD window exists. A null lParam gets the
    // same answer.
    std::uint8_t response[360] = {1, 2, 3};
    EXPECT_EQ(SendMessage(form_->Handle(), UM_USSD_RESPONSE, 0, reinterpret_cast<LPARAM>(response)), 255);
    Pump();  // no USSD window: the copy is freed
    EXPECT_EQ(SendMessage(form_->Handle(), UM_USSD_RESPONSE, 0, 0), 255);
}
