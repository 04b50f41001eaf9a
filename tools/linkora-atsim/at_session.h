// One connection to the card's AT port: it assembles command lines, runs
// them through the command table, writes the answers, takes PDUs after a
// "> " prompt, and places unsolicited results between answers (or, with
// the quirk on, between a command's lines and its final result).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/linkora-atsim/at_syntax.h"

namespace atsim {

class AtCard;

enum class Final { Ok, Error, CmeError, CmsError, Connect, NoCarrier, Busy, NoAnswer, Deferred, Prompt };

// What one command answers: its information lines and its final result.
struct Answer {
    std::vector<std::string> lines;
    Final final = Final::Ok;
    int code = 0;  // the +CME / +CMS error number
    void line(std::string text) { lines.push_back(std::move(text)); }
    void fail() { final = Final::Error; }
    void cme(int n) { final = Final::CmeError, code = n; }
    void cms(int n) { final = Final::CmsError, code = n; }
    bool failed() const { return final == Final::Error || final == Final::CmeError || final == Final::CmsError; }
};

// TS 27.007 +CME ERROR numbers the card uses.
enum Cme {
    kCmeNotAllowed = 3, kCmeNotSupported = 4, kCmeSimNotInserted = 10, kCmeSimPin = 11, kCmeSimPuk = 12,
    kCmeSimFailure = 13, kCmeSimBusy = 14, kCmeWrongPassword = 16, kCmeMemoryFull = 20, kCmeNotFound = 22,
    kCmeNoService = 30, kCmeBadParameter = 50, kCmeUnknown = 100,
};
// TS 27.005 +CMS ERROR numbers.
enum Cms {
    kCmsNotAllowed = 302, kCmsNotSupported = 303, kCmsBadPdu = 304, kCmsSimNotInserted = 310, kCmsSimPin = 311,
    kCmsSimBusy = 314, kCmsBadIndex = 321, kCmsMemoryFull = 322, kCmsNoNetwork = 331, kCmsUnknown = 500,
};

// Per-connection settings, as the TE set them.
struct Settings {
    bool echo = true;
    bool verbose = true;      // V1: text results
    int cmee = 0;             // 0 ERROR, 1 numeric, 2 verbose
    int creg = 0, cgreg = 0;  // registration reporting 0..2
    int cnmi[5] = {0, 0, 0, 0, 0};
    bool clip = false, crc = false, ccwa = false;
    bool cusd = false;
    std::string charset = "GSM";  // "GSM", "IRA", "UCS2"
    int copsFormat = 0;           // 0 long, 1 short, 2 numeric
    // +CPMS read/delete and write/send stores (0 SIM, 1 card); the receive
    // store is the card's own (AtCard::receiveStore), one for all its ports.
    std::uint8_t mem[2] = {0, 0};
};

class AtSession {
public:
    using Writer = std::function<void(const std::string&)>;
    using PduHandler = std::function<void(AtSession&, const std::string& hex, Answer&)>;

    // settings: the port's settings, kept by the card across connections
    // as a real card keeps them; null for settings of this session alone.
    AtSession(AtCard& card, Writer write, Settings* settings = nullptr);
    ~AtSession();
    AtSession(const AtSession&) = delete;
    AtSession& operator=(const AtSession&) = delete;

    // Bytes from the TE.
    void receive(const std::string& bytes);
    // An unsolicited result (one line, or a line and a PDU line). A lasting
    // one is a step the TE must see even when a later report of its kind
    // follows it (the searching between two networks).
    void unsolicited(const std::string& line, const std::string& pdu = {}, bool lasting = false);
    // Ends a command that answered Final::Deferred.
    void complete(const Answer& answer);

    // For command handlers.
    AtCard& card() { return card_; }
    Settings& settings() { return settings_; }
    // After a handler answers Final::Prompt: the PDU of pduLength octets
    // (TPDU, without the SMSC part) goes to handler.
    void expectPdu(int pduLength, PduHandler handler);
    // Texts in the TE's character set ("UCS2": hex of UTF-16).
    std::string encodeText(const std::u16string& text) const;
    std::u16string decodeText(const std::string& text, bool* ok) const;
    bool inDataMode() const { return dataMode_; }
    // Expires with the session: for work that finishes after a wait.
    std::weak_ptr<bool> aliveToken() const { return alive_; }
    bool busy() const { return running_ || deferred_ || pduHandler_ != nullptr; }

private:
    void runLine(const std::string& line);
    void runRest();
    void finishLine(const Answer& answer);
    void writeLine(const std::string& text);
    void writeFinal(const Answer& answer);
    void flushUnsolicited();
    // Unsolicited results wait while a command line runs, a PDU is typed or
    // the link carries data; a command waiting for the network (a call being
    // set up, a search, a registration) lets them through, as a card does.
    bool holdsUnsolicited() const { return running_ || pduHandler_ != nullptr || dataMode_; }
    void receivePdu(char c);

    AtCard& card_;
    Writer write_;
    Settings own_;
    Settings& settings_;
    std::string line_;
    struct Urc {
        std::string line, pdu;
        bool lasting;
    };
    std::deque<Urc> pendingUrc_;
    bool running_ = false;  // a command line is being run
    bool deferred_ = false;
    std::string deferredInput_;
    PduHandler pduHandler_;
    int pduLength_ = 0;
    std::string pdu_;
    bool dataMode_ = false;
    int plusCount_ = 0;
    std::vector<AtCommand> rest_;  // commands of the line after a deferred one
    Answer lineAnswer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for the delayed results
};

}  // namespace atsim
