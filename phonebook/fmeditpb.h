// The contact form: creates or edits one contact. The edits follow the
// limits of the chosen storage; number edits take only the card's number
// characters; a SIM name is fitted while it is typed.
//
//   fmeditpb.cpp         layout, opening, limits and the storage choice
//   fmeditpb_typing.cpp  what the edits accept while typing, and saving
#pragma once

#include <QPointer>

#include "phonebook/pb_dialog.h"
#include "velkdev/velkdev.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

class TFmEditPB : public TPbDialog {
    Q_OBJECT
public:
    explicit TFmEditPB(QWidget* owner);
    ~TFmEditPB() override;

    // A new contact with the storage, group and numbers of `r`; the storage
    // choices work only on a ready card. `caller` is shown again after a save.
    void OpenNew(const _VELK_CONTACT_RECORD& r, bool cardReady, QWidget* caller);
    // Edits a copy of an existing contact.
    void OpenEdit(const _VELK_CONTACT_RECORD& r);
    // The card came or went: an edit closes; a new contact falls back to PC.
    void SetCardReady(bool ready);

    void BtOKClick();
    void BtCancelClick();

    bool Editing() const { return editing_; }
    std::uint8_t Storage() const;
    const _VELK_CONTACT_RECORD& Record() const { return record_; }

    QLineEdit* EdName;
    QLineEdit* EdPhoneNumber;
    QLineEdit* EdHomePhone;
    QLineEdit* EdPhoneEx1;
    QLineEdit* EdPhoneEx2;
    QLineEdit* EdPhoneEx3;
    QLineEdit* EdEmail;
    QLineEdit* EdURL;
    QLineEdit* EdNote;
    QComboBox* CbGroup;
    QRadioButton* RBSIM;
    QRadioButton* RBME;
    QRadioButton* RBPC;
    TImageButton* BtOK;
    TImageButton* BtCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void open(const _VELK_CONTACT_RECORD& r);
    void fillEdits();
    void applyLimits();
    void fillGroups(std::uint32_t groupId);
    void setStorage(std::uint8_t storage);
    void StorageClick();
    bool refuseNameKey(const QString& typed) const;
    bool refuseNumberKey(const QString& typed) const;
    void NameChange();
    void NumberChange(QLineEdit* edit);
    void EmailChange();
    void buildRecord();
    void closeForm();

    _VELK_CONTACT_RECORD record_{};
    bool editing_ = false;
    bool cardReady_ = false;
    bool adjusting_ = false;   // an edit's text being set by the form
    QString numberChars_;
    QString lastEmail_;
    QPointer<QWidget> caller_;
};
