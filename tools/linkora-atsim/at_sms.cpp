// Short messages in PDU mode (TS 27.005): message service, storages, new
// message indications, listing, reading, writing, deleting and sending.
#include <QString>

#include <cstring>
#include <ctime>

#include "platform/codepage.h"
#include "tools/linkora-atsim/at_card.h"
#include "tools/linkora-atsim/at_control.h"
#include "velkdev/pdu/sms_pdu.h"
#include "velkdev/sim/control.h"
#include "velkdev/sim/control_sms.h"

namespace atsim {
namespace {

using Kind = AtCommand::Kind;

const char* kMemNames[] = {"SM", "ME"};

std::optional<std::uint8_t> memCode(const std::string& name) {
    for (std::uint8_t i = 0; i < 2; ++i)
        if (name == kMemNames[i]) return i;
    return std::nullopt;
}

// The SIM's store is there only once the SIM has loaded it.
bool storeReady(std::uint8_t storage, Answer& a) {
    if (storage == 0 && Velk_TestSimState() != VELK_OK) {
        std::uint8_t pin = VELK_PIN_READY;
        const VELK_RESULT r = Velk_GetPinState(&pin);
        a.cms(r == VELK_E_SIM_UNUSABLE || r == VELK_E_NO_CARD ? kCmsSimNotInserted
              : pin == VELK_PIN_READY                          ? kCmsSimBusy
                                                               : kCmsSimPin);
        return false;
    }
    return true;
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

// The store +CPMS names in place i: read/delete, write/send, receive.
std::uint8_t& memOf(AtSession& s, std::size_t i) { return i < 2 ? s.settings().mem[i] : s.card().receiveStore; }

void cpms(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CPMS: (\"SM\",\"ME\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")");
    for (std::size_t i = 0; i < 3; ++i)
        if (!storeReady(memOf(s, i), a)) return;
    if (c.kind == Kind::Read) {
        std::string line = "+CPMS: ";
        for (std::size_t i = 0; i < 3; ++i) line += (i ? "," : "") + memUsage(memOf(s, i));
        return a.line(line);
    }
    if (c.kind != Kind::Set) return a.fail();
    const auto args = SplitArgs(c.args);
    if (!args || args->empty() || args->size() > 3) return a.cms(kCmsNotSupported);
    std::uint8_t chosen[3] = {memOf(s, 0), memOf(s, 1), memOf(s, 2)};
    for (std::size_t i = 0; i < args->size(); ++i) {
        if (!(*args)[i].present) continue;
        const auto code = memCode((*args)[i].text);
        if (!code) return a.cms(kCmsNotSupported);
        if (!storeReady(*code, a)) return;
        chosen[i] = *code;
    }
    std::string line = "+CPMS: ";
    for (std::size_t i = 0; i < 3; ++i) {
        memOf(s, i) = chosen[i];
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


// --- Records and PDUs ------------------------------------------------------

using Record = _VELK_MESSAGE_RECORD;

// AT <stat> (27.005 3.1) and the library's status codes.
struct StatPair {
    int at;
    std::uint8_t status;
};
constexpr StatPair kStats[] = {{0, 2}, {1, 1}, {2, 4}, {3, 3}};
constexpr int kStatAll = 4;

int atStat(std::uint8_t status) {
    for (const StatPair& p : kStats)
        if (p.status == status) return p.at;
    return 1;
}

std::uint8_t velkStatus(int at) {
    for (const StatPair& p : kStats)
        if (p.at == at) return p.status;
    return 4;
}

std::u16string fieldText(const char* field, std::size_t width) {
    return codepage::ToQString(field, codepage::FieldLength(field, width)).toStdU16String();
}

std::string plain(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

bool isNumber(const std::string& s) {
    if (s.empty()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '*' || s[i] == '#' || (s[i] == '+' && i == 0)))
            return false;
    return true;
}

pdu::Address addressOf(const char* field, std::size_t width) {
    const std::string text = plain(fieldText(field, width));
    return pdu::Address{text, !isNumber(text)};
}

int localZoneQuarters() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return static_cast<int>(tm.tm_gmtoff / 900);
}

pdu::Timestamp timestampOf(const std::uint16_t words[7]) {
    if (words[0] == 0) {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, localZoneQuarters()};
    }
    return {words[0], words[1], words[2], words[3], words[4], words[5], localZoneQuarters()};
}

pdu::UserData userDataOf(const Record& r) {
    pdu::UserData ud;
    ud.text = fieldText(reinterpret_cast<const char*>(r.body), sizeof r.body);
    ud.coding = pdu::ToSeptets(ud.text) ? pdu::Coding::Gsm7 : pdu::Coding::Ucs2;
    if (r.concatenated && r.total > 0 && r.partNumber > 0)
        ud.concat = pdu::Concat{r.reference, r.total, r.partNumber, r.reference > 0xFF};
    return ud;
}

// A stored record as the PDU a card lists: a DELIVER for a received
// message (class 0 when it came so), a SUBMIT for one stored to be sent.
pdu::Bytes pduOf(const Record& r, bool class0 = false) {
    const pdu::Address smsc = addressOf(r.serviceCentre, sizeof r.serviceCentre);
    if (r.status == 1 || r.status == 2) {
        pdu::Deliver d;
        if (!smsc.number.empty()) d.smsc = smsc;
        d.originator = addressOf(r.sender, sizeof r.sender);
        d.protocolId = static_cast<std::uint8_t>(r.replaceType);
        d.serviceCentreTime = timestampOf(r.receivedTime);
        d.userData = userDataOf(r);
        if (class0) d.userData.messageClass = 0;
        return pdu::Encode(d);
    }
    pdu::Submit m;
    m.destination = addressOf(r.recipient, sizeof r.recipient);
    m.protocolId = static_cast<std::uint8_t>(r.replaceType);
    m.userData = userDataOf(r);
    return pdu::Encode(m);
}

void putText(char* field, std::size_t width, const std::string& text) { codepage::CopyText(field, width, text.c_str()); }

// The user data as a record keeps it: code-page text (coding 4, the text
// form the library stores whatever the air coding was).
bool putBody(Record& r, const pdu::UserData& ud) {
    std::u16string text = ud.text;
    if (ud.coding == pdu::Coding::Data8) text.assign(ud.data.begin(), ud.data.end());
    const QByteArray bytes = codepage::FromQString(QString::fromStdU16String(text));
    if (static_cast<std::size_t>(bytes.size()) > 255) return false;
    std::memcpy(r.body, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    r.bodyLength = static_cast<std::uint8_t>(bytes.size());
    r.coding = VELK_CODING_UCS2;
    if (ud.concat) {
        r.concatenated = 1;
        r.reference = ud.concat->reference;
        r.total = ud.concat->total;
        r.partNumber = ud.concat->part;
    }
    return true;
}

void nowWords(std::uint16_t words[7]) {
    const pdu::Timestamp t = timestampOf(words);  // words[0] is 0: now
    const int v[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    for (int i = 0; i < 6; ++i) words[i] = static_cast<std::uint16_t>(v[i]);
}

// A record from a PDU the TE wrote or sent; false for one the card cannot keep.
bool recordOf(const pdu::Message& m, std::uint8_t storage, std::uint8_t status, Record& r) {
    r = Record{};
    r.cbSize = sizeof r;
    r.storage = storage;
    r.status = status;
    if (const auto* s = std::get_if<pdu::Submit>(&m)) {
        if (s->destination.alphanumeric || s->destination.number.empty()) return false;
        putText(r.recipient, sizeof r.recipient, s->destination.number);
        if (s->smsc) putText(r.serviceCentre, sizeof r.serviceCentre, s->smsc->number);
        r.replaceType = s->protocolId >= 0x41 && s->protocolId <= 0x47 ? s->protocolId : 0;
        nowWords(r.sentTime);
        return putBody(r, s->userData);
    }
    if (const auto* d = std::get_if<pdu::Deliver>(&m)) {
        putText(r.sender, sizeof r.sender, d->originator.number);
        if (d->smsc) putText(r.serviceCentre, sizeof r.serviceCentre, d->smsc->number);
        const pdu::Timestamp& t = d->serviceCentreTime;
        const int v[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
        for (int i = 0; i < 6; ++i) r.receivedTime[i] = static_cast<std::uint16_t>(v[i]);
        return putBody(r, d->userData);
    }
    return false;
}

// --- Commands --------------------------------------------------------------

std::optional<std::vector<AtArg>> numbers(const AtCommand& c, std::size_t min, std::size_t max,
                                         std::vector<int>& values) {
    auto args = SplitArgs(c.args);
    if (!args || args->size() < min || args->size() > max) return std::nullopt;
    for (const AtArg& arg : *args) {
        if (!arg.present) {
            values.push_back(-1);
            continue;
        }
        const auto n = ParseNumber(arg.text);
        if (!n) return std::nullopt;
        values.push_back(*n);
    }
    return args;
}

void listOne(AtSession& s, Answer& a, const char* prefix, const std::string& head, const Record& r) {
    const pdu::Bytes b = pduOf(r, s.card().isClass0(r));
    a.line(std::string(prefix) + head + std::to_string(pdu::TpduLength(b)));
    a.lines.back() += "\r\n" + pdu::ToHex(b);
}

void cmgl(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CMGL: (0-4)");
    int stat = 0;  // REC UNREAD when not given
    if (c.kind == Kind::Set) {
        const auto n = ParseNumber(c.args);
        if (!n || *n > kStatAll) return a.cms(kCmsNotSupported);
        stat = *n;
    } else if (c.kind != Kind::Action) {
        return a.fail();
    }
    const std::uint8_t storage = s.settings().mem[0];
    if (!storeReady(storage, a)) return;
    if (VELK_RESULT r = Velk_LoadMessages(storage); r != VELK_OK && r != VELK_E_NO_ENTRY) return a.cms(CmsFor(r));
    std::vector<Record> found;
    Record rec{};
    rec.storage = storage;
    for (VELK_RESULT r = Velk_GetFirstMessage(0, &rec); r == VELK_OK; r = Velk_GetNextMessage(&rec)) {
        if (stat == kStatAll || atStat(rec.status) == stat) found.push_back(rec);
        rec = Record{};
        rec.storage = storage;
    }
    for (const Record& r : found) {
        listOne(s, a, "+CMGL: ", std::to_string(r.index) + "," + std::to_string(atStat(r.status)) + ",,", r);
        // Listing a received message reads it.
        if (r.status == 2) Velk_SetMessageStatus(r.index, 1, storage);
    }
}

// The message at index text of storage; false with the answer set when none.
bool readStored(std::uint8_t storage, const std::string& indexText, Record& r, Answer& a) {
    const auto index = ParseNumber(indexText);
    if (!index || *index > 0xFFFF) {
        a.cms(kCmsBadIndex);
        return false;
    }
    if (!storeReady(storage, a)) return false;
    r = Record{};
    r.index = static_cast<std::uint16_t>(*index);
    r.storage = storage;
    if (VELK_RESULT res = Velk_GetMessage(*index, &r)) {
        a.cms(res == VELK_E_NO_ENTRY ? kCmsBadIndex : CmsFor(res));
        return false;
    }
    return true;
}

void cmgr(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return;
    if (c.kind != Kind::Set) return a.fail();
    const std::uint8_t storage = s.settings().mem[0];
    Record r;
    if (!readStored(storage, c.args, r, a)) return;
    listOne(s, a, "+CMGR: ", std::to_string(atStat(r.status)) + ",,", r);
    if (r.status == 2) Velk_SetMessageStatus(r.index, 1, storage);
}

// +CMGD=index[,flag]: flag 1 read, 2 read and sent, 3 and unsent too, 4 all.
void cmgd(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CMGD: (1-500),(0-4)");
    if (c.kind != Kind::Set) return a.fail();
    std::vector<int> v;
    if (!numbers(c, 1, 2, v) || v[0] < 0 || (v.size() == 2 && v[1] > 4)) return a.cms(kCmsNotSupported);
    const int flag = v.size() == 2 && v[1] >= 0 ? v[1] : 0;
    const std::uint8_t storage = s.settings().mem[0];
    if (!storeReady(storage, a)) return;
    if (flag == 0) {
        if (VELK_RESULT r = Velk_DeleteMessage(static_cast<std::uint16_t>(v[0]), storage))
            return a.cms(r == VELK_E_NO_ENTRY ? kCmsBadIndex : CmsFor(r));
        return;
    }
    static constexpr std::uint8_t kDeletedBy[5] = {0, 0b0001, 0b0101, 0b1101, 0b1111};  // bits: 1 read, 2 unread, 3 sent, 4 unsent
    Velk_LoadMessages(storage);
    std::vector<std::uint16_t> doomed;
    Record rec{};
    rec.storage = storage;
    for (VELK_RESULT r = Velk_GetFirstMessage(0, &rec); r == VELK_OK; r = Velk_GetNextMessage(&rec)) {
        if (rec.status >= 1 && rec.status <= 4 && (kDeletedBy[flag] >> (rec.status - 1) & 1)) doomed.push_back(rec.index);
        rec = Record{};
        rec.storage = storage;
    }
    for (std::uint16_t index : doomed) Velk_DeleteMessage(index, storage);
}

void cmgw(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return;
    if (c.kind != Kind::Set) return a.fail();
    std::vector<int> v;
    if (!numbers(c, 1, 2, v) || v[0] < 1 || v[0] > 164 || (v.size() == 2 && v[1] > 3)) return a.cms(kCmsNotSupported);
    const int stat = v.size() == 2 && v[1] >= 0 ? v[1] : 2;
    const std::uint8_t storage = s.settings().mem[1];
    if (!storeReady(storage, a)) return;
    s.expectPdu(v[0], [stat, storage](AtSession& session, const std::string& hex, Answer& ans) {
        const auto dir = stat <= 1 ? pdu::Direction::FromNetwork : pdu::Direction::ToNetwork;
        const pdu::Decoded d = pdu::Decode(*pdu::FromHex(hex), dir);
        Record r;
        if (!d.message || !recordOf(*d.message, storage, velkStatus(stat), r)) return ans.cms(kCmsBadPdu);
        const auto* submit = std::get_if<pdu::Submit>(&*d.message);
        if (VELK_RESULT res = Velk_SaveMessage(&r)) return ans.cms(res == VELK_E_FULL ? kCmsMemoryFull : CmsFor(res));
        session.card().rememberReportRequest(storage, r.index, submit && submit->statusReportRequest);
        ans.line("+CMGW: " + std::to_string(r.index));
    });
    a.final = Final::Prompt;
}

// Hands a record to the network; the message reference, or the error.
void sendRecord(AtSession& s, Record& r, bool reportRequested, const std::string& hexPdu, const char* prefix,
                Answer& a) {
    _VELK_SMS_CONFIG config = velk_sim::GetSmsConfig();
    if (config.statusReport != (reportRequested ? 1 : 0)) {
        config.statusReport = reportRequested ? 1 : 0;
        Velk_SetSmsConfig(config);
    }
    r.cbSize = sizeof r;
    if (VELK_RESULT res = Velk_SendMessage(&r)) {
        if (res == VELK_E_FAILED) return a.cms(kCmsUnknown);
        return a.cms(CmsFor(res));
    }
    AtCard& card = s.card();
    const int mr = card.nextMessageReference();
    card.sentPdus().push_back(hexPdu);
    if (reportRequested) card.expectReport(r.recipient, mr);
    a.line(std::string(prefix) + std::to_string(mr));
}

void cmgs(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return;
    if (c.kind != Kind::Set) return a.fail();
    const auto length = ParseNumber(c.args);
    if (!length || *length < 1 || *length > 164) return a.cms(kCmsNotSupported);
    s.expectPdu(*length, [](AtSession& session, const std::string& hex, Answer& ans) {
        const pdu::Decoded d = pdu::Decode(*pdu::FromHex(hex), pdu::Direction::ToNetwork);
        Record r;
        if (!d.message || !recordOf(*d.message, 2, 3, r)) return ans.cms(kCmsBadPdu);
        sendRecord(session, r, std::get<pdu::Submit>(*d.message).statusReportRequest, hex, "+CMGS: ", ans);
    });
    a.final = Final::Prompt;
}

void cmss(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return;
    if (c.kind != Kind::Set) return a.fail();
    const auto args = SplitArgs(c.args);
    if (!args || args->empty() || args->size() > 3) return a.cms(kCmsNotSupported);
    const std::uint8_t storage = s.settings().mem[1];
    Record r;
    if (!readStored(storage, (*args)[0].text, r, a)) return;
    if (args->size() >= 2 && (*args)[1].present) {
        if (!isNumber((*args)[1].text)) return a.cms(kCmsNotSupported);
        putText(r.recipient, sizeof r.recipient, (*args)[1].text);
    }
    const std::string hex = pdu::ToHex(pduOf(r));
    const bool report = s.card().reportRequested(storage, r.index);
    Record out = r;
    out.status = 3;
    putBody(out, userDataOf(r));
    sendRecord(s, out, report, hex, "+CMSS: ", a);
    if (!a.failed() && r.status == 4) {
        // Sent from storage: the stored copy now counts as sent.
        r.cbSize = sizeof r;
        Velk_DeleteMessage(r.index, storage);
        r.status = 3;
        putBody(r, userDataOf(r));
        Velk_SaveMessage(&r);
    }
}

void csca(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return;
    if (c.kind == Kind::Read) {
        char number[34] = {};
        if (VELK_RESULT r = Velk_GetSmsCenter(number)) return a.cms(CmsFor(r));
        const std::string n = number;
        return a.line("+CSCA: " + Quote(s.encodeText(std::u16string(n.begin(), n.end()))) + "," +
                      std::to_string(!n.empty() && n[0] == '+' ? 145 : 129));
    }
    if (c.kind != Kind::Set) return a.fail();
    const auto args = SplitArgs(c.args);
    if (!args || args->empty() || args->size() > 2) return a.cms(kCmsNotSupported);
    bool ok = true;
    const std::string number = plain(s.decodeText((*args)[0].text, &ok));
    if (!ok || !isNumber(number) || number.size() > 20) return a.cms(kCmsNotSupported);
    if (VELK_RESULT r = Velk_SetSmsCenter(number.c_str())) a.cms(CmsFor(r));
}

void cnma(AtSession&, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Read) a.fail();
}

// The status a report carries (TS 23.040 9.2.3.15): delivered, or a
// permanent failure for a message the network could not deliver.
constexpr std::uint8_t kDelivered = 0x00, kUndeliverable = 0x41;

}  // namespace

void AtCard::smsArrived(std::uint8_t storage, std::uint32_t index) {
    if (storage > 1) return;
    broadcast([&](AtSession& s) {
        const bool indicate = s.settings().cnmi[1] == 1;
        return std::pair<std::string, std::string>(
            indicate ? "+CMTI: " + Quote(kMemNames[storage]) + "," + std::to_string(index) : std::string(), {});
    });
}

void AtCard::smsReport(std::uint8_t status, const std::string& number, const std::string& time) {
    pdu::StatusReport r;
    char centre[34] = {};
    if (Velk_GetSmsCenter(centre) == VELK_OK && centre[0]) r.smsc = pdu::Address{centre};
    const int mr = takeReport(number);
    r.reference = static_cast<std::uint8_t>(mr < 0 ? 0 : mr);
    r.recipient = pdu::Address{number, !isNumber(number)};
    std::uint16_t now[7] = {};
    r.serviceCentreTime = r.dischargeTime = timestampOf(now);
    r.status = status == 0 ? kDelivered : kUndeliverable;
    const pdu::Bytes b = pdu::Encode(r);
    broadcast([&](AtSession& s) {
        const bool route = s.settings().cnmi[3] == 1;
        return std::pair<std::string, std::string>(
            route ? "+CDS: " + std::to_string(pdu::TpduLength(b)) : std::string(), pdu::ToHex(b));
    });
    (void)time;
}

namespace {

// The message as the simulated card takes it from its network.
velk_sim::IncomingSms incomingOf(const pdu::Deliver& m) {
    const auto toText = [](const std::u16string& t) { return codepage::FromQString(QString::fromStdU16String(t)).toStdString(); };
    velk_sim::IncomingSms sms;
    sms.sender = m.originator.number;
    sms.text = toText(m.userData.coding == pdu::Coding::Data8
                          ? std::u16string(m.userData.data.begin(), m.userData.data.end())
                          : m.userData.text);
    sms.serviceCentre = m.smsc ? m.smsc->number : std::string();
    sms.replaceType = m.protocolId >= 0x41 && m.protocolId <= 0x47 ? m.protocolId : 0;
    if (m.userData.concat) {
        sms.reference = m.userData.concat->reference;
        sms.total = m.userData.concat->total;
        sms.part = m.userData.concat->part;
    }
    const pdu::Timestamp& t = m.serviceCentreTime;
    sms.time = {static_cast<std::uint16_t>(t.year), static_cast<std::uint16_t>(t.month), static_cast<std::uint16_t>(t.day),
                static_cast<std::uint16_t>(t.hour), static_cast<std::uint16_t>(t.minute), static_cast<std::uint16_t>(t.second)};
    return sms;
}

// A DELIVER from the network: stored in storage and indicated by +CMTI
// (the simulated card's new-message callback); its index, or -1. A class-0
// message the card has no room for still reaches the TE, directly as +CMT.
int arrive(AtCard& card, std::uint8_t storage, const pdu::Deliver& m) {
    const int index = velk_sim::DeliverSms(storage, incomingOf(m));
    if (m.userData.messageClass != 0) return index;
    if (index >= 0) {
        card.rememberClass0(storage, index);
        return index;
    }
    const pdu::Bytes b = pdu::Encode(m);
    card.broadcast([&](AtSession& s) {
        const bool route = s.settings().cnmi[1] >= 1;
        return std::pair<std::string, std::string>(
            route ? "+CMT: ," + std::to_string(pdu::TpduLength(b)) : std::string(), pdu::ToHex(b));
    });
    return -1;
}

// What makes a stored message the one remembered: a later message at the
// same index is another one.
std::string fingerprint(const Record& r) {
    return std::string(r.sender, codepage::FieldLength(r.sender, sizeof r.sender)) + '\0' +
           std::string(reinterpret_cast<const char*>(r.receivedTime), sizeof r.receivedTime) +
           std::string(reinterpret_cast<const char*>(r.body), std::min<std::size_t>(r.bodyLength, sizeof r.body));
}

}  // namespace

void AtCard::rememberClass0(std::uint8_t storage, int index) {
    Record r{};
    r.storage = storage;
    r.index = static_cast<std::uint16_t>(index);
    if (Velk_GetMessage(static_cast<std::uint32_t>(index), &r) == VELK_OK) class0_[{storage, index}] = fingerprint(r);
}

bool AtCard::isClass0(const Record& r) const {
    auto it = class0_.find({r.storage, r.index});
    return it != class0_.end() && it->second == fingerprint(r);
}

// A class-0 message of the simulated card's own network (its control's
// "deliver --class0"): into the receive store like any other.
void AtCard::smsClass0(const std::string& sender, const std::string& text) {
    pdu::Deliver d;
    char centre[34] = {};
    if (Velk_GetSmsCenter(centre) == VELK_OK && centre[0]) d.smsc = pdu::Address{centre};
    const std::u16string from = codepage::ToQString(sender.c_str()).toStdU16String();
    d.originator = pdu::Address{plain(from), !isNumber(plain(from))};
    std::uint16_t now[7] = {};
    d.serviceCentreTime = timestampOf(now);
    d.userData.text = codepage::ToQString(text.c_str()).toStdU16String();
    d.userData.coding = pdu::ToSeptets(d.userData.text) ? pdu::Coding::Gsm7 : pdu::Coding::Ucs2;
    d.userData.messageClass = 0;
    arrive(*this, receiveStore, d);
}

// deliver-pdu HEX [sim|card]: a DELIVER from the network, stored in the
// named store (else the receive store +CPMS chose) and indicated.
ControlReply DeliverPdu(AtCard& card, const std::vector<std::string>& w) {
    if (w.size() < 2 || w.size() > 3) return {false, "deliver-pdu takes HEX [sim|card]"};
    const auto bytes = pdu::FromHex(w[1]);
    if (!bytes) return {false, "not hex"};
    const pdu::Decoded d = pdu::Decode(*bytes, pdu::Direction::FromNetwork);
    const auto* m = d.message ? std::get_if<pdu::Deliver>(&*d.message) : nullptr;
    if (!m) return {false, d.error.empty() ? "not a DELIVER" : d.error};
    if (w.size() == 3 && w[2] != "card" && w[2] != "sim") return {false, "store sim or card"};
    const std::uint8_t storage = w.size() == 3 ? (w[2] == "card" ? 1 : 0) : card.receiveStore;
    const int index = arrive(card, storage, *m);
    if (index >= 0) return {true, "stored in " + std::string(kMemNames[storage]) + " at " + std::to_string(index)};
    if (m->userData.messageClass == 0) return {true, "class 0 message handed to the TE directly (no room to store it)"};
    return {false, "the store is full or not ready"};
}

void AddSmsCommands(CommandTable& t) {
    t["+CSMS"] = csms;
    t["+CPMS"] = cpms;
    t["+CMGF"] = cmgf;
    t["+CNMI"] = cnmi;
    t["+CMGL"] = cmgl;
    t["+CMGR"] = cmgr;
    t["+CMGD"] = cmgd;
    t["+CMGW"] = cmgw;
    t["+CMGS"] = cmgs;
    t["+CMSS"] = cmss;
    t["+CSCA"] = csca;
    t["+CNMA"] = cnma;
}

}  // namespace atsim
