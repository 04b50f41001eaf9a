#include "services/ussd_wiring.h"

#include "app/mainform.h"
#include "app/windows.h"
#include "services/affixationfrm.h"
#include "services/satmenudisplayform.h"
#include "services/ussdfrm.h"

namespace ussdwiring {

void CreateToolkitWindow(TMainform& main, std::vector<QWidget*>& made) {
    made.push_back(new TSatMenuDisplayForm(main.Mainpanel));
}

void CreateUssdWindows(TMainform& main, std::vector<QWidget*>& made) {
    auto* chooser = new TAffixationfrm(main.Mainpanel);
    made.push_back(chooser);
    made.push_back(new Tussdfrm(chooser->AffixationPanel));
    // The chooser's buttons follow the card like the toolkit window's.
    if (auto* stk = windows::Get<TSatMenuDisplayForm>("TSatMenuDisplayForm"))
        stk->STK_OnReceiveNetCardStatusChange(main.GetDeviceState());
}

}  // namespace ussdwiring
