// The socket the linkora-sim tool talks to: a request may come in pieces,
// the socket is the owner's only, garbage ends the connection and nothing else.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstring>

#include "app/simcontrol_server.h"

namespace {

// The tool's side of one exchange, driven from the test's thread: the
// server answers from the event loop, which Reply() runs.
class ToolConnection {
public:
    explicit ToolConnection(const QString& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path);
        std::memcpy(a.sun_path, p.constData(), size_t(p.size()));
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    }
    ~ToolConnection() { ::close(fd_); }
    bool Connected() const { return connected_; }
    void Send(const QByteArray& bytes) {
        ASSERT_EQ(::send(fd_, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), bytes.size());
        Pump(QDeadlineTimer(50));  // let the server take what came so far
    }
    // Everything the server wrote until it closed; closed is false when it
    // kept the connection open for 5 s.
    QByteArray Reply(bool* closed) {
        QByteArray all;
        QDeadlineTimer deadline(5000);
        *closed = false;
        while (!deadline.hasExpired()) {
            char buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n > 0) {
                all.append(buf, n);
                continue;
            }
            if (n == 0) {
                *closed = true;
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return all;
    }

private:
    static void Pump(QDeadlineTimer until) {
        while (!until.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    int fd_ = -1;
    bool connected_ = false;
};

QByteArray Request(const QStringList& words) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << words;
    return bytes;
}

class SimControlServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        QString error;
        ASSERT_TRUE(server_.Listen(folder_.path(), &error)) << error.toStdString();
    }
    QTemporaryDir folder_;
    TSimControlServer server_;
};

TEST_F(SimControlServer, SocketIsTheOwnersOnlyAndGoesWithTheServer) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(server_.SocketPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QString path = server_.SocketPath();
    {
        TSimControlServer second;  // a crashed run's socket file is taken over
        ASSERT_TRUE(second.Listen(folder_.path()));
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SimControlServer, RequestInPiecesGetsTheCommandsAnswer) {
    ToolConnection tool(server_.SocketPath());
    ASSERT_TRUE(tool.Connected());
    const QByteArray request = Request({QStringLiteral("signal"), QStringLiteral("40")});
    tool.Send(request.left(3));
    tool.Send(request.mid(3, 9));
    tool.Send(request.mid(12));
    bool closed = false;
    QByteArray reply = tool.Reply(&closed);
    EXPECT_TRUE(closed);
    QDataStream in(&reply, QIODevice::ReadOnly);
    bool ok = true;
    QString text;
    in >> ok >> text;
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(text, QStringLiteral("signal takes 0 to 31, or 99"));
}

TEST_F(SimControlServer, GarbageEndsTheConnectionWithoutAnAnswer) {
    const QByteArray hugeCount("\x7f\xff\xff\xff", 4);
    const QByteArray tooLong = QByteArray("\x00\x00\x00\x01\x00\x01\x00\x00", 8) + QByteArray(70 * 1024, 'a');
    for (const QByteArray& garbage : {hugeCount, tooLong}) {
        ToolConnection tool(server_.SocketPath());
        ASSERT_TRUE(tool.Connected());
        tool.Send(garbage);
        bool closed = false;
        EXPECT_TRUE(tool.Reply(&closed).isEmpty());
        EXPECT_TRUE(closed);
    }
    // The server still serves the next tool.
    ToolConnection tool(server_.SocketPath());
    tool.Send(Request({QStringLiteral("bogus")}));
    bool closed = false;
    EXPECT_FALSE(tool.Reply(&closed).isEmpty());
}

}  // namespace
