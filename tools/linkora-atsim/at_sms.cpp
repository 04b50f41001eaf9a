// Short messages in PDU mode (TS 27.005): message service, storages, new
// message indications, listing, reading, writing, deleting and sending.
#include "tools/linkora-atsim/at_card.h"
#include "tools/linkora-atsim/at_control.h"

namespace atsim {
namespace {

using Kind = AtCommand::Kind;

const char* kMemNames[] = {"SM", "ME"};

std::optional<std::uint8_t> memCode(const std::string& name) {
    for (std::uint8_t i = 0; i < 2; ++i)
        if (name == kMemNames[i]) return i;
    return std::nullopt;
}

// Used and total of a storage, "SM",n,m.
std::string memUsage(std::uint8_t storage) {
    _VELK_FIELD_SIZES sizes{};
    sizes.cbSize = sizeof sizes;
    sizes.storage = storage;
    Velk_GetFieldSizes(&sizes);
    int used = 0;
    if (Velk_LoadMessages(storage) == VELK_OK) {
        _VELK_MESSAGE_RECORD rec{};
        rec.storage = storage;
        for (VELK_RESULT r = Velk_GetFirstMessage(0, &rec); r == VELK_OK; r = Velk_GetNextMessage(&rec)) {
            ++used;
            rec = _VELK_MESSAGE_RECORD{};
            rec.storage = storage;
        }
    }
    return Quote(kMemNames[storage]) + "," + std::to_string(used) + "," + std::to_string(sizes.messageCapacity);
}

void csms(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CSMS: (0)");
    if (c.kind == Kind::Read) return a.line("+CSMS: 0,1,1,1");
    if (c.kind != Kind::Set || c.args != "0") return a.cms(kCmsNotSupported);
    a.line("+CSMS: 1,1,1");
}

void cpms(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CPMS: (\"SM\",\"ME\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")");
    std::uint8_t pin = 0;
    if (VELK_RESULT r = Velk_GetPinState(&pin)) return a.cms(CmsFor(r));
    if (pin != VELK_PIN_READY) return a.cms(kCmsSimPin);
    Settings& st = s.settings();
    if (c.kind == Kind::Read) {
        std::string line = "+CPMS: ";
        for (int i = 0; i < 3; ++i) line += (i ? "," : "") + memUsage(st.mem[i]);
        return a.line(line);
    }
    if (c.kind != Kind::Set) return a.fail();
    const auto args = SplitArgs(c.args);
    if (!args || args->empty() || args->size() > 3) return a.cms(kCmsNotSupported);
    std::uint8_t chosen[3] = {st.mem[0], st.mem[1], st.mem[2]};
    for (std::size_t i = 0; i < args->size(); ++i) {
        if (!(*args)[i].present) continue;
        const auto code = memCode((*args)[i].text);
        if (!code) return a.cms(kCmsNotSupported);
        chosen[i] = *code;
    }
    std::string line = "+CPMS: ";
    for (int i = 0; i < 3; ++i) {
        st.mem[i] = chosen[i];
        const std::string u = memUsage(chosen[i]);
        line += (i ? "," : "") + u.substr(u.find(',') + 1);
    }
    a.line(line);
}

// PDU mode only: the card has no text mode.
void cmgf(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CMGF: (0)");
    if (c.kind == Kind::Read) return a.line("+CMGF: 0");
    if (c.kind != Kind::Set || c.args != "0") a.cms(kCmsNotSupported);
}

void cnmi(AtSession& s, const AtCommand& c, Answer& a) {
    int* v = s.settings().cnmi;
    if (c.kind == Kind::Test) return a.line("+CNMI: (0-2),(0-3),(0,2),(0-2),(0,1)");
    if (c.kind == Kind::Read) {
        return a.line("+CNMI: " + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "," +
                      std::to_string(v[3]) + "," + std::to_string(v[4]));
    }
    if (c.kind != Kind::Set) return a.fail();
    const auto args = SplitArgs(c.args);
    constexpr int kMax[5] = {2, 3, 2, 2, 1};
    if (!args || args->empty() || args->size() > 5) return a.cms(kCmsNotSupported);
    int next[5] = {v[0], v[1], v[2], v[3], v[4]};
    for (std::size_t i = 0; i < args->size(); ++i) {
        if (!(*args)[i].present) continue;
        const auto n = ParseNumber((*args)[i].text);
        if (!n || *n > kMax[i]) return a.cms(kCmsNotSupported);
        next[i] = *n;
    }
    std::copy(next, next + 5, v);
}

}  // namespace

void AtCard::smsArrived(std::uint8_t storage, std::uint32_t index) {
    if (storage > 1) return;
    broadcast([&](AtSession& s) {
        const bool indicate = s.settings().cnmi[1] == 1;
        return std::pair<std::string, std::string>(
            indicate ? "+CMTI: " + Quote(kMemNames[storage]) + "," + std::to_string(index) : std::string(), {});
    });
}

void AtCard::smsReport(std::uint8_t, const std::string&, const std::string&) {}
void AtCard::smsClass0(const std::string&, const std::string&) {}

ControlReply DeliverPdu(AtCard&, const std::vector<std::string>&) { return {false, "not yet"}; }

void AddSmsCommands(CommandTable& t) {
    t["+CSMS"] = csms;
    t["+CPMS"] = cpms;
    t["+CMGF"] = cmgf;
    t["+CNMI"] = cnmi;
}

}  // namespace atsim
