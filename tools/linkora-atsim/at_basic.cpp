// V.250 basic commands, identification, error reporting, character set and
// the radio's functionality level.
#include <cstring>

#include "tools/linkora-atsim/at_card.h"

namespace atsim {
namespace {

using Kind = AtCommand::Kind;

// Reported by +CGMI and +GMI, +CGMM and +GMM, and in the lines of I.
constexpr const char* kManufacturer = "Linkora";
constexpr const char* kModel = "LK3G HSDPA USB Modem";

// Basic commands that only set a flag the card keeps for the TE (0 or 1).
void flag(AtSession& s, const AtCommand& c, Answer& a, bool Settings::*field) {
    // Empty arguments count as 0, so "E" alone turns echo off. Any value other than 0 or 1, such
    // as "E2", fails and leaves the flag unchanged.
    if (c.args.empty() || c.args == "0" || c.args == "1") s.settings().*field = c.args == "1";
    else a.fail();
}

void echo(AtSession& s, const AtCommand& c, Answer& a) { flag(s, c, a, &Settings::echo); }
void verbose(AtSession& s, const AtCommand& c, Answer& a) { flag(s, c, a, &Settings::verbose); }

// Accepted and without effect here: quiet off, result-code set, DCD and DTR
// handling, speaker, factory defaults, S-registers.
void accepted(AtSession&, const AtCommand& c, Answer& a) {
    // The read form answers "000"; every other form gives no line and no failure.
    if (c.kind == Kind::Read) a.line("000");
}

void reset(AtSession& s, const AtCommand& c, Answer& a) {
    // Only "Z" or "Z0" is accepted. It restores every default field, including cmee and the
    // character set.
    if (!c.args.empty() && c.args != "0") return a.fail();
    s.settings() = Settings{};
}

std::string revision() {
    char version[100] = {}, inner[100] = {};
    if (Velk_GetSoftwareVersion(version, inner) != VELK_OK) return {};
    return version;
}

std::string imei() {
    char buf[36] = {};
    if (Velk_QueryImei(buf) != VELK_OK) return {};
    return buf;
}

// The card answers identification whether or not it is asked with "=?".
template <std::string (*Value)()>
void identity(AtSession&, const AtCommand& c, Answer& a) {
    // Set and Read fail, Test gives no line, and only the action form reads the value.
    if (c.kind == Kind::Set || c.kind == Kind::Read) return a.fail();
    if (c.kind == Kind::Test) return;
    const std::string v = Value();
    // A failed read gives an empty value, which is answered as CME unknown rather than as an empty
    // line.
    if (v.empty()) return a.cme(kCmeUnknown);
    a.line(v);
}
std::string manufacturer() { return kManufacturer; }
std::string model() { return kModel; }

void info(AtSession& s, const AtCommand& c, Answer& a) {
    // The command's kind is not checked. An argument other than 0 gives no lines at all, which
    // still counts as success.
    if (!c.args.empty() && c.args != "0") return;
    a.line(std::string("Manufacturer: ") + kManufacturer);
    a.line(std::string("Model: ") + kModel);
    a.line("Revision: " + revision());
    a.line("IMEI: " + imei());
    a.line("+GCAP: +CGSM,+DS,+ES");
}

void gcap(AtSession&, const AtCommand& c, Answer& a) {
    // Test gives no line, Action gives the line, and every other form fails.
    if (c.kind != Kind::Action) return c.kind == Kind::Test ? void() : a.fail();
    a.line("+GCAP: +CGSM,+DS,+ES");
}

void cmee(AtSession& s, const AtCommand& c, Answer& a) {
    switch (c.kind) {
    case Kind::Test: a.line("+CMEE: (0-2)"); return;
    case Kind::Read: a.line("+CMEE: " + std::to_string(s.settings().cmee)); return;
    case Kind::Set: {
        const auto n = ParseNumber(c.args);
        // A non-number or a value above 2, such as +CMEE=3, fails without changing the setting.
        if (!n || *n > 2) return a.fail();
        s.settings().cmee = *n;
        return;
    }
    default: a.fail();
    }
}

void cscs(AtSession& s, const AtCommand& c, Answer& a) {
    switch (c.kind) {
    case Kind::Test: a.line("+CSCS: (\"IRA\",\"GSM\",\"UCS2\")"); return;
    case Kind::Read: a.line("+CSCS: " + Quote(s.settings().charset)); return;
    case Kind::Set: {
        const auto args = SplitArgs(c.args);
        // Exactly one quoted argument is required. An unquoted GSM fails plainly, while a quoted
        // but unknown set gets CME not supported.
        if (!args || args->size() != 1 || !(*args)[0].quoted) return a.fail();
        const std::string& cs = (*args)[0].text;
        if (cs != "IRA" && cs != "GSM" && cs != "UCS2") return a.cme(kCmeNotSupported);
        s.settings().charset = cs;
        return;
    }
    default: a.fail();
    }
}

// +CFUN: 1 full (operation mode 5), 4 radio off (6); 0 is taken as 4, the
// card keeps no lower level of its own.
void cfun(AtSession& s, const AtCommand& c, Answer& a) {
    switch (c.kind) {
    case Kind::Test: a.line("+CFUN: (0,1,4),(0-1)"); return;
    case Kind::Read: {
        std::uint8_t mode = 0;
        // A nonzero result from the card is answered through AnswerResult instead of a +CFUN line.
        if (VELK_RESULT r = Velk_GetOperationMode(&mode)) return AnswerResult(a, r);
        // Any mode other than online or offline reads as 0.
        a.line(std::string("+CFUN: ") + (mode == VELK_MODE_ONLINE ? "1" : mode == VELK_MODE_OFFLINE ? "4" : "0"));
        return;
    }
    case Kind::Set: {
        const auto args = SplitArgs(c.args);
        // A second argument is allowed by the count check, but it is never parsed.
        if (!args || args->empty() || args->size() > 2) return a.fail();
        const auto fun = ParseNumber((*args)[0].text);
        // For example, +CFUN=2 gets CME bad parameter.
        if (!fun || (*fun != 0 && *fun != 1 && *fun != 4)) return a.cme(kCmeBadParameter);
        const VELK_RESULT r = Velk_SetOperationMode(*fun == 1 ? VELK_MODE_ONLINE : VELK_MODE_OFFLINE);
        // Only a successful +CFUN=1 sets wantRegistered.
        if (r == VELK_OK && *fun == 1) s.card().wantRegistered = true;
        AnswerResult(a, r);
        return;
    }
    default: a.fail();
    }
}

}  // namespace

void AddBasicCommands(CommandTable& t) {
    t["E"] = echo;
    t["V"] = verbose;
    t["Z"] = reset;
    for (const char* name : {"Q", "X", "L", "M", "&C", "&D", "&F", "&K", "&S"}) t[name] = accepted;
    // S0 to S12, thirteen registers, are accepted; any higher number is not in the table.
    for (int reg = 0; reg <= 12; ++reg) t["S" + std::to_string(reg)] = accepted;
    t["I"] = info;
    // Each chained assignment gives both names the same handler.
    t["+CGMI"] = t["+GMI"] = identity<manufacturer>;
    t["+CGMM"] = t["+GMM"] = identity<model>;
    t["+CGMR"] = t["+GMR"] = identity<revision>;
    t["+CGSN"] = t["+GSN"] = identity<imei>;
    t["+GCAP"] = gcap;
    t["+CMEE"] = cmee;
    t["+CSCS"] = cscs;
    t["+CFUN"] = cfun;
}

}  // namespace atsim
