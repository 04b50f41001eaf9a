// The reader: one received message with its sender, time and text, and the
// commands on it.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "app/devicestate.h"
#include "platform/winmsg.h"
#include "sms/domain/sms_record.h"

class QLabel;
class QTextEdit;
class TImageButton;

class TFrmSmsRead : public QWidget, public DeviceStateListener, public MessageTarget {
    Q_OBJECT
public:
    explicit TFrmSmsRead(QWidget* parent);
    ~TFrmSmsRead() override;

    void DeviceStateChanged(std::uint8_t state) override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Keeps a copy of the record and shows it.
    void ShowMessage(const SmsRecord& record);
    const SmsRecord* Shown() const { return record_.get(); }
    // The contact editor names the sender after saving the number.
    void SetContactName(const QString& name);

    // A name cut to 20 bytes: its first 17 (16 when byte 17 begins a
    // double-byte character) and "...".
    static QByteArray ShortName(const QByteArray& name);
    // A number cut to 20 characters: its first 17 and "...".
    static QString ShortNumber(const QString& number);

    void btnDelSmsClick();
    void btnSaveToClick();
    void btnSaveNumClick();
    void btnCancelClick();

    QLabel* lblSendOrRecvName;
    QLabel* lblSendOrRecvNum;
    QLabel* lblTime;
    QTextEdit* mmoMsgContent;
    TImageButton* btnReceiveBox;
    TImageButton* btnSendBox;
    TImageButton* btnDraftBox;
    TImageButton* btnWriteSms;
    TImageButton* btnRes;
    TImageButton* btnTrans;
    TImageButton* btnSaveTo;
    TImageButton* btnDelSms;
    TImageButton* btnSaveNum;
    TImageButton* btnCancel;

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void display();
    void runOne(bool move);
    std::unique_ptr<SmsRecord> record_;
    std::uint8_t state_ = 0;
    QString savedTitle_;
};
