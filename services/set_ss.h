// The caller-identity page of the settings (supplementary services): whether
// the card presents the caller's number on incoming calls. The choice is
// byte 4052 of the all-settings record and is given to the card at every
// transition to the ready state (12), and at once when applied while ready.
#pragma once

#include <QWidget>
#include <cstdint>

#include "app/devicestate.h"
#include "platform/winmsg.h"

class QLabel;
class TImageButton;
class TRadioGroup;

class TSet_SS : public QWidget, public DeviceStateListener, public MessageTarget {
    Q_OBJECT
public:
    explicit TSet_SS(QWidget* parent);
    ~TSet_SS() override;

    void DeviceStateChanged(std::uint8_t state) override;
    // 1126 and 1127 arrive here and are ignored.
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void FormShow();
    void ApplyButtonClick();
    void CancelButtonClick();

    TRadioGroup* RadioGroup_CallerId;
    QLabel* Label_CallerIdNote;
    TImageButton* ApplyButton;
    TImageButton* CancelButton;

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    std::uint8_t deviceState_ = 1;
};
