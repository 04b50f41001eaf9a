// The phonebook window's tree, list, search, groups, files, dial and card
// states.
#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>

#include "app/callseam.h"
#include "phonebook/domain/pb_files.h"
#include "platform/timer.h"
#include "tests/ui/test_phonebook_fixture.h"

namespace {

// Lists the texts of the PC root's children in tree order.
class PhonebookList : public PhonebookWindow {
protected:
    QStringList GroupNames() const {
        QStringList out;
        QTreeWidgetItem* pc = book_->Node(pbclip::kPcRoot);
        for (int i = 0; i < pc->childCount(); ++i) out << pc->child(i)->text(0);
        return out;
    }
};

// The first new group is "my group" and later ones add a counter from 0: "my group 0", then "my
// group 1".
TEST_F(PhonebookList, NewGroupsAreMyGroupThenNumbered) {
    Show(pbclip::kPcRoot);
    for (int i = 0; i < 3; ++i) book_->MINewGroupClick();
    EXPECT_EQ(GroupNames(), (QStringList{"my group", "my group 0", "my group 1"}));
    // A new group under the SIM root is not made.
    Show(pbclip::kSimRoot);
    // With the SIM root on show the click adds no group, so three remain.
    book_->MINewGroupClick();
    EXPECT_EQ(GroupNames().size(), 3);
}

TEST_F(PhonebookList, RenamingAGroupRefusesEmptyAndTakenNamesAndDeleteTakesItsContacts) {
    Show(pbclip::kPcRoot);
    book_->MINewGroupClick();
    book_->MINewGroupClick();
    // The second child is "my group 0", the group renamed below.
    QTreeWidgetItem* second = book_->Node(pbclip::kPcRoot)->child(1);
    // The group id is read from the item's Qt::UserRole data in column 0.
    const std::int32_t id = second->data(0, Qt::UserRole).toInt();
    const struct {
        QString typed;
        QString kept;
        unsigned box;  // 0: none
    } cases[] = {{"", "my group 0", 4079}, {"my group", "my group 0", 4076}, {"Family", "Family", 0}};
    // setText runs the tree's rename handling. An empty name reverts with box 4079, a name already
    // taken reverts with 4076, and "Family" is accepted with no box. Each case also checks the
    // name the store holds.
    for (const auto& c : cases) {
        boxes_.clear();
        second->setText(0, c.typed);  // as the tree's editor does
        EXPECT_EQ(second->text(0), c.kept) << c.typed.toStdString();
        _VELK_GROUP_RECORD g{};
        g.storage = STORAGE_PC;
        ASSERT_EQ(BL_GetGroupName(id, &g), 0);
        EXPECT_EQ(QString::fromLatin1(g.name), c.kept);
        EXPECT_EQ(!boxes_.empty(), c.box != 0);
        if (c.box) {
            EXPECT_TRUE(ShownId(c.box));
        }
    }

    // Nia is in the renamed group, now Family, and Oz is in none.
    Add(Contact(STORAGE_PC, "Nia", {"700"}, static_cast<std::uint32_t>(id)));
    Add(Contact(STORAGE_PC, "Oz", {"701"}));
    Show(pbclip::kPcRoot);
    boxes_.clear();
    book_->MIDeleteGroupClick();  // a root
    // A root cannot be deleted: box 4073 is shown and nothing changes.
    EXPECT_TRUE(ShownId(4073));
    Show(id);
    // Answer 1 confirms the deletion asked about next.
    Answer({1});
    book_->MIDeleteGroupClick();
    // The box names the deleted group, Family.
    EXPECT_TRUE(Shown(Text(4072).arg("Family")));
    EXPECT_EQ(GroupNames(), QStringList{"my group"});
    // Deleting the group removed Nia too; Oz is the only contact left.
    const auto pc = Stored(STORAGE_PC);
    ASSERT_EQ(pc.size(), 1u);
    EXPECT_STREQ(pc[0].name, "Oz");
}

TEST_F(PhonebookList, SearchKeepsRowsWithTheTextInAnyShownFieldOrTheEmail) {
    auto withEmail = Contact(STORAGE_PC, "Pia", {"800"});
    std::strcpy(withEmail.email, "pia@lake.example");
    Add(withEmail);
    // Quinn's second number is "lake", so number fields are searched as well as names.
    Add(Contact(STORAGE_PC, "Quinn", {"801", "lake"}));
    Add(Contact(STORAGE_PC, "Rae", {"802"}));
    const struct {
        const char* text;
        QStringList rows;
    } cases[] = {{"lake.ex", {"Pia"}}, {"lake", {"Pia", "Quinn"}}, {"Lake", {}}, {"80", {"Pia", "Quinn", "Rae"}}};
    // "lake.ex" matches only Pia's email, and "lake" adds Quinn's number. "Lake" matches nothing,
    // so the search is case-sensitive. "80" matches all three numbers: 800, 801 and 802.
    for (const auto& c : cases) {
        Show(pbclip::kPcRoot);
        book_->EdSearchText->setText(QString::fromLatin1(c.text));
        book_->BtSearchClick();
        QStringList rows;
        for (int i = 0; i < Rows(); ++i) rows << RowName(i);
        rows.sort();
        EXPECT_EQ(rows, c.rows) << c.text;
        // The count label is Text(4009) with the number of rows kept.
        EXPECT_EQ(book_->LbSumTips->text(), Text(4009).arg(c.rows.size()));
    }
}

TEST_F(PhonebookList, ColumnClicksSortAndTurnRound) {
    for (const char* n : {"bea", "Al", "cal"}) Add(Contact(STORAGE_PC, n, {"9"}));
    Show(pbclip::kPcRoot);
    EXPECT_EQ(Names(), (QStringList{"Al", "bea", "cal"}));
    // The first click on the name column turns the order round and the second puts it back.
    book_->ColumnClick(1);
    EXPECT_EQ(Names(), (QStringList{"cal", "bea", "Al"}));
    book_->ColumnClick(1);
    EXPECT_EQ(Names(), (QStringList{"Al", "bea", "cal"}));
}

TEST_F(PhonebookList, CommandsFollowTheCheckedRowsAndDetailsShowOne) {
    auto one = Contact(STORAGE_PC, "Sam", {"900", "901"});
    std::strcpy(one.email, "sam@example.org");
    std::strcpy(one.note, "neighbour");
    Add(one);
    Add(Contact(STORAGE_PC, "Tia", {"902"}));
    Show(pbclip::kPcRoot);
    const struct {
        QStringList checked;
        bool edit, del, paste;
        QString name;
    } cases[] = {{{}, false, false, false, ""}, {{"Sam"}, true, true, false, "Sam"}, {{"Sam", "Tia"}, false, true, false, ""}};
    for (const auto& c : cases) {
        book_->SelectAll(false);
        // A name with no row stands for the case with nothing checked.
        Check(c.checked.isEmpty() ? QStringList{"nobody"} : c.checked);
        EXPECT_EQ(book_->MIEditContact->isEnabled(), c.edit);
        EXPECT_EQ(book_->MIDial->isEnabled(), c.edit);
        EXPECT_EQ(book_->MIDeleteContact->isEnabled(), c.del);
        EXPECT_EQ(book_->MIPaste->isEnabled(), c.paste);
        EXPECT_TRUE(book_->MISelectAll->isEnabled());
        EXPECT_EQ(book_->LbName->text(), c.name);
    }
    book_->SelectAll(false);
    Check({"Sam"});
    // The first number shows as the phone number and the second as the home phone.
    EXPECT_EQ(book_->LbPhoneNum->text(), QStringLiteral("900"));
    EXPECT_EQ(book_->LbHomePhone->text(), QStringLiteral("901"));
    EXPECT_EQ(book_->LbEmail->text(), QStringLiteral("sam@example.org"));
    EXPECT_EQ(book_->LbNote->text(), QStringLiteral("neighbour"));
    // No SMS editor in this program yet: a new message is not offered.
    EXPECT_FALSE(book_->MINewMessage->isEnabled());
    // Copying the checked row enables Paste.
    book_->MICopyClick();
    EXPECT_TRUE(book_->MIPaste->isEnabled());
}

// Keeps the emergency checks of CardEmergencySeam and records each dialled number instead of
// calling.
class RecordingSeam : public callseam::CardEmergencySeam {
public:
    void Dial(const QString& number) override { dialled << number; }
    QStringList dialled;
};

TEST_F(PhonebookList, DialTakesTheOnlyNumberOrAsksAmongSeveral) {
    RecordingSeam seam;
    callseam::Install(&seam);
    // Una has one number, in slot 1; Vic has numbers in slots 0 and 2; Wes has none.
    Add(Contact(STORAGE_PC, "Una", {"", "1111"}));
    Add(Contact(STORAGE_PC, "Vic", {"2222", "", "3333"}));
    Add(Contact(STORAGE_PC, "Wes", {}));
    QStringList offered;
    // Records the numbers offered and picks the last, so Vic's dial goes to 3333.
    book_->ChooseNumber = [&offered](const QStringList&, const QStringList& numbers) {
        offered = numbers;
        return numbers.back();
    };
    Show(pbclip::kPcRoot);
    for (const char* name : {"Una", "Vic", "Wes"}) {
        book_->SelectAll(false);
        Check({name});
        book_->BtDialClick();
    }
    // The seam is removed while the local seam object still exists.
    callseam::Install(nullptr);
    // Una's only number is dialled without a question, Vic's choice is 3333, and Wes dials
    // nothing. Empty slots are never offered.
    EXPECT_EQ(seam.dialled, (QStringList{"1111", "3333"}));
    EXPECT_EQ(offered, (QStringList{"2222", "3333"}));
}

TEST_F(PhonebookList, CancelledFileDialogsTouchNothing) {
    // Any file written under a relative default name would land in dir_, where the checks below
    // look.
    QDir::setCurrent(dir_.path());
    Add(Contact(STORAGE_PC, "Xan", {"4444"}));
    Show(pbclip::kPcRoot);
    Check();
    using Handler = void (TFrmContacts::*)();
    // Every handler that asks for a file name, to be called in turn.
    const Handler handlers[] = {&TFrmContacts::MIExportContactClick, &TFrmContacts::MISaveContactAsClick,
                                &TFrmContacts::MIExportVCardClick, &TFrmContacts::MIImportContactClick,
                                &TFrmContacts::MIImportVCardClick};
    // A file a careless import would read twice.
    ASSERT_TRUE(pbfile::WriteRecords(FilePath("phonebook.dat"), {&Stored(STORAGE_PC)[0]}));
    // The test leaves AskFileName as the fixture set it. Each handler must end without reading or
    // writing: one stored record, no .txt or .vcf, and no box.
    for (Handler h : handlers) (book_.get()->*h)();
    EXPECT_EQ(Count(STORAGE_PC), 1u);
    EXPECT_FALSE(QFile::exists(FilePath("phonebook.txt")));
    EXPECT_FALSE(QFile::exists(FilePath("phonebook.vcf")));
    QFile dat(FilePath("phonebook.dat"));
    ASSERT_TRUE(dat.open(QIODevice::ReadOnly));
    // phonebook.dat still holds exactly one record, so it was neither read back into the store nor
    // written again.
    EXPECT_EQ(dat.size(), qint64(sizeof(_VELK_CONTACT_RECORD)));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(PhonebookList, ImportAddsWholeRecordsOfKnownStoragesAndSaysWhatItSkipped) {
    std::vector<_VELK_CONTACT_RECORD> records = {Contact(STORAGE_PC, "Yul", {"1"}), Contact(STORAGE_PC, "Zed", {"2"}),
                                                 Contact(7, "Bad", {"3"})};
    // The file order is Yul, Bad, Zed.
    QByteArray image = pbfile::RecordImage({&records[0], &records[2], &records[1]});
    // 100 bytes follow the whole records; they must not become a record.
    image.append(QByteArray(100, 'f'));  // a trailing fragment
    QFile f(FilePath("in.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(image);
    f.close();
    book_->AskFileName = [this](bool save, const QString&, const QString&) { return save ? QString() : FilePath("in.dat"); };
    Show(pbclip::kPcRoot);
    book_->MIImportContactClick();
    std::vector<std::string> names;
    for (const auto& r : Stored(STORAGE_PC)) names.emplace_back(r.name);
    // Yul and Zed are added in file order; Bad and the trailing bytes are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"Yul", "Zed"}));
    EXPECT_EQ(Rows(), 2);
    // The summary box is Text(4087) with 2 and 2.
    EXPECT_TRUE(Shown(Text(4087).arg(2).arg(2)));
}

TEST_F(PhonebookList, ExportAndSaveAsWriteTheCheckedRowsInListOrder) {
    // They are stored as Bb, Aa, Cc, while the list by name shows Aa, Bb, Cc.
    Add(Contact(STORAGE_PC, "Bb", {"2"}));
    Add(Contact(STORAGE_PC, "Aa", {"1"}));
    Add(Contact(STORAGE_PC, "Cc", {"3"}));
    Show(pbclip::kPcRoot);
    Check({"Aa", "Bb"});
    // The answer depends on the proposed name: the text export proposes "phonebook.txt" and gets
    // list.text; the other handler gets out.dat.
    book_->AskFileName = [this](bool, const QString& proposed, const QString&) {
        return FilePath(proposed == "phonebook.txt" ? "list.text" : "out.dat");
    };
    book_->MIExportContactClick();
    book_->MISaveContactAsClick();
    pbfile::ReadResult read;
    ASSERT_TRUE(pbfile::ReadRecords(FilePath("out.dat"), &read));
    ASSERT_EQ(read.records.size(), 2u);
    // The records come out in list order, Aa then Bb, not in store order.
    EXPECT_STREQ(read.records[0].name, "Aa");
    EXPECT_STREQ(read.records[1].name, "Bb");
    // The text file's name gets its ".txt".
    QFile text(FilePath("list.text.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // Each line is the name followed by four tab-separated number fields and CRLF.
    EXPECT_EQ(text.readAll(), QByteArray("Aa\t1\t\t\t\r\nBb\t2\t\t\t\r\n"));
}

TEST_F(PhonebookList, CardStatesShowAndHideTheSimAndRetryItsLoad) {
    // At start the SIM root is in the tree and the hint is Text(4008).
    EXPECT_NE(book_->Node(pbclip::kSimRoot), nullptr);
    EXPECT_EQ(book_->LbTreeHint->text(), Text(4008));
    Show(pbclip::kSimRoot);
    EXPECT_EQ(book_->ListStorage(), STORAGE_SIM);

    // State 1 removes the SIM root, and the list falls back to PC storage. The hint becomes
    // Text(4007), the retry timer stops and the location combo is disabled.
    book_->DeviceStateChanged(1);
    EXPECT_EQ(book_->Node(pbclip::kSimRoot), nullptr);
    EXPECT_EQ(book_->ListStorage(), STORAGE_PC);
    EXPECT_EQ(book_->LbTreeHint->text(), Text(4007));
    EXPECT_FALSE(book_->TimerLoadSIMData->Enabled());
    EXPECT_FALSE(sel_->CbSelectLocation->isEnabled());

    // The next Velk_LoadContacts call fails with 99.
    velk_sim::FailNext("Velk_LoadContacts", 99);
    // State 12 with a failed load leaves the SIM out of the tree and starts retrying every 10000
    // ms.
    book_->DeviceStateChanged(12);
    EXPECT_FALSE(book_->SimLoaded());
    EXPECT_EQ(book_->Node(pbclip::kSimRoot), nullptr);
    EXPECT_TRUE(book_->TimerLoadSIMData->Enabled());
    EXPECT_EQ(book_->TimerLoadSIMData->Interval(), 10000);
    EXPECT_TRUE(sel_->CbSelectLocation->isEnabled());

    velk_sim::FailNext("Velk_LoadContacts", 99);
    // The second failure keeps the timer on. The next fire loads, stops the timer and puts the SIM
    // root back.
    book_->TimerLoadSIMData->Fire();
    EXPECT_TRUE(book_->TimerLoadSIMData->Enabled());
    book_->TimerLoadSIMData->Fire();
    EXPECT_TRUE(book_->SimLoaded());
    EXPECT_FALSE(book_->TimerLoadSIMData->Enabled());
    EXPECT_NE(book_->Node(pbclip::kSimRoot), nullptr);
    // The SIM info label is Text(4053) filled with the SIM's name and the two counts shown.
    EXPECT_EQ(book_->LbStorageInfoSIM->text(), Text(4053).arg(Text(4003)).arg(0).arg(250));
}

}  // namespace
