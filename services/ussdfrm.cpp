/*
 * Drives the USSD window from the business layer's USSD state. ShowState sets the controls and
 * starts or stops a 400 ms timer, and the timer animates the waiting text and cancels the request
 * after 120 ticks. Posted messages either refresh the state or deliver an answer for decoding.
 * Send passes the typed text, cut to kUssdMaxRequest characters, to BL_UssdRequest, while Cancel
 * and device-state changes go straight to the layer.
 */
#include "services/ussdfrm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

#include "app/mainform.h"
#include "app/messagebox.h"
#include "app/windows.h"
#include "core/bl.h"
#include "core/messages.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "platform/timer.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"

namespace {
constexpr int kWidth = 568;
constexpr int kHeight = 373;
// The timeout check runs before the increment, so the 121st tick cancels, about 48 seconds after
// ticks_ was last reset.
constexpr int kTimeoutTicks = 120;   // 120 ticks of 400 ms: 48 seconds
}  // namespace

Tussdfrm::Tussdfrm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Tussdfrm"));
    setWindowTitle(QStringLiteral("USSD"));
    setGeometry(0, 0, kWidth, kHeight);

    lblUssdStr = new QLabel(GetString(9012), this);
    lblUssdStr->setObjectName(QStringLiteral("lblUssdStr"));
    lblUssdStr->setGeometry(16, 14, 380, 22);
    USSDStr = new QLineEdit(this);
    USSDStr->setObjectName(QStringLiteral("USSDStr"));
    USSDStr->setGeometry(16, 38, 372, 30);
    btnSend = new TImageButton(this, "btnSend");
    btnSend->setText(GetString(2013));
    btnSend->setGeometry(398, 38, 72, 30);
    btnCancel = new TImageButton(this, "btnCancel");
    btnCancel->setText(GetString(2012));
    btnCancel->setGeometry(478, 38, 74, 30);
    lblUssdInf = new QLabel(GetString(9013), this);
    lblUssdInf->setObjectName(QStringLiteral("lblUssdInf"));
    lblUssdInf->setGeometry(16, 80, 380, 22);
    USSDinf = new QPlainTextEdit(this);
    USSDinf->setObjectName(QStringLiteral("USSDinf"));
    USSDinf->setReadOnly(true);
    USSDinf->setGeometry(16, 104, 536, kHeight - 120);
    USSDTimer = new TTimer(this, "USSDTimer", 400, false, [this] { USSDTimerTimer(); });

    connect(btnSend, &QAbstractButton::clicked, this, [this] { btnSendClick(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { btnCancelClick(); });
    connect(USSDStr, &QLineEdit::textChanged, this, [this] { USSDStrChange(); });
    // Enter sends only while Send is enabled, that is in the ready or answered state, so it cannot
    // start a second request while one is under way.
    connect(USSDStr, &QLineEdit::returnPressed, this, [this] {
        if (btnSend->isEnabled()) btnSendClick();
    });
    // Sets the enabling of the controls before the window is first shown.
    ShowState();
    hide();
    windows::Register("Tussdfrm", this);
}

Tussdfrm::~Tussdfrm() { windows::Unregister("Tussdfrm"); }

void Tussdfrm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), skin::kSurface);
}

void Tussdfrm::showEvent(QShowEvent*) {
    if (auto* m = windows::Get<TMainform>("TMainform")) m->SetMainTitle(windowTitle());
    ShowState();
}

LRESULT Tussdfrm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case UM_USSD_DONE:
        ShowState();
        return 0;
    case UM_USSD_RESPONSE:
        answer(reinterpret_cast<std::uint8_t*>(lParam));
        return 0;
    default:
        return MessageTarget::WndProc(msg, wParam, lParam);
    }
}

void Tussdfrm::ShowState() {
    const std::uint8_t state = BL_UssdGetState();
    // Cancel is offered only while an answer is on screen. In any state other than ready and
    // answered, the input box and Send are disabled.
    const bool ready = state == USSD_READY, answered = state == USSD_ANSWERED;
    btnSend->setEnabled(ready || answered);
    USSDStr->setEnabled(ready || answered);
    btnCancel->setEnabled(answered);
    switch (state) {
    case USSD_READY:
        USSDStr->clear();
        USSDinf->clear();
        [[fallthrough]];
    case USSD_UNAVAILABLE:
        // Not ready: no time-out may run on, it would cancel on a card that is gone.
        USSDTimer->SetEnabled(false);
        ticks_ = 0;
        if (state == USSD_UNAVAILABLE) waiting_.clear();
        break;
    // ticks_ is not reset here, so a move from sending to waiting keeps counting and the 48
    // seconds cover both states together.
    case USSD_SENDING:
    case USSD_WAITING:
        USSDTimer->SetEnabled(true);
        waiting_ = GetString(state == USSD_SENDING ? 9001 : 9009);
        break;
    case USSD_ANSWERED:
        USSDTimer->SetEnabled(false);
        ticks_ = 0;
        USSDStr->clear();
        waiting_.clear();
        break;
    // Any other state changes only the enabling set above.
    default:
        break;
    }
}

void Tussdfrm::USSDTimerTimer() {
    if (ticks_ >= kTimeoutTicks) {
        USSDTimer->SetEnabled(false);
        ticks_ = 0;
        BL_UssdCancel();
        return;
    }
    // One to five asterisks, then again from one.
    asterisks_ += QLatin1Char('*');
    USSDinf->setPlainText(QStringLiteral("    ") + waiting_ + asterisks_);
    // Tick 0 shows one asterisk and then clears. Ticks 1 to 5 show one to five asterisks, and tick
    // 5 clears again.
    if (ticks_ % 5 == 0) asterisks_.clear();
    ++ticks_;
}

void Tussdfrm::btnSendClick() {
    // The cut counts characters and happens before the conversion to the code page.
    const QByteArray s = codepage::FromQString(USSDStr->text().left(kUssdMaxRequest));
    const std::uint16_t r = BL_UssdRequest(s.constData(), static_cast<int>(s.size()));
    static constexpr struct {
        std::uint16_t result;
        unsigned text;
    } kRefusals[] = {{USSD_BAD_LENGTH, 2043}, {USSD_NOT_ALLOWED, 9003}, {USSD_REFUSED, 9011}};
    // Results not in this table show no message here.
    for (const auto& k : kRefusals)
        if (k.result == r) ShowMessageBox(this, GetString(k.text), 2);
}

void Tussdfrm::btnCancelClick() { BL_UssdCancel(); }

void Tussdfrm::USSDStrChange() {
    if (USSDStr->text().size() <= kUssdMaxRequest) return;
    ShowMessageBox(this, GetString(2043), 1);
    // Setting the text raises textChanged again, which then returns at once because the length now
    // fits.
    USSDStr->setText(USSDStr->text().left(kUssdMaxRequest));
    USSDStr->setCursorPosition(kUssdMaxRequest);
}

void Tussdfrm::answer(std::uint8_t* record) {
    // Zeroed first, so any bytes the decode leaves unwritten read as terminators.
    char text[kUssdAnswerSize] = {};
    BL_UssdDecodeResponse(record, text);
    // The memo breaks lines at line feeds as they are.
    USSDinf->setPlainText(codepage::ToQString(text, sizeof text));
}

// Passes 1 for the ready state 12 and 0 for any other state.
void Tussdfrm::DeviceStateChanged(std::uint8_t state) { BL_UssdFinish(state == 12 ? 1 : 0); }
