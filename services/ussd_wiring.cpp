#include "services/ussd_wiring.h"

#include "app/mainform.h"
#include "app/windows.h"
#include "services/affixationfrm.h"
#include "services/satmenudisplayform.h"
#include "services/ussdfrm.h"

namespace ussdwiring {

WindowMakers Makers() {
    return {
        {"TSatMenuDisplayForm", [](TMainform& m) -> QWidget* { return new TSatMenuDisplayForm(m.Mainpanel); }},
        {"TAffixationfrm", [](TMainform& m) -> QWidget* { return new TAffixationfrm(m.Mainpanel); }},
        // The USSD window lives inside the chooser, made just before it.
        {"Tussdfrm",
         [](TMainform& m) -> QWidget* {
             auto* chooser = windows::Get<TAffixationfrm>("TAffixationfrm");
             QWidget* ussd = new Tussdfrm(chooser ? chooser->AffixationPanel : m.Mainpanel);
             // The chooser's buttons follow the card like the toolkit window's.
             if (auto* stk = windows::Get<TSatMenuDisplayForm>("TSatMenuDisplayForm"))
                 stk->STK_OnReceiveNetCardStatusChange(m.GetDeviceState());
             return ussd;
         }},
    };
}

}  // namespace ussdwiring
