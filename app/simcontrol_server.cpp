#include "app/simcontrol_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDataStream>
#include <QtEndian>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <algorithm>
#include <string>

#include "platform/codepage.h"
#include "velkdev/sim/control_commands.h"

namespace {
constexpr qsizetype kMostRequestBytes = 64 * 1024;

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Writes all of data to a connected socket; the reply is small, so a short
// wait for room is acceptable.
void WriteAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::send(fd, p, size_t(left), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            ::usleep(1000);
            continue;
        }
        if (n <= 0) return;  // the tool went away
        p += n;
        left -= n;
    }
}
}  // namespace

struct TSimControlServer::Client {
    int fd = -1;
    QByteArray request;
    std::unique_ptr<QSocketNotifier> notifier;
};

TSimControlServer::TSimControlServer(QObject* parent) : QObject(parent) {}

TSimControlServer::~TSimControlServer() {
    for (auto& c : clients_) ::close(c->fd);
    clients_.clear();
    delete listener_;
    if (fd_ >= 0) {
        ::close(fd_);
        QFile::remove(path_);
    }
}

QString TSimControlServer::SocketName(const QString& folder) { return QDir(folder).filePath(QStringLiteral("linkora-sim.sock")); }

bool TSimControlServer::Listen(const QString& folder, QString* error) {
    const QString name = SocketName(folder);
    const QByteArray encoded = QFile::encodeName(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (encoded.size() >= qsizetype(sizeof address.sun_path)) {
        if (error) *error = QStringLiteral("socket path too long: ") + name;
        return false;
    }
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = Reason(errno);
        return false;
    }
    // Only one program runs per user (the single-instance lock), so a socket
    // file left here is a crashed run's.
    ::unlink(encoded.constData());
    // Owner-only before listen(): nobody can connect until then.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(encoded.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 4) != 0) {
        if (error) *error = Reason(errno);
        ::close(fd);
        ::unlink(encoded.constData());
        return false;
    }
    fd_ = fd;
    path_ = name;
    listener_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
    connect(listener_, &QSocketNotifier::activated, this, &TSimControlServer::accept);
    return true;
}

void TSimControlServer::accept() {
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        auto client = std::make_unique<Client>();
        client->fd = fd;
        client->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        Client* raw = client.get();
        connect(client->notifier.get(), &QSocketNotifier::activated, this, [this, raw] { read(raw); });
        clients_.push_back(std::move(client));
    }
}

void TSimControlServer::read(Client* client) {
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(client->fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            client->request.append(chunk, n);
            if (client->request.size() > kMostRequestBytes) return drop(client);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        return drop(client);  // closed before a whole request came
    }
    // The list's count comes first; each word takes at least four bytes, so a
    // count the request cannot hold is garbage, not something to reserve for.
    if (client->request.size() < 4) return;
    const quint32 count = qFromBigEndian<quint32>(client->request.constData());
    if (count != 0xffffffffu) {
        if (count > kMostRequestBytes / 4) return drop(client);
        if (qsizetype(count) * 4 > client->request.size() - 4) return;  // the rest is still coming
    }
    QDataStream in(client->request);
    QStringList words;
    in >> words;
    if (in.status() != QDataStream::Ok) return;  // the rest is still coming
    std::vector<std::string> bytes;
    for (const QString& w : words) bytes.push_back(codepage::FromQString(w).toStdString());
    const velk_sim::CommandReply reply = velk_sim::RunCommand(bytes);
    QByteArray answer;
    QDataStream out(&answer, QIODevice::WriteOnly);
    out << reply.ok << QString::fromStdString(reply.text);
    WriteAll(client->fd, answer);
    drop(client);
}

void TSimControlServer::drop(Client* client) {
    ::close(client->fd);
    // The notifier is the one signalling now: it goes after this event.
    QSocketNotifier* notifier = client->notifier.release();
    notifier->setEnabled(false);
    notifier->deleteLater();
    std::erase_if(clients_, [client](const std::unique_ptr<Client>& c) { return c.get() == client; });
}
