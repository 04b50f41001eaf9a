// The dial-up service over NetworkManager (D-Bus). An entry is the user's own
// "gsm" connection; a dial activates it on the card's modem device; NetworkManager's
// state changes become the dial progress and errors, its device statistics the
// byte counters; the password is handed over by Linkora's secret agent only
// while a dial needs it. Signals are received on a thread of the service's own,
// so a modal box on the interface thread never holds them up.
#pragma once

#include <QString>

#include "platform/dialup.h"

namespace dialup_nm {

dialup::Service& Service();
// NetworkManager runs on its bus: LINKORA_NM_BUS (a D-Bus address, for tests),
// else the system bus.
bool Available();
// The ModemManager modem object that is the card (NetworkManager's device Udi);
// empty: the first modem NetworkManager lists.
void SetCardModem(const QString& udi);
// Tests: drops the bus connection and every connection known, so the next
// call connects anew (to LINKORA_NM_BUS as it is then).
void Reset();

}  // namespace dialup_nm
