// The linkora-sim commands of the simulated network:
//
//   network-list                                 the operators in reach, the card's selection
//   network-add NUMERIC NAME home|partner|forbidden|unknown [3G,2G] [band 0|1|both]
//   network-remove NUMERIC
//   network-reset                                the demo network again
//   network-search-time MS                       how long a search takes
//   caller-id                                    what the card was told last
#include <algorithm>
#include <map>
#include <sstream>

#include "velkdev/sim/control_commands.h"
#include "velkdev/sim/control_network.h"

namespace velk_sim {
namespace {

using Words = std::vector<std::string>;

const std::map<std::string, OperatorKind> kKinds = {
    {"home", OperatorKind::Home}, {"partner", OperatorKind::Partner},
    {"forbidden", OperatorKind::Forbidden}, {"unknown", OperatorKind::Unknown}};
// Technology words map to the codes kept in SimOperator::techs (3G is "2", 2G is "0"); band words
// map to a mask where 1 is band 0, 2 is band 1 and 3 is both.
const std::map<std::string, std::string> kTechs = {{"3G", "2"}, {"2G", "0"}};
const std::map<std::string, std::uint8_t> kBands = {{"0", 1}, {"1", 2}, {"both", 3}};

// Reverse lookup through kKinds; a kind missing from the table shows as "?".
std::string kindName(OperatorKind k) {
    for (const auto& [name, kind] : kKinds)
        if (kind == k) return name;
    return "?";
}

// A code missing from kTechs is shown as "tech " followed by the code itself.
std::string techName(const std::string& t) {
    for (const auto& [name, code] : kTechs)
        if (code == t) return name;
    return "tech " + t;
}

// One line per operator, with a star on the one whose numeric equals the card's current operator;
// bands 3 prints "bands 0 and 1", 1 prints "band 0" and any other value prints "band 1". The line
// after the operators gives the card's selection mode, band and registration.
std::string list() {
    const NetworkReading r = GetNetwork();
    std::ostringstream out;
    for (const SimOperator& o : Operators()) {
        out << (o.numeric == r.current ? "* " : "  ") << o.numeric << " " << o.shortName << " (" << kindName(o.kind) << ";";
        for (const std::string& t : o.techs) out << " " << techName(t);
        out << "; band" << (o.bands == 3 ? "s 0 and 1" : o.bands == 1 ? " 0" : " 1") << ")\n";
    }
    out << "selection mode " << int(r.selectMode) << ", band " << int(r.band)
        << (r.registered ? ", registered" : ", not registered");
    return out.str();
}

// Without the optional words, techs and bands keep the values SimOperator starts with; the name is
// cut to 19 bytes for the short name and 67 bytes for the long name.
CommandReply add(const Words& w) {
    if (w.size() < 4 || w.size() > 6 || !kKinds.count(w[3])) return {false, "network-add NUMERIC NAME home|partner|forbidden|unknown [3G,2G] [0|1|both]"};
    if (w[1].empty() || w[1].size() > 11 || !std::all_of(w[1].begin(), w[1].end(), ::isdigit))
        return {false, "the numeric identity has 1 to 11 digits"};
    SimOperator o;
    o.numeric = w[1];
    o.shortName = w[2].substr(0, 19);
    o.longName = w[2].substr(0, 67);
    o.kind = kKinds.at(w[3]);
    if (w.size() > 4) {
        o.techs.clear();
        std::stringstream items(w[4]);
        std::string t;
        // Each comma-separated item must be exactly 3G or 2G; an empty item, as in "3G,,2G", is
        // refused.
        while (std::getline(items, t, ',')) {
            if (!kTechs.count(t)) return {false, "technologies are 3G and 2G, such as 3G,2G"};
            o.techs.push_back(kTechs.at(t));
        }
    }
    if (w.size() > 5) {
        if (!kBands.count(w[5])) return {false, "the band is 0, 1 or both"};
        o.bands = kBands.at(w[5]);
    }
    std::vector<SimOperator> all = Operators();
    // An operator with the same numeric identity is replaced rather than added twice, and the
    // whole list is handed back to SetOperators.
    all.erase(std::remove_if(all.begin(), all.end(), [&](const SimOperator& x) { return x.numeric == o.numeric; }), all.end());
    all.push_back(o);
    SetOperators(all);
    return {true, o.numeric + " " + o.shortName + " in reach"};
}

}  // namespace

// Any command with the wrong number of words falls through to the usage refusal at the end.
CommandReply NetworkCommand(const Words& w) {
    const std::string& c = w[0];
    if (c == "network-list" && w.size() == 1) return {true, list()};
    if (c == "network-add") return add(w);
    if (c == "network-remove" && w.size() == 2) {
        std::vector<SimOperator> all = Operators();
        const auto n = all.size();
        all.erase(std::remove_if(all.begin(), all.end(), [&](const SimOperator& x) { return x.numeric == w[1]; }), all.end());
        // The size is unchanged only when no operator had that numeric identity.
        if (all.size() == n) return {false, "no operator " + w[1]};
        SetOperators(all);
        return {true, w[1] + " out of reach"};
    }
    if (c == "network-reset" && w.size() == 1) {
        ResetNetwork();
        return {true, "the demo network"};
    }
    // At most 6 digits, so std::stoi cannot overflow; 0 is accepted.
    if (c == "network-search-time" && w.size() == 2 && !w[1].empty() && w[1].size() < 7 &&
        std::all_of(w[1].begin(), w[1].end(), ::isdigit)) {
        SetSearchTime(std::stoi(w[1]));
        return {true, "a search takes " + w[1] + " ms"};
    }
    if (c == "caller-id" && w.size() == 1) {
        const auto set = CallerModesSet();
        if (set.empty()) return {true, "the card has not been told since it started"};
        // The last entry of CallerModesSet is the most recent setting, and the size counts how
        // many times it was set.
        return {true, std::string("caller identity ") + (set.back() ? "on" : "off") + " (" + std::to_string(set.size()) + " times told)"};
    }
    return {false, "network-list | network-add NUMERIC NAME KIND [3G,2G] [0|1|both] | network-remove NUMERIC | "
                   "network-reset | network-search-time MS | caller-id"};
}

}  // namespace velk_sim
