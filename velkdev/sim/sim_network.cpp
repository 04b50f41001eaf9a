// The simulated card's network selection: automatic selection by mode and
// band among the operators in reach, the search (seconds long, finished on
// the library thread), the manual choice that waits for the registration,
// and the caller-identity setting.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "velkdev/front/events.h"
#include "velkdev/sim/card_model.h"
#include "velkdev/sim/families.h"
#include "velkdev/sim/network_model.h"

namespace sim {
namespace {

using Guard = std::lock_guard<std::recursive_mutex>;
using velk_sim::OperatorKind;
using velk_sim::SimOperator;

constexpr const char* k3G = "2";
constexpr const char* k2G = "0";

// Woken whenever the card registers, a search ends or the card goes away.
std::condition_variable_any& changed() {
    static std::condition_variable_any cv;
    return cv;
}

CardListener wake([](CardEvent e) {
    if (e == CardEvent::Started) {
        NetworkModel& n = network();
        const auto operators = std::move(n.operators);
        const int searchMs = n.searchMs;
        n = NetworkModel{};
        n.operators = operators;
        n.searchMs = searchMs;
    }
    changed().notify_all();
});

bool heard(const SimOperator& o) { return (o.bands >> network().band) & 1; }
bool offers(const SimOperator& o, const std::string& tech) {
    return std::find(o.techs.begin(), o.techs.end(), tech) != o.techs.end();
}

const SimOperator* find(const std::string& numeric) {
    for (const SimOperator& o : network().operators)
        if (o.numeric == numeric) return &o;
    return nullptr;
}

// The technologies a selection mode lets the card use, best first.
std::vector<std::string> allowed(std::uint8_t mode) {
    switch (mode) {
    case VELK_SELECT_AUTO_2G: return {k2G};
    case VELK_SELECT_AUTO_3G: return {k3G};
    default: return {k3G, k2G};
    }
}

// What the card shows of the operator it is on, through the scenario the
// status readings come from; nothing to register on means no service.
void showCurrent() {
    NetworkModel& n = network();
    Scenario& s = scenario();
    const SimOperator* o = find(n.current);
    s.coverage = o != nullptr;
    if (!o) return;
    s.operatorName = o->longName;
    s.operatorShort = o->shortName;
    s.plmn = o->numeric;
    s.roaming = o->kind != OperatorKind::Home;
    s.networkType = n.currentTech == k3G ? "UMTS" : "GSM";
}

// Registers again on the network chosen now, when the card is on the network side.
void registerAgain(bool always) {
    Live& l = live();
    const bool wasOn = l.registered;
    const std::string before = scenario().plmn + "/" + scenario().networkType;
    showCurrent();
    if (!scenario().coverage) {
        // Nothing it may use: the card loses its network and keeps searching.
        dropRegistration(true);
        return;
    }
    if (!always && wasOn && before == scenario().plmn + "/" + scenario().networkType) return;
    if (!l.netcardStarted || l.mode != VELK_MODE_ONLINE) return;
    dropRegistration(true);
    l.netcardStarted = false;
    startRegistration();
}

// Automatic selection: the home network first, then the partners, in list
// order, on the best technology the mode allows; never a forbidden one.
void selectAutomatically() {
    NetworkModel& n = network();
    n.current.clear();
    n.currentTech.clear();
    for (OperatorKind kind : {OperatorKind::Home, OperatorKind::Partner}) {
        for (const std::string& tech : allowed(n.selectMode)) {
            for (const SimOperator& o : n.operators) {
                if (o.kind != kind || !heard(o) || !offers(o, tech)) continue;
                n.current = o.numeric;
                n.currentTech = tech;
                return;
            }
        }
    }
}

// The network the card shows it is on (the status readings), whichever way it got there.
bool onNetwork(const SimOperator& o, const std::string& tech) {
    const Scenario& s = scenario();
    const bool threeG = s.networkType == "UMTS" || s.networkType == "HSDPA";
    return live().registered && s.plmn == o.numeric && tech == (threeG ? k3G : k2G);
}

_VELK_OPERATOR_RECORD row(const SimOperator& o, const std::string& tech) {
    _VELK_OPERATOR_RECORD r{};
    switch (o.kind) {
    case OperatorKind::Forbidden: r.state = VELK_OPERATOR_FORBIDDEN; break;
    case OperatorKind::Unknown: r.state = VELK_OPERATOR_UNKNOWN; break;
    default:
        r.state = onNetwork(o, tech) ? VELK_OPERATOR_CURRENT : VELK_OPERATOR_AVAILABLE;
    }
    copyText(r.longName, sizeof r.longName, o.longName);
    copyText(r.shortName, sizeof r.shortName, o.shortName);
    copyText(r.numeric, sizeof r.numeric, o.numeric);
    copyText(r.accessTech, sizeof r.accessTech, tech);
    return r;
}

void startSearch() {
    NetworkModel& n = network();
    n.searching = true;
    ++n.searches;
    const std::uint64_t gen = ++n.searchGen;
    velk::events().post(n.searchMs, [gen] {
        Guard g(card().lock());
        NetworkModel& n = network();
        if (!live().started || gen != n.searchGen) return;
        n.found.clear();
        if (card().online())
            for (const SimOperator& o : n.operators)
                if (heard(o))
                    for (const std::string& tech : o.techs) n.found.push_back(row(o, tech));
        n.searching = false;
        n.fresh = true;
        changed().notify_all();
    });
}

// Waits (not holding the lock) until done() or the card is gone; false on time-out.
template <class Done>
bool waitUntil(std::unique_lock<std::recursive_mutex>& g, int ms, Done done) {
    const auto limit = std::chrono::milliseconds(velk::events().effectiveDelay(ms) + 30000);
    return changed().wait_for(g, limit, [&] { return !live().started || !live().powered || done(); }) &&
           live().started && live().powered;
}

class SimNetwork final : public velk::NetworkFamily, public velk::ServiceFamily {
public:
    VELK_RESULT GetNetworkSelectMode(std::uint8_t* mode) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Card)) return r;
        *mode = network().selectMode;
        return VELK_OK;
    }

    VELK_RESULT SetNetworkSelectMode(std::uint8_t mode) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Online)) return r;
        NetworkModel& n = network();
        if (mode == VELK_SELECT_SEARCH) {
            // Stays on its network; a search and a choice follow.
            n.selectMode = mode;
            if (!n.searching) startSearch();
            return VELK_OK;
        }
        n.selectMode = mode;
        selectAutomatically();
        registerAgain(false);
        return VELK_OK;
    }

    VELK_RESULT SetBand(std::uint8_t band) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Online)) return r;
        NetworkModel& n = network();
        n.band = band;
        // The radio retunes: a manual choice stays only if still heard there.
        const SimOperator* o = find(n.current);
        if (n.selectMode != VELK_SELECT_MANUAL || !o || !heard(*o)) selectAutomatically();
        registerAgain(true);
        return VELK_OK;
    }

    VELK_RESULT GetBandSelectMode(std::uint8_t* band) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Card)) return r;
        *band = network().band;
        return VELK_OK;
    }

    VELK_RESULT GetOperaterList(_VELK_OPERATOR_RECORD* list, std::uint32_t* count) override {
        std::unique_lock<std::recursive_mutex> g(card().lock());
        if (VELK_RESULT r = card().require(Need::Online)) return r;
        NetworkModel& n = network();
        // The search begun with mode 4 serves this read; otherwise one starts now.
        if (!n.searching && !n.fresh) startSearch();
        const std::uint64_t gen = n.searchGen;
        if (!waitUntil(g, n.searchMs, [&] { return !n.searching || n.searchGen != gen; })) return VELK_E_FAILED;
        n.fresh = false;
        const std::uint32_t room = *count;
        const auto rows = static_cast<std::uint32_t>(n.found.size());
        std::copy_n(n.found.begin(), std::min(room, rows), list);
        *count = rows;
        return VELK_OK;
    }

    VELK_RESULT SetOperator(const _VELK_OPERATOR_CHOICE& choice) override {
        std::unique_lock<std::recursive_mutex> g(card().lock());
        if (VELK_RESULT r = card().require(Need::Sim)) return r;
        if (!card().online()) return VELK_E_OFFLINE;
        const std::string numeric = choice.numeric;
        const std::string tech = choice.accessTech == 2 ? k3G : k2G;
        const SimOperator* o = find(numeric);
        const int registerMs = scenario().registerMs;
        if (!o || !heard(*o) || !offers(*o, tech) || o->kind == OperatorKind::Forbidden ||
            o->kind == OperatorKind::Unknown) {
            // The card tries for a while before the network turns it down.
            const bool forbidden = o && o->kind == OperatorKind::Forbidden;
            g.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(velk::events().effectiveDelay(registerMs)));
            return forbidden ? VELK_E_NOT_ALLOWED : VELK_E_FAILED;
        }
        NetworkModel& n = network();
        n.selectMode = VELK_SELECT_MANUAL;
        n.current = numeric;
        n.currentTech = tech;
        registerAgain(false);
        Live& l = live();
        if (!l.netcardStarted) return VELK_OK;  // registers there once the network side starts
        const bool on = waitUntil(g, registerMs, [&] { return l.registered; });
        return on && n.current == numeric ? VELK_OK : VELK_E_FAILED;
    }

    VELK_RESULT CallerModeSetCmd(std::uint8_t mode) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Sim)) return r;
        network().callerMode = mode;
        network().callerModesSet.push_back(mode);
        return VELK_OK;
    }
};

}  // namespace

NetworkModel& network() {
    static NetworkModel n = [] {
        NetworkModel m;
        m.operators = demoOperators();
        return m;
    }();
    return n;
}

std::vector<SimOperator> demoOperators() {
    return {
        {"00101", "Linkora Mobile", "Linkora", OperatorKind::Home, {"2", "0"}, 3},
        {"00102", "Northwind Telecom", "Northwind", OperatorKind::Partner, {"2", "0"}, 3},
        {"00103", "Bluefield Wireless", "Bluefield", OperatorKind::Partner, {"0"}, 3},
        {"00104", "Redline Networks", "Redline", OperatorKind::Forbidden, {"2"}, 3},
        {"00105", "Coastal GSM", "Coastal", OperatorKind::Unknown, {"0"}, 1},
        {"00106", "Summit Mobile", "Summit", OperatorKind::Partner, {"2"}, 2},
    };
}

velk::NetworkFamily& networkFamily() {
    static SimNetwork n;
    return n;
}

velk::ServiceFamily& serviceFamily() {
    return static_cast<SimNetwork&>(networkFamily());
}

}  // namespace sim
