/*
 * Shows the PC and SIM message counts and capacities, and brings the SMS side up in steps as the
 * device state changes. In state 11, timers retry the SMS service setup until Velk_InitSmsSet
 * returns 0, and load the ME store. State 12 starts the SIM load. Any other state stops all three
 * timers and clears their done flags. The load timers act only after setup has succeeded. Each
 * handler stops its own timer on success and reapplies the state, and device states are passed on
 * to the reader, editor and list windows.
 */
#include "sms/frmsmsmain.h"

#include <QLabel>
#include <QPainter>

#include "app/messagebox.h"
#include "app/windows.h"
#include "core/messages.h"
#include "core/payloads.h"
#include "core/settings_store.h"
#include "core/strings.h"
#include "platform/timer.h"
#include "sms/domain/bl_sms.h"
#include "sms/frmsmsedit.h"
#include "sms/frmsmslist.h"
#include "sms/smsnotices.h"
#include "sms/smsui.h"
#include "velkdev/velkdev.h"
#include "widgets/imagebutton.h"
#include "widgets/skin.h"

namespace {
constexpr int kWidth = 698;
constexpr int kHeight = 373;

// Starts from a zeroed record. CheckStoresFull never calls a store with capacity 0 full.
int capacity(std::uint8_t storage) {
    SettingRecord r{};
    BL_GetSetting(&r, storage, KIND_TEXT);
    return r.messageCapacity;
}
}  // namespace

TFrmSmsMain::TFrmSmsMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TFrmSmsMain"));
    setGeometry(0, 0, kWidth, kHeight);
    setWindowTitle(GetString(1005));

    const smsui::LeftColumn column = smsui::MakeLeftColumn(this);
    btnReceiveBox = column.receive;
    btnSendBox = column.send;
    btnDraftBox = column.drafts;
    btnWriteSms = column.write;

    const int left = smsui::kContentLeft + 20;
    auto label = [this, left](const char* name, int top) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(left + 16, top, 420, 26);
        l->setStyleSheet(QStringLiteral("color: #222b33; font-size: 11pt;"));
        return l;
    };
    lblRecvBoxStoreInfo = label("lblRecvBoxStoreInfo", 40);
    lblSendBoxStoreInfo = label("lblSendBoxStoreInfo", 74);
    lblDraftBoxStoreInfo = label("lblDraftBoxStoreInfo", 108);
    lblSimMaxMount = label("lblSimMaxMount", 176);
    lblPcMaxMount = label("lblPcMaxMount", 210);
    for (QLabel* l : {lblSimMaxMount, lblPcMaxMount}) l->setStyleSheet(QStringLiteral("color: #6b7885;"));

    // Only applyState and the handlers' own successes switch these timers on and off.
    tmrSmsInitSet = new TTimer(this, "tmrSmsInitSet", 1000, false, [this] { tmrSmsInitSetTimer(); });
    tmrLoadMeMsg = new TTimer(this, "tmrLoadMeMsg", 2000, false, [this] { tmrLoadMeMsgTimer(); });
    tmrLoadSimMsg = new TTimer(this, "tmrLoadSimMsg", 2000, false, [this] { tmrLoadSimMsgTimer(); });
    // Nothing is loaded yet, so only PC counts show and the SIM capacity line stays empty.
    RefreshCounts();
    hide();
    windows::Register("TFrmSmsMain", this);
}

TFrmSmsMain::~TFrmSmsMain() {
    windows::Unregister("TFrmSmsMain");
    delete report_.data();
}

// ---- loading as the device comes up -----------------------------------------------

void TFrmSmsMain::applyState() {
    // Each done flag keeps its step from restarting. Moving from 11 to 12 starts the SIM load
    // without stopping an unfinished ME load.
    if (state_ == 11) {
        if (!initialised_) tmrSmsInitSet->SetEnabled(true);
        if (!meLoaded_) tmrLoadMeMsg->SetEnabled(true);
    } else if (state_ == 12) {
        if (!simLoaded_) tmrLoadSimMsg->SetEnabled(true);
    } else {
        // Clearing the flags makes the next time the device comes up repeat setup and both loads.
        initialised_ = meLoaded_ = simLoaded_ = false;
        for (TTimer* t : {tmrSmsInitSet, tmrLoadMeMsg, tmrLoadSimMsg}) t->SetEnabled(false);
    }
    RefreshCounts();
}

void TFrmSmsMain::DeviceStateChanged(std::uint8_t state) {
    state_ = state;
    applyState();
    // Windows are looked up by name; a missing one is skipped.
    for (const char* name : {"TFrmSmsRead", "TFrmSmsEdit", "TFrmSmsList"})
        if (auto* l = windows::Get<DeviceStateListener>(name)) l->DeviceStateChanged(state);
}

void TFrmSmsMain::tmrSmsInitSetTimer() {
    // Returning with the timer still on retries at the next tick. The initialised_ test covers a
    // tick that comes after success.
    if (initialised_ || Velk_InitSmsSet() != 0) return;  // tried again at the next tick
    initialised_ = true;
    tmrSmsInitSet->SetEnabled(false);
    applyState();
}

void TFrmSmsMain::tmrLoadMeMsgTimer() {
    if (!initialised_ || meLoaded_) return;
    // A nonzero result leaves the timer on, so the load is tried again.
    if (BL_LoadSms(STORAGE_ME) != 0) return;
    meLoaded_ = true;
    tmrLoadMeMsg->SetEnabled(false);
    applyState();
}

void TFrmSmsMain::tmrLoadSimMsgTimer() {
    if (!initialised_ || simLoaded_) return;
    if (BL_LoadSms(STORAGE_SIM) != 0) return;
    simLoaded_ = true;
    tmrLoadSimMsg->SetEnabled(false);
    applyState();
    // A list showing the SIM box is reloaded at once, so the newly loaded records appear.
    if (auto* list = windows::Get<TFrmSmsList>("TFrmSmsList"))
        if (list->Storage() == STORAGE_SIM) list->ReloadList();
}

// ---- counts ---------------------------------------------------------------------

void TFrmSmsMain::RefreshCounts() {
    const struct {
        QLabel* label;
        unsigned text;
        std::uint8_t folder;
    } rows[] = {{lblRecvBoxStoreInfo, 2020, FOLDER_INBOX},
                {lblSendBoxStoreInfo, 2021, FOLDER_SENT},
                {lblDraftBoxStoreInfo, 2022, FOLDER_DRAFTS}};
    for (const auto& r : rows) {
        // Example: with 5 inbox records on the PC and 2 on the SIM, the inbox line is the 2020
        // text, ": 5 ", a space, the 2023 text, ": 2 ". The SIM part appears only once the SIM is
        // loaded.
        QString text = QStringLiteral("%1: %2 ").arg(GetString(r.text)).arg(BL_GetSmsCount(r.folder, STORAGE_PC));
        if (simLoaded_)
            text += QStringLiteral(" %1: %2 ").arg(GetString(2023)).arg(BL_GetSmsCount(r.folder, STORAGE_SIM));
        r.label->setText(text);
    }
    lblSimMaxMount->setText(simLoaded_ ? QStringLiteral("%1: %2 %3").arg(GetString(2052)).arg(capacity(STORAGE_SIM)).arg(GetString(2049))
                                       : QString());
    lblPcMaxMount->setText(QStringLiteral("%1: %2 %3").arg(GetString(2070)).arg(capacity(STORAGE_PC)).arg(GetString(2049)));
}

void TFrmSmsMain::CheckStoresFull() {
    // A card may report more messages than it says it holds: that is full too.
    const int simCapacity = capacity(STORAGE_SIM);
    const int pcCapacity = capacity(STORAGE_PC);
    // Counts all folders of a store against its capacity. With capacity 50, 50 messages is already
    // full. The SIM is checked only once loaded.
    const bool simFull = simLoaded_ && simCapacity > 0 && BL_GetSmsCount(FOLDER_ALL, STORAGE_SIM) >= simCapacity;
    const bool pcFull = pcCapacity >= 1 && BL_GetSmsCount(FOLDER_ALL, STORAGE_PC) >= pcCapacity;
    // At most one box is shown; both stores full takes the combined text 2069.
    if (simFull && pcFull) ShowMessageBox(this, GetString(2069), 2);
    else if (pcFull) ShowMessageBox(this, GetString(2068), 2);
    else if (simFull) ShowMessageBox(this, GetString(2036), 2);
}

LRESULT TFrmSmsMain::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case UM_SMS_REPORT:
        // wParam carries the address of the sender's SmsReportRecord; zero shows nothing.
        if (wParam) {
            // One report box at a time: a newer report replaces the one shown.
            delete report_.data();
            // If the earlier box is already destroyed, report_ is null and the delete does
            // nothing.
            report_ = ShowDeliveryReport(this, *reinterpret_cast<const SmsReportRecord*>(wParam));
        }
        return 0;
    case UM_PC_RELOADED:
    case UM_SMS_COUNTS:
        // Both messages only redraw the labels.
        RefreshCounts();
        return 0;
    default:
        return MessageTarget::WndProc(msg, wParam, lParam);
    }
}

void TFrmSmsMain::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The isNull test in hideEvent means a hide before any show leaves the main title alone.
    savedTitle_ = smsui::MainTitle();
    smsui::SetMainTitle(windowTitle());
    // Writing is offered only if an editor window is registered when this shows.
    btnWriteSms->setEnabled(windows::Find("TFrmSmsEdit") != nullptr);
    RefreshCounts();
}

void TFrmSmsMain::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (!savedTitle_.isNull()) smsui::SetMainTitle(savedTitle_);
}

void TFrmSmsMain::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), skin::kSurface);
    // The card starts at the labels' column. The divider at y 152 falls between the draft line
    // (ending at 108 + 26 = 134) and the SIM capacity line at 176.
    const QRect card(smsui::kContentLeft + 20, 30, 460, 214);
    p.setPen(skin::kBorder);
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 6, 6);
    p.setPen(skin::kAccentLight.darker(110));
    p.drawLine(card.left() + 12, 152, card.right() - 12, 152);
}
