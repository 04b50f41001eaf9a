// A dial-up entry as NetworkManager's per-user "gsm" connection. The password
// is agent-owned: NetworkManager asks Linkora for it at each activation and
// keeps it in no file.
#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>
#include <string>

#include "platform/dialup.h"

namespace dialup_nm {

using Settings = QMap<QString, QVariantMap>;   // a{sa{sv}}

inline constexpr std::uint32_t kSecretAgentOwned = 1;

// The connection's fixed identity for this user's entry.
QString ConnectionUuid(const std::string& entryName, const QString& localUser);
Settings GsmSettings(const std::string& entryName, const dialup::Entry& entry, const std::string& dialUser,
                     const QString& localUser);
// The user Linkora runs as, for connection.permissions.
QString LocalUserName();

}  // namespace dialup_nm
