// The USSD object on the simulated operator: allowed first strings, request
// results, the state and busy messages, and the decoding of every answer
// status and coding scheme, bounded inside the record.
#include <QCoreApplication>
#include <cstring>
#include <string>
#include <vector>

#include "core/base.h"
#include "core/bl.h"
#include "core/messages.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "services/domain/tbl_ussd.h"
#include "tests/fixture/core_fixture.h"
#include "velkdev/sim/control.h"
#include "velkdev/sim/control_ussd.h"

namespace {

// Stands in for the main window: records the USSD messages and copies
// each answer as the main window does.
class Recorder : public MessageTarget {
public:
    LRESULT WndProc(UINT msg, WPARAM w, LPARAM l) override {
        // The card's other messages carry heap texts this window must free.
        if (msg == UM_NET_TYPE || msg == UM_CALL_INCOMING) delete[] reinterpret_cast<char*>(l);
        if (msg == UM_USSD_DONE) ++done;
        if (msg == UM_USSD_BUSY) busy.push_back(static_cast<int>(w));
        if (msg == UM_USSD_RESPONSE) {
            _VELK_USSD_RESPONSE r;
            std::memcpy(&r, reinterpret_cast<const void*>(l), sizeof r);
            answers.push_back(r);
            return 255;
        }
        return 0;
    }
    void Clear() {
        done = 0;
        busy.clear();
        answers.clear();
    }
    int done = 0;
    std::vector<int> busy;
    std::vector<_VELK_USSD_RESPONSE> answers;
};

std::string text(unsigned id) { return codepage::FromQString(GetString(id)).toStdString(); }

class UssdDomain : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        StartCore();
        BL_RegisterWindow(rec_.Handle(), 0);
        ASSERT_EQ(Velk_NetcardStart(), 0);
        Deliver();
        BL_UssdFinish(1);
        Deliver();
        rec_.Clear();
    }
    void TearDown() override {
        velk_sim::ClearFailures();
        CoreFixture::TearDown();
    }
    // Decodes r as the USSD window does.
    std::string Decode(const _VELK_USSD_RESPONSE& r) {
        auto* copy = new std::uint8_t[sizeof r];
        std::memcpy(copy, &r, sizeof r);
        char out[kUssdAnswerSize] = {};
        BL_UssdDecodeResponse(copy, out);
        EXPECT_LT(strnlen(out, sizeof out), sizeof out);
        return out;
    }
    // Sends s and decodes the operator's answer.
    std::string Ask(const char* s) {
        EXPECT_EQ(BL_UssdRequest(s, static_cast<int>(std::strlen(s))), USSD_SENT) << s;
        Deliver();
        if (rec_.answers.empty()) return "(no answer)";
        const _VELK_USSD_RESPONSE r = rec_.answers.back();
        rec_.answers.clear();
        const std::string shown = Decode(r);
        Deliver();   // the messages the answer posted
        return shown;
    }
    static _VELK_USSD_RESPONSE Answer(std::uint32_t status, std::uint32_t coding, const char* data) {
        _VELK_USSD_RESPONSE r{};
        r.status = status;
        r.coding = coding;
        std::strncpy(r.data, data, sizeof r.data - 1);
        return r;
    }
    Recorder rec_;
};

TEST(UssdFirstStrings, OnlyTheWhitelistedFormsMayStartADialogue) {
    const struct {
        const char* s;
        bool allowed;
    } cases[] = {
        {"*100#", true},    {"*123*456#", true}, {"*200#", false},   {"123", false},    {"*1**#", false},
        {"72", true},       {"79", false},       {"70", false},      {"7", true},       {"8", false},
        {"71", true},       {"78", true},        {"*1#", true},      {"*12#", true},    {"*1a#", false},
        {"*100*#", false},  {"*100**#", false},  {"*100*1#", true},  {"*100*12", false}, {"#100#", false},
        {"*10a*12#", false}, {"*100-12#", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TBL_Ussd::AllowedFirstString(c.s, static_cast<int>(std::strlen(c.s))), c.allowed) << c.s;
}

TEST_F(UssdDomain, RequestResultsByLengthWhitelistAndLibrary) {
    EXPECT_EQ(BL_UssdRequest("", 0), USSD_BAD_LENGTH);
    const std::string longest(134, '1');
    EXPECT_EQ(BL_UssdRequest(longest.c_str(), 134), USSD_BAD_LENGTH);
    EXPECT_EQ(BL_UssdRequest("*200#", 5), USSD_NOT_ALLOWED);
    EXPECT_EQ(BL_UssdGetState(), USSD_READY);
    EXPECT_FALSE(BL_UssdIsBusy());

    // The library refuses: result 3, the state stays Sending with the dialogue open.
    velk_sim::FailNext("Velk_SendUssdRequest", 1);
    EXPECT_EQ(BL_UssdRequest("*100#", 5), USSD_REFUSED);
    EXPECT_EQ(BL_UssdGetState(), USSD_SENDING);
    EXPECT_TRUE(BL_UssdIsBusy());
    Deliver();
    EXPECT_EQ(rec_.busy, std::vector<int>{1});
    // The cancel of the time-out makes it Ready and closes the dialogue.
    EXPECT_EQ(BL_UssdCancel(), 0);
    Deliver();
    EXPECT_EQ(BL_UssdGetState(), USSD_READY);
    EXPECT_EQ(rec_.busy, (std::vector<int>{1, 0}));
}

TEST_F(UssdDomain, BalanceCheckAnswersWithHeadingAndText) {
    const std::string shown = Ask("*100#");
    EXPECT_EQ(shown, text(9004) + "\n\nYour balance is 12.50 EUR, valid until 31.12.2026.");
    EXPECT_EQ(BL_UssdGetState(), USSD_ANSWERED);
    EXPECT_FALSE(BL_UssdIsBusy());
    // One dialogue opened and closed; every state change announced.
    EXPECT_EQ(rec_.busy, (std::vector<int>{1, 0}));
    EXPECT_EQ(rec_.done, 3);   // sending, waiting, answered
    EXPECT_EQ(velk_sim::UssdSent(), std::vector<std::string>{"*100#"});
}

TEST_F(UssdDomain, MenuDialogueTakesAnyReplyWhileOpen) {
    EXPECT_NE(Ask("*123#").find("1 Balance\n2 Data bundles"), std::string::npos);
    EXPECT_TRUE(BL_UssdIsBusy());
    // Inside the dialogue a single digit goes through (it would be refused first).
    EXPECT_NE(Ask("2").find("Data bundles\n1 1 GB"), std::string::npos);
    EXPECT_NE(Ask("9").find("Invalid choice."), std::string::npos);
    EXPECT_NE(Ask("2").find("5 GB booked."), std::string::npos);
    EXPECT_FALSE(BL_UssdIsBusy());
    EXPECT_EQ(BL_UssdRequest("2", 1), USSD_NOT_ALLOWED);
    EXPECT_EQ(velk_sim::UssdSent(), (std::vector<std::string>{"*123#", "2", "9", "2"}));
    EXPECT_EQ(rec_.busy, (std::vector<int>{1, 0}));
}

TEST_F(UssdDomain, EveryAnswerStatusShowsItsTextsAndSetsTheDialogue) {
    const struct {
        std::uint32_t status;
        std::string shown;
        bool open;
    } cases[] = {
        {0, text(9004) + "\n\nData", false},
        {1, text(9004) + "\n\nData", true},
        {2, text(9004) + text(9005), false},
        {3, text(9006) + "\n\nData", true},
        {4, text(9004) + text(9007), false},
        {5, text(9004) + text(9008), false},
        {6, "", true},   // an unknown status changes nothing about the dialogue
    };
    for (const auto& c : cases) {
        BL_UssdFinish(1);
        // Each case starts inside a dialogue, as after a request.
        ASSERT_EQ(Ask("*123#").empty(), false);
        EXPECT_EQ(Decode(Answer(c.status, 0x0F, "Data")), c.shown) << c.status;
        EXPECT_EQ(BL_UssdIsBusy(), c.open) << c.status;
        EXPECT_EQ(BL_UssdGetState(), USSD_ANSWERED) << c.status;
    }
}

TEST_F(UssdDomain, CodingSchemesDecideWhatDataShows) {
    const std::string heading = text(9004) + "\n\n";
    const struct {
        std::uint32_t coding;
        const char* data;
        std::string shown;   // after the heading; "-" for no data part at all
    } cases[] = {
        {0x0F, "Hello", "Hello"},        {0x00, "Hello", "Hello"},      {0x10, "ENGHello", "Hello"},
        {0x11, "enHello", "Hello"},      {0x12, "enHello", "enHello"},  {0x10, "EN", ""},
        {0x11, "", ""},                  {0x48, "00480069", "Hi"},      {0x49, "00480069", "Hi"},
        {0x5B, "00480069", "Hi"},        {0x7A, "004800", "H"},         {0x44, "00480069", "00480069"},
        {0x4C, "00480069", "00480069"},  {0x48, "0048ZZ69", ""},        {0xE0, "Hello", "-"},
        {0xF4, "Hello", "-"},            {0x20, "Hello", "Hello"},      {0x148, "00480069", "Hi"},
    };
    for (const auto& c : cases) {
        const std::string expected = std::string(c.shown) == "-" ? text(9004) : heading + c.shown;
        EXPECT_EQ(Decode(Answer(0, c.coding, c.data)), expected) << std::hex << c.coding << " " << c.data;
    }
}

TEST_F(UssdDomain, Ucs2AnswerComesInTheCodePage) {
    const std::string shown = Ask("*102#");
    const std::string expected = codepage::FromQString(QString::fromUtf8("您的余额为 12.50 元。")).toStdString();
    EXPECT_EQ(shown, text(9004) + "\n\n" + expected);
    // Network-initiated UCS-2 request: the dialogue opens.
    ASSERT_TRUE(velk_sim::UssdNetworkRequest("Antwort?", true));
    Deliver();
    ASSERT_EQ(rec_.answers.size(), 1u);
    EXPECT_EQ(rec_.answers[0].coding, 0x48u);
    EXPECT_EQ(Decode(rec_.answers[0]), text(9004) + "\n\nAntwort?");
    EXPECT_TRUE(BL_UssdIsBusy());
}

TEST_F(UssdDomain, AnswerIsReadInsideItsRecordAndCutToTheBuffer) {
    // No terminator anywhere in the data: the read stops at the field's end.
    _VELK_USSD_RESPONSE r{};
    r.status = 0;
    r.coding = 0x0F;
    std::memset(r.data, 'A', sizeof r.data);
    const std::string shown = Decode(r);
    EXPECT_EQ(shown.size(), 351u);
    EXPECT_EQ(shown.substr(0, text(9004).size() + 2), text(9004) + "\n\n");
    EXPECT_EQ(shown.back(), 'A');
    // The longest UCS-2 answer: 351 hex digits, 87 units.
    std::memset(r.data, 0, sizeof r.data);
    for (int i = 0; i < 87; ++i) std::memcpy(r.data + 4 * i, "0041", 4);
    r.data[348] = '0';
    r.data[349] = '0';
    r.data[350] = '4';
    r.coding = 0x48;
    EXPECT_EQ(Decode(r), text(9004) + "\n\n" + std::string(87, 'A'));
}

TEST_F(UssdDomain, NetworkTimeOutReleaseAndNotSupported) {
    EXPECT_EQ(Ask("*199#"), text(9004) + text(9008));
    EXPECT_EQ(Ask("*155#"), text(9004) + text(9007));
    Ask("*123#");
    ASSERT_TRUE(BL_UssdIsBusy());
    ASSERT_TRUE(velk_sim::UssdRelease());
    Deliver();
    ASSERT_EQ(rec_.answers.size(), 1u);
    EXPECT_EQ(Decode(rec_.answers[0]), text(9004) + text(9005));
    EXPECT_FALSE(BL_UssdIsBusy());
}

TEST_F(UssdDomain, LeavingTheReadyStateEndsAnOpenDialogue) {
    Ask("*123#");
    ASSERT_TRUE(velk_sim::UssdDialogueOpen());
    rec_.busy.clear();
    BL_UssdFinish(0);
    Deliver();
    EXPECT_EQ(BL_UssdGetState(), USSD_UNAVAILABLE);
    EXPECT_FALSE(BL_UssdIsBusy());
    EXPECT_EQ(rec_.busy, std::vector<int>{0});
    EXPECT_EQ(velk_sim::UssdCancels(), 1);
    EXPECT_FALSE(velk_sim::UssdDialogueOpen());
    // Without a dialogue nothing is cancelled or announced.
    BL_UssdFinish(0);
    Deliver();
    EXPECT_EQ(velk_sim::UssdCancels(), 1);
    EXPECT_EQ(rec_.busy, std::vector<int>{0});
}

TEST_F(UssdDomain, RefusedCancelStillMakesItReady) {
    Ask("*123#");
    velk_sim::FailNext("Velk_SendUssdCancel", 1);
    EXPECT_EQ(BL_UssdCancel(), USSD_REFUSED);
    EXPECT_EQ(BL_UssdGetState(), USSD_READY);
    EXPECT_FALSE(BL_UssdIsBusy());
    // A cancel outside a dialogue asks nothing of the card.
    EXPECT_EQ(BL_UssdCancel(), 0);
    EXPECT_EQ(velk_sim::UssdCancels(), 0);
}

TEST_F(UssdDomain, AnswerSentWhileTheLibraryStopsIsGivenUp) {
    // Nobody handles the answer: stopping the library must not wait for it.
    ASSERT_EQ(BL_UssdRequest("*100#", 5), USSD_SENT);
    velk_sim::Flush();
    StopCore();
    QCoreApplication::processEvents();
    EXPECT_TRUE(rec_.answers.empty());
}

}  // namespace
