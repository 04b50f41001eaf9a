// The network-unlock window: its fixed texts and the card's IMEI, the
// 16-character rule, and the unlock step with each outcome of the card.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "app/unlocknet.h"
#include "platform/paths.h"
#include "tests/fixture/ui_fixture.h"
#include "velkdev/sim/control.h"
#include "velkdev/velkdev.h"
#include "widgets/imagebutton.h"

namespace {

// The simulated lock is given this code through SetLock, so entering it unlocks the card.
const char* const kCode = "1234567890123456";

class UnlockTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The scenario, timing and queued failures are reset before StartCore, so the core starts
        // against a fresh simulated card.
        velk_sim::ResetScenario();
        velk_sim::SetInstantTiming(true);
        velk_sim::ClearFailures();
        StartCore();
    }
    void TearDown() override {
        // Failures queued with FailNext but not used are cleared here, so they cannot hit the next
        // test.
        velk_sim::ClearFailures();
        velk_sim::ResetScenario();
        UiFixture::TearDown();
    }

    // Runs the unlock step; act plays the user on the window once it is up.
    int Run(QWidget* owner, bool online, std::function<void(TUI_UnlockNetFrm&)> act) {
        // Set only when a visible unlock window was found and acted on.
        bool acted = false;
        // RunNetworkUnlock does not return while its modal window is up, so the user's action is
        // queued beforehand with a zero-delay timer that fires from inside the window's event
        // loop.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TUI_UnlockNetFrm*>(w); f && f->isVisible()) {
                    acted = true;
                    act(*f);
                    return;
                }
            ADD_FAILURE() << "no unlock window";
        });
        const int next = RunNetworkUnlock(owner, online);
        EXPECT_TRUE(acted);
        // The step's result is a state number, which the tests compare with fixed values such as
        // 13, 14 and 22.
        return next;
    }
    static void Enter(TUI_UnlockNetFrm& f, const char* code) {
        f.Edit_Password->setText(QString::fromLatin1(code));
        f.OkButtonClick();
    }
};

TEST_F(UnlockTest, ShowsTheFixedTextsAndTheCardsImei) {
    velk_sim::SetImei("356938035643809");
    TUI_UnlockNetFrm f(nullptr);
    // The fixed size matches the 580 by 386 picture the background test saves.
    EXPECT_EQ(f.size(), QSize(580, 386));
    EXPECT_EQ(f.lbl_IMEI->text(), QStringLiteral("356938035643809"));
    EXPECT_EQ(f.Label_Intro->text(), QStringLiteral("To Network Unlock the datacard, contact Varenta Customer Care by phone and "
                                                    "quote this IMEI number for the datacard."));
    EXPECT_EQ(f.Label_IMEICaption->text(), QStringLiteral("Your Datacard IMEI Code is: "));
    EXPECT_EQ(f.Label_Instructions->text(),
              QStringLiteral("Follow the instructions from Varenta and enter the quoted unlock code below when advised. "));
    EXPECT_EQ(f.Label_CodeCaption->text(), QStringLiteral("Unlock Code: "));
    EXPECT_EQ(f.Label_Note->text(), QStringLiteral("Note: If the wrong unlock code is entered five times, the card will no "
                                                   "longer be unlockable. Contact Varenta Customer Care for further details."));
    EXPECT_EQ(f.OkButton->text(), QStringLiteral("OK"));
    EXPECT_EQ(f.CancelButton->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(f.Edit_Password->echoMode(), QLineEdit::Normal);

    // The IMEI is read once, at creation; a failed read shows nothing.
    velk_sim::FailNext("Velk_QueryImei", 1);
    TUI_UnlockNetFrm g(nullptr);
    EXPECT_TRUE(g.lbl_IMEI->text().isEmpty());
}

TEST_F(UnlockTest, OkIsEnabledOnlyWithSixteenCharacters) {
    TUI_UnlockNetFrm f(nullptr);
    EXPECT_FALSE(f.OkButton->isEnabled());
    const struct {
        int length;
        bool enabled;
    } cases[] = {{1, false}, {8, false}, {15, false}, {16, true}, {17, true}, {15, false}, {0, false}};
    for (const auto& c : cases) {
        f.Edit_Password->setText(QString(c.length, QLatin1Char('7')));
        EXPECT_EQ(f.OkButton->isEnabled(), c.enabled) << c.length;
    }
    f.Edit_Password->setText(QString(17, QLatin1Char('7')));
    // 17 characters typed give a Code() of 16.
    EXPECT_EQ(f.Code().size(), 16);  // at most 16 characters
}

TEST_F(UnlockTest, OkRefusesEmptyAndShortCodes) {
    TUI_UnlockNetFrm f(nullptr);
    f.show();
    // -1 marks the result, so an unchanged value shows the dialog was neither accepted nor
    // rejected.
    f.setResult(-1);
    // Empty and 15-character codes each show their own warning of kind 2 and leave the window
    // open.
    f.OkButtonClick();
    f.Edit_Password->setText(QString(15, QLatin1Char('1')));
    f.OkButtonClick();
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].text, Text(1159));
    EXPECT_EQ(boxes_[1].text, Text(1160));
    EXPECT_EQ(boxes_[0].kind, 2);
    EXPECT_EQ(boxes_[1].kind, 2);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.result(), -1);
    f.Edit_Password->setText(QString::fromLatin1(kCode));
    f.OkButtonClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // A valid code accepts the dialog without showing a further box.
    EXPECT_EQ(boxes_.size(), 2u);
}

TEST_F(UnlockTest, ACodeWithOtherThanDigitsIsRefusedWithoutSpendingAnAttempt) {
    // Five attempts are set; the check at the end shows that none was spent by the refused codes.
    velk_sim::SetLock(2, kCode, 5);
    // Every code has 16 characters, so only the digits rule refuses it: letters, a space, a plus
    // sign and full-width digits.
    for (const char* code : {"1234567890ABCDEF", "12345678 0123456", "+234567890123456", "１２３４５６７８９０１２３４５６"}) {
        boxes_.clear();
        // A fresh window for each code keeps one refusal from affecting the next.
        TUI_UnlockNetFrm f(nullptr);
        f.show();
        f.setResult(-1);
        f.Edit_Password->setText(QString::fromUtf8(code));
        f.OkButtonClick();
        ASSERT_EQ(boxes_.size(), 1u) << code;
        EXPECT_EQ(boxes_[0].text, Text(1176)) << code;
        EXPECT_TRUE(f.isVisible()) << code;
        EXPECT_EQ(f.result(), -1) << code;
    }
    EXPECT_EQ(velk_sim::LockAttemptsLeft(), 5);
}

TEST_F(UnlockTest, EachOutcomeOfTheCardLeadsToItsState) {
    struct Case {
        const char* name;
        int attempts;        // unlock attempts the card has left
        const char* typed;   // null: cancelled
        bool online;
        int next;
        unsigned box;        // 0: none
        int boxKind;
    };
    // The right code shows box 1158 of kind 1 and gives 13 online or 7 offline. A wrong code while
    // attempts remain shows no box and gives 13 or 14. Using up the last attempt shows 1161 of
    // kind 2 and gives 22, as do a card with none left and a cancel, both without a box.
    const Case cases[] = {
        {"unlocked online", 5, kCode, true, 13, 1158, 1},
        {"unlocked offline", 5, kCode, false, 7, 1158, 1},
        {"refused online", 5, "0000000000000000", true, 13, 0, 0},
        {"refused offline", 5, "0000000000000000", false, 14, 0, 0},
        {"refused, last attempt left", 2, "0000000000000000", false, 14, 0, 0},
        {"last attempt used", 1, "0000000000000000", true, 22, 1161, 2},
        {"locked for good before", 0, kCode, true, 22, 0, 0},
        {"cancelled online", 5, nullptr, true, 22, 0, 0},
        {"cancelled offline", 5, nullptr, false, 22, 0, 0},
    };
    for (const Case& c : cases) {
        // Every failure inside the loop is tagged with the case's name.
        SCOPED_TRACE(c.name);
        boxes_.clear();
        // The lock is set again for each case, so attempts used in one case do not carry over.
        velk_sim::SetLock(2, kCode, c.attempts);
        const int next = Run(nullptr, c.online, [&](TUI_UnlockNetFrm& f) {
            EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_TRUE(f.isModal());
            if (c.typed) Enter(f, c.typed);
            else f.CancelButtonClick();
        });
        EXPECT_EQ(next, c.next);
        if (c.box) {
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0].text, Text(c.box));
            EXPECT_EQ(boxes_[0].kind, c.boxKind);
        } else {
            EXPECT_TRUE(boxes_.empty());
        }
    }
}

TEST_F(UnlockTest, CancelOrCloseLeavesTheCardAlone) {
    velk_sim::SetLock(2, kCode, 5);
    // Closing from the title bar gives the same 22 as Cancel.
    EXPECT_EQ(Run(nullptr, true, [](TUI_UnlockNetFrm& f) { f.ImImage_Title_CloseClick(); }), 22);
    EXPECT_EQ(Run(nullptr, true, [](TUI_UnlockNetFrm& f) {
                  f.Edit_Password->setText(QStringLiteral("0000000000000000"));
                  f.CancelButtonClick();
              }),
              22);
    // Attempts are still 5 and the lock status still reads 2, the value SetLock was given, so
    // neither path reached the card.
    EXPECT_EQ(velk_sim::LockAttemptsLeft(), 5);
    std::uint8_t status = 0;
    ASSERT_EQ(Velk_GetNetLockStatus(&status), 0);
    EXPECT_EQ(status, 2);
}

TEST_F(UnlockTest, AFailingUnlockCallPostsNothing) {
    velk_sim::SetLock(2, kCode, 5);
    // When the unlock call itself fails, the step returns 0 and shows no box.
    velk_sim::FailNext("Velk_UnlockNet", 1);
    EXPECT_EQ(Run(nullptr, true, [](TUI_UnlockNetFrm& f) { Enter(f, kCode); }), 0);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(UnlockTest, TheDisabledMainWindowIsEnabledAgain) {
    velk_sim::SetLock(2, kCode, 5);
    for (bool cancel : {false, true}) {
        QWidget owner;
        owner.show();
        owner.setEnabled(false);  // as the main window does before the step
        bool windowUsable = false;
        bool ownerEnabledAtBox = false;
        // Each box is recorded along with whether the owner was enabled at that moment, and every
        // box is answered with 1.
        messagebox::SetResponder([&](const messagebox::Shown& s) {
            boxes_.push_back(s);
            ownerEnabledAtBox = owner.isEnabled();
            return 1;
        });
        Run(&owner, true, [&](TUI_UnlockNetFrm& f) {
            windowUsable = f.isEnabled() && f.Edit_Password->isEnabled();
            if (cancel) f.CancelButtonClick();
            else Enter(f, "0000000000000000");
        });
        EXPECT_TRUE(windowUsable) << cancel;
        EXPECT_TRUE(owner.isEnabled()) << cancel;
        // Per the outcome table, neither a wrong code with attempts left nor a cancel shows a box,
        // so this check runs only if one appears.
        if (!boxes_.empty()) EXPECT_TRUE(ownerEnabledAtBox);
    }
    // The right code: the information box comes after the main window is usable again.
    QWidget owner;
    // This owner is never shown; only its enabled state is checked.
    owner.setEnabled(false);
    bool ownerEnabledAtBox = false;
    messagebox::SetResponder([&](const messagebox::Shown&) {
        ownerEnabledAtBox = owner.isEnabled();
        return 1;
    });
    EXPECT_EQ(Run(&owner, true, [](TUI_UnlockNetFrm& f) { Enter(f, kCode); }), 13);
    EXPECT_TRUE(ownerEnabledAtBox);
}

TEST_F(UnlockTest, BackgroundPictureFromTheProgramFolder) {
    const QString file = FilePath(QStringLiteral("resource/image/UI_UnlockForm.jpg"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    // The picture is removed first, so the first window is built without one.
    QFile::remove(file);
    {
        TUI_UnlockNetFrm f(nullptr);
        EXPECT_FALSE(f.HasBackgroundPicture());
        EXPECT_FALSE(f.grab().isNull());  // drawn without it
    }
    // The picture has the window's fixed size, 580 by 386.
    QImage picture(580, 386, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    ASSERT_TRUE(picture.save(file, "JPG"));
    TUI_UnlockNetFrm f(nullptr);
    EXPECT_TRUE(f.HasBackgroundPicture());
    const QImage shot = f.grab().toImage();
    // The picture shows at the top left, outside the text panel.
    const QColor corner = shot.pixelColor(8, shot.height() - 8);
    EXPECT_GT(corner.red(), 150);
    EXPECT_LT(corner.green(), 80);

    // A damaged file is no picture, not a crash.
    QFile damaged(file);
    // Truncate empties the valid picture before the short content is written, so nothing complete
    // remains in the file.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("\xff\xd8\xff garbage");
    damaged.close();
    TUI_UnlockNetFrm g(nullptr);
    EXPECT_FALSE(g.HasBackgroundPicture());

    // The picture goes through the program's JPEG reader, not whatever image
    // reader recognises the bytes: another format under the name is no picture.
    ASSERT_TRUE(picture.save(file, "PNG"));
    TUI_UnlockNetFrm h(nullptr);
    EXPECT_FALSE(h.HasBackgroundPicture());
}

}  // namespace
