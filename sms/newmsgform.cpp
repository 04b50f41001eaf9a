/*
 * Builds a frameless, always-on-top notice that appears without taking the focus, for a new
 * message or an incoming call. The constructor lays out the title strip, logo, caption, a heading
 * and the number. It then shows the one message button, or the answer and reject pair when the
 * kind is kCall, and starts a timer whose action is reject(). Every button handler also ends in
 * reject(), so a click, the close glyph and the timeout all close the notice the same way. The
 * main form is reached through MainForm() and the call through callseam::Current().
 */
#include "sms/newmsgform.h"

#include <QLabel>
#include <QPainter>

#include "app/callseam.h"
#include "app/mainform.h"
#include "core/strings.h"
#include "platform/paths.h"
#include "platform/timer.h"
#include "widgets/artwork.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"
#include "widgets/titlestrip.h"

namespace {
// The window has a fixed size, and the other geometry below is computed from kWidth.
constexpr int kWidth = 179;
constexpr int kHeight = 113;
// Close delays in milliseconds: 15000 for a message notice and 60000 for a call, which the
// constructor switches to before enabling the timer.
constexpr int kSmsCloseMs = 15000;
constexpr int kCallCloseMs = 60000;
}  // namespace

TNewMsgForm::TNewMsgForm(int kind, const QString& number, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint), kind_(kind) {
    setObjectName(QStringLiteral("TNewMsgForm"));
    setFixedSize(kWidth, kHeight);
    // Shown without taking the focus from whatever the user is doing.
    setAttribute(Qt::WA_ShowWithoutActivating);

    Label_Title = new TTitleStrip(this, "Label_Title");
    Label_Title->setGeometry(0, 0, kWidth, skin::kTitleHeight);

    ImImage_Logo = new QLabel(this);
    ImImage_Logo->setObjectName(QStringLiteral("ImImage_Logo"));
    // When the bitmap file is missing or unreadable the pixmap is null, and a drawn 16-pixel logo
    // is used instead.
    const QPixmap logo(paths::NativePath(QStringLiteral("resource\\image\\logo\\peluMinLogo.bmp")));
    ImImage_Logo->setPixmap(logo.isNull() ? artwork::SmallLogo(16) : logo);
    ImImage_Logo->setGeometry(7, 5, 16, 16);
    // The logo lets clicks through to the title strip, so it does not block dragging.
    ImImage_Logo->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label_Caption = new QLabel(GetString(1064), this);
    Label_Caption->setObjectName(QStringLiteral("Label_Caption"));
    Label_Caption->setGeometry(28, 0, kWidth - 56, skin::kTitleHeight);
    Label_Caption->setStyleSheet(QStringLiteral("color: white; font-weight: bold; background: transparent;"));
    // Dragging by the caption drags the window, as the strip under it does.
    Label_Caption->setAttribute(Qt::WA_TransparentForMouseEvents);

    ImImage_Close = new TImageButton(this, "ImImage_Close", TImageButton::Glyph::Close);
    ImImage_Close->setGeometry(kWidth - 22, 4, 18, 18);
    // The close glyph rejects, as the timer does when it runs out.
    connect(ImImage_Close, &QAbstractButton::clicked, this, [this] { reject(); });

    // Any kind other than kCall gets the message heading (1012), so an unexpected kind is shown as
    // a message notice.
    Label_MsgTitle = new QLabel(GetString(kind == kCall ? 1013 : 1012), this);
    Label_MsgTitle->setObjectName(QStringLiteral("Label_MsgTitle"));
    Label_MsgTitle->setGeometry(10, 32, kWidth - 20, 20);
    Label_MsgTitle->setStyleSheet(QStringLiteral("color: #6b7885;"));

    Label_Number = new QLabel(number, this);
    Label_Number->setObjectName(QStringLiteral("Label_Number"));
    Label_Number->setGeometry(10, 52, kWidth - 20, 22);
    Label_Number->setStyleSheet(QStringLiteral("font-weight: bold; color: #154f82;"));

    SMS_IMbutton = new TImageButton(this, "SMS_IMbutton");
    SMS_IMbutton->setText(GetString(2005));
    // Centred: (179 - 80) / 2 = 49.
    SMS_IMbutton->setGeometry((kWidth - 80) / 2, 80, 80, 24);
    connect(SMS_IMbutton, &QAbstractButton::clicked, this, [this] { SMS_IMbuttonClick(); });
    Call_IMbutton = new TImageButton(this, "Call_IMbutton");
    Call_IMbutton->setText(GetString(1079));
    // The call buttons sit 12 px in from each edge: the left at x 12 and the right at 179 - 84 =
    // 95, each 72 wide.
    Call_IMbutton->setGeometry(12, 80, 72, 24);
    connect(Call_IMbutton, &QAbstractButton::clicked, this, [this] { Call_IMbuttonClick(); });
    Reject_IMbutton = new TImageButton(this, "Reject_IMbutton");
    Reject_IMbutton->setText(GetString(1080));
    Reject_IMbutton->setGeometry(kWidth - 84, 80, 72, 24);
    connect(Reject_IMbutton, &QAbstractButton::clicked, this, [this] { Reject_IMbuttonClick(); });
    // All three buttons start hidden, and the kind then shows only its own.
    SMS_IMbutton->hide();
    Call_IMbutton->hide();
    Reject_IMbutton->hide();

    // The timer is built with the 15 s interval but is enabled only after a call notice has
    // switched it to 60 s, so a call never runs on the short interval.
    Timer_Close = new TTimer(this, "Timer_Close", kSmsCloseMs, false, [this] { reject(); });
    if (kind == kCall) {
        Call_IMbutton->show();
        Reject_IMbutton->show();
        Timer_Close->SetInterval(kCallCloseMs);
    } else {
        SMS_IMbutton->show();
    }
    Timer_Close->SetEnabled(true);
}

void TNewMsgForm::SetNumber(const QString& number) { Label_Number->setText(number); }

void TNewMsgForm::SMS_IMbuttonClick() {
    // With no main form the notice still closes. Otherwise the main window is restored from the
    // tray before its new-message action runs.
    if (TMainform* main = MainForm()) {
        main->RestoreFromTray();
        main->NewSmsIconClick();
    }
    reject();
}

void TNewMsgForm::Call_IMbuttonClick() {
    if (TMainform* main = MainForm()) main->RestoreFromTray();
    // The call is answered even when there is no main form to restore.
    callseam::Current().Answer();
    reject();
}

// Rejecting a call leaves the main window in the tray.
void TNewMsgForm::Reject_IMbuttonClick() {
    callseam::Current().Reject();
    reject();
}

void TNewMsgForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    skin::PaintWindowFrame(p, rect(), true);
}
