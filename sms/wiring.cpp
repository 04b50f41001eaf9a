/*
 * Maps each window class name to a factory that creates that window as a child of the main form's
 * Mainpanel. Nothing is created until a factory is called with the main form.
 */
#include "sms/wiring.h"

#include "app/mainform.h"
#include "sms/frmsmsedit.h"
#include "sms/frmsmslist.h"
#include "sms/frmsmsmain.h"
#include "sms/frmsmsread.h"
#include "sms/set_msgform.h"

namespace smswiring {

WindowMakers Makers() {
    return {
        {"TSet_msgform", [](TMainform& m) -> QWidget* { return new TSet_msgform(m.Mainpanel); }},
        {"TFrmSmsMain", [](TMainform& m) -> QWidget* { return new TFrmSmsMain(m.Mainpanel); }},
        {"TFrmSmsList", [](TMainform& m) -> QWidget* { return new TFrmSmsList(m.Mainpanel); }},
        {"TFrmSmsEdit", [](TMainform& m) -> QWidget* { return new TFrmSmsEdit(m.Mainpanel); }},
        {"TFrmSmsRead", [](TMainform& m) -> QWidget* { return new TFrmSmsRead(m.Mainpanel); }},
    };
}

}  // namespace smswiring
