// The USSD window: an input box, Send and Cancel, and the network's answers
// with a waiting animation and a 48-second time-out. It lives inside the
// USSD/STK chooser's panel.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

#include "app/devicestate.h"
#include "platform/winmsg.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TImageButton;
class TTimer;

class Tussdfrm : public QWidget, public DeviceStateListener, public MessageTarget {
    Q_OBJECT
public:
    explicit Tussdfrm(QWidget* parent);
    ~Tussdfrm() override;

    // 1625 shows the state; 3125 hands over the answer copy (lParam, freed here).
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void DeviceStateChanged(std::uint8_t state) override;

    // Sets the controls by the USSD state.
    void ShowState();
    void USSDTimerTimer();
    void btnSendClick();
    void btnCancelClick();
    void USSDStrChange();
    int Ticks() const { return ticks_; }

    QLabel* lblUssdStr;
    QLineEdit* USSDStr;
    TImageButton* btnSend;
    TImageButton* btnCancel;
    QLabel* lblUssdInf;
    QPlainTextEdit* USSDinf;
    TTimer* USSDTimer;      // 400 ms, the waiting animation and the time-out

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void answer(std::uint8_t* record);

    QString waiting_;
    QString asterisks_;
    int ticks_ = 0;
};
