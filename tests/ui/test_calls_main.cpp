// The call window inside the main window: the library's call messages reach
// it through the main window's message map, the seam answers for it, the
// main window learns the call state, and a call during a data dial is only
// noted.
#include "calls/call_managerform.h"
#include "tests/ui/test_mainform_fixture.h"
#include "velkdev/sim/control_voice.h"

namespace {

// Fixture that puts a call window inside a started main window, so the library's messages reach it
// through the main window's own message map rather than the relay.
class CallsInMain : public MainformTest {
protected:
    // Starts the main window, hangs the call window under its panel, sets device state 12, starts
    // the simulated card and pumps until the start-up messages have arrived.
    TCall_managerform& Calls() {
        TMainform& m = Start();
        EXPECT_EQ(m.GetDeviceState(), 12);
        calls_ = new TCall_managerform(m.Mainpanel);   // the main window frees it
        calls_->DeviceStateChanged(12);
        Velk_NetcardStart();
        Pump();
        return *calls_;
    }
    TCall_managerform* calls_ = nullptr;
};

TEST_F(CallsInMain, RingAnswerAndHangUpThroughTheSeam) {
    TCall_managerform& c = Calls();
    // The call window registers itself as the current seam, and this check confirms it before the
    // seam is driven.
    ASSERT_EQ(&callseam::Current(), static_cast<callseam::CallSeam*>(&c));
    ASSERT_TRUE(velk_sim::Ring("13800138000"));
    Pump();
    EXPECT_EQ(c.State(), calls::CallState::Incoming);
    // While the call rings, the main window reports call state 2 and the status line counts one
    // ringing call.
    EXPECT_EQ(form_->CallState(), 2);
    EXPECT_EQ(form_->Status()->Ringing(), 1);
    callseam::Current().Answer();
    Pump();
    EXPECT_EQ(c.State(), calls::CallState::Active);
    EXPECT_EQ(form_->Status()->Ringing(), 0);
    // The network side releases the call, and both the call window and the main window's call
    // state return to idle.
    ASSERT_TRUE(velk_sim::Release(-1));
    Pump();
    EXPECT_EQ(c.State(), calls::CallState::Idle);
    EXPECT_EQ(form_->CallState(), 0);
}

TEST_F(CallsInMain, RejectFromTheNoticeRecordsAReceivedCall) {
    TCall_managerform& c = Calls();
    ASSERT_TRUE(velk_sim::Ring("555"));
    Pump();
    // Reject through the seam ends the call on the network and leaves exactly one entry in the
    // library's list 2.
    callseam::Current().Reject();
    Pump();
    EXPECT_EQ(c.State(), calls::CallState::Idle);
    EXPECT_TRUE(velk_sim::Calls().empty());
    std::uint32_t count = 0;
    ASSERT_EQ(Velk_GetCallEntryCount(2, 2, &count), 0);
    EXPECT_EQ(count, 1u);
}

TEST_F(CallsInMain, StoppedRingingShowsTheMissedCall) {
    TCall_managerform& c = Calls();
    ASSERT_TRUE(velk_sim::Ring("555"));
    Pump();
    // The caller stopping before an answer shows the missed-call image in the status line.
    ASSERT_TRUE(velk_sim::StopRinging());
    Pump();
    EXPECT_EQ(c.State(), calls::CallState::Idle);
    EXPECT_FALSE(form_->Status()->ImImage_IncomingCall->isHidden());
}

TEST_F(CallsInMain, CallDuringDataDialIsNotedNotShown) {
    TCall_managerform& c = Calls();
    // A data state of 1 is posted first, so the ring that follows arrives during a data dial.
    Post(UM_DATA_STATE, 1);
    ASSERT_EQ(form_->DataState(), 1);
    ASSERT_TRUE(velk_sim::Ring("555"));
    Pump();
    EXPECT_EQ(c.State(), calls::CallState::Idle);
    // The ring is kept in the call table with a ringing role, but the window stays idle and the
    // status line shows no ringing.
    EXPECT_EQ(c.Table().Count(), 1);
    EXPECT_GE(c.Table().roles.ringing, 0);
    EXPECT_EQ(form_->Status()->Ringing(), 0);
}

TEST_F(CallsInMain, CardRemovedMidCallEndsTheCall) {
    TCall_managerform& c = Calls();
    c.Dial(QStringLiteral("13800138000"));
    Pump();
    ASSERT_EQ(c.State(), calls::CallState::Active);
    // Card removal while a dialled call is active ends it, and the call is counted in list 3.
    velk_sim::RemoveCard();
    Pump();
    EXPECT_EQ(c.State(), calls::CallState::Idle);
    std::uint32_t count = 0;
    ASSERT_EQ(Velk_GetCallEntryCount(3, 2, &count), 0);
    EXPECT_EQ(count, 1u);
}

}  // namespace
