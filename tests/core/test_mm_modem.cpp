// The library through the ModemManager backend, against the real
// ModemManager driving linkora-atsim on a private bus: what the program does
// through Velk_ calls, checked on the simulator's side.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/winmsg.h"
#include "velkdev/pdu/sms_pdu.h"
#include "tests/fixture/mm_session.h"
#include "velkdev/front/driver_keys.h"
#include "velkdev/velkdev.h"

namespace {

struct Heard {
    std::mutex m;
    std::vector<_VELK_ZDON_NOTIFY> operators;
    std::vector<std::pair<int, std::uint32_t>> arrivals;  // storage, index
    std::vector<std::pair<std::string, std::string>> class0;
    std::vector<std::pair<int, std::string>> reports;
    std::vector<std::string> callers;
    void clear() {
        std::lock_guard<std::mutex> g(m);
        operators.clear();
        arrivals.clear();
        class0.clear();
        reports.clear();
        callers.clear();
    }
    template <class T>
    std::size_t count(const T& v) {
        std::lock_guard<std::mutex> g(m);
        return v.size();
    }
};
Heard& heard() {
    static Heard h;
    return h;
}

void onOperator(const void* r) {
    std::lock_guard<std::mutex> g(heard().m);
    heard().operators.push_back(*static_cast<const _VELK_ZDON_NOTIFY*>(r));
}
void onArrival(std::uint8_t storage, std::uint32_t index) {
    std::lock_guard<std::mutex> g(heard().m);
    heard().arrivals.push_back({storage, index});
}
void onClass0(const char* sender, const char* text) {
    std::lock_guard<std::mutex> g(heard().m);
    heard().class0.push_back({sender, text});
}
void onReport(std::uint8_t status, const char* number, const char*) {
    std::lock_guard<std::mutex> g(heard().m);
    heard().reports.push_back({status, number});
}
void onCall(const char* number) {
    std::lock_guard<std::mutex> g(heard().m);
    heard().callers.emplace_back(number);
}

class RecordingWindow : public MessageTarget {
public:
    LRESULT WndProc(UINT msg, WPARAM w, LPARAM l) override {
        std::lock_guard<std::mutex> g(m);
        messages.push_back({msg, w});
        // The USSD answer lives only while the window handles it.
        if (msg == VELK_MSG_USSD_RESPONSE && l) ussd.push_back(*reinterpret_cast<const _VELK_USSD_RESPONSE*>(l));
        return 0;
    }
    std::size_t ussdCount() {
        std::lock_guard<std::mutex> g(m);
        return ussd.size();
    }
    _VELK_USSD_RESPONSE lastUssd() {
        std::lock_guard<std::mutex> g(m);
        return ussd.back();
    }
    std::vector<_VELK_USSD_RESPONSE> ussd;
    bool got(UINT msg, WPARAM w) {
        std::lock_guard<std::mutex> g(m);
        return std::find(messages.begin(), messages.end(), std::make_pair(msg, w)) != messages.end();
    }
    std::mutex m;
    std::vector<std::pair<UINT, WPARAM>> messages;
};

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000) { return MmSession::WaitFor(done, timeoutMs); }

// ModemManager's debug log (every AT exchange): where the bus shows nothing
// yet, it tells what ModemManager did with the card. Kept in a file of our
// own unless LINKORA_MM_LOG names one; set before the session starts.
QTemporaryDir& logDir() {
    static QTemporaryDir dir;
    return dir;
}
const bool kLogged = [] {
    if (qEnvironmentVariableIsEmpty("LINKORA_MM_LOG"))
        qputenv("LINKORA_MM_LOG", logDir().filePath(QStringLiteral("mm.log")).toLocal8Bit());
    return true;
}();

bool logContains(const std::string& text) {
    QFile log(qEnvironmentVariable("LINKORA_MM_LOG"));
    return log.open(QIODevice::ReadOnly) && log.readAll().contains(QByteArray::fromStdString(text));
}

// One card for every test here, handed to ModemManager at first use; the
// tests leave it as they found it (no PIN check, PIN 1234).
struct Card {
    MmSession* session = nullptr;
    std::optional<MmSession::Modem> modem;
    QString why;
};
Card& card() {
    static Card c = [] {
        Card c;
        c.session = MmSession::Shared(&c.why);
        if (c.session) {
            c.modem = c.session->AddModem({}, &c.why);
            if (!c.modem) c.session = nullptr;
        }
        return c;
    }();
    return c;
}

// The simulator's answers, as the tests read them.
class Simulator {
public:
    std::string Control(const std::string& line) {
        return card().session->Control(*card().modem, QString::fromStdString(line)).toStdString();
    }
    // One value of the simulator's "state" answer (key=value words).
    std::string StateValue(const std::string& key) {
        const std::string state = " " + Control("state");
        const std::string look = " " + key + "=";
        const std::size_t at = state.find(look);
        if (at == std::string::npos) return {};
        const std::size_t from = at + look.size();
        return state.substr(from, state.find(' ', from) - from);
    }
    bool LogContains(const std::string& text) const { return logContains(text); }
};

class MmModem : public ::testing::Test {
protected:
    void SetUp() override {
        if (!card().session) GTEST_SKIP() << card().why.toStdString();
        d_ = &sim_;
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(paths::UseProgramFolder(dir_.path()));
        codepage::SetName("CP936");
        qputenv("LINKORA_DEVICE", "mm");
        qputenv("LINKORA_MM_BUS", card().session->address().toLocal8Bit());
        // By its device: the modem keeps it when the card is pulled out and put back.
        qputenv("LINKORA_MM_MODEM", ("/virtual/" + card().modem->socket).toLocal8Bit());
        heard().clear();
        Velk_SetCallBackZdonNotify(onOperator, 0);
        Velk_SetCallBackSmsArriveNew(onArrival, 0);
        Velk_SetCallBackSmsArriveClass0(onClass0, 0);
        Velk_SetCallBackSmsSendReportArrive(onReport, 0);
        Velk_SetCallBackCallCallComing(onCall, 0);
        Velk_RegisterAppHandle(window_.Handle(), 0);
        ASSERT_EQ(Velk_Startup(0, 400, 0), 0);
        started_ = true;
    }
    void TearDown() override {
        if (started_) EXPECT_EQ(Velk_Shutdown(), 0);
        qunsetenv("LINKORA_DEVICE");
        qunsetenv("LINKORA_MM_BUS");
        qunsetenv("LINKORA_MM_MODEM");
    }

    // The program's way to the ready state: network side started, storage ready.
    void Ready() {
        ASSERT_EQ(Velk_Echo(), 0);
        std::uint8_t pin = 9;
        ASSERT_TRUE(WaitFor([&] { return Velk_GetPinState(&pin) == 0; }));
        ASSERT_EQ(pin, VELK_PIN_READY);
        ASSERT_EQ(Velk_NetcardStart(), 0);
        ASSERT_TRUE(WaitFor([] { return Velk_TestSimState() == 0; })) << "the modem was not enabled";
        ASSERT_TRUE(WaitFor([] {
            _VELK_NETWORK_PARA net{};
            return Velk_GetNetworkPara(&net) == 0 && net.registered == 1;
        })) << "no registration";
    }

    std::string control(const std::string& line) { return d_->Control(line); }

    Simulator sim_;
    Simulator* d_ = nullptr;
    QTemporaryDir dir_;
    RecordingWindow window_;
    bool started_ = false;
};

TEST_F(MmModem, StartsToReadyWithTheCardsOperatorAndIdentity) {
    Ready();
    _VELK_ZDON_PARA op{};
    ASSERT_EQ(Velk_GetZdonPara(&op), 0);
    EXPECT_STREQ(op.plmn, "00101");
    EXPECT_STRNE(op.operatorName, "");
    EXPECT_STREQ(op.roaming, "ROAM_OFF");
    EXPECT_TRUE(WaitFor([] { return heard().count(heard().operators) > 0; }));
    char imei[36] = {};
    ASSERT_EQ(Velk_QueryImei(imei), 0);
    EXPECT_STREQ(imei, "357391001234561");
    std::uint8_t mode = 0;
    ASSERT_EQ(Velk_GetOperationMode(&mode), 0);
    EXPECT_EQ(mode, VELK_MODE_ONLINE);
    // The driver keys are written as for the simulated card: the data-connection
    // window finds the card's modem through them, in a fresh folder too.
    EXPECT_EQ(registry::GetDword(QString::fromLatin1(velk::kServiceEnumKey), QStringLiteral("Count")), 1u);
    // The SIM-ready message reaches the window as the simulated card sends it.
    EXPECT_TRUE(WaitFor([&] { return window_.got(3026, 2); }));
    std::uint32_t csq = 0;
    ASSERT_TRUE(WaitFor([&] { return Velk_GetCsq(&csq) == 0; }));
    EXPECT_LE(csq, 31u);
    // What ModemManager cannot do is refused as not supported; the PC store works.
    char centre[34];
    EXPECT_EQ(Velk_GetSmsCenter(centre), VELK_E_UNSUPPORTED);
    EXPECT_EQ(Velk_LoadContacts(0), VELK_E_UNSUPPORTED);
    EXPECT_EQ(Velk_LoadMessages(2), 0);
}

TEST_F(MmModem, PinCheckOnChangeAndOffReachTheSim) {
    Ready();
    std::uint8_t on = 9;
    ASSERT_EQ(Velk_IfPinEnable(&on), 0);
    EXPECT_EQ(on, 0);
    ASSERT_EQ(Velk_SetPinEnable(1, "1234"), 0);
    EXPECT_EQ(d_->StateValue("pin-enabled"), "1");
    EXPECT_TRUE(WaitFor([&] { return Velk_IfPinEnable(&on) == 0 && on == 1; }));
    ASSERT_EQ(Velk_ChangePinPasswd("1234", "4321"), 0);
    EXPECT_EQ(control("pin"), "OK 4321");
    // A wrong PIN counts down on the SIM.
    EXPECT_EQ(Velk_ChangePinPasswd("1111", "5678"), VELK_E_WRONG_CODE);
    EXPECT_EQ(d_->StateValue("pin-left"), "2");
    ASSERT_EQ(Velk_ChangePinPasswd("4321", "1234"), 0);
    EXPECT_EQ(d_->StateValue("pin-left"), "3");
    ASSERT_EQ(Velk_SetPinEnable(0, "1234"), 0);
    EXPECT_EQ(d_->StateValue("pin-enabled"), "0");
    // Refused here, before the SIM counts an attempt.
    EXPECT_EQ(Velk_SetPinEnable(1, "12\"4"), VELK_E_BAD_ARGUMENT);
    EXPECT_EQ(d_->StateValue("pin-left"), "3");
}

TEST_F(MmModem, WrongPinsEndInThePukAndThePukSetsANewPin) {
    Ready();
    ASSERT_EQ(Velk_SetPinEnable(0, "0000"), VELK_E_WRONG_CODE);
    ASSERT_EQ(Velk_SetPinEnable(0, "0000"), VELK_E_WRONG_CODE);
    EXPECT_EQ(Velk_SetPinEnable(0, "0000"), VELK_E_BLOCKED);
    EXPECT_EQ(d_->StateValue("pin-left"), "0");
    std::uint8_t pin = 0;
    EXPECT_TRUE(WaitFor([&] { return Velk_GetPinState(&pin) == 0 && pin == VELK_PUK_REQUIRED; }));
    EXPECT_EQ(Velk_SetPin("11111111", "2468"), VELK_E_WRONG_CODE);
    EXPECT_EQ(d_->StateValue("puk-left"), "9");
    ASSERT_EQ(Velk_SetPin("12345678", "1234"), 0);
    EXPECT_EQ(control("pin"), "OK 1234");
    EXPECT_EQ(d_->StateValue("pin-left"), "3");
    // Back to a card without a PIN check for the tests after this one.
    EXPECT_TRUE(WaitFor([&] { return Velk_GetPinState(&pin) == 0 && pin == VELK_PIN_READY; }));
    Ready();
    EXPECT_EQ(Velk_SetPinEnable(0, "1234"), 0);
}

}  // namespace

namespace {

// The simulator's calls as "id:number:status" words.
std::string simCalls(Simulator* d) {
    const std::string r = d->Control("calls");
    return r.size() > 3 ? r.substr(3) : std::string();
}

_VELK_CALL_LIST callList() {
    _VELK_CALL_LIST list{};
    Velk_SendCLCCCmd(&list);
    return list;
}

TEST_F(MmModem, IncomingCallAnsweredThenHeldForASecond) {
    Ready();
    ASSERT_EQ(control("ring 13800138000").substr(0, 2), "OK");
    ASSERT_TRUE(WaitFor([] { return heard().count(heard().callers) > 0; })) << "no call-coming callback";
    {
        std::lock_guard<std::mutex> g(heard().m);
        EXPECT_EQ(heard().callers.front(), "13800138000");
    }
    std::uint8_t outcome = 0;
    ASSERT_EQ(Velk_Answer(&outcome), 0);
    EXPECT_EQ(outcome, VELK_ANSWER_DONE);
    EXPECT_TRUE(WaitFor([&] { return simCalls(d_) == "1:13800138000:0"; })) << simCalls(d_);
    EXPECT_TRUE(WaitFor([] { return callList().count == 1 && callList().entries[0].status == 0; }));

    // A second caller waits; holding the first takes the second.
    ASSERT_EQ(control("ring 10086").substr(0, 2), "OK");
    ASSERT_TRUE(WaitFor([] { return callList().count == 2; }));
    ASSERT_EQ(Velk_SendCHLDCommand(2), 0);
    EXPECT_TRUE(WaitFor([&] { return simCalls(d_) == "1:13800138000:1 2:10086:0"; })) << simCalls(d_);
    EXPECT_TRUE(WaitFor([] {
        const _VELK_CALL_LIST l = callList();
        return l.count == 2 && l.entries[0].status == 1 && l.entries[1].status == 0;
    }));
    // The far end of the held call hangs up: the program hears of it.
    ASSERT_EQ(control("release 1").substr(0, 2), "OK");
    EXPECT_TRUE(WaitFor([&] { return window_.got(3028, 0); }));
    ASSERT_EQ(Velk_Hangup(), 0);
    EXPECT_TRUE(WaitFor([&] { return simCalls(d_).empty(); })) << simCalls(d_);
    EXPECT_TRUE(WaitFor([] { return callList().count == 0; }));
}

TEST_F(MmModem, DiallingReachesTheNetworkAndRefusesUnsafeNumbers) {
    Ready();
    std::uint8_t result = 9;
    EXPECT_EQ(Velk_Dial("10010;+CFUN=0", &result), VELK_E_BAD_ARGUMENT);
    ASSERT_EQ(Velk_Dial("10010", &result), 0);
    EXPECT_TRUE(WaitFor([&] { return window_.got(3032, 1); })) << "no connected message";
    EXPECT_NE(control("dialled").find("10010"), std::string::npos);
    ASSERT_EQ(Velk_SetDTMF('5'), 0);
    EXPECT_TRUE(WaitFor([&] { return control("dtmf") == "OK 5"; })) << control("dtmf");
    ASSERT_EQ(Velk_Hangup(), 0);
    EXPECT_TRUE(WaitFor([&] { return simCalls(d_).empty(); }));
    EXPECT_FALSE(window_.got(3028, 0));  // the program's own hang-up is not the far end's
}

}  // namespace

namespace {

// Without ModemManager the program sees no card, never a hang; auto falls
// back to the simulated card.
TEST(MmAbsent, NoModemManagerIsNoCardAndAutoTakesTheSimulatedCard) {
    QTemporaryDir dir;
    ASSERT_TRUE(paths::UseProgramFolder(dir.path()));
    qputenv("LINKORA_MM_BUS", "unix:path=/nonexistent/linkora-no-bus");
    qputenv("LINKORA_DEVICE", "mm");
    ASSERT_EQ(Velk_Startup(0, 400, 0), 0);
    std::uint8_t pin = 0;
    EXPECT_EQ(Velk_Echo(), VELK_E_NO_CARD);
    EXPECT_EQ(Velk_GetPinState(&pin), VELK_E_NO_CARD);
    _VELK_MESSAGE_RECORD r{};
    r.cbSize = sizeof r;
    std::strcpy(r.recipient, "10086");
    EXPECT_EQ(Velk_SendMessage(&r), VELK_E_NO_CARD);
    EXPECT_EQ(Velk_LoadMessages(2), 0);  // the PC store works without a card
    EXPECT_EQ(Velk_Shutdown(), 0);

    qputenv("LINKORA_DEVICE", "auto");
    ASSERT_EQ(Velk_Startup(0, 400, 0), 0);
    EXPECT_EQ(Velk_Echo(), 0);  // the simulated card answers
    EXPECT_EQ(Velk_Shutdown(), 0);
    qunsetenv("LINKORA_DEVICE");
    qunsetenv("LINKORA_MM_BUS");
}

}  // namespace

namespace {

// The simulator's captured SUBMIT PDUs, decoded.
std::vector<pdu::Submit> sentSubmits(Simulator* d) {
    std::vector<pdu::Submit> out;
    const std::string r = d->Control("pdus");
    std::istringstream words(r.size() > 3 ? r.substr(3) : std::string());
    std::string hex;
    while (words >> hex) {
        const auto bytes = pdu::FromHex(hex);
        if (!bytes) continue;
        const pdu::Decoded m = pdu::Decode(*bytes, pdu::Direction::ToNetwork);
        if (m.message)
            if (const auto* s = std::get_if<pdu::Submit>(&*m.message)) out.push_back(*s);
    }
    return out;
}

std::string deliverHex(const std::string& from, const pdu::UserData& ud) {
    pdu::Deliver d;
    d.originator = pdu::Address{from};
    d.serviceCentreTime = pdu::Timestamp{2026, 12, 12, 10, 30, 0, 32};
    d.userData = ud;
    return pdu::ToHex(pdu::Encode(d));
}

_VELK_MESSAGE_RECORD ucs2Part(const QString& text, std::uint8_t part, std::uint8_t total) {
    _VELK_MESSAGE_RECORD r{};
    r.cbSize = sizeof r;
    r.concatenated = 1;
    r.reference = 77;
    r.total = total;
    r.partNumber = part;
    r.coding = VELK_CODING_UCS2;
    std::strcpy(r.recipient, "13800138000");
    const QByteArray body = codepage::FromQString(text);
    std::memcpy(r.body, body.constData(), static_cast<std::size_t>(body.size()));
    r.bodyLength = static_cast<std::uint8_t>(std::min<qsizetype>(body.size(), 255));
    return r;
}

TEST_F(MmModem, TwoPartUcs2MessageGoesOutWholeAndItsReportComesBack) {
    Ready();
    d_->Control("pdus");  // earlier tests' PDUs stay; only new ones count
    const std::size_t before = sentSubmits(d_).size();
    _VELK_SMS_CONFIG config{};
    config.statusReport = 1;
    ASSERT_EQ(Velk_SetSmsConfig(config), 0);
    const QString first = QString(67, QChar(0x4E2D));   // "中" x 67: one full UCS-2 part
    const QString second = QStringLiteral("文字结束");
    _VELK_MESSAGE_RECORD one = ucs2Part(first, 1, 2), two = ucs2Part(second, 2, 2);
    ASSERT_EQ(Velk_SendMessage(&one), 0);
    ASSERT_EQ(Velk_SendMessage(&two), 0);

    const std::vector<pdu::Submit> sent = sentSubmits(d_);
    ASSERT_EQ(sent.size(), before + 2) << "two parts on the wire";
    std::u16string joined;
    for (std::size_t i = before; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].destination.number, "13800138000");
        EXPECT_EQ(sent[i].userData.coding, pdu::Coding::Ucs2);
        ASSERT_TRUE(sent[i].userData.concat.has_value());
        joined += sent[i].userData.text;
    }
    EXPECT_EQ(QString::fromStdU16String(joined), first + second);
    // ModemManager asks for the report with the last part: one report for the message.
    EXPECT_TRUE(sent.back().statusReportRequest);
    ASSERT_TRUE(WaitFor([] { return heard().count(heard().reports) > 0; })) << "no delivery report";
    std::lock_guard<std::mutex> g(heard().m);
    EXPECT_EQ(heard().reports.front(), std::make_pair(0, std::string("13800138000")));
}

TEST_F(MmModem, ConcatenatedMessageArrivesJoinedInAnyOrder) {
    Ready();
    const std::u16string a = u"The first half of a long message, ", b = u"and here is its second half.";
    pdu::UserData one{pdu::Coding::Gsm7, a, {}, pdu::Concat{42, 2, 1}}, two{pdu::Coding::Gsm7, b, {}, pdu::Concat{42, 2, 2}};
    // ModemManager has the card store arriving messages in its own memory (+CPMS).
    const std::string stored = control("deliver-pdu " + deliverHex("10086", two));
    ASSERT_EQ(stored.rfind("OK stored in ME", 0), 0u) << stored;
    // ModemManager reads one indication at a time, as parts come from a network.
    ASSERT_TRUE(WaitFor([&] { return d_->LogContains("need to receive 2 parts with reference '42'"); }));
    ASSERT_EQ(control("deliver-pdu " + deliverHex("10086", one)).substr(0, 2), "OK");
    ASSERT_TRUE(WaitFor([] { return heard().count(heard().arrivals) > 0; })) << "no arrival";
    std::pair<int, std::uint32_t> at;
    {
        std::lock_guard<std::mutex> g(heard().m);
        at = heard().arrivals.front();
    }
    // Filed by ModemManager in the modem's memory, shown with the SIM's messages.
    const std::uint8_t storage = static_cast<std::uint8_t>(at.first);
    ASSERT_EQ(storage, 0);
    _VELK_MESSAGE_RECORD r{};
    r.storage = storage;
    ASSERT_EQ(Velk_GetMessage(at.second, &r), 0);
    EXPECT_STREQ(r.sender, "10086");
    EXPECT_EQ(QString::fromLatin1(reinterpret_cast<const char*>(r.body)), QString::fromStdU16String(a + b));
    EXPECT_EQ(r.status, 2);  // unread
    const std::uint16_t when[6] = {2026, 12, 12, 10, 30, 0};
    EXPECT_TRUE(std::equal(when, when + 6, r.receivedTime));
    // Listed with its store, deleted from the card.
    ASSERT_EQ(Velk_LoadMessages(storage), 0);
    bool listed = false;
    _VELK_MESSAGE_RECORD w{};
    w.storage = storage;
    for (VELK_RESULT res = Velk_GetFirstMessage(0, &w); res == 0; res = Velk_GetNextMessage(&w)) {
        listed = listed || w.index == r.index;
        w = _VELK_MESSAGE_RECORD{};
        w.storage = storage;
    }
    EXPECT_TRUE(listed);
    ASSERT_EQ(Velk_DeleteMessage(r.index, storage), 0);
    EXPECT_EQ(Velk_GetMessage(at.second, &r), VELK_E_NO_ENTRY);
}

// The card stores a class-0 message and indicates it as any other (TS 27.005
// <mt> 1); ModemManager reads it with its class, the program shows it and
// deletes it from the card.
TEST_F(MmModem, ClassZeroMessageIsShownAndNotKept) {
    Ready();
    ASSERT_EQ(Velk_LoadMessages(0), 0);
    pdu::UserData flash{pdu::Coding::Gsm7, u"Flash!", {}, std::nullopt, 0};
    const std::string stored = control("deliver-pdu " + deliverHex("10010", flash));
    ASSERT_EQ(stored.substr(0, 2), "OK") << stored;
    ASSERT_TRUE(WaitFor([] { return heard().count(heard().class0) > 0; })) << "no class-0 callback";
    {
        std::lock_guard<std::mutex> g(heard().m);
        EXPECT_EQ(heard().class0.front(), std::make_pair(std::string("10010"), std::string("Flash!")));
    }
    // Gone from the card's memory, where ModemManager has the card store arrivals.
    EXPECT_NE(stored.find("stored in ME"), std::string::npos) << stored;
    EXPECT_TRUE(WaitFor([&] { return control("stored card").find(":10010:") == std::string::npos; }))
        << control("stored card");
    EXPECT_EQ(heard().count(heard().arrivals), 0u);
}

TEST_F(MmModem, MessageStoredOnTheSimIsReadBackAndDeleted) {
    Ready();
    _VELK_MESSAGE_RECORD r{};
    r.cbSize = sizeof r;
    r.storage = 0;
    r.status = 4;
    r.coding = VELK_CODING_GSM;
    std::strcpy(r.recipient, "+8613900000001");
    const std::uint8_t septets[] = {0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x1B, 0x65};  // "Hello€"
    std::memcpy(r.body, septets, sizeof septets);
    r.bodyLength = sizeof septets;
    ASSERT_EQ(Velk_SaveMessage(&r), 0);
    _VELK_MESSAGE_RECORD back{};
    back.storage = 0;
    ASSERT_EQ(Velk_GetMessage(r.index, &back), 0);
    EXPECT_STREQ(back.recipient, "+8613900000001");
    EXPECT_EQ(codepage::ToQString(reinterpret_cast<const char*>(back.body)), QStringLiteral("Hello€"));
    EXPECT_EQ(back.status, 4);
    ASSERT_EQ(Velk_DeleteMessage(r.index, 0), 0);
    EXPECT_EQ(Velk_GetMessage(r.index, &back), VELK_E_NO_ENTRY);
}

}  // namespace

namespace {

// ModemManager talks to the card in the UCS2 character set: the service
// string and the reply go as UCS-2 hex digits, the menu comes back so.
TEST_F(MmModem, UssdDialogueThroughTheMenuAndBack) {
    Ready();
    EXPECT_EQ(Velk_SendUssdRequest("*123#;ATH", 9), VELK_E_BAD_ARGUMENT);  // not a service code
    ASSERT_EQ(Velk_SendUssdRequest("*123#", 5), 0);
    ASSERT_TRUE(WaitFor([&] { return window_.ussdCount() == 1; })) << "no answer";
    _VELK_USSD_RESPONSE r = window_.lastUssd();
    EXPECT_EQ(r.status, 1u);  // the menu waits for a choice
    EXPECT_NE(std::string(r.data).find("1 Balance"), std::string::npos) << r.data;
    ASSERT_EQ(Velk_SendUssdRequest("1", 1), 0);
    ASSERT_TRUE(WaitFor([&] { return window_.ussdCount() == 2; }));
    r = window_.lastUssd();
    EXPECT_EQ(r.status, 0u);
    EXPECT_NE(std::string(r.data).find("12.50"), std::string::npos) << r.data;
    EXPECT_EQ(Velk_SendUssdCancel(), VELK_E_NOT_ALLOWED);  // the dialogue is over
    // The network got the service code and then the choice, as plain text.
    const std::string sent = control("ussd sent");
    const std::string last = " *123# 1";
    ASSERT_GE(sent.size(), last.size()) << sent;
    EXPECT_EQ(sent.substr(sent.size() - last.size()), last) << sent;
}

TEST_F(MmModem, NetworkNoticeReachesTheWindowAsAUssdAnswer) {
    Ready();
    ASSERT_EQ(control("ussd-notify Your bundle ends today").substr(0, 2), "OK");
    ASSERT_TRUE(WaitFor([&] { return window_.ussdCount() == 1; })) << "no notice";
    const _VELK_USSD_RESPONSE r = window_.lastUssd();
    EXPECT_EQ(r.status, 0u);
    EXPECT_STREQ(r.data, "Your bundle ends today");
}

TEST_F(MmModem, OperatorSearchListsTheNetworksAndAManualChoiceRegisters) {
    Ready();
    _VELK_ZDON_PARA now{};
    ASSERT_EQ(Velk_GetZdonPara(&now), 0);
    std::vector<_VELK_OPERATOR_RECORD> rows(10);
    _VELK_OPERATOR_RECORD* list = rows.data();
    std::uint32_t count = static_cast<std::uint32_t>(rows.size());
    ASSERT_EQ(Velk_GetOperaterList(&list, &count), 0);
    ASSERT_GE(count, 2u);
    bool current = false, forbidden = false;
    std::string other;
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(count, 10); ++i) {
        const _VELK_OPERATOR_RECORD& o = rows[i];
        EXPECT_STRNE(o.longName, "");
        if (o.state == VELK_OPERATOR_CURRENT) current = std::string(o.numeric) == now.plmn;
        if (o.state == VELK_OPERATOR_FORBIDDEN) forbidden = true;
        // A 3G network the card can take (others may be out of its band or mode).
        if (o.state == VELK_OPERATOR_AVAILABLE && other.empty() && std::string(o.accessTech) == "2") other = o.numeric;
    }
    EXPECT_TRUE(current) << "the network in use is marked current";
    EXPECT_TRUE(forbidden);
    ASSERT_FALSE(other.empty());
    _VELK_OPERATOR_CHOICE choice{1, 2, {}, 2};
    std::strcpy(choice.numeric, other.c_str());
    ASSERT_EQ(Velk_SetOperator(&choice), 0);
    EXPECT_TRUE(d_->LogContains("AT+COPS=1,2,\"" + other + "\""));  // what the card was told
    // The card registers anew on that network; ModemManager reads its operator.
    const auto operatorIs = [](const std::string& plmn) {
        return WaitFor([&] {
            _VELK_ZDON_PARA op{};
            return Velk_GetZdonPara(&op) == 0 && op.plmn == plmn && op.operatorName[0] != 0;
        });
    };
    EXPECT_TRUE(operatorIs(other)) << "ModemManager still reports " << now.plmn;
    std::uint8_t mode = 9;
    ASSERT_EQ(Velk_GetNetworkSelectMode(&mode), 0);
    EXPECT_EQ(mode, VELK_SELECT_MANUAL);
    // Back to automatic, and home.
    ASSERT_EQ(Velk_SetNetworkSelectMode(VELK_SELECT_AUTO), 0);
    EXPECT_TRUE(d_->LogContains("AT+COPS=0"));
    EXPECT_TRUE(operatorIs(now.plmn));
    ASSERT_EQ(Velk_GetNetworkSelectMode(&mode), 0);
    EXPECT_NE(mode, VELK_SELECT_MANUAL);
    // Another network of the home operator: the registration stays "home"
    // throughout, and only the card's re-registration tells of the change.
    ASSERT_EQ(control("network-add 00105 \"Linkora East\" home 3G").substr(0, 2), "OK");
    std::strcpy(choice.numeric, "00105");
    ASSERT_EQ(Velk_SetOperator(&choice), 0);
    EXPECT_TRUE(operatorIs("00105"));
    ASSERT_EQ(Velk_SetNetworkSelectMode(VELK_SELECT_AUTO), 0);
    EXPECT_TRUE(operatorIs(now.plmn));
    EXPECT_EQ(control("network-remove 00105").substr(0, 2), "OK");
    // A network code that is no code is refused before the card hears of it.
    std::strcpy(choice.numeric, "001;0");
    EXPECT_EQ(Velk_SetOperator(&choice), VELK_E_BAD_ARGUMENT);
}

}  // namespace

namespace {

// A program started on a modem that is already up reads its state at once.
TEST_F(MmModem, StartedOnAModemAlreadyUpReadsItsStateAndStore) {
    Ready();
    pdu::UserData ud{pdu::Coding::Gsm7, u"Kept on the card", {}, std::nullopt};
    ASSERT_EQ(control("deliver-pdu " + deliverHex("10010", ud)).substr(0, 2), "OK");
    ASSERT_TRUE(WaitFor([] { return heard().count(heard().arrivals) > 0; }));
    ASSERT_EQ(Velk_Shutdown(), 0);
    ASSERT_EQ(Velk_Startup(0, 400, 0), 0);
    // Read again as the modem is enabled again: a stored message, no arrival.
    ASSERT_EQ(Velk_SetOperationMode(VELK_MODE_OFFLINE), 0);
    ASSERT_TRUE(WaitFor([] { return Velk_TestSimState() != 0; }));
    heard().clear();
    ASSERT_EQ(Velk_SetOperationMode(VELK_MODE_ONLINE), 0);
    ASSERT_TRUE(WaitFor([] { return Velk_TestSimState() == 0 && Velk_GetCsq(nullptr) != VELK_E_NO_CARD; }));
    ASSERT_TRUE(WaitFor([] {
        _VELK_NETWORK_PARA net{};
        return Velk_GetNetworkPara(&net) == 0 && net.registered == 1;
    }));
    std::uint32_t csq = 99;
    EXPECT_EQ(Velk_GetCsq(&csq), 0);
    EXPECT_LE(csq, 31u);
    std::uint8_t pinLeft = 0, pukLeft = 0;
    ASSERT_EQ(Velk_QueryPINLeftTimes(&pinLeft, &pukLeft), 0);
    EXPECT_EQ(pinLeft, 3);
    EXPECT_EQ(pukLeft, 10);
    ASSERT_EQ(Velk_TestSimState(), 0);
    // What was on the card before the program looked counts as read.
    ASSERT_EQ(Velk_LoadMessages(0), 0);
    int kept = 0;
    _VELK_MESSAGE_RECORD w{};
    for (VELK_RESULT res = Velk_GetFirstMessage(0, &w); res == 0; res = Velk_GetNextMessage(&w)) {
        if (std::string(w.sender) == "10010") {
            ++kept;
            EXPECT_EQ(w.status, 1);
            EXPECT_EQ(Velk_DeleteMessage(w.index, 0), 0);
        }
        w = _VELK_MESSAGE_RECORD{};
    }
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(heard().count(heard().arrivals), 0u);
}

}  // namespace

namespace {

std::vector<std::uint8_t>& cardEvents() {
    static std::vector<std::uint8_t> events;
    return events;
}
void onCardEvent(std::uint8_t event) {
    std::lock_guard<std::mutex> g(heard().m);
    cardEvents().push_back(event);
}
std::vector<std::uint8_t> cardEventsHeard() {
    std::lock_guard<std::mutex> g(heard().m);
    return cardEvents();
}

// A card pulled out: its modem vanishes from ModemManager and the program
// has no card; put back, it comes to ready again.
TEST_F(MmModem, CardPulledOutIsNoCardAndPutBackIsReadyAgain) {
    Ready();
    cardEvents().clear();
    Velk_SetCallBackMeStateChanged(onCardEvent, 0);
    Velk_enableCheckCard();
    QString why;
    ASSERT_TRUE(card().session->RemoveCard(*card().modem, &why)) << why.toStdString();
    EXPECT_TRUE(WaitFor([] { return cardEventsHeard() == std::vector<std::uint8_t>{2}; })) << "no card-removed event";
    EXPECT_EQ(Velk_Echo(), VELK_E_NO_CARD);
    std::uint8_t pin = 0;
    EXPECT_EQ(Velk_GetPinState(&pin), VELK_E_NO_CARD);
    _VELK_MESSAGE_RECORD r{};
    r.cbSize = sizeof r;
    std::strcpy(r.recipient, "10086");
    EXPECT_EQ(Velk_SendMessage(&r), VELK_E_NO_CARD);

    ASSERT_TRUE(card().session->InsertCard(*card().modem, &why)) << why.toStdString();
    EXPECT_TRUE(WaitFor([] { return cardEventsHeard() == std::vector<std::uint8_t>{2, 1}; })) << "no card-inserted event";
    Ready();
}

}  // namespace
