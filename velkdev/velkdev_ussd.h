// velkdev: USSD. A service string (a balance query, a menu choice) goes to
// the network; the network's answer comes back as message 3125, sent to the
// registered window and waited on: lParam points to a _VELK_USSD_RESPONSE
// that lives only until the window answers. The network may also start a
// dialogue or send a notice on its own; that comes the same way.
// Included by velkdev.h; every call returns VELK_OK (0) on success.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// The network's answer, 360 bytes.
struct _VELK_USSD_RESPONSE {
    std::uint32_t status;    // 0   0 no further action, 1 further user action required, 2 ended by the
                             //     network, 3 answered by another local client, 4 not supported, 5 time-out
    char data[352];          // 4   NUL-terminated: text, or hex digits for UCS-2
    std::uint32_t coding;    // 356 data coding scheme (cell broadcast coding groups)
};
static_assert(sizeof(_VELK_USSD_RESPONSE) == 360);
static_assert(offsetof(_VELK_USSD_RESPONSE, data) == 4);
static_assert(offsetof(_VELK_USSD_RESPONSE, coding) == 356);
#pragma pack(pop)

inline constexpr unsigned VELK_MSG_USSD_RESPONSE = 3125;
// Longest service string the card takes.
inline constexpr std::uint32_t VELK_USSD_MAX = 160;

// Sends text (length bytes, 1 to 160, "0".."9", "*", "#" and, inside a
// dialogue, any printable text) to the network: a new request, or the reply
// to an open dialogue. The answer follows as 3125.
VELK_API VELK_RESULT Velk_SendUssdRequest(const char* text, std::uint32_t length);
// Ends the open dialogue; 7310 when none is open.
VELK_API VELK_RESULT Velk_SendUssdCancel();
