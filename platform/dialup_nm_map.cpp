/*
 * Translates NetworkManager's numbers into the dial-up service's terms. Fixed tables map device
 * state reasons, active-connection reasons and device states to dial-up errors and progress steps,
 * and a suffix table maps D-Bus error names. DialTracker takes the device and active-connection
 * state signals and turns each into at most one event. It remembers the step shown, whether the
 * line came up and the device's failure reason. Once a dial has ended, every later signal yields
 * nothing.
 */
#include "platform/dialup_nm_map.h"

namespace dialup_nm {
using namespace dialup;

namespace {
struct Row {
    std::uint32_t from, to;
};

// A linear scan where the first match wins. For example, reason 26 (DR_MODEM_DIAL_TIMEOUT) gives
// ERR_NO_ANSWER, while 27 (DR_MODEM_DIAL_FAILED) has no row and gets the fallback,
// ERR_FROM_DEVICE.
std::uint32_t lookup(const Row* begin, const Row* end, std::uint32_t from, std::uint32_t fallback) {
    for (const Row* r = begin; r != end; ++r)
        if (r->from == from) return r->to;
    return fallback;
}

// The numbers the connection window already explains; anything else is a
// plain modem error.
const Row kDeviceReasons[] = {
    {DR_NO_SECRETS, ERR_AUTHENTICATION_FAILURE},
    {DR_PPP_START_FAILED, ERR_PPP_UNAVAILABLE},
    {DR_PPP_DISCONNECT, ERR_PORT_DISCONNECTED},
    {DR_PPP_FAILED, ERR_PPP_LCP_TERMINATED},
    {DR_MODEM_BUSY, ERR_LINE_BUSY},
    {DR_MODEM_NO_DIAL_TONE, ERR_NO_ANSWER},
    {DR_MODEM_NO_CARRIER, ERR_NO_CARRIER},
    {DR_MODEM_DIAL_TIMEOUT, ERR_NO_ANSWER},
    {DR_CARRIER, ERR_NO_CARRIER},
    {DR_REMOVED, ERR_PORT_NOT_AVAILABLE},
    {DR_MODEM_NOT_FOUND, ERR_PORT_NOT_AVAILABLE},
    {DR_MODEM_MANAGER_UNAVAILABLE, ERR_PORT_NOT_AVAILABLE},
    {DR_USER_REQUESTED, ERR_PORT_DISCONNECTED},
};

// org.freedesktop.NetworkManager.Connection.Active state reasons.
const Row kActiveReasons[] = {
    {2, ERR_PORT_DISCONNECTED},        // user disconnected
    {3, ERR_PORT_DISCONNECTED},        // device disconnected
    {4, ERR_SERVICE_UNAVAILABLE},      // service stopped
    {6, ERR_NO_ANSWER},                // connect time-out
    {9, ERR_AUTHENTICATION_FAILURE},   // no secrets
    {10, ERR_AUTHENTICATION_FAILURE},  // login failed
    {11, ERR_CANNOT_FIND_ENTRY},       // connection removed
    {14, ERR_PORT_NOT_AVAILABLE},      // device removed
};

// DEV_ACTIVATED has no row because OnDevice treats it as the connection itself. DEV_IP_CHECK and
// DEV_SECONDARIES both show CS_Authenticated, so the second of them counts as a repeat.
const Row kProgress[] = {
    {DEV_PREPARE, CS_PortOpened},      {DEV_CONFIG, CS_ConnectDevice},       {DEV_NEED_AUTH, CS_Authenticate},
    {DEV_IP_CONFIG, CS_DeviceConnected}, {DEV_IP_CHECK, CS_Authenticated}, {DEV_SECONDARIES, CS_Authenticated},
};

// The range 40..100 is inclusive, so an already activated device counts too, and a fall from
// DEV_ACTIVATED to a down state ends the dial.
bool activating(std::uint32_t state) { return state >= DEV_PREPARE && state <= DEV_ACTIVATED; }
bool down(std::uint32_t state) {
    return state == DEV_FAILED || state == DEV_DISCONNECTED || state == DEV_UNAVAILABLE || state == DEV_UNMANAGED;
}
}  // namespace

std::uint32_t ErrorForDeviceReason(std::uint32_t reason) {
    return lookup(std::begin(kDeviceReasons), std::end(kDeviceReasons), reason, ERR_FROM_DEVICE);
}

std::uint32_t ErrorForActiveReason(std::uint32_t reason) {
    return lookup(std::begin(kActiveReasons), std::end(kActiveReasons), reason, ERR_FROM_DEVICE);
}

bool ProgressForDeviceState(std::uint32_t state, std::uint32_t* step) {
    // ~0u is the not-found marker; when false is returned, *step is left untouched.
    const std::uint32_t s = lookup(std::begin(kProgress), std::end(kProgress), state, ~0u);
    if (s == ~0u) return false;
    *step = s;
    return true;
}

// A dial that had reached Connected reports Dropped with no error and leaves error_ at 0. One that
// never connected reports Failed and keeps the error for Error().
std::vector<DialTracker::Event> DialTracker::end(std::uint32_t error) {
    ended_ = true;
    if (connected_) return {{Kind::Dropped, step_, 0}};
    error_ = error;
    return {{Kind::Failed, step_, error}};
}

std::vector<DialTracker::Event> DialTracker::OnDevice(std::uint32_t newState, std::uint32_t oldState,
                                                      std::uint32_t reason) {
    if (ended_) return {};
    if (newState == DEV_FAILED) deviceReason_ = reason;
    // The device leaving the dial (failed, unplugged, taken away) ends it,
    // also when the active connection's own signal never comes.
    if (down(newState) && (activating(oldState) || oldState == DEV_DEACTIVATING || newState == DEV_FAILED))
        return end(ErrorForDeviceReason(reason));
    // An activated device counts as the connection even before the active connection's own signal;
    // OnActive then ignores that second report because connected_ is set.
    if (newState == DEV_ACTIVATED) return OnActive(AC_ACTIVATED, 0);
    std::uint32_t step = 0;
    // Nothing is shown after connecting, for states without a step, or for a repeat of the step
    // already shown. stepShown_ lets the very first step through even when it equals the initial
    // step_.
    if (connected_ || !ProgressForDeviceState(newState, &step) || (stepShown_ && step == step_)) return {};
    step_ = step;
    stepShown_ = true;
    return {{Kind::Progress, step, 0}};
}

std::vector<DialTracker::Event> DialTracker::OnActive(std::uint32_t state, std::uint32_t reason) {
    if (ended_) return {};
    if (state == AC_ACTIVATED) {
        if (connected_) return {};
        connected_ = true;
        step_ = CS_Connected;
        return {{Kind::Connected, CS_Connected, 0}};
    }
    // AC_ACTIVATING and AC_DEACTIVATING change nothing; only AC_DEACTIVATED ends the dial.
    if (state != AC_DEACTIVATED) return {};
    // Without a recorded device reason, the active reason goes through kActiveReasons: 6 gives
    // ERR_NO_ANSWER, and 5, which has no row, gives ERR_FROM_DEVICE.
    return end(deviceReason_ ? ErrorForDeviceReason(deviceReason_) : ErrorForActiveReason(reason));
}

// A failed request ends the dial through end, so a tracker that was already connected reports
// Dropped rather than Failed.
std::vector<DialTracker::Event> DialTracker::OnRequestFailed(std::uint32_t error) {
    if (ended_) return {};
    return end(error);
}

}  // namespace dialup_nm

namespace dialup_nm {
std::uint32_t ErrorForDBusError(const std::string& name) {
    static const struct {
        const char* suffix;
        std::uint32_t code;
    } kErrors[] = {
        {".PermissionDenied", dialup::ERR_ACCESS_DENIED},   // polkit said no
        {".AccessDenied", dialup::ERR_ACCESS_DENIED},
        {".ServiceUnknown", dialup::ERR_SERVICE_UNAVAILABLE},
        {".NameHasNoOwner", dialup::ERR_SERVICE_UNAVAILABLE},
        {".NoReply", dialup::ERR_SERVICE_UNAVAILABLE},
        {".NoServer", dialup::ERR_SERVICE_UNAVAILABLE},
        {".Disconnected", dialup::ERR_SERVICE_UNAVAILABLE},
        {".TimedOut", dialup::ERR_SERVICE_UNAVAILABLE},
        {".UnknownDevice", dialup::ERR_PORT_NOT_AVAILABLE},
        {".UnknownConnection", dialup::ERR_CANNOT_FIND_ENTRY},
        {".InvalidConnection", dialup::ERR_CANNOT_FIND_ENTRY},
        {".ConnectionAlreadyActive", dialup::ERR_PORT_ALREADY_OPEN},
    };
    for (const auto& e : kErrors) {
        const std::string s = e.suffix;
        // Matching is by suffix, so org.freedesktop.DBus.Error.ServiceUnknown gives
        // ERR_SERVICE_UNAVAILABLE whatever the prefix. The size test keeps the compare offset from
        // underflowing, the first matching suffix wins, and an empty name matches none.
        if (name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) return e.code;
    }
    return dialup::ERR_FROM_DEVICE;
}
}  // namespace dialup_nm
