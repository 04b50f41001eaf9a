/*
 * Carries a session's byte handling. receive gives each byte to one state in priority order:
 * buffered behind a deferred command, watched for "+++" in data mode, collected as a PDU after a
 * prompt, or added to a command line. A finished line goes through runLine to runRest, which looks
 * each command up in Commands() and gathers its information lines into lineAnswer_ until a
 * failure, prompt or deferral. complete resumes a deferred line, and finishLine writes the lines
 * and final result. Unsolicited results queue in pendingUrc_ while holdsUnsolicited is true and
 * are written by flushUnsolicited.
 */
#include "tools/linkora-atsim/at_session.h"

#include <QTimer>

#include <algorithm>
#include <cctype>

#include "tools/linkora-atsim/at_card.h"

namespace atsim {
namespace {

// Ends a PDU typed after the "> " prompt; kEsc below cancels it.
constexpr char kCtrlZ = 0x1A;
// Results that waited for an answer follow it after a pause, as from a card:
// a TE reads them as their own line, not as the tail of the answer.
constexpr int kUrcGapMs = 30;
constexpr char kEsc = 0x1B;

// Verbose texts of the +CME errors (TS 27.007 9.2.1) the card uses.
const char* cmeText(int n) {
    switch (n) {
    case kCmeNotAllowed: return "operation not allowed";
    case kCmeNotSupported: return "operation not supported";
    case kCmeSimNotInserted: return "SIM not inserted";
    case kCmeSimPin: return "SIM PIN required";
    case kCmeSimPuk: return "SIM PUK required";
    case kCmeSimFailure: return "SIM failure";
    case kCmeSimBusy: return "SIM busy";
    case kCmeWrongPassword: return "incorrect password";
    case kCmeMemoryFull: return "memory full";
    case kCmeNotFound: return "not found";
    case kCmeNoService: return "no network service";
    case kCmeBadParameter: return "incorrect parameters";
    default: return "unknown";
    }
}

// Numeric result codes (V0), TS 27.007 / V.250.
int numericFinal(Final f) {
    switch (f) {
    case Final::Ok: return 0;
    case Final::Connect: return 1;
    case Final::NoCarrier: return 3;
    case Final::Busy: return 7;
    case Final::NoAnswer: return 8;
    default: return 4;
    }
}

const char* hex = "0123456789ABCDEF";

}  // namespace

AtSession::AtSession(AtCard& card, Writer write, Settings* settings)
    : card_(card), write_(std::move(write)), settings_(settings ? *settings : own_) {
    card_.attach(this);
}

AtSession::~AtSession() {
    // A session that was placing a call no longer answers for it once gone.
    if (card_.dialler == this) card_.dialler = nullptr;
    card_.detach(this);
}

void AtSession::receive(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (deferred_) {
            // A command still runs (a call being set up): keep what follows.
            deferredInput_ += c;
            continue;
        }
        if (dataMode_) {
            // "+++" returns to command mode; everything else is the data link's.
            plusCount_ = c == '+' ? plusCount_ + 1 : 0;
            if (plusCount_ == 3) {
                dataMode_ = false;
                plusCount_ = 0;
                writeFinal(Answer{});
            }
            continue;
        }
        if (pduHandler_) {
            receivePdu(c);
            continue;
        }
        // Echo happens before the byte is handled, so a CR is echoed before the answer to its
        // line.
        if (settings_.echo) write_(std::string(1, c));
        if (c == '\r') {
            std::string line;
            line.swap(line_);
            runLine(line);
        } else if (c == '\b') {
            if (!line_.empty()) line_.pop_back();
        } else if (c != '\n' && line_.size() < 2048) {
            line_ += c;
        }
    }
}

void AtSession::receivePdu(char c) {
    if (settings_.echo) write_(std::string(1, c));
    if (c == kEsc) {
        // The TE cancelled: nothing is sent, the answer is OK.
        pduHandler_ = nullptr;
        pdu_.clear();
        finishLine(Answer{});
        return;
    }
    if (c != kCtrlZ) {
        // CR and LF inside the PDU are skipped, and hex past 1024 characters is dropped.
        if (c != '\r' && c != '\n' && pdu_.size() < 1024) pdu_ += c;
        return;
    }
    // The handler is moved out first, so pduHandler_ is empty while it runs and a handler may set
    // up a new one.
    PduHandler handler;
    handler.swap(pduHandler_);
    std::string hexPdu;
    hexPdu.swap(pdu_);
    Answer a;
    // The PDU carries the SMSC address first (its length octet, then the
    // address), then exactly pduLength octets of TPDU.
    bool ok = hexPdu.size() % 2 == 0 && hexPdu.size() >= 2;
    for (char h : hexPdu) ok = ok && std::isxdigit(static_cast<unsigned char>(h));
    if (ok) {
        const int smscLen = std::stoi(hexPdu.substr(0, 2), nullptr, 16);
        const std::size_t tpduStart = 2 + 2 * static_cast<std::size_t>(smscLen);
        ok = tpduStart <= hexPdu.size() && (hexPdu.size() - tpduStart) / 2 == static_cast<std::size_t>(pduLength_);
    }
    // running_ holds unsolicited results back while the handler runs.
    running_ = true;
    if (!ok) a.cms(kCmsBadPdu);
    else handler(*this, hexPdu, a);
    running_ = false;
    if (a.final == Final::Deferred) deferred_ = true;
    else finishLine(a);
}

void AtSession::expectPdu(int pduLength, PduHandler handler) {
    pduLength_ = pduLength;
    pduHandler_ = std::move(handler);
    pdu_.clear();
}

void AtSession::runLine(const std::string& raw) {
    std::string line = raw;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n')) line.pop_back();
    std::size_t start = 0;
    while (start < line.size() && line[start] == ' ') ++start;
    line = line.substr(start);
    if (line.empty()) return;  // an empty line is ignored, as by a card
    // Anything not starting with "AT" in any case, "A/" included, is answered ERROR.
    if (line.size() < 2 || std::toupper(static_cast<unsigned char>(line[0])) != 'A' ||
        std::toupper(static_cast<unsigned char>(line[1])) != 'T') {
        Answer a;
        a.fail();
        finishLine(a);
        return;
    }
    auto commands = SplitCommandLine(line.substr(2));
    // Information lines of every command on the line collect here, so the TE gets one final result
    // per line.
    lineAnswer_ = Answer{};
    if (!commands) {
        lineAnswer_.fail();
        finishLine(lineAnswer_);
        return;
    }
    rest_ = std::move(*commands);
    runRest();
}

// Runs the line's remaining commands; stops at a failure, a prompt, or a
// command that answers later (the line goes on when it completes).
void AtSession::runRest() {
    const CommandTable& table = Commands();
    running_ = true;
    // Clears running_ on every way out, the early returns included.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{running_};
    while (!rest_.empty()) {
        AtCommand cmd = std::move(rest_.front());
        rest_.erase(rest_.begin());
        Answer a;
        auto it = table.find(cmd.name);
        // An unknown command fails the whole line at that point.
        if (it == table.end()) a.fail();
        else it->second(*this, cmd, a);
        for (auto& l : a.lines) lineAnswer_.lines.push_back(std::move(l));
        if (a.final == Final::Deferred) {
            deferred_ = true;
            // The lines gathered so far go out now; the final result waits for complete.
            for (const auto& l : lineAnswer_.lines) writeLine(l);
            lineAnswer_.lines.clear();
            return;
        }
        if (a.final == Final::Prompt) {
            for (const auto& l : lineAnswer_.lines) writeLine(l);
            lineAnswer_.lines.clear();
            write_("\r\n> ");
            // Commands after a prompting one on the same line are dropped.
            rest_.clear();
            return;
        }
        // The first failure ends the line, and its error becomes the line's final result.
        if (a.final != Final::Ok) {
            lineAnswer_.final = a.final;
            lineAnswer_.code = a.code;
            break;
        }
    }
    rest_.clear();
    // Cleared before the answer is written, so busy() is already false while finishLine runs.
    running_ = false;
    finishLine(lineAnswer_);
}

void AtSession::complete(const Answer& answer) {
    // A stray complete with nothing deferred is ignored.
    if (!deferred_) return;
    deferred_ = false;
    for (const auto& l : answer.lines) lineAnswer_.lines.push_back(l);
    // Only an OK lets the line's remaining commands run; any other final ends the line with it.
    if (answer.final == Final::Ok && !rest_.empty()) {
        runRest();
    } else {
        rest_.clear();
        lineAnswer_.final = answer.final;
        lineAnswer_.code = answer.code;
        finishLine(lineAnswer_);
    }
    // If a later command on the line deferred again, the typed-ahead bytes keep waiting.
    if (deferred_) return;
    std::string input;
    input.swap(deferredInput_);
    if (!input.empty()) receive(input);
}

void AtSession::finishLine(const Answer& answer) {
    for (const auto& l : answer.lines) writeLine(l);
    // With the urcInside quirk, held results go between the information lines and the final
    // result.
    if (card_.quirks().urcInside) flushUnsolicited();
    writeFinal(answer);
    if (answer.final == Final::Connect) dataMode_ = true;
    if (pendingUrc_.empty() || card_.quirks().urcInside) return;
    // Otherwise they follow after kUrcGapMs; the weak token skips the flush if the session is
    // gone, and results still held then wait for the next chance.
    QTimer::singleShot(kUrcGapMs, [alive = std::weak_ptr<bool>(alive_), this] {
        if (alive.lock() && !holdsUnsolicited()) flushUnsolicited();
    });
}

void AtSession::writeLine(const std::string& text) {
    write_(settings_.verbose ? "\r\n" + text + "\r\n" : text + "\r\n");
}

void AtSession::writeFinal(const Answer& a) {
    std::string text;
    switch (a.final) {
    case Final::Ok: text = "OK"; break;
    case Final::Connect: text = "CONNECT"; break;
    case Final::NoCarrier: text = "NO CARRIER"; break;
    case Final::Busy: text = "BUSY"; break;
    case Final::NoAnswer: text = "NO ANSWER"; break;
    case Final::CmeError:
        // With CMEE=1 code 10 gives "+CME ERROR: 10", with CMEE=2 "+CME ERROR: SIM not inserted",
        // with CMEE=0 "ERROR".
        if (settings_.cmee == 1) text = "+CME ERROR: " + std::to_string(a.code);
        else if (settings_.cmee == 2) text = std::string("+CME ERROR: ") + cmeText(a.code);
        else text = "ERROR";
        break;
    case Final::CmsError:
        text = settings_.cmee ? "+CMS ERROR: " + std::to_string(a.code) : "ERROR";
        break;
    default: text = "ERROR"; break;
    }
    // In V0, error results keep their text, while the others become a digit and a CR, e.g. OK as
    // "0\r".
    if (!settings_.verbose && (a.final != Final::CmeError && a.final != Final::CmsError)) {
        write_(std::to_string(numericFinal(a.final)) + "\r");
        return;
    }
    writeLine(text);
}

void AtSession::unsolicited(const std::string& line, const std::string& pdu, bool lasting) {
    pendingUrc_.push_back({line, pdu, lasting});
    // With the urcInside quirk, a result queued here waits for the next finishLine.
    if (!holdsUnsolicited() && !card_.quirks().urcInside) flushUnsolicited();
}

void AtSession::flushUnsolicited() {
    // A registration report held back behind a command is stale once a later
    // one of its kind waits too: only the last tells the TE the truth.
    auto kind = [](const std::string& line) {
        for (const char* k : {"+CREG: ", "+CGREG: "})
            if (line.rfind(k, 0) == 0) return std::string(k);
        return std::string();
    };
    while (!pendingUrc_.empty()) {
        const Urc urc = std::move(pendingUrc_.front());
        pendingUrc_.pop_front();
        const std::string k = kind(urc.line);
        // Only non-lasting +CREG:/+CGREG: reports are dropped, and only when a later one of the
        // same kind is queued. For "+CREG: 2", "+CGREG: 1", "+CREG: 1", the first is dropped.
        const bool superseded = !urc.lasting && !k.empty() &&
                                std::any_of(pendingUrc_.begin(), pendingUrc_.end(),
                                            [&](const Urc& later) { return kind(later.line) == k; });
        if (!superseded) write_("\r\n" + urc.line + "\r\n" + (urc.pdu.empty() ? std::string() : urc.pdu + "\r\n"));
    }
}

std::string AtSession::encodeText(const std::u16string& text) const {
    std::string out;
    if (settings_.charset == "UCS2") {
        for (char16_t u : text) {
            // Each UTF-16 unit becomes four hex digits, high nibble first: U+00E9 gives "00E9".
            for (int shift = 12; shift >= 0; shift -= 4) out += hex[(u >> shift) & 15];
        }
        return out;
    }
    // Outside UCS2, any unit above 0x7F becomes '?'.
    for (char16_t u : text) out += u < 0x80 ? static_cast<char>(u) : '?';
    return out;
}

std::u16string AtSession::decodeText(const std::string& text, bool* ok) const {
    std::u16string out;
    *ok = true;
    if (settings_.charset == "UCS2") {
        if (text.size() % 4 != 0) {
            *ok = false;
            return {};
        }
        for (std::size_t i = 0; i < text.size(); i += 4) {
            char16_t u = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + k])));
                // Searching only 16 characters keeps the terminating NUL out of the match, so '\0'
                // counts as a bad digit. Lower case is accepted: "00e9" gives U+00E9.
                const char* p = std::char_traits<char>::find(hex, 16, c);
                if (!p) {
                    *ok = false;
                    return {};
                }
                u = static_cast<char16_t>(u * 16 + (p - hex));
            }
            out += u;
        }
        return out;
    }
    // Other character sets widen each byte to one unit and never fail.
    for (unsigned char c : text) out += static_cast<char16_t>(c);
    return out;
}

}  // namespace atsim
