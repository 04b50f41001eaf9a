// Creation, layout, the state and its display, device states, the seam and
// the call timer.
#include "calls/call_managerform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStyleHints>
#include <cstring>

#include "app/mainform.h"
#include "app/messagebox.h"
#include "app/status_display.h"
#include "app/windows.h"
#include "calls/callhangupmsg.h"
#include "calls/crform.h"
#include "calls/domain/call_records.h"
#include "calls/sendspecialdtmf.h"
#include "connect/domain/datalog.h"
#include "core/messages.h"
#include "core/strings.h"
#include "phonebook/domain/bl_pb.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "platform/timer.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"


using S = calls::CallState;

namespace {
// The form's smallest size; the constructor later grows it to the parent's size when the parent is
// larger in either direction.
constexpr int kWidth = 698;
constexpr int kHeight = 373;
// Interval of tmrDial, so tmrDialTimer runs 95 seconds after that timer is enabled.
constexpr int kDialTimeoutMs = 95000;
// Windows told of every call state besides the main window.
constexpr const char* kStateListeners[] = {"TSet_netform", "TSet_msgform", "TSet_securityform", "TSet_soundform"};
}  // namespace

// The call table reports each call it writes out through record(), which files it with the call
// records. Now, Ticks and RunChooser are held as replaceable functions and get their defaults
// here. The timers are made before loadLevels and showState because showState enables CallTimer
// and calls CallTimerTimer.
TCall_managerform::TCall_managerform(QWidget* parent)
    : QWidget(parent), table_([this](std::uint8_t kind, const calls::SlotTime& t, const char* number) {
          record(kind, t, number);
      }) {
    setObjectName(QStringLiteral("TCall_managerform"));
    setWindowTitle(GetString(1004));
    setGeometry(0, 0, kWidth, kHeight);
    Now = [] { return QDateTime::currentDateTime(); };
    // A function-local static clock started on the first call and shared by every instance, so
    // Ticks gives monotonic milliseconds since that first use, unaffected by changes to the wall
    // clock that Now reads.
    Ticks = [] {
        static QElapsedTimer clock = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return clock.elapsed();
    };
    // The default chooser runs the hang-up dialog modally and returns its Chosen() value once exec
    // returns.
    RunChooser = [](TCallHangupMsgDfm& c) {
        c.exec();
        return c.Chosen();
    };
    buildControls();
    // The three star timers take the platform's double-click interval as their period, and all
    // three end in StarTimerExpired.
    const int dbl = QApplication::styleHints()->mouseDoubleClickInterval();
    CallTimer = new TTimer(this, "CallTimer", 1000, false, [this] { CallTimerTimer(); });
    Delay = new TTimer(this, "Delay", 1000, false, [this] { DelayTimer(); });
    StarSingleClkTimer = new TTimer(this, "StarSingleClkTimer", dbl, false, [this] { StarTimerExpired(); });
    StartSecondTimer = new TTimer(this, "StartSecondTimer", dbl, false, [this] { StarTimerExpired(); });
    StartThirdTimer = new TTimer(this, "StartThirdTimer", dbl, false, [this] { StarTimerExpired(); });
    tmrDial = new TTimer(this, "tmrDial", kDialTimeoutMs, false, [this] { tmrDialTimer(); });
    loadLevels();
    showState();
    // The form starts hidden and is registered by name, which is how windows::Get and
    // windows::Find reach it from elsewhere.
    hide();
    windows::Register("TCall_managerform", this);
    callseam::Install(this);
    if (parent) resize(std::max(parent->width(), kWidth), std::max(parent->height(), kHeight));
}

// The form leaves the seam and the window registry first, then stops the DTMF thread before
// freeing it: interruption is requested, the thread is joined with wait, and only then deleted.
TCall_managerform::~TCall_managerform() {
    callseam::Install(nullptr);
    windows::Unregister("TCall_managerform");
    if (SendSpecialDTMF* t = dtmfThread_) {
        t->requestInterruption();
        t->wait();
        delete t;
    }
    // Calls still in a slot are written before the window goes.
    table_.ReleaseAll(now());
}

// Every control is created with this form as its Qt parent, so none are deleted by hand; the label
// lambda only sets the name and geometry.
void TCall_managerform::buildControls() {
    auto label = [this](const char* name, int x, int y, int w, int h) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, w, h);
        return l;
    };
    // The display panel: party, state, time, held party, pending tones.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(40, 30, 318, 56);
    Memo1->setContextMenuPolicy(Qt::NoContextMenu);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { font-size: 18pt; color: #154f82; background: white;"
                                        " border: 1px solid #b8c6d3; border-radius: 4px; }"));
    // Memo1's events pass first through this form's eventFilter.
    Memo1->installEventFilter(this);
    CallStateLabel = label("CallStateLabel", 40, 94, 200, 22);
    CallStateLabel->setStyleSheet(QStringLiteral("color: #1f6fb2; font-weight: bold;"));
    CallTimeLabel = label("CallTimeLabel", 200, 94, 158, 22);
    CallTimeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CallTimeLabel->setStyleSheet(QStringLiteral("color: #6b7885;"));
    HoldCallLable = label("HoldCallLable", 40, 118, 318, 22);
    HoldCallLable->setStyleSheet(QStringLiteral("color: #e08a1e;"));
    SpicalDTMF = label("SpicalDTMF", 40, 140, 318, 20);
    SpicalDTMF->setStyleSheet(QStringLiteral("color: #6b7885;"));
    CallListView = new QListWidget(this);
    CallListView->setObjectName(QStringLiteral("CallListView"));
    CallListView->setGeometry(40, 164, 318, 60);
    CallListView->setContextMenuPolicy(Qt::CustomContextMenu);
    CallListView->hide();
    MemberMenu = new QMenu(this);
    HangupSel = MemberMenu->addAction(GetString(5032));
    HangupSel->setObjectName(QStringLiteral("HangupSel"));
    HoldItemSel = MemberMenu->addAction(GetString(5043));
    HoldItemSel->setObjectName(QStringLiteral("HoldItemSel"));
    connect(HangupSel, &QAction::triggered, this, [this] { HangupSelClick(); });
    connect(HoldItemSel, &QAction::triggered, this, [this] { HoldItemSelClick(); });
    // The member menu opens only when the right-click lands on a row, so HangupSel and HoldItemSel
    // always have an item under the cursor.
    connect(CallListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (CallListView->itemAt(p)) MemberMenu->popup(CallListView->viewport()->mapToGlobal(p));
    });

    // Levels.
    auto slider = [this](const char* name, int max, int y) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, max);
        s->setPageStep(1);
        s->setTickPosition(QSlider::TicksBelow);
        s->setGeometry(80, y, 278, 26);
        return s;
    };
    auto* earCaption = label("EarphoneCaption", 40, 246, 70, 24);
    earCaption->setText(QStringLiteral("\u266A"));
    earCaption->setStyleSheet(QStringLiteral("color: #1f6fb2; font-size: 16pt;"));
    EarphoneTrackBar = slider("EarphoneTrackBar", 5, 246);
    MicrophoneTrackBar = slider("MicrophoneTrackBar", 3, 276);
    MicrophoneTrackBar->hide();
    // While the thumb is dragged, valueChanged is ignored, and the handler runs once with the
    // final value on release. Changes from the keyboard or wheel, made while the slider is not
    // down, reach the handler at once.
    auto levelChanged = [this](QSlider* s, auto handler) {
        connect(s, &QSlider::sliderReleased, this, [this, s, handler] { (this->*handler)(s->value()); });
        connect(s, &QSlider::valueChanged, this, [this, s, handler](int v) {
            if (!s->isSliderDown()) (this->*handler)(v);
        });
    };
    levelChanged(EarphoneTrackBar, &TCall_managerform::EarphoneChanged);
    levelChanged(MicrophoneTrackBar, &TCall_managerform::MicrophoneChanged);

    // The keypad, three columns of four, and the call buttons below it.
    const char* keys = "123456789*0#";
    // Column is i%3 and row is i/3. For example, i=7 ('8') sits at x=420+78=498 and y=30+2*46=122.
    // Digit buttons are indexed by digit value, so ImButton[0] is the '0' key at i=10.
    for (int i = 0; i < 12; ++i) {
        const QChar c = QLatin1Char(keys[i]);
        const int x = 420 + (i % 3) * 78, y = 30 + (i / 3) * 46;
        TImageButton* b;
        if (c == u'*') b = ImButtonStar = new TImageButton(this, "ImButtonStar");
        else if (c == u'#') b = ImButtonHash = new TImageButton(this, "ImButtonHash");
        else b = ImButton[c.digitValue()] = new TImageButton(this, ("ImButton" + std::string(1, keys[i])).c_str());
        b->setText(c);
        b->setGeometry(x, y, 70, 38);
        b->setStyleSheet(QStringLiteral("font-size: 14pt;"));
        // Only '*' has its own handler; '#' and every digit go to KeypadClick with their
        // character.
        if (c == u'*') connect(b, &QAbstractButton::clicked, this, [this] { ImButtonStarClick(); });
        else connect(b, &QAbstractButton::clicked, this, [this, c] { KeypadClick(c); });
    }
    // Dial is green and hang up red, as on a telephone.
    auto callButton = [this](const char* name, const QString& text, int x, const QColor& face) {
        auto* b = new TImageButton(this, name);
        b->setText(text);
        b->setGeometry(x, 218, 70, 38);
        b->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: bold;"));
        b->SetFace(face);
        return b;
    };
    ImButtonDial = callButton("ImButtonDial", QStringLiteral("\u260E"), 420, skin::kOk);
    ImButtonFuc = callButton("ImButtonFuc", QStringLiteral("\u2630"), 498, QColor());
    ImButtonHangup = callButton("ImButtonHangup", QStringLiteral("\u2715"), 576, skin::kError);
    ImButtonDelete = new TImageButton(this, "ImButtonDelete");
    ImButtonDelete->setText(QStringLiteral("\u232B"));
    ImButtonDelete->setGeometry(364, 30, 34, 56);
    connect(ImButtonDial, &QAbstractButton::clicked, this, [this] { ImButtonDialClick(); });
    connect(ImButtonFuc, &QAbstractButton::clicked, this, [this] { ImButtonFucClick(); });
    connect(ImButtonHangup, &QAbstractButton::clicked, this, [this] { ImButtonHangupClick(); });
    // The backspace key reuses KeypadClick with '\b' rather than a separate handler.
    connect(ImButtonDelete, &QAbstractButton::clicked, this, [this] { KeypadClick(QChar(u'\b')); });
    // Dial and the earphone level start disabled; DeviceStateChanged enables them according to the
    // device state.
    ImButtonDial->setEnabled(false);
    EarphoneTrackBar->setEnabled(false);
}

// Paints the page background, then the rounded panel at (28,20) that frames the display column
// from Memo1 down to the call buttons.
void TCall_managerform::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), skin::kSurface);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(skin::kBorder);
    p.setBrush(QColor(0xee, 0xf4, 0xfa));
    p.drawRoundedRect(QRect(28, 20, 380, 216), 6, 6);
}

TMainform* TCall_managerform::main() const { return windows::Get<TMainform>("TMainform"); }

// Qt's dayOfWeek runs 1 (Monday) to 7 (Sunday), and the % 7 turns Sunday into 0 while Monday to
// Saturday stay 1 to 6.
calls::SlotTime TCall_managerform::now() const {
    const QDateTime t = Now();
    const QDate d = t.date();
    const QTime h = t.time();
    auto u = [](int v) { return static_cast<std::uint16_t>(v); };
    return {u(d.year()), u(d.month()), u(d.dayOfWeek() % 7), u(d.day()), u(h.hour()), u(h.minute()), u(h.second()),
            u(h.msec())};
}

// When the records window is open, the entry goes through it so its list shows the new row;
// otherwise it goes straight to callrec.
void TCall_managerform::record(std::uint8_t kind, const calls::SlotTime& t, const char* number) {
    // The records window shows the new entry when its list is open.
    if (auto* cr = windows::Get<TCrForm>("TCrForm")) cr->AddEntry(kind, t, number, Now());
    else callrec::AddEntry(kind, t, number, Now());
}

// Storages are tried in the order 2, 1, 0, and the first match wins. The same record is reused
// with only its storage changed, and the found name is cut to kNumberMax characters.
QString TCall_managerform::lookUpName(const QString& number) const {
    if (number.isEmpty()) return {};
    const QByteArray n = codepage::FromQString(number);
    _VELK_CONTACT_RECORD contact{};
    for (std::uint8_t storage : {std::uint8_t{2}, std::uint8_t{1}, std::uint8_t{0}}) {
        contact.storage = storage;
        if (BL_FindContactByNumber(n.constData(), &contact) == 0)
            return codepage::ToQString(contact.name, sizeof contact.name).left(calls::kNumberMax);
    }
    return {};
}

// Returns the stored name when there is one. An unused slot gives an empty string, and a call with
// no number that is not a dialled call gets text 5015. Otherwise the number is returned, which can
// be empty for a dialled call.
QString TCall_managerform::party(int slot) const {
    if (!table_.InUse(slot)) return {};
    const calls::CallSlot& s = table_.slot(slot);
    if (s.name[0]) return codepage::ToQString(s.name, sizeof s.name);
    if (!s.number[0] && s.kind != calls::kKindDialled) return GetString(5015);
    return codepage::ToQString(s.number, sizeof s.number);
}

void TCall_managerform::error(int textId, int kind) { ShowMessageBox(this, GetString(textId), kind); }

// --- state and display ---------------------------------------------------------------

void TCall_managerform::setState(calls::CallState s) {
    // The previous state is kept to detect the change into Active below.
    const calls::CallState before = state_;
    state_ = s;
    // A chooser opened for the old state no longer fits.
    if (chooser_) {
        // eventArrived_ is set before the reject, so it is already true when the chooser's exec
        // returns.
        eventArrived_ = true;
        chooser_->reject();
    }
    // The tick base is reset only for a newly active call with no seconds counted yet. Returning
    // to Active from hold therefore keeps its running total instead of losing time.
    if (s == S::Active && before != S::Active && table_.InUse(table_.roles.active) &&
        table_.slot(table_.roles.active).duration == 0)
        lastTick_ = Ticks();
    if (s == S::Idle) enterIdle();
    // The state goes in wParam, posted to the main window and to each listed window that exists
    // and is a MessageTarget; absent windows are skipped.
    if (TMainform* m = main()) PostMessage(m->Handle(), UM_CALL_STATE, static_cast<WPARAM>(s), 0);
    for (const char* name : kStateListeners)
        if (auto* t = dynamic_cast<MessageTarget*>(windows::Find(name)))
            PostMessage(t->Handle(), UM_CALL_STATE, static_cast<WPARAM>(s), 0);
    // The display is refreshed last, after enterIdle has emptied the table, so an idle form shows
    // no party.
    showState();
}

// Closes the AT channel, stops the call and dial timers and the tail, and clears the emergency
// flag, the dial text and the typed name before the table is released.
void TCall_managerform::enterIdle() {
    Velk_CloseAT(0);
    CallTimer->SetEnabled(false);
    tmrDial->SetEnabled(false);
    stopTail();
    keypadDtmf_ = false;
    emergency_ = false;
    Memo1->clear();
    dialName_.clear();
    // Calls still in a slot (all ended at once, the card gone) are written
    // before the table is cleared.
    table_.ReleaseAll(now());
    resetRingDetect();
    // Disabling and then enabling restarts Delay's one-second countdown, so the idle text stays
    // visible for about a second before DelayTimer clears it.
    Delay->SetEnabled(false);
    Delay->SetEnabled(true);
}

void TCall_managerform::DelayTimer() {
    Delay->SetEnabled(false);
    if (state_ == S::Idle) CallStateLabel->clear();
}

void TCall_managerform::showState() {
    const auto& r = table_.roles;
    int text = 0;
    bool timeShown = false;
    int displayed = -1;
    switch (state_) {
    // Text 5003 is shown only on the first pass into Idle. A repeated Idle gets 0 and the label is
    // left alone, so the clearing done by DelayTimer holds.
    case S::Idle: text = shown_ == S::Idle ? 0 : 5003; break;
    case S::Dialling:
    case S::HeldDialling:
    case S::ConferenceHeldDialling:
        text = emergency_ ? 5005 : 5004;
        displayed = r.active;
        break;
    case S::Incoming: text = 5007; displayed = r.ringing; break;
    case S::ActiveWaiting:
    case S::HeldIncoming:
    case S::ActiveHeldWaiting:
    case S::ConferenceWaiting:
    case S::ConferenceHeldIncoming:
        text = 5021;
        displayed = r.ringing;
        break;
    case S::Active:
    case S::ActiveHeld:
    case S::ActiveConferenceHeld:
        text = 5006;
        timeShown = true;
        displayed = r.active;
        break;
    case S::Held: text = 5022; displayed = r.held; break;
    case S::ConferenceHeld: text = 5022; displayed = r.member1; break;
    case S::Conference:
    case S::ConferenceActiveHeld:
        text = 5023;
        timeShown = true;
        displayed = r.member1;
        break;
    }
    // The displayed slot is stored for CallTimerTimer, which shows that slot's duration.
    table_.roles.displayed = displayed;
    if (state_ != S::Idle || text) CallStateLabel->setText(text ? GetString(static_cast<unsigned>(text)) : QString());
    // While dialling, Memo1 is not overwritten, so the typed digits stay. In Idle it stays as
    // enterIdle cleared it.
    if (state_ != S::Idle && !calls::IsDialling(state_) && table_.InUse(displayed)) Memo1->setPlainText(party(displayed));
    // The held party, or the held conference.
    const bool conferenceHeld = state_ == S::ConferenceHeld || state_ == S::ConferenceHeldDialling ||
                                state_ == S::ConferenceHeldIncoming || state_ == S::ActiveConferenceHeld;
    if (conferenceHeld) HoldCallLable->setText(GetString(5048) + GetString(5023));
    else if (table_.InUse(r.held)) HoldCallLable->setText(GetString(5048) + party(r.held));
    else HoldCallLable->clear();
    showMembers();
    // The timer runs in every state with a connected call, including held and waiting ones where
    // no time is shown, so held calls keep accumulating duration.
    const bool talking = timeShown || state_ == S::Held || state_ == S::HeldIncoming || state_ == S::HeldDialling ||
                         state_ == S::ActiveWaiting || state_ == S::ActiveHeldWaiting ||
                         state_ == S::ConferenceWaiting || conferenceHeld;
    CallTimer->SetEnabled(talking);
    // Called at once so the time label matches the new state without waiting a second.
    CallTimerTimer();
    CallTimeLabel->setVisible(timeShown && table_.InUse(displayed) && table_.slot(displayed).marker == 1);
    shown_ = state_;
}

void TCall_managerform::showMembers() {
    // The list is rebuilt on each call and shown only in the two conference states, with one row
    // for member1 and one for member2. Each tooltip reads text 5027, the row number, a colon and
    // the party.
    const bool show = state_ == S::Conference || state_ == S::ConferenceActiveHeld;
    CallListView->clear();
    CallListView->setVisible(show);
    if (!show) return;
    int row = 1;
    for (int m : {table_.roles.member1, table_.roles.member2}) {
        auto* item = new QListWidgetItem(party(m), CallListView);
        item->setToolTip(GetString(5027) + QLatin1Char(' ') + QString::number(row++) + QLatin1Char(':') + party(m));
    }
}

void TCall_managerform::CallTimerTimer() {
    const qint64 t = Ticks();
    // carry_ keeps the leftover below a second, so timer jitter never drops time. With lastTick_
    // at 0, a tick at 1300 gives 1 s and carry 300; a tick at 2250 then gives 950+300=1250, so 1 s
    // and carry 250. The elapsed time is used up even when the timer is off, so time in a
    // non-talking state is never credited later.
    const qint64 elapsed = t - lastTick_ + carry_;
    lastTick_ = t;
    carry_ = elapsed % 1000;
    const int seconds = static_cast<int>(elapsed / 1000);
    const auto& r = table_.roles;
    auto add = [this, seconds](int slot) {
        if (table_.InUse(slot) && table_.slot(slot).marker == 1) table_.slot(slot).duration += seconds;
    };
    if (CallTimer->Enabled() && seconds > 0) {
        add(r.active);
        add(r.held);
        // Only states whose value is above 9 also credit the two conference members.
        if (static_cast<int>(state_) > 9) {
            add(r.member1);
            add(r.member2);
        }
    }
    const int d = r.displayed;
    if (table_.InUse(d) && table_.slot(d).marker == 1) {
        CallTimeLabel->setText(GetString(5001) + datalog::DurationText(static_cast<std::uint32_t>(table_.slot(d).duration)));
        CallTimeLabel->show();
    } else {
        CallTimeLabel->hide();
    }
}

// --- device states ------------------------------------------------------------------

void TCall_managerform::DeviceStateChanged(std::uint8_t c) {
    // States 1 and 7 force Idle and disable both controls. State 2 enables only dial and looks up
    // the driver's class key. The other listed states enable both, some after reading the earphone
    // level or the emergency list. Any other code only updates deviceState_.
    deviceState_ = c;
    auto enable = [this](bool dial, bool bar) {
        ImButtonDial->setEnabled(dial);
        EarphoneTrackBar->setEnabled(bar);
    };
    switch (c) {
    case 1:
    case 7:
        if (state_ != S::Idle) setState(S::Idle);
        enable(false, false);
        break;
    case 2:
        ImButtonDial->setEnabled(true);
        locateClassKey();
        break;
    case 3:
    case 8:
    case 9: enable(true, true); break;
    case 4:
    case 5:
    case 10:
        readEarphoneFromCard();
        enable(true, true);
        break;
    case 6:
        Velk_GetEmergencyCall(&emergencyList_);
        enable(true, true);
        break;
    case 11:
    case 12: {
        TMainform* m = main();
        // The levels are reloaded unless the main window exists and reports data state 3.
        if (!m || m->DataState() != 3) loadLevels();
        enable(true, true);
        readEarphoneFromCard();
        break;
    }
    default: break;
    }
}

bool TCall_managerform::IsEmergencyNumber(const QString& number) {
    // The match is exact on the first kNumberMax characters, and an empty number is never an
    // emergency number.
    const QString wanted = number.left(static_cast<int>(calls::kNumberMax));
    if (wanted.isEmpty()) return false;
    // The list is read in device state 6; before that, ask the card.
    bool empty = true;
    for (const auto& e : emergencyList_.number) empty = empty && !e[0];
    if (empty) Velk_GetEmergencyCall(&emergencyList_);
    for (const auto& e : emergencyList_.number) {
        // strnlen bounds each entry by its array, so an entry that fills the array without a
        // terminator is still read safely. Empty entries never match.
        const QString n = QString::fromLatin1(e, static_cast<qsizetype>(strnlen(e, sizeof e)));
        if (!n.isEmpty() && n == wanted) return true;
    }
    return false;
}

QString TCall_managerform::DialText() const { return Memo1->toPlainText(); }

// --- ring detection ---------------------------------------------------------------

void TCall_managerform::locateClassKey() {
    // Reads the Count under the modem service's Enum key and takes its last instance, Count-1,
    // then that instance's Driver value. If any value is missing, or Count is 0, classKey_ stays
    // as it was.
    static const QString kMachine = QStringLiteral("HKEY_LOCAL_MACHINE\\");
    const QString services = kMachine + QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\QELusbmdm6k\\Enum");
    const auto count = registry::GetDword(services, QStringLiteral("Count"));
    if (!count || *count == 0) return;
    const auto instance = registry::GetString(services, QString::number(*count - 1));
    if (!instance) return;
    const auto driver =
        registry::GetString(kMachine + QStringLiteral("SYSTEM\\CurrentControlSet\\Enum\\") + *instance,
                            QStringLiteral("Driver"));
    if (!driver) return;
    classKey_ = QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\Class\\") + *driver;
}

// Does nothing until a class key has been found. It writes only when the value is exactly 2,
// setting it back to 0.
void TCall_managerform::resetRingDetect() {
    if (classKey_.isEmpty()) return;
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\") + classKey_;
    const auto v = registry::GetDword(key, QStringLiteral("QELDriverRingDetect"));
    if (v && *v == 2) registry::SetDword(key, QStringLiteral("QELDriverRingDetect"), 0);
}

// --- the seam's answer and reject --------------------------------------------------

void TCall_managerform::Answer() {
    // Answer and Reject act only while a call rings, reusing the dial and hang-up button handlers.
    if (calls::IsRinging(state_)) ImButtonDialClick();
}

void TCall_managerform::Reject() {
    if (calls::IsRinging(state_)) ImButtonHangupClick();
}

void TCall_managerform::NoticeClosed() { earphoneNotice_ = nullptr; }

void TCall_managerform::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The editor's ClearTitleFlags is invoked by name through Qt's meta-object system, so this
    // form needs no dependency on the editor's class.
    if (QWidget* editor = windows::Find("TFrmSmsEdit")) QMetaObject::invokeMethod(editor, "ClearTitleFlags");
}
