// Control of the simulated network, for tests and demos: which operators are
// in reach, what they are to this SIM (home, partner, forbidden, unknown),
// which access technologies and bands they offer, how long a search takes;
// and readings of what the card was told (selection, band, caller identity).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "velkdev/sim/control.h"

namespace velk_sim {

enum class OperatorKind : std::uint8_t { Home, Partner, Forbidden, Unknown };

struct SimOperator {
    std::string numeric;            // "00101"
    std::string longName;
    std::string shortName;
    OperatorKind kind = OperatorKind::Partner;
    // Access technologies as the card reports them: "2" UMTS (3G), "0" GSM
    // (2G); any other text is a technology the card cannot register on.
    std::vector<std::string> techs = {"2", "0"};
    std::uint8_t bands = 3;         // bit 0 standard band, bit 1 alternative band
};

// The operators in reach, in the order a search lists them; the card finds
// the new set at its next search or selection.
VELK_SIM_API void SetOperators(const std::vector<SimOperator>& operators);
VELK_SIM_API std::vector<SimOperator> Operators();
// Back to the demo network (ResetScenario does this too).
VELK_SIM_API void ResetNetwork();
// How long a search takes before its rows are there (default 4000 ms).
VELK_SIM_API void SetSearchTime(int ms);

struct NetworkReading {
    std::uint8_t selectMode;        // as Velk_GetNetworkSelectMode gives it
    std::uint8_t band;
    std::string current;            // numeric identity the card is on ("" none)
    std::string currentTech;        // "0" or "2"
    bool registered;
    int searches;                   // searches started since the card started
};
VELK_SIM_API NetworkReading GetNetwork();
// Every value given with Velk_CallerModeSetCmd since the card started, in order.
VELK_SIM_API std::vector<std::uint8_t> CallerModesSet();

}  // namespace velk_sim
