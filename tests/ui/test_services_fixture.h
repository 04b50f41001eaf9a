// The USSD and SIM toolkit windows in the main window on the simulated card,
// created in their places and brought to the ready state.
#pragma once

#include <vector>

#include "app/startup.h"
#include "services/ussd_wiring.h"
#include "tests/ui/test_mainform_fixture.h"

class ServicesTest : public MainformTest {
protected:
    void SetUp() override {
        MainformTest::SetUp();
        Create();
        form_->show();
        for (const WindowMaker& m : ussdwiring::Makers()) windows_.push_back(m.make(*form_));
        Pump();
        ASSERT_EQ(form_->GetDeviceState(), 12);
    }
    void TearDown() override {
        startup::DestroyWindows(windows_);
        MainformTest::TearDown();
    }

    std::vector<QWidget*> windows_;
};
