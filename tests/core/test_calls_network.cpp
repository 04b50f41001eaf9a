// The simulated card's voice side as the library shows it: call ids in the
// current-call list, dialling results, far-end release, answering elsewhere,
// waiting calls and the call-handling codes.
#include <atomic>

#include "tests/core/test_velkdev_env.h"
#include "velkdev/sim/control_voice.h"

namespace {

// The call-coming callback may fire on another thread, so the list it fills is locked. A null
// number is stored as an empty string.
std::mutex g_callersLock;
std::vector<std::string> g_callers;
void onCallComing(const char* n) {
    std::lock_guard<std::mutex> g(g_callersLock);
    g_callers.emplace_back(n ? n : "");
}

class CallsNetwork : public VelkdevEnv {
protected:
    void SetUp() override {
        {
            std::lock_guard<std::mutex> g(g_callersLock);
            g_callers.clear();
        }
        // Registered both before and after the base SetUp, so the callback is in place during that
        // set-up and after it.
        Velk_SetCallBackCallCallComing(onCallComing, 0);
        VelkdevEnv::SetUp();
        Velk_SetCallBackCallCallComing(onCallComing, 0);
        // Calls need the network, which the card joins once asked to.
        ASSERT_EQ(Velk_NetcardStart(), 0);
        Settle();
        // Only messages caused by the test's own steps remain to be checked.
        window_.messages.clear();
    }
    std::vector<UINT> CallMessages() {
        std::vector<UINT> out;
        for (auto [m, w] : window_.messages)
            if (m >= 3028 && m <= 3032) out.push_back(m);
        return out;
    }
    // status per id, as the current-call list gives them
    std::vector<std::pair<int, int>> List() {
        _VELK_CALL_LIST list;
        EXPECT_EQ(Velk_SendCLCCCmd(&list), 0);
        std::vector<std::pair<int, int>> out;
        // Status values are those of the current-call list: 0 active, 1 held, 3 alerting, 5
        // waiting, as the tests below use them.
        for (std::uint32_t i = 0; i < list.count; ++i) out.push_back({list.entries[i].id, list.entries[i].status});
        return out;
    }
    void DialConnected(const char* number) {
        // r starts at 9, so a dial that never writes it fails the check. r is 0 even for a dial
        // that fails later; the cause then arrives as the wParam of message 3032.
        std::uint8_t r = 9;
        ASSERT_EQ(Velk_Dial(number, &r), 0);
        EXPECT_EQ(r, 0);
        Settle();
    }
};

TEST_F(CallsNetwork, DialConnectsAndReportsThroughMessage3032) {
    DialConnected("13800138000");
    ASSERT_EQ(window_.messages.size(), 1u);
    EXPECT_EQ(window_.messages[0], (std::pair<UINT, WPARAM>{3032, 1}));
    EXPECT_EQ(List(), (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(Velk_SetDTMF('5'), 0);
    // '+' is not a DTMF character, so it is refused and not added to the tones sent.
    EXPECT_EQ(Velk_SetDTMF('+'), VELK_E_BAD_ARGUMENT);
    EXPECT_EQ(velk_sim::DtmfSent(), "5");
}

TEST_F(CallsNetwork, DialFailuresAndAbort) {
    // The cause 34 is passed on as the wParam of message 3032, and no call is left in the list.
    velk_sim::FailNextDial(34);
    DialConnected("123");
    ASSERT_FALSE(window_.messages.empty());
    EXPECT_EQ(window_.messages.back(), (std::pair<UINT, WPARAM>{3032, 34}));
    EXPECT_TRUE(List().empty());

    velk_sim::HoldNextDial();
    DialConnected("123");
    // A held dial stays alerting (status 3) until it is aborted; a second abort has nothing to
    // stop.
    EXPECT_EQ(List(), (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(Velk_ATDAbort(), 0);
    EXPECT_TRUE(List().empty());
    EXPECT_EQ(Velk_ATDAbort(), VELK_E_NOT_ALLOWED);

    std::uint8_t r;
    // A number with a letter, or no number at all, is refused before any dialling.
    EXPECT_EQ(Velk_Dial("12a", &r), VELK_E_BAD_ARGUMENT);
    EXPECT_EQ(Velk_Dial(nullptr, &r), VELK_E_BAD_ARGUMENT);
}

TEST_F(CallsNetwork, RingCallbackWaitingCallAndCodes) {
    ASSERT_TRUE(velk_sim::Ring("13900000001"));
    Settle();
    {
        std::lock_guard<std::mutex> g(g_callersLock);
        EXPECT_EQ(g_callers, std::vector<std::string>{"13900000001"});
    }
    // The simulation allows only one ringing call at a time.
    EXPECT_FALSE(velk_sim::Ring("13900000009")) << "a second ringing call";
    std::uint8_t outcome = 0;
    ASSERT_EQ(Velk_Answer(&outcome), 0);
    EXPECT_EQ(outcome, VELK_ANSWER_DONE);

    ASSERT_TRUE(velk_sim::Ring("13900000002"));
    Settle();
    // A call that rings while one is active becomes waiting (status 5) next to it.
    EXPECT_EQ(List(), (std::vector<std::pair<int, int>>{{1, 0}, {2, 5}}));
    // 2: hold the active call and take the waiting one.
    ASSERT_EQ(Velk_SendCHLDCommand(2), 0);
    EXPECT_EQ(List(), (std::vector<std::pair<int, int>>{{1, 1}, {2, 0}}));
    // 3: a conference of both.
    ASSERT_EQ(Velk_SendCHLDCommand(3), 0);
    EXPECT_EQ(List(), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
    // 21: private talk with call 1, call 2 held.
    ASSERT_EQ(Velk_SendCHLDCommand(21), 0);
    EXPECT_EQ(List(), (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}}));
    // 11: release call 1; nothing is active; 1 then resumes the held call.
    ASSERT_EQ(Velk_SendCHLDCommand(11), 0);
    // Call 1 is already gone, so releasing it again fails.
    EXPECT_EQ(Velk_SendCHLDCommand(11), VELK_E_FAILED) << "no call 1 any more";
    ASSERT_EQ(Velk_SendCHLDCommand(1), 0);
    EXPECT_EQ(List(), (std::vector<std::pair<int, int>>{{2, 0}}));
    EXPECT_EQ(Velk_SendCHLDCommand(3), VELK_E_FAILED) << "nothing held to join";
    // 9, 19 and -1 are not call-handling codes and are refused as bad arguments.
    EXPECT_EQ(Velk_SendCHLDCommand(9), VELK_E_BAD_ARGUMENT);
    EXPECT_EQ(Velk_SendCHLDCommand(19), VELK_E_BAD_ARGUMENT);
    EXPECT_EQ(Velk_SendCHLDCommand(-1), VELK_E_BAD_ARGUMENT);
}

TEST_F(CallsNetwork, NetworkEventsBecomeCallMessages) {
    struct Case {
        const char* name;
        bool answered;
        bool (*act)();
        UINT message;
        std::size_t callsLeft;
    };
    const Case cases[] = {
        {"caller gives up", false, [] { return velk_sim::StopRinging(); }, 3031, 0},
        {"far end ends a ringing call", false, [] { return velk_sim::Release(-1); }, 3031, 0},
        {"answered on the card", false, [] { return velk_sim::AnswerElsewhere(); }, 3029, 1},
        {"far end releases", true, [] { return velk_sim::Release(-1); }, 3028, 0},
        {"network ends everything", true, [] { return velk_sim::ReleaseAll(); }, 3030, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts by hanging up, so calls left over from the previous case do not carry
        // over.
        ASSERT_EQ(Velk_Hangup(), 0);
        ASSERT_TRUE(velk_sim::Ring("555"));
        Settle();
        if (c.answered) {
            std::uint8_t outcome;
            ASSERT_EQ(Velk_Answer(&outcome), 0);
        }
        // The messages are cleared after ringing and answering, so exactly one call message must
        // come from the event itself.
        window_.messages.clear();
        ASSERT_TRUE(c.act());
        Settle();
        EXPECT_EQ(CallMessages(), std::vector<UINT>{c.message});
        EXPECT_EQ(List().size(), c.callsLeft);
    }
}

TEST_F(CallsNetwork, RefusedAnswerAndEmptyRing) {
    std::uint8_t outcome = 0;
    // Answering with nothing ringing is not allowed.
    EXPECT_EQ(Velk_Answer(&outcome), VELK_E_NOT_ALLOWED) << "nothing rings";
    // An empty caller number still rings. The forced refusal then leaves no call behind.
    ASSERT_TRUE(velk_sim::Ring(""));
    velk_sim::SetNextAnswerOutcome(VELK_ANSWER_REFUSED);
    ASSERT_EQ(Velk_Answer(&outcome), 0);
    EXPECT_EQ(outcome, VELK_ANSWER_REFUSED);
    EXPECT_TRUE(List().empty());
}

TEST_F(CallsNetwork, CardRemovedEndsEveryCall) {
    DialConnected("123");
    window_.messages.clear();
    velk_sim::RemoveCard();
    Settle();
    // Removing the card ends the connected call with message 3030. After that, the call list fails
    // with no card and reports zero entries.
    EXPECT_EQ(CallMessages(), std::vector<UINT>{3030});
    _VELK_CALL_LIST list;
    EXPECT_EQ(Velk_SendCLCCCmd(&list), VELK_E_NO_CARD);
    EXPECT_EQ(list.count, 0u);
}

TEST_F(CallsNetwork, VolumesAndEarphone) {
    ASSERT_EQ(Velk_SetEarphoneVol(4), 0);
    std::uint32_t raw = 0;
    ASSERT_EQ(Velk_ReadEarPhoneVol(&raw), 0);
    // Earphone level 4 reads back as the raw value 205. 6 is out of range for the earphone, and 4
    // is out of range for the microphone, whose highest accepted level here is 3.
    EXPECT_EQ(raw, 205u);
    EXPECT_EQ(Velk_SetEarphoneVol(6), VELK_E_BAD_ARGUMENT);
    EXPECT_EQ(Velk_SetMicrophoneVol(4), VELK_E_BAD_ARGUMENT);
    ASSERT_EQ(Velk_SetMicrophoneVol(3), 0);
    EXPECT_EQ(velk_sim::MicrophoneLevel(), 3);
    velk_sim::SetEarphonePresent(false);
    std::uint8_t present = 1;
    ASSERT_EQ(Velk_CheckEarPhone(&present), 0);
    EXPECT_EQ(present, 0);
    // The injected failure makes the next earphone check return the given code, 1, in place of
    // success.
    velk_sim::FailNext("Velk_CheckEarPhone", 1);
    EXPECT_EQ(Velk_CheckEarPhone(&present), 1);
}

}  // namespace
