/*
 * Implements the dial-up service over NetworkManager's D-Bus API. Entries become NetworkManager
 * connections whose uuid comes from the entry name and local user, listed modems become devices,
 * and a dial becomes an activation. One mutex-guarded State holds every handle, the entry and
 * device caches and the pending passwords. A dedicated QThread owns a Link, which takes
 * NetworkManager's signals and runs the queued activations, and an Agent, which hands out the
 * dial's password. Signals reach each Conn's DialTracker through dispatch, which applies the
 * resulting events under the lock and makes the follow-up D-Bus calls after releasing it. Dial
 * needs an entry set through SetEntryProperties and a device seen by the latest EnumDevices.
 */
#include "platform/dialup_nm.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/codepage.h"
#include "platform/dialup_nm_map.h"
#include "platform/dialup_nm_settings.h"

using namespace dialup;
using namespace dialup_nm;

namespace {

// NetworkManager's bus name; calls on the root object also use it as the interface name.
const QString kNm = QStringLiteral("org.freedesktop.NetworkManager");
const QString kNmPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kSettingsIf = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString kConnectionIf = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString kDeviceIf = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kActiveIf = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kStatsIf = QStringLiteral("org.freedesktop.NetworkManager.Device.Statistics");
const QString kAgentManagerPath = QStringLiteral("/org/freedesktop/NetworkManager/AgentManager");
const QString kAgentManagerIf = QStringLiteral("org.freedesktop.NetworkManager.AgentManager");
const QString kAgentPath = QStringLiteral("/org/freedesktop/NetworkManager/SecretAgent");
const QString kProps = QStringLiteral("org.freedesktop.DBus.Properties");
// Name of the private bus connection. setUp drops any earlier connection under this name before
// connecting, and Reset disconnects it.
const QString kBusName = QStringLiteral("linkora-dialup-nm");

// Default timeout, in milliseconds, for every call() that does not pass its own.
constexpr int kCallMs = 5000;
// Activation waits for polkit, which may ask the user.
constexpr int kActivateMs = 60000;
// How long a hang-up waits for NetworkManager to report the link down.
constexpr int kHangUpWaitMs = 15000;
// Held as a 32-bit unsigned value so that the Set call in finish sends an unsigned 32-bit variant.
constexpr std::uint32_t kStatsRefreshMs = 1000;

// One dial, or one running link adopted by EnumConnections. activePath stays empty until
// ActivateConnection answers. devicePath comes from the latest device listing. The watchers are
// set when the link drops or a hang-up completes.
struct Conn {
    HCONN handle = 0;
    std::string entryName, deviceName, dialUser;
    QString devicePath, activePath, uuid;
    HWND notifier = nullptr;
    UINT message = 0;
    DialTracker tracker;
    bool hangingUp = false;   // our hang-up reports; the dial's end is no news
    dialup::Counters counters;
    std::vector<std::shared_ptr<Event>> watchers;
};

// Blocking method call on NetworkManager's service. A D-Bus error or a timeout comes back as an
// error message, not as an exception.
QDBusMessage call(const QDBusConnection& bus, const QString& path, const QString& iface, const QString& method,
                  const QVariantList& args = {}, int timeoutMs = kCallMs) {
    QDBusMessage m = QDBusMessage::createMethodCall(kNm, path, iface, method);
    m.setArguments(args);
    return bus.call(m, QDBus::Block, timeoutMs);
}

// Any reply type other than a normal method reply counts as failure, including error and invalid
// messages.
bool failed(const QDBusMessage& r) { return r.type() != QDBusMessage::ReplyMessage; }
std::uint32_t errorOf(const QDBusMessage& r) { return ErrorForDBusError(r.errorName().toStdString()); }

// Returns an empty map when the call fails, so callers read every missing property as 0 or an
// empty string.
QVariantMap getAll(const QDBusConnection& bus, const QString& path, const QString& iface) {
    const QDBusMessage r = call(bus, path, kProps, QStringLiteral("GetAll"), {iface});
    if (failed(r) || r.arguments().isEmpty()) return {};
    return qdbus_cast<QVariantMap>(r.arguments().at(0));
}

// An object-path list inside a variant may still be marshalled as a QDBusArgument, or may already
// be demarshalled. Both forms are handled.
QList<QDBusObjectPath> paths(const QVariant& v) {
    if (v.canConvert<QDBusArgument>()) return qdbus_cast<QList<QDBusObjectPath>>(v.value<QDBusArgument>());
    return v.value<QList<QDBusObjectPath>>();
}

// Receives NetworkManager's signals and runs the activations, on the
// service's thread.
class Link : public QObject {
    Q_OBJECT
public slots:
    void onActiveState(uint state, uint reason, const QDBusMessage& msg);
    void onDeviceState(uint newState, uint oldState, uint reason, const QDBusMessage& msg);
    void onProperties(const QString& iface, const QVariantMap& changed, const QStringList&, const QDBusMessage& msg);
    void onServiceGone();
};

// Hands NetworkManager the password of the dial that is activating.
class Agent : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.SecretAgent")
public slots:
    dialup_nm::Settings GetSecrets(const dialup_nm::Settings& connection, const QDBusObjectPath& path,
                                   const QString& setting, const QStringList& hints, uint flags);
    // NetworkManager's other agent requests are accepted and ignored. Nothing is stored or deleted
    // on its behalf.
    void CancelGetSecrets(const QDBusObjectPath&, const QString&) {}
    void SaveSecrets(const dialup_nm::Settings&, const QDBusObjectPath&) {}
    void DeleteSecrets(const dialup_nm::Settings&, const QDBusObjectPath&) {}
};

// Process-wide state shared by the calling threads and the service's thread. m guards the maps. cv
// is notified after every apply, which is what HangUp waits on.
struct State {
    std::mutex m;
    std::condition_variable cv;
    bool started = false;
    // Unconnected placeholder until setUp replaces it.
    QDBusConnection bus{QString()};
    QThread* thread = nullptr;
    Link* link = nullptr;
    Agent* agent = nullptr;
    QDBusServiceWatcher* watcher = nullptr;
    std::map<HCONN, std::shared_ptr<Conn>> conns;
    std::map<std::string, Entry> entries;
    std::map<std::string, QString> devices;   // device name -> device path, from the last listing
    std::map<QString, std::string> secrets;   // connection uuid -> password, while a dial needs it
    // Udi of the card's modem, set by SetCardModem. When empty, the first modem in a listing is
    // taken as the card's.
    QString cardUdi;
    // Handles are handed out from here upward, one per Dial or adopted link. Reset does not rewind
    // the counter.
    HCONN next = 0x6e00;
};

// Constructed on first use.
State& st() {
    static State s;
    return s;
}

// Tells NetworkManager that Linkora answers for its connections' secrets.
void registerAgent(const QDBusConnection& b) {
    // The reply is not checked.
    QDBusMessage reg = QDBusMessage::createMethodCall(kNm, kAgentManagerPath, kAgentManagerIf, QStringLiteral("Register"));
    reg << QStringLiteral("org.linkora.dialup");
    b.call(reg, QDBus::Block, kCallMs);
}

// Declared ahead because bus() calls it.
QDBusConnection setUp();

// The bus connection; set up on first use.
QDBusConnection bus() {
    {
        // Fast path once set-up has run. The bus is copied out under the lock.
        std::lock_guard g(st().m);
        if (st().started) return st().bus;
    }
    // setUp rechecks started under its own lock. Agent registration happens afterwards, outside
    // the lock.
    const QDBusConnection b = setUp();
    registerAgent(b);
    return b;
}

// Sets up the thread, the signals and the agent once.
QDBusConnection setUp() {
    State& s = st();
    std::lock_guard g(s.m);
    if (s.started) return s.bus;
    s.started = true;
    // The D-Bus marshalling for Settings must be registered before any call or agent slot carries
    // it.
    qDBusRegisterMetaType<dialup_nm::Settings>();
    // The agent's slots name the type by this alias: without it they would
    // not be exported.
    qRegisterMetaType<dialup_nm::Settings>("dialup_nm::Settings");
    // When this variable is set, its value is used as the bus address instead of the system bus.
    const QByteArray address = qgetenv("LINKORA_NM_BUS");
    // connectToBus returns an existing connection of the same name, so any old one is dropped
    // first to get a fresh connection.
    QDBusConnection::disconnectFromBus(kBusName);
    s.bus = address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, kBusName)
                              : QDBusConnection::connectToBus(QString::fromLocal8Bit(address), kBusName);
    // The thread and its objects are created even when the bus is not connected. Dial's queued
    // call then has a target, and Reset has something to stop.
    s.thread = new QThread;
    s.thread->setObjectName(QStringLiteral("dialup-nm"));
    s.link = new Link;
    s.agent = new Agent;
    s.link->moveToThread(s.thread);
    s.agent->moveToThread(s.thread);
    s.thread->start();
    // Without a connection, no signals or agent are hooked up. started stays true, so later calls
    // keep this dead connection until Reset.
    if (!s.bus.isConnected()) return s.bus;
    // An empty path subscribes to this signal from every active-connection object, not one in
    // particular.
    s.bus.connect(kNm, QString(), kActiveIf, QStringLiteral("StateChanged"), s.link,
                  SLOT(onActiveState(uint, uint, QDBusMessage)));
    s.bus.connect(kNm, QString(), kDeviceIf, QStringLiteral("StateChanged"), s.link,
                  SLOT(onDeviceState(uint, uint, uint, QDBusMessage)));
    // Catches property changes from every object. onProperties keeps only the Statistics
    // interface.
    s.bus.connect(kNm, QString(), kProps, QStringLiteral("PropertiesChanged"), s.link,
                  SLOT(onProperties(QString, QVariantMap, QStringList, QDBusMessage)));
    // Created on this thread, then moved so that its signals are handled on the service's thread
    // alongside the Link.
    s.watcher = new QDBusServiceWatcher(kNm, s.bus, QDBusServiceWatcher::WatchForOwnerChange);
    s.watcher->moveToThread(s.thread);
    QObject::connect(s.watcher, &QDBusServiceWatcher::serviceUnregistered, s.link, &Link::onServiceGone);
    // A restarted NetworkManager has forgotten the agent.
    QObject::connect(s.watcher, &QDBusServiceWatcher::serviceRegistered, s.link, [] { registerAgent(st().bus); });
    // Publishes the Agent's public slots as SecretAgent methods at the path NetworkManager calls.
    s.bus.registerObject(kAgentPath, s.agent, QDBusConnection::ExportAllSlots);
    return s.bus;
}

// The name a modem device is listed under: the card's friendly name for the
// card's modem, its interface for any other.
std::string deviceName(const QVariantMap& props, bool* firstModem) {
    State& s = st();
    QString udi;
    {
        std::lock_guard g(s.m);
        udi = s.cardUdi;
    }
    // firstModem is cleared after every modem, so without a udi only the first listed modem can
    // count as the card.
    const bool card = udi.isEmpty() ? *firstModem : props.value(QStringLiteral("Udi")).toString() == udi;
    *firstModem = false;
    const std::string friendly = card ? CardModemName() : std::string();
    return friendly.empty() ? props.value(QStringLiteral("Interface")).toString().toStdString() : friendly;
}

// Posts the step as wParam and the error code as lParam. Nothing is posted when no window was
// given.
void postDial(const Conn& c, std::uint32_t step, std::uint32_t error) {
    if (c.notifier) PostMessage(c.notifier, c.message, step, static_cast<LPARAM>(error));
}

// Acts on what the tracker made of a signal; called with the lock held, and
// returns the watchers to wake and the active connection to take down.
void apply(State& s, const std::shared_ptr<Conn>& c, const std::vector<DialTracker::Event>& events,
           std::vector<std::shared_ptr<Event>>* wake, QString* takeDown, QString* startStats) {
    // A dial hung up while activating tells the window nothing more.
    const bool live = s.conns.count(c->handle) > 0 && !c->hangingUp;
    // live is computed once before the loop. An event that drops the handle does not change how
    // later events in the same batch are reported.
    for (const auto& e : events) {
        switch (e.kind) {
        case DialTracker::Kind::Progress:
            if (live) postDial(*c, e.step, 0);
            break;
        case DialTracker::Kind::Connected:
            // The password is dropped once it can no longer be asked for, whether the dial
            // connected or failed.
            s.secrets.erase(c->uuid);
            if (!s.conns.count(c->handle)) {
                // Hung up while activating: a link that comes up now is taken down.
                *takeDown = c->activePath;
                break;
            }
            *startStats = c->devicePath;
            postDial(*c, CS_Connected, 0);
            break;
        case DialTracker::Kind::Failed:
            s.secrets.erase(c->uuid);
            if (live) postDial(*c, e.step, e.error);
            break;
        case DialTracker::Kind::Dropped:
            // The handle disappears from conns. Its watchers are collected so they can be set
            // after the lock is released.
            s.conns.erase(c->handle);
            for (auto& w : c->watchers) wake->push_back(w);
            c->watchers.clear();
            break;
        }
    }
    // Wakes HangUp, which waits for the tracker to report the end.
    s.cv.notify_all();
}

// Runs without the lock, because each of these D-Bus calls blocks for up to kCallMs.
void finish(const std::vector<std::shared_ptr<Event>>& wake, const QString& takeDown, const QString& startStats) {
    for (const auto& w : wake) w->Set();
    const QDBusConnection b = st().bus;
    if (!takeDown.isEmpty())
        call(b, kNmPath, kNm, QStringLiteral("DeactivateConnection"), {QVariant::fromValue(QDBusObjectPath(takeDown))});
    if (!startStats.isEmpty()) {
        // NetworkManager counts only while someone asks for a refresh rate.
        call(b, startStats, kProps, QStringLiteral("Set"),
             {kStatsIf, QStringLiteral("RefreshRateMs"), QVariant::fromValue(QDBusVariant(QVariant::fromValue(kStatsRefreshMs)))});
        // Read right after enabling, so the counters start from NetworkManager's current totals.
        const QVariantMap stats = getAll(b, startStats, kStatsIf);
        State& s = st();
        std::lock_guard g(s.m);
        // Every connection on that device is updated, including one just adopted by
        // EnumConnections.
        for (auto& [h, c] : s.conns)
            if (c->devicePath == startStats)
                c->counters.Update(stats.value(QStringLiteral("TxBytes")).toULongLong(),
                                   stats.value(QStringLiteral("RxBytes")).toULongLong());
    }
}

// Feeds a tracker event to every dial it belongs to (also ones already hung up
// but still activating, which are kept in `pending`).
std::vector<std::shared_ptr<Conn>> g_pending;   // under st().m

// Works on a snapshot of the live handles plus g_pending, so dials hung up mid-activation still
// hear their outcome. Deactivation and statistics happen in finish, after the lock is released.
template <typename Match, typename Feed>
void dispatch(Match match, Feed feed) {
    State& s = st();
    std::vector<std::shared_ptr<Event>> wake;
    QString takeDown, startStats;
    {
        std::lock_guard g(s.m);
        std::vector<std::shared_ptr<Conn>> all;
        for (auto& [h, c] : s.conns) all.push_back(c);
        all.insert(all.end(), g_pending.begin(), g_pending.end());
        for (auto& c : all)
            if (match(*c)) apply(s, c, feed(*c), &wake, &takeDown, &startStats);
        // Once a pending dial has ended, nothing more can come for it. Once it has connected,
        // apply has already arranged its takedown.
        std::erase_if(g_pending, [](const auto& c) { return c->tracker.Ended() || c->tracker.Connected(); });
    }
    finish(wake, takeDown, startStats);
}

// The signal's object path is the active connection it belongs to.
void Link::onActiveState(uint state, uint reason, const QDBusMessage& msg) {
    const QString path = msg.path();
    dispatch([&](const Conn& c) { return c.activePath == path; },
             [&](Conn& c) { return c.tracker.OnActive(state, reason); });
}

void Link::onDeviceState(uint newState, uint oldState, uint reason, const QDBusMessage& msg) {
    const QString path = msg.path();
    // Before its activation is known the device may still show an earlier link.
    dispatch([&](const Conn& c) { return c.devicePath == path && !c.activePath.isEmpty(); },
             [&](Conn& c) { return c.tracker.OnDevice(newState, oldState, reason); });
}

// Only live handles get counters; g_pending dials are skipped.
void Link::onProperties(const QString& iface, const QVariantMap& changed, const QStringList&, const QDBusMessage& msg) {
    if (iface != kStatsIf) return;
    State& s = st();
    std::lock_guard g(s.m);
    for (auto& [h, c] : s.conns) {
        if (c->devicePath != msg.path()) continue;
        // A signal may carry one counter only: the other keeps its value.
        c->counters.Update(changed.value(QStringLiteral("TxBytes"), QVariant::fromValue(c->counters.Tx())).toULongLong(),
                           changed.value(QStringLiteral("RxBytes"), QVariant::fromValue(c->counters.Rx())).toULongLong());
    }
}

// NetworkManager left the bus. Every dial, pending ones included, fails with
// ERR_SERVICE_UNAVAILABLE through its tracker.
void Link::onServiceGone() {
    dispatch([](const Conn&) { return true; },
             [](Conn& c) { return c.tracker.OnRequestFailed(ERR_SERVICE_UNAVAILABLE); });
}

dialup_nm::Settings Agent::GetSecrets(const dialup_nm::Settings& connection, const QDBusObjectPath&,
                                      const QString& setting, const QStringList&, uint) {
    const QString uuid = connection.value(QStringLiteral("connection")).value(QStringLiteral("uuid")).toString();
    State& s = st();
    std::lock_guard g(s.m);
    auto it = s.secrets.find(uuid);
    if (setting != QLatin1String("gsm") || it == s.secrets.end()) {
        sendErrorReply(QStringLiteral("org.freedesktop.NetworkManager.SecretAgent.NoSecrets"),
                       QStringLiteral("Linkora has no password for this connection now"));
        return {};
    }
    dialup_nm::Settings out;
    // The stored password is converted through codepage before it is sent as a D-Bus string.
    out[QStringLiteral("gsm")] =
        QVariantMap{{QStringLiteral("password"), codepage::ToQString(QByteArray::fromStdString(it->second))}};
    return out;
}

// The connection object of an entry, or empty.
QString connectionPath(const QDBusConnection& b, const QString& uuid, std::uint32_t* error = nullptr) {
    const QDBusMessage r = call(b, kSettingsPath, kSettingsIf, QStringLiteral("GetConnectionByUuid"), {uuid});
    if (failed(r)) {
        if (error) *error = errorOf(r);
        return {};
    }
    return r.arguments().value(0).value<QDBusObjectPath>().path();
}

// Runs one activation on the service's thread.
void activate(std::shared_ptr<Conn> c) {
    State& s = st();
    const QDBusConnection b = s.bus;
    Entry entry;
    {
        std::lock_guard g(s.m);
        // Hung up before it began: nothing is started at all.
        if (!s.conns.count(c->handle)) {
            std::erase(g_pending, c);
            return;
        }
        // The entry is copied under the lock so that the D-Bus calls below can run without it.
        entry = s.entries[c->entryName];
    }
    postDial(*c, CS_OpenPort, 0);
    // The user name may come from the prompt: the connection takes it now.
    std::uint32_t error = ERR_CANNOT_FIND_ENTRY;
    const QString conn = connectionPath(b, c->uuid, &error);
    QDBusMessage r;
    if (!conn.isEmpty()) {
        r = call(b, conn, kConnectionIf, QStringLiteral("Update"),
                 {QVariant::fromValue(GsmSettings(c->entryName, entry, c->dialUser, LocalUserName()))});
        if (!failed(r))
            r = call(b, kNmPath, kNm, QStringLiteral("ActivateConnection"),
                     {QVariant::fromValue(QDBusObjectPath(conn)), QVariant::fromValue(QDBusObjectPath(c->devicePath)),
                      QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))},
                     kActivateMs);
        error = failed(r) ? errorOf(r) : 0;
    }
    if (error) {
        // Matching by address also reaches a dial that HangUp has already moved to g_pending, so
        // it ends and leaves the list.
        dispatch([&](const Conn& x) { return &x == c.get(); }, [&](Conn& x) { return x.tracker.OnRequestFailed(error); });
        return;
    }
    // ActivateConnection's first reply argument is the path of the new active connection.
    const QString active = r.arguments().value(0).value<QDBusObjectPath>().path();
    bool hungUp;
    {
        std::lock_guard g(s.m);
        c->activePath = active;
        // activePath and the liveness check share one lock. HangUp therefore either sees the path
        // and deactivates the link itself, or sees it empty and leaves the dial pending for this
        // step.
        hungUp = !s.conns.count(c->handle);
    }
    // Cancelled before NetworkManager answered: nothing of it may stay up.
    if (hungUp) call(b, kNmPath, kNm, QStringLiteral("DeactivateConnection"), {QVariant::fromValue(QDBusObjectPath(active))});
    // The signals of this activation wait in this thread's queue and are
    // handled once this returns, now that the path is known.
}

class NmService : public Service {
public:
    // Replaces the device cache wholesale, so Dial finds only names from the latest listing. There
    // is one blocking GetAll per device. If two modems share a name, the map keeps the later path
    // while the list keeps both.
    std::uint32_t EnumDevices(std::vector<Device>* devices) override {
        const QDBusConnection b = bus();
        devices->clear();
        const QDBusMessage r = call(b, kNmPath, kNm, QStringLiteral("GetDevices"));
        if (failed(r)) return ERR_SERVICE_UNAVAILABLE;
        std::map<std::string, QString> found;
        bool first = true;
        for (const QDBusObjectPath& p : qdbus_cast<QList<QDBusObjectPath>>(r.arguments().value(0))) {
            const QVariantMap props = getAll(b, p.path(), kDeviceIf);
            if (props.value(QStringLiteral("DeviceType")).toUInt() != kDeviceTypeModem) continue;
            const std::string name = deviceName(props, &first);
            devices->push_back({"modem", name});
            found[name] = p.path();
        }
        std::lock_guard g(st().m);
        st().devices = std::move(found);
        return OK;
    }

    std::uint32_t ValidateEntryName(const std::string& name) override {
        if (name.empty() || name.size() > kMaxEntryName) return ERR_INVALID_NAME;
        // Any failed lookup, including an unreachable service, counts as no such connection and
        // yields OK.
        return connectionPath(bus(), ConnectionUuid(name, LocalUserName())).isEmpty() ? OK : ERR_ALREADY_EXISTS;
    }

    // Adds the connection, or updates it if the uuid already exists, without a dial user. Dial
    // fills the user in later. The in-memory entry is cached only after NetworkManager accepts it.
    std::uint32_t SetEntryProperties(const std::string& name, const Entry& entry) override {
        if (name.empty() || name.size() > kMaxEntryName) return ERR_INVALID_NAME;
        const QDBusConnection b = bus();
        const QString uuid = ConnectionUuid(name, LocalUserName());
        const QVariant settings = QVariant::fromValue(GsmSettings(name, entry, std::string(), LocalUserName()));
        const QString existing = connectionPath(b, uuid);
        const QDBusMessage r = existing.isEmpty()
                                   ? call(b, kSettingsPath, kSettingsIf, QStringLiteral("AddConnection"), {settings})
                                   : call(b, existing, kConnectionIf, QStringLiteral("Update"), {settings});
        if (failed(r)) return errorOf(r);
        std::lock_guard g(st().m);
        st().entries[name] = entry;
        return OK;
    }

    // Refused while any unfinished handle uses the entry. The cached entry is dropped before the
    // D-Bus lookup, so it is gone locally even if NetworkManager's delete fails.
    std::uint32_t DeleteEntry(const std::string& name) override {
        {
            std::lock_guard g(st().m);
            for (const auto& [h, c] : st().conns)
                if (c->entryName == name && !c->tracker.Ended()) return ERR_ACCESS_DENIED;   // in use
            st().entries.erase(name);
        }
        const QDBusConnection b = bus();
        const QString path = connectionPath(b, ConnectionUuid(name, LocalUserName()));
        if (path.isEmpty()) return ERR_CANNOT_FIND_ENTRY;
        const QDBusMessage r = call(b, path, kConnectionIf, QStringLiteral("Delete"));
        return failed(r) ? errorOf(r) : OK;
    }

    std::uint32_t Dial(const DialParams& params, HWND notifier, UINT message, HCONN* handle) override {
        // Called only for set-up: it makes sure the thread and s.link exist before the activation
        // is queued.
        bus();
        State& s = st();
        auto c = std::make_shared<Conn>();
        c->entryName = params.entryName;
        c->dialUser = params.userName;
        c->uuid = ConnectionUuid(params.entryName, LocalUserName());
        c->notifier = notifier;
        c->message = message;
        std::lock_guard g(s.m);
        // The handle is registered before any check, so an immediate failure still leaves a handle
        // whose status reports the error.
        c->handle = s.next++;
        if (handle) *handle = c->handle;
        s.conns[c->handle] = c;
        auto e = s.entries.find(params.entryName);
        std::uint32_t immediate = 0;
        if (e == s.entries.end()) {
            immediate = ERR_CANNOT_FIND_ENTRY;
        } else if (auto d = s.devices.find(e->second.deviceName); d == s.devices.end()) {
            immediate = ERR_PORT_NOT_AVAILABLE;
        } else {
            c->deviceName = d->first;
            c->devicePath = d->second;
            // Another unfinished handle on the same device makes the port busy.
            for (const auto& [h, other] : s.conns)
                if (other != c && other->devicePath == c->devicePath && !other->tracker.Ended()) immediate = ERR_PORT_ALREADY_OPEN;
        }
        if (immediate) {
            c->tracker.OnRequestFailed(immediate);
            return immediate;
        }
        // Keyed by uuid, which is how Agent::GetSecrets finds it.
        s.secrets[c->uuid] = params.password;
        // Queued to the service's thread, so Dial returns before any D-Bus call.
        QMetaObject::invokeMethod(s.link, [c] { activate(c); }, Qt::QueuedConnection);
        return OK;
    }

    std::uint32_t GetConnectStatus(HCONN handle, ConnStatus* status) override {
        return WithConnection(st().m, st().conns, handle, [&](const Conn& c) {
            // Once connected, CS_Connected is reported instead of the last step.
            status->state = c.tracker.Connected() ? CS_Connected : c.tracker.Step();
            status->error = c.tracker.Error();
            status->deviceType = "modem";
            status->deviceName = c.deviceName;
            return OK;
        });
    }

    std::uint32_t GetConnectionStatistics(HCONN handle, Stats* stats) override {
        return WithConnection(st().m, st().conns, handle, [&](const Conn& c) {
            *stats = c.tracker.Connected() ? c.counters.Read() : Stats{};
            return OK;
        });
    }

    std::uint32_t ClearConnectionStatistics(HCONN handle) override {
        return WithConnection(st().m, st().conns, handle, [](Conn& c) {
            c.counters.Clear();
            return OK;
        });
    }

    // A hang-up with no link yet just forgets the handle or hands it to g_pending. Otherwise it
    // deactivates the link and waits for the tracker's end.
    std::uint32_t HangUp(HCONN handle) override {
        State& s = st();
        std::shared_ptr<Conn> c;
        QString active;
        {
            std::lock_guard g(s.m);
            auto it = s.conns.find(handle);
            if (it == s.conns.end()) return ERR_INVALID_HANDLE;
            c = it->second;
            active = c->activePath;
            c->hangingUp = true;
            s.secrets.erase(c->uuid);
            // Already ended: only the handle is forgotten.
            if (c->tracker.Ended()) {
                s.conns.erase(it);
                return OK;
            }
            if (active.isEmpty()) {
                // Still being activated: the activation finds it gone and
                // takes down whatever comes up.
                s.conns.erase(it);
                g_pending.push_back(c);
                return OK;
            }
        }
        // Called outside the lock because it blocks.
        const QDBusMessage r =
            call(s.bus, kNmPath, kNm, QStringLiteral("DeactivateConnection"), {QVariant::fromValue(QDBusObjectPath(active))});
        // "Not active" means it went down meanwhile: that is what was asked.
        if (failed(r) && !r.errorName().endsWith(QLatin1String(".ConnectionNotActive"))) {
            std::lock_guard g(s.m);
            c->hangingUp = false;   // still up: its news counts again
            return errorOf(r);
        }
        std::unique_lock g(s.m);
        // The wait ends on the tracker's end or after kHangUpWaitMs. The handle is removed either
        // way, possibly after apply has already erased it.
        s.cv.wait_for(g, std::chrono::milliseconds(kHangUpWaitMs), [&] { return c->tracker.Ended(); });
        s.conns.erase(handle);
        std::vector<std::shared_ptr<Event>> wake;
        // Watchers not yet woken by a Dropped event are woken here, outside the lock.
        wake.swap(c->watchers);
        g.unlock();
        for (const auto& w : wake) w->Set();
        return OK;
    }

    // Refreshes the device cache, ignoring any error from it. It then adopts every activated gsm
    // connection that has a device and starts its counters.
    std::uint32_t EnumConnections(std::vector<Connection>* connections) override {
        const QDBusConnection b = bus();
        connections->clear();
        const QDBusMessage r = call(b, kNmPath, kProps, QStringLiteral("Get"), {kNm, QStringLiteral("ActiveConnections")});
        if (failed(r)) return ERR_SERVICE_UNAVAILABLE;
        // Properties.Get wraps its value in a QDBusVariant.
        const QVariant v = r.arguments().value(0).value<QDBusVariant>().variant();
        std::vector<Device> devices;
        EnumDevices(&devices);
        for (const QDBusObjectPath& p : paths(v)) {
            const QVariantMap a = getAll(b, p.path(), kActiveIf);
            if (a.value(QStringLiteral("Type")).toString() != QLatin1String("gsm") ||
                a.value(QStringLiteral("State")).toUInt() != AC_ACTIVATED)
                continue;
            const QList<QDBusObjectPath> devs = paths(a.value(QStringLiteral("Devices")));
            if (devs.isEmpty()) continue;
            connections->push_back(adopt(p.path(), devs.first().path(), a.value(QStringLiteral("Id")).toString()));
            // Its counters run from now on.
            finish({}, {}, devs.first().path());
        }
        return OK;
    }

    // The event is set when the link drops or when HangUp completes.
    std::uint32_t ConnectionNotification(HCONN handle, std::shared_ptr<Event> event) override {
        return WithConnection(st().m, st().conns, handle, [&](Conn& c) {
            c.watchers.push_back(std::move(event));
            return OK;
        });
    }

private:
    // A running link as a connection of ours: the same handle for the same link.
    Connection adopt(const QString& active, const QString& device, const QString& id) {
        State& s = st();
        std::lock_guard g(s.m);
        std::string name;
        // The device name comes from the last listing and stays empty if the device was not
        // listed.
        for (const auto& [n, p] : s.devices)
            if (p == device) name = n;
        // A link already known by its active path keeps its handle, so repeated enumerations
        // return the same handle.
        for (const auto& [h, c] : s.conns)
            if (c->activePath == active) return {h, c->entryName, c->deviceName};
        auto c = std::make_shared<Conn>();
        c->handle = s.next++;
        c->entryName = id.toStdString();
        c->deviceName = name;
        c->devicePath = device;
        c->activePath = active;
        // Marks the tracker as activated, so status reads connected right away.
        c->tracker.OnActive(AC_ACTIVATED, 0);
        s.conns[c->handle] = c;
        return {c->handle, c->entryName, c->deviceName};
    }
};

}  // namespace

namespace dialup_nm {

dialup::Service& Service() {
    static NmService s;
    return s;
}

// Has the side effect of setting up the bus, thread and agent. Returns true only if the bus is
// connected and NetworkManager owns its name.
bool Available() {
    const QDBusConnection b = bus();
    return b.isConnected() && b.interface() && b.interface()->isServiceRegistered(kNm).value();
}

// Affects device names from the next EnumDevices onward.
void SetCardModem(const QString& udi) {
    std::lock_guard g(st().m);
    st().cardUdi = udi;
}

// Forgets every handle, entry, device and password without posting to windows or setting watchers.
// It then unregisters the agent, disconnects the bus and stops the thread.
void Reset() {
    State& s = st();
    QThread* thread = nullptr;
    {
        std::lock_guard g(s.m);
        if (!s.started) return;
        s.started = false;
        s.conns.clear();
        s.entries.clear();
        s.devices.clear();
        s.secrets.clear();
        g_pending.clear();
        thread = s.thread;
        s.thread = nullptr;
    }
    s.bus.unregisterObject(kAgentPath);
    QDBusConnection::disconnectFromBus(kBusName);
    thread->quit();
    // Waiting means no slot of the Link, Agent or watcher can be running when they are deleted
    // below.
    thread->wait();
    delete s.watcher;
    delete s.link;
    delete s.agent;
    delete thread;
    s.watcher = nullptr;
    s.link = nullptr;
    s.agent = nullptr;
}

}  // namespace dialup_nm

#include "dialup_nm.moc"
