// Voice calls: dialling (and the data call's dial string), answering,
// ending, call handling, the current-call list, DTMF and the incoming-call
// results RING / +CRING, +CLIP and +CCWA.
#include <cstring>

#include "tools/linkora-atsim/at_card.h"

namespace atsim {

bool IsDataDial(const std::string& dial);                              // at_network.cpp
void DialData(AtSession& s, const std::string& dial, Answer& a);      // at_network.cpp

namespace {

using Kind = AtCommand::Kind;

// The longest number validNumber accepts.
constexpr std::size_t kMaxNumber = 40;

// The type-of-number value reported on +CLCC and +CLIP lines: 145 when the number starts with "+",
// 129 otherwise.
int numberType(const std::string& number) { return !number.empty() && number[0] == '+' ? 145 : 129; }

// Digits, "*" and "#" are allowed, and "+" only as the first character: "+4930" passes, "12+3"
// fails.
bool validNumber(const std::string& number) {
    if (number.empty() || number.size() > kMaxNumber) return false;
    for (std::size_t i = 0; i < number.size(); ++i) {
        const char c = number[i];
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#' || (c == '+' && i == 0))) return false;
    }
    return true;
}

void dial(AtSession& s, const AtCommand& c, Answer& a) {
    std::string number = c.args;
    while (!number.empty() && number.back() == ' ') number.pop_back();
    // A dial string without the voice ";" that IsDataDial accepts goes to the data-call path.
    if (!number.empty() && number.back() != ';' && IsDataDial(number)) return DialData(s, number, a);
    // Only voice calls are dialled with a number: "ATD<number>;".
    if (number.empty() || number.back() != ';') return a.fail();
    number.pop_back();
    if (!validNumber(number)) return a.fail();
    // Only one dial may wait for its result per card, so a second one, from any session, gets CME
    // not allowed until callMessage clears dialler.
    if (s.card().dialler) return a.cme(kCmeNotAllowed);
    std::uint8_t result = 0;
    if (VELK_RESULT r = Velk_Dial(number.c_str(), &result)) return AnswerResult(a, r);
    // Stored so that callMessage can send this session its final result when the dial result
    // arrives.
    s.card().dialler = &s;
    a.final = Final::Deferred;  // OK once the far end answers (message 3032)
}

void answer(AtSession& s, const AtCommand& c, Answer& a) {
    std::uint8_t outcome = 0;
    // A failed call, or any outcome other than VELK_ANSWER_DONE, gives NO CARRIER in place of the
    // normal final result.
    if (Velk_Answer(&outcome) != VELK_OK) {
        a.final = Final::NoCarrier;
        return;
    }
    if (outcome != VELK_ANSWER_DONE) a.final = Final::NoCarrier;
}

void hangup(AtSession& s, const AtCommand& c, Answer& a) {
    // The test form returns with no line added, while the read and set forms fail.
    if (c.kind == Kind::Test) return;
    if (c.kind == Kind::Read || c.kind == Kind::Set) return a.fail();
    Velk_Hangup();  // with no call there is nothing to end, and that is fine
}

_VELK_CALL_LIST callList() {
    _VELK_CALL_LIST list{};
    // A failed query counts as an empty list; the count is clamped so callers never index past the
    // entries array.
    if (Velk_SendCLCCCmd(&list) != VELK_OK) list.count = 0;
    if (list.count > VELK_CALL_LIST_MAX) list.count = VELK_CALL_LIST_MAX;
    return list;
}

void clcc(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return;
    if (c.kind != Kind::Action) return a.fail();
    const _VELK_CALL_LIST list = callList();
    for (std::uint32_t i = 0; i < list.count; ++i) {
        const _VELK_CALL_LIST_ENTRY& e = list.entries[i];
        const std::string number(e.number, strnlen(e.number, sizeof e.number));
        // Fields in order: id, direction, status, mode 0, multiparty 0/1, quoted number, type of
        // number.
        a.line("+CLCC: " + std::to_string(e.id) + "," + std::to_string(e.direction) + "," + std::to_string(e.status) +
               ",0," + std::to_string(e.multiparty ? 1 : 0) + "," + Quote(number) + "," +
               std::to_string(numberType(number)));
    }
}

void chld(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CHLD: (0,1,1x,2,2x,3)");
    if (c.kind != Kind::Set) return a.fail();
    // Accepts "0" to "3" and two digits starting with 1 or 2: "12" passes as 12, "31", "05" and
    // "4" fail.
    const auto code = ParseNumber(c.args);
    if (!code || c.args.size() > 2 || (c.args.size() == 2 && c.args[0] != '1' && c.args[0] != '2') ||
        (c.args.size() == 1 && *code > 3))
        return a.cme(kCmeBadParameter);
    AnswerResult(a, Velk_SendCHLDCommand(*code));
}

void vts(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+VTS: (0-9,#,*)");
    if (c.kind != Kind::Set) return a.fail();
    const auto args = SplitArgs(c.args);
    if (!args || args->empty()) return a.cme(kCmeBadParameter);
    // All arguments are joined: `1,2,"#"` gives "12#". Every tone is checked before any is sent,
    // so one bad tone sends none, and sending stops at the first failure.
    std::string tones;
    for (const AtArg& arg : *args) tones += arg.text;
    for (char t : tones)
        if (!(std::isdigit(static_cast<unsigned char>(t)) || t == '*' || t == '#')) return a.cme(kCmeBadParameter);
    for (char t : tones)
        if (VELK_RESULT r = Velk_SetDTMF(t)) return AnswerResult(a, r);
}

// +CLIP, +CRC, +CCWA: a reporting switch each.
void reporting(AtSession& s, const AtCommand& c, Answer& a, bool Settings::*field, const char* name, bool network) {
    switch (c.kind) {
    case Kind::Test: a.line(std::string(name) + ": (0-1)"); return;
    case Kind::Read:
        // When network is set, the read form adds a second field of 1, as +CLIP does.
        a.line(std::string(name) + ": " + (s.settings().*field ? "1" : "0") + (network ? ",1" : ""));
        return;
    case Kind::Set: {
        const auto args = SplitArgs(c.args);
        // Only the exact text "0" or "1" is accepted; any further arguments are ignored.
        if (!args || args->empty() || ((*args)[0].text != "0" && (*args)[0].text != "1")) return a.cme(kCmeBadParameter);
        s.settings().*field = (*args)[0].text == "1";
        return;
    }
    default: a.fail();
    }
}
void clip(AtSession& s, const AtCommand& c, Answer& a) { reporting(s, c, a, &Settings::clip, "+CLIP", true); }
void crc(AtSession& s, const AtCommand& c, Answer& a) { reporting(s, c, a, &Settings::crc, "+CRC", false); }
void ccwa(AtSession& s, const AtCommand& c, Answer& a) { reporting(s, c, a, &Settings::ccwa, "+CCWA", false); }

}  // namespace

void AtCard::callComing(const std::string& caller) {
    bool waiting = false;
    const _VELK_CALL_LIST list = callList();
    // The call counts as waiting when any listed call has status 5.
    for (std::uint32_t i = 0; i < list.count; ++i) waiting = waiting || list.entries[i].status == 5;
    const std::string number = Quote(caller) + "," + std::to_string(numberType(caller));
    // Two passes: for a waiting call, only pass 0 sends +CCWA to sessions with ccwa on; otherwise
    // pass 0 sends RING or "+CRING: VOICE" and pass 1 sends +CLIP, so every session gets its ring
    // line before any caller line. A session that reports nothing gets an empty line.
    for (int pass = 0; pass < 2; ++pass) {
        broadcast([&](AtSession& s) {
            std::string line;
            if (waiting) line = pass == 0 && s.settings().ccwa ? "+CCWA: " + number + ",1" : "";
            else if (pass == 0) line = s.settings().crc ? "+CRING: VOICE" : "RING";
            else line = s.settings().clip ? "+CLIP: " + number : "";
            return std::pair<std::string, std::string>(line, {});
        });
    }
}

void AtCard::callMessage(UINT msg, WPARAM wParam) {
    constexpr UINT kReleased = 3028, kAllEnded = 3030, kDialResult = 3032;
    if (msg == kDialResult) {
        if (AtSession* s = dialler) {
            // dialler is cleared before completing, so a new dial is accepted; a dial result with
            // no waiting session is ignored.
            dialler = nullptr;
            Answer a;
            // A wParam of 1 means the dial succeeded; any other value ends the dial with NO
            // CARRIER.
            if (wParam != 1) a.final = Final::NoCarrier;
            s->complete(a);
        }
        return;
    }
    // A released call and the end of all calls both send NO CARRIER through broadcast.
    if (msg == kReleased || msg == kAllEnded)
        broadcast([](AtSession&) { return std::pair<std::string, std::string>("NO CARRIER", {}); });
}

void AddVoiceCommands(CommandTable& t) {
    t["D"] = dial;
    t["A"] = answer;
    // "H" and "+CHUP" share one handler.
    t["H"] = t["+CHUP"] = hangup;
    t["+CLCC"] = clcc;
    t["+CHLD"] = chld;
    t["+VTS"] = vts;
    t["+CLIP"] = clip;
    t["+CRC"] = crc;
    t["+CCWA"] = ccwa;
}

}  // namespace atsim
