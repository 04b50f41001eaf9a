// The USSD window inside the main window on the simulated operator: the
// controls by state, the input limit, the refusals, the waiting animation and
// the 48-second time-out, a menu dialogue end to end, and what leaving the
// ready state does to an open dialogue.
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/bl.h"
#include "platform/codepage.h"
#include "services/affixationfrm.h"
#include "services/set_netform.h"
#include "services/wiring_net.h"
#include "services/ussdfrm.h"
#include "tests/ui/test_services_fixture.h"
#include "velkdev/sim/control_ussd.h"
#include "widgets/imagebutton.h"

namespace {

class UssdWindow : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        if (HasFatalFailure()) return;
        ussd_ = windows::Get<Tussdfrm>("Tussdfrm");
        ASSERT_NE(ussd_, nullptr);
        form_->StkButtonClick();
        Pump();
    }
    void TearDown() override {
        velk_sim::UssdSetSilent(false);
        ServicesTest::TearDown();
    }
    void Send(const QString& s) {
        ussd_->USSDStr->setText(s);
        ussd_->btnSendClick();
        Pump();
    }
    QString Memo() const { return ussd_->USSDinf->toPlainText(); }
    struct Controls {
        bool send, cancel, input;
        bool operator==(const Controls&) const = default;
    };
    Controls Enabled() const {
        return {ussd_->btnSend->isEnabled(), ussd_->btnCancel->isEnabled(), ussd_->USSDStr->isEnabled()};
    }

    Tussdfrm* ussd_ = nullptr;
};

TEST_F(UssdWindow, StkButtonShowsTheChooserWithTheUssdWindow) {
    EXPECT_TRUE(form_->StkButton->isVisible());
    EXPECT_TRUE(form_->StkButton->isEnabled());
    EXPECT_TRUE(windows::Find("TAffixationfrm")->isVisible());
    EXPECT_TRUE(ussd_->isVisible());
    EXPECT_EQ(form_->GetMainTitle(), QStringLiteral("USSD"));
    EXPECT_EQ(Enabled(), (Controls{true, false, true}));
}

TEST_F(UssdWindow, ControlsFollowTheState) {
    velk_sim::UssdSetSilent(true);
    Send(QStringLiteral("*100#"));
    // Waiting: everything off, the animation runs.
    EXPECT_EQ(BL_UssdGetState(), USSD_WAITING);
    EXPECT_EQ(Enabled(), (Controls{false, false, false}));
    EXPECT_TRUE(ussd_->USSDTimer->Enabled());
    velk_sim::UssdSetSilent(false);
    ASSERT_TRUE(velk_sim::UssdNotify("Hello"));
    Pump();
    // Answered: everything on, the timer stopped, the answer shown.
    EXPECT_EQ(Enabled(), (Controls{true, true, true}));
    EXPECT_FALSE(ussd_->USSDTimer->Enabled());
    EXPECT_EQ(Memo(), Text(9004) + QStringLiteral("\n\nHello"));
    // Cancel: ready, the texts emptied.
    ussd_->btnCancelClick();
    Pump();
    EXPECT_EQ(Enabled(), (Controls{true, false, true}));
    EXPECT_TRUE(Memo().isEmpty());
    // Not ready: all off.
    PostState(7);
    EXPECT_EQ(BL_UssdGetState(), USSD_UNAVAILABLE);
    EXPECT_EQ(Enabled(), (Controls{false, false, false}));
}

TEST_F(UssdWindow, InputIsCutTo133WithANotice) {
    ussd_->USSDStr->setText(QString(134, QLatin1Char('1')));
    EXPECT_EQ(ussd_->USSDStr->text().size(), 133);
    EXPECT_EQ(ussd_->USSDStr->cursorPosition(), 133);
    EXPECT_TRUE(Shown(Text(2043)));
}

TEST_F(UssdWindow, RefusedRequestsShowTheirWarnings) {
    Send(QStringLiteral("*200#"));
    EXPECT_TRUE(Shown(Text(9003)));
    Send(QString());
    EXPECT_TRUE(Shown(Text(2043)));
    velk_sim::FailNext("Velk_SendUssdRequest", 1);
    Send(QStringLiteral("*100#"));
    EXPECT_TRUE(Shown(Text(9011)));
    for (const auto& b : boxes_) EXPECT_EQ(b.kind, 2) << b.text.toStdString();
    EXPECT_EQ(BL_UssdGetState(), USSD_SENDING);
}

TEST_F(UssdWindow, AnimationAndTheFortyEightSecondTimeOut) {
    velk_sim::UssdSetSilent(true);
    Send(QStringLiteral("*100#"));
    ASSERT_EQ(ussd_->USSDTimer->Interval(), 400);
    const QString waiting = QStringLiteral("    ") + Text(9009);
    const QString frames[] = {QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("**"), QStringLiteral("***"),
                              QStringLiteral("****"), QStringLiteral("*****"), QStringLiteral("*")};
    for (const QString& f : frames) {
        ussd_->USSDTimer->Fire();
        EXPECT_EQ(Memo(), waiting + f);
    }
    while (ussd_->Ticks() < 120) ussd_->USSDTimer->Fire();
    EXPECT_TRUE(BL_UssdIsBusy());
    // The 121st tick is 48 seconds after the send: the exchange is cancelled.
    ussd_->USSDTimer->Fire();
    Pump();
    EXPECT_FALSE(ussd_->USSDTimer->Enabled());
    EXPECT_EQ(BL_UssdGetState(), USSD_READY);
    EXPECT_FALSE(BL_UssdIsBusy());
    EXPECT_EQ(velk_sim::UssdCancels(), 1);
}

TEST_F(UssdWindow, MenuDialogueEndToEnd) {
    Send(QStringLiteral("*123#"));
    EXPECT_TRUE(Memo().contains(QStringLiteral("\n1 Balance\n2 Data bundles\n3 Help")));
    EXPECT_TRUE(BL_UssdIsBusy());
    // An open dialogue keeps the program from going offline.
    form_->Menu_OfflineClick();
    EXPECT_TRUE(Shown(Text(1104)));
    Send(QStringLiteral("2"));
    EXPECT_TRUE(Memo().contains(QStringLiteral("Data bundles\n1 1 GB for 5 EUR")));
    Send(QStringLiteral("1"));
    EXPECT_TRUE(Memo().endsWith(QStringLiteral("1 GB booked. Thank you for choosing Linkora Mobile.")));
    EXPECT_FALSE(BL_UssdIsBusy());
}

TEST_F(UssdWindow, LeavingStateTwelveEndsTheDialogueAndItsLock) {
    for (const WindowMaker& m : serviceswiring::NetworkMakers()) windows_.push_back(m.make(*form_));
    auto* network = windows::Get<TSet_netform>("TSet_netform");
    ASSERT_NE(network, nullptr);
    Send(QStringLiteral("*123#"));
    ASSERT_TRUE(BL_UssdIsBusy());
    EXPECT_TRUE(network->UssdBusy());
    velk_sim::SetCoverage(false);
    Pump();
    PostState(7);
    EXPECT_FALSE(BL_UssdIsBusy());
    // The network page is told the dialogue ended: its choices are not kept locked.
    EXPECT_FALSE(network->UssdBusy());
    EXPECT_EQ(BL_UssdGetState(), USSD_UNAVAILABLE);
    EXPECT_FALSE(ussd_->USSDTimer->Enabled());
    // Back to ready: the window is ready for a new request.
    velk_sim::SetCoverage(true);
    PostState(12);
    EXPECT_EQ(BL_UssdGetState(), USSD_READY);
    EXPECT_EQ(Enabled(), (Controls{true, false, true}));
}

}  // namespace
