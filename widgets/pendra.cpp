/*
 * Keeps at most one wait window and drives it from any thread. ShowStatusWindow and
 * CloseStatusWindow pass their work to onInterfaceThread, which runs it directly on the
 * application's thread and otherwise queues it there and blocks until it has run. The live window
 * is held in the guarded pointer returned by current(). A show while a window exists only replaces
 * its mode and text, and a close closes the window and clears the pointer. g_shown counts every
 * show call, including those that only change the text.
 */
#include "widgets/pendra.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>

#include "widgets/skin.h"

namespace {

class TStatusWindow : public QWidget {
public:
    TStatusWindow(int mode, const QString& text, QWidget* parent)
        : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint), mode_(mode), text_(text) {
        setObjectName(QStringLiteral("pendra"));
        // The window deletes itself once closed, so the guarded pointer turns null by itself after
        // the deletion.
        setAttribute(Qt::WA_DeleteOnClose);
        // Application modal: input to every other window of the program is blocked while the box
        // is up.
        setWindowModality(Qt::ApplicationModal);
        setFixedSize(300, 96);
        timer_.setInterval(80);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // step_ cycles from 0 to 11 at one step every 80 ms, so a full turn takes 960 ms.
            step_ = (step_ + 1) % 12;
            update();
        });
        timer_.start();
    }
    void setText(int mode, const QString& text) {
        mode_ = mode;
        text_ = text;
        update();
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(skin::kBorder, 1));
        p.setBrush(skin::kSurface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        // Twelve spokes, the newest darkest: the card is still at work.
        const QColor ink = mode_ == 2 ? skin::kOk : skin::kAccent;
        const QPointF centre(40, height() / 2.0);
        for (int i = 0; i < 12; ++i) {
            QColor c = ink;
            // Alpha rises with a spoke's distance behind step_. With step_ 3, spoke 3 gets 0.15
            // and spoke 2, at distance 11, gets 1.0.
            c.setAlphaF(0.15 + 0.85 * ((i - step_ + 12) % 12) / 11.0);
            p.save();
            p.translate(centre);
            p.rotate(i * 30.0);
            p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -9), QPointF(0, -16));
            p.restore();
        }
        p.setPen(skin::kText);
        p.drawText(QRect(70, 10, width() - 82, height() - 20), Qt::AlignVCenter | Qt::TextWordWrap, text_);
    }

private:
    int mode_;
    QString text_;
    int step_ = 0;
    QTimer timer_;
};

QPointer<TStatusWindow>& current() {
    // A function-local static, so the pointer exists on first use.
    static QPointer<TStatusWindow> w;
    return w;
}
// Atomic so that TimesShown can read the count from a thread other than the one that increments
// it.
std::atomic<int> g_shown{0};

// Runs f on the interface thread and returns once it has run.
template <class F>
void onInterfaceThread(F f) {
    QCoreApplication* app = QCoreApplication::instance();
    // With no application, or when already on its thread, f runs at once. A blocking queued call
    // to the caller's own thread would deadlock.
    if (!app || QThread::currentThread() == app->thread()) {
        f();
        return;
    }
    // The calling worker waits here until the interface thread's event loop has run f.
    QMetaObject::invokeMethod(app, f, Qt::BlockingQueuedConnection);
}

}  // namespace

void ShowStatusWindow(int mode, const QString& text, QWidget* parent) {
    // The owner outlives the call: its worker is waited for before it goes.
    onInterfaceThread([mode, text, parent] {
        QWidget* owner = parent;
        ++g_shown;
        if (TStatusWindow* w = current()) {
            w->setText(mode, text);
            return;
        }
        auto* w = new TStatusWindow(mode, text, owner);
        // Centred over its owner, else on the screen.
        const QRect over = owner ? QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size())
                                 : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect());
        // An owner at 100,100 sized 400 by 300 has centre 299,249, so the 300 by 96 window is
        // moved to 149,201.
        w->move(over.center() - QPoint(w->width() / 2, w->height() / 2));
        current() = w;
        w->show();
        w->raise();
    });
}

void CloseStatusWindow() {
    onInterfaceThread([] {
        if (TStatusWindow* w = current()) w->close();
        // The pointer is cleared at once rather than after the deferred deletion, so a show right
        // after a close builds a new window.
        current() = nullptr;
    });
}

namespace pendra {
QWidget* StatusWindow() { return current().data(); }
int TimesShown() { return g_shown.load(); }
}  // namespace pendra
