// Control of the simulated card's USSD side, for tests and demos: the
// network starts a dialogue or sends a notice on its own, ends a dialogue,
// times out, answers in any status and coding, or stays silent; and readings
// of what the network was sent.
//
// The operator behind the card answers these service strings:
//   *100#   the balance                          (status 0, 7-bit)
//   *101#   data left, with a language prefix    (status 0, coding 0x10)
//   *102#   the balance in UCS-2                 (status 0, coding 0x48)
//   *123#   a menu of two levels: 1 balance, 2 data bundles (1, 2 book,
//           0 back), 3 help; a wrong choice shows the menu again
//   *199#   the network times out                (status 5)
//   7, 71..78  a service code is taken           (status 0)
// Anything else is not supported (status 4).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "velkdev/sim/control.h"

namespace velk_sim {

// The network asks the user (status 1: a dialogue opens) or tells them
// something (status 0). ucs2: the text goes as UCS-2 hex digits (coding
// 0x48). False when the card is not registered.
VELK_SIM_API bool UssdNetworkRequest(const std::string& text, bool ucs2 = false);
VELK_SIM_API bool UssdNotify(const std::string& text, bool ucs2 = false);
// The network ends the open dialogue (status 2) or lets it time out (status 5).
VELK_SIM_API bool UssdRelease();
VELK_SIM_API bool UssdTimeout();
// Another program on the computer answered (status 3).
VELK_SIM_API bool UssdOtherClient(const std::string& text);
// An answer exactly as given (data cut to 351 bytes).
VELK_SIM_API bool UssdRespond(std::uint32_t status, std::uint32_t coding, const std::string& data);
// A silent network takes requests and never answers.
VELK_SIM_API void UssdSetSilent(bool silent);
// The strings the network was sent since the card powered up, in order.
VELK_SIM_API std::vector<std::string> UssdSent();
// Cancels the card was asked for since it powered up.
VELK_SIM_API int UssdCancels();
VELK_SIM_API bool UssdDialogueOpen();

}  // namespace velk_sim
