/*
 * Converts message bodies between a record's body field and code-page text. SeptetsToText turns
 * default-alphabet septets, with escapes resolved through the extension table, into UCS-2 and then
 * into the code page. SetTextBody and WithTextBody write text into a body, and StoredText reads it
 * back, bounded by the field. The tables are constant and the functions keep no state.
 */
#include "velkdev/front/message_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/codepage.h"

namespace velk {
namespace {

// The standard default alphabet and its extension table, for septet bodies.
const char16_t kAlphabet[] =
    u"@\u00A3$\u00A5\u00E8\u00E9\u00F9\u00EC\u00F2\u00C7\n\u00D8\u00F8\r\u00C5\u00E5"
    u"\u0394_\u03A6\u0393\u039B\u03A9\u03A0\u03A8\u03A3\u0398\u039E\u00A0\u00C6\u00E6\u00DF\u00C9"
    u" !\"#\u00A4%&'()*+,-./0123456789:;<=>?"
    u"\u00A1ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00C4\u00D6\u00D1\u00DC\u00A7"
    u"\u00BFabcdefghijklmnopqrstuvwxyz\u00E4\u00F6\u00F1\u00FC\u00E0";
// 128 characters plus the literal's terminator. Septets are masked to 7 bits, so every index stays
// inside the table.
static_assert(sizeof kAlphabet / sizeof kAlphabet[0] == 129);

char16_t extension(std::uint8_t c) {
    static const char16_t from[] = u"\x0A\x14\x28\x29\x2F\x3C\x3D\x3E\x40\x65";
    static const char16_t to[] = u"\x0C^{}\\[~]|\u20AC";
    for (int i = 0; i < 10; ++i)
        if (from[i] == c) return to[i];
    // A code that is not in the extension table becomes a space.
    return u' ';
}

}  // namespace

QByteArray SeptetsToText(const std::uint8_t* s, std::size_t n) {
    std::u16string u;
    for (std::size_t i = 0; i < n; ++i) {
        // An escape consumes the byte after it. An escape as the last byte has nothing to extend
        // and is dropped, so {0x41, 0x1B} gives one character.
        if (s[i] == 0x1B && i + 1 < n) u.push_back(extension(s[++i] & 0x7F));
        else if (s[i] != 0x1B) u.push_back(kAlphabet[s[i] & 0x7F]);
    }
    return codepage::Ucs2ToAnsi(reinterpret_cast<const char*>(u.data()), u.size() * 2);
}

void SetTextBody(_VELK_MESSAGE_RECORD& r, const char* text, std::size_t length) {
    // Zeroing first leaves zeros after whatever CopyText writes, so the body is always terminated.
    std::memset(r.body, 0, sizeof r.body);
    const std::size_t n = codepage::CopyText(reinterpret_cast<char*>(r.body), sizeof r.body, text, length);
    r.bodyLength = static_cast<std::uint8_t>(std::min<std::size_t>(n, 255));
}

_VELK_MESSAGE_RECORD WithTextBody(const _VELK_MESSAGE_RECORD& stored, const QByteArray& text) {
    _VELK_MESSAGE_RECORD r = stored;
    SetTextBody(r, text.constData(), static_cast<std::size_t>(text.size()));
    r.coding = 0;
    return r;
}

QByteArray StoredText(const _VELK_MESSAGE_RECORD& stored) {
    const char* body = reinterpret_cast<const char*>(stored.body);
    return QByteArray(body, static_cast<qsizetype>(codepage::FieldLength(body, sizeof stored.body)));
}

}  // namespace velk
