// The simulated network around the card: the operators in reach (home,
// roaming partners, forbidden, of unknown state), their access technologies
// and the bands they are heard on; and the card's side of it: selection mode,
// band, the operator it is on, the last search, the caller-identity setting.
// Everything here runs under card().lock().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "velkdev/sim/control_network.h"

namespace sim {

struct NetworkModel {
    // The world (process-wide, like the scenario).
    std::vector<velk_sim::SimOperator> operators;
    int searchMs = 4000;            // a search of every band, as a card takes it
    // The card's side (reset when the card starts).
    std::uint8_t selectMode = VELK_SELECT_AUTO;
    std::uint8_t band = VELK_BAND_STANDARD;
    std::string current;            // numeric identity the card is on (chosen or selected)
    std::string currentTech;        // "0" or "2"
    bool searching = false;
    bool fresh = false;             // a finished search whose rows were not read yet
    std::uint64_t searchGen = 0;
    int searches = 0;
    std::vector<_VELK_OPERATOR_RECORD> found;  // rows of the last finished search
    std::uint8_t callerMode = 0xFF; // not set since the card started
    std::vector<std::uint8_t> callerModesSet;
};
NetworkModel& network();

// The demo network (home "Linkora", two partners, a forbidden and an unknown one).
std::vector<velk_sim::SimOperator> demoOperators();

}  // namespace sim
