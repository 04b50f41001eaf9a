// Sends the tail of a dial string as tones once the call is connected: a
// "P" waits three seconds, a "W" stops until the user presses Dial, other
// dial characters are sent (all but "+"). Runs on its own thread and hands
// every display change to the call window on the interface thread; frees
// itself when done.
#pragma once

#include <QString>
#include <QThread>
#include <functional>

class SendSpecialDTMF : public QThread {
    Q_OBJECT
public:
    // What the call window shows after a step.
    struct Update {
        QString numberPart;   // grows as tones go out
        QString tail;         // what is still to send
        QString memo;         // the text of Memo1
        bool waits;           // stopped at a "W"
    };
    using Sink = std::function<void(const Update&)>;
    // numberPart and tail as the call window has them; tail starts at its
    // first character to handle (at most 32 are taken).
    SendSpecialDTMF(const QString& numberPart, const QString& tail, Sink sink);

protected:
    void run() override;

private:
    QString numberPart_, tail_;
    Sink sink_;
};
