// The contact form, the view and the recipient chooser.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include "tests/ui/test_phonebook_fixture.h"

namespace {

class PhonebookForms : public PhonebookWindow {
protected:
    // Types one key into an edit as the keyboard would.
    static void Type(QLineEdit* edit, const QString& key) {
        // The event has key code 0 and only the text. sendEvent delivers it synchronously.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QCoreApplication::sendEvent(edit, &press);
    }
};

TEST_F(PhonebookForms, LimitsFollowTheStorage) {
    // The SIM keeps one number slot, so switching the form to SIM leaves only the mobile number
    // edit enabled.
    ChangeSizes(STORAGE_SIM, [](_VELK_FIELD_SIZES& f) { f.numberSlots = 1; });
    _VELK_CONTACT_RECORD r = Contact(STORAGE_PC, "", {"123", "456", "789"});
    edit_->OpenNew(r, true, nullptr);
    EXPECT_EQ(edit_->windowTitle(), Text(4074));
    EXPECT_TRUE(edit_->RBSIM->isEnabled());
    for (QLineEdit* e : {edit_->EdPhoneNumber, edit_->EdHomePhone, edit_->EdPhoneEx1}) EXPECT_TRUE(e->isEnabled());
    EXPECT_TRUE(edit_->CbGroup->isEnabled());

    edit_->RBSIM->setChecked(true);
    EXPECT_TRUE(edit_->EdPhoneNumber->isEnabled());
    EXPECT_FALSE(edit_->EdHomePhone->isEnabled());
    // The home number is cleared, not just disabled, when the SIM storage is chosen.
    EXPECT_TRUE(edit_->EdHomePhone->text().isEmpty());
    EXPECT_FALSE(edit_->EdPhoneEx1->isEnabled());
    EXPECT_FALSE(edit_->CbGroup->isEnabled());

    // Without a card only the PC is offered.
    edit_->OpenNew(r, false, nullptr);
    EXPECT_TRUE(edit_->RBPC->isChecked());
    EXPECT_FALSE(edit_->RBSIM->isEnabled());
}

TEST_F(PhonebookForms, NumberEditsTakeOnlyTheCardsNumberCharacters) {
    edit_->OpenNew(Contact(STORAGE_PC, ""), true, nullptr);
    QLineEdit* mobile = edit_->EdPhoneNumber;
    // Only digits, '+', '#' and 'p' survive typing: "a", " " and "x" are dropped, giving "1+#p".
    for (const char* key : {"1", "a", "+", " ", "#", "x", "p"}) Type(mobile, QString::fromLatin1(key));
    EXPECT_EQ(mobile->text(), QStringLiteral("1+#p"));
    // A pasted text with one refused character is dropped whole, not filtered.
    mobile->setText(QStringLiteral("12-34"));  // a paste with a stranger
    EXPECT_TRUE(mobile->text().isEmpty());
    mobile->setText(QStringLiteral("+8612"));
    EXPECT_EQ(mobile->text(), QStringLiteral("+8612"));
}

TEST_F(PhonebookForms, NameTypingStopsAtTheStorageLength) {
    ChangeSizes(STORAGE_SIM, [](_VELK_FIELD_SIZES& f) {
        f.nameSize = 6 * 7;  // six 7-bit characters
        f.nameMask = 1 | 4;
    });
    edit_->OpenNew(Contact(STORAGE_SIM, ""), true, nullptr);
    ASSERT_TRUE(edit_->RBSIM->isChecked());
    for (int i = 0; i < 6; ++i) edit_->EdName->insert(QStringLiteral("a"));
    EXPECT_EQ(edit_->EdName->text(), QStringLiteral("aaaaaa"));
    // Once six characters are in the edit, a seventh typed key is ignored.
    Type(edit_->EdName, QStringLiteral("b"));
    EXPECT_EQ(edit_->EdName->text(), QStringLiteral("aaaaaa"));
    // A SIM name is fitted as it changes: Chinese text keeps what fits in UCS-2.
    SettingRecord l4{};
    // l4 holds the SIM name limit for UCS-2 text; a negative limit counts as 0.
    BL_GetSetting(&l4, STORAGE_SIM, KIND_UCS2);
    edit_->EdName->setText(QString(40, QChar(0x4E2D)));
    EXPECT_LE(edit_->EdName->text().size(), std::max(l4.nameLength, 0));
    // This caps the fitted name at 25 characters, which is 50 bytes at two bytes per character.
    EXPECT_LE(edit_->EdName->text().size() * 2, 50);
}

TEST_F(PhonebookForms, SaveChecksTheFieldsAndAddsOrChanges) {
    edit_->OpenNew(Contact(STORAGE_PC, ""), true, nullptr);
    edit_->EdName->setText(QStringLiteral("Amy"));
    // A name without a number is refused with message 4048, and the form stays open.
    edit_->BtOKClick();
    EXPECT_TRUE(ShownId(4048));
    EXPECT_TRUE(edit_->isVisible());
    edit_->EdPhoneNumber->setText(QStringLiteral("555"));
    edit_->EdEmail->setText(QStringLiteral("amy@example.org"));
    edit_->BtOKClick();
    EXPECT_FALSE(edit_->isVisible());
    auto pc = Stored(STORAGE_PC);
    ASSERT_EQ(pc.size(), 1u);
    EXPECT_STREQ(pc[0].name, "Amy");
    EXPECT_STREQ(pc[0].email, "amy@example.org");
    Show(pbclip::kPcRoot);
    EXPECT_EQ(Rows(), 1);

    // Editing keeps the index and what the program does not show.
    _VELK_CONTACT_RECORD stored = pc[0];
    // These bytes are set in parts of the record the form never shows. After the save they must
    // still be in Record, along with the original index.
    stored.reserved782[0] = 0x5A;
    stored.numbers[SLOT_PHONE3].rest[0] = 0x33;
    edit_->OpenEdit(stored);
    EXPECT_EQ(edit_->windowTitle(), Text(4045));
    // While editing, the storage choice is locked.
    EXPECT_FALSE(edit_->RBPC->isEnabled());
    edit_->EdName->setText(QStringLiteral("Amy B"));
    edit_->BtOKClick();
    pc = Stored(STORAGE_PC);
    ASSERT_EQ(pc.size(), 1u);
    EXPECT_STREQ(pc[0].name, "Amy B");
    EXPECT_EQ(+edit_->Record().index, +stored.index);
    EXPECT_EQ(edit_->Record().reserved782[0], 0x5A);
    EXPECT_EQ(edit_->Record().numbers[SLOT_PHONE3].rest[0], 0x33);

    // A contact gone meanwhile cannot be changed.
    ASSERT_EQ(BL_DeleteContact(&pc[0]), 0);
    edit_->OpenEdit(stored);
    // Saving a contact deleted meanwhile shows message 4047.
    edit_->BtOKClick();
    EXPECT_TRUE(ShownId(4047));
}

TEST_F(PhonebookForms, AFullStorageIsNamedWhenTheAddFails) {
    // A SIM capacity of 0 makes the add fail. The message is 4049 with Text(4003) filled in, and
    // the form stays open.
    ChangeSizes(STORAGE_SIM, [](_VELK_FIELD_SIZES& f) { f.contactCapacity = 0; });
    edit_->OpenNew(Contact(STORAGE_SIM, "Ben", {"12"}), true, nullptr);
    edit_->BtOKClick();
    EXPECT_TRUE(Shown(Text(4049).arg(Text(4003))));
    EXPECT_TRUE(edit_->isVisible());
}

TEST_F(PhonebookForms, SaveNumberOpensANewContactAndShowsTheCallerAgain) {
    QWidget caller;
    // SaveNumber hides the caller and opens a new contact carrying the number. Saving shows the
    // caller again and adds one PC contact.
    book_->SaveNumber(QStringLiteral("+4930123"), &caller);
    EXPECT_TRUE(edit_->isVisible());
    EXPECT_FALSE(edit_->Editing());
    EXPECT_EQ(edit_->EdPhoneNumber->text(), QStringLiteral("+4930123"));
    EXPECT_FALSE(caller.isVisible());
    edit_->EdName->setText(QStringLiteral("Office"));
    edit_->BtOKClick();
    EXPECT_TRUE(caller.isVisible());
    EXPECT_EQ(Count(STORAGE_PC), 1u);
}

TEST_F(PhonebookForms, NoCardClosesAnEditAndMovesANewContactToThePc) {
    Add(Contact(STORAGE_PC, "Cal", {"1"}));
    edit_->OpenEdit(Stored(STORAGE_PC)[0]);
    // Device state 1 closes an edit in progress. A new SIM contact stays open and is switched to
    // the PC, with the SIM choice disabled.
    book_->DeviceStateChanged(1);
    EXPECT_FALSE(edit_->isVisible());
    book_->DeviceStateChanged(12);
    edit_->OpenNew(Contact(STORAGE_SIM, ""), true, nullptr);
    ASSERT_TRUE(edit_->RBSIM->isChecked());
    book_->DeviceStateChanged(1);
    EXPECT_TRUE(edit_->isVisible());
    EXPECT_TRUE(edit_->RBPC->isChecked());
    EXPECT_FALSE(edit_->RBSIM->isEnabled());
}

TEST_F(PhonebookForms, ViewShowsTheContactAndItsStorage) {
    Show(pbclip::kPcRoot);
    book_->MINewGroupClick();
    // The new group's id is read from the first child of the PC root.
    const std::int32_t group = book_->Node(pbclip::kPcRoot)->child(0)->data(0, Qt::UserRole).toInt();
    auto r = Contact(STORAGE_PC, "Dee", {"1", "2", "3"}, static_cast<std::uint32_t>(group));
    std::strcpy(r.email, "dee@example.org");
    Add(r);
    Add(Contact(STORAGE_SIM, "Eve", {"4"}));
    const struct {
        std::int32_t node;
        QStringList texts;
        bool sim;
    } cases[] = {{pbclip::kPcRoot, {"Dee", "1", "2", "3", "dee@example.org", "my group"}, false},
                 {pbclip::kSimRoot, {"Eve", "4", "", "", "", ""}, true}};
    // Each storage holds one contact, so Check() with no names checks exactly it for viewing.
    for (const auto& c : cases) {
        Show(c.node);
        Check();
        book_->BtViewContactClick();
        ASSERT_TRUE(view_->isVisible());
        const QStringList shown{view_->LbName->text(),    view_->LbPhoneNum->text(), view_->LbHomePhone->text(),
                                view_->LbTel1->text(),    view_->LbEmail->text(),    view_->LbGroup->text()};
        EXPECT_EQ(shown, c.texts);
        EXPECT_EQ(view_->RBSIM->isChecked(), c.sim);
        EXPECT_EQ(view_->RBPC->isChecked(), !c.sim);
        view_->hide();
    }
}

TEST_F(PhonebookForms, ChooserReturnsTheRightListsNumbers) {
    Add(Contact(STORAGE_PC, "Fin", {"100", "", "102"}));
    Add(Contact(STORAGE_PC, "Gil", {"200"}));
    Add(Contact(STORAGE_SIM, "Hue", {"300"}));
    sel_->SetCardReady(true);
    const struct {
        int answer;
        int storageIndex;
        QStringList pick;
        int alternative;  // -1: keep the mobile number
        int count;
        QString numbers;
    } cases[] = {{1, 0, {"Fin", "Gil"}, -1, 2, "100;200"},
                 {1, 0, {"Fin"}, 1, 1, "102"},
                 {1, 1, {"Hue"}, -1, 1, "300"},
                 {2, 0, {"Fin"}, -1, 0, ""}};
    for (const auto& c : cases) {
        // The responder runs instead of the user: it picks the location and the rows, moves them
        // right and returns the answer.
        TFrmSel::SetResponder([&c](TFrmSel& s) {
            s.CbSelectLocation->setCurrentIndex(c.storageIndex);
            for (int i = 0; i < s.LvLeft->topLevelItemCount(); ++i)
                if (c.pick.contains(s.LvLeft->topLevelItem(i)->text(0))) s.LvLeft->topLevelItem(i)->setSelected(true);
            if (c.alternative >= 0) {
                EXPECT_EQ(s.CbPhoneList->count(), 2);
                s.CbPhoneList->setCurrentIndex(c.alternative);
                // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a
                // user choice would.
                emit s.CbPhoneList->activated(c.alternative);
            }
            s.BtLtoRClick();
            return c.answer;
        });
        QString numbers;
        EXPECT_EQ(sel_->Run(&numbers), c.count) << c.numbers.toStdString();
        EXPECT_EQ(numbers, c.numbers);
    }
    EXPECT_EQ(sel_->windowTitle(), Text(4040));
}

TEST_F(PhonebookForms, ChooserNumberChoiceForgetsARowClearedWithItsList) {
    Add(Contact(STORAGE_PC, "Ida", {"100", "101"}));
    // The first run moves Ida right and selects her row there, so the number choice is tied to
    // that row, then answers 2.
    TFrmSel::SetResponder([](TFrmSel& s) {
        s.LvLeft->topLevelItem(0)->setSelected(true);
        s.BtLtoRClick();
        s.LvRight->topLevelItem(0)->setSelected(true);  // the number choice sits on this row
        EXPECT_EQ(s.CbPhoneList->count(), 2);
        return 2;
    });
    QString numbers;
    EXPECT_EQ(sel_->Run(&numbers), 0);
    // The next run clears the right list; a late choice must not reach the old row.
    TFrmSel::SetResponder([](TFrmSel& s) {
        // At the start of this run the right list is already empty. A choice arriving now must
        // change nothing, so answer 1 still returns 0 numbers.
        emit s.CbPhoneList->activated(1);
        return 1;
    });
    EXPECT_EQ(sel_->Run(&numbers), 0);
}

}  // namespace
