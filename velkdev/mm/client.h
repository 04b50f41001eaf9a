// The client thread: ModemManager's signals arrive here, update the modem
// view (modem.h) and become the library's callbacks and posted messages on
// the library thread, as the simulated card fires them. The message and
// voice families hear about their objects through the hooks below.
#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

#include "velkdev/velkdev.h"

namespace mm {

// Starts the thread, connects the signals and reads the first modem (a
// missing ModemManager leaves no modem; it is picked up when it starts).
VELK_RESULT StartClient();
void StopClient();
// ModemManager's first modem on the bus LINKORA_MM_BUS or the system bus,
// asked once with a short time-out; empty when none.
QString ProbeFirstModem();

// Runs fn on the client thread and returns at once.
void OnClientThread(std::function<void()> fn);

// Hooks of the families, run on the client thread: the message family
// hears of Sms objects, the voice family of Call objects.
struct Hooks {
    std::function<void()> modemGone;                                      // also at stop
    std::function<void()> modemCame;
    std::function<void(const QString& path, bool isNew)> added;            // Added / CallAdded
    std::function<void(const QString& path)> deleted;                     // Deleted / CallDeleted
    std::function<void(const QString& path, const QVariantMap& changed)> changed;
    std::function<void(const QString& path, int oldState, int newState)> callState;
};
Hooks& MessageHooks();
Hooks& VoiceHooks();
Hooks& UssdHooks();  // changed: Modem3gpp.Ussd properties of the modem

}  // namespace mm
