/*
 * Keeps the backend's modem view and its own local state as function-local statics guarded by one
 * mutex. Read copies both under that lock into a Snapshot, so callers can test it without holding
 * the lock. Require then checks a Snapshot level by level through Need and returns the first
 * result that fails.
 */
#include "velkdev/mm/modem.h"

namespace mm {

std::mutex& Lock() {
    static std::mutex m;
    return m;
}

ModemView& View() {
    static ModemView v;
    return v;
}

Local& Here() {
    static Local l;
    return l;
}

Snapshot Read() {
    std::lock_guard<std::mutex> g(Lock());
    return Snapshot{View(), Here()};
}

}  // namespace mm

#include "velkdev/mm/mapping.h"

namespace mm {
namespace {
constexpr std::uint32_t kFailedSimMissing = 2, kFailedSimError = 3;
}

VELK_RESULT Require(const Snapshot& s, Need need) {
    const ModemView& v = s.modem;
    if (!s.local.started) return VELK_E_NOT_STARTED;
    if (need == Need::Started) return VELK_OK;
    if (!s.cardThere()) return VELK_E_NO_CARD;
    if (need == Need::Card) return VELK_OK;
    if (need == Need::Online || need == Need::Network) {
        if (OperationMode(v.state) != VELK_MODE_ONLINE) return VELK_E_OFFLINE;
        if (need == Need::Online) return VELK_OK;
        return IsRegistered(v.registration) ? VELK_OK : VELK_E_FAILED;
    }
    // Only Sim and SimStorage get this far: Online and Network return inside the branch above
    // without these SIM checks.
    if (v.state == kStateFailed && (v.failedReason == kFailedSimMissing || v.failedReason == kFailedSimError))
        return VELK_E_SIM_UNUSABLE;
    if (v.state == kStateUnknown || v.state == kStateInitializing) return VELK_E_SIM_BUSY;
    if (v.simPath.isEmpty()) return VELK_E_SIM_UNUSABLE;
    if (PinState(v.unlockRequired) != VELK_PIN_READY) return VELK_E_SIM_NOT_READY;
    if (need == Need::Sim) return VELK_OK;
    return v.state >= kStateEnabled && v.hasMessaging ? VELK_OK : VELK_E_SIM_NOT_READY;
}

}  // namespace mm
