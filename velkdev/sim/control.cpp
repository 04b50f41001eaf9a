/*
 * A test-control API that changes the simulated card's scenario and live state from outside the
 * device calls, taking the card lock for every call. Setters that only touch the scenario take
 * effect the next time a transition or query reads it, for example at the next power-up. Setters
 * that change live state go through onCard, so they do nothing before Velk_Startup has run. When a
 * change is visible to the application, it goes through the shared transitions and notifications
 * (powerDown, resetSim, dropRegistration, startRegistration, notifyOperator), so events come out
 * as the device calls would raise them. The getters return copies taken under the lock.
 */
#include "velkdev/sim/control.h"
#include "velkdev/sim/control_sms.h"
#include "velkdev/sim/control_network.h"

#include "velkdev/sim/card_model.h"
#include "velkdev/front/events.h"
#include "velkdev/front/failures.h"
#include "velkdev/front/timing.h"
#include "velkdev/pc/pc_stores.h"

namespace velk_sim {
namespace {

using Guard = std::lock_guard<std::recursive_mutex>;
using sim::live;
using sim::scenario;

// Runs change on the running card; does nothing while the library is stopped.
template <class Change>
void onCard(Change change) {
    // Live state is touched only while started; before Velk_Startup, or after shutdown, the change
    // is dropped.
    Guard g(sim::card().lock());
    if (!live().started) return;
    change(live(), scenario());
}

}  // namespace

void SetInstantTiming(bool instant) { velk::timing::setInstant(instant); }

void Flush() {
    // Deliveries may schedule more; in instant timing all of it is due now.
    velk::events().flush();
}

// HoldEvents(true) keeps posted events from being delivered until it is called with false.
void HoldEvents(bool hold) { velk::events().hold(hold); }

void SetAnswering(bool answering) {
    Guard g(sim::card().lock());
    scenario().answering = answering;
}

void FailNext(const char* call, VELK_RESULT code) { velk::failNext(call, code); }

void ClearFailures() { velk::clearFailures(); }

// Resets the scenario, injected failures, the computer store's sizes, timing, held events, send
// rules, sent messages and network, but not the live state: PIN, counters, lock and registration
// stay as they are.
void ResetScenario() {
    Guard g(sim::card().lock());
    scenario() = sim::Scenario{};
    velk::clearFailures();
    velk::pc::resetFieldSizes();
    velk::timing::setInstant(false);
    velk::events().hold(false);
    ClearSendRules();
    ClearSentMessages();
    ResetNetwork();
}

void SetCardPresentAtStart(bool present) {
    Guard g(sim::card().lock());
    scenario().presentAtStart = present;
}

void SetPowerOnMode(std::uint8_t mode) {
    Guard g(sim::card().lock());
    // Any other mode value is ignored without an error.
    if (mode == VELK_MODE_MINIMUM || mode == VELK_MODE_ONLINE || mode == VELK_MODE_OFFLINE)
        scenario().powerOnMode = mode;
}

// Power-up happens enumerateMs after insertion. A RemoveCard in that window bumps cardGen through
// powerDown, so the pending task finds a stale generation and the card never powers up.
void InsertCard() {
    onCard([](sim::Live& l, sim::Scenario& s) {
        if (l.inserted) return;
        l.inserted = true;
        const std::uint64_t gen = ++l.cardGen;
        velk::events().post(s.enumerateMs, [gen] {
            Guard g(sim::card().lock());
            sim::Live& l = live();
            if (!l.started || gen != l.cardGen || !l.inserted) return;
            sim::powerUp();
            sim::announce(sim::CardEvent::Inserted);
            // The application is told only while card checking is on; powerUp and the Inserted
            // listeners run either way.
            if (l.checkCard) sim::notifyCardEvent(1, 0);
        });
    });
}

void RemoveCard() {
    onCard([](sim::Live& l, sim::Scenario&) {
        if (!l.inserted) return;
        l.inserted = false;
        sim::powerDown();
        // Cleared after powerDown, so a pulled card does not come back when card checking resumes.
        l.suspendedOff = false;
        velk::WriteDeviceGone();
        // Code 2 goes out only if the application was last told the card was present.
        if (l.checkCard && l.reportedPresent) sim::notifyCardEvent(2, 0);
    });
}

void SetOnline(bool online) {
    onCard([online](sim::Live& l, sim::Scenario&) {
        // Only a powered card changes mode. Leaving online drops registration with notifications
        // and stops the network side. Going online does not start registration by itself.
        if (!l.powered) return;
        if (!online && l.mode == VELK_MODE_ONLINE) {
            sim::dropRegistration(true);
            l.netcardStarted = false;
        }
        l.mode = online ? VELK_MODE_ONLINE : VELK_MODE_OFFLINE;
    });
}

void SetFieldSizes(std::uint8_t storage, const _VELK_FIELD_SIZES& sizes) {
    Guard g(sim::card().lock());
    // Storage 2 is handed to the computer store; codes above 2 are ignored. cbSize and storage are
    // forced onto the stored record.
    if (storage > 2) return;
    if (storage == 2) {
        velk::pc::setFieldSizes(sizes);
        return;
    }
    scenario().sizes[storage] = sizes;
    scenario().sizes[storage].cbSize = sizeof sizes;
    scenario().sizes[storage].storage = storage;
}

void SetImei(const char* imei) {
    Guard g(sim::card().lock());
    scenario().imei = imei ? imei : "";
}

void SetVersions(const char* software, const char* inner, const char* board) {
    Guard g(sim::card().lock());
    scenario().software = software ? software : "";
    scenario().inner = inner ? inner : "";
    scenario().board = board ? board : "";
}

void SetEmergencyNumbers(const std::vector<std::string>& numbers) {
    Guard g(sim::card().lock());
    // At most the first 16 numbers are kept.
    scenario().emergency.assign(numbers.begin(), numbers.begin() + std::min<std::size_t>(numbers.size(), 16));
}

void RequirePin(const char* pin, const char* puk) {
    // The pointers are used before onCard returns, so they need only outlive this call.
    onCard([pin, puk](sim::Live& l, sim::Scenario&) {
        if (pin) l.pin = pin;
        if (puk) l.puk = puk;
        l.pinEnabled = true;
        // Counters are reset and the block is lifted, then saved. A powered card resets its SIM,
        // so the PIN is asked again at once; an unpowered one asks at its next powerUp.
        l.pinLeft = 3;
        l.pukLeft = 10;
        l.blockedForGood = false;
        sim::saveSim();
        if (l.powered) sim::resetSim();
    });
}

void SetSimPresent(bool present) {
    Guard g(sim::card().lock());
    if (scenario().simPresent == present) return;
    scenario().simPresent = present;
    // simUsable reads the scenario directly, so require() sees the change at once; a reset on a
    // running, powered card raises the events a real change would.
    if (live().started && live().powered) sim::resetSim();
}

void SetSimStorageDelay(int ms) {
    Guard g(sim::card().lock());
    scenario().simStorageMs = std::max(0, ms);
}

void SetLockSupported(bool supported) {
    Guard g(sim::card().lock());
    scenario().lockSupported = supported;
}

void SetLock(std::uint8_t status, const char* code, int attempts) {
    onCard([=](sim::Live& l, sim::Scenario&) {
        // A status outside the lock range leaves everything unchanged; attempts are clamped, so 9
        // becomes 5.
        if (status < VELK_LOCK_NONE || status > VELK_LOCK_FOR_GOOD) return;
        l.lockStatus = status;
        if (code) l.unlockCode = code;
        l.unlockLeft = std::clamp(attempts, 0, 5);
        sim::saveCard();
        // A card that becomes locked drops its network.
        if (status != VELK_LOCK_NONE && l.netcardStarted) {
            sim::dropRegistration(true);
            l.netcardStarted = false;
        }
    });
}

void SetSignal(std::uint32_t csq) {
    Guard g(sim::card().lock());
    // The scenario level is always kept: it is used at the next measurement and as the drift base.
    // The live reading changes only after the first measurement, and only a real change is
    // reported.
    scenario().signal = csq;
    sim::Live& l = live();
    if (!l.started || !l.measured || l.csq == csq) return;
    l.csq = csq;
    sim::notifySignal(csq);
}

void SetSignalDrift(bool drift) {
    Guard g(sim::card().lock());
    const bool was = scenario().drift;
    scenario().drift = drift;
    // The drift chain is started only when drift is switched on while a reading exists. Switching
    // it off lets the running chain stop at its next run.
    if (drift && !was && live().started && live().measured) sim::scheduleDrift();
}

void SetNetworkType(const char* type) {
    Guard g(sim::card().lock());
    const std::string t = type ? type : "";
    if (scenario().networkType == t) return;
    scenario().networkType = t;
    if (live().started && live().registered) sim::notifyNetworkType(t);
}

void SetDomain(std::uint8_t domain) {
    Guard g(sim::card().lock());
    scenario().domain = domain;
    if (live().started && live().registered) sim::notifyOperator();
}

void SetOperator(const char* name, const char* shortName, const char* plmn) {
    Guard g(sim::card().lock());
    scenario().operatorName = name ? name : "";
    scenario().operatorShort = shortName ? shortName : "";
    scenario().plmn = plmn ? plmn : "";
    if (live().started && live().registered) sim::notifyOperator();
}

void SetRoaming(bool roaming) {
    Guard g(sim::card().lock());
    if (scenario().roaming == roaming) return;
    scenario().roaming = roaming;
    if (live().started && live().registered) sim::notifyOperator();
}

void SetCoverage(bool coverage) {
    Guard g(sim::card().lock());
    if (scenario().coverage == coverage) return;
    scenario().coverage = coverage;
    sim::Live& l = live();
    if (!l.started || !l.powered) return;
    if (!coverage) {
        // The drop clears netcardStarted; restoring it keeps the card searching, so coverage
        // coming back restarts registration.
        const bool started = l.netcardStarted;
        sim::dropRegistration(true);
        l.netcardStarted = started;  // keeps searching
    } else if (l.netcardStarted && l.mode == VELK_MODE_ONLINE) {
        // Cleared first because startRegistration sets it again. This runs only when the card was
        // searching and is online.
        l.netcardStarted = false;
        sim::startRegistration();
    }
}

PinCounters GetPinCounters() {
    Guard g(sim::card().lock());
    const sim::Live& l = live();
    return {l.pinLeft, l.pukLeft, l.pinEnabled, l.blockedForGood};
}

std::string GetPin() {
    Guard g(sim::card().lock());
    return live().pin;
}

ModemPara GetModemPara() {
    Guard g(sim::card().lock());
    return {live().pdpType, live().apn, live().pdpAddress};
}

_VELK_SMS_CONFIG GetSmsConfig() {
    Guard g(sim::card().lock());
    return live().smsConfig;
}

bool AtPortOpen() {
    Guard g(sim::card().lock());
    return live().atOpen;
}

bool IsDialing() {
    Guard g(sim::card().lock());
    return live().dialing;
}

bool NetcardStarted() {
    Guard g(sim::card().lock());
    return live().netcardStarted;
}

std::uint8_t LockAttemptsLeft() {
    Guard g(sim::card().lock());
    return static_cast<std::uint8_t>(live().unlockLeft);
}

bool BeginOutgoingAttempt() {
    Guard g(sim::card().lock());
    // An attempt can start only with a present card; powerDown clears the flag again.
    if (!sim::card().present()) return false;
    live().outgoing = true;
    return true;
}

void EndOutgoingAttempt() {
    Guard g(sim::card().lock());
    live().outgoing = false;
}

bool OutgoingAttemptRunning() {
    Guard g(sim::card().lock());
    return live().outgoing;
}

}  // namespace velk_sim
