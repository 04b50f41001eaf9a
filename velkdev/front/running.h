// What the front's call files share: the running backend and the checks a
// call passes before it is routed.
#pragma once

#include "velkdev/front/front.h"

namespace velk {

// The backend between Velk_Startup and Velk_Shutdown; null otherwise.
Backend* RunningBackend();
// A call on the computer store: a failure injected for it, else
// VELK_E_NOT_STARTED before Velk_Startup, VELK_E_DATABASE without an open
// store, else 0.
VELK_RESULT ComputerStoreReady(const char* call);

}  // namespace velk
