/*
 * Follows one modem through ModemManager's bus signals on a thread of its own, keeps the shared
 * ModemView and Local up to date, and turns each change into the notifications the program
 * expects. StartClient opens the bus, resets the shared state, starts the thread and waits while
 * it connects the signals and reads GetManagedObjects to pick a modem. Later signals land in
 * Client slots, which edit the view through change: it copies the state before and after under
 * Lock(), and announce compares the copies outside the lock, posting callbacks and calling hooks.
 * Message, call and USSD objects go to their Hooks. StopClient tells the hooks the modem is gone,
 * ends the thread and clears the state.
 */
#include "velkdev/mm/client.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <memory>

#include "velkdev/front/driver_keys.h"
#include "velkdev/front/events.h"
#include "velkdev/mm/bus.h"
#include "velkdev/mm/mapping.h"
#include "velkdev/mm/modem.h"

namespace mm {
namespace {

// The short wait ProbeFirstModem allows before it gives up on finding a modem.
constexpr int kProbeMs = 2000;
// The wait for GetManagedObjects when a modem is first taken, at start, after one leaves, and when
// ModemManager appears.
constexpr int kFirstReadMs = 3000;

const QString kModemIface = Iface("Modem");

// a{oa{sa{sv}}} of GetManagedObjects, by object path.
std::map<QString, std::map<QString, QVariantMap>> managedObjects(int timeoutMs) {
    std::map<QString, std::map<QString, QVariantMap>> out;
    const Reply r = Call(kRoot, QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"),
                         {}, timeoutMs);
    // An error, an empty reply or a reply not in raw argument form gives an empty map, which
    // firstModem reads as no modem.
    if (r.result || r.values.isEmpty() || r.first().userType() != qMetaTypeId<QDBusArgument>()) return out;
    const QDBusArgument a = r.first().value<QDBusArgument>();
    a.beginMap();
    while (!a.atEnd()) {
        QDBusObjectPath path;
        a.beginMapEntry();
        a >> path;
        // The inner a{sa{sv}} is read in place inside the entry, so endMapEntry comes after it.
        out[path.path()] = ReadInterfaces(a);
        a.endMapEntry();
    }
    a.endMap();
    return out;
}

// The modem the program takes: the one LINKORA_MM_MODEM names, by its
// object path or by its device (which stays when the card is pulled out and
// put back, while ModemManager gives the new modem a new path), else any.
bool wanted(const QString& path, const std::map<QString, QVariantMap>& ifaces) {
    // Read on each call, so the variable is seen afresh whenever a modem is looked for.
    const QString only = qEnvironmentVariable("LINKORA_MM_MODEM");
    auto modem = ifaces.find(kModemIface);
    if (modem == ifaces.end()) return false;
    // An object without the Modem interface, such as a SIM or a message, is never taken; with the
    // variable unset any object carrying the Modem interface is.
    return only.isEmpty() || only == path || only == modem->second.value(QStringLiteral("Device")).toString();
}

QString firstModem(const std::map<QString, std::map<QString, QVariantMap>>& objects) {
    // objects is a std::map, so the modem taken is the lowest wanted object path in string order.
    for (const auto& [path, ifaces] : objects)
        if (wanted(path, ifaces)) return path;
    return {};
}

// Property names of each interface and what they set in the view.
void applyProperties(ModemView& v, const QString& iface, const QVariantMap& p) {
    // u and s set a field only when its property is present; PropertiesChanged carries only the
    // changed ones, so absent names keep the old values.
    auto u = [&](const char* name, std::uint32_t& field) {
        auto it = p.find(QLatin1String(name));
        if (it != p.end()) field = it->toUInt();
    };
    auto s = [&](const char* name, QString& field) {
        auto it = p.find(QLatin1String(name));
        if (it != p.end()) field = it->toString();
    };
    if (iface == kModemIface) {
        if (p.contains(QStringLiteral("State"))) v.state = p.value(QStringLiteral("State")).toInt();
        u("StateFailedReason", v.failedReason);
        u("UnlockRequired", v.unlockRequired);
        if (p.contains(QStringLiteral("UnlockRetries"))) v.retries = ToUintMap(p.value(QStringLiteral("UnlockRetries")));
        if (p.contains(QStringLiteral("SignalQuality")))
            std::tie(v.signalPercent, v.signalRecent) = ToSignal(p.value(QStringLiteral("SignalQuality")));
        u("AccessTechnologies", v.accessTech);
        u("PowerState", v.powerState);
        s("EquipmentIdentifier", v.equipmentId);
        s("Revision", v.revision);
        s("HardwareRevision", v.hardwareRevision);
        s("Model", v.model);
        s("Manufacturer", v.manufacturer);
        if (p.contains(QStringLiteral("Sim"))) {
            v.simPath = ToPath(p.value(QStringLiteral("Sim")));
            // The root path "/" is stored as an empty simPath.
            if (v.simPath == QLatin1String("/")) v.simPath.clear();
        }
    } else if (iface == Iface("Modem.Modem3gpp")) {
        // The interface appearing in a change is enough to set the flag, even with none of its
        // properties present.
        v.has3gpp = true;
        u("RegistrationState", v.registration);
        s("OperatorCode", v.operatorCode);
        s("OperatorName", v.operatorName);
        u("EnabledFacilityLocks", v.facilityLocks);
    } else if (iface == Iface("Modem.Messaging")) {
        v.hasMessaging = true;
        u("DefaultStorage", v.defaultStorage);
    } else if (iface == Iface("Modem.Voice")) {
        v.hasVoice = true;
    } else if (iface == Iface("Modem.Modem3gpp.Ussd")) {
        v.hasUssd = true;
    }
}

void forgetInterface(ModemView& v, const QString& iface) {
    // Only the 3GPP case also resets its values: registration returns to kRegUnknown, so announce
    // then reports the network type, operator and signal as for an unregistered modem.
    if (iface == Iface("Modem.Modem3gpp")) {
        v.has3gpp = false;
        v.registration = kRegUnknown;
        v.operatorCode.clear();
        v.operatorName.clear();
    } else if (iface == Iface("Modem.Messaging")) {
        v.hasMessaging = false;
    } else if (iface == Iface("Modem.Voice")) {
        v.hasVoice = false;
    } else if (iface == Iface("Modem.Modem3gpp.Ussd")) {
        v.hasUssd = false;
    }
}

// --- what the program hears ------------------------------------------------------

std::uint32_t csqOf(const ModemView& v) {
    // While not registered, 99 is reported whatever the signal percent.
    return IsRegistered(v.registration) ? CsqOfPercent(v.signalPercent) : 99;
}

_VELK_ZDON_NOTIFY operatorRecord(const ModemView& v) {
    _VELK_ZDON_NOTIFY r{};
    auto put = [](char* dst, std::size_t size, const QString& text) {
        const QByteArray b = text.toLatin1();
        // r is zero-filled and at most size - 1 bytes are copied, so each field keeps a
        // terminating zero.
        std::strncpy(dst, b.constData(), size - 1);
    };
    // Unregistered, the name and PLMN fields stay empty; domain and roaming are filled either way.
    if (IsRegistered(v.registration)) {
        put(r.operatorName, sizeof r.operatorName, v.operatorName);
        put(r.shortName, sizeof r.shortName, v.operatorName);
        put(r.plmn, sizeof r.plmn, v.operatorCode);
    }
    put(r.domain, sizeof r.domain, QStringLiteral("CS_PS"));
    put(r.roaming, sizeof r.roaming, IsRoaming(v.registration) ? QStringLiteral("ROAM_ON") : QStringLiteral("ROAM_OFF"));
    return r;
}

// Compares before and after one change and fires what the card would fire.
void announce(const Snapshot& before, const Snapshot& after) {
    const ModemView& a = before.modem;
    const ModemView& b = after.modem;
    const bool was = before.cardThere(), is = after.cardThere();
    if (was != is) {
        // The card arriving writes the driver keys; the card leaving writes that the device is
        // gone.
        if (is) velk::WriteDriverKeys();
        else velk::WriteDeviceGone();
        bool tell = false;
        {
            std::lock_guard<std::mutex> g(Lock());
            // The presence event goes out only while checkCard is set and only when it differs
            // from the last one reported; the card leaving also re-arms the SIM event.
            tell = Here().checkCard && Here().reportedPresent != is;
            if (tell) Here().reportedPresent = is;
            if (!is) Here().simEventSent = false;
        }
        if (tell)
            velk::events().post(0, [is] {
                // The callback gets 1 when the card came and 2 when it went.
                if (auto cb = velk::callbacks().meStateChanged.load()) cb(is ? 1 : 2);
            });
        Hooks* hooks[] = {&MessageHooks(), &VoiceHooks()};
        for (Hooks* h : hooks) {
            if (is && h->modemCame) h->modemCame();
            if (!is && h->modemGone) h->modemGone();
        }
    }
    // With no card, none of the values below are compared.
    if (!is) return;
    // When the card was absent, the before values are taken as empty or 99, so each value is
    // reported once the card arrives.
    const std::string typeBefore = was ? NetworkTypeText(a.accessTech, a.registration) : std::string();
    const std::string typeAfter = NetworkTypeText(b.accessTech, b.registration);
    if (typeBefore != typeAfter)
        velk::events().post(0, [typeAfter] {
            if (auto cb = velk::callbacks().zpasNotify.load()) cb(typeAfter.c_str());
        });
    if (!was || a.registration != b.registration || a.operatorCode != b.operatorCode || a.operatorName != b.operatorName) {
        const _VELK_ZDON_NOTIFY r = operatorRecord(b);
        velk::events().post(0, [r] {
            if (auto cb = velk::callbacks().zdonNotify.load()) cb(&r);
        });
    }
    const std::uint32_t csqBefore = was ? csqOf(a) : 99, csqAfter = csqOf(b);
    // A change to 99 always goes out; any other change goes out only when the reading is recent or
    // above zero, so a non-recent 0 percent is held back.
    if (csqBefore != csqAfter && (csqAfter == 99 || b.signalRecent || b.signalPercent > 0))
        velk::events().post(0, [csqAfter] {
            if (auto cb = velk::callbacks().csqNotify.load()) cb(csqAfter);
        });
    // Enabled: the modem has read its SIM and the message storage is usable.
    if (b.state >= kStateEnabled && (!was || a.state < kStateEnabled)) {
        // Crossing into Enabled, or arriving already enabled, posts the SIM event once:
        // simEventSent blocks repeats, and while dialing it is parked in simEventPending instead.
        bool post = false;
        {
            std::lock_guard<std::mutex> g(Lock());
            Local& l = Here();
            if (!l.simEventSent) {
                l.simEventSent = true;
                if (l.dialing) l.simEventPending = true;
                else post = true;
            }
        }
        if (post) velk::events().postMessage(0, kSimEvent, 2, 0);
    }
    // Dropping below Enabled re-arms the SIM event for the next time the modem is enabled.
    if (b.state < kStateEnabled) {
        std::lock_guard<std::mutex> g(Lock());
        Here().simEventSent = false;
    }
}

// Changes the view under the lock and announces the difference.
template <class Change>
void change(Change fn) {
    // Both snapshots are taken under the lock, so announce compares stable copies and runs
    // callbacks and hooks without holding Lock().
    Snapshot before, after;
    {
        std::lock_guard<std::mutex> g(Lock());
        before = Snapshot{View(), Here()};
        fn(View(), Here());
        after = Snapshot{View(), Here()};
    }
    announce(before, after);
}

class Client final : public QObject {
    Q_OBJECT
public:
    // No wanted modem clears the view; the same path found again keeps the view and lays the read
    // properties over it; a new path starts from a blank view.
    void adoptFirst(int timeoutMs) {
        const auto objects = managedObjects(timeoutMs);
        const QString path = firstModem(objects);
        change([&](ModemView& v, Local& l) {
            if (path.isEmpty()) {
                v = ModemView{};
                return;
            }
            if (v.path != path) {
                v = ModemView{};
                v.path = path;
            }
            for (const auto& [iface, props] : objects.at(path)) applyProperties(v, iface, props);
        });
    }

public slots:
    void interfacesAdded(const QDBusMessage& m) {
        if (m.arguments().size() < 2) return;
        const QString path = ToPath(m.arguments().at(0));
        const auto ifaces = ToInterfaces(m.arguments().at(1));
        change([&](ModemView& v, Local&) {
            // A new modem is taken only while none is held; signals for any other path leave the
            // view alone.
            if (v.path.isEmpty() && wanted(path, ifaces)) v.path = path;
            if (v.path != path) return;
            for (const auto& [iface, props] : ifaces) applyProperties(v, iface, props);
        });
    }

    void interfacesRemoved(const QDBusMessage& m) {
        if (m.arguments().size() < 2) return;
        const QString path = ToPath(m.arguments().at(0));
        const QStringList ifaces = ToStrings(m.arguments().at(1));
        bool gone = false;
        change([&](ModemView& v, Local& l) {
            if (v.path != path) return;
            for (const QString& i : ifaces) forgetInterface(v, i);
            // Losing the Modem interface means the modem left: the view is cleared and the power
            // flags reset.
            if (ifaces.contains(kModemIface)) {
                v = ModemView{};
                l.poweredOff = false;  // a card switched off until re-inserted is back when it re-appears
                l.untilReinserted = false;
                gone = true;
            }
        });
        // Runs after change has announced the card gone, so a modem adopted here is announced as a
        // fresh arrival.
        if (gone) adoptFirst(kFirstReadMs);  // another modem may be there
    }

    void propertiesChanged(const QDBusMessage& m) {
        if (m.arguments().size() < 2) return;
        const QString iface = m.arguments().at(0).toString();
        const QVariantMap props = ToMap(m.arguments().at(1));
        const QString path = m.path();
        // Sms and Call property changes go only to their hooks and never touch the view.
        Hooks* objects = iface == Iface("Sms") ? &MessageHooks() : iface == Iface("Call") ? &VoiceHooks() : nullptr;
        if (objects) {
            if (objects->changed) objects->changed(path, props);
            return;
        }
        // USSD changes reach the USSD hook and also go through applyProperties, which sets
        // hasUssd.
        if (iface == Iface("Modem.Modem3gpp.Ussd") && UssdHooks().changed) UssdHooks().changed(path, props);
        change([&](ModemView& v, Local&) {
            if (v.path == path) applyProperties(v, iface, props);
        });
    }

    void smsAdded(const QDBusMessage& m) {
        // Added and Deleted are taken only from the modem the view holds.
        if (m.arguments().size() < 2 || m.path() != Read().modem.path) return;
        if (MessageHooks().added) MessageHooks().added(ToPath(m.arguments().at(0)), m.arguments().at(1).toBool());
    }

    void smsDeleted(const QDBusMessage& m) {
        if (m.arguments().isEmpty() || m.path() != Read().modem.path) return;
        if (MessageHooks().deleted) MessageHooks().deleted(ToPath(m.arguments().at(0)));
    }

    void callAdded(const QDBusMessage& m) {
        if (m.arguments().isEmpty() || m.path() != Read().modem.path) return;
        if (VoiceHooks().added) VoiceHooks().added(ToPath(m.arguments().at(0)), true);
    }

    void callDeleted(const QDBusMessage& m) {
        if (m.arguments().isEmpty() || m.path() != Read().modem.path) return;
        if (VoiceHooks().deleted) VoiceHooks().deleted(ToPath(m.arguments().at(0)));
    }

    void callStateChanged(const QDBusMessage& m) {
        if (m.arguments().size() < 2) return;
        // The hook gets the call's object path and the first two arguments as ints.
        if (VoiceHooks().callState)
            VoiceHooks().callState(m.path(), m.arguments().at(0).toInt(), m.arguments().at(1).toInt());
    }

    // ModemManager started or went away.
    void ownerChanged(const QString&, const QString&, const QString& newOwner) {
        // An empty new owner means ModemManager left the bus: the view is cleared, so announce
        // reports the card gone; a new owner triggers a fresh read.
        if (newOwner.isEmpty()) {
            change([](ModemView& v, Local&) { v = ModemView{}; });
            return;
        }
        adoptFirst(kFirstReadMs);
    }

    void run(const std::function<void()>& fn) { fn(); }
};

struct Running {
    std::unique_ptr<QThread> thread;
    Client* client = nullptr;
};
Running& running() {
    // One instance for the process; a non-null client means the thread is running.
    static Running r;
    return r;
}

void connectSignals(Client* c) {
    QDBusConnection bus = Connection();
    const QString props = QStringLiteral("org.freedesktop.DBus.Properties");
    bus.connect(kService, kRoot, QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("InterfacesAdded"), c,
                SLOT(interfacesAdded(QDBusMessage)));
    bus.connect(kService, kRoot, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                QStringLiteral("InterfacesRemoved"), c, SLOT(interfacesRemoved(QDBusMessage)));
    // Property changes from every object path are received; propertiesChanged and the hooks sort
    // them by path and interface.
    bus.connect(kService, QString(), props, QStringLiteral("PropertiesChanged"), c,
                SLOT(propertiesChanged(QDBusMessage)));
    bus.connect(kService, QString(), Iface("Modem.Messaging"), QStringLiteral("Added"), c, SLOT(smsAdded(QDBusMessage)));
    bus.connect(kService, QString(), Iface("Modem.Messaging"), QStringLiteral("Deleted"), c,
                SLOT(smsDeleted(QDBusMessage)));
    bus.connect(kService, QString(), Iface("Modem.Voice"), QStringLiteral("CallAdded"), c, SLOT(callAdded(QDBusMessage)));
    bus.connect(kService, QString(), Iface("Modem.Voice"), QStringLiteral("CallDeleted"), c,
                SLOT(callDeleted(QDBusMessage)));
    bus.connect(kService, QString(), Iface("Call"), QStringLiteral("StateChanged"), c,
                SLOT(callStateChanged(QDBusMessage)));
    // The watcher is a child of c, so it goes when the client is deleted.
    auto* watcher = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForOwnerChange, c);
    QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, c, &Client::ownerChanged);
}

}  // namespace

Hooks& MessageHooks() {
    static Hooks h;
    return h;
}

Hooks& VoiceHooks() {
    static Hooks h;
    return h;
}

Hooks& UssdHooks() {
    static Hooks h;
    return h;
}

VELK_RESULT StartClient() {
    Running& r = running();
    // A second start while running does nothing.
    if (r.client) return VELK_OK;
    // The result is not checked: with no connection the first read gets VELK_E_NO_CARD and the
    // view stays empty.
    Open();
    {
        std::lock_guard<std::mutex> g(Lock());
        View() = ModemView{};
        Here() = Local{};
        Here().started = true;
    }
    r.thread = std::make_unique<QThread>();
    r.thread->setObjectName(QStringLiteral("linkora-mm"));
    r.client = new Client;
    r.client->moveToThread(r.thread.get());
    // The client is deleted once its thread finishes, after StopClient's quit.
    QObject::connect(r.thread.get(), &QThread::finished, r.client, &QObject::deleteLater);
    r.thread->start();
    Client* c = r.client;
    // Blocking until the slots are connected and the first read is done, so the view is filled
    // when StartClient returns; this wait means StartClient must not run on the client thread.
    QMetaObject::invokeMethod(
        c,
        [c] {
            connectSignals(c);
            c->adoptFirst(kFirstReadMs);
        },
        Qt::BlockingQueuedConnection);
    // The program looks for the card itself after start; no event for it.
    std::lock_guard<std::mutex> g(Lock());
    // Records the presence just found as already reported, so no presence event goes out for it.
    Here().reportedPresent = Snapshot{View(), Here()}.cardThere();
    return VELK_OK;
}

void StopClient() {
    Running& r = running();
    if (!r.client) return;
    Client* c = r.client;
    // The hooks hear modemGone on the client thread, and StopClient waits for them before stopping
    // it.
    QMetaObject::invokeMethod(
        c,
        [] {
            for (Hooks* h : {&MessageHooks(), &VoiceHooks()})
                if (h->modemGone) h->modemGone();
        },
        Qt::BlockingQueuedConnection);
    r.thread->quit();
    r.thread->wait();
    r.thread.reset();
    r.client = nullptr;
    {
        std::lock_guard<std::mutex> g(Lock());
        // The state is reset without announce, so no callbacks are posted on stop.
        View() = ModemView{};
        Here() = Local{};
    }
    Close();
}

void OnClientThread(std::function<void()> fn) {
    Running& r = running();
    if (!r.client) return;
    // Queued to run later on the client thread; when the client is not running, fn is dropped
    // unrun.
    QMetaObject::invokeMethod(r.client, [fn = std::move(fn)] { fn(); }, Qt::QueuedConnection);
}

QObject* ClientObject() { return running().client; }

QString ProbeFirstModem() {
    // The bus is left open only when a modem is found; otherwise it is closed, so the next Open
    // picks the bus again.
    if (!Open()) {
        Close();
        return {};
    }
    const QString path = firstModem(managedObjects(kProbeMs));
    if (path.isEmpty()) Close();
    return path;
}

}  // namespace mm

#include "client.moc"
