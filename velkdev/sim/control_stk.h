// Control of the simulated SIM's toolkit, for tests and demos: the SIM shows
// a text or asks for input on its own, announces a message it sends,
// changes its main menu, or sends any record as it is; and a reading of
// what the user answered.
//
// The SIM's menu tree ("Linkora SIM"):
//   1 News and weather  -> 11 Headlines, 12 Weather (texts), 13 Daily news (a confirmation)
//   2 My account        -> 21 Balance (a text), 22 Top up (12 digits), 23 Nickname
//                          (7-bit text, 1 to 10), 24 Offers by SMS (yes/no)
//   3 Send a greeting   -> UCS-2 text, 1 to 20; the SIM then sends it as a message
//   4 Help              -> a confirmation
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "velkdev/sim/control.h"

namespace velk_sim {

// The SIM shows text (kind 1 show only, 2 the user confirms). False when the
// card is not ready.
VELK_SIM_API bool StkDisplayText(const std::string& text, std::uint32_t kind = 1);
// The SIM asks for a text of this input kind (0 7-bit, 1 yes/no, 2 digits,
// 3 UCS-2, 4 digits in UCS-2) and length.
VELK_SIM_API bool StkRequestInput(const std::string& prompt, std::uint32_t kind, std::uint32_t minLength,
                                  std::uint32_t maxLength);
// The SIM sends a message: its notice (empty: the sending is over).
VELK_SIM_API bool StkSmsState(const std::string& notice);
// The SIM's main menu changes (3228); items are identifier and text.
VELK_SIM_API bool StkUpdateMainMenu(const std::string& title,
                                    const std::vector<std::pair<std::uint32_t, std::string>>& items);
// Sends a toolkit message (3225..3231) with this record as it is.
VELK_SIM_API bool StkSendRecord(unsigned msg, const _VELK_STK_RECORD& record);
// What the SIM was told since the card powered up, in order: "main-menu",
// "select-main ID", "select-sub ID", "back 1", "back 0", "confirm",
// "input KIND TEXT".
VELK_SIM_API std::vector<std::string> StkActions();

}  // namespace velk_sim
