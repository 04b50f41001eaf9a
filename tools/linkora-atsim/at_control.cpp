/*
 * Serves the control channel. ControlServer accepts local-socket connections, splits each complete
 * line into words with ControlWords, runs them through RunControl against the AtCard, and writes
 * back exactly one reply line. RunControl answers the commands specific to the AT card itself. Any
 * other command goes to velkdev's simulator command runner: the words are converted from UTF-8 to
 * the system code page first, and the reply is converted back.
 */
#include "tools/linkora-atsim/at_control.h"

#include <QLocalSocket>

#include <algorithm>

#include "platform/codepage.h"

#include "velkdev/sim/control_commands.h"
#include "velkdev/sim/control_sms.h"
#include "velkdev/sim/control_ussd.h"
#include "velkdev/sim/control_voice.h"

namespace atsim {
namespace {

// Build successful and refused replies.
ControlReply done(std::string text) { return {true, std::move(text)}; }
ControlReply refused(std::string text) { return {false, std::move(text)}; }

// Joins the words from index from onwards with single spaces; a from at or past the end gives an
// empty string.
std::string joined(const std::vector<std::string>& words, std::size_t from) {
    std::string s;
    for (std::size_t i = from; i < words.size(); ++i) s += (i > from ? " " : "") + words[i];
    return s;
}

// registered is reported as 0 when the network read fails; calls counts the simulator's current
// calls.
ControlReply state(AtCard& card) {
    const velk_sim::PinCounters pc = velk_sim::GetPinCounters();
    _VELK_NETWORK_PARA net{};
    const bool registered = Velk_GetNetworkPara(&net) == VELK_OK && net.registered;
    return done("present=" + std::to_string(card.present() ? 1 : 0) + " pin-left=" + std::to_string(pc.pinLeft) +
                " puk-left=" + std::to_string(pc.pukLeft) + " pin-enabled=" + std::to_string(pc.pinEnabled ? 1 : 0) +
                " blocked=" + std::to_string(pc.blockedForGood ? 1 : 0) +
                " registered=" + std::to_string(registered ? 1 : 0) +
                " calls=" + std::to_string(velk_sim::Calls().size()));
}

// Every form of quirk has exactly three words, such as "quirk sim-busy 3" or "quirk echo on".
ControlReply quirk(AtCard& card, const std::vector<std::string>& w) {
    if (w.size() != 3) return refused("quirk takes echo|urc-inside on|off or sim-busy N");
    // Computed before the sim-busy branch, which ignores it; other quirks accept only the words on
    // and off.
    const bool on = w[2] == "on";
    if (w[1] == "sim-busy") {
        // A count that ParseNumber rejects is refused and leaves the current count unchanged.
        const auto n = ParseNumber(w[2]);
        if (!n) return refused("sim-busy takes a count");
        card.quirks().simBusy = *n;
        return done("the next " + w[2] + " SIM commands answer SIM busy");
    }
    if (!on && w[2] != "off") return refused("quirk " + w[1] + " takes on or off");
    if (w[1] == "urc-inside") {
        card.quirks().urcInside = on;
        return done(on ? "unsolicited results come inside answers" : "unsolicited results come between answers");
    }
    if (w[1] == "echo") {
        // broadcast is used only to visit every attached session; the lambda returns an empty
        // pair, so no unsolicited line is sent.
        card.broadcast([on](AtSession& s) {
            s.settings().echo = on;
            return std::pair<std::string, std::string>();
        });
        return done(on ? "echo on" : "echo off");
    }
    return refused("no quirk " + w[1]);
}

// The messages a store holds, "index:sender:status" (1 read, 2 unread, 3
// sent, 4 unsent), in index order.
ControlReply stored(const std::vector<std::string>& w) {
    if (w.size() != 2 || (w[1] != "sim" && w[1] != "card")) return refused("stored takes sim or card");
    std::string text;
    for (const _VELK_MESSAGE_RECORD& r : velk_sim::StoredMessages(w[1] == "sim" ? 0 : 1)) {
        // Statuses 1 and 2 are received messages, so they show the sender; 3 and 4 show the
        // recipient.
        const std::string party = r.status <= 2 ? r.sender : r.recipient;
        text += (text.empty() ? "" : " ") + std::to_string(r.index) + ":" + party + ":" + std::to_string(r.status);
    }
    return done(text);
}

}  // namespace

ControlReply DeliverPdu(AtCard& card, const std::vector<std::string>& words);  // at_sms.cpp

// A double quote toggles quoting and is dropped, and whitespace inside quotes stays in the word.
// Example: `deliver "Hello world" x` gives deliver, Hello world, x. An empty pair `""` still makes
// an empty word, because any is set. An unclosed quote runs to the end of the line.
std::vector<std::string> ControlWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t' || c == '\r' || c == '\n') && !quoted) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

ControlReply RunControl(AtCard& card, const std::vector<std::string>& w) {
    if (w.empty()) return refused("no command");
    const std::string& c = w[0];
    // A known name with the wrong word count, such as "state x", is not refused here; it falls
    // through to the simulator's runner.
    if (c == "state" && w.size() == 1) return state(card);
    if (c == "pin" && w.size() == 1) return done(velk_sim::GetPin());
    if (c == "pdus" && w.size() == 1) return done(joined(card.sentPdus(), 0));
    // deliver-pdu and stored check their own arguments.
    if (c == "deliver-pdu") return DeliverPdu(card, w);
    if (c == "stored") return stored(w);
    if ((c == "ussd-notify" || c == "ussd-request") && w.size() >= 2) {
        const std::string text = joined(w, 1);
        const bool sent = c == "ussd-request" ? velk_sim::UssdNetworkRequest(text) : velk_sim::UssdNotify(text);
        return sent ? done("the network sent " + text) : refused("the card is not registered");
    }
    if (c == "quirk") return quirk(card, w);
    if (c == "dtmf" && w.size() == 1) return done(velk_sim::DtmfSent());
    if (c == "dialled" && w.size() == 1) return done(joined(velk_sim::Dialled(), 0));
    if (c == "calls" && w.size() == 1) {
        std::string text;
        for (const velk_sim::SimCall& call : velk_sim::Calls())
            text += (text.empty() ? "" : " ") + std::to_string(call.id) + ":" + call.number + ":" +
                    std::to_string(call.status);
        return done(text);
    }
    // The card's texts are in the system code page; the channel speaks UTF-8.
    std::vector<std::string> words;
    // Every word is converted, the command name included, before it reaches the simulator.
    for (const std::string& word : w) words.push_back(codepage::FromQString(QString::fromStdString(word)).toStdString());
    // The network's messages go where +CPMS put the receive store, unless told.
    if (c == "deliver" && std::find(words.begin(), words.end(), "--store") == words.end())
        words.insert(words.end(), {"--store", card.receiveStore ? "card" : "sim"});
    const velk_sim::CommandReply r = velk_sim::RunCommand(words);
    // The simulator's reply text is in the system code page and goes back to UTF-8 for the
    // channel.
    return {r.ok, codepage::ToQString(r.text.c_str()).toStdString()};
}

ControlServer::ControlServer(AtCard& card, const QString& name, QObject* parent) : QObject(parent), card_(card) {
    // Uses Qt's abstract-namespace option for local sockets. A failed listen only logs a warning,
    // and listening() lets the caller check for it.
    server_.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!server_.listen(name))
        qWarning("linkora-atsim: cannot listen on %s: %s", qPrintable(name), qPrintable(server_.errorString()));
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        // Drains every pending connection; each socket deletes itself once it disconnects.
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Only complete lines are handled; a partial line stays buffered until more data
                // arrives.
                while (socket->canReadLine()) {
                    const std::string line = socket->readLine().toStdString();
                    const ControlReply r = RunControl(card_, ControlWords(line));
                    std::string text = r.text;
                    // Line breaks in the reply become spaces, so each command gets exactly one
                    // reply line.
                    for (char& ch : text)
                        if (ch == '\n' || ch == '\r') ch = ' ';
                    socket->write(((r.ok ? "OK " : "ERROR ") + text + "\n").c_str());
                }
            });
        }
    });
}

}  // namespace atsim
