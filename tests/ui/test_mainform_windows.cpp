// The whole program's set of windows, as start-up makes them: their order of
// creation, the device states reaching them, and the tray's factory-settings
// item carried out by the settings menu.
#include <algorithm>
#include <cstring>

#include "app/startup.h"
#include "core/allsettings.h"
#include "prefs/setmenu.h"
#include "tests/ui/test_mainform_fixture.h"

namespace {

class ProgramWindows : public MainformTest {
protected:
    void TearDown() override {
        startup::DestroyWindows(made_);
        MainformTest::TearDown();
    }
    TMainform& Make() {
        made_ = startup::CreateWindows();
        auto* main = static_cast<TMainform*>(made_.front());
        main->OnDeviceState = [this](std::uint8_t c) { states_.push_back(c); };
        return *main;
    }
    std::vector<QWidget*> made_;
};

TEST_F(ProgramWindows, AreMadeInTheirOrderAndEachIsFoundByItsName) {
    Make();
    const std::vector<const char*> order = startup::CreationOrder();
    std::vector<std::ptrdiff_t> places;
    for (QWidget* w : made_) {
        const char* name = w->metaObject()->className();
        const auto at = std::find_if(order.begin(), order.end(), [&](const char* n) { return std::strcmp(n, name) == 0; });
        ASSERT_NE(at, order.end()) << name << " is made but has no place in the order";
        places.push_back(at - order.begin());
        EXPECT_TRUE(w->isHidden()) << name;
        // Long-lived windows are found by their class name, except the two
        // profile dialogs, which only the profile list opens.
        if (std::strcmp(name, "TSet_netpopform") != 0 && std::strcmp(name, "TSet_netpopeditform") != 0)
            EXPECT_EQ(windows::Find(name), w) << name;
    }
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end()));
    EXPECT_EQ(places.front(), 0) << "the main window comes first";
}

TEST_F(ProgramWindows, DeviceStatesReachTheListenersAndTheFactoryItemWorks) {
    TMainform& main = Make();
    Pump();
    ASSERT_EQ(main.GetDeviceState(), 12);
    auto* menu = windows::Get<TSetMenuForm>("TSetMenuForm");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->DeviceState(), 12);
    // With the settings menu carrying the restore, the tray item follows its rules.
    main.EnableTrayCommands();
    EXPECT_TRUE(main.Tray()->ItemEnabled(TTrayIcon::Item::FSettings));

    AllSettingsRecord().denyStandby = 0;
    ASSERT_EQ(SaveAllSettings(), 0);
    main.Menu_FSettingsClick();
    EXPECT_TRUE(Shown(Text(3017)));
    AllSettingsRecord() = AllSettings{};
    ASSERT_EQ(LoadAllSettings(), 0);
    EXPECT_EQ(AllSettingsRecord().denyStandby, 1);
    EXPECT_FALSE(windows::Find("TData_connectform")->isHidden()) << "the data-connection window is shown again";
}

}  // namespace
