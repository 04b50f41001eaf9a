// The small notice window at the bottom right of the screen: kind 1 tells of
// a new message (its button opens the message list), kind 2 of an incoming
// call (answer and reject). It closes by itself after 15 s (kind 1) or 60 s
// (kind 2).
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class TImageButton;
class TTimer;
class TTitleStrip;

class TNewMsgForm : public QDialog {
    Q_OBJECT
public:
    enum Kind { kSms = 1, kCall = 2 };
    TNewMsgForm(int kind, const QString& number, QWidget* parent = nullptr);

    int NoticeKind() const { return kind_; }
    void SetNumber(const QString& number);

    TTitleStrip* Label_Title;
    TImageButton* ImImage_Close;
    QLabel* ImImage_Logo;
    QLabel* Label_Caption;
    QLabel* Label_Number;
    QLabel* Label_MsgTitle;
    TImageButton* SMS_IMbutton;
    TImageButton* Call_IMbutton;
    TImageButton* Reject_IMbutton;
    TTimer* Timer_Close;

    void SMS_IMbuttonClick();
    void Call_IMbuttonClick();
    void Reject_IMbuttonClick();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int kind_;
};
