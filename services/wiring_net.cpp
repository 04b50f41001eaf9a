#include "services/wiring_net.h"

#include "app/mainform.h"
#include "app/windows.h"
#include "prefs/setmenu.h"
#include "services/manual_set.h"
#include "services/set_netform.h"
#include "services/set_securityform.h"
#include "services/set_ss.h"
#include "velkdev/velkdev.h"

namespace serviceswiring {

WindowMakers NetworkMakers() {
    return {
        // The page opens its operator dialog, so the dialog is made with it;
        // it still takes its own place in the list of windows, just after.
        {"TSet_netform",
         [](TMainform& m) -> QWidget* {
             auto* page = new TSet_netform(m.Mainpanel, new TManual_Set(&m));
             if (auto* menu = windows::Get<TSetMenuForm>("TSetMenuForm"))
                 menu->FactoryNetworkMode = [page] {
                     if (Velk_SetNetworkSelectMode(VELK_SELECT_AUTO) != 0) return false;
                     page->SetApplied(0, 0);
                     return true;
                 };
             return page;
         }},
        {"TManual_Set", [](TMainform& m) -> QWidget* { return m.findChild<TManual_Set*>(); }},
        {"TSet_securityform", [](TMainform& m) -> QWidget* { return new TSet_securityform(m.Mainpanel); }},
        {"TSet_SS", [](TMainform& m) -> QWidget* { return new TSet_SS(m.Mainpanel); }},
    };
}

}  // namespace serviceswiring
