// The ModemManager backend: its life cycle and its answers to the device
// calls, read from the modem view (modem.h) or sent as ModemManager's typed
// calls. The message and voice families live in messages.cpp and voice.cpp.
#include <QDBusVariant>
#include <algorithm>
#include <cstring>

#include "velkdev/front/events.h"
#include "velkdev/front/failures.h"
#include "velkdev/front/field_sizes.h"
#include "velkdev/front/front.h"
#include "velkdev/mm/bus.h"
#include "velkdev/mm/client.h"
#include "velkdev/mm/families.h"
#include "velkdev/mm/mapping.h"
#include "velkdev/mm/modem.h"

namespace mm {
namespace {

// Lists every network knows without a SIM (TS 22.101), before the SIM's own.
const char* const kEmergency[] = {"112", "911", "000", "08", "110", "118", "119", "999"};

// size must be at least 1: the text is cut to size - 1 bytes and a terminator always follows.
// Example: size 4 and "ABCDEF" give "ABC".
void copyText(char* dest, std::size_t size, const QByteArray& text) {
    const std::size_t n = std::min(size - 1, static_cast<std::size_t>(text.size()));
    std::memcpy(dest, text.constData(), n);
    dest[n] = '\0';
}

// One snapshot serves both checks. Started is checked before the injected failure, so injected
// failures only answer once the backend has started; need is then checked on the same snapshot.
VELK_RESULT gate(const char* call, Need need) {
    const Snapshot s = Read();
    if (VELK_RESULT r = Require(s, Need::Started)) return r;
    if (VELK_RESULT f = velk::injectedFailure(call)) return f;
    return Require(s, need);
}

// PIN operations need the SIM itself, whatever code it waits for.
VELK_RESULT simGate(const char* call, QString* simPath) {
    // gate requires only the card. Of the Sim requirement's answers, only unusable and busy stop
    // here; any other answer, VELK_OK included, lets the call go on with the SIM's path.
    if (VELK_RESULT r = gate(call, Need::Card)) return r;
    const Snapshot s = Read();
    const VELK_RESULT r = Require(s, Need::Sim);
    if (r == VELK_E_SIM_UNUSABLE || r == VELK_E_SIM_BUSY) return r;
    *simPath = s.modem.simPath;
    return VELK_OK;
}

// The modem's retries for a lock, read fresh: the counters change with the
// answer to the code just sent. A used-up counter may be left out of the
// list (ModemManager lists the codes that can still be tried): 0 then.
// -1 when the modem tells no counters at all.
int retriesOf(std::uint32_t lock) {
    // The counters are asked of the modem path; if that Get fails, the cached view's counters
    // stand in. An empty map gives -1, and a lock missing from a non-empty map gives 0; for
    // example, counters {PIN: 2} asked for the PUK give 0.
    const QString path = Read().modem.path;
    const Reply r = Get(path, Iface("Modem"), QStringLiteral("UnlockRetries"));
    const auto retries = r.result ? Read().modem.retries : ToUintMap(r.first());
    if (retries.empty()) return -1;
    auto it = retries.find(lock);
    return it == retries.end() ? 0 : static_cast<int>(it->second);
}

// A code sent to the SIM: 0, 7305 refused with attempts left, 7306 refused
// with the last attempt (or the PIN is blocked now). lock names the
// counter the code counts down.
VELK_RESULT sendCode(const QString& simPath, const char* method, const QVariantList& args, std::uint32_t lock) {
    const Reply r = Call(simPath, Iface("Sim"), QString::fromLatin1(method), args);
    // Any answer but a wrong code passes through. A wrong code becomes blocked only when the fresh
    // counter reads 0, so a modem with no counters (-1) keeps wrong-code.
    if (r.result != VELK_E_WRONG_CODE) return r.result;
    return retriesOf(lock) == 0 ? VELK_E_BLOCKED : VELK_E_WRONG_CODE;
}

// Enabling and disabling run on the client thread: they can take a while.
void enable(bool on) {
    QString path;
    {
        // wantedMode is set before the Enable call is queued. GetOperationMode therefore reports
        // the wanted mode until the client thread clears it back to 0 after the call returns.
        std::lock_guard<std::mutex> g(Lock());
        Here().wantedMode = on ? VELK_MODE_ONLINE : VELK_MODE_OFFLINE;
        path = View().path;
    }
    // path and on are captured by value because the call runs later on the client thread, after
    // this function has returned.
    OnClientThread([path, on] {
        Call(path, Iface("Modem"), QStringLiteral("Enable"), {on}, kLongMs);
        std::lock_guard<std::mutex> g(Lock());
        Here().wantedMode = 0;
    });
}

void postCardEvent(std::uint8_t event) {
    // The callback is loaded when the posted task runs, not when it is posted, so a callback
    // cleared in between is not called.
    velk::events().post(0, [event] {
        if (auto cb = velk::callbacks().meStateChanged.load()) cb(event);
    });
}

class MmBackend final : public velk::Backend, public velk::DeviceFamily {
public:
    // The backend is its own device family; the other accessors hand out the module's shared
    // family objects.
    velk::DeviceFamily* device() override { return this; }
    velk::MessageFamily* messages() override { return &messageFamily(); }
    velk::SendFamily* sending() override { return &sendFamily(); }
    velk::VoiceFamily* voice() override { return &voiceFamily(); }
    velk::NetworkFamily* network() override { return &networkFamily(); }
    velk::UssdFamily* ussd() override { return &ussdFamily(); }
    // No caller-identity setting and no SIM toolkit in ModemManager: not supported.

    VELK_RESULT Start() override { return StartClient(); }

    void BeginStop() override {
        // Only the started flag is cleared, under the lock; the client itself stops later in
        // FinishStop.
        std::lock_guard<std::mutex> g(Lock());
        Here().started = false;
    }

    void FinishStop() override { StopClient(); }

    VELK_RESULT Echo() override { return gate("Velk_Echo", Need::Card); }
    VELK_RESULT ClearEcho() override { return gate("Velk_ClearEcho", Need::Card); }

    VELK_RESULT Poweroff(std::uint8_t untilReinserted) override {
        if (VELK_RESULT r = gate("Velk_Poweroff", Need::Card)) return r;
        // enable(false) only queues the disable. The flags are set afterwards under the lock, and
        // untilReinserted decides whether EnableCheckCard may wake the card again.
        enable(false);
        std::lock_guard<std::mutex> g(Lock());
        Here().poweredOff = true;
        Here().untilReinserted = untilReinserted != 0;
        // The caller moves to "no card" itself; the card-event callback stays silent.
        Here().reportedPresent = false;
        return VELK_OK;
    }

    VELK_RESULT EnableCheckCard(bool on) override {
        if (VELK_RESULT r = gate(on ? "Velk_enableCheckCard" : "Velk_disableCheckCard", Need::Started)) return r;
        bool wake = false;
        int tell = 0;
        {
            std::lock_guard<std::mutex> g(Lock());
            Local& l = Here();
            l.checkCard = on;
            // Turning checking off changes only the flag.
            if (!on) return VELK_OK;
            if (l.poweredOff && !l.untilReinserted && View().present()) {
                // Back from a suspend: the card comes up again.
                l.poweredOff = false;
                wake = true;
            }
            // Compared with what was last reported: tell becomes 1 when the card has come, 2 when
            // it has gone and stays 0 when nothing changed, so a repeated call posts no duplicate
            // event.
            const bool present = Snapshot{View(), l}.cardThere();
            if (present != l.reportedPresent) {
                l.reportedPresent = present;
                tell = present ? 1 : 2;
            }
        }
        // enable and the post run after the lock is released, because enable takes Lock() itself
        // and a std::mutex is not recursive.
        if (wake) enable(true);
        if (tell) postCardEvent(static_cast<std::uint8_t>(tell));
        return VELK_OK;
    }

    VELK_RESULT GetOperationMode(std::uint8_t* mode) override {
        if (!mode) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_GetOperationMode", Need::Card)) return r;
        // A mode still being applied wins over the state the modem reports.
        const Snapshot s = Read();
        *mode = s.local.wantedMode ? static_cast<std::uint8_t>(s.local.wantedMode) : OperationMode(s.modem.state);
        return VELK_OK;
    }

    VELK_RESULT SetOperationMode(std::uint8_t mode) override {
        // The gate answers before the mode is checked, so a bad mode given before start-up gets
        // the gate's error.
        if (VELK_RESULT r = gate("Velk_SetOperationMode", Need::Card)) return r;
        if (mode != VELK_MODE_ONLINE && mode != VELK_MODE_OFFLINE) return VELK_E_BAD_ARGUMENT;
        const int state = Read().modem.state;
        // A modem waiting for its PIN cannot be enabled yet; it counts as online.
        if (mode == VELK_MODE_ONLINE && state == kStateLocked) return VELK_OK;
        // enable returns once the change is queued, so VELK_OK does not wait for the modem.
        enable(mode == VELK_MODE_ONLINE);
        return VELK_OK;
    }

    VELK_RESULT NetcardStart() override {
        if (VELK_RESULT r = gate("Velk_NetcardStart", Need::Card)) return r;
        const Snapshot s = Read();
        if (VELK_RESULT r = Require(s, Need::Sim)) return r;
        // Any network lock, known or unknown, refuses the start. Enabling is skipped when the
        // modem is already at or past enabling, or when an enable or disable is still in flight
        // (wantedMode set).
        if (NetLockStatus(s.modem.unlockRequired, s.modem.state) != VELK_LOCK_NONE) return VELK_E_NOT_ALLOWED;
        // Registering follows enabling by itself.
        if (s.modem.state < kStateEnabling && !s.local.wantedMode) enable(true);
        return VELK_OK;
    }

    VELK_RESULT NetcardStop() override { return gate("Velk_NetcardStop", Need::Card); }

    VELK_RESULT TestSimState() override { return gate("Velk_TestSimState", Need::SimStorage); }

    VELK_RESULT GetPinState(std::uint8_t* state) override {
        if (!state) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_GetPinState", Need::Card)) return r;
        const Snapshot s = Read();
        const VELK_RESULT r = Require(s, Need::Sim);
        // The PIN state is reported whenever the SIM is neither unusable nor busy, as in simGate.
        if (r == VELK_E_SIM_UNUSABLE || r == VELK_E_SIM_BUSY) return r;
        *state = PinState(s.modem.unlockRequired);
        return VELK_OK;
    }

    VELK_RESULT QueryPINLeftTimes(std::uint8_t* pinLeft, std::uint8_t* pukLeft) override {
        if (!pinLeft || !pukLeft) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_QueryPINLeftTimes", Need::Card)) return r;
        // These counters come from the cached view, unlike retriesOf, which asks the modem.
        // Counters above 255 are clamped, so 300 gives 255, and a missing counter gives 0 while
        // the other is present.
        const auto& retries = Read().modem.retries;
        auto pin = retries.find(kLockSimPin), puk = retries.find(kLockSimPuk);
        // A modem that does not count gives no figure rather than a made-up one.
        if (pin == retries.end() && puk == retries.end()) return VELK_E_FAILED;
        *pinLeft = static_cast<std::uint8_t>(pin == retries.end() ? 0 : std::min(pin->second, 255u));
        *pukLeft = static_cast<std::uint8_t>(puk == retries.end() ? 0 : std::min(puk->second, 255u));
        return VELK_OK;
    }

    VELK_RESULT SetPin(const char* code, const char* newPin) override {
        if (!code) return VELK_E_BAD_ARGUMENT;
        QString sim;
        if (VELK_RESULT r = simGate("Velk_SetPin", &sim)) return r;
        // Refused before the card counts an attempt.
        if (!IsDigits(code, 4, 16)) return VELK_E_BAD_ARGUMENT;
        // A non-empty newPin makes code a PUK, sent with SendPuk and counted on the PUK lock;
        // otherwise SendPin is counted on the PIN lock.
        if (newPin && *newPin) {
            if (!IsDigits(newPin, 4, 8)) return VELK_E_BAD_ARGUMENT;
            return sendCode(sim, "SendPuk", {QString::fromLatin1(code), QString::fromLatin1(newPin)}, kLockSimPuk);
        }
        return sendCode(sim, "SendPin", {QString::fromLatin1(code)}, kLockSimPin);
    }

    VELK_RESULT IfPinEnable(std::uint8_t* enabled) override {
        if (!enabled) return VELK_E_BAD_ARGUMENT;
        QString sim;
        if (VELK_RESULT r = simGate("Velk_IfPinEnable", &sim)) return r;
        const ModemView v = Read().modem;
        // Without 3GPP facility locks the PIN state cannot be read, and the SIM counts as not
        // ready.
        if (!v.has3gpp) return VELK_E_SIM_NOT_READY;
        *enabled = (v.facilityLocks & kFacilitySim) ? 1 : 0;
        return VELK_OK;
    }

    VELK_RESULT SetPinEnable(std::uint8_t on, const char* pin) override {
        if (!pin) return VELK_E_BAD_ARGUMENT;
        QString sim;
        if (VELK_RESULT r = simGate("Velk_SetPinEnable", &sim)) return r;
        if (!IsDigits(pin, 4, 8)) return VELK_E_BAD_ARGUMENT;
        return sendCode(sim, "EnablePin", {QString::fromLatin1(pin), on != 0}, kLockSimPin);
    }

    VELK_RESULT ChangePinPasswd(const char* oldPin, const char* newPin) override {
        // newPin is validated before the gate and oldPin after it. With 3GPP facility information,
        // a disabled PIN refuses the change; without it, the change is tried.
        if (!oldPin || !IsDigits(newPin, 4, 8)) return VELK_E_BAD_ARGUMENT;
        QString sim;
        if (VELK_RESULT r = simGate("Velk_ChangePinPasswd", &sim)) return r;
        const ModemView v = Read().modem;
        if (v.has3gpp && !(v.facilityLocks & kFacilitySim)) return VELK_E_NOT_ALLOWED;
        if (!IsDigits(oldPin, 4, 8)) return VELK_E_BAD_ARGUMENT;
        return sendCode(sim, "ChangePin", {QString::fromLatin1(oldPin), QString::fromLatin1(newPin)}, kLockSimPin);
    }

    VELK_RESULT IsNetSupportLock(std::uint8_t* supported) override {
        if (!supported) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_IsNetSupportLock", Need::Card)) return r;
        *supported = 1;  // ModemManager reports a network lock as the code the modem waits for
        return VELK_OK;
    }

    VELK_RESULT GetNetLockStatus(std::uint8_t* status) override {
        if (!status) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_GetNetLockStatus", Need::Card)) return r;
        const ModemView v = Read().modem;
        *status = NetLockStatus(v.unlockRequired, v.state);
        return VELK_OK;
    }

    VELK_RESULT UnlockNet(const char* code, std::uint8_t* outcome) override {
        if (!code || !outcome) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_UnlockNet", Need::Card)) return r;
        const ModemView v = Read().modem;
        const std::uint32_t lock = v.unlockRequired;
        // Order: no lock answers done, an unknown lock is refused, and then the code is checked.
        if (NetLockStatus(lock, v.state) == VELK_LOCK_NONE) {
            *outcome = VELK_UNLOCK_DONE;
            return VELK_OK;
        }
        if (NetLockStatus(lock, v.state) == VELK_LOCK_UNKNOWN) return VELK_E_NOT_ALLOWED;
        if (!IsDigits(code, 1, 16)) return VELK_E_BAD_ARGUMENT;
        // A counter already at 0 answers locked-for-good without sending anything. Otherwise the
        // code goes to the SIM object, or to the modem path when no SIM path is known.
        if (v.retries.count(lock) && v.retries.at(lock) == 0) {
            *outcome = VELK_UNLOCK_LOCKED_FOR_GOOD;
            return VELK_OK;
        }
        // The modem takes the unlock code as the code it waits for.
        const Reply r = Call(v.simPath.isEmpty() ? v.path : v.simPath, Iface("Sim"), QStringLiteral("SendPin"),
                             {QString::fromLatin1(code)});
        if (r.result == VELK_OK) {
            *outcome = VELK_UNLOCK_DONE;
            return VELK_OK;
        }
        if (r.result != VELK_E_WRONG_CODE) return r.result;
        // retriesOf asks the modem afresh: 0 left means now locked, 1 means the last attempt, and
        // any other figure, -1 included, is a plain refusal.
        const int left = retriesOf(lock);
        *outcome = left == 0 ? VELK_UNLOCK_NOW_LOCKED : left == 1 ? VELK_UNLOCK_REFUSED_LAST : VELK_UNLOCK_REFUSED;
        return VELK_OK;
    }

    VELK_RESULT QueryImei(char* imei36) override {
        return text("Velk_QueryImei", imei36, 36, [](const ModemView& v) { return v.equipmentId; });
    }

    VELK_RESULT GetSoftwareVersion(char* version100, char* inner100) override {
        // inner100 is checked here and version100 in text; inner100 is only written when the
        // version succeeded.
        if (!inner100) return VELK_E_BAD_ARGUMENT;
        const VELK_RESULT r = text("Velk_GetSoftwareVersion", version100, 100, [](const ModemView& v) { return v.revision; });
        if (r == VELK_OK) {
            // The last word of the revision is the build the modem runs.
            const QString rev = Read().modem.revision.trimmed();
            // section(' ', -1) takes the last space-separated word, so "X 1.2 B07" gives "B07",
            // and a revision without spaces is copied whole. The revision is read again, in a new
            // snapshot.
            copyText(inner100, 100, rev.section(QLatin1Char(' '), -1).toLatin1());
        }
        return r;
    }

    VELK_RESULT GetBoardVersion(char* version100) override {
        return text("Velk_GetBoardVersion", version100, 100,
                    [](const ModemView& v) { return v.hardwareRevision.isEmpty() ? v.model : v.hardwareRevision; });
    }

    VELK_RESULT GetCsq(std::uint32_t* signal) override {
        if (!signal) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_GetCsq", Need::Card)) return r;
        const ModemView v = Read().modem;
        // Registered states give a value derived from the percentage, searching or enabling gives
        // no reading, and any other state gives 99.
        if (IsRegistered(v.registration)) {
            // A zero percentage counts as a reading only when the signal was recently updated.
            if (v.signalPercent == 0 && !v.signalRecent) return VELK_E_NO_READING;
            *signal = CsqOfPercent(v.signalPercent);
        } else if (v.state == kStateSearching || v.state == kStateEnabling) {
            return VELK_E_NO_READING;  // searching: nothing measured yet
        } else {
            *signal = 99;
        }
        return VELK_OK;
    }

    VELK_RESULT GetNetworkPara(_VELK_NETWORK_PARA* para) override {
        if (!para) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_GetNetworkPara", Need::Card)) return r;
        const ModemView v = Read().modem;
        // Zeroed first, so every field not set below reads 0 or empty.
        std::memset(para, 0, sizeof *para);
        copyText(para->networkType, sizeof para->networkType, QByteArray::fromStdString(NetworkTypeText(v.accessTech, v.registration)));
        para->domain = 2;
        para->roaming = IsRoaming(v.registration) ? 1 : 0;
        para->registered = IsRegistered(v.registration) ? 1 : 0;
        return VELK_OK;
    }

    VELK_RESULT GetZdonPara(_VELK_ZDON_PARA* para) override {
        if (!para) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_GetZdonPara", Need::Card)) return r;
        const ModemView v = Read().modem;
        std::memset(para, 0, sizeof *para);
        // Operator name and code are filled only while registered and are otherwise left empty;
        // the short name repeats the full name.
        if (IsRegistered(v.registration)) {
            copyText(para->operatorName, sizeof para->operatorName, v.operatorName.toLatin1());
            copyText(para->shortName, sizeof para->shortName, v.operatorName.toLatin1());
            copyText(para->plmn, sizeof para->plmn, v.operatorCode.toLatin1());
        }
        copyText(para->networkType, sizeof para->networkType, QByteArray::fromStdString(NetworkTypeText(v.accessTech, v.registration)));
        copyText(para->domain, sizeof para->domain, "CS_PS");
        copyText(para->roaming, sizeof para->roaming, IsRoaming(v.registration) ? "ROAM_ON" : "ROAM_OFF");
        return VELK_OK;
    }

    VELK_RESULT GetEmergencyCall(_VELK_EMERGENCY_LIST* list) override {
        if (!list) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate("Velk_GetEmergencyCall", Need::Card)) return r;
        QStringList numbers;
        // The fixed numbers come first, and SIM numbers not already listed follow them. Only the
        // first 16 are copied, and the rest of the list stays zeroed; for example, a SIM listing
        // 112 and 122 adds 122 as the ninth entry.
        for (const char* n : kEmergency) numbers << QString::fromLatin1(n);
        const QString sim = Read().modem.simPath;
        if (!sim.isEmpty()) {
            const Reply r = Get(sim, Iface("Sim"), QStringLiteral("EmergencyNumbers"));
            for (const QString& n : ToStrings(r.first()))
                if (!numbers.contains(n)) numbers << n;
        }
        std::memset(list, 0, sizeof *list);
        for (int i = 0; i < numbers.size() && i < 16; ++i)
            copyText(list->number[i], sizeof list->number[i], numbers[i].toLatin1());
        return VELK_OK;
    }

    VELK_RESULT GetFieldSizes(_VELK_FIELD_SIZES* sizes) override {
        if (!sizes || sizes->cbSize != sizeof(_VELK_FIELD_SIZES) || sizes->storage > 1) return VELK_E_BAD_ARGUMENT;
        const std::uint8_t storage = sizes->storage;
        // Storage 0 needs the SIM store ready, while storage 1 needs only the card. Storages above
        // 1 and a cbSize that does not match are refused before the gate.
        if (VELK_RESULT r = gate("Velk_GetFieldSizes", storage == 0 ? Need::SimStorage : Need::Card)) return r;
        // ModemManager tells no capacities and keeps no contacts: messages
        // up to the indexes a storage can have, no contact room.
        *sizes = velk::MakeFieldSizes(storage, {160, 98, 0, 0, 0, 0, 0, 1 | 4, 0, 0, 0, 0, 0, 0, 255, 0});
        return VELK_OK;
    }

    VELK_RESULT SetSmsConfig(const _VELK_SMS_CONFIG& config) override {
        if (VELK_RESULT r = gate("Velk_SetSmsConfig", Need::Card)) return r;
        char centre[sizeof config.centre + 1] = {};
        std::memcpy(centre, config.centre, sizeof config.centre);  // a full field is cut, never read past
        // The status-report choice and the centre are only stored under the lock; nothing is sent
        // to the modem here.
        std::lock_guard<std::mutex> g(Lock());
        Here().statusReport = config.statusReport;
        Here().smsCentre = QString::fromLatin1(centre);
        return VELK_OK;
    }

    VELK_RESULT SetModemPara(const char* pdpType, const char* apn, const char* pdpAddress) override {
        if (!pdpType || !apn || !pdpAddress) return VELK_E_BAD_ARGUMENT;
        // The limits allow 15, 99 and 63 characters. Valid settings are only checked and gated;
        // they are neither kept nor sent.
        if (std::strlen(pdpType) > 15 || std::strlen(apn) > 99 || std::strlen(pdpAddress) > 63) return VELK_E_BAD_ARGUMENT;
        // The data connection takes its settings through the connection manager.
        return gate("Velk_SetModemPara", Need::Card);
    }

    // These do nothing beyond the gate and answer its result.
    VELK_RESULT OpenAT() override { return gate("Velk_OpenAT", Need::Card); }
    VELK_RESULT CloseAT(std::uint8_t) override { return gate("Velk_CloseAT", Need::Card); }

    VELK_RESULT SetIsDialing(std::uint8_t dialing) override {
        if (VELK_RESULT r = gate("Velk_setIsDialing", Need::Started)) return r;
        bool post = false;
        {
            std::lock_guard<std::mutex> g(Lock());
            Local& l = Here();
            l.dialing = dialing != 0;
            // A SIM event held back during dialing is posted once, when dialing ends. The pending
            // flag is cleared under the lock, and the post happens after the lock is released.
            if (!l.dialing && l.simEventPending) {
                l.simEventPending = false;
                post = true;
            }
        }
        if (post) velk::events().postMessage(0, kSimEvent, 2, 0);
        return VELK_OK;
    }

    VELK_RESULT ATDAbort() override {
        if (VELK_RESULT r = gate("Velk_ATDAbort", Need::Card)) return r;
        // A false answer from abortOutgoingCall becomes not-allowed.
        return abortOutgoingCall() ? VELK_OK : VELK_E_NOT_ALLOWED;
    }

private:
    template <class Field>
    static VELK_RESULT text(const char* call, char* out, std::size_t size, Field field) {
        // The output is checked before the gate, so a null buffer is refused even before start-up.
        // The field is then read from a fresh snapshot taken after the gate.
        if (!out) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = gate(call, Need::Card)) return r;
        copyText(out, size, field(Read().modem).toLatin1());
        return VELK_OK;
    }
};

}  // namespace
}  // namespace mm

namespace velk {
Backend& MmBackend() {
    // Created on first use: C++ initialises a function-local static once, even with concurrent
    // first calls, and each call returns the same object.
    static mm::MmBackend b;
    return b;
}
// True when the probe returns a non-empty modem path.
bool MmHasModem() { return !mm::ProbeFirstModem().isEmpty(); }
}  // namespace velk
