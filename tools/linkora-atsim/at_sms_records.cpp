/*
 * Converts between the library's fixed-width message records and TS 23.040 PDUs for the AT layer.
 * PduOf turns a received record (status 1 or 2) into a DELIVER and any other record into a SUBMIT;
 * RecordOf fills a zeroed record from a decoded SUBMIT or DELIVER. Both paths move the body
 * through UserDataOf and PutBody, which keep it as code-page text. Addresses are read through the
 * code page and reduced to ASCII by Plain. Timestamps take a zero year word to mean the current
 * time.
 */
#include "tools/linkora-atsim/at_sms_records.h"

#include <QString>

#include <cctype>
#include <cstring>
#include <ctime>

#include "platform/codepage.h"

namespace atsim {
namespace {

// AT <stat> (27.005 3.1) and the library's status codes.
struct StatPair {
    int at;
    std::uint8_t status;
};
// Each pair links an AT stat to a library status: REC UNREAD 0 to 2, REC READ 1 to 1, STO UNSENT 2
// to 4, and STO SENT 3 to 3.
constexpr StatPair kStats[] = {{0, 2}, {1, 1}, {2, 4}, {3, 3}};

// Reads only as far as FieldLength finds within the width, so an unterminated full field stops at
// its width.
std::u16string fieldText(const char* field, std::size_t width) {
    return codepage::ToQString(field, codepage::FieldLength(field, width)).toStdU16String();
}

// An empty field fails IsNumber and is therefore flagged alphanumeric.
pdu::Address addressOf(const char* field, std::size_t width) {
    const std::string text = Plain(fieldText(field, width));
    return pdu::Address{text, !IsNumber(text)};
}

// Quarter hours east of UTC. For example, UTC+2 gives 7200 / 900 = 8, and UTC-3:30 gives -12600 /
// 900 = -14.
int localZoneQuarters() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return static_cast<int>(tm.tm_gmtoff / 900);
}

// Words 0 to 5 receive the current local date and time; word 6 is left as it was.
void nowWords(std::uint16_t words[7]) {
    const pdu::Timestamp t = TimestampOf(words);  // words[0] is 0: now
    const int v[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    for (int i = 0; i < 6; ++i) words[i] = static_cast<std::uint16_t>(v[i]);
}

}  // namespace

// Any non-zero code is named "ME".
const char* MemName(std::uint8_t storage) { return storage == 0 ? "SM" : "ME"; }

int AtStat(std::uint8_t status) {
    for (const StatPair& p : kStats)
        if (p.status == status) return p.at;
    // A library status outside the table reads as REC READ.
    return 1;
}

std::uint8_t VelkStatus(int at) {
    for (const StatPair& p : kStats)
        if (p.at == at) return p.status;
    // An AT stat outside the table maps to library status 4 (STO UNSENT).
    return 4;
}

// Keeps each UTF-16 unit below 0x80 and turns every other unit into ?, so a non-ASCII digit fails
// IsNumber.
std::string Plain(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Digits, * and # are accepted anywhere and + only first: "+12#" passes, while "1+2" and "" fail.
bool IsNumber(const std::string& s) {
    if (s.empty()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '*' || s[i] == '#' || (s[i] == '+' && i == 0)))
            return false;
    return true;
}

// The zone is always the host's current offset, never a stored one, and word 6 is not read.
pdu::Timestamp TimestampOf(const std::uint16_t words[7]) {
    if (words[0] == 0) {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, localZoneQuarters()};
    }
    return {words[0], words[1], words[2], words[3], words[4], words[5], localZoneQuarters()};
}

pdu::UserData UserDataOf(const Record& r) {
    pdu::UserData ud;
    ud.text = fieldText(reinterpret_cast<const char*>(r.body), sizeof r.body);
    ud.coding = pdu::ToSeptets(ud.text) ? pdu::Coding::Gsm7 : pdu::Coding::Ucs2;
    // The fourth Concat field is set when the reference exceeds one byte: 300 sets it and 200 does
    // not.
    if (r.concatenated && r.total > 0 && r.partNumber > 0)
        ud.concat = pdu::Concat{r.reference, r.total, r.partNumber, r.reference > 0xFF};
    return ud;
}

// The class-0 flag affects only the DELIVER form. The service centre is added only when the field
// is not empty.
pdu::Bytes PduOf(const Record& r, bool class0) {
    const pdu::Address smsc = addressOf(r.serviceCentre, sizeof r.serviceCentre);
    if (r.status == 1 || r.status == 2) {
        pdu::Deliver d;
        if (!smsc.number.empty()) d.smsc = smsc;
        d.originator = addressOf(r.sender, sizeof r.sender);
        d.protocolId = static_cast<std::uint8_t>(r.replaceType);
        d.serviceCentreTime = TimestampOf(r.receivedTime);
        d.userData = UserDataOf(r);
        if (class0) d.userData.messageClass = 0;
        return pdu::Encode(d);
    }
    pdu::Submit m;
    m.destination = addressOf(r.recipient, sizeof r.recipient);
    m.protocolId = static_cast<std::uint8_t>(r.replaceType);
    m.userData = UserDataOf(r);
    return pdu::Encode(m);
}

void PutText(char* field, std::size_t width, const std::string& text) { codepage::CopyText(field, width, text.c_str()); }

// The user data as a record keeps it: code-page text (coding 4, the text
// form the library stores whatever the air coding was).
bool PutBody(Record& r, const pdu::UserData& ud) {
    std::u16string text = ud.text;
    // 8-bit data is widened one byte per UTF-16 unit before the code-page conversion.
    if (ud.coding == pdu::Coding::Data8) text.assign(ud.data.begin(), ud.data.end());
    const QByteArray bytes = codepage::FromQString(QString::fromStdU16String(text));
    // The size is checked before copying, so a body over 255 bytes leaves the record untouched.
    // 255 is the most that the one-byte length can hold.
    if (static_cast<std::size_t>(bytes.size()) > 255) return false;
    std::memcpy(r.body, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    r.bodyLength = static_cast<std::uint8_t>(bytes.size());
    r.coding = VELK_CODING_UCS2;
    // Concat fields are written only when present; otherwise they keep the zeros RecordOf set.
    if (ud.concat) {
        r.concatenated = 1;
        r.reference = ud.concat->reference;
        r.total = ud.concat->total;
        r.partNumber = ud.concat->part;
    }
    return true;
}

bool RecordOf(const pdu::Message& m, std::uint8_t storage, std::uint8_t status, Record& r) {
    r = Record{};
    r.cbSize = sizeof r;
    r.storage = storage;
    r.status = status;
    if (const auto* s = std::get_if<pdu::Submit>(&m)) {
        if (s->destination.alphanumeric || s->destination.number.empty()) return false;
        PutText(r.recipient, sizeof r.recipient, s->destination.number);
        if (s->smsc) PutText(r.serviceCentre, sizeof r.serviceCentre, s->smsc->number);
        // Only the replace-short-message protocol IDs 0x41 to 0x47 are kept; any other ID is
        // stored as 0.
        r.replaceType = s->protocolId >= 0x41 && s->protocolId <= 0x47 ? s->protocolId : 0;
        nowWords(r.sentTime);
        return PutBody(r, s->userData);
    }
    if (const auto* d = std::get_if<pdu::Deliver>(&m)) {
        PutText(r.sender, sizeof r.sender, d->originator.number);
        if (d->smsc) PutText(r.serviceCentre, sizeof r.serviceCentre, d->smsc->number);
        const pdu::Timestamp& t = d->serviceCentreTime;
        const int v[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
        // The timestamp's zone is not stored.
        for (int i = 0; i < 6; ++i) r.receivedTime[i] = static_cast<std::uint16_t>(v[i]);
        return PutBody(r, d->userData);
    }
    return false;
}

}  // namespace atsim
