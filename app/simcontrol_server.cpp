#include "app/simcontrol_server.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "velkdev/sim/control_commands.h"

namespace {
constexpr qint64 kMostRequestBytes = 64 * 1024;
}

TSimControlServer::TSimControlServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    // Only the user who runs the program may drive its card.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &TSimControlServer::serve);
}

TSimControlServer::~TSimControlServer() {
    const QString path = server_->fullServerName();
    server_->close();
    if (!path.isEmpty()) QFile::remove(path);
}

QString TSimControlServer::SocketName(const QString& folder) { return QDir(folder).filePath(QStringLiteral("linkora-sim.sock")); }

QString TSimControlServer::SocketPath() const { return server_->fullServerName(); }

bool TSimControlServer::Listen(const QString& folder, QString* error) {
    const QString name = SocketName(folder);
    // Only one program runs per user (the single-instance lock), so a socket
    // file left here is a crashed run's.
    QLocalServer::removeServer(name);
    if (server_->listen(name)) return true;
    if (error) *error = server_->errorString();
    return false;
}

void TSimControlServer::serve() {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, client, [client] {
            if (client->bytesAvailable() > kMostRequestBytes) {
                client->abort();
                return;
            }
            QDataStream in(client);
            in.startTransaction();
            QStringList words;
            in >> words;
            if (!in.commitTransaction()) return;  // the rest is still coming
            std::vector<std::string> bytes;
            for (const QString& w : words) bytes.push_back(codepage::FromQString(w).toStdString());
            const velk_sim::CommandReply reply = velk_sim::RunCommand(bytes);
            QDataStream out(client);
            out << reply.ok << QString::fromStdString(reply.text);
            client->flush();
            client->disconnectFromServer();
        });
    }
}
