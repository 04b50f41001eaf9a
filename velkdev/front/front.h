// The front of the library: life cycle, the library thread, callback
// registration, the computer store, and the backend chosen at Velk_Startup
// ("sim" the simulated card, "mm" a real card through ModemManager, "auto"
// ModemManager's first modem or else the simulated card). Every Velk_ call is defined
// by the front and reaches the backend through one of its families.
#pragma once

#include <QString>

#include "velkdev/front/families.h"
#include "velkdev/velkdev.h"

#define VELK_FRONT_API __attribute__((visibility("default")))

namespace velk {

class Backend {
public:
    virtual ~Backend() = default;
    // Powers the card side up (the computer store is already open).
    virtual VELK_RESULT Start() = 0;
    // Marks the backend stopped: calls made from now on fail.
    virtual void BeginStop() = 0;
    // After the library thread has stopped: power down and release.
    virtual void FinishStop() = 0;

    // The families this backend offers; null for one it does not.
    virtual DeviceFamily* device() { return nullptr; }
    virtual MessageFamily* messages() { return nullptr; }
    virtual SendFamily* sending() { return nullptr; }
    virtual ContactFamily* contacts() { return nullptr; }
    virtual CallEntryFamily* callEntries() { return nullptr; }
    virtual VoiceFamily* voice() { return nullptr; }
    virtual NetworkFamily* network() { return nullptr; }
    virtual ServiceFamily* services() { return nullptr; }
    // --- USSD and SIM toolkit ---
    virtual UssdFamily* ussd() { return nullptr; }
    virtual StkFamily* stk() { return nullptr; }
};

// The backend named by LINKORA_DEVICE, else by the first line of
// "device.conf" in the program folder, else "sim". Null for a name no
// backend answers to.
QString ChosenBackendName();
Backend* BackendNamed(const QString& name);
// Makes name choose backend (tests and demos add their own); null removes a
// name added this way. The built-in names cannot be taken.
VELK_FRONT_API void RegisterBackend(const QString& name, Backend* backend);
// The simulated card's backend.
VELK_FRONT_API Backend& SimBackend();
// The ModemManager backend, and whether ModemManager has a modem now (asked
// on its bus with a short time-out).
VELK_FRONT_API Backend& MmBackend();
bool MmHasModem();

}  // namespace velk
