/*
 * Builds the caller-identity settings page. A two-item radio group mirrors the stored choice,
 * Apply writes it back and saves all settings, and the card is told the choice whenever it reaches
 * state 12. Apply stays disabled until the selection differs from what is stored.
 */
#include "services/set_ss.h"

#include <QLabel>
#include <QRadioButton>

#include "app/messagebox.h"
#include "app/windows.h"
#include "connect/connect_host.h"
#include "core/allsettings.h"
#include "core/messages.h"
#include "core/strings.h"
#include "prefs/setmenu.h"
#include "velkdev/velkdev.h"
#include "widgets/imagebutton.h"
#include "widgets/radiogroup.h"

namespace {
// The page size; the radio group and the note are laid out inside it with 16-pixel margins on each
// side.
constexpr int kWidth = 433;
constexpr int kHeight = 271;
// Item 0 presents the caller (byte 1), item 1 does not (byte 0).
int itemOf(std::uint8_t choice) { return choice ? 0 : 1; }
}  // namespace

TSet_SS::TSet_SS(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TSet_SS"));
    TSetMenuForm::SetUpPage(this, kWidth, kHeight, 5000, "Label_SSTitle");
    RadioGroup_CallerId = new TRadioGroup(this, "RadioGroup_CallerId", GetString(5016), {GetString(5017), GetString(5019)});
    RadioGroup_CallerId->setGeometry(16, 44, kWidth - 32, 80);
    for (int i = 0; i < 2; ++i) RadioGroup_CallerId->Item(i)->setGeometry(14, 24 + i * 26, kWidth - 64, 22);
    Label_CallerIdNote = new QLabel(GetString(5020), this);
    Label_CallerIdNote->setObjectName(QStringLiteral("Label_CallerIdNote"));
    Label_CallerIdNote->setWordWrap(true);
    Label_CallerIdNote->setGeometry(16, 134, kWidth - 32, 40);
    Label_CallerIdNote->setStyleSheet(QStringLiteral("color: #6b7885;"));
    TSetMenuForm::AddApplyCancel(this, kWidth, kHeight, ApplyButton, CancelButton);
    ApplyButton->setEnabled(false);
    // Compares against the stored byte on each click. With the byte at 1, selecting item 1 enables
    // Apply and selecting item 0 again disables it.
    RadioGroup_CallerId->OnClick = [this] {
        ApplyButton->setEnabled(RadioGroup_CallerId->ItemIndex() != itemOf(AllSettingsRecord().callerIdentity));
    };
    connect(ApplyButton, &QAbstractButton::clicked, this, [this] { ApplyButtonClick(); });
    connect(CancelButton, &QAbstractButton::clicked, this, [this] { CancelButtonClick(); });
    hide();
    windows::Register("TSet_SS", this);
}

TSet_SS::~TSet_SS() { windows::Unregister("TSet_SS"); }

LRESULT TSet_SS::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // These state messages carry nothing this page shows, so they are swallowed here and never
    // reach the default handling.
    if (msg == UM_CALL_STATE || msg == UM_DATA_STATE) return 0;
    return MessageTarget::WndProc(msg, wParam, lParam);
}

// The card forgets the choice when it restarts: it is given again at every
// transition to ready; the answer is not examined.
void TSet_SS::DeviceStateChanged(std::uint8_t state) {
    deviceState_ = state;
    if (state == 12) Velk_CallerModeSetCmd(AllSettingsRecord().callerIdentity);
}

void TSet_SS::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormShow();
}

void TSet_SS::FormShow() {
    host::SetMainTitle(GetString(5000));
    if (auto* menu = windows::Get<TSetMenuForm>("TSetMenuForm")) menu->MarkPageShown(TSetMenuForm::PageServices);
    // Re-reads the stored choice on every show, so a selection that was never applied is dropped.
    RadioGroup_CallerId->SetItemIndex(itemOf(AllSettingsRecord().callerIdentity));
    ApplyButton->setEnabled(false);
}

void TSet_SS::ApplyButtonClick() {
    AllSettings& a = AllSettingsRecord();
    // Item 0 stores 1 and item 1 stores 0, the reverse of itemOf. When the card is not ready, the
    // command waits for the next transition to state 12.
    a.callerIdentity = RadioGroup_CallerId->ItemIndex() == 0 ? 1 : 0;
    if (deviceState_ == 12) Velk_CallerModeSetCmd(a.callerIdentity);
    // On a failed save, the record in memory and a ready card already hold the new choice. Apply
    // stays enabled so the user can try again.
    if (SaveAllSettings() != 0) {
        ShowMessageBox(this, GetString(3018), 2);
        return;
    }
    ShowMessageBox(this, GetString(3033), 1);
    ApplyButton->setEnabled(false);
}

void TSet_SS::CancelButtonClick() { TSetMenuForm::LeavePage(this); }

void TSet_SS::paintEvent(QPaintEvent*) { TSetMenuForm::PaintPage(this); }
