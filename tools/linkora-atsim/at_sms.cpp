// Short messages in PDU mode (TS 27.005): message service, storages,
// listing, reading, writing, deleting and sending (arrivals and reports:
// at_sms_arrival.cpp).
#include <QString>

#include <cstring>
#include <ctime>

#include "platform/codepage.h"
#include "tools/linkora-atsim/at_card.h"
#include "tools/linkora-atsim/at_sms_records.h"
#include "velkdev/pdu/sms_pdu.h"
#include "velkdev/sim/control.h"
#include "velkdev/sim/control_sms.h"

namespace atsim {
namespace {

using Kind = AtCommand::Kind;


// Tries codes 0 and 1 against MemName with an exact string match, so "SM" gives 0 and "ME" gives
// 1; any other spelling, lowercase included, gives nullopt.
std::optional<std::uint8_t> memCode(const std::string& name) {
    for (std::uint8_t i = 0; i < 2; ++i)
        if (name == MemName(i)) return i;
    return std::nullopt;
}

// The SIM's store is there only once the SIM has loaded it.
bool storeReady(std::uint8_t storage, Answer& a) {
    // Only storage 0 is gated; storage 1 always passes. When the SIM test fails, the PIN state
    // picks the error: an unusable or missing card gives SIM not inserted, a PIN that reads ready
    // gives SIM busy, and anything else gives SIM PIN required.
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
    // sizes starts zeroed and the call's result is not checked, so the capacity reads 0 if nothing
    // is filled in.
    _VELK_FIELD_SIZES sizes{};
    sizes.cbSize = sizeof sizes;
    sizes.storage = storage;
    Velk_GetFieldSizes(&sizes);
    int used = 0;
    // Used is counted by walking every record, and stays 0 if loading fails. Each step resets rec
    // and restores its storage, so the next call starts from a clean record of the same store.
    if (Velk_LoadMessages(storage) == VELK_OK) {
        _VELK_MESSAGE_RECORD rec{};
        rec.storage = storage;
        for (VELK_RESULT r = Velk_GetFirstMessage(0, &rec); r == VELK_OK; r = Velk_GetNextMessage(&rec)) {
            ++used;
            rec = _VELK_MESSAGE_RECORD{};
            rec.storage = storage;
        }
    }
    // For example, 3 messages in a SIM with room for 20 gives the quoted name followed by ,3,20.
    return Quote(MemName(storage)) + "," + std::to_string(used) + "," + std::to_string(sizes.messageCapacity);
}

// Only message service 0 is offered, and setting it reports MT, MO and broadcast support as 1,1,1.
void csms(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CSMS: (0)");
    if (c.kind == Kind::Read) return a.line("+CSMS: 0,1,1,1");
    // The argument is compared as raw text, so "00" or " 0" is refused.
    if (c.kind != Kind::Set || c.args != "0") return a.cms(kCmsNotSupported);
    a.line("+CSMS: 1,1,1");
}

// The store +CPMS names in place i: read/delete, write/send, receive.
std::uint8_t& memOf(AtSession& s, std::size_t i) { return i < 2 ? s.settings().mem[i] : s.card().receiveStore; }

// Every change is staged in chosen and written back only at the end, so a bad or unready name in
// any place leaves all three stores as they were. Omitted places keep their current store.
void cpms(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CPMS: (\"SM\",\"ME\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")");
    // This checks the current stores, so while the SIM is not ready, a Set that would move every
    // place off SM is still refused if any place is SM now.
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
        // The Set reply drops the store names: a usage of "SM",3,20 contributes 3,20.
        line += (i ? "," : "") + u.substr(u.find(',') + 1);
    }
    a.line(line);
}

// PDU mode only: the card has no text mode.
void cmgf(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return a.line("+CMGF: (0)");
    if (c.kind == Kind::Read) return a.line("+CMGF: 0");
    // Set with exactly "0" adds no line and no error.
    if (c.kind != Kind::Set || c.args != "0") a.cms(kCmsNotSupported);
}

// v points into the session's settings and is read by at_sms_arrival.cpp: place 1 routes +CMTI and
// +CMT, and place 3 routes +CDS. Values are staged in next and copied at the end, so AT+CNMI=2,9
// changes nothing, while AT+CNMI=2,1 changes only the first two places.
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


// --- Commands --------------------------------------------------------------

std::optional<std::vector<AtArg>> numbers(const AtCommand& c, std::size_t min, std::size_t max,
                                         std::vector<int>& values) {
    // Absent arguments are recorded as -1 so positions stay aligned with the arguments. Values are
    // appended, so callers pass an empty vector. A missing, out-of-range or non-numeric argument
    // gives nullopt.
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

// The header and the hex PDU go into one answer entry joined by CRLF, so each listed message stays
// as one unit. Whether the PDU is marked class 0 comes from what the card remembered for this
// record.
void listOne(AtSession& s, Answer& a, const char* prefix, const std::string& head, const Record& r) {
    const pdu::Bytes b = PduOf(r, s.card().isClass0(r));
    a.line(std::string(prefix) + head + std::to_string(pdu::TpduLength(b)));
    a.lines.back() += "\r\n" + pdu::ToHex(b);
}

// A plain AT+CMGL lists unread messages only, and AT+CMGL=4 lists every message. Messages are read
// from the read/delete store.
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
    // An empty store (no entry) is not an error; it simply lists nothing.
    if (VELK_RESULT r = Velk_LoadMessages(storage); r != VELK_OK && r != VELK_E_NO_ENTRY) return a.cms(CmsFor(r));
    std::vector<Record> found;
    Record rec{};
    rec.storage = storage;
    // Matches are collected first and marked after the walk, so status changes cannot disturb the
    // iteration.
    for (VELK_RESULT r = Velk_GetFirstMessage(0, &rec); r == VELK_OK; r = Velk_GetNextMessage(&rec)) {
        if (stat == kStatAll || AtStat(rec.status) == stat) found.push_back(rec);
        rec = Record{};
        rec.storage = storage;
    }
    for (const Record& r : found) {
        // The head is index,stat followed by an empty alpha field. Library status 2 is REC UNREAD
        // and 1 is REC READ, which follows the kStats table in at_sms_records.cpp.
        listOne(s, a, "+CMGL: ", std::to_string(r.index) + "," + std::to_string(AtStat(r.status)) + ",,", r);
        // Listing a received message reads it.
        if (r.status == 2) Velk_SetMessageStatus(r.index, 1, storage);
    }
}

// The message at index text of storage; false with the answer set when none.
bool readStored(std::uint8_t storage, const std::string& indexText, Record& r, Answer& a) {
    // The record index is 16 bits wide, so larger numbers are refused as a bad index before the
    // store is touched. Any non-zero library result means no message; a missing entry maps to bad
    // index.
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

// The Test form answers with no line. Reading an unread message marks it read afterwards, as
// listing does.
void cmgr(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return;
    if (c.kind != Kind::Set) return a.fail();
    const std::uint8_t storage = s.settings().mem[0];
    Record r;
    if (!readStored(storage, c.args, r, a)) return;
    listOne(s, a, "+CMGR: ", std::to_string(AtStat(r.status)) + ",,", r);
    if (r.status == 2) Velk_SetMessageStatus(r.index, 1, storage);
}

// +CMGD=index[,flag]: flag 1 read, 2 read and sent, 3 and unsent too, 4 all.
void cmgd(AtSession& s, const AtCommand& c, Answer& a) {
    // With flag 0 or no flag, exactly the given index is deleted. With flags 1 to 4, the index
    // must still be present but is ignored, and the whole read/delete store is swept.
    if (c.kind == Kind::Test) return a.line("+CMGD: (1-500),(0-4)");
    if (c.kind != Kind::Set) return a.fail();
    std::vector<int> v;
    if (!numbers(c, 1, 2, v) || v[0] < 0 || (v.size() == 2 && v[1] > 4)) return a.cms(kCmsNotSupported);
    // A trailing empty flag, as in AT+CMGD=3, is recorded as -1 and so counts as 0.
    const int flag = v.size() == 2 && v[1] >= 0 ? v[1] : 0;
    const std::uint8_t storage = s.settings().mem[0];
    if (!storeReady(storage, a)) return;
    if (flag == 0) {
        if (VELK_RESULT r = Velk_DeleteMessage(static_cast<std::uint16_t>(v[0]), storage))
            return a.cms(r == VELK_E_NO_ENTRY ? kCmsBadIndex : CmsFor(r));
        return;
    }
    // Bit status-1 of the mask selects library status status. For example, flag 3 = 0b1101 deletes
    // statuses 1, 3 and 4, and keeps 2.
    static constexpr std::uint8_t kDeletedBy[5] = {0, 0b0001, 0b0101, 0b1101, 0b1111};  // bits: 1 read, 2 unread, 3 sent, 4 unsent
    Velk_LoadMessages(storage);
    // Indices are gathered during the walk and deleted only after it ends.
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

// The length is the TPDU octet count, from 1 to 164. The stat defaults to 2 (STO UNSENT). Stats 0
// and 1 decode the PDU as coming from the network; stats 2 and 3 decode it as going to the
// network. The store and stat are captured now, before the PDU arrives.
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
        // RecordOf refuses alphanumeric or empty destinations, bodies over 255 bytes and other
        // message kinds. All of these answer as a bad PDU.
        if (!d.message || !RecordOf(*d.message, storage, VelkStatus(stat), r)) return ans.cms(kCmsBadPdu);
        const auto* submit = std::get_if<pdu::Submit>(&*d.message);
        if (VELK_RESULT res = Velk_SaveMessage(&r)) return ans.cms(res == VELK_E_FULL ? kCmsMemoryFull : CmsFor(res));
        // The report request is remembered per store and index so a later +CMSS can ask for a
        // report again. A DELIVER has no Submit here, so it records false.
        session.card().rememberReportRequest(storage, r.index, submit && submit->statusReportRequest);
        ans.line("+CMGW: " + std::to_string(r.index));
    });
    // The command ends at the PDU prompt, and its real answer comes from the callback above.
    a.final = Final::Prompt;
}

// Hands a record to the network; the message reference, or the error.
void sendRecord(AtSession& s, Record& r, bool reportRequested, const std::string& hexPdu, const char* prefix,
                Answer& a) {
    // The library's status-report switch is made to match this message, and it is written only
    // when it differs.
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
    // A reference is drawn only after a successful send. expectReport ties the recipient to it, so
    // a later delivery report for that number can carry the same reference.
    const int mr = card.nextMessageReference();
    card.sentPdus().push_back(hexPdu);
    if (reportRequested) card.expectReport(r.recipient, mr);
    a.line(std::string(prefix) + std::to_string(mr));
}

// The PDU is stored as a record with storage code 2 and library status 3, then sent immediately.
void cmgs(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return;
    if (c.kind != Kind::Set) return a.fail();
    const auto length = ParseNumber(c.args);
    if (!length || *length < 1 || *length > 164) return a.cms(kCmsNotSupported);
    s.expectPdu(*length, [](AtSession& session, const std::string& hex, Answer& ans) {
        const pdu::Decoded d = pdu::Decode(*pdu::FromHex(hex), pdu::Direction::ToNetwork);
        Record r;
        if (!d.message || !RecordOf(*d.message, 2, 3, r)) return ans.cms(kCmsBadPdu);
        sendRecord(session, r, std::get<pdu::Submit>(*d.message).statusReportRequest, hex, "+CMGS: ", ans);
    });
    a.final = Final::Prompt;
}

// The stored message comes from the write/send store. A second argument, if numeric, replaces the
// recipient only in this copy; a third argument is accepted but not read.
void cmss(AtSession& s, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Test) return;
    if (c.kind != Kind::Set) return a.fail();
    const auto args = SplitArgs(c.args);
    if (!args || args->empty() || args->size() > 3) return a.cms(kCmsNotSupported);
    const std::uint8_t storage = s.settings().mem[1];
    Record r;
    if (!readStored(storage, (*args)[0].text, r, a)) return;
    if (args->size() >= 2 && (*args)[1].present) {
        if (!IsNumber((*args)[1].text)) return a.cms(kCmsNotSupported);
        PutText(r.recipient, sizeof r.recipient, (*args)[1].text);
    }
    // The recorded hex is built before the status changes, so a received record (status 1 or 2) is
    // recorded as a DELIVER.
    const std::string hex = pdu::ToHex(PduOf(r));
    const bool report = s.card().reportRequested(storage, r.index);
    Record out = r;
    out.status = 3;
    PutBody(out, UserDataOf(r));
    sendRecord(s, out, report, hex, "+CMSS: ", a);
    // Only an unsent stored message (library status 4) is rewritten, and only when the send
    // succeeded. It is deleted and saved again with status 3.
    if (!a.failed() && r.status == 4) {
        // Sent from storage: the stored copy now counts as sent.
        r.cbSize = sizeof r;
        Velk_DeleteMessage(r.index, storage);
        r.status = 3;
        PutBody(r, UserDataOf(r));
        Velk_SaveMessage(&r);
    }
}

// The Test form answers with no line. Read reports type 145 when the number starts with + and 129
// otherwise; the number is widened byte by byte and then encoded in the session's character set.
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
    const std::string number = Plain(s.decodeText((*args)[0].text, &ok));
    // Decoded characters outside ASCII become ? through Plain and then fail IsNumber. At most 20
    // characters are allowed, and a type argument is not read.
    if (!ok || !IsNumber(number) || number.size() > 20) return a.cms(kCmsNotSupported);
    if (VELK_RESULT r = Velk_SetSmsCenter(number.c_str())) a.cms(CmsFor(r));
}

// Every form except Read succeeds with no line.
void cnma(AtSession&, const AtCommand& c, Answer& a) {
    if (c.kind == Kind::Read) a.fail();
}

}  // namespace

// Binds each command name to its handler in the table.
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
