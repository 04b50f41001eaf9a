/*
 * Translates ModemManager's numbers and D-Bus error names into the library's codes through
 * constant tables and small pure functions that never touch the bus. Network type, error result
 * and call-list status each scan an ordered table, where the first match wins. The other functions
 * convert signal percentages, lock and modem states and timestamps, cut a code-page body into
 * record-sized parts, and check dial and digit strings. The tables are the only thing the
 * functions share.
 */
#include "velkdev/mm/mapping.h"

#include <QDateTime>
#include <cstring>
#include <utility>

#include "platform/codepage.h"

namespace mm {
namespace {

// Access technologies, strongest first: the first bit set names the type.
// Technologies past 3G show as the fastest 3G name the program knows.
constexpr std::pair<std::uint32_t, const char*> kNetworkTypes[] = {
    {1u << 15, "HSDPA"},  // 5G NR
    {1u << 14, "HSDPA"},  // LTE
    {1u << 9, "HSDPA"},   // HSPA+
    {1u << 8, "HSDPA"},   // HSPA
    {1u << 7, "HSDPA"},   // HSUPA
    {1u << 6, "HSDPA"},
    {1u << 5, "UMTS"},
    {1u << 4, "EDGE"},
    {1u << 3, "GPRS"},
    {1u << 2, "GSM"},     // GSM compact
    {1u << 1, "GSM"},
};

// ModemManager's errors in the library's results. A wrong code is told
// apart from a last wrong code by the caller, which reads the retries.
const std::pair<const char*, VELK_RESULT> kErrors[] = {
    {"org.freedesktop.ModemManager1.Error.MobileEquipment.IncorrectPassword", VELK_E_WRONG_CODE},
    {"org.freedesktop.ModemManager1.Error.MobileEquipment.SimPuk", VELK_E_BLOCKED},
    {"org.freedesktop.ModemManager1.Error.MobileEquipment.SimPin", VELK_E_SIM_NOT_READY},
    {"org.freedesktop.ModemManager1.Error.MobileEquipment.SimPin2", VELK_E_SIM_NOT_READY},
    {"org.freedesktop.ModemManager1.Error.MobileEquipment.SimBusy", VELK_E_SIM_BUSY},
    {"org.freedesktop.ModemManager1.Error.MobileEquipment.SimNotInserted", VELK_E_SIM_UNUSABLE},
    {"org.freedesktop.ModemManager1.Error.MobileEquipment.SimFailure", VELK_E_SIM_UNUSABLE},
    {"org.freedesktop.ModemManager1.Error.MobileEquipment.SimWrong", VELK_E_SIM_UNUSABLE},
    {"org.freedesktop.ModemManager1.Error.MobileEquipment.MemoryFull", VELK_E_FULL},
    {"org.freedesktop.ModemManager1.Error.MobileEquipment.NoNetwork", VELK_E_FAILED},
    {"org.freedesktop.ModemManager1.Error.MobileEquipment.NotAllowed", VELK_E_NOT_ALLOWED},
    {"org.freedesktop.ModemManager1.Error.MobileEquipment.NetworkNotAllowed", VELK_E_NOT_ALLOWED},  // forbidden network
    {"org.freedesktop.ModemManager1.Error.MobileEquipment.OperationNotAllowed", VELK_E_NOT_ALLOWED},
    {"org.freedesktop.ModemManager1.Error.MobileEquipment.OperationNotSupported", VELK_E_UNSUPPORTED},
    {"org.freedesktop.ModemManager1.Error.Core.Unsupported", VELK_E_UNSUPPORTED},
    {"org.freedesktop.ModemManager1.Error.Core.WrongState", VELK_E_NOT_ALLOWED},
    {"org.freedesktop.ModemManager1.Error.Core.InvalidArgs", VELK_E_BAD_ARGUMENT},
    {"org.freedesktop.ModemManager1.Error.Core.Retry", VELK_E_SIM_BUSY},
    {"org.freedesktop.ModemManager1.Error.Core.Unauthorized", VELK_E_NOT_ALLOWED},
    {"org.freedesktop.DBus.Error.ServiceUnknown", VELK_E_NO_CARD},
    {"org.freedesktop.DBus.Error.UnknownObject", VELK_E_NO_CARD},
    {"org.freedesktop.DBus.Error.UnknownInterface", VELK_E_UNSUPPORTED},
    {"org.freedesktop.DBus.Error.UnknownMethod", VELK_E_UNSUPPORTED},
    {"org.freedesktop.DBus.Error.Disconnected", VELK_E_NO_CARD},
    {"org.freedesktop.DBus.Error.NameHasNoOwner", VELK_E_NO_CARD},
};

// Pairs each call state with its call-list status, from active 0 to waiting 5; states missing
// here, such as unknown or terminated, get -1 from ListStatus.
constexpr std::pair<int, int> kListStatus[] = {
    {kCallActive, 0}, {kCallHeld, 1}, {kCallDialing, 2}, {kCallRingingOut, 3}, {kCallRingingIn, 4}, {kCallWaiting, 5},
};

}  // namespace

// Only disabled and disabling give offline; every other state gives online, including failed,
// unknown and locked.
std::uint8_t OperationMode(int state) {
    return state == kStateDisabled || state == kStateDisabling ? VELK_MODE_OFFLINE : VELK_MODE_ONLINE;
}

// Six values count as registered: home and roaming, each plain, SMS-only or CSFB-not-preferred;
// idle, searching, denied, unknown and emergency-only do not.
bool IsRegistered(std::uint32_t r) {
    return r == kRegHome || r == kRegRoaming || r == kRegHomeSmsOnly || r == kRegRoamingSmsOnly ||
           r == kRegHomeCsfbNotPreferred || r == kRegRoamingCsfbNotPreferred;
}

bool IsRoaming(std::uint32_t r) {
    return r == kRegRoaming || r == kRegRoamingSmsOnly || r == kRegRoamingCsfbNotPreferred;
}

// Denied and emergency-only are tested before IsRegistered because neither counts as registered
// and would otherwise read "NO SERVICE". Example: kRegHome with accessTech (1<<14)|(1<<3) hits the
// LTE bit first and gives "HSDPA".
std::string NetworkTypeText(std::uint32_t accessTech, std::uint32_t registration) {
    if (registration == kRegDenied || registration == kRegEmergencyOnly) return "Limit Service";
    if (!IsRegistered(registration)) return "NO SERVICE";
    for (const auto& [bit, text] : kNetworkTypes)
        if (accessTech & bit) return text;
    return "GSM";  // registered, technology not told
}

// Adding 50 before dividing rounds to the nearest step, and the clamp keeps the result within
// 0..31. Example: 50 percent gives (1550+50)/100 = 16, and 100 gives 31.
std::uint32_t CsqOfPercent(std::uint32_t percent) {
    if (percent > 100) percent = 100;
    return (percent * 31 + 50) / 100;
}

// Any lock other than SIM PIN or SIM PUK reads as ready here, network locks included;
// NetLockStatus reports those.
std::uint8_t PinState(std::uint32_t lock) {
    if (lock == kLockSimPin) return VELK_PIN_REQUIRED;
    if (lock == kLockSimPuk) return VELK_PUK_REQUIRED;
    return VELK_PIN_READY;
}

// An unknown lock reads as unknown only while the modem state is failed, unknown or initializing;
// after that it reads as no lock.
std::uint8_t NetLockStatus(std::uint32_t lock, int state) {
    switch (lock) {
    case kLockPhNetPin: return VELK_LOCK_NETWORK;
    case kLockPhNetSubPin: return VELK_LOCK_SUBSET;
    case kLockPhSpPin: return VELK_LOCK_PROVIDER;
    case kLockUnknown: return state <= kStateInitializing ? VELK_LOCK_UNKNOWN : VELK_LOCK_NONE;
    default: return VELK_LOCK_NONE;
    }
}

// Compares the whole name with each entry in turn; an empty name means success, and an unlisted
// name is a general failure.
VELK_RESULT ResultOfError(const QString& name) {
    if (name.isEmpty()) return VELK_OK;
    for (const auto& [error, result] : kErrors)
        if (name == QLatin1String(error)) return result;
    return VELK_E_FAILED;  // time-outs and every other refusal
}

std::uint8_t StorageCode(std::uint32_t) {
    // One store for every message on the card: ModemManager files arriving
    // messages in the modem's memory on most cards, a store the program's
    // lists do not show, so they are shown with the SIM's.
    return 0;
}
// Code 0 maps to the SIM store, and any other code maps to the modem's memory.
std::uint32_t SmsStorageOf(std::uint8_t code) { return code == 0 ? kSmsSm : kSmsMe; }

int ListStatus(int callState) {
    for (const auto& [state, status] : kListStatus)
        if (state == callState) return status;
    return -1;
}

// Delivery states below 0x20 count as delivered, 0x20..0x3F as still pending and 0x40 or above as
// failed; 0x30, for example, gives 2.
std::uint8_t ReportStatus(std::uint32_t d) {
    if (d < 0x20) return 0;
    if (d < 0x40) return 2;
    return 1;
}

// Only the first 19 characters are parsed, so a zone suffix such as "+01" is dropped and the clock
// time stays as written; the seventh word is always 0.
void TimeWords(const QString& timestamp, std::uint16_t out[7]) {
    std::memset(out, 0, 7 * sizeof out[0]);
    const QDateTime t = QDateTime::fromString(timestamp.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!t.isValid()) return;
    const QDate d = t.date();
    const QTime h = t.time();
    const int w[6] = {d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second()};
    for (int i = 0; i < 6; ++i) out[i] = static_cast<std::uint16_t>(w[i]);
}

// An empty text still yields one empty part, because parts.empty() keeps the loop going for one
// pass. CutLength gives the bytes of the rest that fit in maxBytes without splitting a character.
// A length of zero with text left stops the loop and returns the parts made so far, and text
// beyond maxParts parts is dropped.
std::vector<QByteArray> SplitBody(const QByteArray& text, std::size_t maxBytes, std::size_t maxParts) {
    std::vector<QByteArray> parts;
    std::size_t at = 0;
    const std::size_t n = static_cast<std::size_t>(text.size());
    while (parts.size() < maxParts && (at < n || parts.empty())) {
        const std::size_t len = codepage::CutLength(text.constData() + at, n - at, maxBytes);
        if (len == 0 && at < n) break;  // not even one character fits
        parts.push_back(text.mid(static_cast<qsizetype>(at), static_cast<qsizetype>(len)));
        at += len;
    }
    return parts;
}

// Null or empty fails; otherwise the string must have at most 40 characters, each a digit, plus,
// star or hash.
bool IsDialString(const char* s) {
    if (!s || !*s) return false;
    const std::size_t n = std::strlen(s);
    return n <= 40 && std::strspn(s, "+*#0123456789") == n;
}

// Null fails; the length must lie in min..max and every character must be a digit, so a min of 0
// accepts an empty string.
bool IsDigits(const char* s, std::size_t min, std::size_t max) {
    if (!s) return false;
    const std::size_t n = std::strlen(s);
    return n >= min && n <= max && std::strspn(s, "0123456789") == n;
}

}  // namespace mm
