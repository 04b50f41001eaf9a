/*
 * A settings page that lists the stored connection profiles and lets the user add, edit, delete or
 * make one the default. Each show rebuilds the list from profiles::ReadAll and the default field
 * from the default record. Adding and editing go through the two dialogs passed to the
 * constructor, which get the current list names before they open. When the default is renamed or a
 * new default is chosen, the card gets the current profile's modem parameters through
 * passModemParameters. A damaged profile file disables all four buttons until the next show, and
 * the row-selection rule keeps Delete disabled for as long as Add is.
 */
#include "connect/set_netsub.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>

#include "app/messagebox.h"
#include "app/windows.h"
#include "connect/connect_host.h"
#include "connect/domain/profile.h"
#include "connect/set_netpop.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "prefs/setmenu.h"
#include "velkdev/velkdev.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"

namespace {
constexpr int kWidth = 433;
constexpr int kHeight = 271;
// Passes the size of the record's fixed name field so the conversion stays within that field.
QString nameOf(const ProfileRecord& r) { return codepage::ToQString(r.name, sizeof r.name); }
// Gives the code-page bytes of a list text, the form that profiles::Find, Delete, SetDefault and
// the current-profile comparison work with.
std::string bytes(const QString& s) { return codepage::FromQString(s).toStdString(); }
}  // namespace

TSet_netsub::TSet_netsub(QWidget* parent, TSet_netpopform* addDialog, TSet_netpopeditform* editDialog)
    : QWidget(parent), add_(addDialog), edit_(editDialog) {
    setObjectName(QStringLiteral("TSet_netsub"));
    setWindowTitle(GetString(3155));  // the caption the main window shows for this page
    setGeometry(183, 10, kWidth, kHeight);
    auto label = [this](const char* name, const QRect& r) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        return l;
    };
    Label_UserCFG = label("Label_UserCFG", QRect(16, 10, kWidth - 24, 24));
    Label_UserCFG->setStyleSheet(QStringLiteral("color: #154f82; font-size: 11pt; font-weight: bold;"));
    Label_FileName = label("Label_FileName", QRect(16, 40, 220, 20));
    ListBoxFileName = new QListWidget(this);
    ListBoxFileName->setObjectName(QStringLiteral("ListBoxFileName"));
    ListBoxFileName->setGeometry(16, 60, 260, 150);
    Label_Default = label("Label_Default", QRect(16, 222, 110, 22));
    Edit_Default = new QLineEdit(this);
    Edit_Default->setObjectName(QStringLiteral("Edit_Default"));
    Edit_Default->setGeometry(126, 220, 150, 24);
    Edit_Default->setReadOnly(true);
    AddButton = new TImageButton(this, "AddButton");
    EditButton = new TImageButton(this, "EditButton");
    DeleteButton = new TImageButton(this, "DeleteButton");
    DefaultButton = new TImageButton(this, "DefaultButton");
    // The four buttons sit in one column 40 px apart: y is 60, 100, 140 and 180, and each button
    // is 30 px high, which leaves a 10 px gap between them.
    int y = 60;
    for (TImageButton* b : {AddButton, EditButton, DeleteButton, DefaultButton}) {
        b->setGeometry(294, y, 120, 30);
        y += 40;
    }
    // Every change of the current row, including changes made by code, reruns the Delete and Edit
    // caption rules.
    connect(ListBoxFileName, &QListWidget::currentRowChanged, this, [this] { ListBoxFileNameClick(); });
    connect(AddButton, &QAbstractButton::clicked, this, [this] { AddButtonClick(); });
    connect(EditButton, &QAbstractButton::clicked, this, [this] { EditButtonClick(); });
    connect(DeleteButton, &QAbstractButton::clicked, this, [this] { DeleteButtonClick(); });
    connect(DefaultButton, &QAbstractButton::clicked, this, [this] { DefaultButtonClick(); });

    Label_UserCFG->setText(GetString(3034));
    Label_FileName->setText(GetString(3035));
    Label_Default->setText(GetString(3036));
    AddButton->setText(GetString(3037));
    EditButton->setText(GetString(3038));
    DeleteButton->setText(GetString(3039));
    DefaultButton->setText(GetString(3040));
    // The page is made hidden, and each later show reloads it through showEvent.
    hide();
    // Registered under its class name so other code can look it up; the destructor removes the
    // entry.
    windows::Register("TSet_netsub", this);
}

TSet_netsub::~TSet_netsub() { windows::Unregister("TSet_netsub"); }

// Collects the texts in row order; the dialogs use the list for their duplicate-name check.
QStringList TSet_netsub::names() const {
    QStringList n;
    for (int i = 0; i < ListBoxFileName->count(); ++i) n << ListBoxFileName->item(i)->text();
    return n;
}

void TSet_netsub::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormShow();
}

void TSet_netsub::FormShow() {
    if (auto* menu = windows::Get<TSetMenuForm>("TSetMenuForm")) menu->MarkPageShown(TSetMenuForm::PageProfiles);
    host::SetMainTitle(GetString(3155));
    ListBoxFileName->clear();
    // A damaged file on an earlier show may have disabled the buttons, so they are re-enabled
    // before the file is read again.
    for (TImageButton* b : {AddButton, EditButton, DeleteButton, DefaultButton}) b->setEnabled(true);
    std::vector<ProfileRecord> records;
    const auto r = profiles::ReadAll(&records);
    // If the file cannot be opened, the list stays empty, the buttons stay enabled and the default
    // field is left as it was.
    if (r == profiles::ListResult::CannotOpen) {
        ShowMessageBox(this, GetString(3050), 2);
        return;
    }
    for (const auto& rec : records) ListBoxFileName->addItem(nameOf(rec));
    if (r == profiles::ListResult::Damaged) {
        // Only whole records are listed; nothing may be changed on top of a damaged file.
        ShowMessageBox(this, GetString(3050), 2);
        for (TImageButton* b : {AddButton, EditButton, DeleteButton, DefaultButton}) b->setEnabled(false);
        return;
    }
    // The default record is read separately; a failure leaves the default field unchanged and
    // shows a different message.
    ProfileRecord def{};
    if (profiles::ReadDefaultFile(&def)) {
        Edit_Default->setText(nameOf(def));
    } else {
        ShowMessageBox(this, GetString(3051), 2);
    }
}

void TSet_netsub::ListBoxFileNameClick() {
    const int row = ListBoxFileName->currentRow();
    // The first kBuiltInCount rows are treated as the built-in profiles. Row -1 (no selection)
    // does not count as built in, so Delete stays enabled, and a click then shows the no-selection
    // message.
    const bool builtIn = row >= 0 && row < profiles::kBuiltInCount;
    // An enabled Add button stands for "the file is not damaged", so Delete can never be enabled
    // while the other buttons are off.
    DeleteButton->setEnabled(!builtIn && AddButton->isEnabled());
    // Built-in rows get another caption because the edit dialog opens read-only for them.
    EditButton->setText(GetString(builtIn ? 3156 : 3038));
}

void TSet_netsub::passModemParameters() {
    // The parameters are passed only when the host reports device state 12; in any other state
    // this does nothing.
    if (host::DeviceState() != 12) return;
    const auto m = profiles::ModemParametersOf(profiles::CurrentProfile());
    // Only VELK_E_BAD_ARGUMENT shows a message; any other result from the card passes silently.
    if (Velk_SetModemPara(m.pdpType.c_str(), m.apn.c_str(), m.pdpAddress.c_str()) == VELK_E_BAD_ARGUMENT)
        ShowMessageBox(this, GetString(3165), 2);
}

void TSet_netsub::AddButtonClick() {
    // The names are refreshed on every open so the duplicate check sees the list as it is now.
    add_->ListNames = names();
    if (add_->exec() == 1) {
        // The new name is appended at the end of the list, not sorted in.
        ListBoxFileName->addItem(add_->AddedName);
        ListBoxFileName->update();
    }
}

void TSet_netsub::EditButtonClick() {
    const int row = ListBoxFileName->currentRow();
    if (row < 0) {
        ShowMessageBox(this, GetString(3049), 1);
        return;
    }
    ProfileRecord r{};
    // Only a stored record may be shown for editing: OK would overwrite it.
    if (!profiles::Find(bytes(ListBoxFileName->item(row)->text()), &r)) {
        ShowMessageBox(this, GetString(3050), 2);
        return;
    }
    edit_->ListNames = names();
    edit_->LoadRecord(r, row < profiles::kBuiltInCount);
    if (edit_->exec() != 1) return;
    // The old name is taken before the row changes, so it can be compared with the default field.
    const QString oldName = nameOf(edit_->OldRecord);
    ListBoxFileName->item(row)->setText(edit_->TrimmedName);
    // If the edited profile was the default, the default field and the default record follow the
    // new record. The modem parameters are passed even when writing the default record fails.
    if (Edit_Default->text() == oldName) {
        Edit_Default->setText(edit_->TrimmedName);
        if (!profiles::WriteDefault(edit_->NewRecord)) ShowMessageBox(this, GetString(3050), 2);
        passModemParameters();
    }
    ListBoxFileName->update();
}

void TSet_netsub::DeleteButtonClick() {
    const int row = ListBoxFileName->currentRow();
    if (row < 0) {
        ShowMessageBox(this, GetString(3049), 1);
        return;
    }
    const QString name = ListBoxFileName->item(row)->text();
    // The profile in current use cannot be deleted; the comparison is between byte strings of the
    // stored name field.
    if (bytes(name) == profiles::Field(profiles::CurrentProfile().name)) {
        ShowMessageBox(this, GetString(3052), 2);
        return;
    }
    // Only an answer of 1 goes on to the delete.
    if (AskMessageBox(this, GetString(3160), 3) != 1) return;
    if (!profiles::Delete(bytes(name))) {
        ShowMessageBox(this, GetString(3050), 2);
        return;
    }
    // takeItem hands back ownership of the item, so it has to be deleted here.
    delete ListBoxFileName->takeItem(row);
}

void TSet_netsub::DefaultButtonClick() {
    const int row = ListBoxFileName->currentRow();
    if (row < 0) {
        ShowMessageBox(this, GetString(3049), 1);
        return;
    }
    const QString name = ListBoxFileName->item(row)->text();
    // The default field changes only after the default has been stored.
    if (!profiles::SetDefault(bytes(name))) {
        ShowMessageBox(this, GetString(3050), 2);
        return;
    }
    Edit_Default->setText(name);
    passModemParameters();
}

void TSet_netsub::paintEvent(QPaintEvent*) {
    // Drawing is left to the settings menu's shared page painter.
    TSetMenuForm::PaintPage(this);
}
