// The library through the ModemManager backend, against the real
// ModemManager driving linkora-atsim on a private bus: what the program does
// through Velk_ calls, checked on the simulator's side.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/winmsg.h"
#include "tests/fixture/core_mm_daemons.h"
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
    LRESULT WndProc(UINT msg, WPARAM w, LPARAM) override {
        std::lock_guard<std::mutex> g(m);
        messages.push_back({msg, w});
        return 0;
    }
    bool got(UINT msg, WPARAM w) {
        std::lock_guard<std::mutex> g(m);
        return std::find(messages.begin(), messages.end(), std::make_pair(msg, w)) != messages.end();
    }
    std::mutex m;
    std::vector<std::pair<UINT, WPARAM>> messages;
};

using mmtest::WaitFor;

class MmModem : public ::testing::Test {
protected:
    void SetUp() override {
        d_ = mmtest::Daemons::Get();
        if (!d_) GTEST_SKIP() << mmtest::Daemons::Why();
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(paths::UseProgramFolder(dir_.path()));
        codepage::SetName("CP936");
        qputenv("LINKORA_DEVICE", "mm");
        qputenv("LINKORA_MM_BUS", d_->Address());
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

    mmtest::Daemons* d_ = nullptr;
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
std::string simCalls(mmtest::Daemons* d) {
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
