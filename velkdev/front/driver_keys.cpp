#include "velkdev/front/driver_keys.h"

#include <QString>

#include "platform/registry.h"

namespace velk {

void WriteDriverKeys() {
    const QString root = QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\");
    const QString service = QString::fromLatin1(kServiceEnumKey);
    const QString enumKey = root + QStringLiteral("Enum\\") + QString::fromLatin1(kDeviceInstance);
    const QString classKey = root + QStringLiteral("Control\\Class\\") + QString::fromLatin1(kDriverValue);
    // Each write rewrites the store's file: skip what an earlier start left in place.
    if (registry::GetDword(service, QStringLiteral("Count")) == 1u &&
        registry::GetString(enumKey, QStringLiteral("Driver")) == QString::fromLatin1(kDriverValue) &&
        registry::GetDword(classKey, QStringLiteral("QELDriverRingDetect")))
        return;
    registry::SetDword(service, QStringLiteral("Count"), 1);
    registry::SetString(service, QStringLiteral("0"), QString::fromLatin1(kDeviceInstance));
    registry::SetString(enumKey, QStringLiteral("Driver"), QString::fromLatin1(kDriverValue));
    registry::SetString(enumKey, QStringLiteral("FriendlyName"), QString::fromLatin1(kModemFriendlyName));
    registry::SetString(classKey, QStringLiteral("DriverDesc"), QString::fromLatin1(kModemFriendlyName));
    // The values the program writes are the driver's own: set once, then left alone.
    for (const QString& name : {QStringLiteral("QELDriverNetState"), QStringLiteral("QELDriverRingDetect")})
        if (!registry::GetDword(classKey, name)) registry::SetDword(classKey, name, 0);
}

void WriteDeviceGone() {
    // The service lists only the devices that are attached.
    registry::SetDword(QString::fromLatin1(kServiceEnumKey), QStringLiteral("Count"), 0);
}

}  // namespace velk
