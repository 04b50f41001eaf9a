// The restore of factory settings from the settings menu: which steps run in
// which device state, what a refused step leaves, and what is shown after.
#include <QWidget>
#include <cstring>

#include "app/devicestate.h"
#include "app/windows.h"
#include "connect/connect_host.h"
#include "connect/domain/profile.h"
#include "core/allsettings.h"
#include "prefs/setmenu.h"
#include "tests/fixture/ui_fixture.h"
#include "velkdev/sim/control.h"
#include "velkdev/velkdev.h"

namespace {

// Stands in for a page or the data-connection window: counts its showings
// and the device states it is told.
class Page : public QWidget, public DeviceStateListener {
public:
    Page(QWidget* parent, const char* name) : QWidget(parent), name_(name) { windows::Register(name, this); }
    ~Page() override { windows::Unregister(name_); }
    // Every state is appended in order, so a test can check both whether the page was told and
    // exactly which states it was told.
    void DeviceStateChanged(std::uint8_t state) override { states.push_back(state); }
    int showings = 0;
    std::vector<std::uint8_t> states;

protected:
    // Each show event adds one. SetUp hides all pages first, so a count of 1 means the page was
    // brought on screen once.
    void showEvent(QShowEvent*) override { ++showings; }

private:
    const char* name_;
};

class FactoryRestore : public UiFixture {
protected:
    // Leaves settings that differ from the factory ones in every part the restore touches: network
    // mode 2, SMS store '2', card location 2, standby flag 0, validity "1", muted new-SMS sound,
    // and a default profile named "Other". Each test then checks which of these the restore put
    // back.
    void SetUp() override {
        UiFixture::SetUp();
        velk_sim::ResetScenario();
        velk_sim::SetInstantTiming(true);
        StartCore();
        ASSERT_TRUE(profiles::LoadDefault());
        ASSERT_TRUE(profiles::LoadFactory());
        ResetHost();
        // The host reads the fixture's state field on each call, so a test sets the device state
        // simply by assigning state before calling the restore. The default is 12.
        Host().DeviceState = [this] { return state; };
        panel.resize(800, 400);
        menu = new TSetMenuForm(&panel);
        sms = new Page(&panel, "TSet_msgform");
        sounds = new Page(&panel, "TSet_soundform");
        data = new Page(&panel, "TData_connectform");
        data->setWindowTitle(QStringLiteral("Data"));
        // The windows start hidden, as at start-up; the panel is on screen.
        for (QWidget* w : std::initializer_list<QWidget*>{menu, sms, sounds, data}) w->hide();
        panel.show();
        // Replaces the network step with a counter. networkTaken decides what the step reports,
        // and networkCalls shows whether the restore reached the step at all.
        menu->FactoryNetworkMode = [this] {
            ++networkCalls;
            return networkTaken;
        };
        // Loading before changing the record, then saving, puts the changed values in the file, so
        // they survive the reloads the tests do later.
        ASSERT_EQ(LoadAllSettings(), 0);
        // Settings a person changed since the program was installed.
        AllSettings& all = AllSettingsRecord();
        all.autoNetMode = 2;
        all.smsStore = '2';
        all.denyStandby = 0;
        // Copies two bytes, so "1" goes in together with its terminating zero.
        std::memcpy(all.smsValidity, "1", 2);
        all.newSms.muted = 1;
        ASSERT_EQ(SaveAllSettings(), 0);
        // The card's own location is set apart from the record's smsStore, so a test can tell the
        // device step and the record apart.
        ASSERT_EQ(Velk_SetSmsSaveLocation(2), 0);
        ProfileRecord other = profiles::FactoryProfile();
        profiles::SetField(other.name, "Other");
        profiles::SetField(other.apn, "other.apn");
        // Appending a second profile and making it the default lets currentName() show whether the
        // profile step ran.
        ASSERT_TRUE(profiles::Append(other));
        ASSERT_TRUE(profiles::SetDefault("Other"));
    }
    // The windows are deleted before the host is reset, and each Page destructor unregisters its
    // name. Because Qt removes a deleted child from its parent, the panel will not delete them a
    // second time.
    void TearDown() override {
        panel.hide();
        delete menu;
        delete sms;
        delete sounds;
        delete data;
        ResetHost();
        UiFixture::TearDown();
    }
    std::uint32_t cardLocation() {
        std::uint32_t at = 0;
        Velk_GetSmsSaveLocation(&at);
        return at;
    }
    std::string currentName() { return profiles::Field(profiles::CurrentProfile().name); }

    QWidget panel;
    TSetMenuForm* menu = nullptr;
    Page* sms = nullptr;
    Page* sounds = nullptr;
    Page* data = nullptr;
    std::uint8_t state = 12;
    bool networkTaken = true;
    int networkCalls = 0;
};

// Answer({2}) queues a reply other than yes to the confirmation. With that reply nothing changes:
// the standby flag, the network step, the profile and the data window all stay as SetUp left them.
TEST_F(FactoryRestore, AnsweringOtherThanYesChangesNothing) {
    Answer({2});
    menu->RestoreFactorySettings();
    EXPECT_TRUE(Shown(Text(3017)));
    EXPECT_EQ(AllSettingsRecord().denyStandby, 0);
    EXPECT_EQ(networkCalls, 0);
    EXPECT_EQ(currentName(), "Other");
    EXPECT_EQ(data->showings, 0);
}

// Opening the sound page first puts it on screen, so the restore must show it once more, giving
// soundShowings + 1.
TEST_F(FactoryRestore, OnAReadyCardEveryStepRuns) {
    menu->SoundcfgButtonClick();
    const int soundShowings = sounds->showings;
    menu->RestoreFactorySettings();
    const AllSettings& all = AllSettingsRecord();
    EXPECT_EQ(networkCalls, 1);
    EXPECT_EQ(all.autoNetMode, 0);
    EXPECT_EQ(cardLocation(), 1u);
    EXPECT_EQ(all.smsStore, '1');
    EXPECT_EQ(currentName(), profiles::Field(profiles::FactoryProfile().name));
    // The modem's APN equal to the factory profile's shows that the profile step also passes the
    // profile on to the modem.
    EXPECT_EQ(velk_sim::GetModemPara().apn, profiles::Field(profiles::FactoryProfile().apn));
    // ResetAllSettings, written to the file.
    AllSettingsRecord() = AllSettings{};
    ASSERT_EQ(LoadAllSettings(), 0);
    EXPECT_EQ(AllSettingsRecord().denyStandby, 1);
    EXPECT_STREQ(AllSettingsRecord().smsValidity, "3");
    EXPECT_EQ(AllSettingsRecord().newSms.muted, 0);
    EXPECT_EQ(AllSettingsRecord().smsStore, '1');
    // The SMS page read the card again, the page on screen showed the
    // restored values, and the data-connection window came forward.
    EXPECT_EQ(sms->states, std::vector<std::uint8_t>{12});
    EXPECT_EQ(sounds->showings, soundShowings + 1);
    EXPECT_EQ(data->showings, 1);
    EXPECT_TRUE(data->isVisible());
}

// In state 7 the network, card-location and profile steps do not run. The reset record is still
// written (denyStandby becomes 1), but autoNetMode and smsStore keep 2, and the data window is
// still shown once.
TEST_F(FactoryRestore, OfflineOnlyTheSettingsRecordIsReset) {
    state = 7;
    menu->RestoreFactorySettings();
    EXPECT_EQ(networkCalls, 0);
    EXPECT_EQ(cardLocation(), 2u);
    EXPECT_EQ(currentName(), "Other");
    EXPECT_TRUE(sms->states.empty()) << "the SMS page is told state 12 only in state 12";
    AllSettingsRecord() = AllSettings{};
    ASSERT_EQ(LoadAllSettings(), 0);
    EXPECT_EQ(AllSettingsRecord().denyStandby, 1);
    EXPECT_EQ(AllSettingsRecord().autoNetMode, 2);
    EXPECT_EQ(AllSettingsRecord().smsStore, '2');
    EXPECT_EQ(data->showings, 1);
}

// Each case first puts back the three values the previous case's restore set to factory. In the
// first case networkTaken false leaves autoNetMode at 2; in the second case a one-shot failure of
// Velk_SetSmsSaveLocation leaves smsStore at '2'. In both cases the profile and the settings reset
// still run.
TEST_F(FactoryRestore, ARefusedStepIsSkippedAndTheRestStillRun) {
    struct Case {
        const char* what;
        bool network;
        const char* failCall;
    } cases[] = {{"network mode refused", false, nullptr}, {"SMS location refused", true, "Velk_SetSmsSaveLocation"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AllSettingsRecord().autoNetMode = 2;
        AllSettingsRecord().smsStore = '2';
        ASSERT_EQ(Velk_SetSmsSaveLocation(2), 0);
        ASSERT_TRUE(profiles::SetDefault("Other"));
        networkTaken = c.network;
        if (c.failCall) velk_sim::FailNext(c.failCall, VELK_E_FAILED);
        menu->RestoreFactorySettings();
        EXPECT_EQ(AllSettingsRecord().autoNetMode, c.network ? 0 : 2);
        EXPECT_EQ(AllSettingsRecord().smsStore, c.failCall ? '2' : '1');
        EXPECT_EQ(currentName(), profiles::Field(profiles::FactoryProfile().name));
        EXPECT_EQ(AllSettingsRecord().denyStandby, 1);
    }
}

// With no network callback the step is skipped rather than called: autoNetMode stays 2 while the
// SMS step still sets '1'.
TEST_F(FactoryRestore, WithoutANetworkPageTheNetworkStepIsSkipped) {
    menu->FactoryNetworkMode = nullptr;
    menu->RestoreFactorySettings();
    EXPECT_EQ(AllSettingsRecord().autoNetMode, 2);
    EXPECT_EQ(AllSettingsRecord().smsStore, '1');
}

}  // namespace
