/*
 * Writes contact records as vCard 3.0 text and reads 2.1 or 3.0 cards back into records. Write
 * builds each property as a UTF-8 line, escapes its value and folds it at 75 octets. Parse first
 * unfolds the file into logical lines, splits each into a name, upper-cased parameter words and a
 * decoded value, then fills one record between BEGIN and END. Record texts pass through the
 * codepage helpers in both directions and are cut to the field's width. The number slot for each
 * TEL line depends on its TYPE words and on which slots are still empty, so the order of the TEL
 * lines decides where each number lands.
 */
#include "phonebook/pb_vcard.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstring>

#include "platform/codepage.h"

namespace pbvcard {
namespace {
constexpr int kFoldAt = 75;  // octets per physical line, as the format asks

QString field(const char* f, std::size_t width) { return codepage::ToQString(f, width); }

// Converts to the code page, then lets CopyText cut at a whole character, so the field always ends
// in a NUL even when the text is longer than width - 1.
void put(char* dst, std::size_t width, const QString& text) {
    const QByteArray bytes = codepage::FromQString(text);
    codepage::CopyText(dst, width, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Backslashes are doubled first, so the backslashes added for ';' and ',' are not doubled again.
// CRLF is replaced before a lone LF, so a CRLF becomes one \n instead of leaving its CR behind.
QString escape(QString s) {
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char(';'), QStringLiteral("\\;"));
    s.replace(QLatin1Char(','), QStringLiteral("\\,"));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return s;
}

// Folds one logical line: a continuation starts with a space, and a cut
// never falls inside a UTF-8 sequence.
QByteArray fold(const QByteArray& line) {
    QByteArray out;
    int start = 0;
    int room = kFoldAt;
    // The first physical line holds 75 bytes and each continuation holds 74 after its leading
    // space: a 200-byte line gives pieces of 75, 74 and 51 bytes, fewer where a cut backs off a
    // UTF-8 sequence.
    while (line.size() - start > room) {
        int cut = start + room;
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out += line.mid(start, cut - start);
        out += "\r\n ";
        start = cut;
        room = kFoldAt - 1;
    }
    out += line.mid(start);
    out += "\r\n";
    return out;
}

// Number slot -> the TYPE written for it.
constexpr const char* kSlotTypes[VELK_NUMBER_SLOTS] = {"CELL", "HOME", "VOICE", "VOICE", "VOICE"};

// Unfolded logical lines: a physical line starting with a space or tab
// continues the previous one; a quoted-printable value ending in "=" goes on
// with the next line.
QList<QByteArray> unfold(const QByteArray& file) {
    QList<QByteArray> lines;
    bool softBreak = false;
    // Splitting on LF and then chopping a trailing CR accepts both CRLF and bare LF files.
    for (QByteArray raw : file.split('\n')) {
        if (raw.endsWith('\r')) raw.chop(1);
        if (softBreak && !lines.isEmpty()) {
            // Drops the '=' of the soft break before the next physical line is appended; the next
            // line's leading space, if any, is kept as part of the value.
            lines.back().chop(1);
            lines.back() += raw;
        } else if (!lines.isEmpty() && !raw.isEmpty() && (raw[0] == ' ' || raw[0] == '\t')) {
            lines.back() += raw.mid(1);
        } else {
            lines.push_back(raw);
        }
        const QByteArray& last = lines.back();
        // Only a line that mentions QUOTED-PRINTABLE counts, so a plain value that happens to end
        // in '=' joins nothing. The check looks at the whole logical line, so the flag holds for
        // every later piece of a long encoded value.
        softBreak = last.endsWith('=') && last.toUpper().contains("QUOTED-PRINTABLE");
    }
    return lines;
}

// An '=' followed by two hex digits becomes that byte, so "=3D" gives the single byte 0x3D. An '='
// not followed by hex digits is kept as it stands.
QByteArray decodeQuotedPrintable(const QByteArray& v) {
    QByteArray out;
    for (int i = 0; i < v.size(); ++i) {
        if (v[i] == '=' && i + 2 < v.size()) {
            bool ok = false;
            const int byte = v.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += static_cast<char>(byte);
                i += 2;
                continue;
            }
        }
        if (v[i] == '=' && i == v.size() - 1) break;  // soft break left at the end
        out += v[i];
    }
    return out;
}

// A backslash takes the next character literally, except n or N, which become a line feed; a lone
// backslash at the very end is kept.
QString unescape(const QString& s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar c = s[++i];
            out += (c == QLatin1Char('n') || c == QLatin1Char('N')) ? QChar(QLatin1Char('\n')) : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

struct Property {
    QByteArray name;          // upper case, group prefix removed
    QList<QByteArray> params; // upper case
    QString value;
};

// Returns false for a line with no colon, or with a colon in the first position; Parse skips such
// lines. The name loses any group prefix, so "ITEM1.TEL" becomes "TEL".
bool parseProperty(const QByteArray& line, Property* p) {
    const int colon = line.indexOf(':');
    if (colon <= 0) return false;
    QList<QByteArray> head = line.left(colon).split(';');
    QByteArray name = head.takeFirst().trimmed().toUpper();
    if (const int dot = name.lastIndexOf('.'); dot >= 0) name = name.mid(dot + 1);
    p->name = name;
    p->params.clear();
    bool qp = false;
    // UTF-8 is assumed when no CHARSET is given. Only UTF-8 or UTF8 is read as UTF-8; any other
    // declared charset is read as Latin-1.
    QByteArray charset = "UTF-8";
    for (const QByteArray& raw : head) {
        const QByteArray param = raw.trimmed().toUpper();
        if (param == "QUOTED-PRINTABLE" || param == "ENCODING=QUOTED-PRINTABLE") qp = true;
        else if (param.startsWith("CHARSET=")) charset = param.mid(8);
        // TYPE=CELL,VOICE and the bare 2.1 form CELL both become their words.
        for (const QByteArray& word : (param.startsWith("TYPE=") ? param.mid(5) : param).split(','))
            p->params.push_back(word.trimmed());
    }
    // The value starts after the first colon, so later colons, as in a URL, stay in the value.
    QByteArray value = line.mid(colon + 1);
    if (qp) value = decodeQuotedPrintable(value);
    p->value = charset == "UTF-8" || charset == "UTF8" ? QString::fromUtf8(value) : QString::fromLatin1(value);
    return true;
}

// The name of an N value "family;given;middle;prefix;suffix": given first.
QString nameFromN(const QString& v) {
    // A backslash is kept together with the character it escapes, so an escaped ';' does not split
    // a part; unescape runs later on each part. The parts are joined as prefix, given, middle,
    // family, suffix, with empty parts skipped: "B;A;;C;" gives "C A B".
    QStringList parts;
    QString cur;
    for (int i = 0; i < v.size(); ++i) {
        if (v[i] == QLatin1Char('\\') && i + 1 < v.size()) {
            cur += v[i];
            cur += v[++i];
        } else if (v[i] == QLatin1Char(';')) {
            parts << cur;
            cur.clear();
        } else {
            cur += v[i];
        }
    }
    parts << cur;
    QStringList order;
    for (int i : {3, 1, 2, 0, 4})
        if (i < parts.size() && !parts[i].trimmed().isEmpty()) order << unescape(parts[i]).trimmed();
    return order.join(QLatin1Char(' '));
}

// CELL or MOBILE takes the mobile slot while it is empty. HOME takes the home slot unless the same
// line also says CELL. Anything else, or a preferred slot that is already taken, falls to the
// first empty slot of phone 1 to 3, then mobile, then home. When all five slots are full, it
// returns -1 and the number is dropped.
int slotFor(const Property& p, const _VELK_CONTACT_RECORD& r) {
    auto has = [&](const char* w) { return p.params.contains(QByteArray(w)); };
    auto free = [&](int s) { return r.numbers[s].number[0] == 0; };
    if ((has("CELL") || has("MOBILE")) && free(SLOT_MOBILE)) return SLOT_MOBILE;
    if (has("HOME") && !has("CELL") && free(SLOT_HOME)) return SLOT_HOME;
    for (int s : {SLOT_PHONE1, SLOT_PHONE2, SLOT_PHONE3, SLOT_MOBILE, SLOT_HOME})
        if (free(s)) return s;
    return -1;
}

bool hasNumber(const _VELK_CONTACT_RECORD& r) {
    for (const auto& slot : r.numbers)
        if (slot.number[0]) return true;
    return false;
}
}  // namespace

// The record has one name text, so N carries it as the given name, with the other parts empty.
// Empty numbers, e-mail, URL and note are left out, so a bare card has only BEGIN, VERSION, FN, N
// and END.
QByteArray Write(const std::vector<_VELK_CONTACT_RECORD>& records) {
    QByteArray out;
    auto line = [&out](const QString& text) { out += fold(text.toUtf8()); };
    for (const _VELK_CONTACT_RECORD& r : records) {
        line(QStringLiteral("BEGIN:VCARD"));
        line(QStringLiteral("VERSION:3.0"));
        const QString name = escape(field(r.name, sizeof r.name));
        line(QStringLiteral("FN:") + name);
        line(QStringLiteral("N:;") + name + QStringLiteral(";;;"));
        for (int s = 0; s < VELK_NUMBER_SLOTS; ++s) {
            const QString number = field(r.numbers[s].number, sizeof r.numbers[s].number);
            if (!number.isEmpty())
                line(QStringLiteral("TEL;TYPE=%1:%2").arg(QLatin1String(kSlotTypes[s]), escape(number)));
        }
        const struct {
            const char* key;
            const char* text;
            std::size_t width;
        } texts[] = {{"EMAIL;TYPE=INTERNET", r.email, sizeof r.email},
                     {"URL", r.url, sizeof r.url},
                     {"NOTE", r.note, sizeof r.note}};
        for (const auto& t : texts) {
            const QString v = field(t.text, t.width);
            if (!v.isEmpty()) line(QLatin1String(t.key) + QLatin1Char(':') + escape(v));
        }
        line(QStringLiteral("END:VCARD"));
    }
    return out;
}

// Lines outside a card are ignored. A card with neither a name nor a number counts as skipped, as
// does a card cut off by a new BEGIN or by the end of the file. The first EMAIL, URL and NOTE of a
// card win; later ones are ignored.
ReadResult Parse(const QByteArray& file) {
    ReadResult out;
    bool inCard = false;
    bool named = false;  // FN seen: it wins over N
    _VELK_CONTACT_RECORD r{};
    for (const QByteArray& raw : unfold(file)) {
        Property p;
        // Lines with no property name, such as blank lines, are skipped here.
        if (!parseProperty(raw.trimmed(), &p)) continue;
        const QString upperValue = p.value.trimmed().toUpper();
        if (p.name == "BEGIN" && upperValue == QLatin1String("VCARD")) {
            if (inCard) ++out.skipped;  // the previous card never ended
            inCard = true;
            named = false;
            r = _VELK_CONTACT_RECORD{};
            continue;
        }
        if (!inCard) continue;
        if (p.name == "END" && upperValue == QLatin1String("VCARD")) {
            inCard = false;
            if (r.name[0] || hasNumber(r)) out.records.push_back(r);
            else ++out.skipped;
            continue;
        }
        if (p.name == "FN") {
            const QString name = unescape(p.value).trimmed();
            put(r.name, sizeof r.name, name);
            // An FN with an empty value leaves named false, so a later N can still fill the name.
            // An N seen before FN is overwritten by the FN.
            named = !name.isEmpty();
        } else if (p.name == "N" && !named) {
            put(r.name, sizeof r.name, nameFromN(p.value));
        } else if (p.name == "TEL") {
            const int slot = slotFor(p, r);
            // An empty TEL value writes an empty field, so slotFor still treats that slot as free.
            if (slot >= 0) put(r.numbers[slot].number, sizeof r.numbers[slot].number, unescape(p.value).trimmed());
        } else if (p.name == "EMAIL" && !r.email[0]) {
            put(r.email, sizeof r.email, unescape(p.value).trimmed());
        } else if (p.name == "URL" && !r.url[0]) {
            put(r.url, sizeof r.url, unescape(p.value).trimmed());
        } else if (p.name == "NOTE" && !r.note[0]) {
            // Unlike the other fields, the note is not trimmed: its spaces and line feeds are
            // kept.
            put(r.note, sizeof r.note, unescape(p.value));
        }
    }
    if (inCard) ++out.skipped;  // cut off before its end
    return out;
}

}  // namespace pbvcard
