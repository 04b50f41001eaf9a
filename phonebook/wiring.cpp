#include "phonebook/wiring.h"

#include "app/mainform.h"
#include "phonebook/fmeditpb.h"
#include "phonebook/frmcontacts.h"
#include "phonebook/frmcopytips.h"
#include "phonebook/frmsel.h"
#include "phonebook/frmviewpb.h"

namespace phonebookwiring {

void CreateWindows(TMainform& main, std::vector<QWidget*>& made) {
    // The contact form, the chooser, the view and the progress box are
    // dialogs of the main window; the phonebook lives in its central panel.
    made.push_back(new TFrmCopyTips(&main));
    made.push_back(new TFmEditPB(&main));
    made.push_back(new TFrmContacts(main.Mainpanel));
    made.push_back(new TFrmSel(&main));
    made.push_back(new TFrmViewPB(&main));
}

}  // namespace phonebookwiring
