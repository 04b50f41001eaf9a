// A day of use, end to end: the whole program with every long-lived window,
// made as start-up makes them, on the simulated card and the simulated
// dial-up service. A person starts it, enters the PIN, goes online and off,
// sends and receives messages, makes a call with hold and conference,
// imports contacts, asks the balance by USSD, opens the SIM's menu, restores
// the factory settings and exits. Then the files left in the program folder
// are checked, and a second start on the same folder shows the same data.
//
// Each step asserts on what the person sees or what is stored, so a fault in
// any subsystem that the day touches makes this test fail.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

#include "app/mainform.h"
#include "app/passworddlg.h"
#include "app/sound.h"
#include "app/startform.h"
#include "app/startup.h"
#include "app/status_display.h"
#include "app/tray.h"
#include "app/windows.h"
#include "calls/call_managerform.h"
#include "calls/crform.h"
#include "connect/data_connectform.h"
#include "connect/datalogform.h"
#include "connect/workers.h"
#include "core/allsettings.h"
#include "core/bl.h"
#include "phonebook/frmcontacts.h"
#include "phonebook/pb_clipboard.h"
#include "platform/dialup_control.h"
#include "platform/timer.h"
#include "prefs/setmenu.h"
#include "prefs/soundpage.h"
#include "services/affixationfrm.h"
#include "services/satmenudisplayform.h"
#include "services/ussdfrm.h"
#include "sms/domain/sms_record.h"
#include "sms/frmsmsedit.h"
#include "sms/frmsmslist.h"
#include "sms/frmsmsmain.h"
#include "sms/frmsmsread.h"
#include "sms/smslistmodel.h"
#include "tests/fixture/ui_fixture.h"
#include "velkdev/sim/control.h"
#include "velkdev/sim/control_sms.h"
#include "velkdev/sim/control_stk.h"
#include "velkdev/sim/control_ussd.h"
#include "velkdev/sim/control_voice.h"
#include "widgets/imagebutton.h"
#include "widgets/validatededit.h"

namespace {

constexpr const char* kPin = "1234";
const QString kConcatenated = QStringLiteral("Dinner moved to eight, ") + QStringLiteral("same place as last week.");
const QString kSent = QStringLiteral("On my way, see you at eight.");
const QString kBalance = QStringLiteral("Your balance is 12.50 EUR, valid until 31.12.2026.");

template <class T>
T* Window(const char* name) {
    T* w = windows::Get<T>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class DayOfUse : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        velk_sim::ResetScenario();
        velk_sim::SetInstantTiming(true);
        velk_sim::ClearFailures();
        dialup_sim::Reset();
        dialup_sim::SetInstantTiming(true);
        dialup_sim::SetTrafficGrowth(false);
        sound::SetBackendFactory([this] {
            auto player = std::make_unique<sound::RecordingBackend>();
            sound_ = player.get();
            return player;
        });
        TFrmSmsList::ForgetFirstSimSwitch();
    }
    void TearDown() override {
        if (!made_.empty()) startup::DestroyWindows(made_);
        delete splash_.data();
        dialup_sim::Reset();
        pumpUntil([] { return LiveConnectWorkers() == 0; });
        sound::SetBackendFactory({});
        velk_sim::ResetScenario();
        UiFixture::TearDown();
    }

    // --- the machinery a person does not see ---------------------------------

    void Pump(int rounds = 40) {
        for (int i = 0; i < rounds; ++i) {
            velk_sim::Flush();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Work on the dial-up service's and the connection workers' threads ends
    // on its own; the loop waits for it, with a time-out.
    static bool pumpUntil(const std::function<bool()>& done, int ms = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            velk_sim::Flush();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::yield();
        }
        QCoreApplication::processEvents();
        return true;
    }
    // The loading timers of the SMS stores, fired in their order instead of
    // waiting their seconds.
    void LoadMessageStores() {
        auto* sms = Window<TFrmSmsMain>("TFrmSmsMain");
        ASSERT_NE(sms, nullptr);
        for (TTimer* t : {sms->tmrSmsInitSet, sms->tmrLoadMeMsg, sms->tmrLoadSimMsg})
            if (t->Enabled()) t->Fire();
        Pump();
        ASSERT_TRUE(sms->SimStoreLoaded());
        ASSERT_TRUE(sms->CardStoreLoaded());
    }
    int Boxes(const QString& text) const {
        return static_cast<int>(std::count_if(boxes_.begin(), boxes_.end(), [&](const messagebox::Shown& b) { return b.text == text; }));
    }
    // True when the sound player opened this stored sound file.
    bool Played(const char* stored) const {
        const QString name = QString::fromLocal8Bit(stored).section(QLatin1Char('\\'), -1);
        if (!sound_ || name.isEmpty()) return false;
        for (const QString& c : sound_->calls)
            if (c.startsWith(QLatin1String("open ")) && c.endsWith(QLatin1Char('/') + name)) return true;
        return false;
    }
    static QStringList Column(const QAbstractItemView* list, int column) {
        QStringList out;
        const QAbstractItemModel* rows = list->model();
        for (int i = 0; i < rows->rowCount(); ++i) out << rows->index(i, column).data().toString();
        return out;
    }

    // --- the steps of the day --------------------------------------------------

    // Start-up: every long-lived window in its order; the main window's
    // creation step starts the library. The SIM asks for its PIN, which
    // brings the main window up before the splash timer would.
    void Start() {
        splash_ = new TStartForm();
        splash_->show();
        made_ = startup::CreateWindows();
        main_ = static_cast<TMainform*>(made_.front());
        main_->StartProcess = [](const QString&, const QStringList&) {};
        auto* call = Window<TCall_managerform>("TCall_managerform");
        call->RunChooser = [this](TCallHangupMsgDfm&) {
            if (choices_.empty()) return -1;
            const int i = choices_.front();
            choices_.pop_front();
            return i;
        };
        call->Now = [this] { return now_; };
        Window<TData_connectform>("TData_connectform")->TickCount = [this] { return tick_; };
        // No step may fall through to a real file dialog.
        Window<TFrmContacts>("TFrmContacts")->AskFileName = [](bool, const QString&, const QString&) { return QString(); };
        EXPECT_EQ(windows::Find("TMainform"), main_);
    }

    void EnterPin() {
        Pump();
        ASSERT_EQ(main_->GetDeviceState(), 8) << "the SIM asks for its PIN";
        EXPECT_TRUE(main_->isVisible()) << "the PIN request shows the main window at once";
        EXPECT_FALSE(main_->Timer_Start->Enabled());
        EXPECT_TRUE(splash_.isNull()) << "the splash went with it";
        TPasswordDlg* pin = main_->Dialogs().Pin();
        ASSERT_NE(pin, nullptr);
        EXPECT_EQ(pin->Mode(), TPasswordDlg::kStartPin);
        EXPECT_EQ(pin->AttemptsLeft(), 3);
        pin->Edit_Password1->setText(QString::fromLatin1(kPin));
        pin->ImButton_OKClick();
        Pump();
        ASSERT_EQ(main_->GetDeviceState(), 12) << "ready";
        // The status line names the network the card is on.
        EXPECT_EQ(main_->Status()->Label_OperaName->text(), QStringLiteral("Linkora Mobile"));
        EXPECT_EQ(main_->Status()->Label_NetWorkType->text(), QStringLiteral("UMTS"));
        EXPECT_EQ(main_->Dialogs().Pin(), nullptr);
        EXPECT_FALSE(Window<QWidget>("TData_connectform")->isHidden()) << "the main window opens on the data connection";
        LoadMessageStores();
    }

    void ConnectAndDisconnect() {
        auto* data = Window<TData_connectform>("TData_connectform");
        main_->InternetButtonClick();
        ASSERT_TRUE(data->isVisible());
        ASSERT_TRUE(data->ImButtonConnect->isEnabled());
        data->ImButtonConnect->click();
        ASSERT_TRUE(pumpUntil([&] { return data->ConnectionState() == TData_connectform::Connected; }));
        Pump();
        EXPECT_TRUE(dialup_sim::Connected());
        EXPECT_EQ(dialup_sim::LastDial().phoneNumber, "*99#");
        EXPECT_EQ(main_->DataState(), TData_connectform::Connected);
        EXPECT_EQ(data->ImButtonConnect->text(), Text(6017));
        EXPECT_FALSE(FactoryItemEnabled()) << "no factory restore while online";

        // An hour and a half online; the statistics show what went through.
        dialup_sim::SetCounters(4096, 20480);
        tick_ += 90 * 1000;
        data->LinkDataUpdate->Fire();
        EXPECT_EQ(data->DataReceivedLabel->text(), Text(6021) + QStringLiteral("20.00") + Text(6004));
        EXPECT_EQ(data->DataTransportLabel->text(), Text(6020) + QStringLiteral("4.00") + Text(6004));

        // The program will not close under an open connection.
        main_->Menu_ExitClick();
        Pump();
        EXPECT_EQ(Boxes(Text(1052)), 1);
        EXPECT_NE(main_->GetDeviceState(), 1);

        data->EnableConnBtn->Fire();
        data->ImButtonConnect->click();
        ASSERT_TRUE(pumpUntil([&] {
            return data->ConnectionState() == TData_connectform::Idle && LiveConnectWorkers() == 0;
        }));
        Pump();
        EXPECT_FALSE(dialup_sim::Connected());
        EXPECT_EQ(main_->DataState(), TData_connectform::Idle);
        EXPECT_EQ(data->ImButtonConnect->text(), Text(6016));
        ExpectToolsBack();
        ExpectConnectionLog();
    }

    bool FactoryItemEnabled() const { return main_->Tray()->ItemEnabled(TTrayIcon::Item::FSettings); }
    // Once the line or the call is over: the tools, the signal poll and the
    // tray's factory item are back.
    void ExpectToolsBack() {
        EXPECT_TRUE(main_->MsgButton->isEnabled());
        EXPECT_TRUE(main_->CallButton->isEnabled());
        EXPECT_TRUE(main_->Status()->Timer_RSSI->Enabled());
        EXPECT_TRUE(FactoryItemEnabled());
    }

    // The connection log page lists the one connection of the day.
    void ExpectConnectionLog() {
        auto* log = Window<TDataLogForm>("TDataLogForm");
        log->Load();
        ASSERT_EQ(log->ListViewDataLog->topLevelItemCount(), 1);
        EXPECT_EQ(log->ListViewDataLog->topLevelItem(0)->text(4), QStringLiteral("00:01:30"));
        EXPECT_EQ(log->ListViewDataLog->topLevelItem(0)->text(5), QStringLiteral("20.00"));
        EXPECT_EQ(log->ListViewDataLog->topLevelItem(0)->text(6), QStringLiteral("4.00"));
    }

    void SendMessage() {
        main_->MsgButtonClick();
        auto* list = Window<TFrmSmsList>("TFrmSmsList");
        auto* edit = Window<TFrmSmsEdit>("TFrmSmsEdit");
        list->btnWriteSmsClick();
        ASSERT_TRUE(edit->isVisible());
        velk_sim::ClearSentMessages();
        edit->EdRecvPer->setText(QStringLiteral("10086"));
        edit->MeContent->setPlainText(kSent);
        Answer({1});
        edit->btnSentClick();
        Pump();
        const auto sent = velk_sim::SentMessages();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_STREQ(sent[0].recipient, "10086");
        EXPECT_EQ(boxes_.back().text, QStringLiteral("%1: 1, %2: 1, %3: 0").arg(Text(2067), Text(1), Text(2)));
        EXPECT_FALSE(edit->isVisible());
        ExpectSentBox();
    }
    // The sent box of the computer store keeps the copy.
    void ExpectSentBox() {
        auto* list = Window<TFrmSmsList>("TFrmSmsList");
        list->ShowBox(FOLDER_SENT, STORAGE_PC);
        const auto rows = list->Rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_STREQ(rows[0].number, "10086");
        EXPECT_EQ(QString::fromLatin1(rows[0].body), kSent);
    }

    // A message in two parts, then a flash message that is shown and never
    // stored.
    void ReceiveMessages() {
        const std::string first = kConcatenated.left(23).toStdString();
        const std::string second = kConcatenated.mid(23).toStdString();
        const auto indexes = velk_sim::DeliverConcatenated(STORAGE_ME, "+8613900000001", 41, {first, second}, {1, 2});
        ASSERT_EQ(indexes.size(), 2u);
        EXPECT_GE(indexes[0], 0);
        EXPECT_GE(indexes[1], 0);
        Pump();
        ASSERT_NE(main_->KeptNewSms(), nullptr) << "the new-message indication";
        EXPECT_TRUE(Played(AllSettingsRecord().newSms.file)) << "the new-message sound";
        ExpectInbox(SMS_UNREAD);

        // The person clicks the blinking icon and opens the message.
        main_->NewSmsIconClick();
        auto* list = Window<TFrmSmsList>("TFrmSmsList");
        EXPECT_TRUE(list->ShowsBox(FOLDER_INBOX, STORAGE_ME));
        EXPECT_FALSE(main_->Status()->Timer_NewSms->Enabled()) << "the indication is cleared";
        ASSERT_EQ(list->Model->rowCount(), 1);
        list->ListViewSms->selectionModel()->select(list->Model->index(0, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->btnEditSmsClick();
        auto* reader = Window<TFrmSmsRead>("TFrmSmsRead");
        EXPECT_TRUE(reader->isVisible());
        EXPECT_EQ(reader->mmoMsgContent->toPlainText(), kConcatenated);
        ExpectInbox(SMS_READ);

        velk_sim::DeliverClass0("10010", "Storm warning until 18:00");
        Pump();
        EXPECT_EQ(Boxes(QStringLiteral("10010:\r\nStorm warning until 18:00\r\n")), 1);
        ExpectInbox(SMS_READ);
    }
    // The card's inbox shows the joined message once, read or not.
    void ExpectInbox(std::uint8_t status) {
        auto* list = Window<TFrmSmsList>("TFrmSmsList");
        list->ShowBox(FOLDER_INBOX, STORAGE_ME);
        const auto rows = list->Rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_STREQ(rows[0].number, "+8613900000001");
        EXPECT_EQ(QString::fromLatin1(rows[0].body), kConcatenated);
        EXPECT_EQ(rows[0].status, status);
    }

    // A call out, a call waiting answered with the first put on hold, both
    // joined into a conference, then the network ends them.
    void CallWithHoldAndConference() {
        auto* call = Window<TCall_managerform>("TCall_managerform");
        main_->CallButtonClick();
        ASSERT_TRUE(call->isVisible());
        call->Dial(QStringLiteral("555"));
        Pump();
        ASSERT_EQ(call->State(), calls::CallState::Active);
        ASSERT_TRUE(velk_sim::Ring("666"));
        Pump();
        ASSERT_EQ(call->State(), calls::CallState::ActiveWaiting);
        choices_ = {0};  // hold the active call and answer
        call->ImButtonDialClick();
        Pump();
        ASSERT_EQ(call->State(), calls::CallState::ActiveHeld);
        EXPECT_EQ(call->HoldCallLable->text(), Text(5048) + QStringLiteral("555"));
        choices_ = {3};  // join the two
        call->ImButtonFucClick();
        Pump();
        ASSERT_EQ(call->State(), calls::CallState::Conference);
        ASSERT_EQ(call->CallListView->count(), 2);
        const auto onCard = velk_sim::Calls();
        ASSERT_EQ(onCard.size(), 2u);
        EXPECT_TRUE(onCard[0].multiparty && onCard[1].multiparty);
        EXPECT_FALSE(FactoryItemEnabled()) << "no factory restore during a call";

        // No exit during a call.
        main_->Menu_ExitClick();
        Pump();
        EXPECT_EQ(Boxes(Text(1032)), 1);

        now_ = now_.addSecs(125);
        ASSERT_TRUE(velk_sim::ReleaseAll());
        Pump();
        EXPECT_EQ(call->State(), calls::CallState::Idle);
        EXPECT_EQ(main_->CallState(), 0);
        ExpectToolsBack();
        ExpectCallRecords();
    }
    // The call records page: 555 among the dialled, 666 among the received,
    // both two minutes and five seconds long.
    void ExpectCallRecords() {
        auto* records = Window<TCrForm>("TCrForm");
        const struct {
            std::uint8_t kind;
            QStringList numbers;
        } kinds[] = {{1, {}}, {2, {QStringLiteral("666")}}, {3, {QStringLiteral("555")}}};
        for (const auto& k : kinds) {
            records->ShowList(k.kind);
            QStringList numbers;
            for (int i = 0; i < records->LvCallRecord->topLevelItemCount(); ++i) {
                const _VELK_CALL_ENTRY e = TCrForm::RowRecord(records->LvCallRecord->topLevelItem(i));
                numbers << QString::fromLatin1(e.number);
                EXPECT_EQ(e.duration, 125u) << e.number;
            }
            EXPECT_EQ(numbers, k.numbers) << "kind " << int(k.kind);
        }
    }

    // Two friends from a vCard file into the computer's phonebook.
    void ImportContacts() {
        QFile f(FilePath(QStringLiteral("friends.vcf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna Berg\r\nTEL;TYPE=CELL:+4670111222\r\nEND:VCARD\r\n"
                "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Olli Koski\r\nTEL;TYPE=HOME:+358401234\r\nEND:VCARD\r\n");
        f.close();
        auto* book = Window<TFrmContacts>("TFrmContacts");
        main_->PonebookButtonClick();
        ASSERT_TRUE(book->isVisible());
        ShowComputerContacts();
        book->AskFileName = [this](bool save, const QString&, const QString&) {
            return save ? QString() : FilePath(QStringLiteral("friends.vcf"));
        };
        boxes_.clear();
        book->MIImportVCardClick();
        EXPECT_TRUE(boxes_.empty()) << "nothing skipped, nothing to say";
        ExpectContacts();
    }
    void ShowComputerContacts() {
        auto* book = Window<TFrmContacts>("TFrmContacts");
        QTreeWidgetItem* pc = book->Node(pbclip::kPcRoot);
        ASSERT_NE(pc, nullptr);
        book->TvPC->setCurrentItem(pc);
        book->SelectNode(pc);
    }
    void ExpectContacts() {
        ShowComputerContacts();
        QStringList names = Column(Window<TFrmContacts>("TFrmContacts")->LvContacts, 1);
        names.sort();
        EXPECT_EQ(names, (QStringList{"Anna Berg", "Olli Koski"}));
    }

    void AskBalance() {
        main_->StkButtonClick();
        Pump();
        auto* ussd = Window<Tussdfrm>("Tussdfrm");
        ASSERT_TRUE(ussd->isVisible());
        ussd->USSDStr->setText(QStringLiteral("*100#"));
        ussd->btnSendClick();
        Pump();
        EXPECT_TRUE(ussd->USSDinf->toPlainText().endsWith(kBalance)) << ussd->USSDinf->toPlainText().toStdString();
        EXPECT_FALSE(BL_UssdIsBusy());
        EXPECT_EQ(velk_sim::UssdSent(), std::vector<std::string>{"*100#"});
    }

    // The SIM's menu: My account, then Balance, which the SIM shows as a text.
    void ToolkitMenu() {
        main_->StkButtonClick();
        Window<TAffixationfrm>("TAffixationfrm")->stkBTN->click();
        Pump();
        auto* stk = Window<TSatMenuDisplayForm>("TSatMenuDisplayForm");
        ASSERT_TRUE(stk->isVisible());
        ASSERT_EQ(stk->SatMenuDisplayListBox->count(), 4);
        EXPECT_EQ(stk->SatMenuDisplayListBox->item(1)->text(), QStringLiteral("My account"));
        for (int row : {1, 0}) {
            stk->SatMenuDisplayListBox->setCurrentRow(row);
            stk->SatMenuDisplay_OkButton->click();
            Pump();
        }
        EXPECT_EQ(Boxes(QStringLiteral("Your balance is 12.50 EUR.")), 1);
        const auto actions = velk_sim::StkActions();
        ASSERT_GE(actions.size(), 2u);
        EXPECT_EQ(actions[actions.size() - 2], "select-main 2");
        EXPECT_EQ(actions.back(), "select-sub 21");
    }

    // Earlier in the day the new-message sound was muted on the sound page;
    // the factory restore brings it back and shows the data connection.
    void MuteNewMessageSound() {
        main_->ConfigButtonClick();
        Window<TSetMenuForm>("TSetMenuForm")->SoundcfgButtonClick();
        auto* sounds = Window<TSet_soundform>("TSet_soundform");
        ASSERT_TRUE(sounds->isVisible());
        sounds->Rows[2].mute->setChecked(true);
        sounds->ApplyButtonClick();
        EXPECT_EQ(StoredSettings().newSms.muted, 1);
    }
    void RestoreFactorySettings() {
        Answer({1});
        main_->Menu_FSettingsClick();
        Pump();
        EXPECT_EQ(Boxes(Text(3017)), 1);
        EXPECT_EQ(StoredSettings().newSms.muted, 0);
        EXPECT_EQ(AllSettingsRecord().newSms.muted, 0);
        EXPECT_TRUE(Window<QWidget>("TData_connectform")->isVisible());
        EXPECT_EQ(main_->GetDeviceState(), 12);
    }
    // "allconfig.ran" as it is on disk.
    AllSettings StoredSettings() {
        AllSettings all{};
        QFile f(FilePath(QStringLiteral("allconfig.ran")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(bytes.size(), qsizetype(sizeof all));
        std::memcpy(&all, bytes.constData(), std::min<std::size_t>(sizeof all, bytes.size()));
        return all;
    }

    void Exit() {
        bool closed = false;
        main_->OnClosed = [&] { closed = true; };
        Answer({1});
        main_->Menu_ExitClick();
        Pump();
        EXPECT_EQ(Boxes(Text(1042)), 1) << "asked once";
        ASSERT_TRUE(closed);
        EXPECT_FALSE(velk_sim::NetcardStarted());
        QFile::remove(FilePath(QStringLiteral("allconfig.ran")));
        startup::DestroyWindows(made_);
        main_ = nullptr;
        sound_ = nullptr;
        Pump();
    }

    void ExpectFilesLeftBehind() {
        const struct {
            const char* name;
            qint64 size;       // exact size, or 0
            qint64 multipleOf; // a whole number of records, or 0
        } files[] = {{"allconfig.ran", 4056, 0}, {"config.ran", 0, 457}, {"volconfig.ran", 12, 0}, {"db.dat", 0, 0}};
        for (const auto& f : files) {
            SCOPED_TRACE(f.name);
            QFile file(FilePath(QString::fromLatin1(f.name)));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            if (f.size) EXPECT_EQ(file.size(), f.size);
            if (f.multipleOf) {
                EXPECT_GT(file.size(), 0);
                EXPECT_EQ(file.size() % f.multipleOf, 0);
            }
        }
        QFile db(FilePath(QStringLiteral("db.dat")));
        ASSERT_TRUE(db.open(QIODevice::ReadOnly));
        EXPECT_EQ(db.read(16), QByteArray("SQLite format 3\0", 16));
    }

    QPointer<TStartForm> splash_;
    std::vector<QWidget*> made_;
    TMainform* main_ = nullptr;
    std::deque<int> choices_;
    sound::RecordingBackend* sound_ = nullptr;  // the player made last
    QDateTime now_{QDate(2026, 12, 12), QTime(9, 0, 0)};
    std::uint32_t tick_ = 1000;
};

TEST_F(DayOfUse, FromStartToExitAndTheSecondStartShowsTheSameData) {
    Start();
    velk_sim::RequirePin(kPin, "12345678");
    EnterPin();
    if (HasFatalFailure()) return;
    ConnectAndDisconnect();
    SendMessage();
    ReceiveMessages();
    CallWithHoldAndConference();
    ImportContacts();
    AskBalance();
    ToolkitMenu();
    MuteNewMessageSound();
    RestoreFactorySettings();
    Exit();
    if (HasFatalFailure()) return;
    ExpectFilesLeftBehind();

    // The next morning: the same folder, the PIN asked again (the SIM keeps
    // its PIN check on), and yesterday's data where it was left.
    boxes_.clear();
    Start();
    EnterPin();
    if (HasFatalFailure()) return;
    ExpectConnectionLog();
    ExpectSentBox();
    ExpectInbox(SMS_READ);
    ExpectCallRecords();
    ExpectContacts();
    EXPECT_EQ(AllSettingsRecord().newSms.muted, 0);
}

}  // namespace
