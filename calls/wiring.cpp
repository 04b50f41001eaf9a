#include "calls/wiring.h"

#include "app/mainform.h"
#include "calls/call_managerform.h"
#include "calls/crform.h"

namespace callswiring {

void CreateRecordsWindow(TMainform& main, std::vector<QWidget*>& made) {
    made.push_back(new TCrForm(main.Mainpanel));
}

void CreateCallWindow(TMainform& main, std::vector<QWidget*>& made) {
    made.push_back(new TCall_managerform(main.Mainpanel));
}

}  // namespace callswiring
