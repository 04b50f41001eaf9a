// The network-selection and supplementary-service Velk_ calls. Arguments are
// checked here once; a failure injected for a call answers before the backend
// is asked; a backend without the family answers not-supported.
#include <cstring>

#include "velkdev/front/events.h"
#include "velkdev/front/failures.h"
#include "velkdev/front/running.h"

namespace velk {
namespace {

// The shared path for the family calls. A missing running backend answers not-started first. Next
// comes an injected failure for the call's name, and then the family the backend returns through
// the member pointer. A null family answers not-supported, so run never sees it. Argument checks
// sit inside run, so they only take effect once the family exists.
template <class Family, class Run>
VELK_RESULT route(const char* call, Family* (Backend::*family)(), Run&& run) {
    Backend* b = RunningBackend();
    if (!b) return VELK_E_NOT_STARTED;
    if (VELK_RESULT f = injectedFailure(call)) return f;
    Family* fam = (b->*family)();
    return fam ? run(*fam) : VELK_E_UNSUPPORTED;
}

template <class Run>
VELK_RESULT network(const char* call, Run&& run) {
    return route(call, &Backend::network, std::forward<Run>(run));
}

}  // namespace
}  // namespace velk

using velk::NetworkFamily;

VELK_API VELK_RESULT Velk_GetNetworkSelectMode(std::uint8_t* mode) {
    return velk::network("Velk_GetNetworkSelectMode", [&](NetworkFamily& n) {
        return mode ? n.GetNetworkSelectMode(mode) : VELK_E_BAD_ARGUMENT;
    });
}

VELK_API VELK_RESULT Velk_SetNetworkSelectMode(std::uint8_t mode) {
    return velk::network("Velk_SetNetworkSelectMode", [&](NetworkFamily& n) {
        // Only the four named select modes pass; any other byte is refused before the family is
        // asked.
        const bool known = mode == VELK_SELECT_AUTO_2G || mode == VELK_SELECT_AUTO_3G || mode == VELK_SELECT_SEARCH ||
                           mode == VELK_SELECT_AUTO;
        return known ? n.SetNetworkSelectMode(mode) : VELK_E_BAD_ARGUMENT;
    });
}

VELK_API VELK_RESULT Velk_SetNetworkSelectMode_Varenta(std::uint8_t band) {
    return velk::network("Velk_SetNetworkSelectMode_Varenta", [&](NetworkFamily& n) {
        return band <= VELK_BAND_ALTERNATIVE ? n.SetBand(band) : VELK_E_BAD_ARGUMENT;
    });
}

VELK_API VELK_RESULT Velk_GetBandSelectMode(std::uint8_t* band) {
    return velk::network("Velk_GetBandSelectMode", [&](NetworkFamily& n) {
        return band ? n.GetBandSelectMode(band) : VELK_E_BAD_ARGUMENT;
    });
}

VELK_API VELK_RESULT Velk_GetOperaterList(_VELK_OPERATOR_RECORD** list, std::uint32_t* count) {
    return velk::network("Velk_GetOperaterList", [&](NetworkFamily& n) -> VELK_RESULT {
        // Both list and *list must be non-null, because *count records at *list are zeroed before
        // the family fills them and updates *count.
        if (!list || !*list || !count) return VELK_E_BAD_ARGUMENT;
        // The search waits for the library thread: from there it never ends.
        if (velk::events().onLibraryThread()) return VELK_E_BUSY;
        std::memset(*list, 0, sizeof(_VELK_OPERATOR_RECORD) * *count);
        return n.GetOperaterList(*list, count);
    });
}

VELK_API VELK_RESULT Velk_SetOperator(const _VELK_OPERATOR_CHOICE* choice) {
    return velk::network("Velk_SetOperator", [&](NetworkFamily& n) -> VELK_RESULT {
        if (!choice || choice->mode != 1 || choice->format != 2) return VELK_E_BAD_ARGUMENT;
        if (velk::events().onLibraryThread()) return VELK_E_BUSY;
        // The choice is copied so its numeric field can be terminated in its last byte without
        // writing into the caller's record; a numeric that is empty after that is refused.
        _VELK_OPERATOR_CHOICE c = *choice;
        c.numeric[sizeof c.numeric - 1] = 0;
        if (!*c.numeric) return VELK_E_BAD_ARGUMENT;
        return n.SetOperator(c);
    });
}

VELK_API VELK_RESULT Velk_CallerModeSetCmd(std::uint8_t mode) {
    // Caller mode is routed to the service family rather than the network family, and only 0 and 1
    // pass.
    return velk::route("Velk_CallerModeSetCmd", &velk::Backend::services, [&](velk::ServiceFamily& s) {
        return mode <= 1 ? s.CallerModeSetCmd(mode) : VELK_E_BAD_ARGUMENT;
    });
}
