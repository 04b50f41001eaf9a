// The network family on the simulated network: automatic selection by mode
// and band, the search and its room, manual choices of every kind of
// operator, argument checks, and the caller-identity setting.
#include <cstring>
#include <vector>

#include "tests/core/test_velkdev_env.h"
#include "velkdev/sim/control_commands.h"
#include "velkdev/sim/control_network.h"

namespace {

// Fixture whose tests all begin with the network card started and Settle run, so each test reads
// the state the start settled into, not one still in progress.
class VelkdevNetwork : public VelkdevEnv {
protected:
    void SetUp() override {
        VelkdevEnv::SetUp();
        // An ASSERT here ends the test before its body runs, so no test works on a card that did
        // not start.
        ASSERT_EQ(Velk_NetcardStart(), 0);
        Settle();
    }
    // Passes room both as the buffer's size and as the in/out count; the count comes back as every
    // row found, which can exceed room (seven found with room 3 below), while rows past what was
    // written stay value-initialised.
    std::vector<_VELK_OPERATOR_RECORD> Search(std::uint32_t room, std::uint32_t* count) {
        std::vector<_VELK_OPERATOR_RECORD> rows(room);
        // The call takes the address of a pointer, so the buffer's data pointer has to be held in
        // a named variable first.
        _VELK_OPERATOR_RECORD* p = rows.data();
        *count = room;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_EQ(Velk_GetOperaterList(&p, count), 0);
        return rows;
    }
    // Settles before reading, so the parameters reflect a mode or operator change made just before
    // the call.
    _VELK_ZDON_PARA Shown() {
        Settle();
        _VELK_ZDON_PARA z{};
        EXPECT_EQ(Velk_GetZdonPara(&z), 0);
        return z;
    }
};

TEST_F(VelkdevNetwork, AutomaticSelectionFollowsModeAndBand) {
    struct Case {
        std::uint8_t band, mode;
        const char *plmn, *type, *roaming;
    } cases[] = {
        {0, VELK_SELECT_AUTO, "00101", "UMTS", "ROAM_OFF"},
        {0, VELK_SELECT_AUTO_2G, "00101", "GSM", "ROAM_OFF"},
        {0, VELK_SELECT_AUTO_3G, "00101", "UMTS", "ROAM_OFF"},
        // The home network is not heard on the alternative band: a partner, roaming.
        {1, VELK_SELECT_AUTO, "00102", "UMTS", "ROAM_ON"},
    };
    std::vector<velk_sim::SimOperator> ops = velk_sim::Operators();
    // Setting bands to 1 keeps the home operator 00101 off band 1, so the last case must fall back
    // to the partner 00102 and roam.
    ops[0].bands = 1;
    velk_sim::SetOperators(ops);
    for (const Case& c : cases) {
        // The band is set before the mode in every round, so each automatic selection runs on the
        // band the case names.
        ASSERT_EQ(Velk_SetNetworkSelectMode_Varenta(c.band), 0);
        ASSERT_EQ(Velk_SetNetworkSelectMode(c.mode), 0);
        const _VELK_ZDON_PARA z = Shown();
        // Streaming band and mode into the failure message identifies which case went wrong.
        EXPECT_STREQ(z.plmn, c.plmn) << int(c.band) << "/" << int(c.mode);
        EXPECT_STREQ(z.networkType, c.type);
        EXPECT_STREQ(z.roaming, c.roaming);
        // Both outputs start at 9, a value no case expects, so a getter that writes nothing fails
        // the checks.
        std::uint8_t mode = 9, band = 9;
        ASSERT_EQ(Velk_GetNetworkSelectMode(&mode), 0);
        ASSERT_EQ(Velk_GetBandSelectMode(&band), 0);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(band, c.band);
    }
}

TEST_F(VelkdevNetwork, NoAllowedNetworkMeansNoService) {
    // The forbidden operator offers only "2" (3G, going by the tool test's "3G,2G" becoming
    // {"2","0"}) and the partner only "0", so under 3G-only selection no operator is usable.
    velk_sim::SetOperators({{"00104", "Redline Networks", "Redline", velk_sim::OperatorKind::Forbidden, {"2"}, 3},
                            {"00103", "Bluefield Wireless", "Bluefield", velk_sim::OperatorKind::Partner, {"0"}, 3}});
    ASSERT_EQ(Velk_SetNetworkSelectMode(VELK_SELECT_AUTO_3G), 0);
    Settle();
    _VELK_NETWORK_PARA n{};
    ASSERT_EQ(Velk_GetNetworkPara(&n), 0);
    EXPECT_EQ(n.registered, 0) << "no 3G network may be used";
    ASSERT_EQ(Velk_SetNetworkSelectMode(VELK_SELECT_AUTO), 0);
    // Once any technology is allowed, the partner on 2G is chosen even though a forbidden operator
    // is also in reach.
    EXPECT_STREQ(Shown().plmn, "00103");
}

TEST_F(VelkdevNetwork, TheSearchFillsTheRoomGivenAndCountsEveryRow) {
    std::uint32_t count = 0;
    auto rows = Search(100, &count);
    // Seven rows come back from the default simulated network.
    ASSERT_EQ(count, 7u);
    EXPECT_EQ(rows[0].state, VELK_OPERATOR_CURRENT);
    EXPECT_STREQ(rows[0].numeric, "00101");
    EXPECT_STREQ(rows[0].accessTech, "2");
    EXPECT_STREQ(rows[0].longName, "Linkora Mobile");
    EXPECT_EQ(rows[5].state, VELK_OPERATOR_FORBIDDEN);
    EXPECT_EQ(rows[6].state, VELK_OPERATOR_UNKNOWN);
    // With room for three, only three rows can be written, yet the count still reports all seven.
    rows = Search(3, &count);
    EXPECT_EQ(count, 7u) << "every row found is counted";
    // Each of the two Search calls so far ran its own search.
    EXPECT_EQ(velk_sim::GetNetwork().searches, 2);
    // The search mode 4 begins is the one the next read waits for: no second search.
    ASSERT_EQ(Velk_SetNetworkSelectMode(VELK_SELECT_SEARCH), 0);
    Settle();
    Search(100, &count);
    EXPECT_EQ(velk_sim::GetNetwork().searches, 3);

    // The pointer handed in is null, while the address of the pointer is valid.
    _VELK_OPERATOR_RECORD* none = nullptr;
    std::uint32_t n = 5;
    EXPECT_EQ(Velk_GetOperaterList(&none, &n), VELK_E_BAD_ARGUMENT);
    EXPECT_EQ(Velk_GetOperaterList(nullptr, &n), VELK_E_BAD_ARGUMENT);
    // The offline check is reached only with valid arguments and room for five rows, so
    // VELK_E_OFFLINE is not masked by an argument error.
    ASSERT_EQ(Velk_SetOperationMode(VELK_MODE_OFFLINE), 0);
    std::vector<_VELK_OPERATOR_RECORD> room(5);
    _VELK_OPERATOR_RECORD* p = room.data();
    EXPECT_EQ(Velk_GetOperaterList(&p, &n), VELK_E_OFFLINE);
}

TEST_F(VelkdevNetwork, ManualChoices) {
    struct Case {
        const char* numeric;
        std::uint32_t tech;
        VELK_RESULT result;
        const char* shownPlmn;
    } cases[] = {
        {"00102", 2, VELK_OK, "00102"},               // a partner on 3G
        {"00104", 2, VELK_E_NOT_ALLOWED, "00102"},    // forbidden
        {"00105", 0, VELK_E_FAILED, "00102"},         // state unknown
        {"00103", 2, VELK_E_FAILED, "00102"},         // no 3G there
        {"00106", 2, VELK_E_FAILED, "00102"},         // not heard on this band
        {"99999", 0, VELK_E_FAILED, "00102"},         // not in reach
        {"00103", 0, VELK_OK, "00103"},
    };
    for (const Case& c : cases) {
        // The first field is 1, the only value accepted (see wrong below). The numeric code is
        // copied in afterwards, because an array member cannot be initialised from a const char
        // pointer.
        _VELK_OPERATOR_CHOICE choice{1, 2, {}, c.tech};
        std::strcpy(choice.numeric, c.numeric);
        EXPECT_EQ(Velk_SetOperator(&choice), c.result) << c.numeric;
        // After each refused choice, registration stays on the last accepted operator, 00102; only
        // the final case moves it, to 00103.
        EXPECT_STREQ(Shown().plmn, c.shownPlmn) << c.numeric;
    }
    std::uint8_t mode = 9;
    ASSERT_EQ(Velk_GetNetworkSelectMode(&mode), 0);
    EXPECT_EQ(mode, VELK_SELECT_MANUAL);
    // GSM, because the last accepted choice asked for technology 0 on 00103.
    EXPECT_STREQ(Shown().networkType, "GSM");
    _VELK_OPERATOR_CHOICE wrong{2, 2, "00101", 0};
    EXPECT_EQ(Velk_SetOperator(&wrong), VELK_E_BAD_ARGUMENT) << "mode 1 only";
    // An empty numeric code is refused even though the first field is valid.
    _VELK_OPERATOR_CHOICE empty{1, 2, "", 0};
    EXPECT_EQ(Velk_SetOperator(&empty), VELK_E_BAD_ARGUMENT);
    EXPECT_EQ(Velk_SetOperator(nullptr), VELK_E_BAD_ARGUMENT);
}

TEST_F(VelkdevNetwork, ArgumentsOutsideTheCodesAreRefused) {
    // Codes 0, 3, 6 and 255 are refused.
    for (std::uint8_t mode : {0, 3, 6, 255}) EXPECT_EQ(Velk_SetNetworkSelectMode(mode), VELK_E_BAD_ARGUMENT) << int(mode);
    // Only bands 0 and 1 appear elsewhere; band 2 is refused.
    EXPECT_EQ(Velk_SetNetworkSelectMode_Varenta(2), VELK_E_BAD_ARGUMENT);
    EXPECT_EQ(Velk_GetNetworkSelectMode(nullptr), VELK_E_BAD_ARGUMENT);
    EXPECT_EQ(Velk_GetBandSelectMode(nullptr), VELK_E_BAD_ARGUMENT);
    EXPECT_EQ(Velk_CallerModeSetCmd(2), VELK_E_BAD_ARGUMENT);
    // Once the card is removed, valid arguments are answered with VELK_E_NO_CARD rather than being
    // carried out.
    velk_sim::RemoveCard();
    EXPECT_EQ(Velk_SetNetworkSelectMode(VELK_SELECT_AUTO), VELK_E_NO_CARD);
    EXPECT_EQ(Velk_CallerModeSetCmd(1), VELK_E_NO_CARD);
}

TEST_F(VelkdevNetwork, TheCallerIdentityChoiceIsKept) {
    ASSERT_EQ(Velk_CallerModeSetCmd(1), 0);
    ASSERT_EQ(Velk_CallerModeSetCmd(0), 0);
    // Every setting is recorded in call order, and the tool reports the last one along with how
    // many were given.
    EXPECT_EQ(velk_sim::CallerModesSet(), (std::vector<std::uint8_t>{1, 0}));
    EXPECT_EQ(velk_sim::RunCommand({"caller-id"}).text, "caller identity off (2 times told)");
}

TEST_F(VelkdevNetwork, TheToolShapesTheNetwork) {
    // The arguments are numeric code, name, kind, technologies and band.
    EXPECT_TRUE(velk_sim::RunCommand({"network-add", "00199", "Harbour", "forbidden", "3G,2G", "1"}).ok);
    EXPECT_FALSE(velk_sim::RunCommand({"network-add", "00x", "Bad", "home"}).ok);
    EXPECT_FALSE(velk_sim::RunCommand({"network-add", "00198", "Bad", "home", "4G"}).ok);
    EXPECT_TRUE(velk_sim::RunCommand({"network-remove", "00105"}).ok);
    // A second removal of the same code fails, since the operator is already gone.
    EXPECT_FALSE(velk_sim::RunCommand({"network-remove", "00105"}).ok);
    const auto ops = velk_sim::Operators();
    // One operator added and one removed leaves six, the same number as the reset list below.
    ASSERT_EQ(ops.size(), 6u);
    EXPECT_EQ(ops.back().numeric, "00199");
    EXPECT_EQ(ops.back().kind, velk_sim::OperatorKind::Forbidden);
    // "3G,2G" is stored as {"2","0"}, in the order given.
    EXPECT_EQ(ops.back().techs, (std::vector<std::string>{"2", "0"}));
    // The band given as "1" is stored as bands value 2, and the list prints it back as "band 1".
    EXPECT_EQ(ops.back().bands, 2);
    const std::string list = velk_sim::RunCommand({"network-list"}).text;
    EXPECT_NE(list.find("00199 Harbour (forbidden; 3G 2G; band 1)"), std::string::npos) << list;
    EXPECT_TRUE(velk_sim::RunCommand({"network-reset"}).ok);
    // The reset brings back the default list, with 00105 at index 4 again.
    EXPECT_EQ(velk_sim::Operators().size(), 6u);
    EXPECT_EQ(velk_sim::Operators()[4].numeric, "00105");
}

}  // namespace
