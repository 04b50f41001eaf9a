// NetworkManager's view of a dial as the dial-up service reports it: device
// and active-connection states become dial progress, the device's state reason
// becomes a dial-up error number, the device's byte counters become the
// connection statistics. No D-Bus here, so recorded sequences can be replayed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dialup.h"

namespace dialup_nm {

// org.freedesktop.NetworkManager.Device.State
enum DeviceState : std::uint32_t {
    DEV_UNKNOWN = 0,
    DEV_UNMANAGED = 10,
    DEV_UNAVAILABLE = 20,
    DEV_DISCONNECTED = 30,
    DEV_PREPARE = 40,
    DEV_CONFIG = 50,
    DEV_NEED_AUTH = 60,
    DEV_IP_CONFIG = 70,
    DEV_IP_CHECK = 80,
    DEV_SECONDARIES = 90,
    DEV_ACTIVATED = 100,
    DEV_DEACTIVATING = 110,
    DEV_FAILED = 120,
};

// org.freedesktop.NetworkManager.Connection.Active.State
enum ActiveState : std::uint32_t {
    AC_UNKNOWN = 0,
    AC_ACTIVATING = 1,
    AC_ACTIVATED = 2,
    AC_DEACTIVATING = 3,
    AC_DEACTIVATED = 4,
};

// The device types and state reasons this layer tells apart.
inline constexpr std::uint32_t kDeviceTypeModem = 8;
enum DeviceReason : std::uint32_t {
    DR_NONE = 0,
    DR_NO_SECRETS = 7,
    DR_PPP_START_FAILED = 12,
    DR_PPP_DISCONNECT = 13,
    DR_PPP_FAILED = 14,
    DR_MODEM_BUSY = 23,
    DR_MODEM_NO_DIAL_TONE = 24,
    DR_MODEM_NO_CARRIER = 25,
    DR_MODEM_DIAL_TIMEOUT = 26,
    DR_MODEM_DIAL_FAILED = 27,
    DR_REMOVED = 36,
    DR_USER_REQUESTED = 39,
    DR_CARRIER = 40,
    DR_MODEM_NOT_FOUND = 43,
    DR_MODEM_MANAGER_UNAVAILABLE = 52,
    DR_MODEM_FAILED = 57,
};

// The dial-up error a device state reason stands for (a plain modem error
// for any failure without a closer number).
std::uint32_t ErrorForDeviceReason(std::uint32_t reason);
// The same for the active connection's reason, used when the device gave none.
std::uint32_t ErrorForActiveReason(std::uint32_t reason);
// The dial progress a device state shows, or false for none.
bool ProgressForDeviceState(std::uint32_t state, std::uint32_t* step);

// Follows one dial from the signals of its device and active connection.
class DialTracker {
public:
    enum class Kind { Progress, Connected, Failed, Dropped };
    struct Event {
        Kind kind;
        std::uint32_t step;    // dial progress reached
        std::uint32_t error;   // Failed: the dial-up error
        bool operator==(const Event&) const = default;
    };

    std::vector<Event> OnDevice(std::uint32_t newState, std::uint32_t oldState, std::uint32_t reason);
    std::vector<Event> OnActive(std::uint32_t state, std::uint32_t reason);
    // The request itself failed (D-Bus error): the dial ends with this error.
    std::vector<Event> OnRequestFailed(std::uint32_t error);

    bool Connected() const { return connected_; }
    bool Ended() const { return ended_; }
    std::uint32_t Step() const { return step_; }
    std::uint32_t Error() const { return error_; }

private:
    std::vector<Event> end(std::uint32_t error);

    std::uint32_t step_ = dialup::CS_OpenPort;
    bool stepShown_ = false;
    bool connected_ = false;
    bool ended_ = false;
    std::uint32_t error_ = 0;
    std::uint32_t deviceReason_ = 0;   // the reason of the device's failure, once seen
};

}  // namespace dialup_nm

namespace dialup_nm {
// The dial-up error for a D-Bus error NetworkManager (or the bus) answered.
std::uint32_t ErrorForDBusError(const std::string& name);
}  // namespace dialup_nm
