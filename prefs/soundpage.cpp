/*
 * Builds the event-sound page as four rows, each made of a label, a mute box, a read-only file
 * field and a browse button, from a table that ties each row to its widget names, caption and
 * EventSound member of the all-settings record. Showing the page loads the rows from the record.
 * Apply writes every row back and saves the record. Browse runs a per-row file dialog, or a test
 * hook instead, and refuses any path the record's code-page field cannot hold. A user edit enables
 * Apply, and loading or a successful save disables it.
 */
#include "prefs/soundpage.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <cstring>

#include "app/messagebox.h"
#include "app/windows.h"
#include "connect/connect_host.h"
#include "core/allsettings.h"
#include "core/messages.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "prefs/setmenu.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"

namespace {
constexpr int kWidth = 433;
constexpr int kHeight = 271;

// One row's object names, caption text id and the record member it edits; a spec's position in the
// table is the row index used by Rows and by the browse lambdas.
struct RowSpec {
    const char *label, *mute, *file, *browse;
    unsigned text;
    EventSound AllSettings::*field;
};
const RowSpec kRowSpecs[TSet_soundform::kRows] = {
    {"Label_NetConnect", "CheckBox_NetConnect", "Edit_NetConnect", "BrowerButton1", 3074, &AllSettings::connected},
    {"Label2", "CheckBox2", "Edit2", "BrowerButton2", 3075, &AllSettings::disconnected},
    {"Label3", "CheckBox3", "Edit3", "BrowerButton3", 3076, &AllSettings::newSms},
    {"Label4", "CheckBox4", "Edit4", "BrowerButton4", 3077, &AllSettings::incomingCall},
};

// A function-local static shared by every page instance; while it is set, BrowerButtonClick hands
// it the row's dialog and does not run the dialog.
std::function<QString(QFileDialog&)>& browseResponder() {
    static std::function<QString(QFileDialog&)> r;
    return r;
}
}  // namespace

void TSet_soundform::SetBrowseResponder(std::function<QString(QFileDialog&)> r) { browseResponder() = std::move(r); }

TSet_soundform::TSet_soundform(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TSet_soundform"));
    TSetMenuForm::SetUpPage(this, kWidth, kHeight, 3022, "Label_SoundTitle");

    for (int i = 0; i < kRows; ++i) {
        const RowSpec& s = kRowSpecs[i];
        Row& r = Rows[i];
        // Rows sit 46 pixels apart, so y is 40, 86, 132 and 178; each file field and browse button
        // sits 16 to 18 pixels below its label, which leaves the bottom of the 271-pixel page for
        // Apply and Cancel.
        const int y = 40 + i * 46;
        r.label = new QLabel(GetString(s.text), this);
        r.label->setObjectName(QString::fromLatin1(s.label));
        r.label->setGeometry(16, y, 250, 18);
        r.mute = new QCheckBox(GetString(3078), this);
        r.mute->setObjectName(QString::fromLatin1(s.mute));
        r.mute->setGeometry(330, y - 2, 90, 18);
        r.file = new QLineEdit(this);
        r.file->setObjectName(QString::fromLatin1(s.file));
        r.file->setGeometry(16, y + 18, 304, 24);
        r.file->setReadOnly(true);
        r.browse = new TImageButton(this, s.browse);
        r.browse->setText(GetString(3079));
        r.browse->setGeometry(330, y + 16, 86, 28);
        r.dialog = nullptr;  // made at the row's first browse
        // clicked fires only for the user's clicks, so setChecked in FormShow leaves Apply alone;
        // textChanged also fires on setText, which is why FormShow disables Apply after loading.
        connect(r.mute, &QCheckBox::clicked, this, [this] { ApplyButton->setEnabled(true); });
        connect(r.file, &QLineEdit::textChanged, this, [this] { ApplyButton->setEnabled(true); });
        connect(r.browse, &QAbstractButton::clicked, this, [this, i] { BrowerButtonClick(i); });
    }
    TSetMenuForm::AddApplyCancel(this, kWidth, kHeight, ApplyButton, CancelButton);
    // Starts disabled, because nothing has been edited before the page is first shown.
    ApplyButton->setEnabled(false);
    connect(ApplyButton, &QAbstractButton::clicked, this, [this] { ApplyButtonClick(); });
    connect(CancelButton, &QAbstractButton::clicked, this, [this] { CancelButtonClick(); });
    hide();
    windows::Register("TSet_soundform", this);
}

TSet_soundform::~TSet_soundform() { windows::Unregister("TSet_soundform"); }

// Call-state and data-state messages are answered with 0 here and never reach MessageTarget's
// handler; every other message goes on to it.
LRESULT TSet_soundform::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == UM_CALL_STATE || msg == UM_DATA_STATE) return 0;
    return MessageTarget::WndProc(msg, wParam, lParam);
}

void TSet_soundform::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormShow();
}

// Runs on every show, so any edit that was never applied is replaced by the record's values.
void TSet_soundform::FormShow() {
    host::SetMainTitle(GetString(3022));
    if (auto* menu = windows::Get<TSetMenuForm>("TSetMenuForm")) menu->MarkPageShown(TSetMenuForm::PageSounds);
    const AllSettings& a = AllSettingsRecord();
    for (int i = 0; i < kRows; ++i) {
        const EventSound& s = a.*(kRowSpecs[i].field);
        Rows[i].mute->setChecked(s.muted != 0);
        Rows[i].file->setText(codepage::ToQString(s.file, sizeof s.file));
    }
    // The setText calls above fired textChanged and enabled Apply, but freshly loaded values are
    // not an edit.
    ApplyButton->setEnabled(false);
}

QFileDialog* TSet_soundform::dialogOf(int row) {
    // Each row keeps its own dialog (and with it the folder and file chosen
    // last), made when first needed: a file dialog is a large tree of widgets
    // and icons that most runs never open.
    Row& r = Rows[row];
    if (r.dialog) return r.dialog;
    r.dialog = new QFileDialog(this);
    r.dialog->setObjectName(QStringLiteral("OpenDialog%1").arg(row + 1));
    r.dialog->setNameFilter(QStringLiteral("(*.wav;*.mid;*.mp3;*.wma) (*.wav *.mid *.mp3 *.wma)"));
    r.dialog->setFileMode(QFileDialog::ExistingFile);
    r.dialog->setDirectory(paths::NativePath(QStringLiteral(".\\resource\\sound")));
    return r.dialog;
}

void TSet_soundform::BrowerButtonClick(int row) {
    Row& r = Rows[row];
    dialogOf(row);
    const QString cwd = QDir::currentPath();
    QString chosen;
    // With a responder set, the dialog is still made but never run, so a test needs no user to
    // answer it.
    if (browseResponder()) {
        chosen = browseResponder()(*r.dialog);
    } else if (r.dialog->exec() == QDialog::Accepted && !r.dialog->selectedFiles().isEmpty()) {
        chosen = r.dialog->selectedFiles().first();
    }
    // A path the record cannot keep whole, or with characters the code page
    // lacks, would play another file or none: refused, the row keeps its file.
    if (!chosen.isEmpty()) {
        const QByteArray stored = codepage::FromQString(chosen);
        // A path whose encoding fills the whole field is refused with text 3163, because one byte
        // is kept for the NUL; a path that changes on the round trip through the code page is
        // refused with 3164.
        const unsigned refusal = static_cast<std::size_t>(stored.size()) > sizeof(EventSound::file) - 1 ? 3163
                                 : codepage::ToQString(stored) != chosen                                 ? 3164
                                                                                                          : 0;
        if (refusal) {
            // The working directory is put back on every exit, so nothing the dialog or the
            // responder did to it outlasts the browse.
            QDir::setCurrent(cwd);
            ShowMessageBox(this, GetString(refusal), 2);
            return;
        }
    }
    // A cancelled dialog still holds the file it gave last time.
    if (!chosen.isEmpty()) r.lastChosen = chosen;
    if (!r.lastChosen.isEmpty()) r.file->setText(r.lastChosen);
    QDir::setCurrent(cwd);
}

void TSet_soundform::ApplyButtonClick() {
    AllSettings& a = AllSettingsRecord();
    for (int i = 0; i < kRows; ++i) {
        EventSound& s = a.*(kRowSpecs[i].field);
        // The whole field is zeroed first, so no byte of a longer previous name survives past the
        // new name's terminator.
        s.muted = 0;
        std::memset(s.file, 0, sizeof s.file);
        s.muted = Rows[i].mute->isChecked() ? 1 : 0;
        // Cut on a character boundary, leaving room for the terminating NUL.
        const QByteArray name = codepage::FromQString(Rows[i].file->text());
        codepage::CopyText(s.file, sizeof s.file, name.constData(), static_cast<std::size_t>(name.size()));
    }
    // On a failed save Apply stays enabled so the same values can be applied again; the in-memory
    // record already holds them.
    if (SaveAllSettings() != 0) {
        ShowMessageBox(this, GetString(3018), 2);
        return;
    }
    ShowMessageBox(this, GetString(3033), 1);
    ApplyButton->setEnabled(false);
}

void TSet_soundform::CancelButtonClick() {
    TSetMenuForm::LeavePage(this);
}

void TSet_soundform::paintEvent(QPaintEvent*) {
    TSetMenuForm::PaintPage(this);
}
