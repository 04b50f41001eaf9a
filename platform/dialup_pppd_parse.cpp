#include "platform/dialup_pppd_parse.h"

#include "platform/dialup.h"

namespace dialup_pppd {
using namespace dialup;

namespace {
enum What { Step, Up, Iface, Cause };
struct Row {
    const char* text;
    What what;
    std::uint32_t value;
};

// First match wins: the dial command before any other command chat sends.
const Row kLines[] = {
    {"Failed (BUSY)", Cause, ERR_LINE_BUSY},
    {"Failed (NO CARRIER)", Cause, ERR_NO_CARRIER},
    {"Failed (NO ANSWER)", Cause, ERR_NO_ANSWER},
    {"Failed (NO DIALTONE)", Cause, ERR_NO_ANSWER},
    {"Failed (ERROR)", Cause, ERR_FROM_DEVICE},
    {"alarm", Cause, ERR_NO_ANSWER},   // chat timed out
    {"send (ATD", Step, CS_ConnectDevice},
    {"send (AT", Step, CS_PortOpened},
    {"Serial connection established", Step, CS_DeviceConnected},
    {"Using interface ", Iface, CS_AllDevicesConnected},
    {"authentication succeeded", Step, CS_Authenticated},
    {"authentication failed", Cause, ERR_AUTHENTICATION_FAILURE},
    {"local  IP address", Up, CS_Connected},
    {"Modem hangup", Cause, ERR_PORT_DISCONNECTED},
    {"LCP: timeout sending Config-Requests", Cause, ERR_PPP_TIMEOUT},
    {"lacks kernel support for PPP", Cause, ERR_PPP_UNAVAILABLE},
    {"Couldn't open the /dev/ppp device", Cause, ERR_PPP_UNAVAILABLE},
};

// pppd's exit codes (its manual's list) as dial-up errors.
const std::uint32_t kExits[] = {
    OK,                          // 0 the link ended normally
    ERR_FROM_DEVICE,             // 1 fatal error
    ERR_INVALID_PARAMETER,       // 2 options error
    ERR_ACCESS_DENIED,           // 3 not setuid root, or not allowed
    ERR_PPP_UNAVAILABLE,         // 4 no PPP in the kernel
    ERR_PORT_DISCONNECTED,       // 5 ended by a signal
    ERR_PORT_ALREADY_OPEN,       // 6 the port is locked
    ERR_PORT_NOT_AVAILABLE,      // 7 the port cannot be opened
    ERR_FROM_DEVICE,             // 8 the connect script failed
    ERR_FROM_DEVICE,             // 9 the pty command failed
    ERR_PPP_LCP_TERMINATED,      // 10 negotiation failed
    ERR_PPP_LCP_TERMINATED,      // 11 the peer did not authenticate itself
    ERR_PORT_DISCONNECTED,       // 12 idle time-out
    ERR_PORT_DISCONNECTED,       // 13 connect-time limit
    ERR_PORT_DISCONNECTED,       // 14 call-back
    ERR_PPP_TIMEOUT,             // 15 the peer stopped answering echoes
    ERR_PORT_DISCONNECTED,       // 16 modem hang-up
    ERR_PPP_LCP_TERMINATED,      // 17 loop-back detected
    ERR_FROM_DEVICE,             // 18 the init script failed
    ERR_AUTHENTICATION_FAILURE,  // 19 we failed to authenticate
};
}  // namespace

Reading ReadLine(const std::string& line) {
    Reading r;
    for (const Row& row : kLines) {
        const std::size_t at = line.find(row.text);
        if (at == std::string::npos) continue;
        switch (row.what) {
        case Step:
            r.progress = true;
            r.step = row.value;
            break;
        case Up: r.connected = true; break;
        case Iface: {
            r.progress = true;
            r.step = row.value;
            const std::string rest = line.substr(at + std::string(row.text).size());
            r.interface = rest.substr(0, rest.find_first_of(" \t\r\n"));
            break;
        }
        case Cause: r.cause = row.value; break;
        }
        return r;
    }
    return r;
}

std::uint32_t ErrorForExit(int exitCode, std::uint32_t cause) {
    if (exitCode == 0) return OK;
    if (exitCode < 0 || exitCode >= static_cast<int>(std::size(kExits))) return cause ? cause : ERR_FROM_DEVICE;
    const std::uint32_t byExit = kExits[exitCode];
    // The output knows better when the exit code only says "failed".
    return cause && byExit != ERR_PPP_UNAVAILABLE && byExit != ERR_ACCESS_DENIED ? cause : byExit;
}

}  // namespace dialup_pppd
