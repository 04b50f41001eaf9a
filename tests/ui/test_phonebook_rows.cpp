// The phonebook list's rows: check boxes that show the selection, orders
// that keep the checked contacts, and searches over a store that changed
// since the list was filled.
#include <gtest/gtest.h>

#include "phonebook/pb_listmodel.h"
#include "tests/ui/test_phonebook_fixture.h"

namespace {

class PhonebookRows : public PhonebookWindow {
protected:
    QModelIndex BoxOf(int row) const { return book_->ContactRows->index(row, 0); }
    bool Boxed(int row) const { return BoxOf(row).data(Qt::CheckStateRole).toInt() == Qt::Checked; }
    QStringList CheckedNames() const {
        QStringList out;
        for (int row : book_->CheckedRows()) out << RowName(row);
        return out;
    }
    QStringList BoxedNames() const {
        QStringList out;
        for (int row = 0; row < Rows(); ++row)
            if (Boxed(row)) out << RowName(row);
        return out;
    }
    QStringList StoredNames() const {
        QStringList out;
        for (const auto& r : Stored(STORAGE_PC)) out << QString::fromLatin1(r.name);
        out.sort();
        return out;
    }
};

TEST_F(PhonebookRows, CheckBoxesShowTheSelectionAndAClickOnOneSelectsItsRow) {
    for (const char* n : {"Ada", "Ben", "Cyd"}) Add(Contact(STORAGE_PC, n, {"1"}));
    Show(pbclip::kPcRoot);
    Check({"Ada", "Cyd"});
    EXPECT_EQ(BoxedNames(), (QStringList{"Ada", "Cyd"}));
    const struct {
        int row;
        bool on;
        QStringList checked;
        bool edit;  // exactly one checked
    } clicks[] = {{1, true, {"Ada", "Ben", "Cyd"}, false}, {0, false, {"Ben", "Cyd"}, false}, {2, false, {"Ben"}, true}};
    for (const auto& c : clicks) {
        ASSERT_TRUE(book_->ContactRows->setData(BoxOf(c.row), c.on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
        EXPECT_EQ(CheckedNames(), c.checked) << c.row;
        EXPECT_EQ(BoxedNames(), c.checked) << c.row;
        EXPECT_EQ(book_->MIEditContact->isEnabled(), c.edit) << c.row;
    }
    EXPECT_EQ(book_->LbName->text(), QStringLiteral("Ben"));
    // A refill starts with nothing checked, as the list is built anew.
    book_->RefreshList();
    EXPECT_TRUE(BoxedNames().isEmpty());
    EXPECT_FALSE(book_->MIDeleteContact->isEnabled());
    EXPECT_TRUE(book_->LbName->text().isEmpty());
}

TEST_F(PhonebookRows, TheCheckedContactsStayCheckedThroughASortAndAreTheOnesDeleted) {
    const char* names[] = {"Dot", "Bo", "Eve", "Al", "Cy"};
    for (int i = 0; i < 5; ++i) Add(Contact(STORAGE_PC, names[i], {std::to_string(50 - i)}));
    const struct {
        int column;
        QStringList order;  // after the click
    } cases[] = {{1, {"Eve", "Dot", "Cy", "Bo", "Al"}},  // the name column turned round
                 {2, {"Cy", "Al", "Eve", "Bo", "Dot"}}};  // by mobile number, ascending
    for (const auto& c : cases) {
        Show(pbclip::kPcRoot);
        Check({"Bo", "Dot"});
        book_->ColumnClick(c.column);
        EXPECT_EQ(Names(), c.order) << c.column;
        EXPECT_EQ(BoxedNames().size(), 2) << c.column;
        QStringList checked = CheckedNames();
        checked.sort();
        EXPECT_EQ(checked, (QStringList{"Bo", "Dot"})) << c.column;
    }
    Answer({1});
    book_->MIDeleteContactClick();
    EXPECT_EQ(StoredNames(), (QStringList{"Al", "Cy", "Eve"}));
    EXPECT_EQ(Names(), (QStringList{"Cy", "Al", "Eve"}));
}

TEST_F(PhonebookRows, EqualNamesKeepTheirOrderWhicheverWayTheListIsTurned) {
    // "ann" and "Ann" compare equal; each way round they stay in filling order.
    Add(Contact(STORAGE_PC, "ann", {"1"}));
    Add(Contact(STORAGE_PC, "Bob", {"2"}));
    Add(Contact(STORAGE_PC, "Ann", {"3"}));
    Show(pbclip::kPcRoot);
    auto mobiles = [this] {
        QStringList out;
        for (int row = 0; row < Rows(); ++row) out << Cell(row, 2);
        return out;
    };
    const QStringList turns[] = {{"1", "3", "2"}, {"2", "1", "3"}, {"1", "3", "2"}};
    EXPECT_EQ(mobiles(), turns[0]);
    for (int i = 1; i < 3; ++i) {
        book_->ColumnClick(1);
        EXPECT_EQ(mobiles(), turns[i]) << i;
    }
    // From another column's order the name order is made by a sort.
    book_->ColumnClick(2);
    book_->ColumnClick(1);
    EXPECT_EQ(mobiles(), turns[0]);
}

TEST_F(PhonebookRows, ASearchAfterTheStoreChangedKeepsOnlyContactsStillThere) {
    const struct {
        const char* gone;  // deleted behind the list's back
        QStringList kept;
    } cases[] = {{"", {"lake 1", "lake 2", "lake 3"}}, {"lake 1", {"lake 2", "lake 3"}},
                 {"dry", {"lake 1", "lake 2", "lake 3"}}, {"lake 3", {"lake 1", "lake 2"}}};
    for (const auto& c : cases) {
        for (const auto& r : Stored(STORAGE_PC)) ASSERT_EQ(BL_DeleteContact(&r), 0);
        for (const char* n : {"lake 1", "dry", "lake 2", "lake 3"}) Add(Contact(STORAGE_PC, n, {"7"}));
        Show(pbclip::kPcRoot);
        for (const auto& r : Stored(STORAGE_PC)) {
            if (std::string(r.name) == c.gone) {
                ASSERT_EQ(BL_DeleteContact(&r), 0);
            }
        }
        // One added since the filling is not in the list and stays out of it.
        Add(Contact(STORAGE_PC, "lake 4", {"8"}));
        book_->EdSearchText->setText(QStringLiteral("lake"));
        book_->BtSearchClick();
        EXPECT_EQ(Names(), c.kept) << c.gone;
    }
}

}  // namespace
