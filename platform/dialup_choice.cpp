// Which dial-up service a real card dials through.
#include "platform/dialup.h"
#include "platform/dialup_nm.h"
#include "platform/dialup_pppd.h"

namespace dialup {

Backend UseBackendFor(bool simulatedCard) {
    const Backend b = ChooseBackend(simulatedCard, !simulatedCard && dialup_nm::Available());
    switch (b) {
    case Backend::Sim: SetService(nullptr); break;
    case Backend::Nm: SetService(&dialup_nm::Service()); break;
    case Backend::Pppd: SetService(&dialup_pppd::Service()); break;
    }
    return b;
}

}  // namespace dialup
