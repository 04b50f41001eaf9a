// What the pppd backend hands pppd: an options file and a chat script per
// entry, and for each dial a short-lived options file with the credentials,
// all readable by the user only. Credentials never go on pppd's command line
// or into its environment.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "platform/dialup.h"

namespace dialup_pppd {

// The folder the files live in: "ppp" in the program folder.
QString FilesFolder();
// The entry's file name stem: its name where that is a safe file name, else
// its bytes in hex.
QString FileStem(const std::string& entryName);
QString PeerPath(const std::string& entryName);
QString ChatPath(const std::string& entryName);
QString SecretPath(const std::string& entryName);

// False when a text would break out of its quotes (a quote, a backslash or a
// control character in the APN or the number).
bool Acceptable(const dialup::Entry& entry);
QByteArray PeerOptions(const dialup::Entry& entry, const QString& port, const QString& chatPath,
                       const QString& chatProgram);
QByteArray ChatScript(const dialup::Entry& entry);
QByteArray SecretOptions(const std::string& user, const std::string& password);
// pppd's command line for a dial: program, the two option files, nothing else.
std::vector<std::string> Arguments(const std::string& program, const QString& peerPath, const QString& secretPath);

}  // namespace dialup_pppd
