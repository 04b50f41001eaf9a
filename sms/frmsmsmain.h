// The SMS main window: the stores' overview (counts and capacities), the
// card's SMS service set up and the card stores loaded as the device comes
// up, the store-full warning and the delivery-report box.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "app/devicestate.h"
#include "app/messagebox.h"
#include "platform/winmsg.h"

class QLabel;
class TImageButton;
class TTimer;

class TFrmSmsMain : public QWidget, public DeviceStateListener, public MessageTarget {
    Q_OBJECT
public:
    explicit TFrmSmsMain(QWidget* parent);
    ~TFrmSmsMain() override;

    void DeviceStateChanged(std::uint8_t state) override;
    // UM_SMS_REPORT (the report stays the sender's), UM_PC_RELOADED.
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    Q_INVOKABLE void RefreshCounts();
    // The warning of a full store, each time the toolbar shows this window.
    Q_INVOKABLE void CheckStoresFull();

    bool Initialised() const { return initialised_; }
    bool CardStoreLoaded() const { return meLoaded_; }
    bool SimStoreLoaded() const { return simLoaded_; }
    TMessageBoxForm* ReportBox() const { return report_; }

    void tmrSmsInitSetTimer();
    void tmrLoadMeMsgTimer();
    void tmrLoadSimMsgTimer();

    QLabel* lblRecvBoxStoreInfo;
    QLabel* lblSendBoxStoreInfo;
    QLabel* lblDraftBoxStoreInfo;
    QLabel* lblSimMaxMount;
    QLabel* lblPcMaxMount;
    TImageButton* btnReceiveBox;
    TImageButton* btnSendBox;
    TImageButton* btnDraftBox;
    TImageButton* btnWriteSms;
    TTimer* tmrSmsInitSet;
    TTimer* tmrLoadMeMsg;
    TTimer* tmrLoadSimMsg;

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void applyState();

    bool initialised_ = false;
    bool meLoaded_ = false;
    bool simLoaded_ = false;
    std::uint8_t state_ = 0;
    QString savedTitle_;
    QPointer<TMessageBoxForm> report_;
};
