// The SIM toolkit window inside the main window on the simulated SIM: menus
// and their cache, selections, the controls timer, texts shown and
// confirmed, the sending notice, and text requests typed and answered.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <cstring>

#include "core/bl.h"
#include "platform/codepage.h"
#include "services/affixationfrm.h"
#include "services/getinput.h"
#include "services/satmenudisplayform.h"
#include "tests/ui/test_services_fixture.h"
#include "velkdev/sim/control_stk.h"
#include "widgets/imagebutton.h"

namespace {

using Actions = std::vector<std::string>;

class StkWindow : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // When the base setup has already failed fatally, this returns before the window lookup,
        // so its ASSERT does not add a second failure.
        if (HasFatalFailure()) return;
        // The toolkit window is looked up by its registered name, and every helper below works
        // through the pointer kept here.
        stk_ = windows::Get<TSatMenuDisplayForm>("TSatMenuDisplayForm");
        ASSERT_NE(stk_, nullptr);
    }
    void TearDown() override {
        // RunHook is static and shared by every TgetInput, so clearing it keeps one test's
        // simulated user from answering the requests of the next test.
        TgetInput::RunHook = {};
        ServicesTest::TearDown();
    }
    // Opens the toolkit from the chooser, as a user would.
    void Open() {
        form_->StkButtonClick();
        windows::Get<TAffixationfrm>("TAffixationfrm")->stkBTN->click();
        // Pump lets the events queued by the simulated SIM, such as the main menu that opening
        // asks for, reach the window before the test checks it.
        Pump();
    }
    QStringList Items() const {
        QStringList out;
        // Texts are collected in row order, so comparing with a QStringList checks the order of
        // the items as well as their texts.
        for (int i = 0; i < stk_->SatMenuDisplayListBox->count(); ++i) out << stk_->SatMenuDisplayListBox->item(i)->text();
        return out;
    }
    // The action the SIM records carries the chosen item's identifier, not the row: in the
    // clamping test, row 19 sends 119, the identifier given to the 20th item.
    void Choose(int row) {
        stk_->SatMenuDisplayListBox->setCurrentRow(row);
        stk_->SatMenuDisplay_OkButton->click();
        Pump();
    }
    // True only when both the list and OK are on, so a false result does not tell which of the two
    // is off.
    bool ControlsOn() const { return stk_->SatMenuDisplayListBox->isEnabled() && stk_->SatMenuDisplay_OkButton->isEnabled(); }
    // Types into the request as a user does, one character at a time.
    static void Type(TgetInput& in, const QString& s) {
        for (QChar c : s) {
            // Each character is appended and Edit_InputBoxChange is then called by hand, so the
            // request's checks run after every keystroke. A refused character therefore leaves the
            // text as it was before it: "12a3" ends as "123".
            in.Edit_InputBox->setText(in.Edit_InputBox->text() + c);
            in.Edit_InputBoxChange();
        }
    }

    // Set in SetUp; once SetUp passes it is not null.
    TSatMenuDisplayForm* stk_ = nullptr;
};

TEST_F(StkWindow, MainMenuIsShownFromTheChooser) {
    Open();
    EXPECT_TRUE(stk_->isVisible());
    EXPECT_EQ(form_->GetMainTitle(), QStringLiteral("STK"));
    EXPECT_EQ(stk_->SatMenuLabel->text(), QStringLiteral("Linkora SIM"));
    EXPECT_EQ(Items(), (QStringList{"News and weather", "My account", "Send a greeting", "Help"}));
    EXPECT_EQ(stk_->Level(), 0);
    EXPECT_TRUE(ControlsOn());
    EXPECT_FALSE(stk_->SatMenuDisplay_BackButton->isEnabled());
    // Opening has so far sent only the main-menu request; level 0 is the main menu, where Back
    // stays off.
    EXPECT_EQ(velk_sim::StkActions(), Actions{"main-menu"});
}

TEST_F(StkWindow, OkWithoutSelectionSendsNothing) {
    Open();
    // Both the current row and the selection are cleared, so OK finds no item from either one.
    stk_->SatMenuDisplayListBox->setCurrentRow(-1);
    stk_->SatMenuDisplayListBox->clearSelection();
    stk_->SatMenuDisplay_OkButton->click();
    Pump();
    EXPECT_EQ(velk_sim::StkActions(), Actions{"main-menu"});
    EXPECT_TRUE(ControlsOn());
    // The controls timer stays off as well, because nothing was sent that it would have to wait
    // for.
    EXPECT_FALSE(stk_->SatMenuDisplayListBoxTimer->Enabled());
}

TEST_F(StkWindow, SelectionTurnsControlsOffUntilTheTimerOrTheAnswer) {
    Open();
    // Holding the SIM's events keeps the sub-menu from arriving, so the controls timer can be
    // tested on its own.
    velk_sim::HoldEvents(true);
    Choose(1);
    EXPECT_FALSE(ControlsOn());
    // 3000 ms is how long the controls stay off when the SIM does not answer.
    EXPECT_EQ(stk_->SatMenuDisplayListBoxTimer->Interval(), 3000);
    EXPECT_TRUE(stk_->SatMenuDisplayListBoxTimer->Enabled());
    // The SIM does not answer: the controls come back with the timer.
    stk_->SatMenuDisplayListBoxTimer->Fire();
    EXPECT_TRUE(ControlsOn());
    EXPECT_FALSE(stk_->SatMenuDisplayListBoxTimer->Enabled());
    // Releasing the held events delivers the sub-menu only after the timer has already turned the
    // controls back on.
    velk_sim::HoldEvents(false);
    Pump();
    // The sub-menu arrives: level 1, Back and End on.
    EXPECT_EQ(stk_->Level(), 1);
    EXPECT_EQ(stk_->SatMenuLabel->text(), QStringLiteral("My account"));
    EXPECT_EQ(Items(), (QStringList{"Balance", "Top up", "Nickname", "Offers by SMS"}));
    EXPECT_TRUE(stk_->SatMenuDisplay_BackButton->isEnabled());
    EXPECT_TRUE(stk_->SatMenuDisplay_BackEndButton->isEnabled());
    stk_->SatMenuDisplay_BackButton->click();
    Pump();
    EXPECT_EQ(stk_->Level(), 0);
    // The action log runs from opening onwards: the main-menu request, the selection of item 2 and
    // Back, sent as "back 1".
    EXPECT_EQ(velk_sim::StkActions(), (Actions{"main-menu", "select-main 2", "back 1"}));
}

TEST_F(StkWindow, LaterMainMenusShowTheCachedOneUntilTheSimResets) {
    Open();
    // The SIM offers a new main menu while one is cached. The window keeps the cached title and
    // its four items, and the cache still counts four.
    ASSERT_TRUE(velk_sim::StkUpdateMainMenu("New SIM menu", {{7, "Only item"}}));
    Pump();
    EXPECT_EQ(stk_->SatMenuLabel->text(), QStringLiteral("Linkora SIM"));
    EXPECT_EQ(Items().size(), 4);
    EXPECT_EQ(stk_->MainMenuCount(), 4u);
    // No card: the cache is cleared, and the next main menu is kept anew.
    PostState(1);
    EXPECT_EQ(stk_->MainMenuCount(), 0u);
    EXPECT_TRUE(Items().isEmpty());
    EXPECT_FALSE(stk_->buttonStkBTN->isEnabled());
    // The record is zero-initialised, so the copied texts are terminated and every other field is
    // zero; it is then handed straight to StkGetMainMenu.
    _VELK_STK_RECORD r{};
    r.count = 1;
    std::strcpy(r.items[0], "Only item");
    std::strcpy(r.title, "New SIM menu");
    stk_->StkGetMainMenu(&r);
    EXPECT_EQ(stk_->SatMenuLabel->text(), QStringLiteral("New SIM menu"));
    EXPECT_EQ(Items(), QStringList{"Only item"});
}

TEST_F(StkWindow, RecordCountIsClampedAndTextsTerminated) {
    Open();
    // The first state empties the cache and the second brings the card back, so the record sent
    // next is read rather than replaced by a cached menu.
    PostState(1);
    PostState(12);
    _VELK_STK_RECORD r;
    // Every byte, count included, is 'x' until overwritten, so neither the texts nor the title
    // hold a terminator.
    std::memset(&r, 'x', sizeof r);   // no terminator anywhere
    r.count = 25;
    for (std::uint32_t i = 0; i < VELK_STK_ITEMS; ++i) r.ids[i] = 100 + i;
    ASSERT_TRUE(velk_sim::StkSendRecord(VELK_MSG_STK_MAIN_MENU, r));
    Pump();
    // A count of 25 is cut to 20 items.
    ASSERT_EQ(Items().size(), 20);
    // Each unterminated text is read as exactly 47 characters, both in the items and in the title.
    for (const QString& item : Items()) EXPECT_EQ(item, QString(47, QLatin1Char('x')));
    EXPECT_EQ(stk_->SatMenuLabel->text(), QString(47, QLatin1Char('x')));
    // The last item's identifier is the 20th, not one read past the array.
    Choose(19);
    EXPECT_EQ(velk_sim::StkActions().back(), "select-main 119");
}

TEST_F(StkWindow, DisplayTextsShowAndConfirm) {
    Open();
    Choose(0);   // News and weather
    // The first choice opens "News and weather"; the second picks "Headlines", which is only
    // displayed.
    Choose(0);   // Headlines: shown only
    EXPECT_TRUE(Shown(QStringLiteral("Linkora 3G now reaches 40 countries.")));
    EXPECT_EQ(boxes_.back().mode, QStringLiteral("MSG_BUTTON_SINGLE"));
    // A display-only text is a single-button box of kind 1, while the confirmation below is a
    // two-button box of kind 5.
    EXPECT_EQ(boxes_.back().kind, 1);
    // Daily news needs a confirmation: the first button confirms.
    Answer({1});
    Choose(2);
    // The question is found by its text, because other boxes are shown around it and its place in
    // boxes_ is not fixed.
    const auto question = std::find_if(boxes_.begin(), boxes_.end(), [](const messagebox::Shown& b) {
        return b.text == QLatin1String("Subscribe to the daily news for 0.10 EUR a day?");
    });
    ASSERT_NE(question, boxes_.end());
    EXPECT_EQ(question->mode, QStringLiteral("MSG_BUTTON_DOUBLE"));
    EXPECT_EQ(question->kind, 5);
    EXPECT_EQ(velk_sim::StkActions().back(), "confirm");
    EXPECT_TRUE(Shown(QStringLiteral("You are subscribed.")));
}

TEST_F(StkWindow, SecondButtonOfAConfirmationGoesBack) {
    Open();
    // The second button is set up as the answer before the choice, so the Help confirmation is
    // answered with "back 1" instead of "confirm", and the follow-up text never appears.
    Answer({2});
    Choose(3);   // Help: a confirmation
    EXPECT_TRUE(Shown(QStringLiteral("Call 123 free of charge for help. Show this again later?")));
    const Actions actions = velk_sim::StkActions();
    EXPECT_EQ(actions, (Actions{"main-menu", "select-main 4", "back 1"}));
    EXPECT_FALSE(Shown(QStringLiteral("We will remind you.")));
}

TEST_F(StkWindow, DigitsRequestTypedAndAnswered) {
    Open();
    Choose(1);   // My account
    // Counts the runs of the request window: OK on a text that is too short runs it again with the
    // text kept, so two runs are expected.
    int runs = 0;
    TgetInput::RunHook = [&](TgetInput& in) {
        ++runs;
        EXPECT_EQ(in.Label_InputBoxCaption->text(), QStringLiteral("Enter the 12-digit voucher code"));
        EXPECT_EQ(in.MinLengthValue->text(), QStringLiteral("12"));
        EXPECT_EQ(in.MaxLengthValue->text(), QStringLiteral("12"));
        if (runs == 1) {
            // A letter in a digits request restores the text before it.
            Type(in, QStringLiteral("12a3"));
            EXPECT_EQ(in.Edit_InputBox->text(), QStringLiteral("123"));
            in.ImButton_OK->click();   // too short: shown again, the text kept
            return;
        }
        EXPECT_EQ(in.Edit_InputBox->text(), QStringLiteral("123"));
        // After "123", typing 13 more digits stops at the maximum of 12, which leaves
        // "123456789012".
        Type(in, QStringLiteral("4567890123456"));
        EXPECT_EQ(in.Edit_InputBox->text(), QStringLiteral("123456789012"));
        in.ImButton_OK->click();
    };
    Choose(1);   // Top up
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(Shown(Text(8001)));
    // InputKind 2 is the request's kind, which also leads the sent action "input 2 ...".
    EXPECT_EQ(stk_->InputKind(), 2u);
    EXPECT_EQ(velk_sim::StkActions().back(), "input 2 123456789012");
    EXPECT_TRUE(Shown(QStringLiteral("Voucher 123456789012 accepted: 10.00 EUR added.")));
}

TEST_F(StkWindow, SevenBitRequestCountsSeptetsAndRefusesOtherCharacters) {
    // Built directly, with kind 0, a minimum of 1 and a maximum of 10 septets, so no SIM is
    // involved.
    TgetInput in(stk_, 0, 1, 10, QStringLiteral("Your nickname"));
    Type(in, QStringLiteral("abcdefghijk"));
    // The eleventh letter would make 11 septets, so it is refused.
    EXPECT_EQ(in.Edit_InputBox->text(), QStringLiteral("abcdefghij"));
    in.Edit_InputBox->clear();
    in.Edit_InputBoxChange();
    // An extension character takes two septets.
    Type(in, QStringLiteral("abcdefgh{x"));
    // "abcdefgh" takes 8 septets and "{" takes two more, reaching 10, so the "x" is refused.
    EXPECT_EQ(in.Edit_InputBox->text(), QStringLiteral("abcdefgh{"));
    in.Edit_InputBox->clear();
    in.Edit_InputBoxChange();
    // A character outside the 7-bit alphabet is refused, whatever its length; the text before it
    // is kept.
    Type(in, QStringLiteral("ab") + QChar(0x4E2D));
    EXPECT_EQ(in.Edit_InputBox->text(), QStringLiteral("ab"));
}

TEST_F(StkWindow, OtherKindsCheckTheirMaximum) {
    // Kind 3 counts characters, so three of the four are kept. Kind 4 with a maximum of 6 keeps
    // three digits, so each character counts as two, and a letter is refused. Kind 2 takes "+*#"
    // and digits but stops at a letter. Kind 7 keeps text beyond its maximum of 2.
    const struct {
        std::uint32_t kind, max;
        QString typed, kept;
    } cases[] = {
        {3, 3, QString::fromUtf8("中文字符"), QString::fromUtf8("中文字")},
        {4, 6, QStringLiteral("12345"), QStringLiteral("123")},
        {4, 6, QStringLiteral("1x"), QStringLiteral("1")},
        {2, 5, QStringLiteral("+*#12a3"), QStringLiteral("+*#12")},
        {7, 2, QStringLiteral("anything"), QStringLiteral("anything")},
    };
    for (const auto& c : cases) {
        TgetInput in(stk_, c.kind, 0, c.max, QString());
        Type(in, c.typed);
        // The kind and the typed text are streamed so that a failure names its case.
        EXPECT_EQ(in.Edit_InputBox->text(), c.kept) << c.kind << " " << c.typed.toStdString();
    }
}

TEST_F(StkWindow, CancelOnARequestSendsBackWithOne) {
    Open();
    // Cancel in a request answers the SIM with "back 1", the same action Back sends from a menu.
    TgetInput::RunHook = [](TgetInput& in) { in.ImButton_Cancel->click(); };
    ASSERT_TRUE(velk_sim::StkRequestInput("Your PIN for the service", 2, 4, 8));
    Pump();
    EXPECT_EQ(velk_sim::StkActions().back(), "back 1");
}

TEST_F(StkWindow, YesNoRequestAnswersByChoice) {
    Open();
    Choose(1);   // My account
    TgetInput::RunHook = [](TgetInput& in) {
        // isVisibleTo checks visibility relative to the dialog itself, so it holds even though the
        // dialog is not on screen when the hook runs.
        EXPECT_TRUE(in.ComboBoxYesOrNo->isVisibleTo(&in));
        EXPECT_FALSE(in.Edit_InputBox->isVisibleTo(&in));
        in.ComboBoxYesOrNo->setCurrentIndex(0);
        in.ImButton_OK->click();
    };
    Choose(3);   // Offers by SMS
    // The first entry of the combo box is sent as the answer 1.
    EXPECT_EQ(velk_sim::StkActions().back(), "input 1 1");
    EXPECT_TRUE(Shown(QStringLiteral("Your choice was saved.")));
}

TEST_F(StkWindow, SendingNoticeLastsThreeSecondsOrUntilTheSimIsDone) {
    Open();
    ASSERT_TRUE(velk_sim::StkSmsState("Sending a message"));
    Pump();
    EXPECT_TRUE(stk_->NoticeShown());
    EXPECT_TRUE(Shown(QStringLiteral("Sending a message")));
    // While the notice is up, the main window is disabled.
    EXPECT_FALSE(form_->isEnabled());
    EXPECT_EQ(stk_->SMSSending->Interval(), 3000);
    EXPECT_TRUE(stk_->SMSSending->Enabled());
    EXPECT_FALSE(ControlsOn());
    // Firing the timer ends the notice and enables the main window even though the SIM has not
    // reported that it is done.
    stk_->SMSSending->Fire();
    EXPECT_FALSE(stk_->NoticeShown());
    EXPECT_TRUE(form_->isEnabled());
    EXPECT_FALSE(stk_->SMSSending->Enabled());
    // Ending the notice does not turn the controls back on; only the controls timer does, so it is
    // fired before the next choice.
    stk_->SatMenuDisplayListBoxTimer->Fire();
    ASSERT_TRUE(ControlsOn());

    // The greeting: typed in UCS-2, sent by the SIM behind its notice, then confirmed.
    TgetInput::RunHook = [](TgetInput& in) {
        Type(in, QString::fromUtf8("你好"));
        in.ImButton_OK->click();
    };
    Choose(2);
    // The UCS-2 answer is compared in the form codepage::FromQString gives, not as the typed
    // characters.
    EXPECT_EQ(velk_sim::StkActions().back(), "input 3 " + codepage::FromQString(QString::fromUtf8("你好")).toStdString());
    EXPECT_TRUE(Shown(QStringLiteral("Sending your greeting...")));
    EXPECT_TRUE(Shown(QStringLiteral("Greeting sent.")));
    // The SIM's own end of sending closes the notice and enables the main window before the three
    // seconds are up.
    EXPECT_FALSE(stk_->NoticeShown());
    EXPECT_TRUE(form_->isEnabled());
}

TEST_F(StkWindow, ButtonsFollowTheReadyState) {
    auto* chooser = windows::Get<TAffixationfrm>("TAffixationfrm");
    EXPECT_TRUE(stk_->buttonStkBTN->isEnabled());
    EXPECT_TRUE(chooser->stkBTN->isEnabled());
    // PostState(7) turns off the STK and USSD buttons in both windows, and the controls with them.
    PostState(7);
    for (TImageButton* b : {stk_->buttonStkBTN, stk_->buttonUssdBTN, chooser->ussdBTN, chooser->stkBTN})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(ControlsOn());
    // The controls timer cannot bring them back while the card is not ready.
    stk_->SatMenuDisplayListBoxTimer->Fire();
    EXPECT_FALSE(ControlsOn());
    // PostState(12) turns every button and the controls back on without the timer.
    PostState(12);
    for (TImageButton* b : {stk_->buttonStkBTN, stk_->buttonUssdBTN, chooser->ussdBTN, chooser->stkBTN})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(ControlsOn());
}

}  // namespace
