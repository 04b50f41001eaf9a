// The caller-identity choice reaches the card at every transition to the
// ready state, with the value stored then, and the page changes it.
#include <memory>

#include "core/allsettings.h"
#include "services/set_ss.h"
#include "tests/ui/test_mainform_fixture.h"
#include "velkdev/sim/control_network.h"
#include "widgets/imagebutton.h"
#include "widgets/radiogroup.h"

namespace {

// Tests on the main-window fixture that the simulated card is sent the stored caller-identity
// value each time the device state enters 12, and that the settings page stores a new choice and
// sends it. velk_sim::CallerModesSet records every value sent, in order, so each expectation
// checks the whole history. The fixture owns one settings page per test and destroys it before the
// base fixture's teardown runs.
class CallerIdentity : public MainformTest {
protected:
    void TearDown() override {
        page_.reset();
        MainformTest::TearDown();
    }
    std::unique_ptr<TSet_SS> page_ = std::make_unique<TSet_SS>(nullptr);
};

TEST_F(CallerIdentity, EveryTransitionToReadyGivesTheStoredChoice) {
    Start();
    ASSERT_EQ(form_->GetDeviceState(), 12);
    EXPECT_EQ(velk_sim::CallerModesSet(), std::vector<std::uint8_t>{0}) << "no settings file: off";
    // Posting 12 while already at 12 adds no value, so the value is sent when the state is
    // entered, not on each report of it.
    PostState(12);
    EXPECT_EQ(velk_sim::CallerModesSet().size(), 1u) << "ready again without leaving: no transition";

    // Changing the stored record sends nothing by itself; the new 1 appears only after going
    // offline and back online re-enters 12.
    AllSettingsRecord().callerIdentity = 1;
    form_->Menu_OfflineClick();
    Pump();
    ASSERT_NE(form_->GetDeviceState(), 12);
    form_->Menu_OnlineClick();
    Pump();
    ASSERT_EQ(form_->GetDeviceState(), 12);
    EXPECT_EQ(velk_sim::CallerModesSet(), (std::vector<std::uint8_t>{0, 1}));

    // Removing and reinserting the card leaves and re-enters 12 with no menu action, and the same
    // stored 1 is sent again.
    velk_sim::RemoveCard();
    Pump();
    velk_sim::InsertCard();
    Pump();
    ASSERT_EQ(form_->GetDeviceState(), 12);
    EXPECT_EQ(velk_sim::CallerModesSet(), (std::vector<std::uint8_t>{0, 1, 1})) << "the card came back: told again";
}

TEST_F(CallerIdentity, ThePageStoresTheChoiceAndTellsAReadyCard) {
    Start();
    page_->show();
    EXPECT_EQ(page_->RadioGroup_CallerId->ItemIndex(), 1) << "off";
    EXPECT_FALSE(page_->ApplyButton->isEnabled());
    // The radio index and the stored value run opposite ways: index 1 is off, which is stored as
    // 0, and index 0 is stored as 1.
    page_->RadioGroup_CallerId->SetItemIndex(0);
    EXPECT_TRUE(page_->ApplyButton->isEnabled());
    page_->ApplyButtonClick();
    EXPECT_EQ(AllSettingsRecord().callerIdentity, 1);
    EXPECT_EQ(velk_sim::CallerModesSet().back(), 1);
    EXPECT_EQ(boxes_.back().text, Text(3033));
    // Clearing the in-memory record and reloading shows the 1 came from the settings file.
    AllSettingsRecord() = AllSettings{};
    ASSERT_EQ(LoadAllSettings(), 0);
    EXPECT_EQ(AllSettingsRecord().callerIdentity, 1) << "written to the settings file";
}

}  // namespace
