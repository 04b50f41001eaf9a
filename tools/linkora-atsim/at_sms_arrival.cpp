// Messages from the network (TS 27.005 3.4.1): stored in the receive store
// and indicated by +CMTI, class 0 too; delivery reports as +CDS; and the
// control channel's deliver-pdu.
#include <QString>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tools/linkora-atsim/at_card.h"
#include "tools/linkora-atsim/at_control.h"
#include "tools/linkora-atsim/at_sms_records.h"
#include "velkdev/pdu/sms_pdu.h"
#include "velkdev/sim/control_sms.h"

namespace atsim {
namespace {

// The status a report carries (TS 23.040 9.2.3.15): delivered, or a
// permanent failure for a message the network could not deliver.
constexpr std::uint8_t kDelivered = 0x00, kUndeliverable = 0x41;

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

void AtCard::smsArrived(std::uint8_t storage, std::uint32_t index) {
    if (storage > 1) return;
    broadcast([&](AtSession& s) {
        const bool indicate = s.settings().cnmi[1] == 1;
        return std::pair<std::string, std::string>(
            indicate ? "+CMTI: " + Quote(MemName(storage)) + "," + std::to_string(index) : std::string(), {});
    });
}

void AtCard::smsReport(std::uint8_t status, const std::string& number, const std::string& time) {
    pdu::StatusReport r;
    char centre[34] = {};
    if (Velk_GetSmsCenter(centre) == VELK_OK && centre[0]) r.smsc = pdu::Address{centre};
    const int mr = takeReport(number);
    r.reference = static_cast<std::uint8_t>(mr < 0 ? 0 : mr);
    r.recipient = pdu::Address{number, !IsNumber(number)};
    std::uint16_t now[7] = {};
    r.serviceCentreTime = r.dischargeTime = TimestampOf(now);
    r.status = status == 0 ? kDelivered : kUndeliverable;
    const pdu::Bytes b = pdu::Encode(r);
    broadcast([&](AtSession& s) {
        const bool route = s.settings().cnmi[3] == 1;
        return std::pair<std::string, std::string>(
            route ? "+CDS: " + std::to_string(pdu::TpduLength(b)) : std::string(), pdu::ToHex(b));
    });
    (void)time;
}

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
    d.originator = pdu::Address{Plain(from), !IsNumber(Plain(from))};
    std::uint16_t now[7] = {};
    d.serviceCentreTime = TimestampOf(now);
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
    if (index >= 0) return {true, "stored in " + std::string(MemName(storage)) + " at " + std::to_string(index)};
    if (m->userData.messageClass == 0) return {true, "class 0 message handed to the TE directly (no room to store it)"};
    return {false, "the store is full or not ready"};
}

}  // namespace atsim
