// The linkora-sim commands of the USSD network and the SIM toolkit:
//   ussd request TEXT [--ucs2] | notify TEXT [--ucs2] | release | timeout |
//        other TEXT | silent on|off | sent
//   stk display TEXT [--confirm] | input PROMPT [--kind N] [--min N] [--max N] |
//       sending [TEXT] | menu TITLE ID=TEXT... | actions
#include <algorithm>

#include "velkdev/sim/control_commands.h"
#include "velkdev/sim/control_stk.h"
#include "velkdev/sim/control_ussd.h"

namespace velk_sim {
namespace {

using Words = std::vector<std::string>;

CommandReply refused(const std::string& why) { return {false, why}; }
CommandReply done(const std::string& what) { return {true, what}; }
const char* const kNotReady = "the card is not on the network (or its SIM is not ready)";

// At most 4 digits, so std::stoul cannot overflow; *out is written before the range check, just as
// in the deliver command's number check.
bool count(const std::string& s, unsigned long max, std::uint32_t* out) {
    if (s.empty() || s.size() > 4 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const unsigned long v = std::stoul(s);
    *out = static_cast<std::uint32_t>(v);
    return v <= max;
}

// Joins the lines with newlines; an empty list reads "(none)".
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out.empty() ? "(none)" : out;
}

CommandReply ussd(const Words& w) {
    const std::string c = w.size() > 1 ? w[1] : "";
    const bool text = c == "request" || c == "notify" || c == "other";
    if (text) {
        // --ucs2 counts only as the fourth word and never for other, so "ussd other X --ucs2" is
        // refused by the size check below.
        const bool ucs2 = w.size() == 4 && w[3] == "--ucs2" && c != "other";
        if (w.size() != 3 && !ucs2) return refused("ussd " + c + " takes one text" + (c == "other" ? "" : " [--ucs2]"));
        // The limit of 182 counts the bytes of the std::string.
        if (w[2].empty() || w[2].size() > 182) return refused("the text must have 1 to 182 characters");
        const bool ok = c == "request" ? UssdNetworkRequest(w[2], ucs2)
                        : c == "notify" ? UssdNotify(w[2], ucs2)
                                        : UssdOtherClient(w[2]);
        return ok ? done("the network sent: " + w[2]) : refused(kNotReady);
    }
    if (c == "silent") {
        if (w.size() != 3 || (w[2] != "on" && w[2] != "off")) return refused("ussd silent takes on or off");
        UssdSetSilent(w[2] == "on");
        return done(w[2] == "on" ? "the network stays silent" : "the network answers");
    }
    // release, timeout and sent take no further words; the check comes after silent, which needs
    // three.
    if (w.size() != 2) return refused("usage: ussd request|notify|other TEXT, ussd release|timeout|sent, ussd silent on|off");
    if (c == "release") return UssdRelease() ? done("the network ended the dialogue") : refused(kNotReady);
    if (c == "timeout") return UssdTimeout() ? done("the network timed out") : refused(kNotReady);
    if (c == "sent") return done(joined(UssdSent()));
    return refused("unknown ussd command " + c);
}

CommandReply stkInput(const Words& w) {
    if (w.size() < 3) return refused("stk input takes a prompt");
    // Defaults used when an option is absent; options come in pairs, so a repeated option
    // overrides the earlier one.
    std::uint32_t kind = 0, min = 0, max = 160;
    for (std::size_t i = 3; i < w.size(); i += 2) {
        if (i + 1 >= w.size()) return refused("option " + w[i] + " needs a value");
        const std::string& o = w[i];
        const bool ok = o == "--kind" ? count(w[i + 1], 4, &kind)
                        : o == "--min" ? count(w[i + 1], 512, &min)
                        : o == "--max" ? count(w[i + 1], 512, &max)
                                       : false;
        if (!ok) return refused("--kind takes 0 to 4, --min and --max 0 to 512");
    }
    if (min > max) return refused("--min must not exceed --max");
    return StkRequestInput(w[2], kind, min, max) ? done("the SIM asks: " + w[2]) : refused(kNotReady);
}

CommandReply stk(const Words& w) {
    const std::string c = w.size() > 1 ? w[1] : "";
    if (c == "display") {
        const bool confirm = w.size() == 4 && w[3] == "--confirm";
        if (w.size() != 3 && !confirm) return refused("stk display takes a text [--confirm]");
        // The display mode passed on is 2 with --confirm and 1 without.
        return StkDisplayText(w[2], confirm ? 2 : 1) ? done("the SIM shows: " + w[2]) : refused(kNotReady);
    }
    if (c == "input") return stkInput(w);
    if (c == "sending") {
        if (w.size() > 3) return refused("stk sending takes a notice, or nothing when sending is over");
        // An empty notice tells the toolkit that sending is over.
        const std::string notice = w.size() == 3 ? w[2] : "";
        return StkSmsState(notice) ? done(notice.empty() ? "the SIM has sent its message" : "the SIM sends: " + notice)
                                   : refused(kNotReady);
    }
    if (c == "menu") {
        // Four to 23 words means a title and 1 to 20 items.
        if (w.size() < 4 || w.size() > 23) return refused("stk menu takes a title and 1 to 20 items ID=TEXT");
        std::vector<std::pair<std::uint32_t, std::string>> items;
        for (std::size_t i = 3; i < w.size(); ++i) {
            const auto eq = w[i].find('=');
            std::uint32_t id = 0;
            // The id is everything before the first '=' and must be 0 to 9999; the text after it
            // may contain more '=' or be empty, and ids are passed on as given.
            if (eq == std::string::npos || !count(w[i].substr(0, eq), 9999, &id)) return refused("an item is ID=TEXT");
            items.emplace_back(id, w[i].substr(eq + 1));
        }
        return StkUpdateMainMenu(w[2], items) ? done("the SIM's main menu changed") : refused(kNotReady);
    }
    if (c == "actions" && w.size() == 2) return done(joined(StkActions()));
    return refused("usage: stk display TEXT [--confirm], stk input PROMPT [--kind N] [--min N] [--max N], "
                   "stk sending [TEXT], stk menu TITLE ID=TEXT..., stk actions");
}

}  // namespace

// Claims the words only when the first one is ussd or stk; RunCommand relies on false to try its
// own commands.
bool RunServiceCommand(const std::vector<std::string>& words, CommandReply* reply) {
    if (words.empty() || (words[0] != "ussd" && words[0] != "stk")) return false;
    *reply = words[0] == "ussd" ? ussd(words) : stk(words);
    return true;
}

std::string ServiceCommandUsage() {
    return "  ussd request|notify TEXT [--ucs2] | ussd other TEXT | ussd release|timeout|sent | ussd silent on|off\n"
           "  stk display TEXT [--confirm] | stk input PROMPT [--kind N] [--min N] [--max N]\n"
           "  stk sending [TEXT] | stk menu TITLE ID=TEXT... | stk actions\n";
}

}  // namespace velk_sim
