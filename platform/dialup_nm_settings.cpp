#include "platform/dialup_nm_settings.h"

#include <QUuid>

#include "platform/codepage.h"
#include <pwd.h>
#include <unistd.h>

namespace dialup_nm {
using namespace dialup;

QString ConnectionUuid(const std::string& entryName, const QString& localUser) {
    static const QUuid kNamespace(QStringLiteral("{6f1c2d0e-5a7b-4c3e-9d21-4b8e0c7a9f13}"));
    return QUuid::createUuidV5(kNamespace, localUser + QLatin1Char('\n') + QString::fromStdString(entryName))
        .toString(QUuid::WithoutBraces);
}

Settings GsmSettings(const std::string& entryName, const Entry& e, const std::string& dialUser,
                     const QString& localUser) {
    Settings s;
    s[QStringLiteral("connection")] = {
        // Entry texts are bytes in the system code page.
        {QStringLiteral("id"), codepage::ToQString(QByteArray::fromStdString(entryName))},
        {QStringLiteral("uuid"), ConnectionUuid(entryName, localUser)},
        {QStringLiteral("type"), QStringLiteral("gsm")},
        {QStringLiteral("autoconnect"), false},
        // Only this user sees and activates it.
        {QStringLiteral("permissions"), QStringList{QStringLiteral("user:") + localUser + QLatin1Char(':')}},
    };
    QVariantMap gsm = {{QStringLiteral("password-flags"), kSecretAgentOwned}};
    // NetworkManager refuses empty texts: an empty one is left out.
    const struct {
        const char* key;
        const std::string& text;
    } texts[] = {{"number", e.phoneNumber}, {"username", dialUser}, {"apn", e.apn}};
    for (const auto& t : texts)
        if (!t.text.empty()) gsm[QString::fromLatin1(t.key)] = codepage::ToQString(QByteArray::fromStdString(t.text));
    s[QStringLiteral("gsm")] = gsm;

    // The profile names the one method the network takes.
    QVariantMap ppp;
    const bool chap = e.options & EO_RequireCHAP;
    for (const char* key : {"refuse-eap", "refuse-mschap", "refuse-mschapv2"}) ppp[QString::fromLatin1(key)] = true;
    ppp[QStringLiteral("refuse-pap")] = chap;
    ppp[QStringLiteral("refuse-chap")] = !chap;
    s[QStringLiteral("ppp")] = ppp;

    QVariantMap ipv4 = {{QStringLiteral("method"), QStringLiteral("auto")}};
    if (e.options & EO_SpecificNameServers) {
        // Bytes a, b, c, d in order: the network byte order NetworkManager wants.
        QList<uint> dns;
        for (std::uint32_t a : {e.dns, e.dnsAlt})
            if (a) dns << a;
        ipv4[QStringLiteral("dns")] = QVariant::fromValue(dns);
        ipv4[QStringLiteral("ignore-auto-dns")] = true;
    }
    s[QStringLiteral("ipv4")] = ipv4;
    s[QStringLiteral("ipv6")] = QVariantMap{{QStringLiteral("method"), QStringLiteral("ignore")}};
    return s;
}

QString LocalUserName() {
    if (const passwd* pw = getpwuid(getuid())) return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(getuid());
}

}  // namespace dialup_nm
