// The action chooser: a small modal window with one button per option and
// Cancel below them; after it closes, Chosen() is the option's index or -1.
#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

class QWidget;
class TImageButton;
class TTitleStrip;

class TCallHangupMsgDfm : public QDialog {
    Q_OBJECT
public:
    TCallHangupMsgDfm(QWidget* owner, const QStringList& options);

    int Chosen() const { return chosen_; }
    const QStringList& Options() const { return options_; }
    // Presses option i (as its button would).
    void Choose(int i);

    TTitleStrip* TitleStrip;
    QWidget* ClientPanel;
    TImageButton* CancelButton;
    std::vector<TImageButton*> OptionButtons;   // "MyButton0", "MyButton1", ...

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QStringList options_;
    int chosen_ = -1;
};
