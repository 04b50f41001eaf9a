/*
 * Turns the text after "AT" into commands, splits extended-command arguments into values, and
 * quotes strings for response lines. SplitCommandLine walks the line once and picks a path from
 * each command's first character: an extended prefix ("+", "^", "$", "*", "%") reads a name and
 * hands the rest to readExtendedTail, "D" takes the rest of the line, other letters and "&x" take
 * a trailing number, and "S" takes a register number with "?" or "=v". The args a Set command
 * keeps are split later by SplitArgs, which decodes the same \hh escapes that Quote writes.
 * Malformed input gives nullopt, never a partial result.
 */
#include "tools/linkora-atsim/at_syntax.h"

#include <cctype>

namespace atsim {
namespace {

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Either case is accepted, e.g. 'b' becomes 'B' and gives 11; -1 tells the caller the escape is
// bad.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads an extended command's tail from pos: "?", "=?", "=args" or nothing,
// up to the next ";" outside a string. False for an unterminated string.
bool readExtendedTail(const std::string& s, std::size_t& pos, AtCommand& cmd) {
    if (pos < s.size() && s[pos] == '?') {
        cmd.kind = AtCommand::Kind::Read;
        ++pos;
        return true;
    }
    if (pos < s.size() && s[pos] == '=') {
        ++pos;
        if (pos < s.size() && s[pos] == '?') {
            cmd.kind = AtCommand::Kind::Test;
            ++pos;
            return true;
        }
        cmd.kind = AtCommand::Kind::Set;
        // The quote flag flips at each '"', so a ";" inside a string stays in args: `=1,"a;b";E0`
        // keeps `1,"a;b"` and stops at the second ";".
        bool inString = false;
        const std::size_t start = pos;
        while (pos < s.size() && (inString || s[pos] != ';')) {
            if (s[pos] == '"') inString = !inString;
            ++pos;
        }
        // An odd number of quotes means the string never closed.
        if (inString) return false;
        cmd.args = s.substr(start, pos - start);
    }
    // With neither "?" nor "=", kind stays Action and args stays empty, as for "+CHUP".
    return true;
}

}  // namespace

std::optional<std::vector<AtCommand>> SplitCommandLine(const std::string& body) {
    std::vector<AtCommand> out;
    std::size_t pos = 0;
    while (pos < body.size()) {
        // Only the dispatch character is upper-cased here, so "at+cpin?" and "e0" are read like
        // their upper-case forms.
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(body[pos])));
        if (c == ' ') {
            ++pos;
            continue;
        }
        AtCommand cmd;
        if (c == '+' || c == '^' || c == '$' || c == '*' || c == '%') {
            std::size_t end = pos + 1;
            while (end < body.size() && isNameChar(body[end])) ++end;
            // A prefix with no name after it, such as a bare "+", is refused.
            if (end == pos + 1) return std::nullopt;
            for (std::size_t i = pos; i < end; ++i)
                cmd.name += static_cast<char>(std::toupper(static_cast<unsigned char>(body[i])));
            pos = end;
            if (!readExtendedTail(body, pos, cmd)) return std::nullopt;
            // After the tail only ";" or the end of the line may follow, so "+CPIN?X" or "+CHUP E"
            // is refused.
            if (pos < body.size()) {
                if (body[pos] != ';') return std::nullopt;
                ++pos;
            }
        } else if (c == 'D') {
            // The dial string runs to the end of the line, ";" included.
            cmd.name = "D";
            cmd.args = body.substr(pos + 1);
            pos = body.size();
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '&') {
            cmd.name = c;
            ++pos;
            // "&" needs a letter after it: "&C1" gives the name "&C" and the args "1".
            if (c == '&') {
                if (pos >= body.size() || !std::isalpha(static_cast<unsigned char>(body[pos]))) return std::nullopt;
                cmd.name += static_cast<char>(std::toupper(static_cast<unsigned char>(body[pos++])));
            }
            // "S0=0" gives the name "S0", kind Set and args "0"; "S7?" reads; an "S" without
            // digits is refused.
            if (c == 'S') {
                // S-registers: Sn?, Sn=v
                std::size_t end = pos;
                while (end < body.size() && std::isdigit(static_cast<unsigned char>(body[end]))) ++end;
                if (end == pos) return std::nullopt;
                cmd.name += body.substr(pos, end - pos);
                pos = end;
                if (pos < body.size() && body[pos] == '?') {
                    cmd.kind = AtCommand::Kind::Read;
                    ++pos;
                } else if (pos < body.size() && body[pos] == '=') {
                    cmd.kind = AtCommand::Kind::Set;
                    // "S0=" still counts as a Set, with empty args.
                    end = ++pos;
                    while (end < body.size() && std::isdigit(static_cast<unsigned char>(body[end]))) ++end;
                    cmd.args = body.substr(pos, end - pos);
                    pos = end;
                }
            } else {
                // A basic command's number is optional: "E0" gives the args "0", "V" gives "".
                std::size_t end = pos;
                while (end < body.size() && std::isdigit(static_cast<unsigned char>(body[end]))) ++end;
                cmd.args = body.substr(pos, end - pos);
                pos = end;
            }
            if (pos < body.size() && body[pos] == ';') ++pos;
        } else if (c == ';') {
            ++pos;
            continue;
        } else {
            // Anything else, such as a digit or stray punctuation where a command should start,
            // refuses the whole line.
            return std::nullopt;
        }
        out.push_back(std::move(cmd));
    }
    return out;
}

std::optional<std::vector<AtArg>> SplitArgs(const std::string& args) {
    std::vector<AtArg> out;
    // An empty string has no arguments, while "," has two omitted ones.
    if (args.empty()) return out;
    std::size_t pos = 0;
    for (;;) {
        AtArg arg;
        while (pos < args.size() && args[pos] == ' ') ++pos;
        if (pos < args.size() && args[pos] == '"') {
            // A quoted argument counts as present even when it is "".
            arg.present = arg.quoted = true;
            ++pos;
            for (;;) {
                if (pos >= args.size()) return std::nullopt;
                const char c = args[pos++];
                if (c == '"') break;
                if (c == '\\') {
                    // A backslash needs two hex digits after it: "\22" gives 2*16+2 = 34, the '"'
                    // character.
                    if (pos + 2 > args.size()) return std::nullopt;
                    const int hi = hexValue(args[pos]), lo = hexValue(args[pos + 1]);
                    if (hi < 0 || lo < 0) return std::nullopt;
                    arg.text += static_cast<char>(hi * 16 + lo);
                    pos += 2;
                } else {
                    arg.text += c;
                }
            }
            while (pos < args.size() && args[pos] == ' ') ++pos;
        } else {
            const std::size_t start = pos;
            while (pos < args.size() && args[pos] != ',') {
                // A quote inside an unquoted field is refused, and so is text after a closing
                // quote, because the next character must be ',' or the end.
                if (args[pos] == '"') return std::nullopt;
                ++pos;
            }
            std::string text = args.substr(start, pos - start);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            // Leading and trailing spaces are dropped, so a blank field counts as omitted.
            arg.present = !text.empty();
            arg.text = text;
        }
        out.push_back(std::move(arg));
        if (pos >= args.size()) break;
        if (args[pos] != ',') return std::nullopt;
        ++pos;
    }
    return out;
}

std::optional<int> ParseNumber(const std::string& text) {
    // Nine digits at most keep the value at or below 999,999,999, which fits an int; signs such as
    // "+5" or "-1" are refused.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        // Quotes, backslashes and control characters become upper-case \hh, for example a newline
        // becomes "\0A"; bytes of 0x80 and above pass through unchanged.
        if (c == '"' || c == '\\' || c < 0x20) {
            static const char* hex = "0123456789ABCDEF";
            out += '\\';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace atsim
