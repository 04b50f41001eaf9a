// The SIM: PIN and PUK entry, the PIN check and the network lock as
// facilities, PIN change, remaining attempts, and the SIM's identity files.
#include "tools/linkora-atsim/at_card.h"

namespace atsim {
namespace {

using Kind = AtCommand::Kind;

// The SIM's fixed identity: the home network of the simulated operator.
constexpr const char* kImsi = "001010123456789";
// +CCID returns this as written; +CRSM returns it nibble-swapped.
constexpr const char* kIccid = "89001012345678901234";
// Read back through +CRSM as hex bytes in the service provider name file.
constexpr const char* kServiceProvider = "Linkora";

struct LockName {
    std::uint8_t status;
    const char* text;
};
// What +CPIN? reports for a locked card, by Velk_GetNetLockStatus.
constexpr LockName kLockNames[] = {
    {VELK_LOCK_NETWORK, "PH-NET PIN"},
    {VELK_LOCK_SUBSET, "PH-NETSUB PIN"},
    {VELK_LOCK_PROVIDER, "PH-SP PIN"},
    {VELK_LOCK_FOR_GOOD, "PH-NET PUK"},
};

// Both "none" and "unknown" count as unlocked here.
bool locked(std::uint8_t status) { return status != VELK_LOCK_NONE && status != VELK_LOCK_UNKNOWN; }

// The code the SIM or card waits for: "READY", "SIM PIN", ...; empty with
// the answer set when it cannot tell.
std::string pinCode(Answer& a) {
    // A failing PIN-state query answers through AnswerResult and gives an empty code.
    std::uint8_t pin = 0;
    if (VELK_RESULT r = Velk_GetPinState(&pin)) {
        AnswerResult(a, r);
        return {};
    }
    if (pin == VELK_PIN_REQUIRED) return "SIM PIN";
    if (pin == VELK_PUK_REQUIRED) return "SIM PUK";
    // A failing lock query is not an error: the card then reports READY.
    std::uint8_t lock = VELK_LOCK_NONE;
    if (Velk_GetNetLockStatus(&lock) == VELK_OK) {
        // While the lock state is unknown, the card answers SIM busy.
        if (lock == VELK_LOCK_UNKNOWN) {
            a.cme(kCmeSimBusy);
            return {};
        }
        for (const LockName& l : kLockNames)
            if (l.status == lock) return l.text;
    }
    return "READY";
}

// Gives nullopt when the arguments do not parse or their count is outside min..max.
std::optional<std::vector<AtArg>> quotedArgs(const AtCommand& c, std::size_t min, std::size_t max) {
    auto args = SplitArgs(c.args);
    if (!args || args->size() < min || args->size() > max) return std::nullopt;
    return args;
}

void cpin(AtSession& s, const AtCommand& c, Answer& a) {
    // The busy quirk is checked before the command kind, so even AT+CPIN=? can be refused.
    if (SimBusyQuirk(s, a)) return;
    if (c.kind == Kind::Test) return;
    if (c.kind == Kind::Read) {
        const std::string code = pinCode(a);
        // When pinCode failed, the answer already carries the error and no line is added.
        if (!code.empty()) a.line("+CPIN: " + code);
        return;
    }
    if (c.kind != Kind::Set) return a.fail();
    const auto args = quotedArgs(c, 1, 2);
    if (!args) return a.cme(kCmeBadParameter);
    const std::string code = pinCode(a);
    if (code.empty()) return;
    const std::string& first = (*args)[0].text;
    const std::string second = args->size() == 2 ? (*args)[1].text : std::string();
    // The arguments must fit the wait: one code for the PIN, PUK plus new PIN for the PUK, and one
    // code for any PH- lock, "PH-NET PUK" included.
    if (code == "SIM PIN" && args->size() == 1) return AnswerResult(a, Velk_SetPin(first.c_str(), nullptr));
    if (code == "SIM PUK" && args->size() == 2) return AnswerResult(a, Velk_SetPin(first.c_str(), second.c_str()));
    if (code.rfind("PH-", 0) == 0 && args->size() == 1) {
        std::uint8_t outcome = 0;
        if (VELK_RESULT r = Velk_UnlockNet(first.c_str(), &outcome)) return AnswerResult(a, r);
        if (outcome != VELK_UNLOCK_DONE) a.cme(kCmeWrongPassword);
        return;
    }
    // Entering a code while READY is not allowed; a wrong number of arguments for the current wait
    // is a bad parameter.
    a.cme(code == "READY" ? kCmeNotAllowed : kCmeBadParameter);
}

// +CLCK: "SC" is the PIN check, "PN" the network lock.
void clck(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CLCK: (\"SC\",\"PN\")");
    if (c.kind != Kind::Set) return a.fail();
    if (SimBusyQuirk(s, a)) return;
    const auto args = quotedArgs(c, 2, 4);
    if (!args) return a.cme(kCmeBadParameter);
    const std::string& fac = (*args)[0].text;
    const auto mode = ParseNumber((*args)[1].text);
    // Modes are 0 unlock, 1 lock and 2 query; anything above 2 is a bad parameter.
    if (!mode || *mode > 2) return a.cme(kCmeBadParameter);
    const std::string password = args->size() >= 3 ? (*args)[2].text : std::string();
    if (fac == "SC") {
        if (*mode == 2) {
            std::uint8_t enabled = 0;
            if (VELK_RESULT r = Velk_IfPinEnable(&enabled)) return AnswerResult(a, r);
            // AT+CLCK="SC",2 answers "+CLCK: 1" while the PIN check is on.
            return a.line("+CLCK: " + std::to_string(enabled ? 1 : 0));
        }
        // Switching the PIN check needs the password as the third argument.
        if (args->size() < 3) return a.cme(kCmeBadParameter);
        return AnswerResult(a, Velk_SetPinEnable(static_cast<std::uint8_t>(*mode), password.c_str()));
    }
    if (fac == "PN") {
        std::uint8_t status = VELK_LOCK_NONE;
        if (VELK_RESULT r = Velk_GetNetLockStatus(&status)) return AnswerResult(a, r);
        if (*mode == 2) return a.line(std::string("+CLCK: ") + (locked(status) ? "1" : "0"));
        // The lock is set by the operator; the TE can only lift it.
        if (*mode == 1 || args->size() < 3) return a.cme(kCmeNotAllowed);
        std::uint8_t outcome = 0;
        if (VELK_RESULT r = Velk_UnlockNet(password.c_str(), &outcome)) return AnswerResult(a, r);
        if (outcome != VELK_UNLOCK_DONE) a.cme(kCmeWrongPassword);
        return;
    }
    // Facilities other than SC and PN are not supported.
    a.cme(kCmeNotSupported);
}

void cpwd(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CPWD: (\"SC\",8)");
    if (c.kind != Kind::Set) return a.fail();
    if (SimBusyQuirk(s, a)) return;
    // Exactly facility, old code and new code.
    const auto args = quotedArgs(c, 3, 3);
    if (!args) return a.cme(kCmeBadParameter);
    if ((*args)[0].text != "SC") return a.cme(kCmeNotSupported);
    const VELK_RESULT r = Velk_ChangePinPasswd((*args)[1].text.c_str(), (*args)[2].text.c_str());
    // With the PIN check off the SIM has no PIN to change.
    if (r == VELK_E_NOT_ALLOWED) return a.cme(kCmeNotAllowed);
    AnswerResult(a, r);
}

// Remaining attempts as a VERIFY or UNBLOCK without data answers them: "63Cx".
std::string retriesStatus(bool puk) {
    std::uint8_t pin = 0, pukLeft = 0;
    if (Velk_QueryPINLeftTimes(&pin, &pukLeft) != VELK_OK) return "6F00";
    const int left = puk ? pukLeft : pin;
    // No attempts left gives "6983"; otherwise the count in hex, capped at 15: 3 gives "63C3", 10
    // gives "63CA".
    if (left <= 0) return "6983";
    char sw[5];
    std::snprintf(sw, sizeof sw, "63C%X", left > 15 ? 15 : left);
    return sw;
}

void csim(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return;
    if (c.kind != Kind::Set) return a.fail();
    const auto args = quotedArgs(c, 2, 2);
    if (!args || !(*args)[1].quoted) return a.cme(kCmeBadParameter);
    const auto length = ParseNumber((*args)[0].text);
    std::string apdu = (*args)[1].text;
    // The length must equal the hex string's character count, which must be even:
    // AT+CSIM=10,"0020000100" passes.
    if (!length || static_cast<std::size_t>(*length) != apdu.size() || apdu.size() % 2) return a.cme(kCmeBadParameter);
    // Upper-casing lets lower-case APDUs match the fixed strings below.
    for (char& ch : apdu) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::string sw = "6D00";  // instruction not supported
    if (apdu == "0020000100") sw = retriesStatus(false);
    else if (apdu == "002C000100") sw = retriesStatus(true);
    else if (apdu == "0020008100" || apdu == "002C008100") sw = "6A88";  // no PIN2 on this SIM
    // The status word is always four characters, so the answer reads e.g. "+CSIM: 4,"63C3"".
    a.line("+CSIM: " + std::to_string(sw.size()) + "," + Quote(sw));
}

void cpinr(AtSession&, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return;
    std::uint8_t pin = 0, puk = 0;
    if (VELK_RESULT r = Velk_QueryPINLeftTimes(&pin, &puk)) return AnswerResult(a, r);
    // The maximum attempts are fixed at 3 for the PIN and 10 for the PUK.
    a.line("+CPINR: \"SIM PIN\"," + std::to_string(pin) + ",3");
    a.line("+CPINR: \"SIM PUK\"," + std::to_string(puk) + ",10");
}

// The SIM's files can be read only once it is unlocked.
bool simReadable(Answer& a) {
    std::uint8_t pin = 0;
    if (VELK_RESULT r = Velk_GetPinState(&pin)) {
        AnswerResult(a, r);
        return false;
    }
    // Any state other than ready and PIN-required is answered as SIM PUK.
    if (pin != VELK_PIN_READY) {
        a.cme(pin == VELK_PIN_REQUIRED ? kCmeSimPin : kCmeSimPuk);
        return false;
    }
    return true;
}

void cimi(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return;
    // Only plain AT+CIMI reads the IMSI; its set, read and test forms differ as handled.
    if (c.kind != Kind::Action) return a.fail();
    if (SimBusyQuirk(s, a) || !simReadable(a)) return;
    a.line(kImsi);
}

void ccid(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return;
    // The PIN state is queried so a failing SIM answers an error, but its value is not checked:
    // the ICCID is readable while locked.
    if (c.kind == Kind::Set) return a.fail();
    std::uint8_t pin = 0;
    if (VELK_RESULT r = Velk_GetPinState(&pin)) return AnswerResult(a, r);
    a.line("+CCID: " + std::string(kIccid));
}

// Digits with their nibbles swapped, as the SIM stores them (F pads).
std::string swappedBcd(std::string digits) {
    // An odd count is padded with F before swapping: "12345" becomes "12345F", then "2143F5".
    if (digits.size() % 2) digits += 'F';
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) std::swap(digits[i], digits[i + 1]);
    return digits;
}

// +CRSM READ BINARY of the ICCID, administrative data and service provider name.
void crsm(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return;
    if (c.kind != Kind::Set) return a.fail();
    const auto args = SplitArgs(c.args);
    if (!args || args->size() < 2) return a.cme(kCmeBadParameter);
    const auto command = ParseNumber((*args)[0].text);
    const auto file = ParseNumber((*args)[1].text);
    if (!command || !file) return a.cme(kCmeBadParameter);
    // The command and file numbers are compared as given; any other pair gets "file not found"
    // with an OK final result.
    constexpr int kReadBinary = 176, kIccidFile = 0x2FE2, kAdFile = 0x6FAD, kSpnFile = 0x6F46;
    if (*command == kReadBinary && *file == kIccidFile) {
        std::uint8_t pin = 0;
        if (VELK_RESULT r = Velk_GetPinState(&pin)) return AnswerResult(a, r);
        // Like +CCID, the ICCID file needs no unlocked SIM.
        return a.line("+CRSM: 144,0," + Quote(swappedBcd(kIccid)));
    }
    if (*command == kReadBinary && (*file == kAdFile || *file == kSpnFile)) {
        if (!simReadable(a)) return;
        if (*file == kAdFile) return a.line("+CRSM: 144,0,\"00000002\"");
        std::string spn = "00";
        char hex[3];
        for (const char* p = kServiceProvider; *p; ++p) {
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(*p));
            spn += hex;
        }
        while (spn.size() < 34) spn += "FF";
        return a.line("+CRSM: 144,0," + Quote(spn));
    }
    a.line("+CRSM: 106,130");  // file not found
}

void cnum(AtSession& s, const AtCommand& c, Answer& a) {
    // Test and action forms answer OK with no number line; the set and read forms are ERROR.
    if (c.kind == Kind::Test || c.kind == Kind::Action) return;  // the SIM keeps no own number
    a.fail();
}

}  // namespace

void AddSimCommands(CommandTable& t) {
    t["+CPIN"] = cpin;
    t["+CLCK"] = clck;
    t["+CPWD"] = cpwd;
    t["+CSIM"] = csim;
    t["+CPINR"] = cpinr;
    t["+CIMI"] = cimi;
    // Three command names answer with the same handler.
    t["+CCID"] = t["+ICCID"] = t["^ICCID"] = ccid;
    t["+CRSM"] = crsm;
    t["+CNUM"] = cnum;
}

}  // namespace atsim
