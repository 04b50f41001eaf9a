/*
 * Exposes an AtCard's AT port to the host while the card is present, through an abstract-namespace
 * local socket, a pseudo-terminal reached by a symlink, or both. The constructor opens the port if
 * the card is already present, then follows presenceChanged, so each insertion opens the port and
 * each removal tears it down. Every socket connection gets its own AtSession sharing
 * socketSettings_, while the pseudo-terminal has one AtSession on ptySettings_. Bytes read go to
 * the session's receive, and the session's writer sends answers back. With LINKORA_ATSIM_TRACE
 * set, socket traffic is logged both ways.
 */
#include "tools/linkora-atsim/at_server.h"

#include <QDateTime>
#include <QFile>
#include <QLocalSocket>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace atsim {
namespace {

// Codes the TE sends (PIN, PUK, passwords) never reach the trace.
std::string masked(const std::string& bytes) {
    // The match is made on an upper-cased copy so "at+cpin=" is masked too, while the returned
    // bytes keep their case.
    std::string upper = bytes;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find("+CPIN=") == std::string::npos && upper.find("+CLCK=") == std::string::npos &&
        upper.find("+CPWD=") == std::string::npos)
        return bytes;
    // Each character between double quotes becomes '*' and the quotes stay: AT+CPIN="1234" becomes
    // AT+CPIN="****". The quoted state runs across the whole buffer.
    std::string out;
    bool inString = false;
    for (char c : bytes) {
        if (c == '"') inString = !inString;
        out += inString && c != '"' ? '*' : c;
    }
    return out;
}

// LINKORA_ATSIM_TRACE=FILE records every byte each way, with times.
void trace(const char* way, const std::string& bytes) {
    // The path and the opened file are fixed at the first call and kept for the life of the
    // process.
    static const QByteArray path = qgetenv("LINKORA_ATSIM_TRACE");
    if (path.isEmpty()) return;
    static FILE* f = std::fopen(path.constData(), "a");
    if (!f) return;
    std::string shown;
    // Control bytes are made visible so each record stays on one line: CR and LF by name, others
    // by decimal value, e.g. 0x1A as <26>.
    for (unsigned char c : masked(bytes)) {
        if (c == '\r') shown += "<CR>";
        else if (c == '\n') shown += "<LF>";
        else if (c < 0x20) shown += "<" + std::to_string(c) + ">";
        else shown += static_cast<char>(c);
    }
    // Milliseconds since the epoch modulo 1000000, so the stamp wraps every 1000 seconds; the
    // flush keeps the file current if the process dies.
    std::fprintf(f, "%lld %s %s\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch() % 1000000), way, shown.c_str());
    std::fflush(f);
}

}  // namespace

// Pairs a connected socket with the session that answers on it; the session is owned here, the
// socket is freed with deleteLater.
struct AtServer::Connection {
    QLocalSocket* socket;
    std::unique_ptr<AtSession> session;
};

AtServer::AtServer(AtCard& card, QString socketName, QString ptyLink, QObject* parent)
    : QObject(parent), card_(card), socketName_(std::move(socketName)), ptyLink_(std::move(ptyLink)) {
    server_.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    connect(&server_, &QLocalServer::newConnection, this, &AtServer::acceptSockets);
    connect(&card_, &AtCard::presenceChanged, this, &AtServer::cardPresence);
    // Without this, a card already present at start would have no port until its presence changed
    // again.
    if (card_.present()) openPort();
}

AtServer::~AtServer() { closePort(); }

bool AtServer::listening() const { return server_.isListening() || ptyMaster_ >= 0; }

// openPort skips a port that is already open, so a repeated "present" does not reopen anything.
void AtServer::cardPresence(bool present) {
    if (present) openPort();
    else closePort();
}

void AtServer::openPort() {
    // ModemManager's port "abstract:NAME" connects to the abstract socket of
    // that whole name, prefix included.
    if (!socketName_.isEmpty() && !server_.isListening() && !server_.listen(QStringLiteral("abstract:") + socketName_))
        qWarning("linkora-atsim: cannot listen on %s: %s", qPrintable(socketName_), qPrintable(server_.errorString()));
    if (!ptyLink_.isEmpty() && ptyMaster_ < 0 && !openPty()) qWarning("linkora-atsim: no pseudo-terminal");
}

void AtServer::closePort() {
    // A card pulled out forgets what the TE set.
    socketSettings_ = ptySettings_ = Settings{};
    server_.close();
    for (auto& c : connections_) {
        // The session is destroyed before its socket is aborted, so it leaves the card while the
        // socket its writer uses still exists.
        c->session.reset();
        // Cutting this object's connections first keeps the disconnected handler from erasing from
        // connections_ while this loop walks it.
        c->socket->disconnect(this);
        c->socket->abort();
        c->socket->deleteLater();
    }
    connections_.clear();
    closePty();
}

// Drains every connection queued since the signal, not just one.
void AtServer::acceptSockets() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        auto c = std::make_unique<Connection>();
        c->socket = socket;
        // Each writer answers only on its own socket, but all sessions share socketSettings_, so a
        // setting one TE changes is seen by the others.
        c->session = std::make_unique<AtSession>(card_, [socket](const std::string& bytes) {
            trace("<-", bytes);
            socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
        }, &socketSettings_);
        AtSession* session = c->session.get();
        connect(socket, &QLocalSocket::readyRead, this, [socket, session] {
            // Everything available is passed on at once; the session assembles lines itself, so a
            // line split across reads still works.
            const QByteArray data = socket->readAll();
            trace("->", data.toStdString());
            session->receive(data.toStdString());
        });
        // Destroys this socket's session so it detaches from the card, drops its entry, and frees
        // the socket on return to the event loop.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            for (auto it = connections_.begin(); it != connections_.end(); ++it) {
                if ((*it)->socket != socket) continue;
                (*it)->session.reset();
                connections_.erase(it);
                break;
            }
            socket->deleteLater();
        });
        connections_.push_back(std::move(c));
    }
}

bool AtServer::openPty() {
    ptyMaster_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (ptyMaster_ < 0) return false;
    if (grantpt(ptyMaster_) != 0 || unlockpt(ptyMaster_) != 0) {
        closePty();
        return false;
    }
    ptyPath_ = QString::fromLocal8Bit(ptsname(ptyMaster_));
    // Holding the slave open keeps the master readable while no one has the
    // port open; raw mode, so the card sees every byte as sent.
    ptySlave_ = ::open(ptyPath_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (ptySlave_ >= 0) {
        termios tio{};
        tcgetattr(ptySlave_, &tio);
        cfmakeraw(&tio);
        tcsetattr(ptySlave_, TCSANOW, &tio);
    }
    // A stale link is replaced, giving the host a fixed name for a slave path that changes each
    // time.
    QFile::remove(ptyLink_);
    QFile::link(ptyPath_, ptyLink_);
    const int fd = ptyMaster_;
    // The writer captures the descriptor, not this. It loops over partial writes; on an error or a
    // full non-blocking master, the rest of the answer is dropped.
    ptySession_ = std::make_unique<AtSession>(card_, [fd](const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }, &ptySettings_);
    ptyNotifier_ = std::make_unique<QSocketNotifier>(ptyMaster_, QSocketNotifier::Read);
    connect(ptyNotifier_.get(), &QSocketNotifier::activated, this, [this] {
        char buf[512];
        const ssize_t n = ::read(ptyMaster_, buf, sizeof buf);
        if (n > 0) ptySession_->receive(std::string(buf, static_cast<std::size_t>(n)));
    });
    return true;
}

void AtServer::closePty() {
    // The notifier and session go before the descriptors close, so nothing reads or writes a
    // closed descriptor.
    ptyNotifier_.reset();
    ptySession_.reset();
    if (ptySlave_ >= 0) ::close(ptySlave_);
    if (ptyMaster_ >= 0) ::close(ptyMaster_);
    // Both read -1 afterwards, which is what listening() and openPort test.
    ptySlave_ = ptyMaster_ = -1;
    if (!ptyLink_.isEmpty()) QFile::remove(ptyLink_);
    ptyPath_.clear();
}

}  // namespace atsim
