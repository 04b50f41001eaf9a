/*
 * Keeps one named D-Bus connection to ModemManager, sends method and property calls over it with a
 * time-out, and unpacks the replies into Qt and standard containers. Open and Close guard the
 * connection name with a mutex. Call, Get, GetAll and GetAllMany all look the connection up by
 * that name, so until Open has run they give VELK_E_NO_CARD or empty maps. Every call is sent
 * asynchronously and gathered by waitAll, which blocks plainly off the interface thread and runs a
 * local event loop on it. replyOf turns each answer into a Reply, and the To* readers strip one
 * QDBusVariant layer before reading the argument's shape.
 */
#include "velkdev/mm/bus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QThread>
#include <memory>
#include <mutex>
#include <vector>

#include "velkdev/mm/mapping.h"

namespace mm {

const QString kService = QStringLiteral("org.freedesktop.ModemManager1");
const QString kRoot = QStringLiteral("/org/freedesktop/ModemManager1");

namespace {

// The connection name every function here uses to find the one connection; Open registers it and
// Close removes it.
const QString kName = QStringLiteral("linkora-mm");
std::mutex g_open;
// Set by Open whether or not the connect succeeded, so a second Open only re-checks the existing
// connection; only Close clears it.
bool g_isOpen = false;

// False before a QCoreApplication exists, so waitAll then blocks with waitForFinished.
bool onInterfaceThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// A variant holding a D-Bus argument gives it; a plain variant gives itself.
QVariant unwrap(const QVariant& v) {
    // Only a value whose stored type is exactly QDBusVariant is opened, and only one level deep.
    if (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        return v.value<QDBusVariant>().variant();
    return v;
}

bool isArgument(const QVariant& v) { return v.userType() == qMetaTypeId<QDBusArgument>(); }

}  // namespace

QString Iface(const char* suffix) {
    // Example: Iface("Modem.Voice") gives "org.freedesktop.ModemManager1.Modem.Voice", and
    // Iface("") gives kService itself.
    return *suffix ? kService + QLatin1Char('.') + QLatin1String(suffix) : kService;
}

bool Open() {
    std::lock_guard<std::mutex> g(g_open);
    // Already opened: report on the named connection instead of connecting again.
    if (g_isOpen) return QDBusConnection(kName).isConnected();
    // A non-empty LINKORA_MM_BUS is taken as a bus address, so the code can be pointed at a bus
    // other than the system bus.
    const QByteArray address = qgetenv("LINKORA_MM_BUS");
    const QDBusConnection c = address.isEmpty()
                                  ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, kName)
                                  : QDBusConnection::connectToBus(QString::fromLocal8Bit(address), kName);
    g_isOpen = true;
    return c.isConnected();
}

void Close() {
    std::lock_guard<std::mutex> g(g_open);
    if (!g_isOpen) return;
    // Dropping the name makes a later Open connect anew and read LINKORA_MM_BUS again.
    QDBusConnection::disconnectFromBus(kName);
    g_isOpen = false;
}

// Looked up by name; before Open or after Close the result is not connected, which Call and
// GetAllMany check.
QDBusConnection Connection() { return QDBusConnection(kName); }

namespace {

QDBusMessage methodCall(const QString& path, const QString& iface, const QString& method, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(kService, path, iface, method);
    m.setArguments(args);
    return m;
}

// Waits for every pending call; on the interface thread the wait handles
// timers, posted messages and painting, not user input.
void waitAll(std::vector<QDBusPendingCall>& pending) {
    // All calls were already sent, so waiting for them in turn costs about as long as the slowest
    // one.
    if (!onInterfaceThread()) {
        for (QDBusPendingCall& p : pending) p.waitForFinished();
        return;
    }
    QEventLoop loop;
    std::size_t left = 0;
    std::vector<std::unique_ptr<QDBusPendingCallWatcher>> watchers;
    for (QDBusPendingCall& p : pending) {
        // Calls already answered get no watcher; if every call is answered, left stays 0 and exec
        // is skipped, since nothing would quit the loop.
        if (p.isFinished()) continue;
        ++left;
        watchers.push_back(std::make_unique<QDBusPendingCallWatcher>(p));
        // Each watcher's finished counts left down and the last one quits the loop; the vector
        // owns the watchers, so they live until the function returns.
        QObject::connect(watchers.back().get(), &QDBusPendingCallWatcher::finished, &loop, [&] {
            if (--left == 0) loop.quit();
        });
    }
    if (left) loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// An error answer keeps its D-Bus name and maps it through ResultOfError; an answer that is
// neither error nor reply gives VELK_E_FAILED; only a real reply carries values.
Reply replyOf(const QDBusMessage& answer) {
    Reply reply;
    if (answer.type() == QDBusMessage::ErrorMessage) {
        reply.error = answer.errorName();
        reply.result = ResultOfError(reply.error);
    } else if (answer.type() != QDBusMessage::ReplyMessage) {
        reply.result = VELK_E_FAILED;
    } else {
        reply.values = answer.arguments();
    }
    return reply;
}

}  // namespace

Reply Call(const QString& path, const QString& iface, const QString& method, const QVariantList& args, int timeoutMs) {
    QDBusConnection c = Connection();
    // A closed connection and an empty path are both refused before sending, as VELK_E_NO_CARD.
    if (!c.isConnected() || path.isEmpty()) return Reply{VELK_E_NO_CARD, {}, {}};
    // Even a single call goes through waitAll, so it waits on the interface thread the same way as
    // a batch.
    std::vector<QDBusPendingCall> pending{c.asyncCall(methodCall(path, iface, method, args), timeoutMs)};
    waitAll(pending);
    return replyOf(pending.front().reply());
}

std::vector<QVariantMap> GetAllMany(const QStringList& paths, const QString& iface, int timeoutMs) {
    // Sized up front so out[i] always belongs to paths[i]; failed calls leave their map empty.
    std::vector<QVariantMap> out(static_cast<std::size_t>(paths.size()));
    QDBusConnection c = Connection();
    if (!c.isConnected()) return out;
    std::vector<QDBusPendingCall> pending;
    for (const QString& path : paths)
        pending.push_back(
            c.asyncCall(methodCall(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"), {iface}),
                        timeoutMs));
    waitAll(pending);
    // Replies are read in the order sent, so pending[i] answers paths[i].
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const Reply r = replyOf(pending[i].reply());
        if (!r.result) out[i] = ToMap(r.first());
    }
    return out;
}

Reply Get(const QString& path, const QString& iface, const QString& name) {
    Reply r = Call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {iface, name});
    // Properties.Get answers with a variant holding the value; unwrapping it gives the caller the
    // value itself.
    if (!r.values.isEmpty()) r.values.front() = unwrap(r.values.front());
    return r;
}

QVariantMap GetAll(const QString& path, const QString& iface, int timeoutMs) {
    const Reply r = Call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"), {iface},
                         timeoutMs);
    // Any error gives an empty map, the same as an interface with no properties.
    return r.result ? QVariantMap() : ToMap(r.first());
}

QVariantMap ToMap(const QVariant& v0) {
    const QVariant v = unwrap(v0);
    // A value already demarshalled as a map is returned as is; a raw argument is read as a{sv} and
    // each value unwrapped.
    if (!isArgument(v)) return v.toMap();
    QVariantMap out;
    const QDBusArgument a = v.value<QDBusArgument>();
    a >> out;
    for (auto it = out.begin(); it != out.end(); ++it) it.value() = unwrap(it.value());
    return out;
}

std::map<QString, QVariantMap> ReadInterfaces(const QDBusArgument& a) {
    std::map<QString, QVariantMap> out;
    // Reads from the argument's current position, so managedObjects can call it inside an outer
    // map entry; it consumes one a{sa{sv}}.
    a.beginMap();
    while (!a.atEnd()) {
        QString name;
        QVariantMap props;
        a.beginMapEntry();
        a >> name >> props;
        a.endMapEntry();
        for (auto it = props.begin(); it != props.end(); ++it) it.value() = unwrap(it.value());
        // A repeated interface name keeps the last entry read.
        out[name] = props;
    }
    a.endMap();
    return out;
}

std::map<QString, QVariantMap> ToInterfaces(const QVariant& v0) {
    const QVariant v = unwrap(v0);
    if (!isArgument(v)) return {};
    return ReadInterfaces(v.value<QDBusArgument>());
}

std::map<std::uint32_t, std::uint32_t> ToUintMap(const QVariant& v0) {
    std::map<std::uint32_t, std::uint32_t> out;
    const QVariant v = unwrap(v0);
    if (!isArgument(v)) return out;
    const QDBusArgument a = v.value<QDBusArgument>();
    a.beginMap();
    while (!a.atEnd()) {
        uint key = 0, value = 0;
        a.beginMapEntry();
        a >> key >> value;
        a.endMapEntry();
        // A repeated key keeps the last value read.
        out[key] = value;
    }
    a.endMap();
    return out;
}

QStringList ToPaths(const QVariant& v0) {
    QStringList out;
    const QVariant v = unwrap(v0);
    // An ao may arrive already demarshalled as a list of object paths or as a raw argument; both
    // give the same list.
    if (v.userType() == qMetaTypeId<QList<QDBusObjectPath>>()) {
        for (const QDBusObjectPath& p : v.value<QList<QDBusObjectPath>>()) out << p.path();
        return out;
    }
    if (!isArgument(v)) return out;
    const QDBusArgument a = v.value<QDBusArgument>();
    a.beginArray();
    while (!a.atEnd()) {
        QDBusObjectPath p;
        a >> p;
        out << p.path();
    }
    a.endArray();
    return out;
}

QStringList ToStrings(const QVariant& v0) {
    const QVariant v = unwrap(v0);
    if (!isArgument(v)) return v.toStringList();
    QStringList out;
    v.value<QDBusArgument>() >> out;
    return out;
}

std::pair<std::uint32_t, bool> ToSignal(const QVariant& v0) {
    const QVariant v = unwrap(v0);
    // Anything but a raw argument gives (0, false).
    if (!isArgument(v)) return {0, false};
    const QDBusArgument a = v.value<QDBusArgument>();
    uint percent = 0;
    bool recent = false;
    a.beginStructure();
    a >> percent >> recent;
    a.endStructure();
    return {percent, recent};
}

QString ToPath(const QVariant& v0) {
    const QVariant v = unwrap(v0);
    if (v.userType() == qMetaTypeId<QDBusObjectPath>()) return v.value<QDBusObjectPath>().path();
    // Any other variant, such as a plain string, is converted with toString.
    return v.toString();
}

}  // namespace mm
