// The keypad, the star button's press counting, typing into Memo1, and the
// tail of tones sent after a P or W.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "calls/call_managerform.h"
#include "calls/sendspecialdtmf.h"
#include "core/strings.h"
#include "platform/timer.h"

using S = calls::CallState;

namespace {
const QString kDialChars = QStringLiteral("#*+0123456789PW");
bool editable(S s) { return s == S::Idle || s == S::Held || s == S::ConferenceHeld; }
}  // namespace

// --- keys --------------------------------------------------------------------------------

void TCall_managerform::KeypadClick(QChar c) {
    if (tailWaits_ && keypadDtmf_) return;
    typeChar(c);
}

// Posts the character to Memo1 as if typed, so the key filter decides.
void TCall_managerform::typeChar(QChar c) {
    const bool back = c == u'\b';
    const int key = back ? static_cast<int>(Qt::Key_Backspace) : static_cast<int>(c.unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, back ? QString() : QString(c));
    QCoreApplication::sendEvent(Memo1, &press);
}

bool TCall_managerform::KeyAccepted(QChar key) {
    const bool back = key == u'\b';
    if (editable(state_)) {
        if (back) return true;
        if (Memo1->toPlainText().size() >= static_cast<int>(calls::kNumberMax)) {
            error(5014);
            return false;
        }
        return kDialChars.contains(key);
    }
    if (calls::IsDialling(state_) || back) return false;
    if (static_cast<int>(state_) < static_cast<int>(S::Active) || !keypadDtmf_ || tailPending_) return false;
    if (!kDialChars.contains(key) || key == u'P' || key == u'W') return false;
    if (key != u'+') Velk_SetDTMF(static_cast<char>(key.toLatin1()));
    return true;
}

bool TCall_managerform::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Memo1 || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        ImButtonDialClick();
        return true;
    }
    // Moving the caret is harmless; everything else goes through the filter.
    if (k->key() == Qt::Key_Left || k->key() == Qt::Key_Right || k->key() == Qt::Key_Home || k->key() == Qt::Key_End)
        return false;
    const bool back = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete;
    const QString text = k->text().toUpper();
    if (!back && text.size() != 1) return true;
    const QChar c = back ? QChar(u'\b') : text.front();
    if (!KeyAccepted(c)) return true;
    QTextCursor cursor = Memo1->textCursor();
    // Tones sent during a call are shown after the party.
    if (!editable(state_)) cursor.movePosition(QTextCursor::End);
    if (back) cursor.deletePreviousChar();
    else cursor.insertText(QString(c));
    Memo1->setTextCursor(cursor);
    return true;
}

// --- the star button -----------------------------------------------------------------------
// Presses within the double-click time of each other count up: "*", "+",
// "P", and a fourth gives "W" at once.

void TCall_managerform::ImButtonStarClick() {
    if (tailWaits_ && keypadDtmf_) return;
    for (TTimer* t : {StarSingleClkTimer, StartSecondTimer, StartThirdTimer}) t->SetEnabled(false);
    ++starPresses_;
    switch (starPresses_) {
    case 1: StarSingleClkTimer->SetEnabled(true); break;
    case 2: StartSecondTimer->SetEnabled(true); break;
    case 3: StartThirdTimer->SetEnabled(true); break;
    default:
        starPresses_ = 0;
        typeChar(QChar(u'W'));
        break;
    }
}

void TCall_managerform::StarTimerExpired() {
    for (TTimer* t : {StarSingleClkTimer, StartSecondTimer, StartThirdTimer}) t->SetEnabled(false);
    static const QChar kByCount[] = {u'*', u'+', u'P'};
    const int n = starPresses_;
    starPresses_ = 0;
    if (n >= 1 && n <= 3) typeChar(kByCount[n - 1]);
}

// --- the dial tail --------------------------------------------------------------------------

void TCall_managerform::startTail() {
    if (dtmfThread_ || tail_.isEmpty()) return;
    const unsigned generation = ++tailGeneration_;
    auto* t = new SendSpecialDTMF(numberPart_, tail_, [this, generation](const SendSpecialDTMF::Update& u) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, u] {
                // A thread stopped meanwhile may still finish its pause: its
                // updates belong to a tail that is gone.
                if (generation == tailGeneration_) dtmfUpdate(u.numberPart, u.tail, u.memo, u.waits);
            },
            Qt::QueuedConnection);
    });
    connect(t, &QThread::finished, this, [this, t] { dtmfFinished(t); });
    dtmfThread_ = t;
    t->start();
}

void TCall_managerform::dtmfUpdate(const QString& numberPart, const QString& tail, const QString& memo, bool waits) {
    // Updates of a tail that was stopped meanwhile are stale.
    if (!tailPending_) return;
    numberPart_ = numberPart;
    tail_ = tail;
    SpicalDTMF->setText(tail);
    Memo1->setPlainText(memo);
    Memo1->moveCursor(QTextCursor::End);
    if (waits) tailWaits_ = true;
}

// Every way the thread ends (done, stopped at a W, asked to stop) clears the
// window's reference; a finished tail clears its flags too.
void TCall_managerform::dtmfFinished(SendSpecialDTMF* thread) {
    if (dtmfThread_ == thread) dtmfThread_ = nullptr;
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (tailPending_ && !tailWaits_ && tail_.isEmpty()) {
        tailPending_ = false;
        SpicalDTMF->clear();
    }
}

void TCall_managerform::stopTail() {
    ++tailGeneration_;
    if (SendSpecialDTMF* t = dtmfThread_) t->requestInterruption();
    dtmfThread_ = nullptr;
    tailPending_ = false;
    tailWaits_ = false;
    tail_.clear();
    SpicalDTMF->clear();
}

// Dial pressed while the tail waits at a W: the next character goes out and
// the rest of the tail runs on.
void TCall_managerform::continueTail() {
    const QString memo = Memo1->toPlainText();
    if (memo.isEmpty()) return;
    const QChar c = memo.front();
    numberPart_ += c;
    if (c != u'+' && kDialChars.contains(c) && c != u'P' && c != u'W') Velk_SetDTMF(static_cast<char>(c.toLatin1()));
    tailWaits_ = false;
    if (tail_.size() >= 2) {
        tail_.remove(0, 1);
        Memo1->setPlainText(numberPart_);
        startTail();
    } else {
        tail_.clear();
        tailPending_ = false;
        SpicalDTMF->clear();
        Memo1->setPlainText(numberPart_);
    }
}
