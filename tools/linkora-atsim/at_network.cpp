// The network side: signal, registration with its unsolicited reports,
// operator reading, scan and choice, packet contexts and the data call.
#include <cstring>

#include "tools/linkora-atsim/at_card.h"
#include "velkdev/sim/control.h"

namespace atsim {
namespace {

using Kind = AtCommand::Kind;

constexpr const char* kLac = "1A2B";
constexpr const char* kCellId = "00C3D4E5";
constexpr int kCmeNetworkNotAllowed = 32;

// Access technology of +COPS and +CREG (TS 27.007 7.3) by the card's network type.
struct AccessTech {
    const char* type;
    int act;
};
constexpr AccessTech kAccessTechs[] = {
    {"GSM", 0}, {"GPRS", 0}, {"EDGE", 3}, {"UMTS", 2}, {"HSDPA", 4}, {"HSUPA", 5}, {"HSPA", 6},
};

// The networks a scan finds: the SIM's home network (where automatic
// selection goes), one more to choose and one that forbids this SIM.
struct Operator {
    const char* name;
    const char* shortName;
    const char* plmn;
    int stat;  // 1 available, 3 forbidden (2, current, is the one the card is on)
};
constexpr Operator kOperators[] = {
    {"Linkora Mobile", "Linkora", "00101", 1},
    {"Example Telecom", "ExTel", "00102", 1},
    {"Barred Network", "Barred", "00103", 3},
};
constexpr const Operator& kHome = kOperators[0];

struct Reading {
    int stat = 0;  // +CREG stat: 0 not registered, 1 home, 2 searching, 5 roaming
    int act = 2;
    std::string name, shortName, plmn;
};

Reading readNetwork(const AtCard& card) {
    Reading r;
    _VELK_NETWORK_PARA net{};
    if (!card.present() || Velk_GetNetworkPara(&net) != VELK_OK) return r;
    for (const AccessTech& t : kAccessTechs)
        if (std::strcmp(net.networkType, t.type) == 0) r.act = t.act;
    if (net.registered) {
        r.stat = net.roaming ? 5 : 1;
        _VELK_ZDON_PARA op{};
        if (Velk_GetZdonPara(&op) == VELK_OK) {
            r.name = op.operatorName;
            r.shortName = op.shortName;
            r.plmn = op.plmn;
        }
        return r;
    }
    std::uint8_t pin = 0, mode = 0;
    if (card.wantRegistered && Velk_GetPinState(&pin) == VELK_OK && pin == VELK_PIN_READY &&
        Velk_GetOperationMode(&mode) == VELK_OK && mode == VELK_MODE_ONLINE)
        r.stat = 2;
    return r;
}

// "+CREG: [n,]stat[,lac,ci,act]" for reporting mode n.
std::string registrationLine(const char* name, int n, const Reading& r, bool read) {
    std::string line = std::string(name) + ": " + (read ? std::to_string(n) + "," : "") + std::to_string(r.stat);
    if (n == 2 && (r.stat == 1 || r.stat == 5))
        line += ",\"" + std::string(kLac) + "\",\"" + kCellId + "\"," + std::to_string(r.act);
    return line;
}

void registration(AtSession& s, const AtCommand& c, Answer& a, int Settings::*mode, const char* name) {
    switch (c.kind) {
    case Kind::Test: a.line(std::string(name) + ": (0-2)"); return;
    case Kind::Read: a.line(registrationLine(name, s.settings().*mode, readNetwork(s.card()), true)); return;
    case Kind::Set: {
        const auto n = ParseNumber(c.args);
        if (!n || *n > 2) return a.cme(kCmeBadParameter);
        s.settings().*mode = *n;
        return;
    }
    default: a.fail();
    }
}
void creg(AtSession& s, const AtCommand& c, Answer& a) { registration(s, c, a, &Settings::creg, "+CREG"); }
void cgreg(AtSession& s, const AtCommand& c, Answer& a) { registration(s, c, a, &Settings::cgreg, "+CGREG"); }

void csq(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CSQ: (0-31,99),(0-7,99)");
    if (c.kind != Kind::Action) return a.fail();
    std::uint32_t value = 99;
    const VELK_RESULT r = Velk_GetCsq(&value);
    if (r != VELK_OK && r != VELK_E_NO_READING) return AnswerResult(a, r);
    if (r == VELK_E_NO_READING || value > 31) value = 99;
    a.line("+CSQ: " + std::to_string(value) + ",99");
}

// An operator in the TE's character set, numeric codes included (as cards do).
std::string operatorField(AtSession& s, const std::string& name, const std::string& shortName, const std::string& plmn,
                          int format) {
    const std::string& text = format == 2 ? plmn : format == 1 ? shortName : name;
    return Quote(s.encodeText(std::u16string(text.begin(), text.end())));
}

int g_copsMode = 0;  // 0 automatic, 1 manual, 2 deregistered

void cops(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Read) {
        const Reading r = readNetwork(s.card());
        if (r.stat != 1 && r.stat != 5) return a.line("+COPS: " + std::to_string(g_copsMode));
        const int f = s.settings().copsFormat;
        a.line("+COPS: " + std::to_string(g_copsMode) + "," + std::to_string(f) + "," +
               operatorField(s, r.name, r.shortName, r.plmn, f) + "," + std::to_string(r.act));
        return;
    }
    if (c.kind == Kind::Test) {
        if (!s.card().present()) return a.cme(kCmeSimNotInserted);
        const Reading r = readNetwork(s.card());
        std::string line = "+COPS: ";
        for (const Operator& o : kOperators) {
            const int stat = (r.stat == 1 || r.stat == 5) && r.plmn == o.plmn ? 2 : o.stat;
            line += "(" + std::to_string(stat) + "," + operatorField(s, o.name, o.shortName, o.plmn, 0) + "," +
                    operatorField(s, o.name, o.shortName, o.plmn, 1) + "," +
                    operatorField(s, o.name, o.shortName, o.plmn, 2) + "," + std::to_string(r.act) + "),";
        }
        return a.line(line + ",(0-4),(0-2)");
    }
    if (c.kind != Kind::Set) return a.fail();
    const auto args = SplitArgs(c.args);
    if (!args || args->empty() || args->size() > 4) return a.cme(kCmeBadParameter);
    const auto mode = ParseNumber((*args)[0].text);
    if (!mode || *mode > 4) return a.cme(kCmeBadParameter);
    if (args->size() >= 2) {
        const auto format = ParseNumber((*args)[1].text);
        if (!format || *format > 2) return a.cme(kCmeBadParameter);
        if (*mode == 3) {
            s.settings().copsFormat = *format;
            return;
        }
    }
    if (*mode == 3) return a.cme(kCmeBadParameter);
    if (*mode == 2) {
        g_copsMode = 2;
        s.card().wantRegistered = false;
        return AnswerResult(a, Velk_NetcardStop());
    }
    const Operator* target = &kHome;
    if (*mode == 1 || *mode == 4) {
        if (args->size() < 3) return a.cme(kCmeBadParameter);
        // A numeric code comes as it is; a name in the TE's character set.
        bool ok = true;
        std::string chosen;
        for (char16_t u : s.decodeText((*args)[2].text, &ok)) chosen += u < 0x80 ? static_cast<char>(u) : '?';
        if (!ok || (*args)[1].text == "2") chosen = (*args)[2].text;
        target = nullptr;
        for (const Operator& o : kOperators)
            if (chosen == o.plmn || chosen == o.name || chosen == o.shortName) target = &o;
        if (!target || target->stat == 3) return a.cme(kCmeNetworkNotAllowed);
    }
    g_copsMode = *mode == 0 ? 0 : 1;
    if (readNetwork(s.card()).plmn != target->plmn && velk_sim::NetcardStarted()) {
        // Another network: the card leaves the one it is on and registers anew.
        Velk_NetcardStop();
        s.card().networkChanged();
    }
    velk_sim::SetOperator(target->name, target->shortName, target->plmn);
    s.card().wantRegistered = true;
    if (!velk_sim::NetcardStarted()) AnswerResult(a, Velk_NetcardStart());
}

void cgdcont(AtSession& s, const AtCommand& c, Answer& a) {
    auto& contexts = s.card().contexts();
    if (c.kind == Kind::Test) {
        for (const char* type : {"IP", "IPV6", "IPV4V6"})
            a.line(std::string("+CGDCONT: (1-10),") + Quote(type) + ",,,(0-2),(0-4)");
        return;
    }
    if (c.kind == Kind::Read) {
        for (const auto& [cid, ctx] : contexts)
            a.line("+CGDCONT: " + std::to_string(cid) + "," + Quote(ctx.type) + "," + Quote(ctx.apn) + ",\"\",0,0");
        return;
    }
    if (c.kind != Kind::Set) return a.fail();
    const auto args = SplitArgs(c.args);
    if (!args || args->empty()) return a.cme(kCmeBadParameter);
    const auto cid = ParseNumber((*args)[0].text);
    if (!cid || *cid < 1 || *cid > 10) return a.cme(kCmeBadParameter);
    if (args->size() == 1) {
        contexts.erase(*cid);
        return;
    }
    const std::string type = (*args)[1].text;
    if (type != "IP" && type != "IPV6" && type != "IPV4V6") return a.cme(kCmeBadParameter);
    const std::string apn = args->size() >= 3 ? (*args)[2].text : std::string();
    if (apn.size() > 99) return a.cme(kCmeBadParameter);
    contexts[*cid] = {type, apn};
    if (*cid == 1) Velk_SetModemPara(type.c_str(), apn.c_str(), "");
}

void cgatt(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CGATT: (0-1)");
    if (c.kind == Kind::Read) {
        const int stat = readNetwork(s.card()).stat;
        return a.line(std::string("+CGATT: ") + (stat == 1 || stat == 5 ? "1" : "0"));
    }
    if (c.kind != Kind::Set || (c.args != "0" && c.args != "1")) return a.cme(kCmeBadParameter);
}

void cgact(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CGACT: (0-1)");
    if (c.kind == Kind::Read) {
        for (const auto& entry : s.card().contexts()) a.line("+CGACT: " + std::to_string(entry.first) + ",0");
        return;
    }
    a.cme(kCmeNotSupported);  // contexts come up with the data call only
}

}  // namespace

// ATD*99# / ATD*99***<cid>#: the packet data call of TS 27.007 10.2.1.
bool IsDataDial(const std::string& dial) { return dial.rfind("*99", 0) == 0 && dial.back() == '#'; }

void DialData(AtSession& s, const std::string& dial, Answer& a) {
    const std::string tail = dial.substr(3, dial.size() - 4);
    if (!tail.empty()) {
        // "***<cid>"; other forms (an L2 protocol) are not offered.
        if (tail.rfind("***", 0) != 0) return a.cme(kCmeNotSupported);
        const auto cid = ParseNumber(tail.substr(3));
        if (!cid || (!s.card().contexts().count(*cid) && *cid != 1)) return a.cme(kCmeBadParameter);
    }
    const int stat = readNetwork(s.card()).stat;
    if (stat != 1 && stat != 5) {
        a.final = Final::NoCarrier;
        return;
    }
    a.final = Final::Connect;
}

void AtCard::networkChanged() {
    const Reading r = readNetwork(*this);
    if (r.stat == lastRegistration) return;
    lastRegistration = r.stat;
    broadcast([&](AtSession& s) {
        return std::pair<std::string, std::string>(
            s.settings().creg ? registrationLine("+CREG", s.settings().creg, r, false) : std::string(), {});
    });
    broadcast([&](AtSession& s) {
        return std::pair<std::string, std::string>(
            s.settings().cgreg ? registrationLine("+CGREG", s.settings().cgreg, r, false) : std::string(), {});
    });
}

void AddNetworkCommands(CommandTable& t) {
    t["+CSQ"] = csq;
    t["+CREG"] = creg;
    t["+CGREG"] = cgreg;
    t["+COPS"] = cops;
    t["+CGDCONT"] = cgdcont;
    t["+CGATT"] = cgatt;
    t["+CGACT"] = cgact;
}

}  // namespace atsim
