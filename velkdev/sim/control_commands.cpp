/*
 * Turns the words of one linkora-sim command into calls on the running simulated card and reports
 * the outcome as a CommandReply whose text says what happened or why the words were refused.
 * RunCommand first offers the words to the USSD and toolkit handler. It then passes deliver, the
 * network- commands with caller-id, and the four voice words to their own handlers, and handles
 * the card, signal, coverage, PIN, capacity, send-rule and sent commands itself. Most commands
 * check their words before making any control call.
 */
#include "velkdev/sim/control_commands.h"

#include <algorithm>
#include <map>
#include <random>
#include <sstream>

#include "velkdev/sim/control_sms.h"
#include "velkdev/sim/control_voice.h"

namespace velk_sim {
namespace {

using Words = std::vector<std::string>;

CommandReply refused(const std::string& why) { return {false, why}; }
CommandReply done(const std::string& what) { return {true, what}; }

// Accepts only 1 to 9 plain digits (no sign, no space), so std::stol cannot overflow a long; the
// range is checked after the value is written, so "300" against 1..255 leaves 300 in *out and
// returns false.
bool number(const std::string& s, long lo, long hi, long* out) {
    if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    *out = std::stol(s);
    return *out >= lo && *out <= hi;
}

// The storage numbers given to the delivery and field-size calls are sim 0, card 1 and pc 2; any
// other word, upper case included, is refused and leaves *out untouched.
bool storageNamed(const std::string& s, std::uint8_t* out) {
    static const std::map<std::string, std::uint8_t> names = {{"sim", 0}, {"card", 1}, {"pc", 2}};
    auto it = names.find(s);
    if (it == names.end()) return false;
    *out = it->second;
    return true;
}

// Cuts text into n runs of whole bytes as even as the text allows; a UTF-8
// or double-byte character is never split, as the card would not.
std::vector<std::string> cut(const std::string& text, int n) {
    std::vector<std::string> parts;
    // The ceiling of size / n, at least 1; for 10 bytes in 3 parts it is 4, so the cuts fall at 4,
    // 8 and 10 (the last part always takes the rest); empty text gives n empty parts.
    const std::size_t each = std::max<std::size_t>(1, (text.size() + n - 1) / n);
    std::size_t at = 0;
    for (int k = 0; k < n; ++k) {
        std::size_t end = k + 1 == n ? text.size() : std::min(text.size(), at + each);
        while (end < text.size() && end > at && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        parts.push_back(text.substr(at, end - at));
        at = end;
    }
    return parts;
}

// Words are deliver, the sender, the text, then options from w[3]; an option that needs a value
// but comes last is reported as an unknown option because hasValue is false.
CommandReply deliver(const Words& w) {
    if (w.size() < 3) return refused("deliver needs a number and a text");
    IncomingSms m;
    m.sender = w[1];
    m.text = w[2];
    if (m.sender.empty() || m.sender.size() > 120) return refused("the number must have 1 to 120 characters");
    long parts = 1, pid = 0;
    bool class0 = false;
    std::uint8_t storage = 0;
    std::vector<int> order;
    for (std::size_t i = 3; i < w.size(); ++i) {
        const std::string& o = w[i];
        const bool hasValue = i + 1 < w.size();
        if (o == "--class0") class0 = true;
        else if (o == "--parts" && hasValue) {
            if (!number(w[++i], 1, 255, &parts)) return refused("--parts takes 1 to 255");
        } else if (o == "--replace" && hasValue) {
            if (!number(w[++i], 1, 255, &pid)) return refused("--replace takes a protocol id 1 to 255");
        } else if (o == "--store" && hasValue) {
            if (!storageNamed(w[++i], &storage)) return refused("--store takes sim, card or pc");
        } else if (o == "--order" && hasValue) {
            std::stringstream list(w[++i]);
            std::string item;
            while (std::getline(list, item, ',')) {
                long k = 0;
                if (!number(item, 1, 255, &k)) return refused("--order takes part numbers such as 3,1,2");
                order.push_back(static_cast<int>(k));
            }
        } else {
            return refused("unknown option " + o);
        }
    }
    // --class0 takes precedence over every other option: parts, order, replace and store are
    // parsed and checked but not used on this path.
    if (class0) {
        DeliverClass0(m.sender, m.text);
        return done("class 0 message from " + m.sender);
    }
    if (parts > 1 || !order.empty()) {
        if (order.empty())
            for (int k = 1; k <= parts; ++k) order.push_back(k);
        // With --parts above 1 the list must have exactly that many entries; with no --parts,
        // --order alone sets the count, so --order 2,1 delivers two parts.
        if (static_cast<long>(order.size()) != parts && parts > 1) return refused("--order must name every part once");
        parts = static_cast<long>(order.size());
        // One generator per process, seeded once; the concatenation reference is always 1 to 255,
        // never 0.
        static std::mt19937 pick(std::random_device{}());
        const auto reference = static_cast<std::uint16_t>(1 + pick() % 255);
        const std::vector<int> indexes = DeliverConcatenated(storage, m.sender, reference, cut(m.text, static_cast<int>(parts)), order);
        // DeliverConcatenated gives one index per part, negative for a part not stored; the
        // command succeeds when at least one part is stored and reports e.g. "2 of 3 parts".
        const long stored = std::count_if(indexes.begin(), indexes.end(), [](int i) { return i >= 0; });
        if (stored == 0) return refused("the store is full or not ready");
        return done(std::to_string(stored) + " of " + std::to_string(parts) + " parts from " + m.sender);
    }
    // Single-part path: without --replace the protocol id stays 0.
    m.replaceType = static_cast<std::uint16_t>(pid);
    const int index = DeliverSms(storage, m);
    if (index < 0) return refused("the store is full or not ready");
    return done("message " + std::to_string(index) + " from " + m.sender);
}

// The far end of a voice call: ring, give up, release, answer elsewhere.
CommandReply voice(const Words& w) {
    const std::string& c = w[0];
    if (c == "ring") {
        if (w.size() > 2 || (w.size() == 2 && w[1].size() > 40)) return refused("ring takes one number (none: withheld)");
        const std::string from = w.size() == 2 ? w[1] : std::string();
        if (!Ring(from)) return refused("the card cannot ring now (not ready, or a call already rings)");
        return done("ringing from " + (from.empty() ? std::string("a withheld number") : from));
    }
    if (c == "release") {
        // Stays -1 when no id is given, and that -1 is what Release receives.
        long id = -1;
        if (w.size() > 2 || (w.size() == 2 && !number(w[1], 1, 7, &id))) return refused("release takes a call id 1 to 7, or nothing");
        if (!Release(static_cast<int>(id))) return refused("no such call");
        return done(w.size() == 2 ? "call " + w[1] + " released" : std::string("call released"));
    }
    if (w.size() != 1) return refused(c + " takes nothing more");
    if (c == "stop-ringing") return StopRinging() ? done("the caller gave up") : refused("nothing rings");
    return AnswerElsewhere() ? done("answered elsewhere") : refused("nothing rings");
}

// Only the exact words on and off are accepted; set receives true for on.
CommandReply onOff(const Words& w, void (*set)(bool), const char* what) {
    if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return refused(std::string(what) + " takes on or off");
    set(w[1] == "on");
    return done(std::string(what) + " " + w[1]);
}

}  // namespace

std::string CommandUsage() {
    return "usage: linkora-sim COMMAND\n"
           "  deliver NUMBER TEXT [--parts N] [--order 3,1,2] [--class0] [--replace PID] [--store sim|card|pc]\n"
           "  remove | insert\n"
           "  signal N                 (0..31, 99 unknown)\n"
           "  coverage on|off\n"
           "  pin on [PIN [PUK]]\n"
           "  capacity sim|card N\n"
           "  network deliver|refuse|undeliverable NUMBER\n"
           "  sent\n"
           "  ring [NUMBER] | release [ID] | stop-ringing | answer-elsewhere\n"
           "  network-list | network-add NUMERIC NAME home|partner|forbidden|unknown [3G,2G] [0|1|both]\n"
           "  network-remove NUMERIC | network-reset | network-search-time MS | caller-id\n" +
           ServiceCommandUsage();
}

// The order of the checks matters: the service commands come first, and unknown words fall through
// to the full usage text.
CommandReply RunCommand(const Words& w) {
    if (w.empty()) return refused(CommandUsage());
    const std::string& c = w[0];
    if (CommandReply r; RunServiceCommand(w, &r)) return r;
    if (c == "deliver") return deliver(w);
    // Any word starting with network- goes to NetworkCommand, which refuses unknown ones with its
    // own usage; plain network falls through to the send-rule command below.
    if (c.rfind("network-", 0) == 0 || c == "caller-id") return NetworkCommand(w);
    if (c == "ring" || c == "release" || c == "stop-ringing" || c == "answer-elsewhere") return voice(w);
    // remove or insert followed by extra words is not matched here and ends in the unknown-command
    // refusal.
    if (c == "remove" && w.size() == 1) {
        RemoveCard();
        return done("card removed");
    }
    if (c == "insert" && w.size() == 1) {
        InsertCard();
        return done("card inserted");
    }
    if (c == "signal") {
        long v = 0;
        // 99 is accepted as a second one-value range, so 32 to 98 and anything above 99 are
        // refused.
        if (w.size() != 2 || !(number(w[1], 0, 31, &v) || (number(w[1], 99, 99, &v))))
            return refused("signal takes 0 to 31, or 99");
        SetSignal(static_cast<std::uint32_t>(v));
        return done("signal " + w[1]);
    }
    if (c == "coverage") return onOff(w, SetCoverage, "coverage");
    if (c == "pin") {
        if (w.size() < 2 || w.size() > 4 || w[1] != "on") return refused("pin takes on [PIN [PUK]]");
        // Without a PIN or PUK the defaults 1234 and 12345678 are used.
        const std::string pin = w.size() > 2 ? w[2] : "1234";
        const std::string puk = w.size() > 3 ? w[3] : "12345678";
        long ignored = 0;
        // number with 0..99999999 keeps both to digits only, leading zeros allowed; the size
        // checks then require at least 4 digits for the PIN and exactly 8 for the PUK.
        if (!number(pin, 0, 99999999, &ignored) || pin.size() < 4 || !number(puk, 0, 99999999, &ignored) || puk.size() != 8)
            return refused("a PIN has 4 to 8 digits, a PUK 8");
        RequirePin(pin.c_str(), puk.c_str());
        return done("PIN check on");
    }
    if (c == "capacity") {
        std::uint8_t storage = 0;
        long n = 0;
        // storageNamed allows pc (2), which is then refused, because capacity only applies to sim
        // or card.
        if (w.size() != 3 || !storageNamed(w[1], &storage) || storage == 2 || !number(w[2], 0, 100000, &n))
            return refused("capacity takes sim or card and a count");
        // Reads the current sizes of that storage and changes only messageCapacity before writing
        // them back, so the other fields stay as they were; a non-zero result from the read is
        // taken to mean the card is absent.
        _VELK_FIELD_SIZES f{};
        f.cbSize = sizeof f;
        f.storage = storage;
        if (Velk_GetFieldSizes(&f) != 0) return refused("the card is not there");
        f.messageCapacity = static_cast<std::uint32_t>(n);
        SetFieldSizes(storage, f);
        return done(w[1] + " holds " + w[2] + " messages");
    }
    if (c == "network") {
        static const std::map<std::string, SendRule> rules = {
            {"deliver", SendRule::Deliver}, {"refuse", SendRule::Refuse}, {"undeliverable", SendRule::Undeliverable}};
        if (w.size() != 3 || !rules.count(w[1])) return refused("network takes deliver, refuse or undeliverable and a number");
        SetSendRule(w[2], rules.at(w[1]));
        return done("messages to " + w[2] + ": " + w[1]);
    }
    // The count includes every message SentMessages returns.
    if (c == "sent" && w.size() == 1) return done(std::to_string(SentMessages().size()) + " messages sent");
    return refused("unknown command\n" + CommandUsage());
}

}  // namespace velk_sim
