// The network side: signal, registration with its unsolicited reports,
// operator reading, scan and choice, packet contexts and the data call.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tools/linkora-atsim/at_card.h"
#include "velkdev/sim/control.h"

namespace atsim {

// What the card reports of its network, as +CREG and +COPS show it.
struct Reading {
    int stat = 0;  // +CREG stat: 0 not registered, 1 home, 2 searching, 5 roaming
    // Used when the network type matches no entry in kAccessTechs.
    int act = 2;
    std::string name, shortName, plmn;
};

namespace {

using Kind = AtCommand::Kind;

// Fixed location area code and cell id, shown by +CREG and +CGREG in mode 2 while registered.
constexpr const char* kLac = "1A2B";
constexpr const char* kCellId = "00C3D4E5";
// The +CME number answered when a manual operator choice is not allowed.
constexpr int kCmeNetworkNotAllowed = 32;

// Access technology of +COPS and +CREG (TS 27.007 7.3) by the card's network type.
struct AccessTech {
    const char* type;
    int act;
};
// Matched by exact string; a type not in the table keeps Reading's default act of 2.
constexpr AccessTech kAccessTechs[] = {
    {"GSM", 0}, {"GPRS", 0}, {"EDGE", 3}, {"UMTS", 2}, {"HSDPA", 4}, {"HSUPA", 5}, {"HSPA", 6},
};



// An absent card or a failed read gives stat 0. When registered, stat is 5 if roaming and 1
// otherwise, with operator names if the ZDON read works. When not registered, stat is 2
// (searching) only if the TE wants registration, the PIN is ready and the card is online;
// otherwise it is 0.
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
    // Example: a read in mode 2 while registered at home with act 2 gives +CREG:
    // 2,1,"1A2B","00C3D4E5",2. The unsolicited form leaves out n and gives +CREG: 1,... in the
    // same case. Location fields appear only in mode 2 and only while registered.
    std::string line = std::string(name) + ": " + (read ? std::to_string(n) + "," : "") + std::to_string(r.stat);
    if (n == 2 && (r.stat == 1 || r.stat == 5))
        line += ",\"" + std::string(kLac) + "\",\"" + kCellId + "\"," + std::to_string(r.act);
    return line;
}

// Shared by +CREG and +CGREG; the member pointer picks which session setting is read and written.
void registration(AtSession& s, const AtCommand& c, Answer& a, int Settings::*mode, const char* name) {
    switch (c.kind) {
    case Kind::Test: a.line(std::string(name) + ": (0-2)"); return;
    case Kind::Read: a.line(registrationLine(name, s.settings().*mode, readNetwork(s.card()), true)); return;
    case Kind::Set: {
        // Only 0 to 2 are accepted; anything else leaves the setting unchanged.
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
    // A missing reading and any value above 31 both give 99; other errors go through AnswerResult.
    // The bit-error field is always 99.
    const VELK_RESULT r = Velk_GetCsq(&value);
    if (r != VELK_OK && r != VELK_E_NO_READING) return AnswerResult(a, r);
    if (r == VELK_E_NO_READING || value > 31) value = 99;
    a.line("+CSQ: " + std::to_string(value) + ",99");
}

// An operator in the TE's character set, numeric codes included (as cards do).
std::string operatorField(AtSession& s, const std::string& name, const std::string& shortName, const std::string& plmn,
                          int format) {
    // Format 2 gives the numeric code, 1 the short name, and anything else the long name.
    const std::string& text = format == 2 ? plmn : format == 1 ? shortName : name;
    return Quote(s.encodeText(std::u16string(text.begin(), text.end())));
}

// +COPS mode as the card's selection mode reads: 0 automatic, 1 manual,
// 2 deregistered by the TE.
int copsMode(const AtCard& card) {
    // A TE deregistration (mode 2) overrides the selection mode; a failed read counts as
    // automatic.
    if (!card.wantRegistered) return 2;
    std::uint8_t mode = VELK_SELECT_AUTO;
    return Velk_GetNetworkSelectMode(&mode) == VELK_OK && mode == VELK_SELECT_MANUAL ? 1 : 0;
}

// The search: one row per operator and technology, as the card's search lists them.
void scan(AtSession& s, Answer& a) {
    s.card().runAside(
        s, [] {
            // The count goes in as the buffer capacity and is clamped to it on return, so a larger
            // count cannot overrun rows. A failure empties the list.
            std::vector<_VELK_OPERATOR_RECORD> rows(32);
            _VELK_OPERATOR_RECORD* list = rows.data();
            std::uint32_t count = static_cast<std::uint32_t>(rows.size());
            const VELK_RESULT r = Velk_GetOperaterList(&list, &count);
            rows.resize(r == VELK_OK ? std::min<std::size_t>(count, rows.size()) : 0);
            return std::make_pair(r, rows);
        },
        [](AtSession& session, const std::pair<VELK_RESULT, std::vector<_VELK_OPERATOR_RECORD>>& found) {
            // Runs on the card's thread, and only while the session is alive; complete delivers
            // the deferred final result.
            Answer done;
            if (found.first != VELK_OK) {
                done.cme(found.first == VELK_E_OFFLINE ? kCmeNoService : CmeFor(found.first));
                return session.complete(done);
            }
            std::string line = "+COPS: ";
            for (const _VELK_OPERATOR_RECORD& o : found.second) {
                const std::string name(o.longName, strnlen(o.longName, sizeof o.longName));
                const std::string shortName(o.shortName, strnlen(o.shortName, sizeof o.shortName));
                const std::string plmn(o.numeric, strnlen(o.numeric, sizeof o.numeric));
                const std::string tech(o.accessTech, strnlen(o.accessTech, sizeof o.accessTech));
                // Rows whose technology code is neither 0 nor 2 are skipped.
                if (tech != "0" && tech != "2") continue;  // a technology this card does not speak
                line += "(" + std::to_string(o.state) + "," + operatorField(session, name, shortName, plmn, 0) + "," +
                        operatorField(session, name, shortName, plmn, 1) + "," +
                        operatorField(session, name, shortName, plmn, 2) + "," + tech + "),";
            }
            // The trailing comma after the last row makes the empty field before the mode and
            // format lists. Example: one row gives +COPS: (2,...,2),,(0-4),(0-2). No rows give
            // +COPS: ,(0-4),(0-2).
            done.line(line + ",(0-4),(0-2)");
            session.complete(done);
        });
    // The final result comes later, from session.complete in the done callback.
    a.final = Final::Deferred;
}

// A manual choice waits for the registration on the chosen network.
void choose(AtSession& s, const std::string& plmn, int act, Answer& a) {
    s.card().runAside(
        s, [plmn, act] {
            _VELK_OPERATOR_CHOICE choice{};
            // Manual mode with a numeric operator; snprintf cuts a longer code to the field. Any
            // act other than 0 is sent as 2.
            choice.mode = 1;
            choice.format = 2;
            std::snprintf(choice.numeric, sizeof choice.numeric, "%s", plmn.c_str());
            choice.accessTech = act == 0 ? 0 : 2;
            return Velk_SetOperator(&choice);
        },
        [](AtSession& session, VELK_RESULT r) {
            // The card tells its new registration before its answer, as the
            // TE waits for it: searching, then the chosen network.
            session.card().networkChanged();
            Answer done;
            // Not-allowed maps to +CME 32 and a general failure to no service; everything else
            // goes through the usual mapping.
            if (r == VELK_E_NOT_ALLOWED) done.cme(kCmeNetworkNotAllowed);
            else if (r == VELK_E_FAILED) done.cme(kCmeNoService);
            else AnswerResult(done, r);
            session.complete(done);
        });
    a.final = Final::Deferred;
}

void cops(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Read) {
        const Reading r = readNetwork(s.card());
        const std::string mode = std::to_string(copsMode(s.card()));
        // When not registered, only the mode is shown.
        if (r.stat != 1 && r.stat != 5) return a.line("+COPS: " + mode);
        const int f = s.settings().copsFormat;
        a.line("+COPS: " + mode + "," + std::to_string(f) + "," + operatorField(s, r.name, r.shortName, r.plmn, f) +
               "," + std::to_string(r.act));
        return;
    }
    if (c.kind == Kind::Test) {
        if (!s.card().present()) return a.cme(kCmeSimNotInserted);
        return scan(s, a);
    }
    if (c.kind != Kind::Set) return a.fail();
    const auto args = SplitArgs(c.args);
    if (!args || args->empty() || args->size() > 4) return a.cme(kCmeBadParameter);
    const auto mode = ParseNumber((*args)[0].text);
    if (!mode || *mode > 4) return a.cme(kCmeBadParameter);
    if (args->size() >= 2) {
        const auto format = ParseNumber((*args)[1].text);
        if (!format || *format > 2) return a.cme(kCmeBadParameter);
        // Mode 3 only sets the format for later reads and answers OK; mode 3 without a format is
        // refused below.
        if (*mode == 3) {
            s.settings().copsFormat = *format;
            return;
        }
    }
    if (*mode == 3) return a.cme(kCmeBadParameter);
    // Clearing wantRegistered stops keepRegistered from starting the card again on its next tick.
    if (*mode == 2) {
        s.card().wantRegistered = false;
        return AnswerResult(a, Velk_NetcardStop());
    }
    s.card().wantRegistered = true;
    if (*mode == 0) {
        if (VELK_RESULT r = Velk_SetNetworkSelectMode(VELK_SELECT_AUTO)) return AnswerResult(a, r);
        // The start's result can only turn the answer into an error; the registration itself is
        // reported later by networkChanged.
        if (!velk_sim::NetcardStarted()) AnswerResult(a, Velk_NetcardStart());
        return;
    }
    // Manual (1) or manual then automatic (4): the network by its numeric code.
    if (args->size() < 3 || (*args)[1].text != "2") return a.cme(kCmeNotSupported);
    const std::string& plmn = (*args)[2].text;
    // The code must be 5 or 6 digits.
    if (plmn.size() < 5 || plmn.size() > 6 || plmn.find_first_not_of("0123456789") != std::string::npos)
        return a.cme(kCmeBadParameter);
    int act = 2;
    // An act, if given, must be 0 or 2; without one, 2 is used.
    if (args->size() == 4 && (*args)[3].present) {
        const auto n = ParseNumber((*args)[3].text);
        if (!n || (*n != 0 && *n != 2)) return a.cme(kCmeNotSupported);
        act = *n;
    }
    // If the card cannot be started, the answer is no service and no worker thread is launched.
    if (!velk_sim::NetcardStarted() && Velk_NetcardStart() != VELK_OK) return a.cme(kCmeNoService);
    choose(s, plmn, act, a);
}

// Context ids run from 1 to 10. A Set with only a cid deletes that context. The type is restricted
// to three values and the APN to 99 bytes. Only cid 1 is also passed to the library's modem
// parameters.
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

// The read derives attach from registration; a Set of 0 or 1 is accepted without changing
// anything.
void cgatt(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CGATT: (0-1)");
    if (c.kind == Kind::Read) {
        const int stat = readNetwork(s.card()).stat;
        return a.line(std::string("+CGATT: ") + (stat == 1 || stat == 5 ? "1" : "0"));
    }
    if (c.kind != Kind::Set || (c.args != "0" && c.args != "1")) return a.cme(kCmeBadParameter);
}

// The read lists every defined context as inactive.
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

// The tail is what lies between "*99" and "#"; example: "*99***3#" gives "***3", so cid 3. A cid
// must be defined, or be 1. Without registration the dial ends in NO CARRIER; otherwise it answers
// CONNECT.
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

// Compares the reading with the last report. Example: last stat 1 on network A and now stat 1 on
// B. report(searching) first sends stat 2 and records stat 2 with network B; since 1 differs from
// 2, the new registration is then reported as well.
void AtCard::networkChanged() {
    const Reading r = readNetwork(*this);
    const auto registered = [](int stat) { return stat == 1 || stat == 5; };
    if (registered(r.stat) && registered(lastRegistration) && r.plmn != lastNetwork) {
        // Moved to another network (a manual choice): a card re-registers,
        // searching in between, and the TE reads the operator anew.
        Reading searching = r;
        searching.stat = 2;
        report(searching, true);
    }
    if (r.stat != lastRegistration || r.plmn != lastNetwork) report(r);
}

// The reading is recorded before any line is sent, so later calls compare against it. A session
// gets only the reports whose mode it has set to something other than 0.
void AtCard::report(const Reading& r, bool lasting) {
    lastRegistration = r.stat;
    lastNetwork = r.plmn;
    for (AtSession* s : sessions_) {
        const Settings& st = s->settings();
        if (st.creg) s->unsolicited(registrationLine("+CREG", st.creg, r, false), {}, lasting);
        if (st.cgreg) s->unsolicited(registrationLine("+CGREG", st.cgreg, r, false), {}, lasting);
    }
}

// Assigning by name replaces any handler another Add function set earlier under the same name.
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
