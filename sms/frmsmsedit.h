// The message editor: new, reply, forward, or a stored sent or unsent
// message opened again; a live part counter that stops the text at five
// parts; sending to each recipient under a progress box with a copy of each
// in the PC's sent or drafts box; saving as unsent.
//
//   frmsmsedit.cpp       creation, modes, the counter and the key rules,
//                        the title, closing, the box buttons, the picker
//   frmsmsedit_send.cpp  recipients, the checks, send and save
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/devicestate.h"
#include "sms/domain/sms_record.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TImageButton;
class TMessageBoxForm;

class TFrmSmsEdit : public QWidget, public DeviceStateListener {
    Q_OBJECT
public:
    enum Mode { kNew = 1, kEdit = 2, kReply = 3, kForward = 4 };
    explicit TFrmSmsEdit(QWidget* parent);
    ~TFrmSmsEdit() override;

    void DeviceStateChanged(std::uint8_t state) override;
    // Keeps a copy of record (or drops the held one), sets the mode, refreshes.
    void SetMode(int mode, const SmsRecord* record);
    int GetMode() const { return mode_; }
    const SmsRecord* Held() const { return held_.get(); }
    // The write buttons: a new message unless a new, reply or forward text
    // is in progress, then the editor shows.
    Q_INVOKABLE void NewMessage();
    // The phonebook and the call records: a new message to these numbers.
    Q_INVOKABLE void NewMessageTo(const QString& recipients);
    // The window that opened the editor and hears when it closes (1224 or
    // 1324 to the phonebook or call records): 1 phonebook, 2 call records.
    Q_INVOKABLE void SetReturnNotice(int who);
    int ReturnNotice() const { return returnNotice_; }
    // The main window's SMS button: both return notices cleared, the title
    // flags set.
    Q_INVOKABLE void OpenedFromMainWindow();
    // The phonebook button: the call-records notice cleared.
    Q_INVOKABLE void ClearCallRecordsNotice();
    // The call window clears the program-wide title flags (the factory
    // settings command clears the notices too): the editor's next hide then
    // leaves the main title to the window that took it, and sets them again.
    Q_INVOKABLE void ClearTitleFlags();
    Q_INVOKABLE void ForgetOpenerAndTitle();
    static bool TitleFlagsSet() { return titleFlags_; }

    // The counter's reading of the current text.
    int Parts() const { return parts_; }
    int Length() const { return length_; }
    int MostLength() const { return most_; }

    // Splits a recipient text at ";" or the full-width semicolon, skipping
    // empty pieces: 0, or 4208 when more than 200 numbers are given.
    static std::uint16_t ParseRecipients(const QByteArray& text, std::vector<QByteArray>* numbers);

    void btnSentClick();
    void btnSaveasClick();
    void btnCancelClick();
    void btnSearchNumClick();
    void btnReceiveBoxClick();
    void btnSendBoxClick();
    void btnDraftBoxClick();
    void MeContentChange();

    QLabel* Label1;
    QLineEdit* EdRecvPer;
    TImageButton* btnSearchNum;
    QPlainTextEdit* MeContent;
    QLabel* SMSCharacterCount_Items;
    TImageButton* btnSent;
    TImageButton* btnSaveas;
    TImageButton* btnCancel;
    TImageButton* btnReceiveBox;
    TImageButton* btnSendBox;
    TImageButton* btnDraftBox;
    TImageButton* btnWriteSms;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void buildControls();
    void refresh();
    void closeEditor();
    void toListBox(void (*press)());
    // The limits of the current text: coding, length and the most it may be.
    void measure(const QString& text, int* length, int* most, int* parts) const;
    // The message text as code-page bytes.
    QByteArray body() const;
    // Recipients parsed and checked; false after the box that says why.
    bool recipients(std::vector<QByteArray>* numbers, bool sending);
    bool deleteHeldUnsent();
    void reloadList();

    int mode_ = kNew;
    std::unique_ptr<SmsRecord> held_;
    std::uint8_t state_ = 0;
    int parts_ = 0;
    int length_ = 0;
    int most_ = 0;
    bool cut_ = false;
    bool counting_ = false;
    bool limitBoxShown_ = false;
    bool sourceDeleted_ = false;
    int returnNotice_ = 0;
    QString savedTitle_;
    // The design keeps two such flags, always set and cleared together.
    static inline bool titleFlags_ = true;
};
