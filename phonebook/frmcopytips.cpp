/*
 * Shows a small modal window with a moving animation, a caption and a progress bar while a long
 * contact run works in the calling thread. Start resets the cancel flag, centres and shows the
 * window and starts the animation. Advance sets the bar, and it processes pending events so the
 * window can repaint and its close button can be clicked in the middle of a run. After close,
 * Advance returns false. Finish stops the animation and hides the window, and the window is
 * registered under its class name so the contact window can look it up.
 */
#include "phonebook/frmcopytips.h"

#include <QCoreApplication>
#include <cmath>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QTimer>

#include "app/windows.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"

namespace {
// The dialog has a fixed size, and every child is placed at absolute coordinates derived from it.
constexpr int kWidth = 340;
constexpr int kHeight = 150;

// Cards flying from one folder to another (paste) or into a bin (delete).
class CopyAnimation : public QWidget {
public:
    // Every 80 ms the frame moves on, wrapping after 12 frames, so one flight of the card takes
    // about 960 ms.
    explicit CopyAnimation(QWidget* parent) : QWidget(parent) {
        timer_.setInterval(80);
        connect(&timer_, &QTimer::timeout, this, [this] {
            frame_ = (frame_ + 1) % 12;
            update();
        });
    }
    // Each run starts again from frame 0; deleting draws a bin in place of the right-hand folder.
    void Run(bool deleting) {
        deleting_ = deleting;
        frame_ = 0;
        timer_.start();
    }
    void Stop() { timer_.stop(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal h = height();
        auto folder = [&](qreal x) {
            QPainterPath path;
            path.moveTo(x, h - 4);
            path.lineTo(x, 12);
            path.lineTo(x + 14, 12);
            path.lineTo(x + 18, 16);
            path.lineTo(x + 48, 16);
            path.lineTo(x + 48, h - 4);
            path.closeSubpath();
            p.setPen(QPen(skin::kAccentDark, 1.4));
            p.setBrush(skin::kAccentLight);
            p.drawPath(path);
        };
        folder(8);
        const qreal right = width() - 56;
        if (deleting_) {
            // A bin with its lid.
            p.setPen(QPen(skin::kMuted, 1.4));
            p.setBrush(skin::kSurface);
            p.drawRoundedRect(QRectF(right + 8, 16, 34, h - 20), 3, 3);
            p.drawLine(QPointF(right + 2, 13), QPointF(right + 48, 13));
            for (int i = 1; i < 4; ++i) p.drawLine(QPointF(right + 8 + i * 8.5, 22), QPointF(right + 8 + i * 8.5, h - 10));
        } else {
            folder(right);
        }
        // The card flies on an arc from the left folder to the right.
        const qreal t = frame_ / 11.0;
        // Over frames 0 to 11, t runs from 0 to 1, so x goes from 22 to right + 8.
        const qreal x = 22 + t * (right - 14);
        // The arc is highest in the middle: at frame 6, t ≈ 0.545 and y ≈ 18 − 16·0.99 ≈ 2.2.
        const qreal y = 18 - std::sin(t * 3.14159) * 16;
        p.setPen(QPen(skin::kAccent, 1.2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(x, y, 22, 16), 2, 2);
        p.setPen(QPen(skin::kBorder, 1.2));
        p.drawLine(QPointF(x + 4, y + 6), QPointF(x + 18, y + 6));
        p.drawLine(QPointF(x + 4, y + 10), QPointF(x + 14, y + 10));
    }

private:
    QTimer timer_;
    int frame_ = 0;
    bool deleting_ = false;
};
}  // namespace

TFrmCopyTips::TFrmCopyTips(QWidget* owner) : TPbDialog(owner, "TFrmCopyTips", kWidth, kHeight) {
    SetCaption(QString());
    Animate1 = new CopyAnimation(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setGeometry(20, 34, kWidth - 40, 44);
    LbTips = pbui::Make<QLabel>(this, "LbTips", QRect(20, 82, kWidth - 40, 20));
    PBCopy = pbui::Make<QProgressBar>(this, "PBCopy", QRect(20, 108, kWidth - 40, 18));
    PBCopy->setRange(0, 100);
    PBCopy->setTextVisible(false);
    PBCopy->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid #b8c6d3; border-radius: 3px; background: white; }"
        "QProgressBar::chunk { background: #1f6fb2; border-radius: 2px; }"));
    // Close only raises the flag; the run notices it at its next Advance.
    connect(BtClose, &QAbstractButton::clicked, this, [this] { cancelled_ = true; });
    setWindowModality(Qt::ApplicationModal);
    windows::Register("TFrmCopyTips", this);
}

TFrmCopyTips::~TFrmCopyTips() { windows::Unregister("TFrmCopyTips"); }

void TFrmCopyTips::Start(const QString& text, const char* animation) {
    cancelled_ = false;
    animation_ = QString::fromLatin1(animation);
    LbTips->setText(text);
    SetCaption(text);
    PBCopy->setValue(0);
    // Only the name "AVI_Delete" draws the bin; any other name, such as "AVI_Paste", draws two
    // folders.
    static_cast<CopyAnimation*>(Animate1)->Run(animation_ == QLatin1String("AVI_Delete"));
    // The dialog is centred on the top-level window of its parent.
    if (QWidget* p = parentWidget()) move(p->window()->geometry().center() - rect().center());
    show();
    raise();
    pump();
}

bool TFrmCopyTips::Advance(int percent) {
    // The bar is set and events are processed only when the percent changes, but the cancel state
    // is returned on every call.
    if (percent != PBCopy->value()) {
        PBCopy->setValue(percent);
        pump();
    }
    return !cancelled_;
}

void TFrmCopyTips::Finish() {
    static_cast<CopyAnimation*>(Animate1)->Stop();
    hide();
}

// processEvents delivers pending timer ticks, paints and clicks, including the close button's
// click.
void TFrmCopyTips::pump() { QCoreApplication::processEvents(); }
