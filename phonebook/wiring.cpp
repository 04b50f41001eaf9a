/*
 * Maps each phonebook window's class name to a function that builds that window for a given main
 * form. TFrmContacts is parented to m.Mainpanel; the other four are parented to the main form
 * itself.
 */
#include "phonebook/wiring.h"

#include "app/mainform.h"
#include "phonebook/fmeditpb.h"
#include "phonebook/frmcontacts.h"
#include "phonebook/frmcopytips.h"
#include "phonebook/frmsel.h"
#include "phonebook/frmviewpb.h"

namespace phonebookwiring {

WindowMakers Makers() {
    return {
        {"TFrmCopyTips", [](TMainform& m) -> QWidget* { return new TFrmCopyTips(&m); }},
        {"TFmEditPB", [](TMainform& m) -> QWidget* { return new TFmEditPB(&m); }},
        {"TFrmContacts", [](TMainform& m) -> QWidget* { return new TFrmContacts(m.Mainpanel); }},
        {"TFrmSel", [](TMainform& m) -> QWidget* { return new TFrmSel(&m); }},
        {"TFrmViewPB", [](TMainform& m) -> QWidget* { return new TFrmViewPB(&m); }},
    };
}

}  // namespace phonebookwiring
