// USSD (TS 27.007 7.15, TS 22.030): the TE's strings go to a small network
// that answers a balance query, runs a one-step menu, and relays requests
// and notices the control channel makes it send.
#include "tools/linkora-atsim/at_card.h"

namespace atsim {
namespace {

using Kind = AtCommand::Kind;

constexpr int kGsmDcs = 15;
constexpr int kUcs2Dcs = 72;

// The network's services: what a string asks for and the answer. A reply
// with further = true keeps the dialogue open for the TE's answer.
struct UssdService {
    const char* request;
    const char* reply;
    bool further;
};
constexpr UssdService kServices[] = {
    {"*100#", "Your balance is 12.50 EUR", false},
    {"*101#", "1 Balance, 2 Data bundle, 3 Help", true},
};
struct MenuChoice {
    const char* choice;
    const char* reply;
};
constexpr MenuChoice kMenu[] = {
    {"1", "Your balance is 12.50 EUR"},
    {"2", "Data bundle: 512 MB left"},
    {"3", "Call 123 for help"},
};

bool validUssd(const std::string& s) {
    if (s.empty() || s.size() > 160) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

std::string resultLine(AtSession& s, int m, const std::string& text) {
    const bool ucs2 = s.settings().charset == "UCS2";
    return "+CUSD: " + std::to_string(m) + "," + Quote(s.encodeText(std::u16string(text.begin(), text.end()))) + "," +
           std::to_string(ucs2 ? kUcs2Dcs : kGsmDcs);
}

void cusd(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CUSD: (0-2)");
    if (c.kind == Kind::Read) return a.line(std::string("+CUSD: ") + (s.settings().cusd ? "1" : "0"));
    if (c.kind != Kind::Set) return a.fail();
    const auto args = SplitArgs(c.args);
    if (!args || args->empty() || args->size() > 3) return a.cme(kCmeBadParameter);
    const auto n = ParseNumber((*args)[0].text);
    if (!n || *n > 2) return a.cme(kCmeBadParameter);
    UssdState& ussd = s.card().ussd();
    if (*n == 2) {
        ussd.open = false;
        return;
    }
    s.settings().cusd = *n == 1;
    if (args->size() < 2) return;
    bool ok = true;
    const std::u16string wide = s.decodeText((*args)[1].text, &ok);
    std::string str;
    for (char16_t u : wide) str += u < 0x80 ? static_cast<char>(u) : '\0';
    if (!ok || !validUssd(str)) return a.cme(kCmeBadParameter);
    std::uint8_t mode = 0;
    if (!s.card().present() || Velk_GetOperationMode(&mode) != VELK_OK) return a.cme(kCmeSimNotInserted);
    const std::string before = ussd.menu;
    std::string reply = "Unknown service code";
    bool further = false;
    if (ussd.open) {
        for (const MenuChoice& m : kMenu)
            if (str == m.choice) reply = m.reply;
        ussd.open = false;
    } else {
        for (const UssdService& svc : kServices)
            if (str == svc.request) reply = svc.reply, further = svc.further;
    }
    ussd.open = further;
    ussd.menu = further ? str : std::string();
    // The network answers after the OK, as an unsolicited result.
    s.unsolicited(resultLine(s, further ? 1 : 0, reply));
}

}  // namespace

void AtCard::ussdFromNetwork(const std::string& text, bool request) {
    ussd_.open = request;
    broadcast([&](AtSession& s) {
        return std::pair<std::string, std::string>(s.settings().cusd ? resultLine(s, request ? 1 : 0, text) : "", {});
    });
}

void AddUssdCommands(CommandTable& t) { t["+CUSD"] = cusd; }

}  // namespace atsim
