// The PIN/PUK dialog: its five modes, the OK and Cancel rules in their order,
// emergency numbers through the call seam, the attempts counted by the card,
// and the main window's dialog slots that free a dialog before replacing it.
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

#include "app/callseam.h"
#include "app/passworddlg.h"
#include "core/messages.h"
#include "platform/codepage.h"
#include "tests/fixture/ui_fixture.h"
#include "velkdev/sim/control.h"
#include "velkdev/velkdev.h"
#include "widgets/imagebutton.h"
#include "widgets/validatededit.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// One message as the recorder received it. The defaulted == lets whole vectors be compared in
// EXPECT_EQ.
struct Posted {
    UINT msg;
    WPARAM w;
    LPARAM l;
    bool operator==(const Posted&) const = default;
};

// Stands in for the main window as the receiver of 11224 and 11225.
class Recorder : public MessageTarget {
public:
    // Records every message in arrival order and answers 0.
    LRESULT WndProc(UINT msg, WPARAM w, LPARAM l) override {
        got.push_back({msg, w, l});
        return 0;
    }
    std::vector<Posted> got;
};

// The call window as the dialogs see it: emergency numbers from the card's
// list (the default seam), with the dial text and call state set by the test
// and every dial recorded.
class FakeCalls : public callseam::CardEmergencySeam {
public:
    // Only the dial is replaced; deciding what counts as an emergency number stays with the base
    // class.
    void Dial(const QString& number) override { dialled.push_back(number); }
    QString DialText() const override { return dialText; }
    int CallState() const override { return state; }
    std::vector<QString> dialled;
    QString dialText;
    // Tests set this, and dialText, before the dialog checks them.
    int state = callseam::kNoCall;
};

class PinDialogTest : public UiFixture {
protected:
    // The core starts before the fake seam is installed. The simulator is reset with instant
    // timing and no queued failures first, so each test sees the same card.
    void SetUp() override {
        UiFixture::SetUp();
        velk_sim::ResetScenario();
        velk_sim::SetInstantTiming(true);
        velk_sim::ClearFailures();
        StartCore();
        callseam::Install(&calls_);
    }
    // The seam is removed first. Deferred deletes are then flushed, so dialogs freed with
    // deleteLater go before the simulator is reset.
    void TearDown() override {
        callseam::Install(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        velk_sim::ClearFailures();
        velk_sim::ResetScenario();
        UiFixture::TearDown();
    }

    // A dialog shown as its opener would (non-modally in tests), posting to
    // the recorder and seeing device state state_.
    std::unique_ptr<TPasswordDlg> Make(int mode, std::optional<int> attempts = std::nullopt) {
        // With no attempts count the two-argument constructor is used, so the dialog's own default
        // applies.
        auto d = attempts ? std::make_unique<TPasswordDlg>(mode, nullptr, *attempts)
                          : std::make_unique<TPasswordDlg>(mode, nullptr);
        d->SetReceiver(recorder_.Handle());
        // The lambda reads state_ at each call, so a change to state_ after Make still reaches the
        // dialog.
        d->SetDeviceStateSource([this] { return state_; });
        // Start PIN and start PUK dialogs use ShowOnTop, the other modes a plain show.
        if (mode == TPasswordDlg::kStartPin || mode == TPasswordDlg::kStartPuk) d->ShowOnTop();
        else d->show();
        return d;
    }
    // processEvents first delivers queued posts to the recorder. The swap leaves got empty, so
    // each call returns only messages posted since the last one.
    std::vector<Posted> TakePosted() {
        QCoreApplication::processEvents();
        std::vector<Posted> r;
        r.swap(recorder_.got);
        return r;
    }
    // Every box must be kind 2 with a single button; their texts come back in the order shown.
    std::vector<QString> Warnings() const {
        std::vector<QString> r;
        for (const auto& b : boxes_) {
            EXPECT_EQ(b.kind, 2) << b.text.toStdString();
            EXPECT_EQ(b.mode, QStringLiteral("MSG_BUTTON_SINGLE"));
            r.push_back(b.text);
        }
        return r;
    }
    static std::vector<QString> Texts(std::initializer_list<unsigned> ids) {
        std::vector<QString> r;
        for (unsigned id : ids) r.push_back(Text(id));
        return r;
    }

    Recorder recorder_;
    FakeCalls calls_;
    // 8 is the state a start PIN dialog expects, so Make(kStartPin) needs no change.
    int state_ = 8;
};

// --- Modes ----------------------------------------------------------------

TEST_F(PinDialogTest, EachModeShowsItsPromptsAndAttempts) {
    struct Case {
        int mode;
        std::optional<int> attempts;
        unsigned prompt;        // 0: the caller's own prompt stays
        const char* attemptsText;  // the number before text 1174; null: PINLeftTimes hidden
        bool secondEdit;
    };
    // The attempts line shows for every count given except 0 in mode 1. Only mode 3 shows the
    // second edit.
    const Case cases[] = {
        {1, std::nullopt, 0, nullptr, false},
        {1, 0, 0, nullptr, false},  // no count shown for 0 in mode 1
        {1, 2, 0, "2", false},
        {2, 10, 1040, "10", false},
        {2, std::nullopt, 1040, nullptr, false},
        {3, std::nullopt, 1035, nullptr, true},
        {4, 3, 1038, "3", false},
        {4, 0, 1038, "0", false},
        {4, std::nullopt, 1038, nullptr, false},
        {5, 9, 1040, "9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " attempts " << c.attempts.value_or(-1));
        auto d = c.attempts ? std::make_unique<TPasswordDlg>(c.mode, nullptr, *c.attempts)
                            : std::make_unique<TPasswordDlg>(c.mode, nullptr);
        // The prompt is set before show, so modes that keep the caller's text can be told from
        // modes that replace it.
        d->Label_Password1Caption->setText(QStringLiteral("Caller's prompt"));
        d->show();
        // Every mode gives the same fixed size of 238 by 150.
        EXPECT_EQ(d->size(), QSize(238, 150));
        EXPECT_EQ(d->Label_Password1Caption->text(), c.prompt ? Text(c.prompt) : QStringLiteral("Caller's prompt"));
        EXPECT_EQ(d->PINLeftTimes->isVisible(), c.attemptsText != nullptr);
        if (c.attemptsText) {
            // The attempts line is the count followed by Text(1174), placed 30 below the first
            // edit.
            EXPECT_EQ(d->PINLeftTimes->text(), QString::fromLatin1(c.attemptsText) + Text(1174));
            EXPECT_EQ(d->PINLeftTimes->y(), d->Edit_Password1->y() + 30);
        }
        EXPECT_EQ(d->Edit_Password2->isVisible(), c.secondEdit);
        EXPECT_EQ(d->Label_Password2Caption->isVisible(), c.secondEdit);
        if (c.secondEdit) EXPECT_EQ(d->Label_Password2Caption->text(), Text(1036));
        EXPECT_EQ(d->ImButton_OK->text(), Text(6));
        EXPECT_EQ(d->ImButton_Cancel->text(), Text(7));
    }
}

TEST_F(PinDialogTest, ModesPlaceThePromptAndTheEdit) {
    // Never shown, so its prompt and edit keep their design positions as the baseline.
    auto design = std::make_unique<TPasswordDlg>(TPasswordDlg::kNewPin, nullptr);
    const int promptTop = design->Label_Password1Caption->y();
    const int editTop = design->Edit_Password1->y();
    // Modes 1 and 2 move the prompt and edit down 15 on the first show only; showing again leaves
    // them where they are.
    for (int mode : {1, 2}) {
        auto d = Make(mode);
        EXPECT_EQ(d->Label_Password1Caption->y(), promptTop + 15) << mode;
        EXPECT_EQ(d->Edit_Password1->y(), editTop + 15) << mode;
        d->hide();
        d->show();  // showing again does not move them again
        EXPECT_EQ(d->Edit_Password1->y(), editTop + 15) << mode;
    }
    // Modes 4 and 5 place the prompt at 46 and the edit 24 below it. They stay on top but are not
    // modal.
    for (int mode : {4, 5}) {
        auto d = Make(mode);
        EXPECT_EQ(d->Label_Password1Caption->y(), 26 + 20) << mode;  // 20 below the title strip
        EXPECT_EQ(d->Edit_Password1->y(), d->Label_Password1Caption->y() + 24) << mode;
        EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint) << mode;
        EXPECT_FALSE(d->isModal()) << mode;
    }
}

// --- OK --------------------------------------------------------------------

// The device state each mode is normally opened in.
constexpr int kStateOfMode[] = {0, 12, 12, 9, 8, 9};

TEST_F(PinDialogTest, OkChecksEachModeInOrder) {
    enum Outcome { kStaysOpen, kAccepted, kPosted };
    struct Case {
        int mode;
        const char* first;
        const char* second;
        std::vector<unsigned> warnings;
        Outcome outcome;
        std::vector<Posted> posted;
    };
    // Empty gives 1027 for a PIN or 1028 for a PUK, and fewer than four digits gives 1100 or 1101.
    // Modes 1 to 3 then accept, while 4 and 5 post a message with 100 or 104. In mode 3 each edit
    // is checked, then their equality, with 1029 on mismatch. So "" and "1234" gives 1027 and
    // 1029, but "123" and "123" gives only 1100.
    const std::vector<Case> cases = {
        {1, "", "", {1027}, kStaysOpen, {}},
        {1, "123", "", {1100}, kStaysOpen, {}},
        {1, "1234", "", {}, kAccepted, {}},
        {1, "12345678", "", {}, kAccepted, {}},
        {4, "", "", {1027}, kStaysOpen, {}},
        {4, "123", "", {1100}, kStaysOpen, {}},
        {4, "1234", "", {}, kPosted, {{UM_PIN_ENTERED, 100, 0}}},
        {2, "", "", {1028}, kStaysOpen, {}},
        {2, "123", "", {1101}, kStaysOpen, {}},
        {2, "1234", "", {}, kAccepted, {}},  // a 4-digit PUK passes; the card decides
        {5, "", "", {1028}, kStaysOpen, {}},
        {5, "999", "", {1101}, kStaysOpen, {}},
        {5, "1234", "", {}, kPosted, {{UM_PUK_ENTERED, 104, 0}}},
        {5, "12345678", "", {}, kPosted, {{UM_PUK_ENTERED, 104, 0}}},
        {3, "", "", {1027}, kStaysOpen, {}},
        {3, "", "1234", {1027, 1029}, kStaysOpen, {}},
        {3, "1234", "", {1027, 1029}, kStaysOpen, {}},
        {3, "123", "123", {1100}, kStaysOpen, {}},
        {3, "123", "1234", {1100, 1029}, kStaysOpen, {}},
        {3, "1234", "1235", {1029}, kStaysOpen, {}},
        {3, "1234", "1234", {}, kAccepted, {}},
    };
    // kStateOfMode[mode] gives 8 for mode 4 and 9 for mode 5, for example, so a short code is
    // never taken as an emergency number.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " \"" << c.first << "\" / \"" << c.second << "\"");
        boxes_.clear();
        state_ = kStateOfMode[c.mode];  // "999" in the PUK dialog is a code, not a call
        auto d = Make(c.mode);
        d->Edit_Password1->setText(QString::fromLatin1(c.first));
        d->Edit_Password2->setText(QString::fromLatin1(c.second));
        d->ImButton_OKClick();
        std::vector<QString> expected;
        for (unsigned id : c.warnings) expected.push_back(Text(id));
        EXPECT_EQ(Warnings(), expected);
        // Only a refused code leaves the dialog open; accepting and posting both hide it.
        EXPECT_EQ(d->isVisible(), c.outcome == kStaysOpen);
        if (c.outcome == kAccepted) EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(TakePosted(), c.posted);
        // The code stays in the edit for whoever reads it.
        EXPECT_EQ(d->Password1(), QString::fromLatin1(c.first));
    }
}

// While the warning for an empty PIN is up, the responder records whether the dialog still had
// WindowStaysOnTopHint. It must not.
TEST_F(PinDialogTest, OkTakesTheDialogOutOfTheTopLayer) {
    auto d = Make(TPasswordDlg::kStartPin);
    ASSERT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
    bool onTopDuringWarning = true;
    messagebox::SetResponder([&](const messagebox::Shown& s) {
        boxes_.push_back(s);
        onTopDuringWarning = d->windowFlags() & Qt::WindowStaysOnTopHint;
        return 1;
    });
    d->ImButton_OKClick();  // empty: the warning must not hide behind the dialog
    ASSERT_EQ(boxes_.size(), 1u);
    // The hint was off while the box showed.
    EXPECT_FALSE(onTopDuringWarning);
    EXPECT_TRUE(d->isVisible());
}

TEST_F(PinDialogTest, OkWhileACallIsDialledIsRefused) {
    // While a call is dialling, every mode refuses even valid codes with 1090 and posts nothing.
    calls_.state = callseam::kDialling;
    for (int mode : {1, 2, 3, 4, 5}) {
        boxes_.clear();
        auto d = Make(mode);
        d->Edit_Password1->setText(QStringLiteral("1234"));
        d->Edit_Password2->setText(QStringLiteral("1234"));
        d->ImButton_OKClick();
        EXPECT_EQ(Warnings(), Texts({1090})) << mode;
        EXPECT_TRUE(d->isVisible()) << mode;
        EXPECT_TRUE(TakePosted().empty()) << mode;
    }
}

// --- Cancel and the close image ---------------------------------------------

TEST_F(PinDialogTest, CancelAndCloseByMode) {
    struct Case {
        int mode;
        std::vector<Posted> cancelPosts;
        bool closeImageEnds;
    };
    // Cancel rejects in modes 1 to 3 and posts 102 or 106 in modes 4 and 5. The close image ends
    // only modes 1 to 3; in 4 and 5 it does nothing and posts nothing.
    const Case cases[] = {
        {1, {}, true},
        {2, {}, true},
        {3, {}, true},
        {4, {{UM_PIN_ENTERED, 102, 0}}, false},
        {5, {{UM_PUK_ENTERED, 106, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto d = Make(c.mode);
        d->Edit_Password1->setText(QStringLiteral("1234"));
        d->ImButton_CancelClick();
        EXPECT_FALSE(d->isVisible());
        if (c.mode <= 3) EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_EQ(TakePosted(), c.cancelPosts);

        auto e = Make(c.mode);
        // The result is preset to -1, so an untouched result can be told apart from Rejected.
        e->setResult(-1);
        e->ImImage_CloseClick();
        EXPECT_EQ(e->isVisible(), !c.closeImageEnds);
        EXPECT_EQ(e->result(), c.closeImageEnds ? QDialog::Rejected : -1);
        EXPECT_TRUE(TakePosted().empty());
    }
    EXPECT_TRUE(boxes_.empty());
}

// OK is the default button and Cancel the cancel button.
TEST_F(PinDialogTest, EnterAndEscapeAnswerAsTheButtons) {
    // Only a KeyPress is sent; the dialog answers on the press.
    auto press = [](QWidget* w, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &down);
    };
    auto d = Make(TPasswordDlg::kStartPin);
    d->Edit_Password1->setText(QStringLiteral("1234"));
    // Return posts 100, just as OK does for a four-digit start PIN.
    press(d.get(), Qt::Key_Return);
    EXPECT_EQ(TakePosted(), (std::vector<Posted>{{UM_PIN_ENTERED, 100, 0}}));
    auto e = Make(TPasswordDlg::kStartPuk);
    // The state changes to 9 after Make; the source is read at the key press, so Escape cancels as
    // a PUK in its own state and posts 106.
    state_ = 9;
    press(e.get(), Qt::Key_Escape);
    EXPECT_EQ(TakePosted(), (std::vector<Posted>{{UM_PUK_ENTERED, 106, 0}}));
    EXPECT_FALSE(e->isVisible());
    auto f = Make(TPasswordDlg::kSettingsPin);
    press(f.get(), Qt::Key_Escape);
    EXPECT_EQ(f->result(), QDialog::Rejected);
    EXPECT_TRUE(boxes_.empty());
}

// --- Emergency numbers --------------------------------------------------------

TEST_F(PinDialogTest, AnEmergencyNumberIsDialledFromThePinDialogInState8) {
    // In state 8, "112" from the card's default list is dialled. The dialog stays open, with no
    // box and no post.
    auto d = Make(TPasswordDlg::kStartPin);
    d->Edit_Password1->setText(QStringLiteral("112"));
    d->ImButton_OKClick();
    EXPECT_EQ(calls_.dialled, std::vector<QString>{QStringLiteral("112")});
    EXPECT_TRUE(d->isVisible());  // the dialog stays for the PIN afterwards
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(TakePosted().empty());

    // The card's own list decides what an emergency number is.
    velk_sim::SetEmergencyNumbers({"5550"});
    d->ImButton_OKClick();  // "112" is no longer one: a 3-digit PIN
    EXPECT_EQ(Warnings(), Texts({1100}));
    // "5550" is in the new list, so it is dialled instead of checked as a PIN.
    d->Edit_Password1->setText(QStringLiteral("5550"));
    d->ImButton_OKClick();
    EXPECT_EQ(calls_.dialled.size(), 2u);
    EXPECT_EQ(calls_.dialled.back(), QStringLiteral("5550"));
    EXPECT_TRUE(TakePosted().empty());
}

// In state 9 "112" is only a three-digit code, so the PUK dialog warns with 1101 and dials
// nothing.
TEST_F(PinDialogTest, AnEmergencyNumberOutsideState8IsTreatedAsACode) {
    state_ = 9;
    auto d = Make(TPasswordDlg::kStartPuk);
    d->Edit_Password1->setText(QStringLiteral("112"));
    d->ImButton_OKClick();
    EXPECT_TRUE(calls_.dialled.empty());
    EXPECT_EQ(Warnings(), Texts({1101}));

    // Without a state source the dialog assumes the state it was opened in.
    boxes_.clear();
    // No state source is set, yet this start PIN dialog dials 911. The settings dialog below does
    // not, and warns with 1100.
    TPasswordDlg pin(TPasswordDlg::kStartPin, nullptr);
    pin.SetReceiver(recorder_.Handle());
    pin.Edit_Password1->setText(QStringLiteral("911"));
    pin.ImButton_OKClick();
    EXPECT_EQ(calls_.dialled, std::vector<QString>{QStringLiteral("911")});
    TPasswordDlg settings(TPasswordDlg::kSettingsPin, nullptr);
    settings.Edit_Password1->setText(QStringLiteral("911"));
    settings.ImButton_OKClick();
    EXPECT_EQ(calls_.dialled.size(), 1u);
    EXPECT_EQ(Warnings(), Texts({1100}));
}

TEST_F(PinDialogTest, CancelWithAnEmergencyNumberJustCloses) {
    struct Case {
        int mode;
        const char* typed;
        const char* dialText;
    };
    const Case cases[] = {
        {4, "112", ""}, {5, "911", ""}, {4, "", "112"}, {5, "", "999"}, {4, "1234", "112"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.typed << " " << c.dialText);
        calls_.dialText = QString::fromLatin1(c.dialText);
        auto d = Make(c.mode);
        d->Edit_Password1->setText(QString::fromLatin1(c.typed));
        d->ImButton_CancelClick();
        EXPECT_FALSE(d->isVisible());
        EXPECT_TRUE(TakePosted().empty());  // no state change
    }
    // A number that is not an emergency one cancels as usual.
    calls_.dialText = QStringLiteral("12345");
    // Dial text "12345" is no emergency number, so Cancel posts 102 as usual; Cancel never dials.
    auto d = Make(TPasswordDlg::kStartPin);
    d->ImButton_CancelClick();
    EXPECT_EQ(TakePosted(), (std::vector<Posted>{{UM_PIN_ENTERED, 102, 0}}));
    EXPECT_TRUE(calls_.dialled.empty());
}

TEST_F(PinDialogTest, DefaultSeamUsesTheCardsEmergencyList) {
    // Installing nullptr brings back the default seam.
    callseam::Install(nullptr);
    callseam::CallSeam& seam = callseam::Current();
    EXPECT_EQ(seam.CallState(), callseam::kNoCall);
    EXPECT_TRUE(seam.DialText().isEmpty());
    EXPECT_TRUE(seam.IsEmergencyNumber(QStringLiteral("112")));
    EXPECT_FALSE(seam.IsEmergencyNumber(QStringLiteral("1234")));
    EXPECT_FALSE(seam.IsEmergencyNumber(QString()));
    // Only whole numbers match: "11", a prefix of 112, does not.
    EXPECT_FALSE(seam.IsEmergencyNumber(QStringLiteral("11")));  // no prefix matches

    // A full 16-entry list of 35-character numbers is read to its end.
    std::vector<std::string> full;
    // Entry i is 35 copies of the digit i % 10. Entry 15 is 35 fives and must be found, while 112
    // is no longer listed.
    for (int i = 0; i < 16; ++i) full.push_back(std::string(35, static_cast<char>('0' + i % 10)));
    velk_sim::SetEmergencyNumbers(full);
    EXPECT_TRUE(seam.IsEmergencyNumber(QString::fromStdString(full[15])));
    EXPECT_FALSE(seam.IsEmergencyNumber(QStringLiteral("112")));

    // A list the card cannot give makes no number an emergency one.
    velk_sim::SetEmergencyNumbers({"112"});
    // Only one failure is queued: the first check gets no list and says false, the second reads
    // the list again.
    velk_sim::FailNext("Velk_GetEmergencyCall", 1);
    EXPECT_FALSE(seam.IsEmergencyNumber(QStringLiteral("112")));
    EXPECT_TRUE(seam.IsEmergencyNumber(QStringLiteral("112")));
    // With the card removed and the change flushed, no list can be read and 112 is refused.
    velk_sim::RemoveCard();
    velk_sim::Flush();
    EXPECT_FALSE(seam.IsEmergencyNumber(QStringLiteral("112")));
}

// --- With the card ------------------------------------------------------------

// The card counts the attempts; each PIN dialog shows the count the card gave.
TEST_F(PinDialogTest, WrongPinsCountDownUntilThePukDialog) {
    // The card wants PIN 1234 and PUK 12345678; Flush makes it apply before the counts are
    // queried.
    velk_sim::RequirePin("1234", "12345678");
    velk_sim::Flush();
    TPasswordDialogs dialogs([this] { return state_; });
    std::uint8_t pinLeft = 0, pukLeft = 0;
    ASSERT_EQ(Velk_QueryPINLeftTimes(&pinLeft, &pukLeft), 0);
    // The card starts with three PIN attempts.
    ASSERT_EQ(pinLeft, 3);

    std::vector<QString> shownCounts;
    VELK_RESULT r = 0;
    // Each round opens a PIN dialog with the card's current count, enters 9999 and passes the
    // dialog's text to Velk_SetPin. The loop goes on while that returns 7305.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_EQ(Velk_QueryPINLeftTimes(&pinLeft, &pukLeft), 0);
        TPasswordDlg* d = dialogs.OpenPin(nullptr, pinLeft);
        d->SetReceiver(recorder_.Handle());
        shownCounts.push_back(d->PINLeftTimes->text());
        d->Edit_Password1->setText(QStringLiteral("9999"));
        d->ImButton_OKClick();
        ASSERT_EQ(TakePosted(), (std::vector<Posted>{{UM_PIN_ENTERED, 100, 0}}));
        // dialogs.Pin() is the dialog the latest OpenPin made.
        r = Velk_SetPin(codepage::FromQString(dialogs.Pin()->Password1()).constData(), nullptr);
        if (r != 7305) break;
    }
    // The counts 3, 2 and 1 show each dialog took the card's own count.
    EXPECT_EQ(shownCounts, (std::vector<QString>{QStringLiteral("3") + Text(1174), QStringLiteral("2") + Text(1174),
                                                 QStringLiteral("1") + Text(1174)}));
    EXPECT_EQ(r, 7306);  // the last wrong PIN blocks it
    std::uint8_t pinState = 0;
    ASSERT_EQ(Velk_GetPinState(&pinState), 0);
    ASSERT_EQ(pinState, VELK_PUK_REQUIRED);
    // The PIN dialog is freed before the PUK dialog opens, in state 9.
    dialogs.FreePin();

    state_ = 9;
    ASSERT_EQ(Velk_QueryPINLeftTimes(&pinLeft, &pukLeft), 0);
    // OpenPuk also prepares the new PIN dialog, still hidden.
    TPasswordDlg* puk = dialogs.OpenPuk(nullptr, pukLeft);
    puk->SetReceiver(recorder_.Handle());
    EXPECT_EQ(puk->PINLeftTimes->text(), QString::number(pukLeft) + Text(1174));
    ASSERT_NE(dialogs.NewPin(), nullptr);
    EXPECT_FALSE(dialogs.NewPin()->isVisible());  // prepared, shown after a PUK

    // A 4-digit PUK passes the dialog; the card refuses it.
    puk->Edit_Password1->setText(QStringLiteral("4444"));
    // Four digits are enough for the dialog, which posts 104.
    puk->ImButton_OKClick();
    EXPECT_EQ(TakePosted(), (std::vector<Posted>{{UM_PUK_ENTERED, 104, 0}}));
    TPasswordDlg* newPin = dialogs.NewPin();
    newPin->show();
    newPin->Edit_Password1->setText(QStringLiteral("4321"));
    newPin->Edit_Password2->setText(QStringLiteral("4321"));
    // Matching entries in both edits accept the new PIN.
    newPin->ImButton_OKClick();
    ASSERT_EQ(newPin->result(), QDialog::Accepted);
    // The card refuses the wrong PUK 4444 with 7305.
    EXPECT_EQ(Velk_SetPin("4444", codepage::FromQString(newPin->Password1()).constData()), 7305);

    // The right PUK with the confirmed new PIN opens the SIM.
    EXPECT_EQ(Velk_SetPin("12345678", codepage::FromQString(newPin->Password1()).constData()), 0);
    // The right PUK set the new PIN to 4321, which the card now holds.
    EXPECT_EQ(velk_sim::GetPin(), "4321");
    EXPECT_TRUE(boxes_.empty());
}

// --- The main window's dialog slots ---------------------------------------------

int VisibleDialogs() {
    // Counts top-level password dialogs on show; LiveDialogs also counts hidden ones and those
    // waiting for deferred delete.
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TPasswordDlg*>(w) && w->isVisible()) ++n;
    return n;
}

int LiveDialogs() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TPasswordDlg*>(w)) ++n;
    return n;
}

TEST_F(PinDialogTest, OpeningAgainFreesTheOldDialogFirst) {
    {
        TPasswordDialogs dialogs;
        // The prompt is Text(1038), the one the mode table gives mode 4.
        QPointer<TPasswordDlg> first = dialogs.OpenPin(nullptr, 3);
        EXPECT_EQ(first->Label_Password1Caption->text(), Text(1038));
        EXPECT_TRUE(first->isVisible());
        // The second OpenPin hides the first dialog at once, but deletes it only when deferred
        // deletes run.
        QPointer<TPasswordDlg> second = dialogs.OpenPin(nullptr, 2);
        EXPECT_NE(first.data(), second.data());
        EXPECT_EQ(dialogs.Pin(), second.data());
        EXPECT_EQ(VisibleDialogs(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(first.isNull());
        EXPECT_FALSE(second.isNull());
        EXPECT_EQ(LiveDialogs(), 1);

        // Opening a PUK again frees the old PUK dialog and the new PIN dialog made with it. puk2
        // has no count, so its attempts line is hidden.
        QPointer<TPasswordDlg> puk1 = dialogs.OpenPuk(nullptr, 10);
        QPointer<TPasswordDlg> new1 = dialogs.NewPin();
        QPointer<TPasswordDlg> puk2 = dialogs.OpenPuk(nullptr, std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(puk1.isNull());
        EXPECT_TRUE(new1.isNull());
        EXPECT_FALSE(puk2.isNull());
        EXPECT_FALSE(puk2->PINLeftTimes->isVisible());
        EXPECT_EQ(LiveDialogs(), 3);  // PIN, PUK and the hidden new PIN

        // Freeing clears Pin, Puk and NewPin and hides them at once; they are deleted after the
        // flush.
        dialogs.FreePin();
        dialogs.FreePuk();
        EXPECT_EQ(dialogs.Pin(), nullptr);
        EXPECT_EQ(dialogs.Puk(), nullptr);
        EXPECT_EQ(dialogs.NewPin(), nullptr);
        EXPECT_EQ(VisibleDialogs(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(LiveDialogs(), 0);

        // Left for the owner's destructor. The count after the block is 0 with no flush, so it
        // deletes them then and there.
        dialogs.OpenPin(nullptr, 1);
        dialogs.OpenPuk(nullptr, 1);
    }
    // The slots' owner frees what it still holds.
    EXPECT_EQ(LiveDialogs(), 0);
}

// State 8 arriving again while the dialog's own warning box is up (inside
// the box's nested loop) must not destroy the dialog under its handler.
TEST_F(PinDialogTest, ReplacingTheDialogWhileItsWarningIsUpIsSafe) {
    TPasswordDialogs dialogs;
    QPointer<TPasswordDlg> first = dialogs.OpenPin(nullptr, 3);
    QPointer<TPasswordDlg> second;
    bool firstAliveInBox = false;
    // The responder runs a nested loop in which a zero timer opens a new PIN dialog and a 5 ms
    // timer quits. It notes whether the first dialog survived.
    messagebox::SetResponder([&](const messagebox::Shown& s) {
        boxes_.push_back(s);
        // The box's modal loop: a posted state change opens the dialog again.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] { second = dialogs.OpenPin(nullptr, 2); });
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        firstAliveInBox = !first.isNull();
        return 1;
    });
    // "12" is too short, so OK raises warning 1100 and with it the nested loop.
    first->Edit_Password1->setText(QStringLiteral("12"));
    first->ImButton_OKClick();  // warning 1100, during which the dialog is replaced
    ASSERT_EQ(boxes_.size(), 1u);
    // The first dialog outlived its own warning. Afterwards it is hidden and replaced, goes only
    // at the deferred-delete flush, and posted nothing.
    EXPECT_TRUE(firstAliveInBox);
    EXPECT_EQ(dialogs.Pin(), second.data());
    EXPECT_FALSE(first->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(second.isNull());
    EXPECT_EQ(LiveDialogs(), 1);
    EXPECT_TRUE(TakePosted().empty());
}

}  // namespace
