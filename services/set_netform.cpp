/*
 * Runs the network settings page, where three radio groups choose the selection way, the automatic
 * mode and the band. When the card reports state 12, the groups are filled from what it reports.
 * Apply sends only what differs from the applied* baseline, except that a manual choice still in
 * effect forces the mode to be sent again. A band change goes first and is followed by a fixed
 * wait. Then the manual way runs the operator dialog through ExecModal, and the automatic way
 * sends a mode code. A failed send rolls the groups back to the baseline. Call, data and USSD
 * messages set busy flags that lock the groups and, for call and USSD, the PIN controls of the
 * security page.
 */
#include "services/set_netform.h"

#include <QDialog>
#include <QPainter>
#include <QRadioButton>
#include <QVariant>

#include "app/messagebox.h"
#include "app/windows.h"
#include "connect/connect_host.h"
#include "core/allsettings.h"
#include "core/messages.h"
#include "core/strings.h"
#include "platform/delay.h"
#include "prefs/setmenu.h"
#include "services/manual_set.h"
#include "velkdev/velkdev.h"
#include "widgets/imagebutton.h"
#include "widgets/radiogroup.h"

namespace {
constexpr int kWidth = 433;
constexpr int kHeight = 271;
constexpr int kBandWaitMs = 4000;
// Indexed by the item index of RadioGroup_Auto, so item 0, 1 and 2 send these three codes in
// order.
constexpr std::uint8_t kAutoCodes[] = {VELK_SELECT_AUTO, VELK_SELECT_AUTO_3G, VELK_SELECT_AUTO_2G};

// Looks up another registered window by its name and switches the named children on or off. A
// missing window or child is passed over without notice.
void enableChildren(const char* window, std::initializer_list<const char*> names, bool on) {
    QWidget* w = windows::Find(window);
    if (!w) return;
    for (const char* n : names)
        if (auto* c = w->findChild<QWidget*>(QString::fromLatin1(n))) c->setEnabled(on);
}
}  // namespace

// An index outside 0..2 maps to the same code as index 0. This includes -1, which ItemIndex gives
// when nothing is selected.
std::uint8_t AutoModeCode(int index) { return index >= 0 && index < 3 ? kAutoCodes[index] : VELK_SELECT_AUTO; }

// Returns -1 for any code not in kAutoCodes. DeviceStateChanged then leaves the stored automatic
// mode as it was.
int AutoModeIndex(std::uint8_t code) {
    for (int i = 0; i < 3; ++i)
        if (kAutoCodes[i] == code) return i;
    return -1;
}

// Traced: band 1 gives item 1, band 2 gives -1 (no item selected), and every other value, 0
// included, gives item 0.
int BandIndex(std::uint8_t band) { return band == 1 ? 1 : band == 2 ? -1 : 0; }

// Everything starts locked: the groups and Apply wait for DeviceStateChanged to see state 12. The
// window is registered under its object name so that other windows can find it.
TSet_netform::TSet_netform(QWidget* parent, TManual_Set* manual) : QWidget(parent), manual_(manual) {
    setObjectName(QStringLiteral("TSet_netform"));
    TSetMenuForm::SetUpPage(this, kWidth, kHeight, 3020, "Label_NetTitle");
    RadioGroup_NetOpt = new TRadioGroup(this, "RadioGroup_NetOpt", GetString(3041), {GetString(3042), GetString(3043)}, 2);
    RadioGroup_NetOpt->setGeometry(16, 42, 401, 54);
    RadioGroup_Auto = new TRadioGroup(this, "RadioGroup_Auto", GetString(3044),
                                      {GetString(3154), GetString(3047), GetString(3048)}, 3);
    RadioGroup_Auto->setGeometry(16, 102, 401, 54);
    RadioGroup_BandSle = new TRadioGroup(this, "RadioGroup_BandSle", GetString(3159), {GetString(3157), GetString(3158)}, 2);
    RadioGroup_BandSle->setGeometry(16, 162, 401, 54);
    for (TRadioGroup* g : {RadioGroup_NetOpt, RadioGroup_Auto, RadioGroup_BandSle})
        for (int i = 0; i < g->Count(); ++i) g->Item(i)->setMinimumWidth(120);
    TSetMenuForm::AddApplyCancel(this, kWidth, kHeight, ApplyButton, CancelButton);

    RadioGroup_NetOpt->OnClick = [this] { RadioGroup_NetOptClick(); };
    RadioGroup_Auto->OnClick = [this] { RadioGroup_AutoClick(); };
    RadioGroup_BandSle->OnClick = [this] { RadioGroup_BandSleClick(); };
    connect(ApplyButton, &QAbstractButton::clicked, this, [this] { ApplyButtonClick(); });
    connect(CancelButton, &QAbstractButton::clicked, this, [this] { CancelButtonClick(); });
    ExecModal = [](QDialog* d) { return d->exec(); };
    // Both properties are set before any busy message arrives, so the settings menu always reads a
    // defined bool.
    setProperty("DataBusy", false);
    setProperty("CallBusy", false);
    setGroupsEnabled(false);
    ApplyButton->setEnabled(false);
    hide();
    windows::Register("TSet_netform", this);
}

TSet_netform::~TSet_netform() { windows::Unregister("TSet_netform"); }

// With no TManual_Set attached, the manual choice never counts as in effect.
bool TSet_netform::manualInEffect() const { return manual_ && manual_->ManualFlag() == 1; }

// Apply sends to the card: only a ready card takes it.
void TSet_netform::setApply(bool on) { ApplyButton->setEnabled(on && deviceState_ == 12); }

void TSet_netform::setGroupsEnabled(bool on) {
    for (TRadioGroup* g : {RadioGroup_NetOpt, RadioGroup_Auto, RadioGroup_BandSle}) g->setEnabled(on);
}

// Any state but 12 locks the groups and Apply. At state 12, the card is read, and a failed read
// leaves the groups and the baseline as they were. Apply is switched on here without comparing the
// choices with the baseline.
void TSet_netform::DeviceStateChanged(std::uint8_t state) {
    deviceState_ = state;
    if (state != 12) {
        setGroupsEnabled(false);
        ApplyButton->setEnabled(false);
        return;
    }
    // A call, a connection or a USSD exchange keeps the choices locked.
    setGroupsEnabled(!callBusy_ && !dataBusy_ && !ussdBusy_);
    ApplyButton->setEnabled(true);
    AllSettings& a = AllSettingsRecord();
    std::uint8_t mode = 0;
    if (Velk_GetNetworkSelectMode(&mode) == 0) {
        // The manual flag is set so that a later switch to automatic sends the mode again even
        // when its index is unchanged (see manualInEffect in the click handlers and in Apply).
        if (mode != VELK_SELECT_MANUAL) {
            a.netSelectWay = 0;
            const int index = AutoModeIndex(mode);
            if (index >= 0) a.autoNetMode = static_cast<std::uint8_t>(index);
        } else {
            a.netSelectWay = 1;
            if (manual_) manual_->SetManualFlag(1);
        }
        // The applied* values are the baseline that every click handler and Apply compare against.
        appliedWay_ = a.netSelectWay;
        RadioGroup_NetOpt->SetItemIndex(a.netSelectWay);
        RadioGroup_Auto->SetItemIndex(a.autoNetMode);
        appliedAuto_ = a.autoNetMode;
    }
    std::uint8_t band = 0;
    if (Velk_GetBandSelectMode(&band) == 0) {
        appliedBand_ = BandIndex(band);
        RadioGroup_BandSle->SetItemIndex(appliedBand_);
    }
}

void TSet_netform::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormShow();
}

// The groups are filled from the settings record, not from the card. The manual way keeps Apply
// available, since each Apply in that way opens the operator dialog again.
void TSet_netform::FormShow() {
    host::SetMainTitle(GetString(3020));
    if (auto* menu = windows::Get<TSetMenuForm>("TSetMenuForm")) menu->MarkPageShown(TSetMenuForm::PageNetwork);
    const AllSettings& a = AllSettingsRecord();
    if (a.netSelectWay == 1) {
        RadioGroup_NetOpt->SetItemIndex(1);
        setApply(true);
    } else {
        RadioGroup_NetOpt->SetItemIndex(0);
        ApplyButton->setEnabled(false);
    }
    RadioGroup_BandSle->SetItemIndex(appliedBand_);
    RadioGroup_Auto->SetItemIndex(a.autoNetMode);
}

// Item 1 is the manual way: the automatic group is hidden. Back in automatic, Apply goes on when
// the mode differs from the baseline or a manual choice is still in effect. After
// ManualChoiceAccepted the baseline is -1, so any selected item differs.
void TSet_netform::RadioGroup_NetOptClick() {
    if (RadioGroup_NetOpt->ItemIndex() == 1) {
        RadioGroup_Auto->hide();
        setApply(true);
        return;
    }
    RadioGroup_Auto->show();
    setApply(RadioGroup_Auto->ItemIndex() != appliedAuto_ || manualInEffect());
}

void TSet_netform::RadioGroup_AutoClick() {
    setApply(manualInEffect() || RadioGroup_BandSle->ItemIndex() != appliedBand_ ||
             RadioGroup_Auto->ItemIndex() != appliedAuto_);
}

// Unlike the automatic handler, this one also compares the way and ignores the manual flag.
void TSet_netform::RadioGroup_BandSleClick() {
    setApply(RadioGroup_BandSle->ItemIndex() != appliedBand_ || RadioGroup_Auto->ItemIndex() != appliedAuto_ ||
             RadioGroup_NetOpt->ItemIndex() != appliedWay_);
}

// bandResult_ is cleared on each Apply so that a failure from an earlier Apply cannot block this
// one.
void TSet_netform::ApplyButtonClick() {
    AllSettings& a = AllSettingsRecord();
    bandResult_ = 0;
    const int band = RadioGroup_BandSle->ItemIndex();
    // The band is sent only when an item is selected and it differs from the baseline. The
    // baseline moves only on success. The wait runs whether or not the card accepted the band.
    if (band != appliedBand_ && band >= 0) {
        bandResult_ = Velk_SetNetworkSelectMode_Varenta(static_cast<std::uint8_t>(band));
        if (bandResult_ == 0) appliedBand_ = band;
        // The card retunes; the next commands wait for it.
        platform::Delay(kBandWaitMs);
    }
    // In the manual way, a refused band stops the sequence before the operator dialog opens.
    // Otherwise the baseline is left to ManualChoiceAccepted and the other report-back methods.
    if (RadioGroup_NetOpt->ItemIndex() == 1) {
        if (bandResult_ != 0) {
            ShowMessageBox(this, GetString(3101), 1);
            RadioGroup_BandSle->SetItemIndex(appliedBand_);
            ApplyButton->setEnabled(false);
            return;
        }
        a.netSelectWay = 1;
        if (manual_) ExecModal(manual_);
        return;
    }
    const int shownAuto = RadioGroup_Auto->ItemIndex();
    VELK_RESULT r = 0;
    // When neither condition holds, no command is sent and r stays 0, so only the band result
    // decides the outcome.
    if (shownAuto != appliedAuto_ || manualInEffect()) {
        r = Velk_SetNetworkSelectMode(AutoModeCode(shownAuto));
        // A refused mode leaves the manual choice in effect: the next Apply sends again.
        if (r == 0 && manual_) manual_->SetManualFlag(0);
    }
    // A failed band or a failed mode rolls all three groups back to the baseline. The manual flag
    // may already have been cleared by a mode that succeeded.
    if (r != 0 || bandResult_ != 0) {
        ShowMessageBox(this, GetString(3101), 1);
        RadioGroup_NetOpt->SetItemIndex(appliedWay_);
        RadioGroup_Auto->SetItemIndex(appliedAuto_);
        RadioGroup_BandSle->SetItemIndex(appliedBand_);
    } else {
        a.netSelectWay = static_cast<std::uint8_t>(RadioGroup_NetOpt->ItemIndex());
        // A missing selection (-1) is stored as mode 0, while the baseline keeps -1.
        a.autoNetMode = static_cast<std::uint8_t>(shownAuto < 0 ? 0 : shownAuto);
        ShowMessageBox(this, GetString(3033), 1);
        appliedWay_ = RadioGroup_NetOpt->ItemIndex();
        appliedAuto_ = shownAuto;
    }
    // Apply ends up off after every outcome, so only a further change turns it on again.
    ApplyButton->setEnabled(false);
}

void TSet_netform::CancelButtonClick() { TSetMenuForm::LeavePage(this); }

// The baseline of -1 matches no item of the automatic group, so the first automatic choice made
// afterwards turns Apply on.
void TSet_netform::ManualChoiceAccepted() {
    appliedWay_ = 1;
    appliedAuto_ = -1;
    if (manual_) manual_->SetManualFlag(1);
}

void TSet_netform::AutomaticRestored() {
    AllSettings& a = AllSettingsRecord();
    RadioGroup_NetOpt->SetItemIndex(0);
    RadioGroup_Auto->SetItemIndex(0);
    a.netSelectWay = 0;
    a.autoNetMode = 0;
    ApplyButton->setEnabled(false);
    appliedWay_ = 0;
    appliedAuto_ = 0;
}

// The automatic group is shown again because choosing the manual way hid it. The automatic
// baseline is kept.
void TSet_netform::AutomaticRestoredOnClose() {
    RadioGroup_NetOpt->SetItemIndex(0);
    AllSettingsRecord().netSelectWay = 0;
    RadioGroup_Auto->show();
    ApplyButton->setEnabled(false);
    appliedWay_ = 0;
}

// One busy flag changes; the controls come back only when nothing is busy
// and the card is ready.
void TSet_netform::busyChanged(bool& flag, bool busy, bool pinControls) {
    // The flag is written first, so the free check below already sees the new value.
    flag = busy;
    const bool free = !callBusy_ && !dataBusy_ && !ussdBusy_ && deviceState_ == 12;
    // When something becomes busy, the controls lock at once. When something is freed, they unlock
    // only if all three flags are clear and the state is 12. For example, a call that ends while
    // data is still busy changes nothing.
    if (busy || free) {
        setGroupsEnabled(!busy);
        // These are the security page's PIN controls, looked up by their object names.
        if (pinControls) enableChildren("TSet_securityform", {"CheckBox_EnablePIN", "ImButton_ModPIN"}, !busy);
    }
    // Both properties are refreshed on every message, even when the controls were left alone.
    setProperty("DataBusy", dataBusy_);
    setProperty("CallBusy", callBusy_);
}

LRESULT TSet_netform::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // A non-zero wParam means busy. The data state leaves the PIN controls alone.
    case UM_CALL_STATE: busyChanged(callBusy_, wParam != 0, true); return 0;
    case UM_DATA_STATE: busyChanged(dataBusy_, wParam != 0, false); return 0;
    case UM_USSD_BUSY: busyChanged(ussdBusy_, wParam != 0, true); return 0;
    default: return MessageTarget::WndProc(msg, wParam, lParam);
    }
}

void TSet_netform::paintEvent(QPaintEvent*) { TSetMenuForm::PaintPage(this); }
