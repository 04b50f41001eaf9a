/*
 * Runs the security settings page. It switches the SIM's PIN check on or off, changes the PIN, and
 * backs up or restores the program's database file. The PIN switch is only sent by Apply, which
 * asks for the current PIN. A blocked result leads into the PUK sequence, and a sequence that does
 * not succeed posts device state 10 to the state receiver. PIN prompts and file dialogs run
 * through the replaceable ExecPrompt and ExecFileDialog. Backup and restore refuse any path that
 * resolves to db.dat in the current folder. The PIN controls follow the device state here and are
 * also switched by the network page's busy handling.
 */
#include "services/set_securityform.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <sys/stat.h>

#include "app/mainform.h"
#include "app/messagebox.h"
#include "app/passworddlg.h"
#include "app/windows.h"
#include "connect/connect_host.h"
#include "core/allsettings.h"
#include "core/base.h"
#include "core/messages.h"
#include "core/strings.h"
#include "prefs/setmenu.h"
#include "velkdev/velkdev.h"
#include "widgets/imagebutton.h"

namespace {
constexpr int kWidth = 433;
constexpr int kHeight = 271;
// This text id also selects the PUK mode of the dialog in prompt(), so callers choose PUK entry
// just by passing it.
constexpr unsigned kPukPrompt = 3097;

// Compares device and inode, which catches hard links and other spellings of one file. If either
// stat fails, the result is false.
bool sameInode(const QString& a, const QString& b) {
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// With an empty default suffix the dialog adds no ending of its own; ImButton_BKClick adds ".dat"
// itself. The save dialog accepts names that do not exist yet, the open dialog only existing
// files.
QFileDialog* fileDialog(QWidget* parent, const char* name, bool save) {
    auto* d = new QFileDialog(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setNameFilter(QStringLiteral("*.dat (*.dat)"));
    d->setDirectory(QStringLiteral("."));
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) d->setDefaultSuffix(QString());
    return d;
}
}  // namespace

// Three checks run in turn. The first compares absolute paths. The second compares canonical
// paths, which resolve symbolic links; these are empty for a missing file, so an empty match is
// excluded. The third compares device and inode. For example, a symbolic link to db.dat is caught
// by the second check.
bool IsProgramDatabase(const QString& path, const QString& folder) {
    const QFileInfo chosen(path);
    const QFileInfo db(QDir(folder).filePath(QStringLiteral("db.dat")));
    if (chosen.absoluteFilePath() == db.absoluteFilePath()) return true;
    const QString a = chosen.canonicalFilePath(), b = db.canonicalFilePath();
    return (!a.isEmpty() && a == b) || sameInode(path, db.filePath());
}

// The PIN controls start disabled until DeviceStateChanged reports state 12. CheckBox_DisPwoer is
// hidden, but Apply still stores its value. A click on either box turns Apply on even when the box
// returns to its stored value.
TSet_securityform::TSet_securityform(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TSet_securityform"));
    TSetMenuForm::SetUpPage(this, kWidth, kHeight, 3019, "Label_SafeTitle");
    CheckBox_EnablePIN = new QCheckBox(GetString(3080), this);
    CheckBox_EnablePIN->setObjectName(QStringLiteral("CheckBox_EnablePIN"));
    CheckBox_EnablePIN->setGeometry(16, 50, 250, 24);
    ImButton_ModPIN = new TImageButton(this, "ImButton_ModPIN");
    ImButton_ModPIN->setText(GetString(3083));
    ImButton_ModPIN->setGeometry(kWidth - 146, 46, 130, 30);
    Label_BK_and_Restor = new QLabel(GetString(3081), this);
    Label_BK_and_Restor->setObjectName(QStringLiteral("Label_BK_and_Restor"));
    Label_BK_and_Restor->setWordWrap(true);
    Label_BK_and_Restor->setGeometry(16, 100, kWidth - 32, 40);
    ImButton_BK = new TImageButton(this, "ImButton_BK");
    ImButton_BK->setText(GetString(3085));
    ImButton_BK->setGeometry(16, 146, 120, 30);
    ImButton_Restore = new TImageButton(this, "ImButton_Restore");
    ImButton_Restore->setText(GetString(3084));
    ImButton_Restore->setGeometry(146, 146, 120, 30);
    CheckBox_DisPwoer = new QCheckBox(GetString(3082), this);
    CheckBox_DisPwoer->setObjectName(QStringLiteral("CheckBox_DisPwoer"));
    CheckBox_DisPwoer->setGeometry(16, 190, 300, 24);
    CheckBox_DisPwoer->hide();
    TSetMenuForm::AddApplyCancel(this, kWidth, kHeight, ApplyButton, CancelButton);
    // The file dialogs are made at their first use: each is a large tree of
    // widgets and icons that most runs never open.
    SaveDialog = nullptr;
    OpenDialog = nullptr;

    CheckBox_EnablePIN->setEnabled(false);
    ImButton_ModPIN->setEnabled(false);
    ApplyButton->setEnabled(false);
    for (QCheckBox* c : {CheckBox_EnablePIN, CheckBox_DisPwoer})
        connect(c, &QCheckBox::clicked, this, [this] { ApplyButton->setEnabled(true); });
    connect(ImButton_ModPIN, &QAbstractButton::clicked, this, [this] { ImButton_ModPINClick(); });
    connect(ImButton_BK, &QAbstractButton::clicked, this, [this] { ImButton_BKClick(); });
    connect(ImButton_Restore, &QAbstractButton::clicked, this, [this] { ImButton_RestoreClick(); });
    connect(ApplyButton, &QAbstractButton::clicked, this, [this] { ApplyButtonClick(); });
    connect(CancelButton, &QAbstractButton::clicked, this, [this] { CancelButtonClick(); });
    ExecPrompt = [](TPasswordDlg* d) { return d->exec(); };
    // The selection is cleared before each run, so an earlier choice is not offered again. A
    // cancel or an empty selection gives an empty path.
    ExecFileDialog = [](QFileDialog* d) {
        d->selectFile(QString());
        return d->exec() == QDialog::Accepted && !d->selectedFiles().isEmpty() ? d->selectedFiles().first() : QString();
    };
    hide();
    windows::Register("TSet_securityform", this);
}

TSet_securityform::~TSet_securityform() { windows::Unregister("TSet_securityform"); }

LRESULT TSet_securityform::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The call and data state messages are consumed here and do not reach the base handler.
    if (msg == UM_CALL_STATE || msg == UM_DATA_STATE) return 0;
    return MessageTarget::WndProc(msg, wParam, lParam);
}

// Only the PIN controls follow the state; backup and restore stay usable in any state.
void TSet_securityform::DeviceStateChanged(std::uint8_t state) {
    deviceState_ = state;
    CheckBox_EnablePIN->setEnabled(state == 12);
    ImButton_ModPIN->setEnabled(state == 12);
}

void TSet_securityform::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormShow();
}

// Only at state 12 is the PIN check read from the card, and a failed read records it as off. In
// any other state the stored value is shown. Apply starts off, so only a checkbox click turns it
// on.
void TSet_securityform::FormShow() {
    AllSettings& a = AllSettingsRecord();
    if (deviceState_ == 12) {
        std::uint8_t on = 0;
        a.pinProtection = Velk_IfPinEnable(&on) == 0 ? on : 0;
    }
    host::SetMainTitle(GetString(3019));
    if (auto* menu = windows::Get<TSetMenuForm>("TSetMenuForm")) menu->MarkPageShown(TSetMenuForm::PageSecurity);
    CheckBox_EnablePIN->setChecked(a.pinProtection != 0);
    CheckBox_DisPwoer->setChecked(a.denyStandby != 0);
    ApplyButton->setEnabled(false);
}

// --- PIN and PUK prompts --------------------------------------------------------

// The PIN entry dialog with this prompt; the PUK prompt opens it in PUK mode.
// Empty: cancelled.
QString TSet_securityform::prompt(unsigned text) {
    std::uint8_t pinLeft = 0, pukLeft = 0;
    Velk_QueryPINLeftTimes(&pinLeft, &pukLeft);
    const bool puk = text == kPukPrompt;
    // The dialog receives the remaining attempts for the kind being asked: PUK attempts for the
    // PUK prompt, PIN attempts otherwise.
    TPasswordDlg dlg(puk ? TPasswordDlg::kSettingsPuk : TPasswordDlg::kSettingsPin, this, puk ? pukLeft : pinLeft);
    dlg.Label_Password1Caption->setText(GetString(text));
    // An accepted but empty entry also returns empty, so callers treat it the same as a cancel.
    return ExecPrompt(&dlg) == QDialog::Accepted ? dlg.Password1() : QString();
}

void TSet_securityform::simBlocked() {
    // The message goes to StateReceiver, or to the main window when none is set. If neither
    // exists, nothing is posted. Being posted, it is handled after this call returns.
    HWND to = StateReceiver;
    if (!to)
        if (TMainform* m = MainForm()) to = m->Handle();
    if (to) PostMessage(to, UM_DEVICE_STATE, 10, 0);
}

// The new PIN typed twice until both agree; false when either is cancelled (3094 shown).
bool TSet_securityform::newPinTwice(QString* pin) {
    // The loop ends only on a cancel or on two equal entries. A mismatch shows 3092 and asks for
    // both again. The second prompt is skipped once the first is cancelled.
    for (;;) {
        const QString first = prompt(3090);
        const QString again = first.isEmpty() ? QString() : prompt(3091);
        if (first.isEmpty() || again.isEmpty()) {
            ShowMessageBox(this, GetString(3094), 1);
            return false;
        }
        if (first == again) {
            *pin = first;
            return true;
        }
        ShowMessageBox(this, GetString(3092), 1);
    }
}

// PUK, then the new PIN. A sequence that ends without success hands the
// blocked SIM to the main window.
bool TSet_securityform::unblock(bool fromApply) {
    // Cancelling the PUK shows 3098 only when reached from Apply. In either case the SIM is then
    // handed on as blocked.
    const QString puk = prompt(kPukPrompt);
    QString pin;
    bool done = false;
    if (puk.isEmpty()) {
        if (fromApply) ShowMessageBox(this, GetString(3098), 1);
    } else if (newPinTwice(&pin)) {
        const VELK_RESULT r = Velk_SetPin(puk.toLatin1().constData(), pin.toLatin1().constData());
        done = r == 0;
        // Traced: result 0 shows 3104, VELK_E_WRONG_CODE shows 3105, and any other result shows
        // 3103.
        ShowMessageBox(this, GetString(r == 0 ? 3104 : r == VELK_E_WRONG_CODE ? 3105 : 3103), 2);
    }
    // Every ending without success counts here: a cancelled PUK, a cancelled new PIN or a refused
    // command.
    if (!done) simBlocked();
    return done;
}

// --- Apply ---------------------------------------------------------------------

void TSet_securityform::switchRefused() {
    // The checkbox goes back to the stored setting, which the failed attempt left unchanged.
    CheckBox_EnablePIN->setChecked(AllSettingsRecord().pinProtection != 0);
    ApplyButton->setEnabled(false);
}

void TSet_securityform::saveSettings() {
    ApplyButton->setEnabled(false);
    if (SaveAllSettings() == 0) ShowMessageBox(this, GetString(3033), 1);
    else ShowMessageBox(this, GetString(3018), 2);
}

void TSet_securityform::ApplyButtonClick() {
    AllSettings& a = AllSettingsRecord();
    // The standby setting goes into the record before any PIN step. It reaches SaveAllSettings
    // only on the paths that end in saveSettings.
    a.denyStandby = CheckBox_DisPwoer->isChecked() ? 1 : 0;
    const std::uint8_t wanted = CheckBox_EnablePIN->isChecked() ? 1 : 0;
    // With the PIN switch unchanged, the settings are saved without any prompt.
    if (wanted == a.pinProtection) {
        saveSettings();
        return;
    }
    const QString pin = prompt(3088);
    if (pin.isEmpty()) {
        // The cancel text depends on the direction asked for: 3087 when switching on, 3096 when
        // switching off.
        ShowMessageBox(this, GetString(wanted ? 3087 : 3096), 2);
        switchRefused();
        return;
    }
    const VELK_RESULT r = Velk_SetPinEnable(wanted, pin.toLatin1().constData());
    if (r == 0) {
        a.pinProtection = wanted;
    } else if (r == VELK_E_BLOCKED) {
        // The wrong PIN blocked the SIM: straight on to the PUK. An unblocked
        // SIM keeps its PIN check on, whatever was asked.
        if (!unblock(true)) {
            switchRefused();
            return;
        }
        // After a successful unblock, the box and the record both show the check on, whatever
        // state was asked for.
        CheckBox_EnablePIN->setChecked(true);
        a.pinProtection = 1;
    } else {
        ShowMessageBox(this, GetString(r == VELK_E_WRONG_CODE ? 3100 : 3103), 2);
        switchRefused();
        return;
    }
    saveSettings();
}

void TSet_securityform::CancelButtonClick() { TSetMenuForm::LeavePage(this); }

// --- Change PIN ----------------------------------------------------------------

void TSet_securityform::ImButton_ModPINClick() {
    std::uint8_t state = 0;
    // The PIN state is read first, so a blocked SIM goes straight to the PUK sequence without
    // asking for the old PIN.
    if (Velk_GetPinState(&state) != 0) {
        ShowMessageBox(this, GetString(3103), 2);
        return;
    }
    // A SIM that still waits for its PIN leaves without any message.
    if (state == VELK_PIN_REQUIRED) return;
    if (state == VELK_PUK_REQUIRED) {
        unblock(false);
        return;
    }
    std::uint8_t on = 0;
    // A failed read of the PIN switch also leaves without any message.
    if (Velk_IfPinEnable(&on) != 0) return;
    if (!on) {
        ShowMessageBox(this, GetString(3118), 1);
        return;
    }
    const QString old = prompt(3088);
    if (old.isEmpty()) {
        ShowMessageBox(this, GetString(3089), 2);
        return;
    }
    QString pin;
    // newPinTwice has already shown its cancel text, so nothing more is shown here.
    if (!newPinTwice(&pin)) return;
    const VELK_RESULT r = Velk_ChangePinPasswd(old.toLatin1().constData(), pin.toLatin1().constData());
    switch (r) {
    case 0: ShowMessageBox(this, GetString(3102), 2); break;
    case VELK_E_WRONG_CODE: ShowMessageBox(this, GetString(3100), 2); break;
    // A blocked result first reports the wrong PIN, then starts the PUK sequence.
    case VELK_E_BLOCKED:
        ShowMessageBox(this, GetString(3100), 2);
        unblock(false);
        break;
    default: ShowMessageBox(this, GetString(3103), 2); break;
    }
}

// --- Backup and restore ----------------------------------------------------------

void TSet_securityform::ImButton_BKClick() {
    // The working folder is saved before the dialog runs and restored after it, so that "." and
    // the db.dat lookup keep pointing at the program folder.
    const QString folder = QDir::currentPath();
    if (!SaveDialog) SaveDialog = fileDialog(this, "SaveDialog", true);
    QString path = ExecFileDialog(SaveDialog);
    QDir::setCurrent(folder);
    if (path.isEmpty()) return;
    // The ending is compared exactly: "X.DAT" becomes "X.DAT.dat".
    const QString name = QFileInfo(path).fileName();
    // Traced: "a" becomes "a.dat", "x.dat" is kept, and ".dat" alone (4 characters) becomes
    // ".dat.dat".
    if (name.size() < 5 || !name.endsWith(QLatin1String(".dat"))) path += QLatin1String(".dat");
    // An existing file is overwritten only when the question is answered with 1.
    if (QFileInfo::exists(path) && AskMessageBox(this, GetString(3124), 1) != 1) return;
    // The store itself needs no copy, and a copy onto itself would destroy it.
    if (IsProgramDatabase(path, folder)) {
        ShowMessageBox(this, GetString(3114), 1);
        return;
    }
    // The path is passed in the local 8-bit file name encoding.
    const VELK_RESULT r = Velk_BackUpDBToFile(QFile::encodeName(path).constData());
    ShowMessageBox(this, GetString(r == 0 ? 3114 : 3115), 1);
}

void TSet_securityform::ImButton_RestoreClick() {
    const QString folder = QDir::currentPath();
    if (!OpenDialog) OpenDialog = fileDialog(this, "OpenDialog", false);
    QString path = ExecFileDialog(OpenDialog);
    QDir::setCurrent(folder);
    if (path.isEmpty()) return;
    // The dot is looked for in the file's own name: the folders above it
    // (".local") say nothing about the file.
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.'))) path += QLatin1String(".dat");
    // The check runs after the ending is added, so "db" chosen in the program folder is refused as
    // "db.dat".
    if (IsProgramDatabase(path, folder)) {
        ShowMessageBox(this, GetString(3116), 1);
        return;
    }
    // The file is checked for existence here, again after the ending was added.
    if (!QFileInfo::exists(path)) {
        ShowMessageBox(this, GetString(3117), 1);
        return;
    }
    const VELK_RESULT r = Velk_LoadDBFromFile(QFile::encodeName(path).constData());
    // The PC lists and groups now hold records of the old store: read them again.
    if (r == 0) BL_ReloadPcStores();
    ShowMessageBox(this, GetString(r == 0 ? 3116 : 3117), 1);
}

void TSet_securityform::paintEvent(QPaintEvent*) { TSetMenuForm::PaintPage(this); }
