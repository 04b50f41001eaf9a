// The profile list page and its dialogs, the IP-address edit, the settings
// menu and the sound page.
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <cstring>

#include "connect/connect_host.h"
#include "connect/domain/profile.h"
#include "connect/set_netpop.h"
#include "connect/set_netsub.h"
#include "core/allsettings.h"
#include "platform/files.h"
#include "prefs/setmenu.h"
#include "prefs/soundpage.h"
#include "platform/codepage.h"
#include "tests/fixture/ui_fixture.h"
#include "velkdev/sim/control.h"
#include "widgets/imagebutton.h"
#include "widgets/ipedit.h"

namespace {

// Text() always gives four dotted parts, so an edit with nothing set reads as all zeros rather
// than as an empty string, and Clear() returns it to that same form.
TEST(IPAddressEdit, TextIsDottedDecimalAndZeroWhenEmpty) {
    TIPAddressEdit e(nullptr, "ip");
    EXPECT_EQ(e.Text(), "0.0.0.0");
    e.SetText("10.1.200.255");
    EXPECT_EQ(e.Text(), "10.1.200.255");
    e.SetText("300.2");   // a bad part and missing parts stay empty
    EXPECT_EQ(e.Text(), "0.2.0.0");
    e.Clear();
    EXPECT_EQ(e.Text(), "0.0.0.0");
}

// Each test gets a fresh profile page on the simulated card, with instant timing and the default
// profile file loaded. The add dialog, the edit dialog and the page all hang off one panel, so
// deleting the panel in TearDown frees all three.
class ProfilePages : public UiFixture {
protected:
    // The order matters here. The scenario is reset before StartCore so the core starts on a clean
    // card. The default profiles are written before FormShow so the first listing reflects them.
    // ResetHost runs before DeviceState is hooked so no hook from an earlier test survives.
    void SetUp() override {
        UiFixture::SetUp();
        velk_sim::ResetScenario();
        velk_sim::SetInstantTiming(true);
        StartCore();
        ASSERT_TRUE(profiles::LoadDefault());
        ResetHost();
        // The lambda reads the field on every call, so a test that changes deviceState part-way
        // through changes what the host reports from then on.
        Host().DeviceState = [this] { return deviceState; };
        panel = new QWidget;
        add = new TSet_netpopform(panel);
        edit = new TSet_netpopeditform(panel);
        page = new TSet_netsub(panel, add, edit);
        page->FormShow();
    }
    void TearDown() override {
        // The responder is static, and some tests install fills that capture their locals by
        // reference. It is cleared before the panel and its dialogs are deleted.
        TSet_netpopbase::SetResponder({});
        delete panel;
        ResetHost();
        UiFixture::TearDown();
    }
    // Returns the row texts in display order. The tests treat this as what the person sees.
    QStringList listed() const {
        QStringList n;
        for (int i = 0; i < page->ListBoxFileName->count(); ++i) n << page->ListBoxFileName->item(i)->text();
        return n;
    }
    // indexOf gives -1 for a name that is not listed, and setCurrentRow(-1) leaves the list with
    // no current row.
    void select(const QString& name) { page->ListBoxFileName->setCurrentRow(listed().indexOf(name)); }
    // Answers the next dialog: fill it, press OK; the result is the dialog's.
    void respond(std::function<void(TSet_netpopbase&)> fill, int* calls = nullptr) {
        // The responder copies fill and the calls pointer, so whatever calls points to must
        // outlive the responder. The result is reset to 0 before filling, so a result left over
        // from an earlier run cannot count as accepted. A result of 1 after OkButtonClick is
        // passed on, and any other value is reported as 2.
        TSet_netpopbase::SetResponder([fill, calls](TSet_netpopbase& d) {
            if (calls) ++*calls;
            d.setResult(0);
            fill(d);
            d.OkButtonClick();
            return d.result() == 1 ? 1 : 2;
        });
    }
    // If the name is missing, the failure is recorded with that name, and a zero-filled record is
    // still returned so the caller's field checks fail plainly.
    ProfileRecord stored(const std::string& name) {
        ProfileRecord r{};
        EXPECT_TRUE(profiles::Find(name, &r)) << name;
        return r;
    }
    QWidget* panel = nullptr;
    TSet_netpopform* add = nullptr;
    TSet_netpopeditform* edit = nullptr;
    TSet_netsub* page = nullptr;
    // This is the state the host reports until a test lowers it. The default-profile test sets 11
    // to check that the card is not updated.
    std::uint8_t deviceState = 12;
};

// The three built-in rows each keep Delete disabled and show the Text(3156) caption on Edit. A row
// added through the dialog enables Delete and switches the caption to Text(3038).
TEST_F(ProfilePages, ListShowsTheProfilesAndBuiltInsCannotBeDeleted) {
    EXPECT_EQ(listed(), (QStringList{"Linkora Default", "Internet APN", "Context 1 CHAP"}));
    EXPECT_EQ(page->Edit_Default->text(), "Linkora Default");
    for (int row : {0, 1, 2}) {
        page->ListBoxFileName->setCurrentRow(row);
        EXPECT_FALSE(page->DeleteButton->isEnabled());
        EXPECT_EQ(page->EditButton->text(), Text(3156));
    }
    respond([](TSet_netpopbase& d) { d.Edit_filename->setText("Mine"); });
    page->AddButtonClick();
    select("Mine");
    EXPECT_TRUE(page->DeleteButton->isEnabled());
    EXPECT_EQ(page->EditButton->text(), Text(3038));
}

// Records are 457 bytes each, so three records make 1371 bytes. Cutting 100 leaves 1271 = 2 × 457
// + 357, which is two whole records and a partial third. Only the two whole records are listed.
TEST_F(ProfilePages, ADamagedFileDisablesTheButtonsAndListsOnlyWholeRecords) {
    QByteArray d = files::ReadAll(profiles::ConfigPath()).value();
    d.chop(100);   // the last record cut short
    ASSERT_TRUE(files::WriteAtomic(profiles::ConfigPath(), d, true));
    page->FormShow();
    EXPECT_TRUE(Shown(Text(3050)));
    EXPECT_EQ(listed(), (QStringList{"Linkora Default", "Internet APN"}));
    for (auto* b : {page->AddButton, page->EditButton, page->DeleteButton, page->DefaultButton}) EXPECT_FALSE(b->isEnabled());
    // boxes_ is emptied between the two FormShow calls. The message recorded for the cut file is
    // dropped before the missing-file case runs.
    QFile::remove(profiles::ConfigPath());
    boxes_.clear();
    page->FormShow();
    EXPECT_TRUE(Shown(Text(3050)));
}

// Both dialog classes must place the DNS inputs in DnsPanel and the PDP input in PdpPanel, at the
// exact rectangles checked.
TEST_F(ProfilePages, DialogShowsWholeCaptionsAndPlacesTheAddressInputs) {
    for (TSet_netpopbase* d : {static_cast<TSet_netpopbase*>(add), static_cast<TSet_netpopbase*>(edit)}) {
        const std::string name = d->objectName().toStdString();
        EXPECT_EQ(d->PrimaryDns->parentWidget(), d->DnsPanel) << name;
        EXPECT_EQ(d->PrimaryDns->geometry(), QRect(88, 10, 120, 21)) << name;
        EXPECT_EQ(d->AlternateDns->geometry(), QRect(88, 42, 120, 21)) << name;
        EXPECT_EQ(d->PdpAddress->parentWidget(), d->PdpPanel) << name;
        EXPECT_EQ(d->PdpAddress->geometry(), QRect(56, 10, 120, 21)) << name;
        // Every caption fits its control and stays inside the dialog.
        for (QWidget* w : d->findChildren<QWidget*>()) {
            QString caption;
            if (auto* b = qobject_cast<QAbstractButton*>(w)) caption = b->text();
            if (auto* l = qobject_cast<QLabel*>(w)) caption = l->text();
            // Widgets with no caption or no object name are skipped. A caption that needs more
            // width than its widget has fails the check.
            if (caption.isEmpty() || w->objectName().isEmpty()) continue;
            EXPECT_LE(w->sizeHint().width(), w->width()) << name << " " << w->objectName().toStdString();
            // mapTo gives the widget's top-left corner in dialog coordinates. This way a control
            // nested in a panel is checked against the dialog's bounds rather than its parent's.
            const QRect inDialog(w->mapTo(d, QPoint(0, 0)), w->size());
            EXPECT_TRUE(d->rect().contains(inDialog)) << name << " " << w->objectName().toStdString();
        }
    }
}

// Each case breaks one input and expects exactly one message of kind 1, with the list still at
// three rows. The first case also clears the name, yet it expects only the APN message, so the APN
// is checked before the name.
TEST_F(ProfilePages, AddChecksItsInputsInOrder) {
    struct Case {
        const char* what;
        std::function<void(TSet_netpopbase&)> fill;
        unsigned text;
    } cases[] = {
        {"manual APN empty", [](TSet_netpopbase& d) { d.Radio_manul_APN->setChecked(true); d.Edit_filename->clear(); }, 3111},
        {"manual DNS both zero", [](TSet_netpopbase& d) { d.Radio_manual_DNS->setChecked(true); d.PrimaryDns->Clear(); d.AlternateDns->Clear(); }, 3112},
        {"manual PDP zero", [](TSet_netpopbase& d) { d.Radio_manual_PDP->setChecked(true); d.PdpAddress->Clear(); }, 3113},
        {"blank name", [](TSet_netpopbase& d) { d.Edit_filename->setText("   "); }, 3059},
        {"same name", [](TSet_netpopbase& d) { d.Edit_filename->setText("Internet APN"); }, 3060},
    };
    // boxes_ is cleared on each pass so that the size check of 1 counts only this case's messages.
    // A second message would mean the dialog went on past the first refused check.
    for (auto& c : cases) {
        boxes_.clear();
        respond(c.fill);
        page->AddButtonClick();
        ASSERT_EQ(boxes_.size(), 1u) << c.what;
        EXPECT_EQ(boxes_[0].text, Text(c.text)) << c.what;
        EXPECT_EQ(boxes_[0].kind, 1) << c.what;
        EXPECT_EQ(listed().size(), 3) << c.what;
    }
}

TEST_F(ProfilePages, ALongChineseNameIsCutOnACharacterAndStaysOneKey) {
    // Ten characters of two bytes each: the 20-byte field keeps nine.
    const QString ten = QString::fromUtf8("中华人民共和国北京市");
    respond([&](TSet_netpopbase& d) { d.Edit_filename->setText(ten); });
    page->AddButtonClick();
    // Nine two-byte characters fill 18 of the 20 bytes, so the expected listing is the first nine
    // characters.
    const QString nine = ten.left(9);
    ASSERT_EQ(listed().size(), 4);
    EXPECT_EQ(listed().last(), nine);
    // A second name that differs only past the cut would be the same key.
    boxes_.clear();
    // Only the tenth character differs. After the cut the key equals the nine-character name
    // already stored, so the add is refused with Text(3060) and the list stays at four.
    respond([&](TSet_netpopbase& d) { d.Edit_filename->setText(nine + QString::fromUtf8("县")); });
    page->AddButtonClick();
    EXPECT_TRUE(Shown(Text(3060)));
    EXPECT_EQ(listed().size(), 4);
    // The listed name finds its record: set default really changes the default.
    select(nine);
    page->DefaultButtonClick();
    ProfileRecord def{};
    ASSERT_TRUE(profiles::ReadDefaultFile(&def));
    // The name is decoded from the record's fixed-size field, the same way the list decodes it.
    // Equality therefore shows the default file holds the cut name.
    EXPECT_EQ(codepage::ToQString(def.name, sizeof def.name), nine);
    EXPECT_EQ(page->Edit_Default->text(), nine);
}

// The user name, the password and the APN are refused above their limits. Each refusal shows one
// message, and nothing is stored under "Long".
TEST_F(ProfilePages, WhatTheRecordOrTheCardCannotHoldIsRefusedWithAMessage) {
    const QString sixtyChinese = QString(60, QChar(0x4E2D));   // 120 bytes
    struct Case {
        const char* what;
        std::function<void(TSet_netpopbase&)> fill;
        unsigned text;
    } cases[] = {
        {"long user name", [&](TSet_netpopbase& d) { d.Check_Save->setChecked(true); d.FollowSaveChoice(); d.Edit_user_name->setText(sixtyChinese); }, 3161},
        {"long password", [&](TSet_netpopbase& d) { d.Check_Save->setChecked(true); d.FollowSaveChoice(); d.Edit_password->setText(sixtyChinese); }, 3161},
        {"APN of 100 bytes", [](TSet_netpopbase& d) { d.Radio_manul_APN->setChecked(true); d.Edit_manual_APN->setText(QString(100, QLatin1Char('a'))); }, 3162},
    };
    for (auto& c : cases) {
        boxes_.clear();
        // The fill captures the loop's c by reference. It runs inside this pass's AddButtonClick,
        // and the responder is replaced before c goes out of scope.
        respond([&](TSet_netpopbase& d) {
            d.Edit_filename->setText("Long");
            c.fill(d);
        });
        page->AddButtonClick();
        ASSERT_EQ(boxes_.size(), 1u) << c.what;
        EXPECT_EQ(boxes_[0].text, Text(c.text)) << c.what;
        EXPECT_EQ(listed().size(), 3) << c.what;
        ProfileRecord r{};
        EXPECT_FALSE(profiles::Find("Long", &r)) << c.what;
    }
    // At the limits the profile is stored with what was typed.
    respond([](TSet_netpopbase& d) {
        d.Edit_filename->setText("Long");
        d.Check_Save->setChecked(true);
        d.FollowSaveChoice();
        d.Edit_user_name->setText(QString(51, QChar(0x4E2D)) + QLatin1Char('x'));
        d.Radio_manul_APN->setChecked(true);
        d.Edit_manual_APN->setText(QString(99, QLatin1Char('a')));
    });
    page->AddButtonClick();
    const ProfileRecord r = stored("Long");
    // The user name is stored scrambled. Unscrambling and then decoding through the code page
    // recovers the typed text.
    EXPECT_EQ(codepage::ToQString(QByteArray::fromStdString(profiles::Unscramble(r.userName))),
              QString(51, QChar(0x4E2D)) + QLatin1Char('x'));
    EXPECT_EQ(profiles::Field(r.apn).size(), 99u);
}

// The record is appended directly, so the dialog's APN length check never sees it. Making it the
// default is then refused with Text(3165).
TEST_F(ProfilePages, ACardRefusingTheDefaultsApnIsTold) {
    ProfileRecord r = profiles::CurrentProfile();
    profiles::SetField(r.name, "Long APN");
    profiles::SetField(r.apnMode, "0");
    profiles::SetField(r.apn, std::string(103, 'a'));   // written by hand, past the card's limit
    ASSERT_TRUE(profiles::Append(r));
    page->FormShow();
    select(codepage::ToQString(r.name, sizeof r.name));
    boxes_.clear();
    page->DefaultButtonClick();
    EXPECT_TRUE(Shown(Text(3165)));
}

TEST_F(ProfilePages, ABlankPaddedNameIsStoredAsTypedAndEditListsItTrimmed) {
    respond([](TSet_netpopbase& d) {
        d.Edit_filename->setText(" Internet APN ");   // not the same as "Internet APN" for the add dialog
        d.Radio_manual_DNS->setChecked(true);
        d.PrimaryDns->SetText("8.8.8.8");
        d.AlternateDns->Clear();
        d.Check_Save->setChecked(true);
        d.FollowSaveChoice();
        d.Edit_user_name->setText("me");
    });
    page->AddButtonClick();
    ASSERT_EQ(listed().back(), " Internet APN ");
    ProfileRecord r = stored(" Internet APN ");
    EXPECT_EQ(profiles::Field(r.dns2), "0.0.0.0");   // the add dialog keeps the zero address
    EXPECT_EQ(profiles::Unscramble(r.userName), "me");

    // The edit dialog compares the trimmed name with the other names...
    select(" Internet APN ");
    // An empty fill keeps the values the dialog loaded, so OK checks the trimmed loaded name
    // against the other names.
    respond([](TSet_netpopbase& d) {});
    page->EditButtonClick();
    EXPECT_TRUE(Shown(Text(3060)));
    // ...stores the name as typed and lists it trimmed.
    boxes_.clear();
    respond([](TSet_netpopbase& d) { d.Edit_filename->setText(" Padded "); });
    page->EditButtonClick();
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(listed().back(), "Padded");
    r = stored(" Padded ");
    EXPECT_EQ(profiles::Field(r.dns2), "");   // the edit dialog stores the zero address as empty
    // The trimmed name is not a stored name: editing it again is refused
    // instead of overwriting whatever record was read last.
    int calls = 0;
    respond([](TSet_netpopbase& d) {}, &calls);
    page->EditButtonClick();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Shown(Text(3050)));
    EXPECT_EQ(listed().size(), 4);
    EXPECT_EQ(stored("Internet APN").apn, std::string("internet"));
}

TEST_F(ProfilePages, BuiltInProfilesOpenReadOnly) {
    select("Internet APN");
    // The checks run inside the dialog while it is open. The fields are disabled, but OK stays
    // enabled, and pressing it leaves the stored APN untouched.
    respond([](TSet_netpopbase& d) {
        for (QWidget* w : std::initializer_list<QWidget*>{d.Edit_filename, d.Edit_manual_APN, d.Radio_auto_APN,
                                                          d.Radio_manul_APN, d.PrimaryDns, d.PdpAddress, d.Check_Save})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(d.Edit_manual_APN->text(), "internet");
        EXPECT_TRUE(d.OkButton->isEnabled());
    });
    page->EditButtonClick();
    EXPECT_EQ(profiles::Field(stored("Internet APN").apn), "internet");
}

TEST_F(ProfilePages, EditingTheDefaultProfileRewritesItAndTellsTheCard) {
    // Make a profile of our own the default.
    respond([](TSet_netpopbase& d) {
        d.Edit_filename->setText("Work");
        d.Radio_manul_APN->setChecked(true);
        d.Edit_manual_APN->setText("corp.apn");
    });
    page->AddButtonClick();
    select("Work");
    page->DefaultButtonClick();
    EXPECT_EQ(page->Edit_Default->text(), "Work");
    EXPECT_EQ(velk_sim::GetModemPara().apn, "corp.apn");

    // Editing the current default rewrites the default file and also sends the new APN and PDP
    // type to the card.
    respond([](TSet_netpopbase& d) {
        d.Edit_manual_APN->setText("corp2.apn");
        d.Radio_PPP_PDP->setChecked(true);
    });
    page->EditButtonClick();
    ProfileRecord def{};
    ASSERT_TRUE(profiles::ReadDefaultFile(&def));
    EXPECT_EQ(profiles::Field(def.apn), "corp2.apn");
    EXPECT_EQ(velk_sim::GetModemPara().apn, "corp2.apn");
    EXPECT_EQ(velk_sim::GetModemPara().pdpType, "PPP");

    // Not ready: the card is not told.
    deviceState = 11;
    select("Internet APN");
    page->DefaultButtonClick();
    EXPECT_EQ(page->Edit_Default->text(), "Internet APN");
    EXPECT_EQ(velk_sim::GetModemPara().apn, "corp2.apn");
}

// Saying 2 to the confirmation keeps the profile. Saying 1 deletes it, shows Text(3160) and leaves
// the config file at 3 × 457 = 1371 bytes with no temp file behind.
TEST_F(ProfilePages, DeleteRefusesTheDefaultAsksAndLeavesNoTempFile) {
    page->DeleteButtonClick();
    EXPECT_TRUE(Shown(Text(3049)));
    respond([](TSet_netpopbase& d) { d.Edit_filename->setText("Spare"); });
    page->AddButtonClick();
    select("Spare");
    page->DefaultButtonClick();
    page->DeleteButtonClick();
    EXPECT_TRUE(Shown(Text(3052)));
    select("Linkora Default");
    page->DefaultButtonClick();
    select("Spare");
    Answer({2});
    page->DeleteButtonClick();
    EXPECT_EQ(listed().size(), 4);
    Answer({1});
    page->DeleteButtonClick();
    EXPECT_TRUE(Shown(Text(3160)));
    EXPECT_EQ(listed().size(), 3);
    EXPECT_FALSE(QFile::exists(profiles::TempPath()));
    EXPECT_EQ(files::ReadAll(profiles::ConfigPath())->size(), 3 * 457);
}

// --- settings menu and sound page -------------------------------------------

class SettingsArea : public ProfilePages {
protected:
    // The menu and the sound page share the profile page's panel. newSms.file is overwritten so
    // the sound page starts from a known stored file.
    void SetUp() override {
        ProfilePages::SetUp();
        menu = new TSetMenuForm(panel);
        sound = new TSet_soundform(panel);
        LoadAllSettings();
        std::strcpy(AllSettingsRecord().newSms.file, ".\\resource\\sound\\wav\\sms.wav");
    }
    void TearDown() override {
        // The browse responder is static as well, and it is cleared before the panel goes.
        TSet_soundform::SetBrowseResponder({});
        ProfilePages::TearDown();
    }
    TSetMenuForm* menu = nullptr;
    TSet_soundform* sound = nullptr;
};

// The button of the page being shown is disabled, and the other one is enabled. Cancel on the
// sound page returns to the profile page.
TEST_F(SettingsArea, MenuButtonsSwitchPagesAndMarkTheirOwn) {
    menu->OpenFromToolbar();
    EXPECT_EQ(menu->PageShown(), TSetMenuForm::PageProfiles);
    EXPECT_FALSE(menu->CfgfileButton->isEnabled());
    EXPECT_TRUE(menu->SoundcfgButton->isEnabled());
    menu->SoundcfgButtonClick();
    EXPECT_EQ(menu->PageShown(), TSetMenuForm::PageSounds);
    EXPECT_FALSE(menu->SoundcfgButton->isEnabled());
    EXPECT_TRUE(menu->CfgfileButton->isEnabled());
    EXPECT_FALSE(sound->isHidden());
    EXPECT_TRUE(page->isHidden());
    sound->CancelButtonClick();
    EXPECT_EQ(menu->PageShown(), TSetMenuForm::PageProfiles);
    EXPECT_TRUE(sound->isHidden());
    EXPECT_FALSE(page->isHidden());
}

// The checks below show Rows[2] is the new-message event and Rows[3] is the incoming call. Apply
// stays disabled until something changes.
TEST_F(SettingsArea, SoundPageAppliesMutesAndFilesAndBrowseKeepsTheLastChoice) {
    sound->FormShow();
    EXPECT_FALSE(sound->ApplyButton->isEnabled());
    const QString before = sound->Rows[2].file->text();
    EXPECT_FALSE(before.isEmpty());

    QString offer = FilePath("ring.wav");
    TSet_soundform::SetBrowseResponder([&](QFileDialog& d) {
        EXPECT_TRUE(d.nameFilters().join(" ").contains("*.mid"));
        return offer;
    });
    sound->BrowerButtonClick(3);
    EXPECT_EQ(sound->Rows[3].file->text(), offer);
    // An empty return stands for a cancelled dialog. The page then puts back the last browsed
    // path, even after the field was edited by hand.
    offer.clear();   // cancelled: the last choice is put in again
    sound->Rows[3].file->setText("changed");
    sound->BrowerButtonClick(3);
    EXPECT_EQ(sound->Rows[3].file->text(), FilePath("ring.wav"));

    sound->Rows[2].mute->click();
    EXPECT_TRUE(sound->ApplyButton->isEnabled());
    sound->ApplyButtonClick();
    EXPECT_TRUE(Shown(Text(3033)));
    EXPECT_FALSE(sound->ApplyButton->isEnabled());
    // Written to the file: a muted event keeps its file name.
    AllSettingsRecord() = AllSettings{};
    ASSERT_EQ(LoadAllSettings(), 0);
    EXPECT_EQ(AllSettingsRecord().newSms.muted, 1);
    EXPECT_EQ(QString::fromLatin1(AllSettingsRecord().newSms.file), before);
    EXPECT_EQ(QString::fromLocal8Bit(AllSettingsRecord().incomingCall.file), FilePath("ring.wav"));
}

// The first case path is "/" plus 1000 characters plus "/a.wav", which is 1007 bytes and over the
// limit. In both cases the row text and the Apply state stay as they were.
TEST_F(SettingsArea, SoundFilesTheRecordCannotKeepAreRefused) {
    sound->FormShow();
    const QString before = sound->Rows[1].file->text();
    struct Case {
        const char* what;
        QString path;
        unsigned text;
    } cases[] = {
        {"path over 999 bytes", QStringLiteral("/") + QString(1000, QLatin1Char('d')) + QStringLiteral("/a.wav"), 3163},
        {"characters outside the code page", FilePath(QString::fromUtf8("صوت.wav")), 3164},
    };
    for (const Case& c : cases) {
        boxes_.clear();
        // The responder captures this pass's c by reference and is replaced on the next pass.
        TSet_soundform::SetBrowseResponder([&](QFileDialog&) { return c.path; });
        sound->BrowerButtonClick(1);
        EXPECT_TRUE(Shown(Text(c.text))) << c.what;
        EXPECT_EQ(sound->Rows[1].file->text(), before) << c.what;
        EXPECT_FALSE(sound->ApplyButton->isEnabled()) << c.what;
    }
    // Chinese characters are in the code page: taken.
    const QString chinese = FilePath(QString::fromUtf8("铃声.wav"));
    TSet_soundform::SetBrowseResponder([&](QFileDialog&) { return chinese; });
    sound->BrowerButtonClick(1);
    EXPECT_EQ(sound->Rows[1].file->text(), chinese);
}

}  // namespace
