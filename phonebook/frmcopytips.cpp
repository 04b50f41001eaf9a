#include "phonebook/frmcopytips.h"

#include <QCoreApplication>
#include <cmath>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include "app/windows.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"

namespace {
constexpr int kWidth = 340;
constexpr int kHeight = 150;

// Cards flying from one folder to another (paste) or into a bin (delete).
class CopyAnimation : public QWidget {
public:
    explicit CopyAnimation(QWidget* parent) : QWidget(parent) {
        timer_.setInterval(80);
        connect(&timer_, &QTimer::timeout, this, [this] {
            frame_ = (frame_ + 1) % 12;
            update();
        });
    }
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
        const int h = height();
        auto folder = [&](qreal x) {
            p.setPen(QPen(skin::kAccentDark, 1.5));
            p.setBrush(skin::kAccentLight);
            p.drawRoundedRect(QRectF(x, h * 0.3, 36, h * 0.5), 3, 3);
        };
        folder(4);
        if (deleting_) {
            p.setPen(QPen(skin::kMuted, 1.5));
            p.setBrush(skin::kSurface);
            p.drawRect(QRectF(width() - 34, h * 0.35, 26, h * 0.45));
            p.drawLine(QPointF(width() - 38, h * 0.33), QPointF(width() - 4, h * 0.33));
        } else {
            folder(width() - 40);
        }
        const qreal t = frame_ / 11.0;
        const qreal x = 22 + t * (width() - 60);
        const qreal y = h * 0.45 - std::sin(t * 3.14159) * h * 0.35;
        p.setPen(QPen(skin::kAccent, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(x, y, 16, 12), 2, 2);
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
    static_cast<CopyAnimation*>(Animate1)->Run(animation_ == QLatin1String("AVI_Delete"));
    if (QWidget* p = parentWidget()) move(p->window()->geometry().center() - rect().center());
    show();
    raise();
    pump();
}

bool TFrmCopyTips::Advance(int percent) {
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

void TFrmCopyTips::pump() { QCoreApplication::processEvents(); }
