// The restore of factory settings, carried by the settings menu and reached
// from the tray. The card's part (network mode, SMS location, the factory
// profile's modem parameters) is done only where the card answers such
// calls; each failing step is skipped and the rest still run.
#include <QWidget>

#include "app/devicestate.h"
#include "app/messagebox.h"
#include "app/windows.h"
#include "connect/connect_host.h"
#include "connect/domain/profile.h"
#include "core/allsettings.h"
#include "core/strings.h"
#include "prefs/setmenu.h"
#include "velkdev/velkdev.h"

namespace {

// The window of each page number, 1 to 5.
const char* pageWindow(std::uint8_t page) {
    switch (page) {
    case TSetMenuForm::PageProfiles: return "TSet_netsub";
    case TSetMenuForm::PageSecurity: return "TSet_securityform";
    case TSetMenuForm::PageNetwork: return "TSet_netform";
    case TSetMenuForm::PageSms: return "TSet_msgform";
    case TSetMenuForm::PageSounds: return "TSet_soundform";
    default: return nullptr;
    }
}

void reshow(QWidget* w) {
    w->hide();
    w->show();
    w->raise();
}

}  // namespace

void TSetMenuForm::RestoreFactorySettings() {
    if (AskMessageBox(this, GetString(3017), 3) != 1) return;
    AllSettings& all = AllSettingsRecord();
    const std::uint8_t state = host::DeviceState();
    if (state == 6 || state == 11 || state == 12) {
        // Automatic network choice, mode 0.
        if (FactoryNetworkMode && FactoryNetworkMode()) all.autoNetMode = 0;
        // Messages are kept on the SIM.
        if (Velk_SetSmsSaveLocation(1) == 0) {
            all.smsStore = '1';
            all.unused4047 = 0;
        }
        const ProfileRecord factory = profiles::FactoryProfile();
        if (profiles::SetDefault(profiles::Field(factory.name))) {
            const ProfileRecord& current = profiles::CurrentProfile();
            Velk_SetModemPara(profiles::Field(current.pdpType).c_str(), profiles::Field(current.apn).c_str(),
                              profiles::Field(current.pdpAddress).c_str());
        }
    }
    ResetAllSettings();
    // The SMS page reads the card's values again and sends its configuration.
    if (state == 12)
        if (auto* sms = dynamic_cast<DeviceStateListener*>(windows::Find("TSet_msgform"))) sms->DeviceStateChanged(12);
    // The page on screen shows the restored values; a hidden one reads them
    // whenever it is shown next.
    if (const char* name = pageWindow(page_))
        if (QWidget* page = windows::Find(name); page && page->isVisible()) reshow(page);
    if (QWidget* data = windows::Find("TData_connectform")) {
        reshow(data);
        host::SetMainTitle(data->windowTitle());
    }
}
