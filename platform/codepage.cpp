/*
 * Converts between the code page's byte strings and Qt strings through iconv, always by way of
 * UTF-16LE. The code page name is process-wide state behind a mutex, taken on first use from an
 * environment variable or else CP936. Each conversion copies the name, so a SetName applies from
 * the next call on. Pure ASCII text skips iconv on a code page that keeps ASCII as it is.
 * CharLength, CutLength and CopyText cut fixed-width fields only at whole characters.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace codepage {
namespace {

std::mutex g_lock;
bool isDoubleByteGbk();
std::string& current() {
    static std::string name = [] {
        const char* env = std::getenv("LINKORA_CODEPAGE");
        return std::string(env && *env ? env : "CP936");
    }();
    return name;
}

// iconv descriptors are costly to open (a table lookup on disk) and may not be
// shared between threads: each thread keeps the few it has used, reset
// before each conversion.
class Descriptors {
public:
    ~Descriptors() {
        for (Entry& e : entries_) iconv_close(e.cd);
    }
    // Calling iconv with all-null arguments returns a reused descriptor to its initial state, so a
    // conversion that stopped midway leaves nothing for the next one. A failed open is returned
    // but not cached, so the next call tries to open it again.
    iconv_t get(const std::string& from, const std::string& to) {
        for (Entry& e : entries_)
            if (e.from == from && e.to == to) {
                iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
                return e.cd;
            }
        iconv_t cd = iconv_open(to.c_str(), from.c_str());
        if (cd != reinterpret_cast<iconv_t>(-1)) entries_.push_back({from, to, cd});
        return cd;
    }

private:
    struct Entry {
        std::string from, to;
        iconv_t cd;
    };
    std::vector<Entry> entries_;
};

iconv_t descriptor(const std::string& from, const std::string& to) {
    // Each thread has its own cache, and the destructor closes that thread's descriptors when the
    // thread ends.
    thread_local Descriptors cache;
    return cache.get(from, to);
}

// Converts with iconv; invalid input is replaced by `bad` (one unit) and skipped.
QByteArray convert(const std::string& from, const std::string& to, const char* in, std::size_t len,
                   const QByteArray& bad, std::size_t badInStep) {
    iconv_t cd = descriptor(from, to);
    // When iconv cannot convert between the two names, the input bytes are returned unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1)) return QByteArray(in, static_cast<qsizetype>(len));
    QByteArray out;
    char stack[512];
    std::vector<char> heap;
    char* buffer = stack;
    std::size_t size = sizeof stack;
    // Room for four output bytes per input byte, plus 16. A 100-byte input needs 416 bytes and
    // fits the 512-byte stack buffer; a 200-byte input needs 816 bytes and uses the heap.
    if (len * 4 + 16 > size) {
        heap.resize(len * 4 + 16);
        buffer = heap.data();
        size = heap.size();
    }
    char* src = const_cast<char*>(in);
    std::size_t left = len;
    while (left > 0) {
        char* dst = buffer;
        std::size_t room = size;
        std::size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buffer, static_cast<qsizetype>(dst - buffer));
        if (r == static_cast<std::size_t>(-1)) {
            // Output so far has already been appended, so on E2BIG the loop simply goes on with
            // the whole buffer free again.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: replace one unit and go on.
            out.append(bad);
            // badInStep is one input unit: 1 byte for code-page input, 2 for UTF-16LE input, so a
            // rejected UTF-16 unit is skipped whole.
            std::size_t step = badInStep < left ? badInStep : left;
            src += step;
            left -= step;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

// Whether the code page keeps printable ASCII as single bytes of the same
// value (every code page in use does; UTF-16 or EBCDIC would not): then a
// text of ASCII bytes needs no conversion at all.
bool keepsAscii(const std::string& name) {
    // The answer is cached per thread for the last name asked about, so repeated calls for the
    // same code page convert the probe only once.
    thread_local std::string known;
    thread_local bool answer = false;
    if (name == known) return answer;
    static const char probe[] = " 09AZaz~\t";
    const QByteArray u16 = convert(name, "UTF-16LE", probe, sizeof probe - 1, QByteArray(), 1);
    answer = u16 == QByteArray::fromRawData(reinterpret_cast<const char*>(u" 09AZaz~\t"), (sizeof probe - 1) * 2);
    known = name;
    return answer;
}

bool isAscii(const char* bytes, std::size_t len) {
    for (std::size_t i = 0; i < len; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    return true;
}

bool isAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

bool isDoubleByteGbk() {
    const std::string& n = Name();
    return n == "CP936" || n == "GBK" || n == "cp936" || n == "gbk";
}

}  // namespace

const std::string& Name() {
    std::lock_guard<std::mutex> g(g_lock);
    return current();
}

void SetName(const std::string& name) {
    std::lock_guard<std::mutex> g(g_lock);
    current() = name;
}

// Reads up to the first NUL or maxBytes. Each undecodable byte is skipped and replaced by the
// two-byte unit passed as the replacement.
QString ToQString(const char* bytes, std::size_t maxBytes) {
    if (!bytes) return {};
    const std::size_t len = FieldLength(bytes, maxBytes);
    const std::string name = Name();
    if (isAscii(bytes, len) && keepsAscii(name)) return QString::fromLatin1(bytes, static_cast<qsizetype>(len));
    QByteArray u16 = convert(name, "UTF-16LE", bytes, len, QByteArray("\xFD\xFF", 2), 1);
    return QString(reinterpret_cast<const QChar*>(u16.constData()), u16.size() / 2);
}

QString ToQString(const QByteArray& bytes) { return ToQString(bytes.constData(), static_cast<std::size_t>(bytes.size())); }

QByteArray FromQString(const QString& text) {
    const std::string name = Name();
    // Each UTF-16 unit the code page rejects becomes one '?'.
    if (isAscii(text) && keepsAscii(name)) return text.toLatin1();
    return convert("UTF-16LE", name, reinterpret_cast<const char*>(text.utf16()),
                   static_cast<std::size_t>(text.size()) * 2, QByteArray("?"), 2);
}

// For GBK, a lead byte from 0x81 to 0xFE with a byte after it counts as two bytes. Other code
// pages are probed with prefixes of 1 to 4 bytes, and the first prefix iconv converts completely
// gives the length. EILSEQ, meaning the byte starts no character, gives 1, as does a case still
// undecided after 4 bytes.
std::size_t CharLength(const char* p, std::size_t left) {
    if (left == 0) return 0;
    const auto lead = static_cast<unsigned char>(*p);
    if (lead < 0x80) return 1;
    if (isDoubleByteGbk()) return (lead >= 0x81 && lead <= 0xFE && left >= 2) ? 2 : 1;
    iconv_t cd = descriptor(Name(), "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return 1;
    std::size_t found = 1;
    for (std::size_t n = 1; n <= 4 && n <= left; ++n) {
        char out[16];
        char* src = const_cast<char*>(p);
        char* dst = out;
        std::size_t inLeft = n, outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::size_t r = iconv(cd, &src, &inLeft, &dst, &outLeft);
        if (r != static_cast<std::size_t>(-1) && inLeft == 0) {
            found = n;
            break;
        }
        if (r == static_cast<std::size_t>(-1) && errno == EILSEQ) break;  // not a character start
    }
    return found;
}

// Adds whole characters until the next one would pass maxBytes: with maxBytes 3 and GBK text of
// two two-byte characters, it returns 2, not 3.
std::size_t CutLength(const char* s, std::size_t len, std::size_t maxBytes) {
    std::size_t pos = 0;
    while (pos < len) {
        std::size_t n = CharLength(s + pos, len - pos);
        if (pos + n > maxBytes) break;
        pos += n;
    }
    return pos;
}

std::size_t CopyText(char* dst, std::size_t dstSize, const char* src, std::size_t srcMax) {
    if (!dst || dstSize == 0) return 0;
    if (!src) {
        dst[0] = 0;
        return 0;
    }
    const std::size_t len = FieldLength(src, srcMax);
    // dstSize - 1 keeps room for the NUL. The copy may stop short of the field's end so that no
    // half character is copied; memmove also allows dst and src to overlap.
    const std::size_t n = CutLength(src, len, dstSize - 1);
    std::memmove(dst, src, n);
    dst[n] = 0;
    return n;
}

std::size_t FieldLength(const char* field, std::size_t width) {
    if (!field) return 0;
    return strnlen(field, width);
}

QByteArray AnsiToUcs2(const char* s, std::size_t len) {
    return convert(Name(), "UTF-16LE", s, FieldLength(s, len), QByteArray("\xFD\xFF", 2), 1);
}

QByteArray Ucs2ToAnsi(const char* ucs2, std::size_t bytes) {
    // An odd trailing byte is dropped, so only whole UTF-16 units are converted.
    return convert("UTF-16LE", Name(), ucs2, bytes & ~std::size_t(1), QByteArray("?"), 2);
}

}  // namespace codepage
