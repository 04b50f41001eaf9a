/*
 * Builds the text files pppd reads for an entry. The options file names the port, the
 * authentication choices and the chat command. The chat script sets the APN and dials, and a
 * separate secret options file carries the user and password. All of them live in a ppp folder
 * under the program folder, named by a stem derived from the entry name. Acceptable rejects APN
 * and number text containing quotes, backslashes or control characters, because ChatScript puts
 * both into its quoted commands without escaping.
 */
#include "platform/dialup_pppd_files.h"

#include <QDir>

#include "platform/paths.h"

namespace dialup_pppd {
using namespace dialup;

namespace {
// pppd's option syntax: a double-quoted word with backslash escapes.
QByteArray quoted(const std::string& text) {
    // For example, a"b becomes "a\"b", and a backslash is doubled the same way.
    QByteArray out = "\"";
    for (char ch : text) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "\"";
}

bool plain(const std::string& text) {
    for (unsigned char ch : text)
        if (ch < 0x20 || ch == 0x7f || ch == '"' || ch == '\\' || ch == '\'') return false;
    return true;
}
}  // namespace

QString FilesFolder() { return QDir(paths::ProgramFolder()).filePath(QStringLiteral("ppp")); }

QString FileStem(const std::string& entryName) {
    // A name made of letters, digits, dot, underscore and dash, not starting with a dot, is used
    // as it is. Any other becomes x plus the hex of its bytes: "my net" gives x6d79206e6574, and
    // an empty name gives x.
    const bool safe = !entryName.empty() && entryName.front() != '.' &&
                      entryName.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") ==
                          std::string::npos;
    if (safe) return QString::fromLatin1(entryName.c_str());
    return QStringLiteral("x") + QString::fromLatin1(QByteArray::fromStdString(entryName).toHex());
}

QString PeerPath(const std::string& entryName) { return FilesFolder() + QLatin1Char('/') + FileStem(entryName) + QStringLiteral(".peer"); }
QString ChatPath(const std::string& entryName) { return FilesFolder() + QLatin1Char('/') + FileStem(entryName) + QStringLiteral(".chat"); }
QString SecretPath(const std::string& entryName) { return FilesFolder() + QLatin1Char('/') + FileStem(entryName) + QStringLiteral(".secret"); }

bool Acceptable(const Entry& entry) { return plain(entry.apn) && plain(entry.phoneNumber); }

QByteArray PeerOptions(const Entry& e, const QString& port, const QString& chatPath, const QString& chatProgram) {
    QByteArray o = "# Linkora dial-up entry; rewritten before each dial.\n";
    // The port, then its line speed of 115200.
    o += port.toLocal8Bit() + "\n115200\n";
    // pppd stays in the foreground and logs to its output, which Linkora reads.
    o += "nodetach\nlogfd 1\n";
    o += "noipdefault\ndefaultroute\nnoauth\n";
    // The peer's name servers are used only when the entry names none of its own.
    if (!(e.options & EO_SpecificNameServers)) o += "usepeerdns\n";
    o += "lcp-echo-interval 30\nlcp-echo-failure 4\n";
    o += "refuse-eap\nrefuse-mschap\nrefuse-mschap-v2\n";
    // Of PAP and CHAP, exactly one is left for the peer to use.
    o += (e.options & EO_RequireCHAP) ? "refuse-pap\n" : "refuse-chap\n";
    o += "linkname linkora\nipparam linkora\n";
    // The whole chat command is one quoted word, so spaces in the program or script path stay
    // inside it.
    o += "connect " + quoted((chatProgram + QStringLiteral(" -v -s -f ") + chatPath).toStdString()) + "\n";
    return o;
}

QByteArray ChatScript(const Entry& e) {
    QByteArray c;
    for (const char* a : {"BUSY", "NO CARRIER", "NO ANSWER", "NO DIALTONE", "ERROR"})
        c += QByteArray("ABORT \"") + a + "\"\n";
    c += "TIMEOUT 60\n\"\" AT\n";
    // The APN command sits in single quotes around double quotes, which is why Acceptable bans
    // both kinds of quote in the APN.
    if (!e.apn.empty()) c += "OK 'AT+CGDCONT=1,\"IP\",\"" + QByteArray::fromStdString(e.apn) + "\"'\n";
    c += "OK \"ATD" + QByteArray::fromStdString(e.phoneNumber) + "\"\nCONNECT \"\"\n";
    return c;
}

QByteArray SecretOptions(const std::string& user, const std::string& password) {
    return "user " + quoted(user) + "\npassword " + quoted(password) + "\n";
}

std::vector<std::string> Arguments(const std::string& program, const QString& peerPath, const QString& secretPath) {
    // The secret file comes last on the command line, after the peer file.
    return {program, "file", peerPath.toStdString(), "file", secretPath.toStdString()};
}

}  // namespace dialup_pppd
