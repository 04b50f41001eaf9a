// The card model: its state, what it reports to the call families, and its
// default capacities.
#include <algorithm>
#include <cstring>

#include "velkdev/front/events.h"
#include "velkdev/front/failures.h"
#include "velkdev/front/field_sizes.h"
#include "velkdev/pc/pc_stores.h"
#include "velkdev/pc/pcdb.h"
#include "velkdev/sim/card_model.h"

namespace sim {
namespace {

// A function-local static, so the list exists before any namespace-scope CardListener in another
// file pushes into it, whatever the order of static initialisation. Entries are only added and are
// called in the order they registered.
std::vector<std::function<void(CardEvent)>>& listeners() {
    static std::vector<std::function<void(CardEvent)>> l;
    return l;
}

}  // namespace

// Only storages 0 and 1 are kept in the scenario; storage 2's record comes from the computer store
// through fieldSizes.
Scenario::Scenario() {
    // SIM: 20-digit numbers, 14-character names, one number per contact.
    sizes[0] = velk::MakeFieldSizes(0, {160, 98, 0, 0, 0, 0, 0, 1 | 4, 0, 0, 0, 0, 250, 1, 40, 0});
    // Card: 40-digit numbers, 30-character names, e-mail and notes, three numbers.
    sizes[1] = velk::MakeFieldSizes(1, {320, 210, 480, 210, 210, 0, 420, 1 | 4, 2, 1 | 4, 2, 10, 500, 3, 100, 0});
}

Scenario& scenario() {
    static Scenario s;
    return s;
}

Live& live() {
    static Live l;
    return l;
}

// --- Card ----------------------------------------------------------------

std::recursive_mutex& Card::lock() const {
    // One recursive mutex for the whole process: transitions call each other (resetSim calls
    // dropRegistration and simUnlocked), and listeners run under the lock, so the same thread must
    // be able to take it again.
    static std::recursive_mutex m;
    return m;
}

bool Card::started() const { return live().started; }
bool Card::present() const { return live().started && live().inserted && live().powered; }
std::uint8_t Card::mode() const { return live().mode; }
bool Card::online() const { return present() && live().mode == VELK_MODE_ONLINE; }
bool Card::simUsable() const { return present() && scenario().simPresent && !live().blockedForGood; }
bool Card::simReady() const { return simUsable() && pinState() == VELK_PIN_READY; }
bool Card::simStorageReady() const { return simReady() && live().storageReady; }
bool Card::registered() const { return present() && live().registered; }
bool Card::dialing() const { return live().dialing; }

// The Network branch returns before any SIM check, so registration does not need an unlocked SIM.
// Sim and SimStorage never look at the mode, so an offline card still passes them. Example: a
// present, answering card in mode 6 asked for Need::Network gives VELK_E_OFFLINE; asked for
// Need::Sim with PIN ready, it gives VELK_OK.
VELK_RESULT Card::require(Need need) const {
    const Live& l = live();
    if (!l.started) return VELK_E_NOT_STARTED;
    if (need == Need::Started) return VELK_OK;
    if (!l.inserted || !l.powered) return VELK_E_NO_CARD;
    // A present card that is set not to answer fails every level from Card upwards with
    // VELK_E_FAILED.
    if (!scenario().answering) return VELK_E_FAILED;
    if (need == Need::Card) return VELK_OK;
    if (need == Need::Online) return l.mode == VELK_MODE_ONLINE ? VELK_OK : VELK_E_OFFLINE;
    if (need == Need::Network) {
        if (l.mode != VELK_MODE_ONLINE) return VELK_E_OFFLINE;
        return l.registered ? VELK_OK : VELK_E_FAILED;
    }
    if (!simUsable()) return VELK_E_SIM_UNUSABLE;
    // resetSim sets simBusyUntil, so for simBusyMs after a SIM reset this reports busy even when
    // no PIN is pending.
    if (Clock::now() < l.simBusyUntil) return VELK_E_SIM_BUSY;
    if (pinState() != VELK_PIN_READY) return VELK_E_SIM_NOT_READY;
    if (need == Need::Sim) return VELK_OK;
    return l.storageReady ? VELK_OK : VELK_E_SIM_NOT_READY;
}

VELK_RESULT Card::requireStorage(std::uint8_t storage) const {
    switch (storage) {
    case 0: return require(Need::SimStorage);
    case 1: return require(Need::Card);
    case 2:
        // A nonzero result is a failure code and is returned unchanged.
        if (VELK_RESULT r = require(Need::Started)) return r;
        return pcdb::isOpen() ? VELK_OK : VELK_E_DATABASE;
    default: return VELK_E_BAD_ARGUMENT;
    }
}

// Any storage above 2 gives an all-zero record, cbSize included. For 0 and 1, cbSize and storage
// are overwritten on the copy, so the record describes itself whatever was stored in the scenario.
_VELK_FIELD_SIZES Card::fieldSizes(std::uint8_t storage) const {
    if (storage > 2) return _VELK_FIELD_SIZES{};
    if (storage == 2) return velk::pc::fieldSizes();
    _VELK_FIELD_SIZES f = scenario().sizes[storage];
    f.cbSize = sizeof f;
    f.storage = storage;
    return f;
}

_VELK_SMS_CONFIG Card::smsConfig() const { return live().smsConfig; }

Card& card() {
    static Card c;
    return c;
}

VELK_RESULT injectedFailure(const char* call) { return velk::injectedFailure(call); }

CardListener::CardListener(std::function<void(CardEvent)> listener) { listeners().push_back(std::move(listener)); }

// The listeners run synchronously on the caller's thread, one after another, in the order they
// registered.
void announce(CardEvent e) {
    for (auto& l : listeners()) l(e);
}

// --- Helpers ---------------------------------------------------------------

void copyText(char* dest, std::size_t size, const std::string& text) {
    // A null or zero-sized buffer is left untouched. Otherwise at most size-1 bytes are copied;
    // for example, size 4 with "CS_ONLY" gives "CS_".
    if (!dest || size == 0) return;
    const std::size_t n = std::min(size - 1, text.size());
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

std::uint8_t pinState() {
    const Live& l = live();
    // Running out of PIN tries wins over everything else: PUK is required even when the PIN is
    // disabled.
    if (l.pinLeft <= 0) return VELK_PUK_REQUIRED;
    if (l.pinEnabled && !l.pinVerified) return VELK_PIN_REQUIRED;
    return VELK_PIN_READY;
}

// While unregistered, the reported text is "NO SERVICE" whatever network type the scenario holds.
std::string networkTypeText() {
    const Live& l = live();
    return l.registered ? scenario().networkType : std::string("NO SERVICE");
}

}  // namespace sim
