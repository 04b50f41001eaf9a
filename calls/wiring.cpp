#include "calls/wiring.h"

#include "app/mainform.h"
#include "calls/call_managerform.h"

namespace callswiring {

void CreateRecordsWindow(TMainform&, std::vector<QWidget*>&) {}

void CreateCallWindow(TMainform& main, std::vector<QWidget*>& made) {
    made.push_back(new TCall_managerform(main.Mainpanel));
}

}  // namespace callswiring
