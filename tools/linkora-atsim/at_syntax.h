// The syntax of a 3GPP command line (TS 27.007 section 4): "AT" followed by
// basic commands (E0, V1, &C1, S0=0, D..., A, H) and extended commands
// ("+CPIN?", "+CMGL=4", "+COPS=?") separated by ";". Splitting and argument
// parsing refuse what a card refuses: unterminated strings, stray
// characters, numbers with letters in them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace atsim {

struct AtCommand {
    enum class Kind { Action, Set, Read, Test };
    std::string name;  // upper case: "+CPIN", "E", "&C", "S0", "D", "I"
    Kind kind = Kind::Action;
    std::string args;  // after "=" (Set), the number of a basic command, or the dial string
};

// Splits the text after "AT" into commands; nullopt for a malformed line.
std::optional<std::vector<AtCommand>> SplitCommandLine(const std::string& body);

// One argument of an extended command.
struct AtArg {
    bool present = false;  // false for an omitted argument (",,")
    bool quoted = false;
    std::string text;
};

// Splits comma-separated arguments; strings may carry \hh escapes. nullopt
// for a malformed list.
std::optional<std::vector<AtArg>> SplitArgs(const std::string& args);

// A decimal number of at most nine digits; nullopt for anything else.
std::optional<int> ParseNumber(const std::string& text);

// A quoted string argument, escaped for a response line.
std::string Quote(const std::string& text);

}  // namespace atsim
