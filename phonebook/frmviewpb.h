// A read-only view of one contact: name, the first three numbers, e-mail,
// group and whether it lives on the SIM or the PC.
#pragma once

#include "phonebook/pb_dialog.h"
#include "velkdev/velkdev.h"

class QRadioButton;

class TFrmViewPB : public TPbDialog {
    Q_OBJECT
public:
    explicit TFrmViewPB(QWidget* owner);
    ~TFrmViewPB() override;

    void ShowContact(const _VELK_CONTACT_RECORD& r);

    QLabel* LbName;
    QLabel* LbPhoneNum;
    QLabel* LbHomePhone;
    QLabel* LbTel1;
    QLabel* LbEmail;
    QLabel* LbGroup;
    QRadioButton* RBSIM;
    QRadioButton* RBPC;
    TImageButton* BtOK;
};
