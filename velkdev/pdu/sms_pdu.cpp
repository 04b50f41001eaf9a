// SMS-SUBMIT, SMS-DELIVER and SMS-STATUS-REPORT (TS 23.040 9.2.2), their
// addresses (9.1.2.5), time stamps (9.2.3.11), validity (9.2.3.12), data
// coding (TS 23.038 4) and user-data headers (9.2.3.24).
#include "velkdev/pdu/sms_pdu.h"

#include <cctype>

namespace pdu {
namespace {

// Capacity of one message's user data: 140 octets hold 160 seven-bit septets (140 * 8 / 7).
constexpr std::size_t kMaxSeptets = 160;
constexpr std::size_t kMaxOctets = 140;
// Limit on TP address length in semi-octets (digits), which is 10 octets of digits.
constexpr std::size_t kMaxAddressDigits = 20;
// RP-SC length in octets, the type octet included, which leaves 10 octets or 20 digits for the
// number.
constexpr std::size_t kMaxSmscOctets = 11;
constexpr std::uint8_t kIeiConcat8 = 0x00, kIeiConcat16 = 0x08;
// Type-of-address octets; bits 4..6 give the type of number (1 international, 0 unknown, 5
// alphanumeric), which addressValue tests.
constexpr std::uint8_t kTypeInternational = 0x91, kTypeUnknown = 0x81, kTypeAlphanumeric = 0xD0;
// Semi-octet value to character; 0xF is the filler and never indexed, and searches use only the
// first 15 characters so the terminator never matches.
constexpr const char* kDigits = "0123456789*#abc";

// Bounded reading: every read checks what is left; after a failed read the
// reader stays failed and returns zeros.
class Reader {
public:
    // Keeps a reference to b, so the bytes must outlive the reader.
    explicit Reader(const Bytes& b) : b_(b) {}
    bool ok() const { return ok_; }
    std::size_t left() const { return ok_ ? b_.size() - pos_ : 0; }
    std::uint8_t u8() {
        // The comma operator marks the reader failed and returns 0 in one statement.
        if (!ok_ || pos_ >= b_.size()) return fail(), 0;
        return b_[pos_++];
    }
    Bytes take(std::size_t n) {
        // Compares n with what is left rather than pos_ + n with the size, so a huge n cannot wrap
        // around.
        if (!ok_ || n > b_.size() - pos_) return fail(), Bytes{};
        Bytes out(b_.begin() + static_cast<std::ptrdiff_t>(pos_), b_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return out;
    }
    Bytes rest() { return take(left()); }
    void fail() { ok_ = false; }

private:
    const Bytes& b_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// --- Addresses -----------------------------------------------------------

std::optional<std::string> digitsFrom(const Bytes& octets, std::size_t count) {
    // count is in semi-octets, low nibble first, so octet 0x21 reads as "12". Callers must supply
    // at least (count + 1) / 2 octets.
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t nibble = (i % 2 ? octets[i / 2] >> 4 : octets[i / 2]) & 0x0F;
        if (nibble == 0x0F) {
            if (i + 1 != count) return std::nullopt;  // a filler only at the end
            break;
        }
        out += kDigits[nibble];
    }
    return out;
}

// Starts from 0xFF so an odd digit count leaves the filler 0xF in the last high nibble: "123"
// gives {0x21, 0xF3}. A character outside kDigits would become nibble 0.
Bytes digitsTo(const std::string& digits) {
    Bytes out((digits.size() + 1) / 2, 0xFF);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const char* p = std::char_traits<char>::find(kDigits, 15, digits[i]);
        const std::uint8_t nibble = static_cast<std::uint8_t>(p ? p - kDigits : 0);
        std::uint8_t& o = out[i / 2];
        o = i % 2 ? static_cast<std::uint8_t>((o & 0x0F) | (nibble << 4)) : static_cast<std::uint8_t>((o & 0xF0) | nibble);
    }
    return out;
}

// Keeps only characters that digitsTo can encode, so "+49 170-1" becomes "491701"; the plus
// survives only as the type of number.
std::string plainDigits(const std::string& number) {
    std::string out;
    for (char c : number)
        if (std::char_traits<char>::find(kDigits, 15, c)) out += c;
    return out;
}

// For alphanumeric addresses the semi-octet count is converted to septets with * 4 / 7: 7 septets
// are 49 bits, written as 13 semi-octets, and 13 * 4 / 7 = 7. Characters above ASCII become "?".
// Type of number 1 adds a leading "+".
std::optional<Address> addressValue(std::uint8_t type, const Bytes& octets, std::size_t semiOctets) {
    Address a;
    if (((type >> 4) & 0x07) == 5) {
        const auto septets = UnpackSeptets(octets, semiOctets * 4 / 7);
        if (!septets) return std::nullopt;
        const std::u16string text = FromSeptets(*septets);
        a.alphanumeric = true;
        for (char16_t c : text) a.number += c < 0x80 ? static_cast<char>(c) : '?';
        return a;
    }
    const auto digits = digitsFrom(octets, semiOctets);
    if (!digits) return std::nullopt;
    a.number = (((type >> 4) & 0x07) == 1 ? "+" : "") + *digits;
    return a;
}

// TP-OA / TP-DA / TP-RA: the length counts semi-octets.
std::optional<Address> readAddress(Reader& r) {
    const std::size_t semiOctets = r.u8();
    const std::uint8_t type = r.u8();
    // Both octets are read before the single ok() check, since a failed reader returns zeros.
    if (!r.ok() || semiOctets > kMaxAddressDigits) return std::nullopt;
    const Bytes octets = r.take((semiOctets + 1) / 2);
    if (!r.ok()) return std::nullopt;
    return addressValue(type, octets, semiOctets);
}

// RP-SC address: the length counts octets, type included; 0 for none.
std::optional<std::optional<Address>> readSmsc(Reader& r) {
    // The outer nullopt means a malformed field; an empty inner optional means the PDU names no
    // service centre.
    const std::size_t octets = r.u8();
    if (!r.ok() || octets > kMaxSmscOctets) return std::nullopt;
    if (octets == 0) return std::optional<Address>{};
    const std::uint8_t type = r.u8();
    const Bytes value = r.take(octets - 1);
    if (!r.ok()) return std::nullopt;
    // Twice the octet count as semi-octets, so a trailing 0xF filler simply ends the digits.
    auto a = addressValue(type, value, value.size() * 2);
    if (!a) return std::nullopt;
    return std::optional<Address>(*a);
}

// An alphanumeric name with any character outside the GSM tables is written empty; otherwise it is
// cut to 11 septets, which is 77 bits or (77 + 3) / 4 = 20 semi-octets, the length field's unit.
void writeAddress(Bytes& out, const Address& a) {
    if (a.alphanumeric) {
        std::u16string wide(a.number.begin(), a.number.end());
        Bytes septets = ToSeptets(wide).value_or(Bytes{});
        if (septets.size() > 11) septets.resize(11);
        const Bytes packed = PackSeptets(septets);
        out.push_back(static_cast<std::uint8_t>((septets.size() * 7 + 3) / 4));
        out.push_back(kTypeAlphanumeric);
        out.insert(out.end(), packed.begin(), packed.end());
        return;
    }
    std::string digits = plainDigits(a.number);
    if (digits.size() > kMaxAddressDigits) digits.resize(kMaxAddressDigits);
    out.push_back(static_cast<std::uint8_t>(digits.size()));
    // International only when the number as given starts with "+".
    out.push_back(!a.number.empty() && a.number[0] == '+' ? kTypeInternational : kTypeUnknown);
    const Bytes bcd = digitsTo(digits);
    out.insert(out.end(), bcd.begin(), bcd.end());
}

// No address, or an empty number, is a single 0 length octet. The digit limit keeps the length,
// type included, at most 11.
void writeSmsc(Bytes& out, const std::optional<Address>& a) {
    if (!a || a->number.empty()) {
        out.push_back(0);
        return;
    }
    std::string digits = plainDigits(a->number);
    if (digits.size() > 2 * (kMaxSmscOctets - 1)) digits.resize(2 * (kMaxSmscOctets - 1));
    const Bytes bcd = digitsTo(digits);
    out.push_back(static_cast<std::uint8_t>(bcd.size() + 1));
    out.push_back(a->number[0] == '+' ? kTypeInternational : kTypeUnknown);
    out.insert(out.end(), bcd.begin(), bcd.end());
}

// --- Time stamps -------------------------------------------------------------

std::uint8_t swapped(int value) {
    return static_cast<std::uint8_t>(((value % 10) << 4) | ((value / 10) % 10));
}

// Seven octets: year, month, day, hour, minute, second and time zone, each digit-swapped. The zone
// is in quarter hours; bit 3 of its low nibble is the sign and the low three bits its tens, so
// 0x80 is +8 (two hours) and 0x88 is -8.
std::optional<Timestamp> readTimestamp(Reader& r) {
    const Bytes b = r.take(7);
    if (!r.ok()) return std::nullopt;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        const int tens = b[i] & 0x0F, units = b[i] >> 4;
        if (tens > 9 || units > 9) return std::nullopt;
        v[i] = tens * 10 + units;
    }
    const int zoneTens = b[6] & 0x07, zoneUnits = b[6] >> 4;
    if (zoneUnits > 9) return std::nullopt;
    // Two-digit years: 70..99 are 1970..1999, the rest 2000..2069.
    Timestamp t{(v[0] >= 70 ? 1900 : 2000) + v[0], v[1], v[2], v[3], v[4], v[5], zoneTens * 10 + zoneUnits};
    if (b[6] & 0x08) t.zoneQuarters = -t.zoneQuarters;
    // Only field ranges are checked, not whether the day exists in that month.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

// The zone is clamped to 79 quarters because its tens digit has only three bits; -5 quarters gives
// swapped(5) = 0x50, with the sign 0x58.
void writeTimestamp(Bytes& out, const Timestamp& t) {
    for (int v : {t.year % 100, t.month, t.day, t.hour, t.minute, t.second}) out.push_back(swapped(v));
    const int q = t.zoneQuarters < 0 ? -t.zoneQuarters : t.zoneQuarters;
    std::uint8_t zone = swapped(q > 79 ? 79 : q);
    if (t.zoneQuarters < 0) zone |= 0x08;
    out.push_back(zone);
}

// --- Data coding and user data -------------------------------------------

struct Dcs {
    Coding coding = Coding::Gsm7;
    // -1 means the coding scheme names no message class.
    int messageClass = -1;
};

// Bit 7 clear is the general group: bit 5 means compressed, bits 2..3 the alphabet (reserved 3
// reads as GSM), bit 4 says bits 0..1 hold the class. Group 0xF gives 8-bit or GSM by bit 2 with a
// class; group 0xE gives UCS-2. Any other group reads as GSM without class. Example: 0xF6 is 8-bit
// data, class 2.
std::optional<Dcs> readDcs(std::uint8_t dcs) {
    Dcs d;
    const std::uint8_t group = dcs >> 4;
    if ((dcs & 0x80) == 0) {
        if (dcs & 0x20) return std::nullopt;  // compressed text is not offered
        const int alphabet = (dcs >> 2) & 0x03;
        d.coding = alphabet == 1 ? Coding::Data8 : alphabet == 2 ? Coding::Ucs2 : Coding::Gsm7;
        if (dcs & 0x10) d.messageClass = dcs & 0x03;
    } else if (group == 0x0F) {
        d.coding = dcs & 0x04 ? Coding::Data8 : Coding::Gsm7;
        d.messageClass = dcs & 0x03;
    } else if (group == 0x0E) {
        d.coding = Coding::Ucs2;  // message waiting, store, UCS-2
    }
    return d;
}

// Always writes the general uncompressed group; a class outside 0..3 is left out, so UCS-2 class 0
// gives 0x18.
std::uint8_t dcsFor(const UserData& ud) {
    std::uint8_t dcs = ud.coding == Coding::Ucs2 ? 0x08 : ud.coding == Coding::Data8 ? 0x04 : 0x00;
    if (ud.messageClass >= 0 && ud.messageClass <= 3) dcs |= static_cast<std::uint8_t>(0x10 | ud.messageClass);
    return dcs;
}

// Walks IEI, length, value elements and stops at the first that runs past the end; a later valid
// concatenation element replaces an earlier one, and other elements are skipped.
void readHeader(const Bytes& header, UserData& ud) {
    std::size_t i = 0;
    while (i + 2 <= header.size()) {
        const std::uint8_t iei = header[i], len = header[i + 1];
        if (i + 2 + len > header.size()) return;
        const std::uint8_t* v = header.data() + i + 2;
        Concat c;
        bool concat = false;
        if (iei == kIeiConcat8 && len == 3) {
            c = {v[0], v[1], v[2], false};
            concat = true;
        } else if (iei == kIeiConcat16 && len == 4) {
            // The 16-bit reference is big-endian.
            c = {static_cast<std::uint16_t>(v[0] << 8 | v[1]), v[2], v[3], true};
            concat = true;
        }
        // An element with impossible values is ignored, as the standard asks.
        if (concat && c.total > 0 && c.part > 0 && c.part <= c.total) ud.concat = c;
        i += 2 + len;
    }
}

// Includes the leading header-length octet. The 16-bit form is used when asked for or when the
// reference does not fit an octet: reference 0x1234, 3 parts, part 1 gives {6, 8, 4, 0x12, 0x34,
// 3, 1}.
Bytes headerFor(const UserData& ud) {
    if (!ud.concat) return {};
    const Concat& c = *ud.concat;
    if (c.wideReference || c.reference > 0xFF)
        return {6, kIeiConcat16, 4, static_cast<std::uint8_t>(c.reference >> 8),
                static_cast<std::uint8_t>(c.reference & 0xFF), c.total, c.part};
    return {5, kIeiConcat8, 3, static_cast<std::uint8_t>(c.reference), c.total, c.part};
}

std::optional<UserData> readUserData(Reader& r, std::uint8_t dcsOctet, bool hasHeader, std::string& error) {
    const auto dcs = readDcs(dcsOctet);
    if (!dcs) {
        error = "compressed user data";
        return std::nullopt;
    }
    UserData ud;
    ud.coding = dcs->coding;
    ud.messageClass = dcs->messageClass;
    // Counts septets for GSM text and octets otherwise.
    const std::size_t udl = r.u8();
    if (!r.ok()) {
        error = "no user-data length";
        return std::nullopt;
    }
    const bool septets = ud.coding == Coding::Gsm7;
    if (udl > (septets ? kMaxSeptets : kMaxOctets)) {
        error = "user data too long";
        return std::nullopt;
    }
    // 160 septets need (1120 + 7) / 8 = 140 octets.
    const std::size_t octetCount = septets ? (udl * 7 + 7) / 8 : udl;
    const Bytes octets = r.take(octetCount);
    if (!r.ok()) {
        error = "user data shorter than its length";
        return std::nullopt;
    }
    std::size_t headerOctets = 0;
    if (hasHeader) {
        if (octets.empty() || static_cast<std::size_t>(octets[0]) + 1 > octets.size()) {
            error = "user-data header longer than the user data";
            return std::nullopt;
        }
        // The header-length octet does not count itself.
        headerOctets = octets[0] + 1u;
        readHeader(Bytes(octets.begin() + 1, octets.begin() + static_cast<std::ptrdiff_t>(headerOctets)), ud);
    }
    if (septets) {
        // The header plus fill bits takes whole septets, rounded up: 6 octets are 48 bits, so 7
        // septets with 1 fill bit. Unpacking from bit 0 then dropping that many septets leaves the
        // text.
        const std::size_t headerSeptets = (headerOctets * 8 + 6) / 7;
        if (headerSeptets > udl) {
            error = "user-data header longer than the user data";
            return std::nullopt;
        }
        const auto all = UnpackSeptets(octets, udl);
        if (!all) {
            error = "user data shorter than its length";
            return std::nullopt;
        }
        ud.text = FromSeptets(Bytes(all->begin() + static_cast<std::ptrdiff_t>(headerSeptets), all->end()));
        return ud;
    }
    const Bytes body(octets.begin() + static_cast<std::ptrdiff_t>(headerOctets), octets.end());
    if (ud.coding == Coding::Data8) {
        ud.data = body;
        return ud;
    }
    if (body.size() % 2) {
        error = "UCS-2 text of an odd length";
        return std::nullopt;
    }
    // UCS-2 is big-endian; surrogate pairs pass through as two code units.
    for (std::size_t i = 0; i < body.size(); i += 2) ud.text += static_cast<char16_t>(body[i] << 8 | body[i + 1]);
    return ud;
}

void writeUserData(Bytes& out, const UserData& ud) {
    const Bytes header = headerFor(ud);
    if (ud.coding == Coding::Gsm7) {
        Bytes septets;
        // Characters are converted one at a time so an unmappable one becomes "?" while the rest
        // keep their septets.
        for (char16_t ch : ud.text) {
            const auto s = ToSeptets(std::u16string(1, ch));
            if (s) septets.insert(septets.end(), s->begin(), s->end());
            else septets.push_back(0x3F);  // "?" for a character without a 7-bit form
        }
        const std::size_t headerSeptets = (header.size() * 8 + 6) / 7;
        if (headerSeptets + septets.size() > kMaxSeptets) {
            septets.resize(kMaxSeptets - headerSeptets);
            if (!septets.empty() && septets.back() == 0x1B) septets.pop_back();  // no half escape pair
        }
        // Fill bits that bring the text to a septet boundary: a 6-octet header gives 7 * 7 - 48 =
        // 1. PackSeptets puts them at the start of its own buffer, which follows the header
        // directly.
        const int fill = static_cast<int>(headerSeptets * 7 - header.size() * 8);
        // For GSM text the length counts the header's septets too.
        out.push_back(static_cast<std::uint8_t>(headerSeptets + septets.size()));
        out.insert(out.end(), header.begin(), header.end());
        const Bytes packed = PackSeptets(septets, fill);
        out.insert(out.end(), packed.begin(), packed.end());
        return;
    }
    Bytes body;
    if (ud.coding == Coding::Data8) {
        body = ud.data;
    } else {
        for (char16_t u : ud.text) {
            body.push_back(static_cast<std::uint8_t>(u >> 8));
            body.push_back(static_cast<std::uint8_t>(u & 0xFF));
        }
    }
    // Header and body together are cut to 140 octets.
    if (header.size() + body.size() > kMaxOctets) body.resize(kMaxOctets - header.size());
    out.push_back(static_cast<std::uint8_t>(header.size() + body.size()));
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), body.begin(), body.end());
}

// A failed decode: no message, only the reason.
Decoded refused(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

// Uppercase, two characters per byte.
std::string ToHex(const Bytes& bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// Accepts either case; odd length or any non-hex character gives nullopt, and an empty string
// gives empty bytes.
std::optional<Bytes> FromHex(const std::string& hex) {
    if (hex.size() % 2) return std::nullopt;
    Bytes out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int v = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i + k])));
            if (c >= '0' && c <= '9') v = v * 16 + (c - '0');
            else if (c >= 'A' && c <= 'F') v = v * 16 + (c - 'A' + 10);
            else return std::nullopt;
        }
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

// The direction decides which message type indicator is accepted: SUBMIT (1) only toward the
// network, DELIVER (0) and STATUS-REPORT (2) only from it; anything else is refused. withSmsc says
// the PDU starts with a service-centre address.
Decoded Decode(const Bytes& pdu, Direction direction, bool withSmsc) {
    Reader r(pdu);
    std::optional<Address> smsc;
    if (withSmsc) {
        auto sc = readSmsc(r);
        if (!sc) return refused("bad service-centre address");
        smsc = *sc;
    }
    const std::uint8_t fo = r.u8();
    if (!r.ok()) return refused("empty PDU");
    const int type = fo & 0x03;
    std::string error;
    if (direction == Direction::ToNetwork && type == 1) {
        Submit m;
        m.smsc = smsc;
        // In SUBMIT bit 2 is reject-duplicates; in DELIVER and STATUS-REPORT the same bit is set
        // when no more messages follow, hence the negations below.
        m.rejectDuplicates = fo & 0x04;
        m.statusReportRequest = fo & 0x20;
        m.replyPath = fo & 0x80;
        m.reference = r.u8();
        const auto da = readAddress(r);
        if (!da) return refused("bad destination address");
        m.destination = *da;
        m.protocolId = r.u8();
        const std::uint8_t dcs = r.u8();
        // TP-VPF, bits 3..4: 2 is one relative octet, 3 an absolute time stamp, 1 seven enhanced
        // octets, 0 no validity field.
        switch ((fo >> 3) & 0x03) {
        case 2:
            m.validity = Validity::Relative;
            m.relativeValidity = r.u8();
            break;
        case 3: {
            m.validity = Validity::Absolute;
            const auto t = readTimestamp(r);
            if (!t) return refused("bad validity time");
            m.absoluteValidity = *t;
            break;
        }
        case 1:
            m.validity = Validity::Enhanced;
            m.enhancedValidity = r.take(7);
            break;
        default: break;
        }
        // Short reads of the reference, protocol id, coding or validity above leave the reader
        // failed and are all caught here.
        if (!r.ok()) return refused("PDU too short");
        auto ud = readUserData(r, dcs, fo & 0x40, error);
        if (!ud) return refused(error);
        m.userData = std::move(*ud);
        return {Message(std::move(m)), {}};
    }
    if (direction == Direction::FromNetwork && type == 0) {
        Deliver m;
        m.smsc = smsc;
        m.moreMessages = !(fo & 0x04);
        m.statusReportIndication = fo & 0x20;
        m.replyPath = fo & 0x80;
        const auto oa = readAddress(r);
        if (!oa) return refused("bad originating address");
        m.originator = *oa;
        m.protocolId = r.u8();
        const std::uint8_t dcs = r.u8();
        const auto t = readTimestamp(r);
        if (!t) return refused("bad service-centre time stamp");
        m.serviceCentreTime = *t;
        auto ud = readUserData(r, dcs, fo & 0x40, error);
        if (!ud) return refused(error);
        m.userData = std::move(*ud);
        return {Message(std::move(m)), {}};
    }
    if (direction == Direction::FromNetwork && type == 2) {
        StatusReport m;
        m.smsc = smsc;
        m.moreMessages = !(fo & 0x04);
        m.statusReportQualifier = fo & 0x20;
        m.reference = r.u8();
        const auto ra = readAddress(r);
        if (!ra) return refused("bad recipient address");
        m.recipient = *ra;
        const auto sc = readTimestamp(r);
        // The discharge time is read only after the first time stamp succeeded.
        const auto dt = sc ? readTimestamp(r) : std::nullopt;
        if (!sc || !dt) return refused("bad time stamp");
        m.serviceCentreTime = *sc;
        m.dischargeTime = *dt;
        m.status = r.u8();
        if (!r.ok()) return refused("PDU too short");
        return {Message(std::move(m)), {}};
    }
    return refused("not a SUBMIT, DELIVER or STATUS-REPORT");
}

Bytes Encode(const Submit& m, bool withSmsc) {
    Bytes out;
    if (withSmsc) writeSmsc(out, m.smsc);
    const int vpf = m.validity == Validity::Relative ? 2 : m.validity == Validity::Absolute ? 3
                    : m.validity == Validity::Enhanced ? 1 : 0;
    // UDHI is set exactly when headerFor will write a header, since both follow userData.concat.
    out.push_back(static_cast<std::uint8_t>(0x01 | (m.rejectDuplicates ? 0x04 : 0) | (vpf << 3) |
                                            (m.statusReportRequest ? 0x20 : 0) | (m.userData.concat ? 0x40 : 0) |
                                            (m.replyPath ? 0x80 : 0)));
    out.push_back(m.reference);
    writeAddress(out, m.destination);
    out.push_back(m.protocolId);
    out.push_back(dcsFor(m.userData));
    if (m.validity == Validity::Relative) out.push_back(m.relativeValidity);
    if (m.validity == Validity::Absolute) writeTimestamp(out, m.absoluteValidity);
    if (m.validity == Validity::Enhanced) {
        Bytes ev = m.enhancedValidity;
        // Padded with zeros or cut to exactly seven octets.
        ev.resize(7, 0);
        out.insert(out.end(), ev.begin(), ev.end());
    }
    writeUserData(out, m.userData);
    return out;
}

Bytes Encode(const Deliver& m, bool withSmsc) {
    Bytes out;
    if (withSmsc) writeSmsc(out, m.smsc);
    out.push_back(static_cast<std::uint8_t>((m.moreMessages ? 0 : 0x04) | (m.statusReportIndication ? 0x20 : 0) |
                                            (m.userData.concat ? 0x40 : 0) | (m.replyPath ? 0x80 : 0)));
    writeAddress(out, m.originator);
    out.push_back(m.protocolId);
    out.push_back(dcsFor(m.userData));
    writeTimestamp(out, m.serviceCentreTime);
    writeUserData(out, m.userData);
    return out;
}

Bytes Encode(const StatusReport& m, bool withSmsc) {
    Bytes out;
    if (withSmsc) writeSmsc(out, m.smsc);
    out.push_back(static_cast<std::uint8_t>(0x02 | (m.moreMessages ? 0 : 0x04) | (m.statusReportQualifier ? 0x20 : 0)));
    out.push_back(m.reference);
    writeAddress(out, m.recipient);
    writeTimestamp(out, m.serviceCentreTime);
    writeTimestamp(out, m.dischargeTime);
    out.push_back(m.status);
    return out;
}

// Length of what follows the leading service-centre field, whose first octet counts the octets
// after it: {0x07, 7 octets, 20 octets} gives 20. 0 when empty or when that field covers
// everything.
std::size_t TpduLength(const Bytes& pdu) {
    if (pdu.empty()) return 0;
    const std::size_t smsc = 1u + pdu[0];
    return smsc >= pdu.size() ? 0 : pdu.size() - smsc;
}

std::vector<UserData> SplitText(const std::u16string& text, std::uint16_t reference, int messageClass) {
    // One character outside the GSM tables makes the whole text UCS-2.
    const bool gsm = ToSeptets(text).has_value();
    // Room of one message, and of one part after its concatenation header.
    const bool wide = reference > 0xFF;
    const std::size_t single = gsm ? kMaxSeptets : kMaxOctets / 2;
    // A 6-octet header (8-bit reference) costs 7 septets, leaving 153, and 12 bytes of UCS-2 leave
    // 67 characters; the 7-octet header with a 16-bit reference takes 8 septets, leaving 152
    // septets or 66 characters.
    const std::size_t part = gsm ? (wide ? 152 : 153) : (wide ? 66 : 67);
    auto cost = [gsm](char16_t ch) -> std::size_t {
        if (!gsm) return 1;
        // Reached only for GSM text, where every character is known to map, so the optional holds
        // a value; extension characters cost 2, so an escape pair never splits.
        return ToSeptets(std::u16string(1, ch))->size();
    };
    std::size_t total = 0;
    for (char16_t ch : text) total += cost(ch);
    UserData base;
    base.coding = gsm ? Coding::Gsm7 : Coding::Ucs2;
    base.messageClass = messageClass;
    if (total <= single) {
        base.text = text;
        return {base};
    }
    std::vector<std::u16string> pieces(1);
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        // A surrogate pair stays in one part.
        const bool pairStart = !gsm && ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size();
        const std::size_t need = pairStart ? 2 : cost(ch);
        if (used + need > part) {
            pieces.emplace_back();
            used = 0;
        }
        pieces.back() += ch;
        if (pairStart) pieces.back() += text[++i];
        used += need;
    }
    // The part count is one octet, so text beyond 255 parts is dropped.
    if (pieces.size() > 255) pieces.resize(255);
    std::vector<UserData> out;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        UserData ud = base;
        ud.text = pieces[k];
        // Parts are numbered from 1, and wide matches the header form headerFor chooses.
        ud.concat = Concat{reference, static_cast<std::uint8_t>(pieces.size()), static_cast<std::uint8_t>(k + 1), wide};
        out.push_back(std::move(ud));
    }
    return out;
}

}  // namespace pdu
