// What the ModemManager backend makes of ModemManager's numbers: tables of
// states, technologies, registrations, errors and texts.
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "velkdev/mm/mapping.h"

namespace {

using namespace mm;

// Registration decides first. Searching, idle and unknown read as NO SERVICE, and denied or
// emergency-only read as Limit Service, whatever the technology bits are. A registered state is
// named by the fastest bit set, and with no bit set it still reads GSM.
TEST(MmMapping, NetworkTypeFromTechnologyAndRegistration) {
    struct Case {
        std::uint32_t tech, registration;
        const char* text;
    } cases[] = {
        {1u << 5, kRegHome, "UMTS"},
        {(1u << 5) | (1u << 6), kRegHome, "HSDPA"},  // the fastest bit names it
        {1u << 8, kRegRoaming, "HSDPA"},
        {1u << 14, kRegHome, "HSDPA"},               // LTE shows as the fastest 3G name
        {1u << 4, kRegHome, "EDGE"},
        {1u << 3, kRegHomeSmsOnly, "GPRS"},
        {1u << 1, kRegHome, "GSM"},
        {0, kRegHome, "GSM"},                        // registered, technology untold
        {1u << 5, kRegSearching, "NO SERVICE"},
        {1u << 5, kRegIdle, "NO SERVICE"},
        {1u << 5, kRegUnknown, "NO SERVICE"},
        {1u << 5, kRegDenied, "Limit Service"},
        {0, kRegEmergencyOnly, "Limit Service"},
    };
    // Each failure prints both inputs, so the failing row can be told apart from rows with the
    // same expected text.
    for (const Case& c : cases)
        EXPECT_EQ(NetworkTypeText(c.tech, c.registration), c.text) << c.tech << " " << c.registration;
}

// All six registered variants count as registered: home or roaming, plain or with the SMS-only or
// CSFB-not-preferred flag. The SMS-only roaming state still counts as roaming.
TEST(MmMapping, RegistrationRoamingAndMode) {
    for (std::uint32_t r : {kRegHome, kRegRoaming, kRegHomeSmsOnly, kRegRoamingSmsOnly, kRegHomeCsfbNotPreferred,
                            kRegRoamingCsfbNotPreferred})
        EXPECT_TRUE(IsRegistered(r)) << r;
    for (std::uint32_t r : {kRegIdle, kRegSearching, kRegDenied, kRegUnknown, kRegEmergencyOnly})
        EXPECT_FALSE(IsRegistered(r)) << r;
    EXPECT_TRUE(IsRoaming(kRegRoaming));
    EXPECT_TRUE(IsRoaming(kRegRoamingSmsOnly));
    EXPECT_FALSE(IsRoaming(kRegHome));

    // Only Disabled and Disabling map to offline. A SIM-locked modem already counts as online, as
    // do Enabling, Enabled and Registered.
    struct Mode {
        int state;
        std::uint8_t mode;
    } modes[] = {{kStateDisabled, VELK_MODE_OFFLINE}, {kStateDisabling, VELK_MODE_OFFLINE},
                 {kStateLocked, VELK_MODE_ONLINE},    {kStateEnabling, VELK_MODE_ONLINE},
                 {kStateEnabled, VELK_MODE_ONLINE},   {kStateRegistered, VELK_MODE_ONLINE}};
    for (const Mode& m : modes) EXPECT_EQ(OperationMode(m.state), m.mode) << m.state;
}

TEST(MmMapping, SignalPercentToReading) {
    // The rows fit percent times 31 over 100, rounded to nearest and capped at 31. For example, 50
    // gives 15.5, so 16; 65 gives 20.15, so 20; 2 gives 0.62, so 1; 250 would give 77.5 and stops
    // at 31.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 0}, {1, 0}, {2, 1}, {50, 16}, {65, 20}, {100, 31}, {250, 31}};
    for (const auto& [percent, csq] : cases) EXPECT_EQ(CsqOfPercent(percent), csq) << percent;
}

TEST(MmMapping, LocksAsPinAndLockStates) {
    EXPECT_EQ(PinState(kLockSimPin), VELK_PIN_REQUIRED);
    EXPECT_EQ(PinState(kLockSimPuk), VELK_PUK_REQUIRED);
    EXPECT_EQ(PinState(kLockNone), VELK_PIN_READY);
    EXPECT_EQ(PinState(kLockPhNetPin), VELK_PIN_READY);  // the network lock is not the SIM's PIN

    // The result depends on both inputs. A network, subset or provider lock shows while the modem
    // is locked. A SIM PIN lock gives no network lock. An unknown lock reads unknown only while
    // initializing and none otherwise.
    struct Case {
        std::uint32_t lock;
        int state;
        std::uint8_t status;
    } cases[] = {
        {kLockPhNetPin, kStateLocked, VELK_LOCK_NETWORK},
        {kLockPhNetSubPin, kStateLocked, VELK_LOCK_SUBSET},
        {kLockPhSpPin, kStateLocked, VELK_LOCK_PROVIDER},
        {kLockNone, kStateEnabled, VELK_LOCK_NONE},
        {kLockSimPin, kStateLocked, VELK_LOCK_NONE},
        {kLockUnknown, kStateInitializing, VELK_LOCK_UNKNOWN},  // not read yet
        {kLockUnknown, kStateDisabled, VELK_LOCK_NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(NetLockStatus(c.lock, c.state), c.status) << c.lock << " " << c.state;
}

TEST(MmMapping, ErrorsAsResults) {
    // An empty error name means success. Names not in the table, and a reply timeout, fall to the
    // generic failure rather than to no card.
    const std::pair<const char*, VELK_RESULT> cases[] = {
        {"", VELK_OK},
        {"org.freedesktop.ModemManager1.Error.MobileEquipment.IncorrectPassword", VELK_E_WRONG_CODE},
        {"org.freedesktop.ModemManager1.Error.MobileEquipment.SimPuk", VELK_E_BLOCKED},
        {"org.freedesktop.ModemManager1.Error.MobileEquipment.SimBusy", VELK_E_SIM_BUSY},
        {"org.freedesktop.ModemManager1.Error.MobileEquipment.SimNotInserted", VELK_E_SIM_UNUSABLE},
        {"org.freedesktop.ModemManager1.Error.Core.Unsupported", VELK_E_UNSUPPORTED},
        {"org.freedesktop.ModemManager1.Error.Core.WrongState", VELK_E_NOT_ALLOWED},
        {"org.freedesktop.DBus.Error.ServiceUnknown", VELK_E_NO_CARD},    // ModemManager is gone
        {"org.freedesktop.DBus.Error.UnknownObject", VELK_E_NO_CARD},     // the modem went mid-call
        {"org.freedesktop.DBus.Error.NoReply", VELK_E_FAILED},            // timed out
        {"org.example.Anything", VELK_E_FAILED},
    };
    for (const auto& [name, result] : cases) EXPECT_EQ(ResultOfError(QString::fromLatin1(name)), result) << name;
}

TEST(MmMapping, StoragesCallStatesAndReports) {
    // The modem's memory shows with the SIM: the program lists no other card store.
    for (std::uint32_t s : {kSmsSm, kSmsMe, kSmsMt}) EXPECT_EQ(StorageCode(s), 0) << s;
    // The reverse lookup is not a round trip: code 0 gives the SIM store, although the modem
    // stores also map to 0.
    EXPECT_EQ(SmsStorageOf(0), kSmsSm);
    EXPECT_EQ(SmsStorageOf(1), kSmsMe);

    // Calls get 0 to 5 in the order active, held, dialing, ringing out, ringing in, waiting.
    // Terminated and unknown calls give -1.
    const std::pair<int, int> calls[] = {{kCallActive, 0},    {kCallHeld, 1},    {kCallDialing, 2}, {kCallRingingOut, 3},
                                         {kCallRingingIn, 4}, {kCallWaiting, 5}, {kCallTerminated, -1}, {kCallUnknown, -1}};
    for (const auto& [state, status] : calls) EXPECT_EQ(ListStatus(state), status) << state;

    // The rows split delivery values into ranges. Below 0x20 gives 0, 0x20 to 0x3F gives 2, and
    // 0x40 upward gives 1, including a value wider than one byte.
    const std::pair<std::uint32_t, std::uint8_t> reports[] = {{0x00, 0}, {0x02, 0}, {0x20, 2}, {0x3F, 2},
                                                              {0x40, 1}, {0x60, 1}, {0x100, 1}};
    for (const auto& [delivery, status] : reports) EXPECT_EQ(ReportStatus(delivery), status) << delivery;
}

TEST(MmMapping, TimestampsAsTimeWords) {
    std::uint16_t t[7];
    // Date and time fill the first six words; the zone offset in the input leaves the seventh word
    // at 0.
    TimeWords(QStringLiteral("2026-12-12T16:51:24+01"), t);
    const std::uint16_t want[7] = {2026, 12, 12, 16, 51, 24, 0};
    EXPECT_TRUE(std::equal(t, t + 7, want));
    // Unparsable text sets all seven words to zero, overwriting the earlier result rather than
    // leaving it.
    TimeWords(QStringLiteral("garbage"), t);
    EXPECT_TRUE(std::all_of(t, t + 7, [](std::uint16_t w) { return w == 0; }));
}

TEST(MmMapping, LongTextsCutIntoRecordBodies) {
    // The last case counts bytes in this code page, so the name must be set before any split.
    codepage::SetName("CP936");
    struct Case {
        QByteArray text;
        std::size_t maxBytes, maxParts;
        std::vector<int> sizes;
    } cases[] = {
        {QByteArray(), 319, 8, {0}},                                // an empty body is one empty part
        {QByteArray(319, 'a'), 319, 8, {319}},
        {QByteArray(320, 'a'), 319, 8, {319, 1}},
        {QByteArray(2000, 'a'), 319, 3, {319, 319, 319}},          // no more parts than allowed
        // "中" is two bytes in CP936: a cut never splits it.
        {QByteArray("a") + codepage::FromQString(QStringLiteral("中中")), 4, 8, {3, 2}},
    };
    // The mixed case is "a" plus two two-byte characters: five bytes against a limit of four. "a"
    // and the first character make 3, and adding the second would make 5, so it starts a part of
    // 2. The 2000-byte case keeps 957 bytes and drops the rest.
    for (const Case& c : cases) {
        const auto parts = SplitBody(c.text, c.maxBytes, c.maxParts);
        std::vector<int> sizes;
        for (const QByteArray& p : parts) sizes.push_back(static_cast<int>(p.size()));
        EXPECT_EQ(sizes, c.sizes) << c.text.size();
    }
}

TEST(MmMapping, DialStringsAndCodes) {
    // A plus sign, star and hash pass. A semicolon, carriage return, space or letter makes the
    // string unfit, as does an empty string or a null pointer.
    EXPECT_TRUE(IsDialString("+8613800138000"));
    EXPECT_TRUE(IsDialString("*100#"));
    for (const char* bad : {"", "12;ATH", "12\r", "1 2", "abc", "0123456789012345678901234567890123456789X"})
        EXPECT_FALSE(IsDialString(bad)) << bad;
    EXPECT_FALSE(IsDialString(nullptr));
    // The minimum is inclusive: four digits pass and three fall short. A letter or a quote fails
    // even at an allowed length.
    EXPECT_TRUE(IsDigits("1234", 4, 8));
    EXPECT_FALSE(IsDigits("123", 4, 8));
    EXPECT_FALSE(IsDigits("12a4", 4, 8));
    EXPECT_FALSE(IsDigits("\"1234", 4, 8));
}

}  // namespace
