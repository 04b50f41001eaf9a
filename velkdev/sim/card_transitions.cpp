// The card model's transitions and the events they raise.
#include <random>

#include "platform/winmsg.h"
#include "velkdev/front/driver_keys.h"
#include "velkdev/sim/card_model.h"
#include "velkdev/front/events.h"

namespace sim {
namespace {
// The delay passes through the event queue's effectiveDelay, so instant timing shortens it the
// same way as posted events.
Clock::time_point after(int ms) { return Clock::now() + std::chrono::milliseconds(velk::events().effectiveDelay(ms)); }
}  // namespace

// --- Notifications ----------------------------------------------------------------

void notifyCardEvent(std::uint8_t event, int delayMs) {
    // Set at once, not when the callback runs. Only code 1 (sent after insertion) counts as
    // present, and RemoveCard sends code 2 only when this flag is set.
    live().reportedPresent = event == 1;
    velk::events().post(delayMs, [event] {
        // The callback pointer is read when the event fires, so a callback cleared in the meantime
        // is not called.
        if (auto cb = velk::callbacks().meStateChanged.load()) cb(event);
    });
}

void notifyNetworkType(const std::string& text) {
    velk::events().post(30, [text] {
        if (auto cb = velk::callbacks().zpasNotify.load()) cb(text.c_str());
    });
}

void notifyOperator() {
    const Scenario& s = scenario();
    const Live& l = live();
    // Zero-initialised: while unregistered, the names and PLMN go out empty, but domain and
    // roaming are always filled in. A domain of 0 maps to CS_ONLY, 1 to PS_ONLY and any other
    // value to CS_PS. The record is captured by value, so the posted task owns its copy.
    _VELK_ZDON_NOTIFY r{};
    if (l.registered) {
        copyText(r.operatorName, sizeof r.operatorName, s.operatorName);
        copyText(r.shortName, sizeof r.shortName, s.operatorShort);
        copyText(r.plmn, sizeof r.plmn, s.plmn);
    }
    copyText(r.domain, sizeof r.domain, s.domain == 0 ? "CS_ONLY" : s.domain == 1 ? "PS_ONLY" : "CS_PS");
    copyText(r.roaming, sizeof r.roaming, l.registered && s.roaming ? "ROAM_ON" : "ROAM_OFF");
    velk::events().post(30, [r] {
        if (auto cb = velk::callbacks().zdonNotify.load()) cb(&r);
    });
}

void notifySignal(std::uint32_t csq) {
    velk::events().post(20, [csq] {
        if (auto cb = velk::callbacks().csqNotify.load()) cb(csq);
    });
}

// --- Transitions ------------------------------------------------------------------

void powerUp() {
    Live& l = live();
    l.powered = true;
    l.suspendedOff = false;
    // Bumping cardGen makes any task tied to the earlier power state see a stale generation and do
    // nothing.
    ++l.cardGen;
    l.mode = scenario().powerOnMode;
    l.echo = true;
    l.atOpen = true;
    l.dialing = false;
    l.outgoing = false;
    l.netcardStarted = false;
    l.registered = false;
    l.measured = false;
    l.csq = 99;
    // The lock status stays unknown until lockReadMs has passed after power-up.
    l.lockKnownAt = after(scenario().lockReadMs);
    velk::WriteDriverKeys();
    // resetSim comes last, so the SIM busy window and the storage scheduling start from this
    // power-up.
    resetSim();
}

// Bumping all three generations cancels pending storage, registration, measurement and drift
// tasks. Removed is announced only when the card was powered, so a second call stays quiet.
void powerDown() {
    Live& l = live();
    const bool wasPowered = l.powered;
    l.powered = false;
    ++l.cardGen;
    ++l.simGen;
    ++l.netGen;
    l.netcardStarted = false;
    l.registered = false;
    l.measured = false;
    l.csq = 99;
    l.pinVerified = false;
    l.storageReady = false;
    l.simEventPending = false;
    l.dialing = false;
    l.outgoing = false;
    if (wasPowered) announce(CardEvent::Removed);
}

void resetSim() {
    Live& l = live();
    ++l.simGen;
    l.pinVerified = false;
    l.storageReady = false;
    l.simEventPending = false;
    l.simBusyUntil = after(scenario().simBusyMs);
    // The application hears "NO SERVICE" only when the card was actually registered; a
    // registration still pending is only cancelled.
    if (l.registered || l.netcardStarted) dropRegistration(l.registered);
    l.netcardStarted = false;
    announce(CardEvent::SimReset);
    // With the PIN disabled, pinState is already ready, so storage loading is scheduled straight
    // away. With a PIN pending, this waits for the PIN to be entered.
    if (card().simReady()) simUnlocked();
}

void simUnlocked() {
    Live& l = live();
    const std::uint64_t gen = l.simGen;
    // The storage delay counts from the end of the SIM busy window. Example: called 300 ms after a
    // reset with simBusyMs 800, busy is 500 and the task runs after 500+3000 = 3500 ms. A window
    // already over counts as 0.
    const int busy = std::max<int>(
        0, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(l.simBusyUntil - Clock::now()).count()));
    velk::events().post(busy + scenario().simStorageMs, [gen] {
        // A unique_lock, so the lock can be released before PostMessage, which must not be sent
        // while holding it.
        std::unique_lock<std::recursive_mutex> g(card().lock());
        Live& l = live();
        // A stale simGen means a reset happened in between. The storageReady check stops a second
        // announcement when this was scheduled twice in one generation.
        if (!l.started || gen != l.simGen || !card().simReady() || l.storageReady) return;
        l.storageReady = true;
        announce(CardEvent::SimStorageReady);
        // While dialing, message 3026 is not posted; simEventPending records that it is still
        // owed.
        if (l.dialing) {
            l.simEventPending = true;
            return;
        }
        g.unlock();
        if (HWND w = velk::appWindow()) PostMessage(w, 3026, 2, 0);
    });
}

void startRegistration() {
    Live& l = live();
    l.netcardStarted = true;
    // netcardStarted is set even without coverage, so SetCoverage(true) can start registration
    // later. Pre-incrementing netGen cancels any registration already pending.
    if (l.registered || !scenario().coverage) return;
    const std::uint64_t gen = ++l.netGen;
    velk::events().post(scenario().registerMs, [gen] {
        std::lock_guard<std::recursive_mutex> g(card().lock());
        Live& l = live();
        // Mode, coverage and netcardStarted are checked again when the task fires, because they
        // may have changed during registerMs.
        if (!l.started || gen != l.netGen || !l.netcardStarted || !card().online() || !scenario().coverage) return;
        l.registered = true;
        l.measured = false;
        announce(CardEvent::Registered);
        notifyNetworkType(scenario().networkType);
        notifyOperator();
        // The measurement shares the registration's generation, so a drop before measureMs cancels
        // it.
        velk::events().post(scenario().measureMs, [gen] {
            std::lock_guard<std::recursive_mutex> g(card().lock());
            Live& l = live();
            if (!l.started || gen != l.netGen || !l.registered) return;
            l.measured = true;
            l.csq = scenario().signal;
            notifySignal(l.csq);
            scheduleDrift();
        });
    });
}

void dropRegistration(bool notify) {
    Live& l = live();
    const bool was = l.registered;
    // netGen is bumped even when not registered, so a pending registration, measurement or drift
    // task is cancelled.
    ++l.netGen;
    l.registered = false;
    l.measured = false;
    const std::uint32_t old = l.csq;
    l.csq = 99;
    if (was) announce(CardEvent::Deregistered);
    if (notify && was) {
        notifyNetworkType("NO SERVICE");
        notifyOperator();
        // A signal of 99 is reported only if a real reading had been sent before.
        if (old != 99) notifySignal(99);
    }
}

void scheduleDrift() {
    // Each run schedules the next one. The chain ends when netGen changes, the reading is gone, or
    // drift is switched off.
    if (!scenario().drift) return;
    const std::uint64_t gen = live().netGen;
    velk::events().postBackground(scenario().driftMs, [gen] {
        std::lock_guard<std::recursive_mutex> g(card().lock());
        Live& l = live();
        Scenario& s = scenario();
        if (!l.started || gen != l.netGen || !l.measured || !s.drift) return;
        // Seeded once and used only under the card lock.
        static std::mt19937 rng(std::random_device{}());
        const int step = std::uniform_int_distribution<int>(-2, 2)(rng);
        // Wander around the set level, never far from it.
        const int base = s.signal > 31 ? 15 : static_cast<int>(s.signal);
        int v = std::clamp(static_cast<int>(l.csq > 31 ? base : l.csq) + step, base - 6, base + 6);
        v = std::clamp(v, 0, 31);
        // A notification goes out only when the value actually changed.
        if (static_cast<std::uint32_t>(v) != l.csq) {
            l.csq = static_cast<std::uint32_t>(v);
            notifySignal(l.csq);
        }
        scheduleDrift();
    });
}

}  // namespace sim
