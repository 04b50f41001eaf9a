// Reading pppd: its output lines (and those of chat, the connect script) as
// dial progress, the link's interface and the cause of a failure; its exit
// codes as dial-up errors.
#pragma once

#include <cstdint>
#include <string>

namespace dialup_pppd {

struct Reading {
    bool progress = false;
    std::uint32_t step = 0;
    bool connected = false;    // the link is up (IP addresses agreed)
    std::string interface;     // "ppp0" once pppd names it
    std::uint32_t cause = 0;   // the dial-up error this line explains
};

Reading ReadLine(const std::string& line);
// The dial-up error for pppd's exit code; cause is what the output said, and
// wins where the exit code alone is vague.
std::uint32_t ErrorForExit(int exitCode, std::uint32_t cause);

}  // namespace dialup_pppd
