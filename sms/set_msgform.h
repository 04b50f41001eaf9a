// The SMS page of the settings: the service-centre number, the validity of
// sent messages, delivery reports and where the card keeps received
// messages. The values live in the all-settings record and on the card; the
// whole SMS configuration goes to the card when it becomes ready and after
// every Apply.
#pragma once

#include <QWidget>
#include <cstdint>

#include "app/devicestate.h"
#include "platform/winmsg.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TImageButton;
class TValidatedEdit;

class TSet_msgform : public QWidget, public DeviceStateListener, public MessageTarget {
    Q_OBJECT
public:
    explicit TSet_msgform(QWidget* parent);
    ~TSet_msgform() override;

    void DeviceStateChanged(std::uint8_t state) override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void SetTabStops(bool on);

    void FormShow();
    void ApplyButtonClick();
    void CancelButtonClick();

    QLabel* Label_MSGCen;
    TValidatedEdit* Edit_MSGCen;
    QLabel* Label_MSGTime;
    QComboBox* ComboBox_MSGTime;
    QGroupBox* RadioGroup_MSGState;
    QRadioButton* RadioItems[2];
    QLabel* Label_SMSStore;
    QComboBox* Combo_SMSStore;
    TImageButton* ApplyButton;
    TImageButton* CancelButton;

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void setCardInputs(bool on);
    int reportPosition() const;

    std::uint8_t state_ = 0;
    QButtonGroup* reportGroup_;
};
