#include "services/wiring_net.h"

#include "app/mainform.h"
#include "services/manual_set.h"
#include "services/set_netform.h"
#include "services/set_securityform.h"
#include "services/set_ss.h"

namespace serviceswiring {

void CreateNetworkWindows(TMainform& main, std::vector<QWidget*>& made) {
    auto* manual = new TManual_Set(&main);
    made.push_back(new TSet_netform(main.Mainpanel, manual));
    made.push_back(manual);
    made.push_back(new TSet_securityform(main.Mainpanel));
    made.push_back(new TSet_SS(main.Mainpanel));
}

}  // namespace serviceswiring
