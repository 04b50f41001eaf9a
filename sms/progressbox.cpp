/*
 * Shows a frameless, top-most box with a status text for a long run, and lets the user ask to stop
 * it without closing it. The cancel button, the close glyph, Escape and a close from the window
 * system only set cancelled_ (the last two only in "MSG_BUTTON_SINGLE" mode), which the running
 * code reads through Cancelled(). A close from the window system is always ignored, so only a
 * close() made by code ends the box. SetText picks a one-line label or a read-only memo by the
 * text's length.
 */
#include "sms/progressbox.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTextEdit>

#include "core/strings.h"
#include "widgets/artwork.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"
#include "widgets/titlestrip.h"

namespace {
constexpr int kWidth = 238;
constexpr int kHeight = 150;
// Texts shorter than this go in the label: 30 characters use the label, and 31 use the memo.
constexpr int kShortText = 31;
}  // namespace

TProgressBoxForm::TProgressBoxForm(QWidget* owner, const QString& mode)
    // No parent: the run disables the main window, and a disabled window
    // disables its child windows too, cancel button and all. The owner only
    // places the box.
    : QDialog(nullptr, Qt::FramelessWindowHint | Qt::Dialog | Qt::WindowStaysOnTopHint),
      mode_(mode == QLatin1String("MSG_BUTTON_SINGLE") ? mode : QStringLiteral("MSG_BUTTON_NO")) {
    setObjectName(QStringLiteral("TProgressBoxForm"));
    setFixedSize(kWidth, kHeight);
    auto* title = new TTitleStrip(this);
    title->SetCaption(QStringLiteral("      Linkora"));

    LogoImage = new QLabel(this);
    LogoImage->setObjectName(QStringLiteral("LogoImage"));
    LogoImage->setPixmap(artwork::SmallLogo(18));
    LogoImage->setGeometry(6, 4, 18, 18);

    ImImage_Close = new TImageButton(this, "ImImage_Close", TImageButton::Glyph::Close);
    ImImage_Close->setGeometry(kWidth - 22, 4, 18, 18);

    MessageStrLabel = new QLabel(this);
    MessageStrLabel->setObjectName(QStringLiteral("MessageStrLabel"));
    MessageStrLabel->setAlignment(Qt::AlignCenter);
    MessageStrLabel->setWordWrap(true);
    MessageStrLabel->setGeometry(16, 44, kWidth - 32, 56);

    MessageMemo = new QTextEdit(this);
    MessageMemo->setObjectName(QStringLiteral("MessageMemo"));
    MessageMemo->setReadOnly(true);
    MessageMemo->setFrameStyle(QFrame::NoFrame);
    MessageMemo->setStyleSheet(QStringLiteral("QTextEdit { border: none; background: transparent; }"));
    MessageMemo->setGeometry(16, 34, kWidth - 32, 76);
    MessageMemo->hide();

    CancleImButton = new TImageButton(this, "CancleImButton");
    CancleImButton->setText(GetString(7));
    CancleImButton->setGeometry((kWidth - 72) / 2, 116, 72, 24);

    for (TImageButton* b : {CancleImButton, ImImage_Close})
        connect(b, &QAbstractButton::clicked, this, [this] { cancelled_ = true; });
    if (mode_ == QLatin1String("MSG_BUTTON_NO")) {
        CancleImButton->hide();
        ImImage_Close->hide();
        // With no button row, the label is centred on y 73: its height is 56, so its top moves
        // from 44 to 45.
        MessageStrLabel->move(MessageStrLabel->x(), 73 - MessageStrLabel->height() / 2);
    }
    // Maps the owner's centre to screen coordinates and subtracts the box's own centre. With no
    // owner, the box is left where the window system puts it.
    if (owner) move(owner->mapToGlobal(owner->rect().center()) - rect().center());
}

void TProgressBoxForm::SetText(const QString& text) {
    text_ = text;
    // Only one of the two text widgets is visible at a time, and the full text is kept in text_
    // either way.
    const bool shortText = text.size() < kShortText;
    MessageStrLabel->setVisible(shortText);
    MessageMemo->setVisible(!shortText);
    if (shortText) MessageStrLabel->setText(text);
    else MessageMemo->setPlainText(text);
}

void TProgressBoxForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    skin::PaintWindowFrame(p, rect());
}

void TProgressBoxForm::keyPressEvent(QKeyEvent* e) {
    // Escape cancels where the box can be cancelled, and never closes it: the run does.
    if (e->key() == Qt::Key_Escape) {
        if (mode_ == QLatin1String("MSG_BUTTON_SINGLE")) cancelled_ = true;
        return;
    }
    QDialog::keyPressEvent(e);
}

void TProgressBoxForm::closeEvent(QCloseEvent* e) {
    // A spontaneous close comes from the window system, not from the program. It becomes a cancel
    // request in single mode and is otherwise refused.
    if (e->spontaneous()) {
        if (mode_ == QLatin1String("MSG_BUTTON_SINGLE")) cancelled_ = true;
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
