// The progress window of long copy, move and delete runs: a text, a bar and
// a small animation. Each change of position lets pending window messages
// run, so the program stays alive; the close image cancels the run.
#pragma once

#include "phonebook/pb_dialog.h"

class QProgressBar;
class TTimer;

class TFrmCopyTips : public TPbDialog {
    Q_OBJECT
public:
    explicit TFrmCopyTips(QWidget* owner);
    ~TFrmCopyTips() override;

    // animation: "AVI_Paste" or "AVI_Delete".
    void Start(const QString& text, const char* animation);
    // Moves the bar; false once the user has cancelled.
    bool Advance(int percent);
    void Finish();
    bool Cancelled() const { return cancelled_; }
    QString Animation() const { return animation_; }

    QLabel* LbTips;
    QProgressBar* PBCopy;
    QWidget* Animate1;

private:
    void pump();
    bool cancelled_ = false;
    QString animation_;
};
