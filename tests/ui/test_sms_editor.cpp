// The editor: the counter and the key rules at the five-part limit, the
// recipients, send with its question, progress and copies, save as unsent,
// and an opened unsent message replaced only once its text went.
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "phonebook/frmcontacts.h"
#include "platform/delay.h"
#include "sms/domain/sms_limits.h"
#include "sms/frmsmsedit.h"
#include "tests/ui/test_sms_screens_fixture.h"

namespace {

// Tests the message editor against the simulated card. SetUp starts the card, delivers and readies
// it, tells the editor state 12 and clears the sent list, so each test sees only its own sends.
// Type sends a key press straight to the text box, through the editor's own key handling as typing
// would. Box walks the PC store with BL_GetFirstSms and BL_GetNextSms, collecting the records of
// one folder until a call returns nonzero. boxes_, delays_ and Answer belong to the SmsScreens
// fixture.
class SmsEditor : public SmsScreens {
protected:
    void SetUp() override {
        SmsScreens::SetUp();
        edit_ = std::make_unique<TFrmSmsEdit>(nullptr);
        ASSERT_EQ(Velk_NetcardStart(), 0);
        Deliver();
        Ready();
        edit_->DeviceStateChanged(12);
        velk_sim::ClearSentMessages();
    }
    void TearDown() override {
        edit_.reset();
        SmsScreens::TearDown();
    }
    void Type(int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(edit_->MeContent, &press);
    }
    std::vector<SmsRecord> Box(std::uint8_t folder) {
        std::vector<SmsRecord> out;
        SmsRecord r{};
        r.storage = STORAGE_PC;
        r.folder = folder;
        for (auto res = BL_GetFirstSms(&r); res == 0; res = BL_GetNextSms(&r)) out.push_back(r);
        return out;
    }
    std::unique_ptr<TFrmSmsEdit> edit_;
};

TEST_F(SmsEditor, TheTextStopsAt765SeptetsAndABraceAt764IsTakenOutAgain) {
    // At 153 septets a part, five parts hold 5 × 153 = 765.
    ASSERT_EQ(CurrentSmsLimits().part7, 153);
    edit_->MeContent->setPlainText(QString(764, QLatin1Char('a')));
    EXPECT_EQ(edit_->Length(), 764);
    EXPECT_EQ(edit_->Parts(), 5);
    EXPECT_EQ(edit_->MostLength(), 765);
    boxes_.clear();
    edit_->MeContent->moveCursor(QTextCursor::End);
    // '{' counts as two septets, so 764 + 2 = 766 is over 765; the whole insertion is taken out
    // again and one box warns, leaving 764.
    edit_->MeContent->insertPlainText(QStringLiteral("{"));  // two septets: 766
    EXPECT_EQ(edit_->MeContent->toPlainText(), QString(764, QLatin1Char('a')));
    EXPECT_EQ(edit_->Length(), 764);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Text(2043));

    // 'b' brings the count to exactly 765, and the counter shows length over parts as 765/5.
    edit_->MeContent->insertPlainText(QStringLiteral("b"));
    EXPECT_EQ(edit_->Length(), 765);
    EXPECT_EQ(edit_->SMSCharacterCount_Items->text(), Text(2061) + QStringLiteral("765/5"));
    boxes_.clear();
    // At the limit a printable key is refused before it reaches the text, with a warning
    // (Text(2056)) that differs from the one for an over-long insertion (Text(2043)).
    Type(Qt::Key_C, QStringLiteral("c"));
    EXPECT_EQ(edit_->Length(), 765) << "a key at the limit is dropped";
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Text(2056));
    boxes_.clear();
    Type(Qt::Key_Backspace);
    EXPECT_TRUE(boxes_.empty()) << "Backspace is let through";
}

// Return at 764 is dropped although one more septet would fit, so Enter is refused one below the
// limit.
TEST_F(SmsEditor, EnterOneBelowTheLimitIsDropped) {
    edit_->MeContent->setPlainText(QString(764, QLatin1Char('a')));
    edit_->MeContent->moveCursor(QTextCursor::End);
    Type(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(edit_->Length(), 764);
}

// A 20000-character text is cut to 765 in one step; a single box shows the cut is not repeated for
// each character.
TEST_F(SmsEditor, AHugePasteIsCutWithoutRecursingPerCharacter) {
    edit_->MeContent->setPlainText(QString(20000, QLatin1Char('x')));
    EXPECT_EQ(edit_->Length(), 765);
    EXPECT_EQ(boxes_.size(), 1u);
}

// Empty field sizes for the ME store leave no part size once capacities are refreshed: the counter
// is blank, no text is cut, and sending stops with one box before anything goes out.
TEST_F(SmsEditor, WithoutLimitsFromTheCardNoPartsAndNothingIsSent) {
    velk_sim::SetFieldSizes(STORAGE_ME, _VELK_FIELD_SIZES{});
    BL_base()->set->RefreshCapacities();
    edit_->MeContent->setPlainText(QStringLiteral("hello"));
    EXPECT_EQ(edit_->Parts(), 0);
    EXPECT_TRUE(edit_->SMSCharacterCount_Items->text().isEmpty());
    EXPECT_EQ(edit_->MeContent->toPlainText(), QStringLiteral("hello")) << "nothing is cut";
    edit_->EdRecvPer->setText(QStringLiteral("10086"));
    boxes_.clear();
    edit_->btnSentClick();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Text(1170));
    EXPECT_TRUE(velk_sim::SentMessages().empty());
}

// Blank and empty entries are skipped and the two-byte separator in the second case splits like
// ';'. Up to 200 numbers give result 0; a 201st gives 4208 and only the first 200 are kept.
TEST_F(SmsEditor, RecipientsAreSplitAtEitherSemicolonAndCappedAt200) {
    std::string many;
    for (int i = 0; i < 200; ++i) many += "1" + std::to_string(i) + ";";
    struct Case {
        QByteArray text;
        std::uint16_t result;
        std::size_t count;
    } cases[] = {
        {"10086;10010", 0, 2},
        {"10086\xa3\xbb" "10010", 0, 2},
        {" ;;10086;  ", 0, 1},
        {QByteArray::fromStdString(many), 0, 200},
        {QByteArray::fromStdString(many + "99"), 4208, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(30).toStdString());
        std::vector<QByteArray> numbers;
        EXPECT_EQ(TFrmSmsEdit::ParseRecipients(c.text, &numbers), c.result);
        EXPECT_EQ(numbers.size(), c.count);
    }
}

// Three recipients times two parts gives the 6 in the question, which Answer({1}) accepts; the
// summary then carries 6, 6 and 0.
TEST_F(SmsEditor, SendingATwoPartTextToThreeAsksForSixAndFilesThreeSentCopies) {
    edit_->EdRecvPer->setText(QStringLiteral("10086;10010;10000"));
    edit_->MeContent->setPlainText(QString(200, QLatin1Char('a')));
    ASSERT_EQ(edit_->Parts(), 2);
    Answer({1});
    edit_->btnSentClick();
    ASSERT_GE(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].text, Text(2039) + QStringLiteral("6\r\nSMS(s)?"));
    EXPECT_EQ(boxes_.back().text,
              QStringLiteral("%1: 6, %2: 6, %3: 0").arg(Text(2067), Text(1), Text(2)));
    EXPECT_EQ(velk_sim::SentMessages().size(), 6u);
    // One sent copy is filed for each recipient, not for each part: 3 copies for 6 sends.
    EXPECT_EQ(Box(FOLDER_SENT).size(), 3u);
    EXPECT_FALSE(edit_->isVisible());
    // 2000 ms between the parts of each recipient and after each recipient.
    EXPECT_EQ(std::count(delays_.begin(), delays_.end(), 2000), 6);
}

// Every number is checked before any send, so a bad second number stops the first too; the box
// starts with the bad number.
TEST_F(SmsEditor, AnInvalidNumberStopsTheSendBeforeAnything) {
    edit_->EdRecvPer->setText(QStringLiteral("10086;10a86"));
    edit_->MeContent->setPlainText(QStringLiteral("hi"));
    edit_->btnSentClick();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("10a86:") + Text(2041));
    EXPECT_TRUE(velk_sim::SentMessages().empty());
}

// A refused recipient's message goes to drafts while the next recipient is still sent, giving the
// summary 2, 1 and 1.
TEST_F(SmsEditor, ARefusedRecipientGetsADraftAndTheNextIsStillTried) {
    velk_sim::SetSendRule("10086", velk_sim::SendRule::Refuse);
    edit_->EdRecvPer->setText(QStringLiteral("10086;10010"));
    edit_->MeContent->setPlainText(QStringLiteral("hi"));
    Answer({1});
    edit_->btnSentClick();
    EXPECT_EQ(velk_sim::SentMessages().size(), 1u);
    EXPECT_EQ(Box(FOLDER_DRAFTS).size(), 1u);
    EXPECT_EQ(Box(FOLDER_SENT).size(), 1u);
    EXPECT_EQ(boxes_.back().text, QStringLiteral("%1: 2, %2: 1, %3: 1").arg(Text(2067), Text(1), Text(2)));
}

TEST_F(SmsEditor, AnOpenedUnsentMessageIsDeletedOnlyAfterTheFirstRecipientWent) {
    SmsRecord draft{};
    draft.storage = STORAGE_PC;
    draft.status = SMS_UNSENT;
    draft.folder = FOLDER_DRAFTS;
    std::strcpy(draft.body, "draft text");
    ASSERT_EQ(BL_SaveSms(&draft, "10086"), 0);
    const SmsRecord held = Box(FOLDER_DRAFTS).at(0);
    edit_->SetMode(TFrmSmsEdit::kEdit, &held);
    EXPECT_EQ(edit_->MeContent->toPlainText(), QStringLiteral("draft text"));
    EXPECT_EQ(edit_->EdRecvPer->text(), QStringLiteral("10086"));

    velk_sim::SetSendRule("10086", velk_sim::SendRule::Refuse);
    edit_->EdRecvPer->setText(QStringLiteral("10086;10010"));
    std::vector<bool> heldThere;  // at each wait
    // At each wait the hook records whether the opened draft is still in the PC store.
    platform::SetDelayHook([&](int) {
        bool there = false;
        for (const auto& r : velk_sim::StoredMessages(STORAGE_PC)) there |= r.index == held.index;
        heldThere.push_back(there);
    });
    Answer({1});
    edit_->btnSentClick();
    // The fixture's recording hook is put back so delays_ keeps working for later waits.
    platform::SetDelayHook([this](int ms) { delays_.push_back(ms); });
    ASSERT_EQ(heldThere.size(), 2u);
    EXPECT_TRUE(heldThere[0]) << "the first recipient failed: the unsent message stays";
    EXPECT_FALSE(heldThere[1]) << "gone once the second recipient went";
    const auto drafts = Box(FOLDER_DRAFTS);
    ASSERT_EQ(drafts.size(), 1u) << "only the failed recipient's copy";
    // The draft that remains is a new copy for the refused recipient, not the opened one.
    EXPECT_NE(drafts[0].index, held.index);
}

// Saving with no recipient stores one draft with an empty number and shows no box.
TEST_F(SmsEditor, SavingWithNoRecipientStoresOneUnsentMessageWithoutANumber) {
    edit_->MeContent->setPlainText(QStringLiteral("for later"));
    edit_->btnSaveasClick();
    const auto drafts = Box(FOLDER_DRAFTS);
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_STREQ(drafts[0].number, "");
    EXPECT_STREQ(drafts[0].body, "for later");
    EXPECT_TRUE(boxes_.empty());
}

// Each mode takes only its own fields from the held record: kEdit both, kReply the number,
// kForward the text, kNew neither.
TEST_F(SmsEditor, ModesFillTheBoxesFromTheHeldRecord) {
    SmsRecord r{};
    r.storage = STORAGE_PC;
    std::strcpy(r.number, "10086");
    std::strcpy(r.body, "text");
    struct Case {
        int mode;
        const char* recipients;
        const char* message;
    } cases[] = {{TFrmSmsEdit::kNew, "", ""}, {TFrmSmsEdit::kEdit, "10086", "text"},
                 {TFrmSmsEdit::kReply, "10086", ""}, {TFrmSmsEdit::kForward, "", "text"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        edit_->SetMode(c.mode, &r);
        EXPECT_EQ(edit_->EdRecvPer->text(), QString::fromLatin1(c.recipients));
        EXPECT_EQ(edit_->MeContent->toPlainText(), QString::fromLatin1(c.message));
    }
    // NewMessage keeps text typed into a reply but turns an edit into an empty kNew message.
    edit_->SetMode(TFrmSmsEdit::kReply, &r);
    edit_->MeContent->setPlainText(QStringLiteral("typing"));
    edit_->NewMessage();
    EXPECT_EQ(edit_->MeContent->toPlainText(), QStringLiteral("typing")) << "a reply in progress survives";
    edit_->SetMode(TFrmSmsEdit::kEdit, &r);
    edit_->NewMessage();
    EXPECT_EQ(edit_->GetMode(), TFrmSmsEdit::kNew);
    EXPECT_TRUE(edit_->MeContent->toPlainText().isEmpty());
}

TEST_F(SmsEditor, OpeningPutsTheCursorWhereTypingStarts) {
    // A new message starts with its recipients; a reply, which has them, with its text.
    SmsRecord r{};
    r.storage = STORAGE_PC;
    std::strcpy(r.number, "10086");
    const std::pair<int, QWidget*> cases[] = {{TFrmSmsEdit::kNew, edit_->EdRecvPer},
                                              {TFrmSmsEdit::kReply, edit_->MeContent}};
    for (const auto& [mode, start] : cases) {
        SCOPED_TRACE(mode);
        // The editor is hidden before each mode change so that showing it again sets the focus.
        edit_->hide();
        edit_->SetMode(mode, &r);
        edit_->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(edit_->focusWidget(), start);
    }
}

// Opening from the phonebook fills the recipients and sets ReturnNotice to 1; cancelling clears it
// to 0.
TEST_F(SmsEditor, AMessageStartedInThePhonebookTellsThePhonebookWhenTheEditorCloses) {
    TFrmContacts book(nullptr);
    ASSERT_TRUE(book.NewMessage(QStringLiteral("13800138000;13900000002")));
    EXPECT_EQ(edit_->EdRecvPer->text(), QStringLiteral("13800138000;13900000002"));
    EXPECT_EQ(edit_->ReturnNotice(), 1) << "set before the editor opens, so its closing posts 1224";
    edit_->btnCancelClick();
    EXPECT_EQ(edit_->ReturnNotice(), 0);
    QCoreApplication::processEvents();  // the phonebook handles 1224 without a main window
}

// ClearCallRecordsNotice clears only notice 2 and keeps 1, while OpenedFromMainWindow clears any
// notice and sets the title flags.
TEST_F(SmsEditor, AfterTheTitleFlagsAreClearedTheFirstHideLeavesTheTitleAlone) {
    edit_->OpenedFromMainWindow();
    ASSERT_TRUE(TFrmSmsEdit::TitleFlagsSet());
    edit_->ClearTitleFlags();
    EXPECT_FALSE(TFrmSmsEdit::TitleFlagsSet());
    edit_->show();
    edit_->hide();
    EXPECT_TRUE(TFrmSmsEdit::TitleFlagsSet()) << "the first hide sets them again";
    edit_->ForgetOpenerAndTitle();
    EXPECT_FALSE(TFrmSmsEdit::TitleFlagsSet());
    edit_->SetReturnNotice(2);
    edit_->ClearCallRecordsNotice();
    EXPECT_EQ(edit_->ReturnNotice(), 0);
    edit_->SetReturnNotice(1);
    edit_->ClearCallRecordsNotice();
    EXPECT_EQ(edit_->ReturnNotice(), 1) << "the phonebook notice stays";
    edit_->OpenedFromMainWindow();
    EXPECT_EQ(edit_->ReturnNotice(), 0);
    EXPECT_TRUE(TFrmSmsEdit::TitleFlagsSet());
}

}  // namespace

namespace {

// Cancel hides the editor and shows main_, while the other page under the same parent stays as it
// was.
TEST_F(SmsEditor, ClosingGoesBackToTheMessagesOverviewNotToThePageBeneath) {
    QWidget panel;
    QWidget beneath(&panel);  // a page that was shown before, say a settings page
    edit_->setParent(&panel);
    main_->setParent(&panel);
    panel.show();
    beneath.show();
    main_->hide();
    edit_->show();
    edit_->btnCancelClick();
    EXPECT_FALSE(edit_->isVisible());
    EXPECT_TRUE(main_->isVisible());
    edit_->setParent(nullptr);
    main_->setParent(nullptr);
}

}  // namespace
