/*
 * Returns the factories start-up uses to build, by class name, the call records window and the
 * call window, each inside the main form's Mainpanel.
 */
#include "calls/wiring.h"

#include "app/mainform.h"
#include "calls/call_managerform.h"
#include "calls/crform.h"

namespace callswiring {

WindowMakers Makers() {
    return {
        {"TCrForm", [](TMainform& m) -> QWidget* { return new TCrForm(m.Mainpanel); }},
        {"TCall_managerform", [](TMainform& m) -> QWidget* { return new TCall_managerform(m.Mainpanel); }},
    };
}

}  // namespace callswiring
