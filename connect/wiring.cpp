/*
 * Prepares the connection code and lists its window factories. Prepare loads the default and
 * factory profiles, then fills the connection host's hooks with lambdas that reach into the main
 * window and its status display. Makers maps each window name to a function that builds that
 * window from the main window.
 */
#include "connect/wiring.h"

#include <QMetaObject>

#include "app/mainform.h"
#include "app/status_display.h"
#include "app/windows.h"
#include "connect/connect_host.h"
#include "connect/data_connectform.h"
#include "connect/datalogform.h"
#include "connect/domain/profile.h"
#include "connect/set_netpop.h"
#include "connect/set_netsub.h"
#include "prefs/setmenu.h"
#include "prefs/soundpage.h"

namespace connectwiring {

void Prepare(TMainform& main) {
    profiles::LoadDefault();
    profiles::LoadFactory();

    ConnectHost& h = Host();
    // Each hook captures main by reference, so main must outlive the host's hooks.
    h.SetMainTitle = [&main](const QString& t) { main.SetMainTitle(t); };
    // With no status display, the network service counts as present; otherwise only a nonzero
    // answer does.
    h.HasNetworkService = [&main] { return !main.Status() || main.Status()->HasNetworkService() != 0; };
    // The indications check the connection state the main window learns from
    // 1127, which is posted: they run after it, in the same queue.
    h.ShowConnected = [&main] {
        // The status display is the context of the queued call, so the call runs in that display's
        // event loop.
        if (TStatusDisplay* s = main.Status())
            QMetaObject::invokeMethod(s, [s] { s->ShowConnected(); }, Qt::QueuedConnection);
    };
    h.ShowDisconnected = [&main] {
        if (TStatusDisplay* s = main.Status())
            QMetaObject::invokeMethod(s, [s] { s->ShowDisconnected(); }, Qt::QueuedConnection);
    };
    h.SetNetworkType = [&main](const QString& t) {
        if (main.Status()) main.Status()->SetNetworkTypeText(t);
    };
    h.UpdateDriverNetState = [&main] { main.UpdateDriverNetState(); };
    h.CallInProgress = [&main] { return main.CallState() != 0; };
    h.DeviceState = [&main] { return main.GetDeviceState(); };
    // The main window comes first, then every named window that exists and is a MessageTarget;
    // names with no window are skipped.
    h.DataStateReceivers = [&main] {
        std::vector<HWND> out{main.Handle()};
        for (const char* name : {"TSet_netform", "TSet_securityform", "TSet_SS", "TSet_msgform", "TSet_soundform"})
            if (auto* t = dynamic_cast<MessageTarget*>(windows::Find(name))) out.push_back(t->Handle());
        return out;
    };
    // This returns false when no default parameters can be read and true after all three are
    // copied; it never returns an empty optional.
    main.DefaultModemPara = [](TMainform::ModemPara* out) -> std::optional<bool> {
        profiles::ModemParameters m;
        if (!profiles::DefaultModemParameters(&m)) return false;
        out->pdpType = QByteArray::fromStdString(m.pdpType);
        out->apn = QByteArray::fromStdString(m.apn);
        out->pdpAddress = QByteArray::fromStdString(m.pdpAddress);
        return true;
    };

}

WindowMakers Makers() {
    return {
        {"TSetMenuForm", [](TMainform& m) -> QWidget* { return new TSetMenuForm(m.Mainpanel); }},
        {"TSet_netpopform", [](TMainform& m) -> QWidget* { return new TSet_netpopform(&m); }},
        {"TSet_netpopeditform", [](TMainform& m) -> QWidget* { return new TSet_netpopeditform(&m); }},
        {"TSet_soundform", [](TMainform& m) -> QWidget* { return new TSet_soundform(m.Mainpanel); }},
        {"TData_connectform",
         [](TMainform& m) -> QWidget* {
             // The data window is made hidden.
             auto* data = new TData_connectform(m.Mainpanel);
             data->hide();
             return data;
         }},
        // The profile list opens the two profile dialogs made before it.
        {"TSet_netsub",
         [](TMainform& m) -> QWidget* {
             // findChild picks the first descendant of each dialog type; both dialogs take the
             // main window as their parent.
             return new TSet_netsub(m.Mainpanel, m.findChild<TSet_netpopform*>(), m.findChild<TSet_netpopeditform*>());
         }},
        {"TDataLogForm", [](TMainform& m) -> QWidget* { return new TDataLogForm(m.Mainpanel); }},
    };
}

}  // namespace connectwiring
