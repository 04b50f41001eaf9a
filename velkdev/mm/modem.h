// The modem as the backend last heard of it: ModemManager's first modem,
// read whole when it appears and kept current from PropertiesChanged and
// StateChanged on the client thread (client.cpp). Every family reads it
// through View(); nothing here calls the bus.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <mutex>

#include "velkdev/velkdev.h"

namespace mm {

// Posted to the program (wParam 2) once the SIM's storage can be read.
constexpr unsigned kSimEvent = 3026;

struct ModemView {
    QString path;                 // empty: no modem
    int state = 0;                // ModemState
    std::uint32_t failedReason = 0;
    std::uint32_t unlockRequired = 0;
    std::map<std::uint32_t, std::uint32_t> retries;  // by lock
    std::uint32_t signalPercent = 0;
    bool signalRecent = false;
    std::uint32_t accessTech = 0;
    std::uint32_t powerState = 0;
    QString equipmentId, revision, hardwareRevision, model, manufacturer;
    QString simPath;
    // Modem3gpp
    bool has3gpp = false;
    std::uint32_t registration = 4;
    QString operatorCode, operatorName;
    std::uint32_t facilityLocks = 0;
    // Other interfaces the modem offers.
    bool hasMessaging = false, hasVoice = false, hasUssd = false;
    std::uint32_t defaultStorage = 0;

    bool present() const { return !path.isEmpty(); }
};

// What the backend decided itself, beside what the modem reports.
struct Local {
    bool started = false;
    bool checkCard = true;
    bool reportedPresent = false;   // what the card-event callback last said
    bool poweredOff = false;        // Velk_Poweroff: the card counts as gone
    bool untilReinserted = false;   // ... until ModemManager removes and adds it
    bool dialing = false;           // Velk_setIsDialing(1)
    bool simEventPending = false;   // the SIM-ready message waits for dialling to end
    bool simEventSent = false;      // told once per enabling
    int wantedMode = 0;             // mode asked for while the modem gets there (0 none)
    std::uint8_t statusReport = 0;  // Velk_SetSmsConfig
    QString smsCentre;
};

std::mutex& Lock();
// Under Lock().
ModemView& View();
Local& Here();

// Copy of both, under the lock.
struct Snapshot {
    ModemView modem;
    Local local;
    // A card the program may use: a modem, not switched off by the program.
    bool cardThere() const { return modem.present() && !local.poweredOff; }
};
Snapshot Read();

// What an operation needs, from least to most; Require checks every level
// up to the one asked for and returns the first result that fails.
enum class Need {
    Started,     // Velk_Startup has run                      else VELK_E_NOT_STARTED
    Card,        // a modem, not switched off                 else VELK_E_NO_CARD
    Online,      // enabled or on its way                     else VELK_E_OFFLINE
    Sim,         // SIM usable, no code pending               else _SIM_UNUSABLE / _SIM_BUSY / _SIM_NOT_READY
    SimStorage,  // enabled: messages can be read             else VELK_E_SIM_NOT_READY
    Network,     // registered                                else VELK_E_FAILED
};
VELK_RESULT Require(const Snapshot& s, Need need);

}  // namespace mm
