// The dial-up service over pppd, for computers without NetworkManager. An
// entry is an options file and a chat script in the program folder; a dial
// starts pppd on the modem port and follows its output; the link's counters
// come from /sys/class/net/pppN/statistics; hanging up signals pppd, and pppd
// ending is the line dropping. pppd must be runnable by the user (Debian:
// the "dip" group) and the port readable and writable ("dialout").
#pragma once

#include <QString>
#include <string>

#include "platform/dialup.h"

namespace dialup_pppd {

dialup::Service& Service();
// pppd can be run: the program exists and is executable.
bool Installed();
// The port pppd dials on: LINKORA_PPP_PORT, else the one set here, else the
// first /dev/ttyUSBn or /dev/ttyACMn there is.
void SetModemPort(const QString& port);
// Tests: other programs for pppd and chat, another root for /sys and for the
// folder pppd keeps its pid files in; empty texts restore the defaults.
void SetPrograms(const std::string& pppd, const std::string& chat);
void SetSystemFolders(const QString& sys, const QString& run);

}  // namespace dialup_pppd
