#include "app/startup.h"

#include <QWidget>
#include <algorithm>
#include <cstring>

#include "app/mainform.h"
#include "calls/wiring.h"
#include "connect/wiring.h"
#include "phonebook/wiring.h"
#include "services/ussd_wiring.h"
#include "services/wiring_net.h"
#include "sms/wiring.h"

namespace startup {

namespace {

// The order of creation of the long-lived windows. Dialogs made per use
// (about box, message boxes, the progress box, the credentials prompt) have
// no maker; windows of subsystems not built yet have none either and are
// passed over.
constexpr const char* kCreationOrder[] = {
    "TMainform",         "TAboutBox",         "TSetMenuForm",      "TMessageBoxForm",     "TSet_msgform",
    "TSet_netpopform",   "TSet_netpopeditform", "TSet_netform",    "TManual_Set",         "TSet_securityform",
    "TSet_soundform",    "TFrmCopyTips",      "TFmEditPB",         "TFrmContacts",        "TFrmSel",
    "TFrmSmsMain",       "TFrmSmsList",       "TFrmSmsEdit",       "TFrmSmsRead",         "TgetInput",
    "TSatMenuDisplayForm", "TData_connectform", "TCheckPasswordForm", "TCrForm",          "TSet_netsub",
    "TSet_SS",           "TCallHangupMsgDfm", "TCall_managerform", "TAffixationfrm",      "Tussdfrm",
    "TDataLogForm",      "TFrmViewPB",        "TProgressBoxForm",
};

WindowMakers allMakers() {
    WindowMakers all;
    for (const WindowMakers& some : {connectwiring::Makers(), serviceswiring::NetworkMakers(),
                                     phonebookwiring::Makers(), smswiring::Makers(), ussdwiring::Makers(),
                                     callswiring::Makers()})
        all.insert(all.end(), some.begin(), some.end());
    return all;
}

}  // namespace

std::vector<const char*> CreationOrder() { return {std::begin(kCreationOrder), std::end(kCreationOrder)}; }

std::vector<QWidget*> CreateWindows() {
    std::vector<QWidget*> made;
    auto* main = new TMainform();
    made.push_back(main);
    connectwiring::Prepare(*main);
    WindowMakers makers = allMakers();
    for (const char* name : kCreationOrder) {
        auto it = std::find_if(makers.begin(), makers.end(), [&](const WindowMaker& m) { return std::strcmp(m.name, name) == 0; });
        if (it == makers.end()) continue;
        made.push_back(it->make(*main));
        makers.erase(it);
    }
    // A window missing from the order is still made, last, rather than lost.
    for (const WindowMaker& m : makers) made.push_back(m.make(*main));
    return made;
}

void DestroyWindows(std::vector<QWidget*>& windows) {
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) delete *it;
    windows.clear();
}

}  // namespace startup
