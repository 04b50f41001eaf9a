// The simulated card driven by words, as a person types them: the commands
// of the linkora-sim tool, run against the control API of the running card.
//
//   deliver NUMBER TEXT [--parts N] [--order 3,1,2] [--class0] [--replace PID]
//           [--store sim|card|pc]
//   remove | insert                 the card pulled out or put back
//   signal N                        0..31, 99 unknown
//   coverage on|off                 the network found or lost
//   pin on [PIN [PUK]]              the SIM asks for its PIN (1234, 12345678)
//   capacity sim|card N             how many messages a card store holds
//   network deliver|refuse|undeliverable NUMBER   what sending to NUMBER does
//   sent                            how many messages the network has taken
//   ussd ... | stk ...              the USSD network and the SIM toolkit
//                                   (control_commands_services.cpp)
#pragma once

#include <string>
#include <vector>

#include "velkdev/sim/control.h"

namespace velk_sim {

struct CommandReply {
    bool ok;
    std::string text;  // what happened, or why the command was refused
};

// Runs one command (its words, without the program name).
VELK_SIM_API CommandReply RunCommand(const std::vector<std::string>& words);
// The usage text listing the commands.
VELK_SIM_API std::string CommandUsage();
// The USSD and toolkit commands: false when the words are none of them.
bool RunServiceCommand(const std::vector<std::string>& words, CommandReply* reply);
std::string ServiceCommandUsage();

// The simulated network's commands (network-list, network-add, network-remove,
// network-reset, network-search-time, caller-id); control_commands_network.cpp.
CommandReply NetworkCommand(const std::vector<std::string>& words);

}  // namespace velk_sim
