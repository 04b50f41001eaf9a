// What ModemManager reports, in the library's terms: pure functions over the
// numbers and names of ModemManager's D-Bus interface, kept apart from the
// bus so each can be checked with a table.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <vector>

#include "velkdev/velkdev.h"

namespace mm {

// ModemManager's numbers (its D-Bus interface documents them).
enum ModemState : int {
    kStateFailed = -1,
    kStateUnknown = 0,
    kStateInitializing = 1,
    kStateLocked = 2,
    kStateDisabled = 3,
    kStateDisabling = 4,
    kStateEnabling = 5,
    kStateEnabled = 6,
    kStateSearching = 7,
    kStateRegistered = 8,
};
enum ModemLock : std::uint32_t {
    kLockUnknown = 0,
    kLockNone = 1,
    kLockSimPin = 2,
    kLockSimPuk = 4,
    kLockPhSpPin = 6,
    kLockPhNetPin = 8,
    kLockPhNetSubPin = 15,
};
enum Registration : std::uint32_t {
    kRegIdle = 0,
    kRegHome = 1,
    kRegSearching = 2,
    kRegDenied = 3,
    kRegUnknown = 4,
    kRegRoaming = 5,
    kRegHomeSmsOnly = 6,
    kRegRoamingSmsOnly = 7,
    kRegEmergencyOnly = 8,
    kRegHomeCsfbNotPreferred = 9,
    kRegRoamingCsfbNotPreferred = 10,
};
enum SmsStorage : std::uint32_t { kSmsUnknown = 0, kSmsSm = 1, kSmsMe = 2, kSmsMt = 3, kSmsSr = 4 };
enum SmsState : std::uint32_t {
    kSmsStateUnknown = 0,
    kSmsStored = 1,
    kSmsReceiving = 2,
    kSmsReceived = 3,
    kSmsSending = 4,
    kSmsSent = 5,
};
enum SmsPduType : std::uint32_t { kPduUnknown = 0, kPduDeliver = 1, kPduSubmit = 2, kPduStatusReport = 3 };
enum CallState : int {
    kCallUnknown = 0,
    kCallDialing = 1,
    kCallRingingOut = 2,
    kCallRingingIn = 3,
    kCallActive = 4,
    kCallHeld = 5,
    kCallWaiting = 6,
    kCallTerminated = 7,
};
enum CallDirection : int { kCallIncoming = 1, kCallOutgoing = 2 };
constexpr std::uint32_t kFacilitySim = 1;  // EnabledFacilityLocks: the PIN check

// The operation mode a modem in this state stands for: 5 once it is enabled
// or on its way there, and while it waits for a code (the program asks for
// the PIN in the online state); 6 while disabled.
std::uint8_t OperationMode(int state);
// The network-type text of the access technologies while registered
// ("NO SERVICE" without a registration, "Limit Service" for emergency only
// or a refused registration).
std::string NetworkTypeText(std::uint32_t accessTech, std::uint32_t registration);
bool IsRegistered(std::uint32_t registration);
bool IsRoaming(std::uint32_t registration);
// ModemManager's signal quality (percent) as a 0..31 reading.
std::uint32_t CsqOfPercent(std::uint32_t percent);
// VELK_PIN_* of a pending lock.
std::uint8_t PinState(std::uint32_t unlockRequired);
// VELK_LOCK_* of a pending lock, given the modem state.
std::uint8_t NetLockStatus(std::uint32_t unlockRequired, int state);
// The library's result for a D-Bus error name (empty: success).
VELK_RESULT ResultOfError(const QString& errorName);
// Storage code of a message on the card (0: the SIM's and the modem's
// memory are shown as one store), and the storage a save goes to (0 SIM, 1 card).
std::uint8_t StorageCode(std::uint32_t smsStorage);
std::uint32_t SmsStorageOf(std::uint8_t storageCode);
// A call-list status (0 active .. 5 waiting) of a call state; -1 for none.
int ListStatus(int callState);
// Send-report status: 0 delivered, 1 failed, 2 still pending (no report yet).
std::uint8_t ReportStatus(std::uint32_t deliveryState);
// ModemManager's ISO 8601 time ("2026-12-12T16:51:24+01")
// as year, month, day, hour, minute, second, 0; zeros when unreadable.
void TimeWords(const QString& timestamp, std::uint16_t out[7]);
// A text cut into the bodies of up to maxParts records, each at most
// maxBytes in the code page and never split inside a character.
std::vector<QByteArray> SplitBody(const QByteArray& codePageText, std::size_t maxBytes, std::size_t maxParts);
// Characters a dialled number, a PIN or a USSD string may hold.
bool IsDialString(const char* s);
bool IsDigits(const char* s, std::size_t min, std::size_t max);

}  // namespace mm
