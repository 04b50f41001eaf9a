// SMS transfer PDUs of TS 23.040 as the card and the network exchange them
// in PDU mode (TS 27.005): SMS-SUBMIT, SMS-DELIVER and SMS-STATUS-REPORT,
// with the GSM 7-bit default alphabet and its extension table (TS 23.038),
// 8-bit data and UCS-2, concatenation headers with 8- and 16-bit
// references, validity periods, time stamps with time zones and
// alphanumeric addresses.
//
// Decoding never reads past its input: a PDU that is short, has lengths
// that do not fit, or fields with impossible values is refused (nullopt
// with a reason), never half-read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pdu {

using Bytes = std::vector<std::uint8_t>;

// --- Hex ---------------------------------------------------------------
std::string ToHex(const Bytes& bytes);
// Both letter cases; nullopt for an odd length or a non-hex character.
std::optional<Bytes> FromHex(const std::string& hex);

// --- GSM 7-bit default alphabet (TS 23.038 6.2.1) ------------------------
// Text -> septets (extension characters as 0x1B and their code); nullopt
// when a character has no 7-bit form.
std::optional<Bytes> ToSeptets(const std::u16string& text);
// Septets -> text; a lone escape at the end is dropped, an unknown
// extension code gives the default character of its code.
std::u16string FromSeptets(const Bytes& septets);
// Packs septets into octets, starting after fillBits bits of padding.
Bytes PackSeptets(const Bytes& septets, int fillBits = 0);
// Unpacks count septets from octets after fillBits; nullopt when the
// octets are too few.
std::optional<Bytes> UnpackSeptets(const Bytes& octets, std::size_t count, int fillBits = 0);

// --- Fields ---------------------------------------------------------------
enum class Coding : std::uint8_t { Gsm7, Data8, Ucs2 };

// A number ("+4670..." international, "0123" unknown type, "*#" allowed)
// or an alphanumeric text.
struct Address {
    std::string number;
    bool alphanumeric = false;
    bool operator==(const Address&) const = default;
};

struct Timestamp {
    int year = 2000;  // 1970..2069 (two digits on the air)
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int zoneQuarters = 0;  // offset from UTC in quarters of an hour, -79..79
    bool operator==(const Timestamp&) const = default;
};

struct Concat {
    std::uint16_t reference = 0;
    std::uint8_t total = 0;
    std::uint8_t part = 0;  // from 1
    bool wideReference = false;  // 16-bit reference (IEI 0x08)
    bool operator==(const Concat&) const = default;
};

struct UserData {
    Coding coding = Coding::Gsm7;
    std::u16string text;  // Gsm7 and Ucs2
    Bytes data;           // Data8
    std::optional<Concat> concat;
    int messageClass = -1;  // 0..3, -1 none
    bool operator==(const UserData&) const = default;
};

enum class Validity : std::uint8_t { None, Relative, Absolute, Enhanced };

struct Submit {
    std::optional<Address> smsc;  // none: the card's configured centre
    bool rejectDuplicates = false, statusReportRequest = false, replyPath = false;
    std::uint8_t reference = 0;  // TP-MR
    Address destination;
    std::uint8_t protocolId = 0;
    Validity validity = Validity::None;
    std::uint8_t relativeValidity = 0xA7;  // TS 23.040 9.2.3.12.1 (0xA7: 24 hours)
    Timestamp absoluteValidity;
    Bytes enhancedValidity;  // 7 octets
    UserData userData;
};

struct Deliver {
    std::optional<Address> smsc;
    bool moreMessages = false, statusReportIndication = false, replyPath = false;
    Address originator;
    std::uint8_t protocolId = 0;
    Timestamp serviceCentreTime;
    UserData userData;
};

struct StatusReport {
    std::optional<Address> smsc;
    bool moreMessages = false, statusReportQualifier = false;
    std::uint8_t reference = 0;  // the TP-MR of the submitted message
    Address recipient;
    Timestamp serviceCentreTime;
    Timestamp dischargeTime;
    std::uint8_t status = 0;  // TP-ST: 0 delivered, 0x20.. temporary, 0x40.. permanent failures
};

using Message = std::variant<Submit, Deliver, StatusReport>;

// Which way a PDU travels: its first octet's type bits mean SUBMIT from
// the card and DELIVER to it (0 and 1 swap meaning with the direction).
enum class Direction { ToNetwork, FromNetwork };

struct Decoded {
    std::optional<Message> message;
    std::string error;  // why it was refused
};

// withSmsc: the PDU starts with the service-centre address (as on the AT
// interface); false for a bare TPDU.
Decoded Decode(const Bytes& pdu, Direction direction, bool withSmsc = true);
Bytes Encode(const Submit& m, bool withSmsc = true);
Bytes Encode(const Deliver& m, bool withSmsc = true);
Bytes Encode(const StatusReport& m, bool withSmsc = true);
// The length a +CMGS/+CMGW/+CMGL gives: octets after the service-centre address.
std::size_t TpduLength(const Bytes& pdu);

// Cuts text into the user data of as many messages as it needs: one
// without a header when it fits, else parts with a concatenation header
// (8-bit reference unless the reference is above 255). Gsm7 when every
// character has a 7-bit form, else Ucs2; a part never ends inside an
// escape pair or a surrogate pair.
std::vector<UserData> SplitText(const std::u16string& text, std::uint16_t reference, int messageClass = -1);

}  // namespace pdu
