/*
 * Each call takes the card's recursive lock before it reads or writes the shared network model, so
 * tests work under the same lock as the card's own calls. Setters change only the operators and
 * the search time; GetNetwork copies one snapshot and adds the registration flag from the live
 * card state.
 */
#include "velkdev/sim/control_network.h"

#include <algorithm>

#include "velkdev/sim/card_model.h"
#include "velkdev/sim/network_model.h"

namespace velk_sim {
namespace {
using Guard = std::lock_guard<std::recursive_mutex>;
}  // namespace

// The card finds the new set at its next search or selection.
void SetOperators(const std::vector<SimOperator>& operators) {
    Guard g(sim::card().lock());
    sim::network().operators = operators;
}

std::vector<SimOperator> Operators() {
    Guard g(sim::card().lock());
    return sim::network().operators;
}

void ResetNetwork() {
    Guard g(sim::card().lock());
    sim::network().operators = sim::demoOperators();
    sim::network().searchMs = 4000;
}

void SetSearchTime(int ms) {
    Guard g(sim::card().lock());
    // A negative time is taken as 0, e.g. -50 gives a search with no wait.
    sim::network().searchMs = std::max(0, ms);
}

NetworkReading GetNetwork() {
    Guard g(sim::card().lock());
    const sim::NetworkModel& n = sim::network();
    return {n.selectMode, n.band, n.current, n.currentTech, sim::live().registered, n.searches};
}

std::vector<std::uint8_t> CallerModesSet() {
    Guard g(sim::card().lock());
    return sim::network().callerModesSet;
}

}  // namespace velk_sim
