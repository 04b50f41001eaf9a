// The bus side of the ModemManager backend: the connection, method calls
// with time-outs, and reading ModemManager's values out of D-Bus arguments.
//
//   mm::Reply r = mm::Call(simPath, mm::Iface("Sim"), "SendPin", {pin});
//   if (r.result) return r.result;     // VELK_ result of the D-Bus error
//
// A call never blocks the interface thread without bound: every call has a
// time-out, and on the interface thread the wait keeps timers, posted
// messages and painting going (user input waits), so windows stay alive.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <vector>

#include "velkdev/velkdev.h"

namespace mm {

extern const QString kService;  // "org.freedesktop.ModemManager1"
extern const QString kRoot;     // its object path
// kService with ".suffix"; kService itself for an empty suffix.
QString Iface(const char* suffix);

constexpr int kQuickMs = 8000;     // reads, codes, storing, call handling
constexpr int kLongMs = 45000;     // enabling, sending a message

// Opens the bus named by LINKORA_MM_BUS (an address), else the system bus;
// Close lets the next Open pick the bus again. Connection is the open one.
bool Open();
void Close();
QDBusConnection Connection();

struct Reply {
    VELK_RESULT result = VELK_OK;  // 0, or the error's result (mapping.h)
    QString error;                 // the D-Bus error name
    QVariantList values;
    QVariant first() const { return values.isEmpty() ? QVariant() : values.front(); }
};
Reply Call(const QString& path, const QString& iface, const QString& method, const QVariantList& args = {},
           int timeoutMs = kQuickMs);
// One property, or every property of an interface.
Reply Get(const QString& path, const QString& iface, const QString& name);
QVariantMap GetAll(const QString& path, const QString& iface, int timeoutMs = kQuickMs);
// GetAll on many objects at once, in their order (empty maps for failures).
std::vector<QVariantMap> GetAllMany(const QStringList& paths, const QString& iface, int timeoutMs = kQuickMs);

// Values inside variants and D-Bus arguments.
QVariantMap ToMap(const QVariant& v);                       // a{sv}
std::map<QString, QVariantMap> ToInterfaces(const QVariant& v);  // a{sa{sv}}
std::map<QString, QVariantMap> ReadInterfaces(const QDBusArgument& a);  // the same, read in place
std::map<std::uint32_t, std::uint32_t> ToUintMap(const QVariant& v);  // a{uu}
QStringList ToPaths(const QVariant& v);                     // ao
QStringList ToStrings(const QVariant& v);                   // as
// SignalQuality: (percent, recent).
std::pair<std::uint32_t, bool> ToSignal(const QVariant& v);
QString ToPath(const QVariant& v);                          // o

}  // namespace mm
