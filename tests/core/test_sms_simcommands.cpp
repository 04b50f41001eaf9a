// The words of the linkora-sim tool on the running simulated card: what a
// person types reaches the card, and nonsense is refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base.h"
#include "tests/fixture/core_fixture.h"
#include "velkdev/sim/control_commands.h"
#include "velkdev/sim/control_sms.h"
#include "velkdev/sim/control_voice.h"

namespace {

using velk_sim::RunCommand;
using Words = std::vector<std::string>;

class SimCommands : public CoreFixture {
protected:
    // Flush handles the card's start-up events so the commands start from a quiet card.
    void SetUp() override {
        CoreFixture::SetUp();
        StartCore();
        velk_sim::Flush();
    }
    void TearDown() override {
        // The scenario is reset after the fixture teardown so capacities, rules and calls set by
        // commands do not reach the next test.
        CoreFixture::TearDown();
        velk_sim::ResetScenario();
    }
};

TEST_F(SimCommands, DeliverStoresPlainAndConcatenatedMessagesOnTheSim) {
    // One plain message plus three parts make four stored messages in storage 0. The order 3,1,2
    // stores part 3 first, so stored[1] is part 3 of 3 and shares its reference with stored[2].
    // With "--store pc" the message lands in storage 2 instead.
    ASSERT_TRUE(RunCommand({"deliver", "13800138000", "Hello"}).ok);
    const auto r = RunCommand({"deliver", "13900000002", "abcdefghi", "--parts", "3", "--order", "3,1,2"});
    ASSERT_TRUE(r.ok) << r.text;
    const auto stored = velk_sim::StoredMessages(0);
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_STREQ(stored[0].sender, "13800138000");
    EXPECT_EQ(stored[1].partNumber, 3) << "delivered in the order given";
    EXPECT_EQ(stored[1].total, 3);
    EXPECT_EQ(stored[1].reference, stored[2].reference);
    ASSERT_TRUE(RunCommand({"deliver", "10086", "pc copy", "--store", "pc"}).ok);
    EXPECT_EQ(velk_sim::StoredMessages(2).size(), 1u);
}

TEST_F(SimCommands, NonsenseIsRefusedWithAReason) {
    const Words bad[] = {
        {},
        {"bogus"},
        {"deliver", "10086"},
        {"deliver", "", "text"},
        {"deliver", "10086", "t", "--parts", "0"},
        {"deliver", "10086", "t", "--parts", "2", "--order", "1,x"},
        {"deliver", "10086", "t", "--store", "moon"},
        {"deliver", "10086", "t", "--whatever"},
        {"signal", "32"},
        {"signal", "-1"},
        {"coverage", "maybe"},
        {"pin", "on", "12"},
        {"capacity", "pc", "5"},
        {"network", "explode", "10086"},
        {"ring", "1", "2"},
        {"release", "9"},
        {"release"},
        {"answer-elsewhere"},
        {"stop-ringing", "now"},
    };
    // Every malformed command, including an empty word list, must fail with a nonempty reason, and
    // none may store a message.
    for (const Words& w : bad) {
        const auto r = RunCommand(w);
        EXPECT_FALSE(r.ok) << (w.empty() ? std::string("(nothing)") : w[0]);
        EXPECT_FALSE(r.text.empty());
    }
    EXPECT_TRUE(velk_sim::StoredMessages(0).empty());
}

TEST_F(SimCommands, CardNetworkAndStoreCommandsReachTheCard) {
    // A SIM capacity of one makes the second delivery fail. The signal reading needs the card
    // started and flushed, then reads back as 9. After "remove", Velk_GetCsq returns
    // VELK_E_NO_CARD.
    ASSERT_TRUE(RunCommand({"capacity", "sim", "1"}).ok);
    ASSERT_TRUE(RunCommand({"deliver", "1", "first"}).ok);
    EXPECT_FALSE(RunCommand({"deliver", "1", "second"}).ok) << "the SIM is full";
    ASSERT_TRUE(RunCommand({"network", "refuse", "10086"}).ok);
    ASSERT_EQ(Velk_NetcardStart(), 0);  // a reading needs the network
    velk_sim::Flush();
    ASSERT_TRUE(RunCommand({"signal", "9"}).ok);
    std::uint32_t csq = 0;
    ASSERT_EQ(Velk_GetCsq(&csq), 0);
    EXPECT_EQ(csq, 9u);
    ASSERT_TRUE(RunCommand({"pin", "on"}).ok);
    EXPECT_TRUE(velk_sim::GetPinCounters().pinEnabled);
    ASSERT_TRUE(RunCommand({"remove"}).ok);
    EXPECT_EQ(Velk_GetCsq(&csq), VELK_E_NO_CARD);
}

TEST_F(SimCommands, CallCommandsPlayTheFarEnd) {
    // Each Flush lets the card's call events land before Calls is checked. The call is released by
    // the id the card gave it, and a ring with no number is also accepted.
    ASSERT_EQ(Velk_NetcardStart(), 0);
    velk_sim::Flush();
    auto r = RunCommand({"ring", "13800138000"});
    ASSERT_TRUE(r.ok) << r.text;
    ASSERT_EQ(velk_sim::Calls().size(), 1u);
    EXPECT_EQ(velk_sim::Calls()[0].number, "13800138000");
    EXPECT_FALSE(RunCommand({"ring", "10086"}).ok) << "one call rings at a time";
    ASSERT_TRUE(RunCommand({"answer-elsewhere"}).ok);
    velk_sim::Flush();
    ASSERT_EQ(velk_sim::Calls().size(), 1u);
    EXPECT_FALSE(velk_sim::Calls()[0].status == 4) << "no longer ringing once answered elsewhere";
    r = RunCommand({"release", std::to_string(velk_sim::Calls()[0].id)});
    ASSERT_TRUE(r.ok) << r.text;
    velk_sim::Flush();
    EXPECT_TRUE(velk_sim::Calls().empty());
    ASSERT_TRUE(RunCommand({"ring"}).ok) << "a withheld number rings too";
    ASSERT_TRUE(RunCommand({"stop-ringing"}).ok);
    velk_sim::Flush();
    EXPECT_TRUE(velk_sim::Calls().empty());
}

}  // namespace
