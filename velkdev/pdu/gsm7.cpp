// The GSM 7-bit default alphabet and its extension table (TS 23.038 6.2.1),
// and septet packing (TS 23.038 6.1.2.1).
#include <array>

#include "velkdev/pdu/sms_pdu.h"

namespace pdu {
namespace {

// The septet that announces an extension character; kDefault holds it at its own index, so
// ToSeptets skips that entry when mapping an ordinary character.
constexpr std::uint8_t kEscape = 0x1B;

// Septet -> character of the default alphabet (0x1B is the escape).
constexpr std::array<char16_t, 128> kDefault = {
    u'@', u'£', u'$', u'¥', u'è', u'é', u'ù', u'ì', u'ò', u'Ç', u'\n', u'Ø', u'ø', u'\r', u'Å', u'å',
    u'Δ', u'_', u'Φ', u'Γ', u'Λ', u'Ω', u'Π', u'Ψ', u'Σ', u'Θ', u'Ξ', u'\x1B', u'Æ', u'æ', u'ß', u'É',
    u' ', u'!', u'"', u'#', u'¤', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    u'¡', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'Ä', u'Ö', u'Ñ', u'Ü', u'§',
    u'¿', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'ä', u'ö', u'ñ', u'ü', u'à',
};

struct Extension {
    std::uint8_t code;
    char16_t ch;
};
constexpr Extension kExtension[] = {
    {0x0A, u'\f'}, {0x14, u'^'}, {0x28, u'{'}, {0x29, u'}'}, {0x2F, u'\\'},
    {0x3C, u'['},  {0x3D, u'~'}, {0x3E, u']'}, {0x40, u'|'}, {0x65, u'€'},
};

}  // namespace

// Each character is looked up in the default alphabet first and only then in the extension table,
// where it costs two septets (escape, then code), so "€" gives {0x1B, 0x65}. The first character
// found in neither table makes the whole result nullopt; empty text gives an empty vector.
std::optional<Bytes> ToSeptets(const std::u16string& text) {
    Bytes out;
    out.reserve(text.size());
    for (char16_t ch : text) {
        bool found = false;
        for (std::uint8_t s = 0; s < 128 && !found; ++s) {
            if (s != kEscape && kDefault[s] == ch) {
                out.push_back(s);
                found = true;
            }
        }
        for (const Extension& e : kExtension) {
            if (!found && e.ch == ch) {
                out.push_back(kEscape);
                out.push_back(e.code);
                found = true;
            }
        }
        if (!found) return std::nullopt;
    }
    return out;
}

// The top bit of each input byte is ignored. An escape that ends the input is dropped.
// Escape-escape gives a space, and an escape before a code missing from kExtension gives that
// code's default character, so {0x1B, 0x41} reads as "A".
std::u16string FromSeptets(const Bytes& septets) {
    std::u16string out;
    for (std::size_t i = 0; i < septets.size(); ++i) {
        const std::uint8_t s = septets[i] & 0x7F;
        if (s != kEscape) {
            out += kDefault[s];
            continue;
        }
        if (++i >= septets.size()) break;
        const std::uint8_t code = septets[i] & 0x7F;
        char16_t ch = code == kEscape ? u' ' : kDefault[code];  // unknown codes: the default character
        for (const Extension& e : kExtension)
            if (e.code == code) ch = e.ch;
        out += ch;
    }
    return out;
}

// Septets go least significant bit first into one continuous bit stream that starts after fillBits
// zero bits, rounded up to whole octets. Example: {0x41, 0x42} with no fill is 14 bits in 2
// octets; 0x41 fills bits 0..6, bit 0 of 0x42 lands in bit 7 of octet 0, and 0x42 >> 1 = 0x21 goes
// into octet 1, giving {0x41, 0x21}.
Bytes PackSeptets(const Bytes& septets, int fillBits) {
    Bytes out((static_cast<std::size_t>(fillBits) + septets.size() * 7 + 7) / 8, 0);
    std::size_t bit = static_cast<std::size_t>(fillBits);
    for (std::uint8_t s : septets) {
        const unsigned v = s & 0x7F;
        out[bit / 8] |= static_cast<std::uint8_t>(v << (bit % 8));
        // At bit offsets 0 and 1 the seven bits fit in the current octet; from offset 2 on, the
        // high bits spill into the next one.
        if (bit % 8 > 1) out[bit / 8 + 1] |= static_cast<std::uint8_t>(v >> (8 - bit % 8));
        bit += 7;
    }
    return out;
}

// Reverses PackSeptets for count septets after fillBits; octets beyond the needed (bits + 7) / 8
// are ignored. It fails only when too few octets are given.
std::optional<Bytes> UnpackSeptets(const Bytes& octets, std::size_t count, int fillBits) {
    const std::size_t bits = static_cast<std::size_t>(fillBits) + count * 7;
    if ((bits + 7) / 8 > octets.size()) return std::nullopt;
    Bytes out;
    out.reserve(count);
    std::size_t bit = static_cast<std::size_t>(fillBits);
    for (std::size_t i = 0; i < count; ++i, bit += 7) {
        unsigned v = octets[bit / 8] >> (bit % 8);
        // The length check above guarantees this next octet exists, since the septet's last bit
        // lies within bits.
        if (bit % 8 > 1) v |= static_cast<unsigned>(octets[bit / 8 + 1]) << (8 - bit % 8);
        out.push_back(static_cast<std::uint8_t>(v & 0x7F));
    }
    return out;
}

}  // namespace pdu
