/*
 * The main window's status-line strip: the constructor builds and lays out the signal, network,
 * operator, domain, roaming and device pictures, wires their clicks and creates the timers, media
 * player and tray icon. Network data arrives either as the three posted messages through
 * HandleMessage or by direct reads in ReadNetworkInfo and PollSignal. The new-SMS, incoming-call
 * and missed-call indicators act only in device states 11 and 12, and they share one tray icon:
 * call images outrank new-SMS images, which outrank the main and internet pictures. Event sounds
 * that fail, at once or later through the player's queued OnFailed report, fall back once to the
 * event's default. Everything outside the strip is reached through the `host` hooks, each with a
 * default.
 */
#include "app/status_display.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <cstring>

#include "app/messagebox.h"
#include "app/sound.h"
#include "app/tray.h"
#include "core/allsettings.h"
#include "core/messages.h"
#include "core/payloads.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "platform/timer.h"
#include "velkdev/velkdev.h"
#include "widgets/skin.h"

using artwork::ImageList;

namespace {
// Interval of the three icon-animation timers; each tick shows one frame through step().
constexpr int kAnimationMs = 800;
// ResetStatusDisplay sets Timer_RSSI to this; PollSignal switches to kSteadyPollMs once
// signalTicks_ has reached 3.
constexpr int kFirstPollMs = 1500;
constexpr int kSteadyPollMs = 10000;
constexpr int kTrayHintMs = 1000;
// Tray pictures of ImageList_TrayMain the status display itself chooses.
constexpr int kTrayNoSignal = 2;
constexpr int kTraySignal = 3;
// TrayMain picture shown in Image_Internet while there is no data connection; kInternetConnected
// is the Internet-list frame the tray shows when connected.
constexpr int kNoConnection = 6;
constexpr int kInternetConnected = 2;
// Connection states of the data-connection window.
constexpr std::uint8_t kDataIdle = 0;
// ShowConnected acts only on this dataState value, and backToMainTray uses it to prefer the
// internet tray picture.
constexpr std::uint8_t kDataConnected = 3;

// Vertical centring is always added to the requested alignment, so every label sits on the strip's
// mid line.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment align = Qt::AlignLeft) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);  // texts from the card are never markup
    l->setAlignment(align | Qt::AlignVCenter);
    l->setText(text);
    return l;
}

// The hint of a status element: a language text, or none for id 0.
QString hint(unsigned id) { return id ? GetString(id) : QString(); }

// Domain and roaming read as small tags; an empty one leaves no trace.
void styleTag(QLabel* l, const char* colour, const char* ground) {
    // An empty tag gets a transparent style, so no empty coloured pill is left in the row.
    l->setStyleSheet(l->text().isEmpty()
                         ? QStringLiteral("background: transparent;")
                         : QStringLiteral("color: %1; background: %2; border-radius: 3px; padding: 0 4px;")
                               .arg(QLatin1String(colour), QLatin1String(ground)));
}
void styleDomain(QLabel* l) { styleTag(l, "#154f82", "#d9e8f5"); }
void styleRoam(QLabel* l) { styleTag(l, "#8a4b00", "#fde3bd"); }
}  // namespace

// --- TStatusImage ---------------------------------------------------------

TStatusImage::TStatusImage(QWidget* parent, const char* name) : QLabel(parent) {
    setObjectName(QString::fromLatin1(name));
    setAlignment(Qt::AlignCenter);
}

// The list and index are kept for List() and Index(); the fixed size follows the list, so
// switching animation frames never changes the row's widths.
void TStatusImage::SetPicture(ImageList list, int index) {
    list_ = list;
    index_ = index;
    const QPixmap pm = artwork::Picture(list, index);
    setPixmap(pm);
    setFixedSize(artwork::ImageSize(list));
}

void TStatusImage::mousePressEvent(QMouseEvent* e) {
    // Ctrl is read from the press itself; the base handler still runs afterwards, so the normal
    // QLabel handling is kept.
    if (e->button() == Qt::RightButton && OnRightPress) OnRightPress(e->modifiers() & Qt::ControlModifier);
    QLabel::mousePressEvent(e);
}

void TStatusImage::mouseReleaseEvent(QMouseEvent* e) {
    // A click counts only when the left button is released inside the picture, so pressing and
    // dragging off cancels it.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick) OnClick();
    QLabel::mouseReleaseEvent(e);
}

// --- TStatusDisplay ---------------------------------------------------------

TStatusDisplay::TStatusDisplay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StatusLine"));

    // Every element must exist before layoutLine, which adds them all to the row.
    Image_RSSI = new TStatusImage(this, "Image_RSSI");
    Image_RSSI->SetPicture(ImageList::RSSILevel, 0);
    Image_RSSI->setToolTip(GetString(1070));
    Label_NetWorkType = makeLabel(this, "Label_NetWorkType", QStringLiteral("No Service"));
    Label_NetWorkType->setToolTip(GetString(1074));
    Label_Domain = makeLabel(this, "Label_Domain", QString(), Qt::AlignCenter);
    Label_Roam = makeLabel(this, "Label_Roam", QString(), Qt::AlignCenter);
    Label_OperaName = makeLabel(this, "Label_OperaName", QStringLiteral("Not Found"), Qt::AlignRight);
    Label_OperaName->setToolTip(GetString(1075));
    Image_Netcard = new TStatusImage(this, "Image_Netcard");
    Image_Netcard->SetPicture(ImageList::TrayMain, 0);
    Image_Simcard = new TStatusImage(this, "Image_Simcard");
    Image_Simcard->SetPicture(ImageList::TrayMain, 4);
    Image_Internet = new TStatusImage(this, "Image_Internet");
    Image_Internet->SetPicture(ImageList::TrayMain, kNoConnection);
    Image_Internet->setToolTip(GetString(1072));
    ImImage_NewSms = new TStatusImage(this, "ImImage_NewSms");
    ImImage_NewSms->SetPicture(ImageList::NewSms, 0);
    ImImage_NewSms->setToolTip(GetString(1012));
    ImImage_NewSms->setCursor(Qt::PointingHandCursor);
    ImImage_NewSms->hide();
    ImImage_IncomingCall = new TStatusImage(this, "ImImage_IncomingCall");
    ImImage_IncomingCall->SetPicture(ImageList::IncomingCall, 0);
    ImImage_IncomingCall->setToolTip(GetString(1051));
    ImImage_IncomingCall->setCursor(Qt::PointingHandCursor);
    ImImage_IncomingCall->hide();
    layoutLine();

    // The host hook runs first, then the indicator is always cleared, whatever the hook did.
    ImImage_IncomingCall->OnClick = [this] {
        if (host.onMissedCallClick) host.onMissedCallClick();
        ClearMissedCall();
    };
    // With a hook, clearing is left to the hook (it is expected to call ClearNewSms); without one
    // the indicator is cleared directly.
    ImImage_NewSms->OnClick = [this] {
        if (host.onNewSmsClick) host.onNewSmsClick();
        else ClearNewSms();
    };
    Image_RSSI->OnRightPress = [this](bool ctrl) {
        // Without a deviceState hook the state reads 12, so this gesture never fires in that case.
        if (ctrl && deviceState() == 1 && host.onInnerVersionGesture) host.onInnerVersionGesture();
    };

    // Timer_RSSI and the three animation timers are created stopped; only the tray-hint timer runs
    // from creation.
    Timer_RSSI = new TTimer(this, "Timer_RSSI", 5000, false, [this] { PollSignal(); });
    Timer_NewSms = new TTimer(this, "Timer_NewSms", kAnimationMs, false, [this] { Timer_NewSmsTimer(); });
    Timer_IncomingCall =
        new TTimer(this, "Timer_IncomingCall", kAnimationMs, false, [this] { Timer_IncomingCallTimer(); });
    Timer_Internet = new TTimer(this, "Timer_Internet", kAnimationMs, false, [this] { Timer_InternetTimer(); });
    Timer_UpdateTrayHint = new TTimer(this, "Timer_UpdateTrayHint", kTrayHintMs, true, [this] { UpdateTrayHint(); });

    MediaPlayer_Main = new TMediaPlayer(this);
    // Reported from inside the player's own notification: retried afterwards.
    MediaPlayer_Main->OnFailed = [this](const QString& file, int priority) {
        // Queued, so eventSoundFailed runs after the player's own notification has returned and
        // may then start another sound on the same player.
        QMetaObject::invokeMethod(
            this, [this, file, priority] { eventSoundFailed(file, priority); }, Qt::QueuedConnection);
    };
    TrayIcon_Main = new TTrayIcon(this);
}

TStatusDisplay::~TStatusDisplay() {
    // Notice windows are top-level: they do not go with this widget by themselves.
    if (smsNotice_) delete smsNotice_.data();
    // A call notice still in its modal loop closes; ShowIncomingCall frees it.
    if (callNotice_) callNotice_->reject();
}

// The operator label gets stretch 1 and absorbs all spare width, which pushes the device pictures
// to the right edge.
void TStatusDisplay::layoutLine() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(6);
    row->addWidget(Image_RSSI);
    row->addWidget(Label_NetWorkType);
    for (QLabel* l : {Label_Domain, Label_Roam}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        // Domain and roaming share a bold font and a fixed height of 17, so the two tags line up.
        l->setFixedHeight(17);
    }
    row->addWidget(Label_Domain);
    row->addWidget(Label_Roam);
    row->addWidget(Label_OperaName, 1);
    row->addSpacing(4);
    for (QWidget* w : {static_cast<QWidget*>(Image_Netcard), static_cast<QWidget*>(Image_Simcard),
                       static_cast<QWidget*>(Image_Internet), static_cast<QWidget*>(ImImage_NewSms),
                       static_cast<QWidget*>(ImImage_IncomingCall)})
        row->addWidget(w);
    for (QLabel* l : {Label_NetWorkType, Label_OperaName}) l->setStyleSheet(QStringLiteral("color: #222b33;"));
}

QSize TStatusDisplay::sizeHint() const { return QSize(420, 25); }

// The divider's position comes from Image_Netcard's geometry, which is valid only once the layout
// has placed it; it is drawn 6 px to its left, matching the row spacing.
void TStatusDisplay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xfb, 0xfc, 0xfd));
    g.setColorAt(1, QColor(0xe9, 0xef, 0xf5));
    p.fillRect(r, g);
    p.setPen(skin::kBorder);
    p.drawLine(r.topLeft(), r.topRight());
    // A thin divider between the network texts and the device pictures.
    const int x = Image_Netcard->geometry().left() - 6;
    p.setPen(QColor(0xd3, 0xdc, 0xe5));
    p.drawLine(QPoint(x, r.top() + 5), QPoint(x, r.bottom() - 4));
}

// The defaults make a display without hooks behave as in state 12 with an idle connection, so its
// indicators are live.
std::uint8_t TStatusDisplay::deviceState() const { return host.deviceState ? host.deviceState() : 12; }
std::uint8_t TStatusDisplay::dataState() const { return host.dataState ? host.dataState() : kDataIdle; }

// Falls back to this widget's top-level window when the hook is missing or returns null, so
// callers never get null.
QWidget* TStatusDisplay::mainWindow() const {
    QWidget* w = host.mainWindow ? host.mainWindow() : nullptr;
    return w ? w : window();
}

bool TStatusDisplay::indicatorsLive() const {
    const std::uint8_t s = deviceState();
    return s == 11 || s == 12;
}

// A hint id of 0 leaves the current tooltip untouched.
void TStatusDisplay::SetNetcard(int index, unsigned hintId) {
    Image_Netcard->SetPicture(ImageList::TrayMain, index);
    if (hintId) SetNetcardHint(hintId);
}
void TStatusDisplay::SetNetcardHint(unsigned hintId) { Image_Netcard->setToolTip(hint(hintId)); }
void TStatusDisplay::SetSimcard(int index, unsigned hintId) {
    Image_Simcard->SetPicture(ImageList::TrayMain, index);
    if (hintId) SetSimcardHint(hintId);
}
void TStatusDisplay::SetSimcardHint(unsigned hintId) { Image_Simcard->setToolTip(hint(hintId)); }

// --- signal ---------------------------------------------------------------

int TStatusDisplay::SignalBars(int v) {
    // Example: 10 gives 2 bars, 16 gives 4, 25 gives 5, while 2 or 40 give 0.
    if (v < 3 || v > 31) return 0;
    if (v <= 9) return 1;
    if (v <= 12) return 2;
    if (v <= 15) return 3;
    if (v <= 18) return 4;
    return 5;
}

void TStatusDisplay::ShowSignalLevel(int value) {
    // Without service every value shows 0 bars. The tray is changed only while it shows the main
    // images, so an SMS or call animation is never overwritten.
    const bool signal = hasService_ != 0 && value >= 3 && value <= 31;
    Image_RSSI->SetPicture(ImageList::RSSILevel, signal ? SignalBars(value) : 0);
    if (TrayIcon_Main->Uses(ImageList::TrayMain)) TrayIcon_Main->SetIconIndex(signal ? kTraySignal : kTrayNoSignal);
}

// Values are clamped to 1000 before the int conversion, so a huge unsigned reading cannot turn
// negative; anything above 31 still shows no bars. A failed read shows -1, meaning no bars.
void TStatusDisplay::PollSignal() {
    std::uint32_t value = 0;
    const VELK_RESULT r = Velk_GetCsq(&value);
    if (r == VELK_E_NO_READING) return;  // no reading yet: neither shown nor counted
    if (r == VELK_OK)
        ShowSignalLevel(value > 1000 ? 1000 : static_cast<int>(value));
    else
        ShowSignalLevel(-1);
    // Counting example after a reset: polls one to three raise signalTicks_ to 3 at 1500 ms, and
    // the fourth sees 3 and switches to 10000 ms.
    if (signalTicks_ >= 3)
        Timer_RSSI->SetInterval(kSteadyPollMs);
    else
        ++signalTicks_;
}

// --- network, operator, roaming ---------------------------------------------

void TStatusDisplay::setNetworkType(const QString& text) {
    // Unlike NetTypeMessage, this path leaves hasService_ as it is.
    Label_NetWorkType->setText(text);
    if (host.updateDriverNetState) host.updateDriverNetState();
}

void TStatusDisplay::SetNetworkTypeText(const QString& text) { setNetworkType(text); }

void TStatusDisplay::NetTypeMessage(std::unique_ptr<char[]> text) {
    // The payload is freed when `text` goes out of scope at return; a null payload becomes an
    // empty text.
    const QString t = text ? codepage::ToQString(text.get()) : QString();
    Label_NetWorkType->setText(t);
    // The comparison is exact, so any other text, including an empty one, counts as service.
    hasService_ = Label_NetWorkType->text() == QLatin1String("No Service") ? 0 : 1;
    if (host.updateDriverNetState) host.updateDriverNetState();
}

// Matching is exact and case-sensitive; every other name passes through unchanged.
QString TStatusDisplay::OperatorDisplayName(const QString& name) {
    if (name == QLatin1String("China Mobile")) return GetString(1077);
    if (name == QLatin1String("China Unicom")) return GetString(1078);
    return name;
}

void TStatusDisplay::setOperatorName(const QString& name) {
    Label_OperaName->setText(QString());
    Label_OperaName->setText(name);
}

void TStatusDisplay::setDomain(const QString& text) {
    Label_Domain->setText(text);
    styleDomain(Label_Domain);
    // The domain hint is set only while a tag is shown.
    Label_Domain->setToolTip(text.isEmpty() ? QString() : GetString(1073));
}

void TStatusDisplay::ApplyRoaming(const QString& roaming) {
    // Values other than these three leave the label's text and hint, but the style is reapplied
    // and the label repainted either way.
    if (roaming == QLatin1String("ROAM_ON")) {
        Label_Roam->setText(QStringLiteral("R"));
        Label_Roam->setToolTip(GetString(1086));
    } else if (roaming.isEmpty() || roaming == QLatin1String("ROAM_OFF")) {
        Label_Roam->setText(QString());
        Label_Roam->setToolTip(QString());
    }
    styleRoam(Label_Roam);
    Label_Roam->update();
}

// A null record is ignored; otherwise the record is freed when it goes out of scope at return.
void TStatusDisplay::OperatorMessage(std::unique_ptr<OperatorRecord> record) {
    if (!record) return;
    _VELK_ZDON_NOTIFY n;
    static_assert(sizeof n == sizeof record->bytes);
    // The bytes are copied into a local struct rather than cast, and the static_assert keeps the
    // two sizes equal.
    std::memcpy(&n, record->bytes, sizeof n);
    setOperatorName(OperatorDisplayName(codepage::ToQString(n.operatorName, sizeof n.operatorName)));
    ApplyRoaming(codepage::ToQString(n.roaming, sizeof n.roaming));
    const QString domain = codepage::ToQString(n.domain, sizeof n.domain);
    // Only these three exact texts give a tag; anything else clears the domain.
    if (domain == QLatin1String("CS_ONLY")) setDomain(QStringLiteral("C"));
    else if (domain == QLatin1String("PS_ONLY")) setDomain(QStringLiteral("P"));
    else if (domain == QLatin1String("CS_PS")) setDomain(QStringLiteral("P C"));
    else setDomain(QString());
}

// The two reads are independent: a failed read leaves its labels as they were.
void TStatusDisplay::ReadNetworkInfo() {
    _VELK_NETWORK_PARA net{};
    if (Velk_GetNetworkPara(&net) == VELK_OK) {
        const QString type = codepage::ToQString(net.networkType, sizeof net.networkType);
        setNetworkType(type);
        // Exact, uppercase comparison.
        if (type == QLatin1String("NO SERVICE")) {
            hasService_ = 0;
            std::uint32_t value = 0;
            // Because hasService_ was just cleared, a successful read always shows no bars and, on
            // the main tray images, tray picture kTrayNoSignal.
            if (Velk_GetCsq(&value) == VELK_OK) ShowSignalLevel(value > 1000 ? 1000 : static_cast<int>(value));
        } else {
            hasService_ = 1;
        }
        // Numeric domain: 0 gives C, 1 gives P, 2 gives P C, and any other value clears it.
        switch (net.domain) {
        case 0: setDomain(QStringLiteral("C")); break;
        case 1: setDomain(QStringLiteral("P")); break;
        case 2: setDomain(QStringLiteral("P C")); break;
        default: setDomain(QString()); break;
        }
    }
    _VELK_ZDON_PARA op{};
    if (Velk_GetZdonPara(&op) == VELK_OK) {
        setOperatorName(OperatorDisplayName(codepage::ToQString(op.operatorName, sizeof op.operatorName)));
        ApplyRoaming(codepage::ToQString(op.roaming, sizeof op.roaming));
    }
}

// For the three handled messages ownership of the lParam payload passes to a unique_ptr, so the
// payload is freed here; false leaves the message to the caller.
bool TStatusDisplay::HandleMessage(UINT msg, WPARAM, LPARAM lParam) {
    switch (msg) {
    case UM_NET_TYPE:
        NetTypeMessage(std::unique_ptr<char[]>(reinterpret_cast<char*>(lParam)));
        return true;
    case UM_OPERATOR_INFO:
        OperatorMessage(std::unique_ptr<OperatorRecord>(reinterpret_cast<OperatorRecord*>(lParam)));
        return true;
    case UM_SIGNAL: {
        // The value travels as a 32-bit unsigned number.
        const auto v = static_cast<std::uint32_t>(lParam);
        ShowSignalLevel(v > 1000 ? 1000 : static_cast<int>(v));
        return true;
    }
    default:
        return false;
    }
}

// --- the whole line -----------------------------------------------------------

void TStatusDisplay::ResetStatusDisplay(std::uint8_t newState) {
    // The timer is stopped and rearmed at 1500 ms with a zero count, so the next start polls
    // quickly and then slows again after the fourth counted poll.
    Timer_RSSI->SetEnabled(false);
    Timer_RSSI->SetInterval(kFirstPollMs);
    signalTicks_ = 0;
    Image_RSSI->SetPicture(ImageList::RSSILevel, 0);

    Timer_IncomingCall->SetEnabled(false);
    ImImage_IncomingCall->hide();
    Timer_NewSms->SetEnabled(false);
    ImImage_NewSms->hide();

    // State 10 keeps Image_Internet's picture, hint and animation.
    if (newState != 10) {
        Timer_Internet->SetEnabled(false);
        Image_Internet->SetPicture(ImageList::TrayMain, kNoConnection);
        Image_Internet->setToolTip(GetString(1072));
    }
    setDomain(QString());
    Label_NetWorkType->setText(QStringLiteral("No Service"));
    hasService_ = 0;
    Label_OperaName->setText(QStringLiteral("Not Found"));

    TrayIcon_Main->StopAnimation();
    // The tray returns to the main images, ending any SMS or call animation.
    TrayIcon_Main->SetImages(ImageList::TrayMain);

    Label_Roam->setText(QString());
    Label_Roam->setToolTip(QString());
    styleRoam(Label_Roam);

    // Every state except 2 calls PlaySound with an empty path at priority 0, as the clearing paths
    // below do.
    if (newState != 2) PlaySound(QString(), 0);
}

void TStatusDisplay::RepaintStatusLine() {
    // Only these six are repainted; roaming, the internet picture and the indicator icons are not.
    for (QWidget* w : {static_cast<QWidget*>(Image_RSSI), static_cast<QWidget*>(Image_Netcard),
                       static_cast<QWidget*>(Image_Simcard), static_cast<QWidget*>(Label_Domain),
                       static_cast<QWidget*>(Label_NetWorkType), static_cast<QWidget*>(Label_OperaName)})
        w->update();
}

// --- tray image precedence ------------------------------------------------------

void TStatusDisplay::backToMainTray() {
    TrayIcon_Main->StopAnimation();
    // The signal picture is always shown first, whatever the signal, and is then replaced by the
    // internet frame while connected.
    TrayIcon_Main->Show(ImageList::TrayMain, kTraySignal);
    if (dataState() == kDataConnected) TrayIcon_Main->Show(ImageList::Internet, kInternetConnected);
}

void TStatusDisplay::leaveIndicatorTray() {
    // A visible new-SMS icon takes the tray back; otherwise it returns to the main or internet
    // picture.
    if (!ImImage_NewSms->isHidden()) {
        TrayIcon_Main->SetImages(ImageList::NewSms);
        TrayIcon_Main->StartAnimation();
    } else {
        backToMainTray();
    }
}

// --- indicators ---------------------------------------------------------------------

void TStatusDisplay::placeNotice(QDialog* notice, int rows) {
    // Places the notice at the bottom-right of the primary screen, `rows` notice heights plus 60
    // px above the bottom. Example: on a 1920x1080 screen a 300x120 notice goes to (1620, 900) for
    // rows 1 and (1620, 780) for rows 2. With no screen the notice stays where it is.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QSize s = screen->geometry().size();
    const QSize w = notice->size();
    notice->move(s.width() - w.width(), s.height() - rows * w.height() - 60);
}

void TStatusDisplay::ShowNewSms(const QString& number) {
    if (!indicatorsLive()) return;
    Timer_NewSms->SetEnabled(true);
    ImImage_NewSms->show();
    // Call images keep precedence: while the tray shows them, the SMS animation waits until
    // leaveIndicatorTray.
    if (!TrayIcon_Main->Uses(ImageList::IncomingCall)) {
        TrayIcon_Main->SetImages(ImageList::NewSms);
        TrayIcon_Main->StartAnimation();
    }
    QWidget* main = mainWindow();
    const bool away = main->isMinimized() || !main->isVisible() || !main->isActiveWindow();
    // A notice is made only while the main window is minimised, hidden or inactive, and only if
    // none is open; the QPointer clears itself if the notice is deleted elsewhere.
    if (away && !smsNotice_ && host.makeNotice) {
        if (QDialog* notice = host.makeNotice(1, number)) {
            smsNotice_ = notice;
            // Closing the notice (its close image or its timer) releases it here.
            connect(notice, &QDialog::finished, this, [this, notice] {
                // The identity check keeps a late finished signal from an older notice from
                // releasing a newer one.
                if (smsNotice_ == notice) ReleaseSmsNotice();
            });
            // With a call notice open, the SMS notice is placed one row higher so the two do not
            // overlap.
            placeNotice(notice, callNotice_ ? 2 : 1);
            notice->show();
        }
    }
    // The sound plays whether or not a notice was shown.
    PlayEventSound(SOUND_NEW_SMS, 2);
}

void TStatusDisplay::ClearNewSms() {
    if (!indicatorsLive()) return;
    Timer_NewSms->SetEnabled(false);
    ImImage_NewSms->hide();
    // The tray returns only if it was showing SMS images, so call images are left alone.
    if (TrayIcon_Main->Uses(ImageList::NewSms)) backToMainTray();
    QWidget* main = mainWindow();
    // While the main window is visible the notice stays open until it finishes by itself.
    if (main->isMinimized() || !main->isVisible()) ReleaseSmsNotice();
    PlaySound(QString(), 0);
    if (host.onNewSmsCleared) host.onNewSmsCleared();
}

void TStatusDisplay::ReleaseSmsNotice() {
    if (!smsNotice_) return;
    QDialog* notice = smsNotice_;
    smsNotice_ = nullptr;
    // Disconnecting first keeps the finished lambda from running again for this notice;
    // deleteLater allows this to run from inside the notice's own signal.
    disconnect(notice, nullptr, this, nullptr);
    notice->hide();
    notice->deleteLater();
}

void TStatusDisplay::CloseCallNotice() {
    if (callNotice_) callNotice_->reject();
}

void TStatusDisplay::ShowIncomingCall(const QString& number, std::uint8_t update) {
    if (!indicatorsLive()) return;
    // An update with a notice already open changes only its number: no new ring, tray change or
    // notice.
    if (update && callNotice_) {
        if (host.setNoticeNumber) host.setNoticeNumber(callNotice_, number);
        return;
    }
    ringing_ = 1;
    TrayIcon_Main->SetImages(ImageList::IncomingCall);
    TrayIcon_Main->StartAnimation();

    QByteArray name;
    if (!GetEventSound(SOUND_INCOMING_CALL, &name))
        ShowMessageBox(mainWindow(), GetString(1018) + QStringLiteral("allconfig.ran"), 2);
    // The ring starts at priority 3 unless MediaPlayer_Main's Tag already equals 3.
    if (!name.isEmpty() && MediaPlayer_Main->Tag != 3) startEventSound(SOUND_INCOMING_CALL, 3, name);

    QWidget* main = mainWindow();
    if ((main->isMinimized() || !main->isVisible()) && !callNotice_ && host.makeNotice) {
        // The call notice is modal and always sits in row 1. The destructor and CloseCallNotice
        // reject it, which ends exec.
        QPointer<QDialog> notice = host.makeNotice(2, number);
        if (!notice) return;
        callNotice_ = notice;
        placeNotice(notice, 1);
        // The modal loop keeps handling messages and timers; this display may
        // be gone when it returns (the program closing).
        QPointer<TStatusDisplay> self(this);
        notice->exec();
        // The notice may already be deleted during the loop, hence the QPointer checks on both the
        // notice and this display.
        if (notice) delete notice.data();
        if (self) callNotice_ = nullptr;
    }
}

void TStatusDisplay::StopIncomingCall() {
    if (!indicatorsLive()) return;
    ringing_ = 0;
    // While the missed-call icon is visible the tray keeps the call images.
    if (TrayIcon_Main->Uses(ImageList::IncomingCall) && ImImage_IncomingCall->isHidden()) leaveIndicatorTray();
    PlaySound(QString(), 0);
}

void TStatusDisplay::ShowMissedCall() {
    if (!indicatorsLive()) return;
    // ringing_ 0 switches the tray hint from 1013 to 1051; the tray keeps the call images that
    // ShowIncomingCall set.
    ringing_ = 0;
    Timer_IncomingCall->SetEnabled(true);
    ImImage_IncomingCall->show();
    PlaySound(QString(), 0);
}

void TStatusDisplay::ClearMissedCall() {
    if (!indicatorsLive()) return;
    Timer_IncomingCall->SetEnabled(false);
    ImImage_IncomingCall->hide();
    // Leaving the call images hands the tray to a visible new-SMS icon, or else back to the main
    // picture.
    if (TrayIcon_Main->Uses(ImageList::IncomingCall)) leaveIndicatorTray();
}

void TStatusDisplay::ShowConnected() {
    if (dataState() != kDataConnected) return;
    Timer_Internet->SetEnabled(true);
    Image_Internet->setToolTip(GetString(1063));
    // Only the main images give way to the internet frame, so call and SMS animations keep
    // precedence.
    if (TrayIcon_Main->Uses(ImageList::TrayMain)) {
        TrayIcon_Main->StopAnimation();
        TrayIcon_Main->Show(ImageList::Internet, kInternetConnected);
    }
    PlayEventSound(SOUND_CONNECTED, 1);
}

void TStatusDisplay::ShowDisconnected() {
    if (dataState() != kDataIdle) return;
    Image_Internet->SetPicture(ImageList::TrayMain, kNoConnection);
    Image_Internet->setToolTip(GetString(1072));
    Timer_Internet->SetEnabled(false);
    // The tray goes back to the signal picture only if it showed the internet frame.
    if (TrayIcon_Main->Uses(ImageList::Internet)) {
        TrayIcon_Main->StopAnimation();
        TrayIcon_Main->Show(ImageList::TrayMain, kTraySignal);
    }
    PlayEventSound(SOUND_DISCONNECTED, 1);
}

// --- sounds ---------------------------------------------------------------------------

int TStatusDisplay::PlaySound(const QString& path, int priority) { return MediaPlayer_Main->PlaySound(path, priority); }

void TStatusDisplay::PlayEventSound(int event, int priority) {
    QByteArray name;
    // An unreadable config shows the warning and plays nothing; an empty name means the event is
    // muted.
    if (!GetEventSound(event, &name)) {
        ShowMessageBox(mainWindow(), GetString(1018) + QStringLiteral("allconfig.ran"), 2);
        return;
    }
    if (!name.isEmpty()) startEventSound(event, priority, name);
}

void TStatusDisplay::startEventSound(int event, int priority, const QByteArray& name) {
    const QString file = codepage::ToQString(name);
    // Clearing first makes a late failure report from the previous sound mismatch and be ignored.
    eventSound_ = {};
    // A result of 2 is taken as an immediate failure and goes straight to the default; any other
    // result is recorded for a later failure.
    if (PlaySound(file, priority) != 2) {
        eventSound_ = {event, false, file};
        return;
    }
    playDefaultSound(event, priority);
}

// The chosen file would not play: back to the event's own sound, once.
void TStatusDisplay::playDefaultSound(int event, int priority) {
    eventSound_ = {};
    ResetEventSound(event);
    QByteArray name;
    GetEventSound(event, &name);
    if (name.isEmpty()) return;
    const QString file = codepage::ToQString(name);
    // Recorded with isDefault true, so a later failure of the default does not fall back again; an
    // immediate failure here ends the attempts.
    if (PlaySound(file, priority) != 2) eventSound_ = {event, true, file};
}

// The player found only while decoding that the file is no sound it can play.
void TStatusDisplay::eventSoundFailed(const QString& file, int priority) {
    const EventSoundPlaying failed = eventSound_;
    eventSound_ = {};
    // Only a failure of the recorded, non-default file of a known event falls back; the priority
    // comes from the report.
    if (failed.event == 0 || failed.isDefault || failed.file != file) return;
    playDefaultSound(failed.event, priority);
}

// --- tray hint ----------------------------------------------------------------------------

void TStatusDisplay::UpdateTrayHint() {
    // Indexed directly by states 1 to 9, so entry 0 is never used. Other states except 11 and 12
    // leave the hint unchanged.
    static const unsigned kByState[10] = {0, 1163, 1164, 1166, 1057, 1170, 1167, 1165, 1168, 1169};
    const std::uint8_t state = deviceState();
    if (state >= 1 && state <= 9) {
        TrayIcon_Main->SetHint(GetString(kByState[state]));
        return;
    }
    if (state != 11 && state != 12) return;
    switch (TrayIcon_Main->Images()) {
    case ImageList::IncomingCall:
        TrayIcon_Main->SetHint(GetString(ringing_ ? 1013 : 1051));
        break;
    case ImageList::NewSms:
        TrayIcon_Main->SetHint(GetString(1012));
        break;
    case ImageList::TrayMain:
        // Other TrayMain indexes leave the hint as it is.
        if (TrayIcon_Main->IconIndex() == kTrayNoSignal) TrayIcon_Main->SetHint(GetString(1173));
        else if (TrayIcon_Main->IconIndex() == kTraySignal) TrayIcon_Main->SetHint(GetString(1171));
        break;
    case ImageList::Internet: {
        const std::optional<QString> summary =
            host.connectionSummary ? host.connectionSummary() : std::optional<QString>();
        // No data-connection window gives text 1172; an empty summary leaves the hint unchanged.
        if (!summary) TrayIcon_Main->SetHint(GetString(1172));
        else if (!summary->isEmpty()) TrayIcon_Main->SetHint(*summary);
        break;
    }
    case ImageList::RSSILevel:
        break;
    }
}

// --- icon animations ----------------------------------------------------------------------

namespace {
// Shows frame Tag of the list in the icon and advances Tag, wrapping after the last frame.
void step(TTimer* timer, TStatusImage* icon, ImageList list) {
    // Tag is normalised into 0..n-1 first, so a stale or negative Tag still picks a frame. Example
    // with n = 4 and Tag = -1: ((-1 % 4) + 4) % 4 = 3, frame 3 is shown and Tag becomes 0.
    const int n = artwork::ImageCount(list);
    const int k = ((timer->Tag % n) + n) % n;
    icon->SetPicture(list, k);
    timer->Tag = (k + 1) % n;
}
}  // namespace

// Each animation advances its own timer's Tag, so the three run independently of each other.
void TStatusDisplay::Timer_NewSmsTimer() { step(Timer_NewSms, ImImage_NewSms, ImageList::NewSms); }
void TStatusDisplay::Timer_IncomingCallTimer() {
    step(Timer_IncomingCall, ImImage_IncomingCall, ImageList::IncomingCall);
}
void TStatusDisplay::Timer_InternetTimer() { step(Timer_Internet, Image_Internet, ImageList::Internet); }
