// The USSD and toolkit families at the library's edge: argument checks, a
// backend without them, and what reaches the window (3125 sent and waited on
// with a terminated record, toolkit records as heap copies).
#include <cstring>
#include <memory>

#include "tests/core/test_velkdev_env.h"
#include "velkdev/sim/control_stk.h"
#include "velkdev/sim/control_ussd.h"

namespace {

// The window of these tests: copies answers and takes toolkit records over.
class ServiceWindow : public MessageTarget {
public:
    LRESULT WndProc(UINT msg, WPARAM, LPARAM l) override {
        if (msg == VELK_MSG_USSD_RESPONSE) {
            // The answer record is read through the lParam pointer during the call and copied. The
            // test keeps only the copy, never the pointer.
            answers.push_back(*reinterpret_cast<const _VELK_USSD_RESPONSE*>(l));
            return 255;
        }
        // Every message id from the main menu up to 3231 is treated as a heap record whose
        // ownership passes to this window. unique_ptr deletes it on return. A null lParam is
        // accepted, stored as an empty record and noted as false in hadRecord.
        if (msg >= VELK_MSG_STK_MAIN_MENU && msg <= VELK_MSG_STK_3231) {
            std::unique_ptr<_VELK_STK_RECORD> r(reinterpret_cast<_VELK_STK_RECORD*>(l));
            stk.emplace_back(msg, r ? *r : _VELK_STK_RECORD{});
            hadRecord.push_back(r != nullptr);
        }
        return 0;
    }
    std::vector<_VELK_USSD_RESPONSE> answers;
    // stk and hadRecord grow together, one entry per toolkit message, in arrival order.
    std::vector<std::pair<UINT, _VELK_STK_RECORD>> stk;
    std::vector<bool> hadRecord;
};

class VelkdevServices : public VelkdevEnv {
protected:
    void SetUp() override {
        VelkdevEnv::SetUp();
        // The window is registered before the network card starts. The start must return 0, and
        // Settle runs before any test body.
        Velk_RegisterAppHandle(services_.Handle(), 0);
        ASSERT_EQ(Velk_NetcardStart(), 0);
        Settle();
    }
    ServiceWindow services_;
};

TEST_F(VelkdevServices, UssdTextsAreChecked) {
    EXPECT_EQ(Velk_SendUssdRequest(nullptr, 3), VELK_E_BAD_ARGUMENT);
    EXPECT_EQ(Velk_SendUssdRequest("*100#", 0), VELK_E_BAD_ARGUMENT);
    const std::string longest(161, '1');
    // 161 characters are refused and 160 accepted, so 160 is the longest request. A newline inside
    // the text is refused as well.
    EXPECT_EQ(Velk_SendUssdRequest(longest.c_str(), 161), VELK_E_BAD_ARGUMENT);
    EXPECT_EQ(Velk_SendUssdRequest("*10\n#", 5), VELK_E_BAD_ARGUMENT);
    EXPECT_EQ(Velk_SendUssdRequest(longest.c_str(), 160), VELK_OK);
    EXPECT_EQ(Velk_StkInputText(5, "1"), VELK_E_BAD_ARGUMENT);
    // StkInputText refuses a first argument of 5 and a null text; SetStkMenuBack refuses 2.
    EXPECT_EQ(Velk_StkInputText(0, nullptr), VELK_E_BAD_ARGUMENT);
    EXPECT_EQ(Velk_SetStkMenuBack(2), VELK_E_BAD_ARGUMENT);
}

TEST_F(VelkdevServices, UssdNeedsTheNetwork) {
    velk_sim::SetCoverage(false);
    Settle();
    EXPECT_NE(Velk_SendUssdRequest("*100#", 5), VELK_OK);
    // Without coverage a request fails, and the simulator cannot push a network-side notification
    // either.
    EXPECT_FALSE(velk_sim::UssdNotify("Hello"));
    velk_sim::SetCoverage(true);
    Settle();
    EXPECT_EQ(Velk_SendUssdRequest("*100#", 5), VELK_OK);
}

TEST_F(VelkdevServices, AnswerIsSentWithItsRecordTerminated) {
    const std::string data(400, 'x');
    ASSERT_TRUE(velk_sim::UssdRespond(1, 0x0F, data));
    Settle();
    ASSERT_EQ(services_.answers.size(), 1u);
    const _VELK_USSD_RESPONSE& r = services_.answers[0];
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(r.coding, 0x0Fu);
    // The 400-character answer arrives cut to 351 characters. strnlen bounded by sizeof finds the
    // terminator inside the array.
    EXPECT_EQ(strnlen(r.data, sizeof r.data), 351u);
    // Status 1 leaves the dialogue open.
    EXPECT_TRUE(velk_sim::UssdDialogueOpen());
}

TEST_F(VelkdevServices, CancelDropsTheAnswerOnItsWay) {
    // Held events keep the answer queued, so the cancel arrives while the answer is still on its
    // way. After release the answer must be dropped, and exactly one cancel must reach the
    // simulator.
    velk_sim::HoldEvents(true);
    ASSERT_EQ(Velk_SendUssdRequest("*123#", 5), VELK_OK);
    ASSERT_EQ(Velk_SendUssdCancel(), VELK_OK);
    velk_sim::HoldEvents(false);
    Settle();
    EXPECT_TRUE(services_.answers.empty());
    EXPECT_EQ(velk_sim::UssdCancels(), 1);
}

TEST_F(VelkdevServices, ToolkitRecordsArriveAsHeapCopies) {
    ASSERT_EQ(Velk_SetStkMainMenu(), VELK_OK);
    ASSERT_EQ(Velk_SelectStkMainMenu(1), VELK_OK);
    ASSERT_TRUE(velk_sim::StkSendRecord(VELK_MSG_STK_3231, {}));
    Settle();
    ASSERT_EQ(services_.stk.size(), 3u);
    EXPECT_EQ(services_.stk[0].first, VELK_MSG_STK_MAIN_MENU);
    EXPECT_EQ(services_.stk[0].second.count, 4u);
    EXPECT_STREQ(services_.stk[0].second.title, "Linkora SIM");
    EXPECT_EQ(services_.stk[0].second.ids[3], 4u);
    EXPECT_EQ(services_.stk[1].first, VELK_MSG_STK_SUB_MENU);
    EXPECT_STREQ(services_.stk[1].second.items[2], "Daily news");
    EXPECT_EQ(services_.stk[1].second.ids[2], 13u);
    EXPECT_EQ(services_.stk[2].first, VELK_MSG_STK_3231);
    // The third message, 3231, arrives without a record, so its lParam is null.
    EXPECT_EQ(services_.hadRecord, (std::vector<bool>{true, true, false}));
}

TEST_F(VelkdevServices, AnswersOfTheWrongKindAreRefused) {
    ASSERT_EQ(Velk_SelectStkMainMenu(2), VELK_OK);
    ASSERT_EQ(Velk_SelectStkSubMenu(22), VELK_OK);   // top up: digits
    Settle();
    EXPECT_EQ(Velk_StkInputText(0, "abc"), VELK_E_NOT_ALLOWED);
    EXPECT_EQ(Velk_StkInputText(2, "123456789012"), VELK_OK);
    // The prompt accepts one answer. Repeating the same text is refused because it has been
    // answered already.
    EXPECT_EQ(Velk_StkInputText(2, "123456789012"), VELK_E_NOT_ALLOWED);   // answered already
}

// A plain TEST without the fixture, so the library is never started.
TEST(VelkdevServicesStopped, CallsBeforeStartAnswerNotStarted) {
    EXPECT_EQ(Velk_SendUssdRequest("*100#", 5), VELK_E_NOT_STARTED);
    EXPECT_EQ(Velk_SetStkMainMenu(), VELK_E_NOT_STARTED);
}

}  // namespace
