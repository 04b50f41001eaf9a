// The control channel of the AT card, for tests and demos: one command per
// line, one line back ("OK <text>" or "ERROR <reason>"). It takes every
// linkora-sim command (deliver, ring, remove, signal, pin on, ...) and these:
//
//   state                      pin-left, puk-left, pin-enabled, registered, calls
//   pin                        the SIM's current PIN
//   pdus                       the SUBMIT PDUs the network took, in hex, in order
//   deliver-pdu HEX [sim|card] a DELIVER PDU from the network, stored where
//                              named, else in +CPMS's receive store ("deliver"
//                              without --store goes there too)
//   stored sim|card            the messages a store holds, index:party:status
//   ussd-notify TEXT | ussd-request TEXT    the network's USSD notice or request
//   quirk echo|urc-inside on|off, quirk sim-busy N
//   dtmf | calls | dialled     what the card was told
#pragma once

#include <QLocalServer>
#include <QObject>

#include <string>
#include <vector>

#include "tools/linkora-atsim/at_card.h"

namespace atsim {

struct ControlReply {
    bool ok;
    std::string text;
};
// Runs one control command (its words).
ControlReply RunControl(AtCard& card, const std::vector<std::string>& words);
// Splits a control line into words; double quotes group words.
std::vector<std::string> ControlWords(const std::string& line);

class ControlServer : public QObject {
    Q_OBJECT
public:
    ControlServer(AtCard& card, const QString& name, QObject* parent = nullptr);
    bool listening() const { return server_.isListening(); }

private:
    AtCard& card_;
    QLocalServer server_;
};

}  // namespace atsim
