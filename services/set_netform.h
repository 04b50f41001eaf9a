// The network page of the settings: automatic selection in one of three
// modes or a manual operator choice (through TManual_Set), and the band. It
// also keeps the busy state (call, data connection, USSD) that locks the
// network and PIN controls; the settings menu reads the data and call flags
// through the properties "DataBusy" and "CallBusy".
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "app/devicestate.h"
#include "platform/winmsg.h"

class QDialog;
class TImageButton;
class TManual_Set;
class TRadioGroup;

class TSet_netform : public QWidget, public DeviceStateListener, public MessageTarget {
    Q_OBJECT
public:
    TSet_netform(QWidget* parent, TManual_Set* manual);
    ~TSet_netform() override;

    void DeviceStateChanged(std::uint8_t state) override;
    // 1126 call, 1127 data connection, 1626 USSD: the busy locking.
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void FormShow();
    void ApplyButtonClick();
    void CancelButtonClick();
    void RadioGroup_NetOptClick();
    void RadioGroup_AutoClick();
    void RadioGroup_BandSleClick();

    // What the operator dialog reports back.
    void ManualChoiceAccepted();      // way manual applied, automatic mode -1
    void AutomaticRestored();         // the dialog was left: automatic mode 0 in effect
    void AutomaticRestoredOnClose();  // left otherwise: way 0 shown, Apply off

    int AppliedWay() const { return appliedWay_; }
    int AppliedAuto() const { return appliedAuto_; }
    int AppliedBand() const { return appliedBand_; }
    void SetApplied(int way, int automatic) { appliedWay_ = way, appliedAuto_ = automatic; }
    bool CallBusy() const { return callBusy_; }
    bool DataBusy() const { return dataBusy_; }
    bool UssdBusy() const { return ussdBusy_; }
    TManual_Set* Manual() const { return manual_; }

    // The modal run of the operator dialog (tests replace it).
    std::function<int(QDialog*)> ExecModal;

    TRadioGroup* RadioGroup_NetOpt;
    TRadioGroup* RadioGroup_Auto;
    TRadioGroup* RadioGroup_BandSle;
    TImageButton* ApplyButton;
    TImageButton* CancelButton;

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    bool manualInEffect() const;
    void setApply(bool on);
    void setGroupsEnabled(bool on);
    void busyChanged(bool& flag, bool busy, bool pinControls);

    TManual_Set* manual_;
    int appliedWay_ = 0;
    int appliedAuto_ = 0;    // -1 after a manual operator choice
    int appliedBand_ = -1;   // -1: none
    std::uint16_t bandResult_ = 0;
    std::uint8_t deviceState_ = 1;
    bool callBusy_ = false;
    bool dataBusy_ = false;
    bool ussdBusy_ = false;
};

// The device codes of the automatic modes 0, 1, 2 and back; -1 for a code
// that is none of them.
std::uint8_t AutoModeCode(int index);
int AutoModeIndex(std::uint8_t code);
// The band index shown for what Velk_GetBandSelectMode read: 0, 1 or -1 (none).
int BandIndex(std::uint8_t band);
