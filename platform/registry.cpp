/*
 * Keeps the key/value store in an INI file through QSettings, with each key path as a settings
 * group and backslashes turned into slashes. Every call opens a fresh QSettings on File() while
 * holding one recursive lock, so calls from different threads take turns. Each write is synced
 * before the lock is released. Writes and deletes then call the change listeners after that lock
 * is dropped, working from a copy of the list.
 */
#include "platform/registry.h"

#include "platform/paths.h"

#include <QDir>
#include <QSettings>
#include <mutex>
#include <vector>

namespace registry {
namespace {
// Recursive because File() takes this lock again when open() runs inside callers that already hold
// it.
std::recursive_mutex g_lock;
QString g_file;

// Example: "HKEY_LOCAL_MACHINE\SYSTEM\x\" becomes "HKEY_LOCAL_MACHINE/SYSTEM/x", so a key written
// with or without a trailing separator names the same group.
QString groupOf(const QString& key) {
    QString k = key;
    k.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (k.endsWith(QLatin1Char('/'))) k.chop(1);
    return k;
}

QSettings open() { return QSettings(File(), QSettings::IniFormat); }

std::mutex g_listenersLock;
std::vector<std::function<void()>>& listeners() {
    static std::vector<std::function<void()>> l;
    return l;
}

void changed() {
    std::vector<std::function<void()>> copy;
    {
        std::lock_guard g(g_listenersLock);
        // The listeners are copied under their own lock and called after it is released, so a
        // listener may add further listeners without blocking.
        copy = listeners();
    }
    for (const auto& l : copy) l();
}
}  // namespace

void AddChangeListener(std::function<void()> listener) {
    std::lock_guard g(g_listenersLock);
    listeners().push_back(std::move(listener));
}

void SetFile(const QString& path) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    g_file = path;
}

QString File() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    // An empty g_file falls back to the default, which follows the program folder as it is at the
    // time of each call.
    return g_file.isEmpty() ? QDir(paths::ProgramFolder()).filePath(QStringLiteral("registry.ini")) : g_file;
}

static bool setValue(const QString& key, const QString& name, const QVariant& v) {
    bool ok;
    {
        std::lock_guard<std::recursive_mutex> g(g_lock);
        QSettings s = open();
        s.beginGroup(groupOf(key));
        // An empty value name is stored as ".default", the same name that value() looks up.
        s.setValue(name.isEmpty() ? QStringLiteral(".default") : name, v);
        s.endGroup();
        s.sync();
        // The status after sync tells whether the file was written; the listeners run either way.
        ok = s.status() == QSettings::NoError;
    }
    changed();
    return ok;
}

bool SetString(const QString& key, const QString& name, const QString& value) { return setValue(key, name, value); }
bool SetDword(const QString& key, const QString& name, quint32 value) {
    return setValue(key, name, QVariant::fromValue<qulonglong>(value));
}

static std::optional<QVariant> value(const QString& key, const QString& name) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    QSettings s = open();
    const QString full = groupOf(key) + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral(".default") : name);
    if (!s.contains(full)) return std::nullopt;
    return s.value(full);
}

std::optional<QString> GetString(const QString& key, const QString& name) {
    auto v = value(key, name);
    if (!v) return std::nullopt;
    return v->toString();
}

std::optional<quint32> GetDword(const QString& key, const QString& name) {
    auto v = value(key, name);
    if (!v) return std::nullopt;
    bool ok = false;
    // SetDword stores a qulonglong, and a value that does not convert gives nullopt rather than 0.
    const qulonglong n = v->toULongLong(&ok);
    if (!ok) return std::nullopt;
    return static_cast<quint32>(n);
}

bool KeyExists(const QString& key) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    QSettings s = open();
    s.beginGroup(groupOf(key));
    // A key exists when it holds any value or any sub-key.
    return !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
}

QStringList SubKeys(const QString& key) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    QSettings s = open();
    s.beginGroup(groupOf(key));
    QStringList l = s.childGroups();
    // Sorted so that every call returns the same order.
    l.sort();
    return l;
}

bool DeleteKey(const QString& key) {
    bool ok;
    {
        std::lock_guard<std::recursive_mutex> g(g_lock);
        QSettings s = open();
        s.remove(groupOf(key));
        s.sync();
        ok = s.status() == QSettings::NoError;
    }
    changed();
    return ok;
}

}  // namespace registry
