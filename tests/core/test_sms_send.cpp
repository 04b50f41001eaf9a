// Sending through the business layer and the simulated card's network: parts
// and the shared reference, the waits between parts, failures that stop a
// send, refusals before anything goes, and delivery reports coming back.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/allsettings.h"
#include "core/base.h"
#include "core/messages.h"
#include "core/payloads.h"
#include "core/settings_store.h"
#include "sms/domain/bl_sms.h"
#include "sms/domain/sms_limits.h"
#include "tests/fixture/core_fixture.h"
#include "velkdev/sim/control_sms.h"

namespace {

// Reports are kept as owned pointers and freed with the window. The network type text and the
// operator record are deleted at once, because a handled payload belongs to its receiver.
class ReportWindow : public MessageTarget {
public:
    LRESULT WndProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == UM_SMS_REPORT) reports.emplace_back(reinterpret_cast<SmsReportRecord*>(w));
        // The card's network news that comes with registering is not looked at.
        if (msg == UM_NET_TYPE) delete[] reinterpret_cast<char*>(l);
        if (msg == UM_OPERATOR_INFO) delete reinterpret_cast<OperatorRecord*>(l);
        return 0;
    }
    std::vector<std::unique_ptr<SmsReportRecord>> reports;
};

class SmsSend : public CoreFixture {
protected:
    // The order matters. The window is registered before the card starts so its news has a
    // receiver, and Deliver handles that news. Capacities are refreshed afterwards because
    // bodyOfParts and sending need the card's limits. The sent log and recorded waits are then
    // cleared so each test sees only its own.
    void SetUp() override {
        CoreFixture::SetUp();
        StartCore();
        BL_RegisterWindow(window_.Handle(), 0);
        ASSERT_EQ(Velk_NetcardStart(), 0);  // the card registers on the network
        Deliver();
        ASSERT_EQ(BL_base()->set->RefreshCapacities(), 0);
        velk_sim::ClearSentMessages();
        delays_.clear();
    }
    void TearDown() override {
        // The window is unregistered before the fixture is torn down, and the simulated scenario
        // is reset last so no rule or failure carries into the next test.
        BL_RegisterWindow(nullptr, 1);
        CoreFixture::TearDown();
        velk_sim::ResetScenario();
    }
    // A 7-bit body of exactly n parts (n > 1) with the card's limits.
    static std::string bodyOfParts(int n) {
        const SmsLimits l = CurrentSmsLimits();
        // The length is one more than both the single-message limit and n-1 full parts, so it fits
        // neither. The check confirms it fits in n parts. For example, with limits 160 and 153 and
        // n=2, the body is 161 characters.
        const int length = std::max(l.single7, l.part7 * (n - 1)) + 1;
        EXPECT_LE(length, l.part7 * n);
        return std::string(static_cast<std::size_t>(length), 'a');
    }
    static void askForReports() {
        // Turns on status reports in the card's SMS configuration. Without this no delivery report
        // comes back.
        _VELK_SMS_CONFIG c{};
        std::strcpy(c.centre, "+8613800100500");
        c.validity = '0';
        c.statusReport = 1;
        c.store = '1';
        ASSERT_EQ(Velk_SetSmsConfig(c), 0);
    }
    ReportWindow window_;
};

TEST_F(SmsSend, TwoPartsToThreeRecipientsShareOneReferenceAndAdvanceTheCounterThrice) {
    const std::uint32_t before = AllSettingsRecord().smsReference;
    // Every part to every recipient carries the reference read here. Parts go recipient by
    // recipient, the stored counter advances once per recipient, and there is one 2000 wait
    // between the two parts of each recipient.
    const int reference = NextSmsReference();
    int sent = -1;
    ASSERT_EQ(BL_SendSms(nullptr, 0, STORAGE_PC, bodyOfParts(2).c_str(), "10086;10010;13800138000", &sent), 0);
    EXPECT_EQ(sent, 6);
    const auto messages = velk_sim::SentMessages();
    ASSERT_EQ(messages.size(), 6u);
    const char* expected[] = {"10086", "10086", "10010", "10010", "13800138000", "13800138000"};
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::uint16_t{messages[i].reference}, reference);
        EXPECT_EQ(messages[i].total, 2);
        EXPECT_EQ(messages[i].partNumber, i % 2 + 1);
        EXPECT_EQ(std::uint32_t{messages[i].concatenated}, 1u);
        EXPECT_EQ(messages[i].coding, VELK_CODING_GSM);
        EXPECT_EQ(messages[i].storage, STORAGE_PC);
        EXPECT_STREQ(messages[i].recipient, expected[i]);
        EXPECT_NE(messages[i].sentTime[0], 0) << "sent with the time now";
    }
    EXPECT_EQ(AllSettingsRecord().smsReference, before + 3);
    EXPECT_EQ(delays_, (std::vector<int>{2000, 2000, 2000})) << "one wait between the two parts of each recipient";
}

TEST_F(SmsSend, AFailedFirstPartStopsThatRecipientAndTheSendButTheWaitsStillRun) {
    const std::uint32_t before = AllSettingsRecord().smsReference;
    // Only the very first send fails. The call returns 1 with nothing sent, yet the waits for the
    // three-part body are still recorded and the counter advances once.
    velk_sim::FailNext("Velk_SendMessage", 1);
    int sent = -1;
    EXPECT_EQ(BL_SendSms(nullptr, 0, STORAGE_PC, bodyOfParts(3).c_str(), "10086;10010", &sent), 1);
    EXPECT_EQ(sent, 0);
    EXPECT_TRUE(velk_sim::SentMessages().empty()) << "parts 2 and 3 and the second recipient are not tried";
    EXPECT_EQ(delays_, (std::vector<int>{2000, 2000}));
    EXPECT_EQ(AllSettingsRecord().smsReference, before + 1);
}

TEST_F(SmsSend, ARefusedRecipientStopsTheSendAndCountsOnlyWhatWent) {
    // The first recipient goes as a single unconcatenated message, the refused one ends the send
    // with VELK_E_FAILED, and 10000 is never tried.
    velk_sim::SetSendRule("10010", velk_sim::SendRule::Refuse);
    int sent = -1;
    EXPECT_EQ(BL_SendSms(nullptr, 0, STORAGE_PC, "hello", "10086;10010;10000", &sent), VELK_E_FAILED);
    EXPECT_EQ(sent, 1);
    const auto messages = velk_sim::SentMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_STREQ(messages[0].recipient, "10086");
    EXPECT_EQ(std::uint32_t{messages[0].concatenated}, 0u);
    EXPECT_TRUE(delays_.empty()) << "single messages are not spaced";
}

TEST_F(SmsSend, AUcs2BodyGoesAsTextInItsCoding) {
    const char body[] = "\xc4\xe3\xba\xc3";  // two Chinese characters in the code page
    int sent = 0;
    // A body the 7-bit alphabet cannot hold goes with UCS2 coding, and its code-page bytes are
    // kept as given.
    ASSERT_EQ(BL_SendSms(nullptr, 0, STORAGE_PC, body, "10086", &sent), 0);
    const auto messages = velk_sim::SentMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].coding, VELK_CODING_UCS2);
    EXPECT_STREQ(reinterpret_cast<const char*>(messages[0].body), body);
}

TEST_F(SmsSend, BadRecipientsAndBodiesAreRefusedBeforeAnythingGoes) {
    std::string tooMany;
    // 201 "10086;" entries plus a last "10086" make 202 numbers.
    for (int i = 0; i < 201; ++i) tooMany += "10086;";
    tooMany += "10086";
    struct Case {
        const char* name;
        const char* body;
        std::string recipients;
        std::uint16_t result;
    } cases[] = {
        {"no recipient", "hi", "", 1000},
        {"a letter in a number", "hi", "10086;10a10", 4207},
        {"an empty number between separators", "hi", "10086;;10010", 4207},
        {"more than 200 numbers", "hi", tooMany, 4208},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int sent = -1;
        // Each refusal happens before anything is sent and still sets sent to 0. A null recipient
        // list gives 1000 even with a null sent pointer.
        EXPECT_EQ(BL_SendSms(nullptr, 0, STORAGE_PC, c.body, c.recipients.c_str(), &sent), c.result);
        EXPECT_EQ(sent, 0);
    }
    EXPECT_EQ(BL_SendSms(nullptr, 0, STORAGE_PC, "hi", nullptr, nullptr), 1000);
    EXPECT_TRUE(velk_sim::SentMessages().empty());
}

TEST_F(SmsSend, WithoutLimitsFromTheCardNothingIsSent) {
    // All-zero field sizes for the card memory remove the text limits. After the refresh, sending
    // returns 6 and nothing goes.
    velk_sim::SetFieldSizes(STORAGE_ME, _VELK_FIELD_SIZES{});  // the text limits are the card memory's
    BL_base()->set->RefreshCapacities();
    int sent = -1;
    EXPECT_EQ(BL_SendSms(nullptr, 0, STORAGE_PC, "hi", "10086", &sent), 6);
    EXPECT_EQ(sent, 0);
    EXPECT_TRUE(velk_sim::SentMessages().empty());
}

TEST_F(SmsSend, DeliveryReportsComeBackThroughTheCallbackOncePerMessage) {
    askForReports();
    // Two recipients of a two-part body give four sends but only two reports after Deliver: status
    // 0 for 10086 and 1 for the undeliverable 10010. The report time fills 19 characters within
    // its field.
    velk_sim::SetSendRule("10010", velk_sim::SendRule::Undeliverable);
    int sent = 0;
    ASSERT_EQ(BL_SendSms(nullptr, 0, STORAGE_PC, bodyOfParts(2).c_str(), "10086;10010", &sent), 0);
    ASSERT_EQ(sent, 4);
    Deliver();
    ASSERT_EQ(window_.reports.size(), 2u) << "a concatenated message is reported once, after its last part";
    EXPECT_EQ(window_.reports[0]->status, 0);
    EXPECT_STREQ(window_.reports[0]->number, "10086");
    EXPECT_EQ(window_.reports[1]->status, 1);
    EXPECT_STREQ(window_.reports[1]->number, "10010");
    EXPECT_EQ(std::strlen(std::string(window_.reports[0]->time, sizeof window_.reports[0]->time).c_str()), 19u);
}

TEST_F(SmsSend, NoReportsUnlessTheConfigurationAsksForThem) {
    int sent = 0;
    ASSERT_EQ(BL_SendSms(nullptr, 0, STORAGE_PC, "hello", "10086", &sent), 0);
    Deliver();
    EXPECT_TRUE(window_.reports.empty());
}

TEST_F(SmsSend, WithoutNetworkTheCardRefusesToSend) {
    // Deliver lets the loss of coverage reach the core before the send is tried.
    velk_sim::SetCoverage(false);
    Deliver();
    int sent = -1;
    EXPECT_NE(BL_SendSms(nullptr, 0, STORAGE_PC, "hello", "10086", &sent), 0);
    EXPECT_EQ(sent, 0);
}

}  // namespace
