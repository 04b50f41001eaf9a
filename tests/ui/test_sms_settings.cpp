// The SMS settings page: what the card gives at state 12, Apply in and out
// of state 12, and the configuration record the card receives.
#include <QComboBox>
#include <QRadioButton>
#include <cstring>
#include <memory>

#include "core/allsettings.h"
#include "sms/set_msgform.h"
#include "tests/fixture/ui_fixture.h"
#include "velkdev/sim/control_sms.h"
#include "widgets/imagebutton.h"
#include "widgets/validatededit.h"

namespace {

// Each test gets a fresh settings page on a started core. TearDown frees the page before the UI
// fixture and the simulator scenario are reset.
class SmsSettings : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        StartCore();
        velk_sim::Flush();
        page_ = std::make_unique<TSet_msgform>(nullptr);
    }
    void TearDown() override {
        page_.reset();
        UiFixture::TearDown();
        velk_sim::ResetScenario();
    }
    std::unique_ptr<TSet_msgform> page_;
};

// In state 11 the centre edit and the store combo are disabled, and state 12 enables them.
// Entering 12 also reads the centre number from the card into the settings record.
TEST_F(SmsSettings, CardInputsAreUsableOnlyWhenReady) {
    page_->DeviceStateChanged(11);
    EXPECT_FALSE(page_->Edit_MSGCen->isEnabled());
    EXPECT_FALSE(page_->Combo_SMSStore->isEnabled());
    page_->DeviceStateChanged(12);
    EXPECT_TRUE(page_->Edit_MSGCen->isEnabled());
    EXPECT_TRUE(page_->Combo_SMSStore->isEnabled());
    EXPECT_STREQ(AllSettingsRecord().smsCentre, "+8613800100500") << "read from the card";
}

TEST_F(SmsSettings, ACardAtLocation0IsSetTo1) {
    // The starting value of 9 makes the next assert prove that the call wrote 0.
    std::uint32_t location = 9;
    ASSERT_EQ(Velk_GetSmsSaveLocation(&location), 0);
    ASSERT_EQ(location, 0u);
    // The record says '2' beforehand, so the '1' afterwards comes from the page and not from the
    // record.
    AllSettingsRecord().smsStore = '2';
    page_->DeviceStateChanged(12);
    EXPECT_EQ(AllSettingsRecord().smsStore, '1');
    ASSERT_EQ(Velk_GetSmsSaveLocation(&location), 0);
    EXPECT_EQ(location, 1u);
    EXPECT_EQ(velk_sim::GetSmsConfig().store, '1');
}

// Apply in state 7 stores only validity and report, shows text 3033, and leaves the record's
// centre as it was. The configuration is still sent to the card, built from the record: validity
// index 2 is sent as the character '2', report position 0 is sent as statusReport 1, and the
// centre is the stored "+1000". Apply is disabled afterwards.
TEST_F(SmsSettings, ApplyOutsideStateTwelveStoresValidityAndReportOnlyAndStillSends) {
    page_->DeviceStateChanged(7);
    std::strcpy(AllSettingsRecord().smsCentre, "+1000");
    page_->show();
    page_->Edit_MSGCen->setText(QStringLiteral("+2000"));
    page_->ComboBox_MSGTime->setCurrentIndex(2);
    page_->RadioItems[0]->setChecked(true);
    page_->ApplyButtonClick();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Text(3033));
    EXPECT_STREQ(AllSettingsRecord().smsCentre, "+1000") << "the card-bound number is not touched";
    EXPECT_STREQ(AllSettingsRecord().smsValidity, "2");
    EXPECT_STREQ(AllSettingsRecord().smsReport, "0");
    const _VELK_SMS_CONFIG c = velk_sim::GetSmsConfig();
    EXPECT_EQ(c.validity, '2') << "the character, not the value 2";
    EXPECT_EQ(c.statusReport, 1) << "report position 0 asks for reports";
    EXPECT_STREQ(c.centre, "+1000");
    EXPECT_FALSE(page_->ApplyButton->isEnabled());
}

// In state 12, Apply sets the typed centre on the card and in the record. Store index 1 is saved
// as '2', and report position 1 is sent as statusReport 0.
TEST_F(SmsSettings, ApplyInStateTwelveSetsTheCentreAndLocationOnTheCard) {
    page_->DeviceStateChanged(12);
    page_->show();
    page_->Edit_MSGCen->setText(QStringLiteral("+8613900000000"));
    page_->Combo_SMSStore->setCurrentIndex(1);
    page_->RadioItems[1]->setChecked(true);
    page_->ApplyButtonClick();
    EXPECT_EQ(velk_sim::SmsCenter(), "+8613900000000");
    EXPECT_EQ(AllSettingsRecord().smsStore, '2');
    EXPECT_STREQ(AllSettingsRecord().smsCentre, "+8613900000000");
    EXPECT_EQ(velk_sim::GetSmsConfig().statusReport, 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Text(3033));
}

// When the card refuses the centre once, the record keeps its old number and only text 3145 is
// shown, with no 3033. The configuration, with the old centre, is sent anyway.
TEST_F(SmsSettings, ARefusedCentreIsToldAndKeepsTheStoredNumber) {
    page_->DeviceStateChanged(12);
    page_->show();
    velk_sim::FailNext("Velk_SetSmsCenter", 1);
    const std::string before = AllSettingsRecord().smsCentre;
    page_->Edit_MSGCen->setText(QStringLiteral("+123"));
    page_->ApplyButtonClick();
    EXPECT_EQ(AllSettingsRecord().smsCentre, before);
    ASSERT_EQ(boxes_.size(), 1u) << "no 'saved' box when something was refused";
    EXPECT_EQ(boxes_[0].text, Text(3145));
    EXPECT_STREQ(velk_sim::GetSmsConfig().centre, before.c_str()) << "the configuration goes all the same";
}

// The edit keeps its last accepted text when a letter is added, so "+86a" leaves "+86".
TEST_F(SmsSettings, TheCentreTakesOnlyDialledCharacters) {
    page_->DeviceStateChanged(12);
    page_->show();
    page_->Edit_MSGCen->setText(QStringLiteral("+86"));
    page_->Edit_MSGCen->setText(QStringLiteral("+86a"));
    EXPECT_EQ(page_->Edit_MSGCen->text(), QStringLiteral("+86"));
}

}  // namespace
