/*
 * Works through the dial tail one character at a time on its own thread, until the tail is empty
 * or interruption is requested, handing each step to the sink. A "P" reports and waits 3000 ms,
 * and a "W" reports the rest of the tail as the memo and ends the run. Digits, "*" and "#" go out
 * as tones, and any other character is only added to the shown number.
 */
#include "calls/sendspecialdtmf.h"

#include "platform/delay.h"
#include "velkdev/velkdev.h"

namespace {
constexpr int kPauseMs = 3000;
constexpr int kMaxTail = 32;
bool toneChar(QChar c) { return c.isDigit() || c == u'*' || c == u'#'; }
}  // namespace

SendSpecialDTMF::SendSpecialDTMF(const QString& numberPart, const QString& tail, Sink sink)
    : numberPart_(numberPart), tail_(tail.left(kMaxTail)), sink_(std::move(sink)) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void SendSpecialDTMF::run() {
    while (!tail_.isEmpty() && !isInterruptionRequested()) {
        const QChar c = tail_.front();
        tail_.remove(0, 1);
        if (c == u'P') {
            sink_({numberPart_, tail_, numberPart_, false});
            platform::Delay(kPauseMs);
            continue;
        }
        if (c == u'W') {
            sink_({numberPart_, tail_, tail_, true});
            return;
        }
        if (toneChar(c)) Velk_SetDTMF(static_cast<char>(c.toLatin1()));
        numberPart_ += c;
        sink_({numberPart_, tail_, numberPart_, false});
    }
}
