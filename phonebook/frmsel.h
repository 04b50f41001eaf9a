// The recipient chooser of the SMS editor: contacts of the PC or the SIM on
// the left, the chosen ones on the right; a PC contact's row can take any of
// its numbers.
#pragma once

#include <functional>

#include "phonebook/pb_dialog.h"
#include "velkdev/velkdev.h"

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

class TFrmSel : public TPbDialog {
    Q_OBJECT
public:
    explicit TFrmSel(QWidget* owner);
    ~TFrmSel() override;

    // Shows the chooser modally. Returns how many numbers were chosen and
    // puts them into `numbers` joined by ";"; 0 when cancelled.
    int Run(QString* numbers);
    // Tests answer instead of a modal loop: the responder works the window
    // and returns 1 for OK, anything else for Cancel.
    static void SetResponder(std::function<int(TFrmSel&)> r);

    void SetCardReady(bool ready);
    void LocationChange();
    void BtLtoRClick();
    void BtRtoLClick();
    void BtOKClick();
    void BtCancelClick();
    // Shows the number choice over the one selected row of `list`, if any.
    void PlacePhoneList(QTreeWidget* list);
    QString Chosen() const;

    QComboBox* CbSelectLocation;
    QTreeWidget* LvLeft;
    QTreeWidget* LvRight;
    TImageButton* BtLtoR;
    TImageButton* BtRtoL;
    QComboBox* CbPhoneList;
    TImageButton* BtOK;
    TImageButton* BtCancel;

private:
    void fillLeft();
    void move(QTreeWidget* from, QTreeWidget* to);
    QTreeWidgetItem* phoneRow_ = nullptr;
    bool cardReady_ = false;
};
