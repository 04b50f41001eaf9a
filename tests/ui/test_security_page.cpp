// The security page on the simulated SIM: switching the PIN check with a PIN
// that blocks into the PUK prompt, the change-PIN sequence and its refusals,
// and backup and restore with the db.dat guard (a link, another spelling,
// another letter case), the ".dat" rules and a damaged backup.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <deque>
#include <memory>

#include "app/passworddlg.h"
#include "core/allsettings.h"
#include "core/base.h"
#include "core/messages.h"
#include "phonebook/domain/bl_pb.h"
#include "services/set_securityform.h"
#include "tests/fixture/ui_fixture.h"
#include "velkdev/sim/control.h"
#include "core/settings_store.h"
#include "widgets/imagebutton.h"
#include "widgets/validatededit.h"

namespace {

// Receives what the page posts to the main window.
class StateSink : public MessageTarget {
public:
    // Only UM_DEVICE_STATE posts are kept, as their wParam. Every other message is dropped and
    // answered with 0.
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM) override {
        if (msg == UM_DEVICE_STATE) states.push_back(static_cast<int>(wParam));
        return 0;
    }
    std::vector<int> states;
};

// One entry is made per prompt shown: the dialog mode, the caption above the first edit, and the
// attempts left, or -1 when the dialog gives none.
struct Prompted {
    int mode;
    QString label;
    int attempts;
};

class SecurityPage : public UiFixture {
protected:
    // Zeroing the settings record makes pinProtection and denyStandby start at 0 in every test.
    // Device-state posts go to sink_.
    void SetUp() override {
        UiFixture::SetUp();
        StartCore();
        Deliver();
        AllSettingsRecord() = AllSettings{};
        page_ = std::make_unique<TSet_securityform>(nullptr);
        page_->StateReceiver = sink_.Handle();
        // Each prompt takes the next typed text; an empty one cancels.
        page_->ExecPrompt = [this](TPasswordDlg* d) {
            d->show();  // runs the dialog's own showing, which sets the PUK text
            prompts_.push_back({d->Mode(), d->Label_Password1Caption->text(), d->AttemptsLeft().value_or(-1)});
            d->hide();
            if (typed_.empty()) return int(QDialog::Rejected);
            const QString t = typed_.front();
            typed_.pop_front();
            d->Edit_Password1->setText(t);
            return int(t.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        };
        // No dialog is shown; the path each test puts in chosen_ before clicking is returned as
        // the choice.
        page_->ExecFileDialog = [this](QFileDialog*) { return chosen_; };
    }
    // The page is destroyed before the fixture tears down, and the simulated SIM is reset last, so
    // the next test starts from a fresh scenario.
    void TearDown() override {
        page_.reset();
        UiFixture::TearDown();
        velk_sim::ResetScenario();
    }
    // State 12 is told before the page is shown, so the showing reads the card with its controls
    // enabled.
    void Ready() {
        page_->DeviceStateChanged(12);
        page_->show();
    }
    void Type(std::initializer_list<const char*> texts) {
        for (const char* t : texts) typed_.push_back(QString::fromLatin1(t));
    }
    // A SIM with its PIN check on, opened with its PIN.
    void PinCheckOn() {
        // The second code is the one typed later at the PUK prompts. Entering the PIN afterwards
        // opens the card with its check on.
        velk_sim::RequirePin("1234", "12345678");
        Deliver();
        ASSERT_EQ(Velk_SetPin("1234", nullptr), 0);
        Deliver();
    }
    std::vector<QString> PromptLabels() const {
        std::vector<QString> out;
        for (const Prompted& p : prompts_) out.push_back(p.label);
        return out;
    }

    StateSink sink_;
    std::unique_ptr<TSet_securityform> page_;
    std::deque<QString> typed_;
    std::vector<Prompted> prompts_;
    QString chosen_;
};

// After the showing, both check boxes follow what was stored: the PIN box follows the card (and is
// copied into pinProtection), and the standby box follows denyStandby. Apply stays off because
// nothing has changed yet. State 7 then disables the PIN controls.
TEST_F(SecurityPage, ShowingReadsThePinCheckAndTheStandbyByte) {
    PinCheckOn();
    AllSettingsRecord().denyStandby = 1;
    Ready();
    EXPECT_TRUE(page_->CheckBox_EnablePIN->isChecked());
    EXPECT_EQ(AllSettingsRecord().pinProtection, 1);
    EXPECT_TRUE(page_->CheckBox_DisPwoer->isChecked());
    EXPECT_FALSE(page_->ApplyButton->isEnabled());
    page_->DeviceStateChanged(7);
    EXPECT_FALSE(page_->CheckBox_EnablePIN->isEnabled());
    EXPECT_FALSE(page_->ImButton_ModPIN->isEnabled());
}

// The click only marks a change and enables Apply. The PIN is asked for on Apply, in the
// settings-PIN mode, with 3 attempts shown.
TEST_F(SecurityPage, SwitchingOnWithTheRightPinSavesAndTheCardFollows) {
    Ready();
    page_->CheckBox_EnablePIN->click();
    EXPECT_TRUE(page_->ApplyButton->isEnabled());
    Type({"1234"});
    page_->ApplyButtonClick();
    EXPECT_TRUE(velk_sim::GetPinCounters().pinEnabled);
    EXPECT_EQ(AllSettingsRecord().pinProtection, 1);
    EXPECT_EQ(boxes_.back().text, Text(3033));
    ASSERT_EQ(prompts_.size(), 1u);
    EXPECT_EQ(prompts_[0].mode, TPasswordDlg::kSettingsPin);
    EXPECT_EQ(prompts_[0].label, Text(3088));
    EXPECT_EQ(prompts_[0].attempts, 3);
}

// An empty text cancels (3087) and "9999" is refused (3100). Both come as a box of kind 2, and
// both put the box back unchecked with Apply off and the card unchanged.
TEST_F(SecurityPage, ACancelledOrWrongPinPutsTheCheckBoxBack) {
    struct Case {
        const char* typed;
        unsigned text;
    } cases[] = {{"", 3087}, {"9999", 3100}};
    for (const Case& c : cases) {
        boxes_.clear();
        Ready();
        page_->CheckBox_EnablePIN->click();
        Type({c.typed});
        page_->ApplyButtonClick();
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, Text(c.text));
        EXPECT_EQ(boxes_[0].kind, 2);
        EXPECT_FALSE(page_->CheckBox_EnablePIN->isChecked());
        EXPECT_FALSE(page_->ApplyButton->isEnabled());
        EXPECT_FALSE(velk_sim::GetPinCounters().pinEnabled);
    }
}

// Trace: with the check on, each click unticks the box. Two wrong PINs use two of the three
// attempts, and the third "0000" blocks the SIM. The next prompts are the PUK in PUK mode with 10
// attempts, then the new PIN "5678" twice. Afterwards the check is still on, the PIN is 5678, and
// nothing is posted to the main window.
TEST_F(SecurityPage, AWrongPinThatBlocksLeadsIntoThePukAndTheCheckStaysOn) {
    PinCheckOn();
    Ready();
    // Two wrong PINs are refused; the third blocks the SIM.
    for (int i = 0; i < 2; ++i) {
        page_->CheckBox_EnablePIN->click();
        Type({"0000"});
        page_->ApplyButtonClick();
        EXPECT_EQ(boxes_.back().text, Text(3100));
    }
    prompts_.clear();
    boxes_.clear();
    page_->CheckBox_EnablePIN->click();
    ASSERT_FALSE(page_->CheckBox_EnablePIN->isChecked()) << "asked to switch the check off";
    Type({"0000", "12345678", "5678", "5678"});
    page_->ApplyButtonClick();
    EXPECT_EQ(PromptLabels(), (std::vector<QString>{Text(3088), Text(1040), Text(3090), Text(3091)}));
    EXPECT_EQ(prompts_[1].mode, TPasswordDlg::kSettingsPuk);
    EXPECT_EQ(prompts_[1].attempts, 10) << "PUK attempts in PUK mode";
    EXPECT_EQ(boxes_[0].text, Text(3104));
    EXPECT_EQ(boxes_.back().text, Text(3033));
    EXPECT_TRUE(page_->CheckBox_EnablePIN->isChecked()) << "an unblocked SIM keeps its PIN check";
    EXPECT_EQ(AllSettingsRecord().pinProtection, 1);
    EXPECT_EQ(velk_sim::GetPin(), "5678");
    EXPECT_TRUE(sink_.states.empty());
}

// Two wrong library calls in each case leave one attempt, so the first typed "0000" blocks the
// SIM. The four cases end at the PUK, at the confirmation, on a wrong PUK, and on a mismatch
// followed by a cancel. In every case the box goes back on, and exactly one state 10 is posted.
TEST_F(SecurityPage, AnUnblockThatEndsWithoutSuccessHandsTheSimToTheMainWindow) {
    struct Case {
        std::initializer_list<const char*> typed;
        std::vector<unsigned> texts;
    } cases[] = {
        {{"0000", ""}, {3098}},                                     // PUK cancelled
        {{"0000", "12345678", "5678", ""}, {3094}},                 // confirmation cancelled
        {{"0000", "11111111", "5678", "5678"}, {3105}},             // wrong PUK
        {{"0000", "12345678", "5678", "8765", "", }, {3092, 3094}}, // differ, then cancelled
    };
    for (const Case& c : cases) {
        PinCheckOn();
        for (int i = 0; i < 2; ++i) ASSERT_EQ(Velk_SetPinEnable(0, "0000"), VELK_E_WRONG_CODE);
        Ready();
        boxes_.clear();
        sink_.states.clear();
        page_->CheckBox_EnablePIN->click();
        Type(c.typed);
        page_->ApplyButtonClick();
        // Texts a case did not use are dropped, so they cannot answer the next case's prompts.
        typed_.clear();
        std::vector<unsigned> shown;
        // Only the four unblock outcomes are collected, in the order shown, so other boxes do not
        // disturb the comparison.
        for (const auto& b : boxes_)
            for (unsigned id : {3092u, 3094u, 3098u, 3105u})
                if (b.text == Text(id)) shown.push_back(id);
        EXPECT_EQ(shown, c.texts);
        EXPECT_TRUE(page_->CheckBox_EnablePIN->isChecked()) << "put back to the stored state";
        EXPECT_FALSE(page_->ApplyButton->isEnabled());
        // The post is only delivered once events are processed, so the sink is checked after this
        // call.
        QCoreApplication::processEvents();
        EXPECT_EQ(sink_.states, std::vector<int>{10});
    }
}

// With the check off, the change is refused with 3118 and no prompt. With the check on, the order
// is old PIN, new PIN, confirmation. A mismatching confirmation (3092) asks for the new PIN and
// its confirmation again, which is why five texts are typed.
TEST_F(SecurityPage, ChangingThePin) {
    // The check off: refused.
    Ready();
    page_->ImButton_ModPINClick();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Text(3118));
    EXPECT_TRUE(prompts_.empty());

    // Typed differently once, then the same.
    PinCheckOn();
    boxes_.clear();
    Type({"1234", "1111", "2222", "1111", "1111"});
    page_->ImButton_ModPINClick();
    EXPECT_EQ(boxes_.front().text, Text(3092));
    EXPECT_EQ(boxes_.back().text, Text(3102));
    EXPECT_EQ(velk_sim::GetPin(), "1111");

    // A wrong old PIN, and one that blocks: 3100, then the unblock.
    boxes_.clear();
    Type({"0000", "2222", "2222"});
    page_->ImButton_ModPINClick();
    EXPECT_EQ(boxes_.back().text, Text(3100));
    ASSERT_EQ(Velk_SetPinEnable(1, "0000"), VELK_E_WRONG_CODE);
    prompts_.clear();
    Type({"0000", "2222", "2222", "12345678", "3333", "3333"});
    page_->ImButton_ModPINClick();
    EXPECT_EQ(prompts_.size(), 6u);
    EXPECT_EQ(boxes_.back().text, Text(3104));
    EXPECT_EQ(velk_sim::GetPin(), "3333");
}

// While the PIN is still to be entered, change-PIN shows neither a prompt nor a box.
TEST_F(SecurityPage, APinStillToBeEnteredMakesChangePinDoNothing) {
    velk_sim::RequirePin("1234", "12345678");
    Deliver();
    Ready();
    page_->ImButton_ModPINClick();
    EXPECT_TRUE(prompts_.empty());
    EXPECT_TRUE(boxes_.empty());
}

// link.dat points at the store and folder points at the test directory, so two of the guard cases
// reach db.dat only through a link. "DB.dat" being written as a separate file assumes a
// case-sensitive file system.
TEST_F(SecurityPage, BackupNamesAndTheDatabaseGuard) {
    Ready();
    ASSERT_TRUE(QDir().mkpath(FilePath(QStringLiteral("sub"))));
    ASSERT_TRUE(QFile::link(FilePath(QStringLiteral("db.dat")), FilePath(QStringLiteral("link.dat"))));
    ASSERT_TRUE(QFile::link(dir_.path(), FilePath(QStringLiteral("folder"))));
    struct Case {
        const char* chosen;
        const char* written;   // nullptr: the guard, nothing written
    } cases[] = {
        {"db.dat", nullptr},
        {"sub/../db.dat", nullptr},
        {"link.dat", nullptr},             // a link to the store
        {"folder/db.dat", nullptr},        // the folder through a link
        {"db", nullptr},                   // ".dat" appended: the store again
        {"DB.dat", "DB.dat"},              // another file on this file system
        {"copy.DAT", "copy.DAT.dat"},      // the ending is compared exactly
        {"x", "x.dat"},                    // shorter than 5
        {"plain.dat", "plain.dat"},
    };
    // The store's bytes are read once before any case, so every case is compared with the original
    // content.
    const QByteArray store = [&] {
        QFile f(FilePath(QStringLiteral("db.dat")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    for (const Case& c : cases) {
        boxes_.clear();
        chosen_ = FilePath(QString::fromLatin1(c.chosen));
        // The guard answers without the library: a call would meet this failure (3115).
        if (!c.written) velk_sim::FailNext("Velk_BackUpDBToFile", VELK_E_FAILED);
        page_->ImButton_BKClick();
        // Drops any injected failure that went unused, so it cannot hit a later case.
        velk_sim::ClearFailures();
        // An existing target is asked about first (3124, answered "replace").
        ASSERT_FALSE(boxes_.empty()) << c.chosen;
        EXPECT_EQ(boxes_.back().text, Text(3114)) << c.chosen;
        if (c.written) {
            EXPECT_TRUE(QFileInfo::exists(FilePath(QString::fromLatin1(c.written)))) << c.chosen;
        }
        QFile f(FilePath(QStringLiteral("db.dat")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), store) << c.chosen << ": the store is untouched";
        EXPECT_TRUE(QFileInfo(FilePath(QStringLiteral("link.dat"))).isSymLink());
    }
    // Only copy.DAT.dat was created; the name as typed never was.
    EXPECT_FALSE(QFileInfo::exists(FilePath(QStringLiteral("copy.DAT"))));
}

// old.dat holds 3 bytes. Declining the replace question (3124) leaves the size at 3. The second
// click has no queued answer, reports 3114, and the file grows past 3 bytes.
TEST_F(SecurityPage, AnExistingBackupIsReplacedOnlyWhenConfirmed) {
    Ready();
    chosen_ = FilePath(QStringLiteral("old.dat"));
    QFile f(chosen_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    Answer({2});
    page_->ImButton_BKClick();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Text(3124));
    EXPECT_EQ(QFileInfo(chosen_).size(), 3);
    boxes_.clear();
    page_->ImButton_BKClick();
    EXPECT_EQ(boxes_.back().text, Text(3114));
    EXPECT_GT(QFileInfo(chosen_).size(), 3);
}

TEST_F(SecurityPage, RestoreReloadsTheComputerListsAndRefusesADamagedFile) {
    Ready();
    // A failed ASSERT inside the lambda returns only from the lambda, not from the test.
    auto addContact = [](const char* name) {
        _VELK_CONTACT_RECORD c{};
        c.storage = STORAGE_PC;
        std::strcpy(c.name, name);
        std::strcpy(c.numbers[0].number, "10086");
        ASSERT_EQ(BL_AddContact(&c, nullptr), 0);
    };
    auto contacts = [] {
        std::uint32_t n = 0;
        BL_GetContactCount(&n, STORAGE_PC);
        return n;
    };
    // Trace: "kept" is saved to saved.dat, then "later" is added, giving 2 contacts. bad.dat is
    // 4096 'x' bytes, and nodot is a copy of the backup without the ending.
    ASSERT_TRUE(QFile::link(FilePath(QStringLiteral("db.dat")), FilePath(QStringLiteral("link.dat"))));
    addContact("kept");
    ASSERT_EQ(Velk_BackUpDBToFile(FilePath(QStringLiteral("saved.dat")).toLocal8Bit().constData()), 0);
    addContact("later");
    ASSERT_EQ(contacts(), 2u);
    QFile bad(FilePath(QStringLiteral("bad.dat")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    QFile::copy(FilePath(QStringLiteral("saved.dat")), FilePath(QStringLiteral("nodot")));

    struct Case {
        const char* chosen;
        unsigned text;
        std::uint32_t contactsAfter;
    } cases[] = {
        {"bad.dat", 3117, 2},      // not a database: refused, the store unchanged
        {"missing.dat", 3117, 2},
        {"db.dat", 3116, 2},       // the store itself: reported done, nothing loaded
        {"link.dat", 3116, 2},     // the store through a link
        {"nodot", 3117, 2},        // ".dat" appended: "nodot.dat" does not exist
        {"saved", 3116, 1},        // "saved.dat"
    };
    // "saved" comes last because it is the only case that changes the count, bringing it back to
    // the backup's 1.
    for (const Case& c : cases) {
        boxes_.clear();
        chosen_ = FilePath(QString::fromLatin1(c.chosen));
        // Picks the store and link cases. A load there would fail, so 3116 with 2 contacts left
        // shows that the guard answered without loading.
        if (c.text == 3116 && c.contactsAfter == 2) velk_sim::FailNext("Velk_LoadDBFromFile", VELK_E_FAILED);
        page_->ImButton_RestoreClick();
        velk_sim::ClearFailures();
        ASSERT_EQ(boxes_.size(), 1u) << c.chosen;
        EXPECT_EQ(boxes_[0].text, Text(c.text)) << c.chosen;
        EXPECT_EQ(contacts(), c.contactsAfter) << c.chosen;
    }
}

}  // namespace
