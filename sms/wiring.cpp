#include "sms/wiring.h"

#include "app/mainform.h"
#include "sms/frmsmsedit.h"
#include "sms/frmsmslist.h"
#include "sms/frmsmsmain.h"
#include "sms/frmsmsread.h"
#include "sms/set_msgform.h"

namespace smswiring {

void CreateWindows(TMainform& main, std::vector<QWidget*>& made) {
    // The settings page sits beside the other settings pages.
    made.push_back(new TSet_msgform(main.Mainpanel));
    // All four live in the central panel, shown one at a time.
    made.push_back(new TFrmSmsMain(main.Mainpanel));
    made.push_back(new TFrmSmsList(main.Mainpanel));
    made.push_back(new TFrmSmsEdit(main.Mainpanel));
    made.push_back(new TFrmSmsRead(main.Mainpanel));
}

}  // namespace smswiring
