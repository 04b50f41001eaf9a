// The simulated card as a backend: its life cycle, its answers to the device
// calls, and the other families it offers (sim_messages.cpp, sim_contacts.cpp,
// sim_callentries.cpp).
#include <algorithm>
#include <cstring>

#include "velkdev/front/driver_keys.h"
#include "velkdev/front/events.h"
#include "velkdev/front/front.h"
#include "velkdev/sim/card_model.h"
#include "velkdev/sim/families.h"
#include "velkdev/sim/memory.h"

namespace sim {
namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// True only for non-null text whose length lies within [min, max] and whose every character is an
// ASCII digit; with 4 and 8, "1234" passes while "123", "12a4" and null fail.
bool isDigits(const char* s, std::size_t min, std::size_t max) {
    if (!s) return false;
    const std::size_t n = std::strlen(s);
    if (n < min || n > max) return false;
    return std::all_of(s, s + n, [](char c) { return c >= '0' && c <= '9'; });
}

// A PIN check used by every PIN operation: counts a wrong PIN down and
// reports 7306 when that used the last attempt.
VELK_RESULT checkPin(const char* pin) {
    Live& l = live();
    // At zero no comparison is made, so further tries cost nothing and cannot open the SIM; only
    // the PUK path in unblock resets the counter.
    if (l.pinLeft <= 0) return VELK_E_BLOCKED;
    // A null PIN skips the comparison and counts as a wrong attempt; success restores the full
    // three tries.
    if (pin && l.pin == pin) {
        l.pinLeft = 3;
        saveSim();
        return VELK_OK;
    }
    // saveSim runs on every path, so the stored counter follows each attempt, right or wrong.
    --l.pinLeft;
    saveSim();
    if (l.pinLeft > 0) return VELK_E_WRONG_CODE;
    // The PIN is blocked: the SIM now waits for its PUK.
    l.pinVerified = false;
    // Example: pinLeft 1 and a wrong PIN gives 0, clears pinVerified, resets the SIM and answers
    // VELK_E_BLOCKED; a later SetPin then needs a PUK.
    resetSim();
    return VELK_E_BLOCKED;
}

// One object is both the backend and its own device family; every other family comes from a static
// accessor in a sibling file. Public calls take the card's recursive lock, so helpers such as
// simple or text may lock again without deadlocking.
class SimBackend final : public velk::Backend, public velk::DeviceFamily {
public:
    velk::DeviceFamily* device() override { return this; }
    velk::MessageFamily* messages() override { return &messageFamily(); }
    velk::SendFamily* sending() override { return &sendFamily(); }
    velk::ContactFamily* contacts() override { return &contactFamily(); }
    velk::CallEntryFamily* callEntries() override { return &callEntryFamily(); }
    velk::VoiceFamily* voice() override { return &voiceFamily(); }
    velk::NetworkFamily* network() override { return &networkFamily(); }
    velk::ServiceFamily* services() override { return &serviceFamily(); }
    velk::UssdFamily* ussd() override { return &ussdFamily(); }
    velk::StkFamily* stk() override { return &stkFamily(); }

    VELK_RESULT Start() override {
        Guard g(card().lock());
        Live& l = live();
        // Live is reset before the memory load, so nothing from an earlier run survives a restart.
        l = Live{};
        loadMemory();
        l.started = true;
        l.inserted = scenario().presentAtStart;
        if (l.inserted) powerUp();
        // The program looks for the card itself after start; no event for it.
        l.reportedPresent = l.inserted;
        // Listeners react to this event; the message family's forgetOnPower drops its cached
        // stores here.
        announce(CardEvent::Started);
        return VELK_OK;
    }

    void BeginStop() override {
        Guard g(card().lock());
        // A second BeginStop, or one without Start, returns here without announcing again.
        if (!live().started) return;
        // Announced while started is still true; delayed tasks such as the enumerate callback
        // check started and do nothing once it is false.
        announce(CardEvent::Stopping);
        live().started = false;
    }

    // Runs without checking started; it unloads the memory and resets Live whether or not
    // BeginStop came first.
    void FinishStop() override {
        Guard g(card().lock());
        memory().unload();
        live() = Live{};
    }

    // Only the gate checks run; the call changes no state.
    VELK_RESULT Echo() override { return simple("Velk_Echo", Need::Card); }

    VELK_RESULT ClearEcho() override {
        Guard g(card().lock());
        if (VELK_RESULT r = gate("Velk_ClearEcho", Need::Card)) return r;
        live().echo = false;
        return VELK_OK;
    }

    // A zero untilReinserted sets suspendedOff, which lets EnableCheckCard(true) power the card up
    // again; any nonzero value leaves it off for that path.
    VELK_RESULT Poweroff(std::uint8_t untilReinserted) override {
        Guard g(card().lock());
        if (VELK_RESULT r = gate("Velk_Poweroff", Need::Card)) return r;
        powerDown();
        live().suspendedOff = untilReinserted == 0;
        velk::WriteDeviceGone();
        // The caller moves to "no card" itself; the card-event callback stays silent.
        live().reportedPresent = false;
        return VELK_OK;
    }

    VELK_RESULT EnableCheckCard(bool enable) override {
        Guard g(card().lock());
        // Needs only a started backend, not a present card, so the check can be switched while no
        // card is there.
        if (VELK_RESULT r = gate(enable ? "Velk_enableCheckCard" : "Velk_disableCheckCard", Need::Started)) return r;
        Live& l = live();
        l.checkCard = enable;
        if (!enable) return VELK_OK;
        if (l.inserted && !l.powered && l.suspendedOff) {
            // Back from a suspend: the card enumerates again.
            l.suspendedOff = false;
            // Bumping cardGen makes any callback scheduled earlier see a stale gen and return, so
            // only the latest re-enumeration can power up.
            const std::uint64_t gen = ++l.cardGen;
            // The callback runs later from the event queue, so it takes the lock itself and
            // rechecks everything, because the card may be removed, powered or stopped during
            // enumerateMs.
            velk::events().post(scenario().enumerateMs, [gen] {
                Guard g(card().lock());
                Live& l = live();
                if (!l.started || gen != l.cardGen || !l.inserted || l.powered) return;
                powerUp();
                // The event is sent only if the check is still enabled when the delay ends.
                if (l.checkCard) notifyCardEvent(1, 0);
            });
            return VELK_OK;
        }
        // Report what changed while nobody was told.
        const bool present = l.inserted && l.powered;
        // Example: after Poweroff, present and reportedPresent are both false, so nothing is sent;
        // a powered card never reported gives event 1, a reported card now gone gives 2.
        if (present != l.reportedPresent) notifyCardEvent(present ? 1 : 2, 0);
        return VELK_OK;
    }

    VELK_RESULT GetOperationMode(std::uint8_t* mode) override {
        Guard g(card().lock());
        // The null check comes before the gate, so a bad pointer is reported even when the backend
        // is not started.
        if (!mode) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_GetOperationMode", Need::Card)) return r;
        *mode = live().mode;
        return VELK_OK;
    }

    VELK_RESULT SetOperationMode(std::uint8_t mode) override {
        Guard g(card().lock());
        if (VELK_RESULT r = gate("Velk_SetOperationMode", Need::Card)) return r;
        // Here the gate runs first, so a stopped backend reports the gate's error even for an
        // invalid mode.
        if (mode != VELK_MODE_ONLINE && mode != VELK_MODE_OFFLINE) return VELK_E_BAD_ARGUMENT;
        Live& l = live();
        // Only a real switch to offline drops the registration; going back online does not restart
        // it, which needs NetcardStart.
        if (mode == VELK_MODE_OFFLINE && l.mode != VELK_MODE_OFFLINE) {
            // The radio goes off: the network is gone with it.
            dropRegistration(false);
            l.netcardStarted = false;
        }
        l.mode = mode;
        return VELK_OK;
    }

    VELK_RESULT NetcardStart() override {
        Guard g(card().lock());
        if (VELK_RESULT r = gate("Velk_NetcardStart", Need::Online)) return r;
        // Both a card that is online and a SIM are required, checked in that order.
        if (VELK_RESULT r = card().require(Need::Sim)) return r;
        const Live& l = live();
        // With lock support, any status other than none, including unknown, refuses the start.
        if (scenario().lockSupported && l.lockStatus != VELK_LOCK_NONE) return VELK_E_NOT_ALLOWED;
        // An already started network card makes this a successful no-op.
        if (!l.netcardStarted) startRegistration();
        return VELK_OK;
    }

    VELK_RESULT NetcardStop() override {
        Guard g(card().lock());
        if (VELK_RESULT r = gate("Velk_NetcardStop", Need::Card)) return r;
        // Runs even when nothing was started, so repeated stops all succeed.
        dropRegistration(false);
        live().netcardStarted = false;
        return VELK_OK;
    }

    // Checks only that SIM storage is ready and returns the gate's result.
    VELK_RESULT TestSimState() override { return simple("Velk_TestSimState", Need::SimStorage); }

    VELK_RESULT GetPinState(std::uint8_t* state) override {
        Guard g(card().lock());
        if (!state) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_GetPinState", Need::Card)) return r;
        // Order of refusals: bad pointer, gate, unusable SIM, then the busy window that lasts
        // until simBusyUntil.
        if (!card().simUsable()) return VELK_E_SIM_UNUSABLE;
        if (Clock::now() < live().simBusyUntil) return VELK_E_SIM_BUSY;
        *state = pinState();
        return VELK_OK;
    }

    VELK_RESULT QueryPINLeftTimes(std::uint8_t* pinLeft, std::uint8_t* pukLeft) override {
        Guard g(card().lock());
        if (!pinLeft || !pukLeft) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_QueryPINLeftTimes", Need::Card)) return r;
        // Only scenario().simPresent is checked, not simUsable() or the busy window, so the counts
        // stay readable when the PIN calls are refused.
        if (!scenario().simPresent) return VELK_E_SIM_UNUSABLE;
        *pinLeft = static_cast<std::uint8_t>(std::max(0, live().pinLeft));
        *pukLeft = static_cast<std::uint8_t>(std::max(0, live().pukLeft));
        return VELK_OK;
    }

    VELK_RESULT SetPin(const char* code, const char* newPin) override {
        Guard g(card().lock());
        if (!code) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = simGate("Velk_SetPin")) return r;
        Live& l = live();
        // A non-empty newPin treats code as the PUK; this runs before the blocked check, so it
        // works while the PIN is blocked.
        if (newPin && *newPin) return unblock(code, newPin);
        if (l.pinLeft <= 0) return VELK_E_BLOCKED;  // only the PUK helps now
        // Read before checkPin, which can reset the SIM; only a SIM that was waiting for its PIN
        // gets unlocked, and a right PIN on an open SIM just refills the counter.
        const bool wasRequired = pinState() == VELK_PIN_REQUIRED;
        const VELK_RESULT r = checkPin(code);
        if (r == VELK_OK && wasRequired) {
            l.pinVerified = true;
            simUnlocked();
        }
        return r;
    }

    VELK_RESULT IfPinEnable(std::uint8_t* enabled) override {
        Guard g(card().lock());
        if (!enabled) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = simGate("Velk_IfPinEnable")) return r;
        *enabled = live().pinEnabled ? 1 : 0;
        return VELK_OK;
    }

    VELK_RESULT SetPinEnable(std::uint8_t enable, const char* pin) override {
        Guard g(card().lock());
        if (!pin) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = simGate("Velk_SetPinEnable")) return r;
        Live& l = live();
        // The current PIN is required for both enabling and disabling, and a wrong one uses up an
        // attempt.
        const VELK_RESULT r = checkPin(pin);
        if (r != VELK_OK) return r;
        l.pinEnabled = enable != 0;
        // The PIN was just given, so the SIM stays open either way.
        l.pinVerified = true;
        saveSim();
        return VELK_OK;
    }

    VELK_RESULT ChangePinPasswd(const char* oldPin, const char* newPin) override {
        Guard g(card().lock());
        // The new PIN is validated before any check, so a malformed one costs no attempt; it must
        // be 4 to 8 digits.
        if (!oldPin || !isDigits(newPin, 4, 8)) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = simGate("Velk_ChangePinPasswd")) return r;
        Live& l = live();
        // A disabled PIN check refuses the change before the old PIN is tried.
        if (!l.pinEnabled) return VELK_E_NOT_ALLOWED;
        const VELK_RESULT r = checkPin(oldPin);
        if (r != VELK_OK) return r;
        l.pin = newPin;
        saveSim();
        return VELK_OK;
    }

    VELK_RESULT IsNetSupportLock(std::uint8_t* supported) override {
        Guard g(card().lock());
        if (!supported) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_IsNetSupportLock", Need::Card)) return r;
        *supported = scenario().lockSupported ? 1 : 0;
        return VELK_OK;
    }

    VELK_RESULT GetNetLockStatus(std::uint8_t* status) override {
        Guard g(card().lock());
        if (!status) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_GetNetLockStatus", Need::Card)) return r;
        const Live& l = live();
        // Without lock support the answer is always none; otherwise it reads unknown until
        // lockKnownAt passes.
        if (!scenario().lockSupported)
            *status = VELK_LOCK_NONE;
        else if (Clock::now() < l.lockKnownAt)
            *status = VELK_LOCK_UNKNOWN;
        else
            *status = l.lockStatus;
        return VELK_OK;
    }

    VELK_RESULT UnlockNet(const char* code, std::uint8_t* outcome) override {
        Guard g(card().lock());
        if (!code || !outcome) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_UnlockNet", Need::Card)) return r;
        Live& l = live();
        // The result is carried in *outcome with VELK_OK; only the not-yet-known case below
        // returns an error.
        if (!scenario().lockSupported || l.lockStatus == VELK_LOCK_NONE) {
            *outcome = VELK_UNLOCK_DONE;
            return VELK_OK;
        }
        // A permanent lock or no remaining tries answers at once, without counting or saving.
        if (l.lockStatus == VELK_LOCK_FOR_GOOD || l.unlockLeft <= 0) {
            *outcome = VELK_UNLOCK_LOCKED_FOR_GOOD;
            return VELK_OK;
        }
        if (l.lockStatus == VELK_LOCK_UNKNOWN || Clock::now() < l.lockKnownAt) return VELK_E_NOT_ALLOWED;
        if (l.unlockCode == code) {
            l.lockStatus = VELK_LOCK_NONE;
            // A right code clears the lock and refills the five tries.
            l.unlockLeft = 5;
            *outcome = VELK_UNLOCK_DONE;
        } else {
            --l.unlockLeft;
            // Example: unlockLeft 2 and a wrong code gives 1, answered as the last refusal;
            // another wrong code gives 0 and locks for good.
            if (l.unlockLeft <= 0) {
                l.lockStatus = VELK_LOCK_FOR_GOOD;
                *outcome = VELK_UNLOCK_NOW_LOCKED;
            } else {
                *outcome = l.unlockLeft == 1 ? VELK_UNLOCK_REFUSED_LAST : VELK_UNLOCK_REFUSED;
            }
        }
        // Reached only after a code was really compared, so the early answers above write nothing.
        saveCard();
        return VELK_OK;
    }

    VELK_RESULT QueryImei(char* imei36) override {
        // text rejects a null buffer before the gate and copies at most 36 bytes through copyText.
        return text("Velk_QueryImei", [&] { copyText(imei36, 36, scenario().imei); }, imei36);
    }

    VELK_RESULT GetSoftwareVersion(char* version100, char* inner100) override {
        // inner100 is checked here, outside the lock; version100 is checked inside text.
        if (!inner100) return VELK_E_BAD_ARGUMENT;
        return text("Velk_GetSoftwareVersion", [&] {
            copyText(version100, 100, scenario().software);
            copyText(inner100, 100, scenario().inner);
        }, version100);
    }

    VELK_RESULT GetBoardVersion(char* version100) override {
        return text("Velk_GetBoardVersion", [&] { copyText(version100, 100, scenario().board); }, version100);
    }

    VELK_RESULT GetCsq(std::uint32_t* signal) override {
        Guard g(card().lock());
        if (!signal) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_GetCsq", Need::Card)) return r;
        const Live& l = live();
        // Three cases: registered and measured gives the reading; searching with coverage gives
        // VELK_E_NO_READING; anything else, such as offline or not started, gives 99.
        if (l.registered && l.measured)
            *signal = l.csq;
        else if (l.netcardStarted && l.mode == VELK_MODE_ONLINE && scenario().coverage)
            return VELK_E_NO_READING;  // searching: the card has not measured yet
        else
            *signal = 99;
        return VELK_OK;
    }

    VELK_RESULT GetNetworkPara(_VELK_NETWORK_PARA* para) override {
        Guard g(card().lock());
        if (!para) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_GetNetworkPara", Need::Card)) return r;
        const Live& l = live();
        // Zeroing first leaves every field not set below empty.
        std::memset(para, 0, sizeof *para);
        copyText(para->networkType, sizeof para->networkType, networkTypeText());
        para->domain = scenario().domain;
        // Roaming is reported only while registered, whatever the scenario says.
        para->roaming = l.registered && scenario().roaming ? 1 : 0;
        para->registered = l.registered ? 1 : 0;
        return VELK_OK;
    }

    VELK_RESULT GetZdonPara(_VELK_ZDON_PARA* para) override {
        Guard g(card().lock());
        if (!para) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_GetZdonPara", Need::Card)) return r;
        const Live& l = live();
        const Scenario& s = scenario();
        std::memset(para, 0, sizeof *para);
        // The operator names and PLMN stay empty until registration.
        if (l.registered) {
            copyText(para->operatorName, sizeof para->operatorName, s.operatorName);
            copyText(para->shortName, sizeof para->shortName, s.operatorShort);
            copyText(para->plmn, sizeof para->plmn, s.plmn);
        }
        copyText(para->networkType, sizeof para->networkType, networkTypeText());
        // 0 and 1 map to their own texts; any other domain value reads as CS_PS.
        copyText(para->domain, sizeof para->domain, s.domain == 0 ? "CS_ONLY" : s.domain == 1 ? "PS_ONLY" : "CS_PS");
        copyText(para->roaming, sizeof para->roaming, l.registered && s.roaming ? "ROAM_ON" : "ROAM_OFF");
        return VELK_OK;
    }

    VELK_RESULT GetEmergencyCall(_VELK_EMERGENCY_LIST* list) override {
        Guard g(card().lock());
        if (!list) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_GetEmergencyCall", Need::Card)) return r;
        std::memset(list, 0, sizeof *list);
        const auto& numbers = scenario().emergency;
        // At most the first 16 numbers are copied; unused slots stay empty from the memset.
        for (std::size_t i = 0; i < numbers.size() && i < 16; ++i)
            copyText(list->number[i], sizeof list->number[i], numbers[i]);
        return VELK_OK;
    }

    VELK_RESULT GetFieldSizes(_VELK_FIELD_SIZES* sizes) override {
        Guard g(card().lock());
        // The caller must fill cbSize and storage (0 to 2) before calling; these are checked
        // before the injected failure.
        if (!sizes || sizes->cbSize != sizeof(_VELK_FIELD_SIZES) || sizes->storage > 2) return VELK_E_BAD_ARGUMENT;
        // There is no gate: an injected failure can be reported before the storage check, and
        // started is not checked here.
        if (VELK_RESULT f = injectedFailure("Velk_GetFieldSizes")) return f;
        const std::uint8_t storage = sizes->storage;
        if (VELK_RESULT r = card().requireStorage(storage)) return r;
        *sizes = card().fieldSizes(storage);
        return VELK_OK;
    }

    VELK_RESULT SetSmsConfig(const _VELK_SMS_CONFIG& config) override {
        Guard g(card().lock());
        if (VELK_RESULT r = gate("Velk_SetSmsConfig", Need::Card)) return r;
        _VELK_SMS_CONFIG c = config;
        // The copy is changed, never the caller's config.
        c.centre[sizeof c.centre - 1] = '\0';  // a full field is cut, never read past
        live().smsConfig = c;
        return VELK_OK;
    }

    VELK_RESULT SetModemPara(const char* pdpType, const char* apn, const char* pdpAddress) override {
        Guard g(card().lock());
        if (!pdpType || !apn || !pdpAddress) return VELK_E_BAD_ARGUMENT;
        // The limits are 15, 99 and 63 characters; they are checked before the gate, so overlong
        // input is refused even when stopped.
        if (std::strlen(pdpType) > 15 || std::strlen(apn) > 99 || std::strlen(pdpAddress) > 63)
            return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_SetModemPara", Need::Card)) return r;
        Live& l = live();
        l.pdpType = pdpType;
        l.apn = apn;
        l.pdpAddress = pdpAddress;
        return VELK_OK;
    }

    VELK_RESULT OpenAT() override {
        Guard g(card().lock());
        if (VELK_RESULT r = gate("Velk_OpenAT", Need::Card)) return r;
        live().atOpen = true;
        return VELK_OK;
    }

    // The argument is ignored; any close just clears atOpen.
    VELK_RESULT CloseAT(std::uint8_t) override {
        Guard g(card().lock());
        if (VELK_RESULT r = gate("Velk_CloseAT", Need::Card)) return r;
        live().atOpen = false;
        return VELK_OK;
    }

    VELK_RESULT SetIsDialing(std::uint8_t dialing) override {
        Guard g(card().lock());
        // Needs only a started backend, like the check-card switch.
        if (VELK_RESULT r = gate("Velk_setIsDialing", Need::Started)) return r;
        Live& l = live();
        l.dialing = dialing != 0;
        // An event held back while dialling is posted once when dialling ends; the flag is cleared
        // first, so it is never posted twice.
        if (!l.dialing && l.simEventPending) {
            l.simEventPending = false;
            velk::events().postMessage(0, 3026, 2, 0);
        }
        return VELK_OK;
    }

    VELK_RESULT ATDAbort() override {
        Guard g(card().lock());
        if (VELK_RESULT r = gate("Velk_ATDAbort", Need::Card)) return r;
        // Read before the voice side forgets its dialling call.
        const bool attempt = live().outgoing;
        const bool voiceCall = abortOutgoingCall();
        // Refused only when neither a dial attempt nor a voice call was in progress.
        if (!attempt && !voiceCall) return VELK_E_NOT_ALLOWED;
        live().outgoing = false;
        return VELK_OK;
    }

private:
    // Started is checked before the injected failure, so a stopped backend never reports an
    // injected one. This takes no lock; every caller already holds it.
    static VELK_RESULT gate(const char* call, Need need) {
        if (VELK_RESULT r = card().require(Need::Started)) return r;
        if (VELK_RESULT f = injectedFailure(call)) return f;
        return card().require(need);
    }

    // For calls whose only work is the gate: it locks, then gates.
    static VELK_RESULT simple(const char* call, Need need) {
        Guard g(card().lock());
        return gate(call, need);
    }

    // PIN operations need the SIM itself, whatever code it waits for.
    static VELK_RESULT simGate(const char* call) {
        // The card gate comes first, then SIM usability, then the busy window, matching
        // GetPinState.
        if (VELK_RESULT r = gate(call, Need::Card)) return r;
        if (!card().simUsable()) return VELK_E_SIM_UNUSABLE;
        if (Clock::now() < live().simBusyUntil) return VELK_E_SIM_BUSY;
        return VELK_OK;
    }

    template <class Fill>
    static VELK_RESULT text(const char* call, Fill fill, char* out) {
        Guard g(card().lock());
        if (!out) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate(call, Need::Card)) return r;
        fill();
        return VELK_OK;
    }

    // PUK with a new PIN; a wrong PUK counts down and the last one blocks the SIM for good.
    static VELK_RESULT unblock(const char* puk, const char* newPin) {
        Live& l = live();
        // The new PIN is checked before the PUK is compared, so a malformed PIN costs no PUK
        // attempt.
        if (!isDigits(newPin, 4, 8)) return VELK_E_BAD_ARGUMENT;
        if (l.puk == puk) {
            l.pin = newPin;
            l.pinLeft = 3;
            l.pukLeft = 10;
            // A right PUK sets the new PIN, refills three PIN and ten PUK tries, and opens the
            // SIM; storage is unlocked only if it was not ready yet.
            l.pinEnabled = true;  // an unblocked SIM keeps its PIN check on
            l.pinVerified = true;
            saveSim();
            if (!l.storageReady) simUnlocked();
            return VELK_OK;
        }
        --l.pukLeft;
        // Example: pukLeft 1 and a wrong PUK gives 0; the count is held at 0, the SIM is marked
        // blocked for good, saved, and reset.
        if (l.pukLeft <= 0) {
            l.pukLeft = 0;
            l.blockedForGood = true;
            saveSim();
            resetSim();
            return VELK_E_BLOCKED;
        }
        saveSim();
        return VELK_E_WRONG_CODE;
    }
};

}  // namespace
}  // namespace sim

namespace velk {
// A function-local static: one backend for the process, built on its first call.
Backend& SimBackend() {
    static sim::SimBackend b;
    return b;
}
}  // namespace velk
