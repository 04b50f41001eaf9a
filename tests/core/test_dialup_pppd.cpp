// The pppd dial-up service: the files and command line we give pppd (modes,
// no secrets where others could see them), the reading of pppd's and chat's
// output and of pppd's exit codes, our chat script against a modem on a
// pseudo-terminal, the whole dial through a stand-in pppd, and the real pppd,
// which ends at once on this kernel without PPP.
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "platform/dialup.h"
#include "platform/dialup_pppd.h"
#include "platform/dialup_pppd_files.h"
#include "platform/dialup_pppd_parse.h"
#include "platform/files.h"
#include "tests/fixture/core_fixture.h"

using namespace dialup;
using namespace dialup_pppd;

namespace {

// The message number the service is asked to post its dial events under; DialProbe records only
// this message.
constexpr UINT kDialEvent = 0xC0DE;

// Collects the dial events the service posts.
class DialProbe : public MessageTarget {
public:
    LRESULT WndProc(UINT msg, WPARAM w, LPARAM l) override {
        // w holds the dial step and l the error, which is 0 for plain progress. Every message
        // still reaches the base WndProc.
        if (msg == kDialEvent) events.push_back({static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(l)});
        return MessageTarget::WndProc(msg, w, l);
    }
    // Matches step and error exactly, so Has(step) means that step was posted without an error.
    bool Has(std::uint32_t step, std::uint32_t error = 0) const {
        for (const auto& e : events)
            if (e.first == step && e.second == error) return true;
        return false;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> events;
};

// Runs the event loop until done() holds, for at most ms.
bool waitFor(const std::function<bool()>& done, int ms = 10000) {
    // Runs the Qt event loop in 10 ms slices so posted messages are delivered, checking done()
    // between slices. Returns false once the deadline has passed and done() is still false.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

int modeOf(const QString& path) {
    // Keeps only the nine rwx bits, so results compare directly with kOwnerRw (0600) and the
    // owner-only folder mode (0700).
    return static_cast<int>(QFileInfo(path).permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                             QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                             QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                             QFileDevice::ExeOther));
}
const int kOwnerRw = static_cast<int>(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

// An entry for a modem. The remote default gateway is always set, and PAP is the default
// authentication.
Entry entry(const std::string& apn = "net.example", std::uint32_t auth = EO_RequirePAP) {
    Entry e;
    e.phoneNumber = "*99***1#";
    e.apn = apn;
    e.options = EO_RemoteDefaultGateway | auth;
    e.deviceType = "modem";
    return e;
}

// A modem on a pseudo-terminal: answers each command line with the reply
// the table gives for its beginning, and records what it was sent.
class PtyModem {
public:
    // If openpty fails, the constructor returns with no thread and an empty name, which the tests
    // check with Name().empty(). The slave is put in raw mode so bytes pass without echo or line
    // translation.
    explicit PtyModem(std::vector<std::pair<std::string, std::string>> replies) : replies_(std::move(replies)) {
        char name[128];
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        termios t{};
        tcgetattr(slave_, &t);
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
        name_ = name;
        thread_ = std::thread([this] { run(); });
    }
    ~PtyModem() {
        // The thread's poll times out every 20 ms, so it sees stop_ within that time and the join
        // cannot hang. The descriptors are closed only after the thread ends.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }
    int Slave() const { return slave_; }
    const std::string& Name() const { return name_; }
    std::vector<std::string> Received() {
        // Returns a copy under the lock, since the thread keeps appending.
        std::lock_guard g(m_);
        return received_;
    }

private:
    // Bytes are collected into a line. '\n' is dropped and '\r' ends the line, which is recorded
    // and then answered with the first reply whose prefix matches. Order matters: "AT" prefixes
    // both "ATD" and "AT+CGDCONT", so it must come after them in the table.
    void run() {
        std::string line;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            char ch;
            if (read(master_, &ch, 1) != 1) continue;
            if (ch != '\r') {
                if (ch != '\n') line += ch;
                continue;
            }
            {
                std::lock_guard g(m_);
                received_.push_back(line);
            }
            for (const auto& [prefix, reply] : replies_) {
                // rfind with position 0 only tests whether the line starts with the prefix.
                if (line.rfind(prefix, 0) != 0) continue;
                // The reply is framed by CR LF on both sides, the way the script expects a modem
                // to answer.
                const std::string out = "\r\n" + reply + "\r\n";
                (void)!write(master_, out.data(), out.size());
                break;
            }
            line.clear();
        }
    }

    std::vector<std::pair<std::string, std::string>> replies_;
    int master_ = -1, slave_ = -1;
    std::string name_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::vector<std::string> received_;
};

// Runs chat with our script on the modem; returns its exit code and output.
int runChat(PtyModem& modem, const QString& script, std::string* output) {
    int err[2];
    if (pipe(err) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(modem.Slave(), 0);
        dup2(modem.Slave(), 1);
        dup2(err[1], 2);
        const QByteArray path = QFile::encodeName(script);
        execl("/usr/sbin/chat", "chat", "-v", "-s", "-t", "5", "-f", path.constData(), static_cast<char*>(nullptr));
        // If exec fails, the child leaves at once with 127 instead of going on with the test's
        // code.
        _exit(127);
    }
    // The parent closes its write end, so read sees end of file once the child exits.
    close(err[1]);
    char buf[256];
    ssize_t n;
    while ((n = read(err[0], buf, sizeof buf)) > 0) output->append(buf, static_cast<std::size_t>(n));
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit by signal counts as -1, which matches no expected code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The causes chat's output gives, line by line.
std::vector<std::uint32_t> causes(const std::string& output) {
    // Splits on '\n' and keeps each nonzero cause ReadLine finds. Text after the last newline is
    // not read.
    std::vector<std::uint32_t> out;
    std::size_t start = 0, eol;
    while ((eol = output.find('\n', start)) != std::string::npos) {
        if (const auto r = ReadLine(output.substr(start, eol - start)); r.cause) out.push_back(r.cause);
        start = eol + 1;
    }
    return out;
}

// The system folders go under the test folder, so the interface counters are read from
// sys/class/net files written by counters(). TearDown resets the programs, folders and port so no
// later test inherits them.
class DialupPppd : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        SetSystemFolders(FilePath(QStringLiteral("sys")), FilePath(QStringLiteral("run")));
        SetModemPort(QStringLiteral("/dev/ttyLinkoraTest"));
    }
    void TearDown() override {
        SetPrograms({}, {});
        SetSystemFolders({}, {});
        SetModemPort({});
        CoreFixture::TearDown();
    }

    // A stand-in pppd: notes how it was started, says what a pppd says, and
    // ends the way the file "mode" asks.
    void fakePppd() {
        // The script saves its arguments and environment, the mode and contents of $4, then prints
        // pppd's lines. $4 is the secret file, because Arguments gives program, "file", peer,
        // "file", secret. Mode "busy" fails like chat and exits 8. Otherwise it waits for a "drop"
        // file and exits 16 after "Modem hangup", or exits 5 on TERM.
        const QString d = dir_.path();
        const QByteArray script = QString::fromUtf8(R"SH(#!/bin/sh
D='%1'
echo "$@" > "$D/argv"
env > "$D/env"
stat -c %a "$4" > "$D/secretmode"
cat "$4" > "$D/secretseen"
echo "Serial connection established."
echo "Using interface ppp7"
echo "Connect: ppp7 <--> /dev/ttyLinkoraTest"
if [ "$(cat "$D/mode")" = busy ]; then echo "Failed (BUSY)"; echo "Connect script failed"; exit 8; fi
echo "PAP authentication succeeded"
echo "local  IP address 10.64.64.64"
trap 'echo "Connection terminated."; exit 5' TERM
while [ ! -e "$D/drop" ]; do sleep 0.05; done
echo "Modem hangup"
exit 16
)SH")
                                     .arg(d)
                                     .toUtf8();
        ASSERT_TRUE(files::WriteAtomic(FilePath(QStringLiteral("pppd")), script));
        // Owner-only rwx, so the script can run; SetPrograms then makes it the pppd the service
        // starts.
        QFile::setPermissions(FilePath(QStringLiteral("pppd")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                      QFileDevice::ExeOwner);
        SetPrograms(FilePath(QStringLiteral("pppd")).toStdString(), {});
    }
    void setMode(const char* mode) { ASSERT_TRUE(files::WriteAtomic(FilePath(QStringLiteral("mode")), QByteArray(mode))); }
    QByteArray read(const char* name) { return files::ReadAll(FilePath(QString::fromLatin1(name))).value_or(QByteArray()); }
    void counters(const char* iface, const char* tx, const char* rx) {
        // Writes the byte counters where the service reads them for that interface, under the
        // test's sys folder.
        const QString base = FilePath(QStringLiteral("sys/class/net/%1/statistics/").arg(QLatin1String(iface)));
        QDir().mkpath(base);
        files::WriteAtomic(base + QStringLiteral("tx_bytes"), QByteArray(tx));
        files::WriteAtomic(base + QStringLiteral("rx_bytes"), QByteArray(rx));
    }

    // The credentials hold a blank and a double quote, so the quoting and the absence of secrets
    // from argv and env can be checked.
    DialParams params(const std::string& name) {
        DialParams p;
        p.entryName = name;
        p.userName = "web user";
        p.password = "s3cr\"et pass";
        return p;
    }
};

TEST_F(DialupPppd, EntryFilesAreTheUsersOnlyAndHoldNoSecrets) {
    dialup::Service& svc = dialup_pppd::Service();
    EXPECT_EQ(svc.ValidateEntryName("Home net"), OK);
    ASSERT_EQ(svc.SetEntryProperties("Home net", entry("net.example", EO_RequireCHAP)), OK);
    EXPECT_EQ(svc.ValidateEntryName("Home net"), ERR_ALREADY_EXISTS);
    // A name with a blank is not a safe file name: it is written in hex.
    EXPECT_EQ(FileStem("Home net"), QStringLiteral("x486f6d65206e6574"));
    EXPECT_EQ(FileStem("Work-2.G"), QStringLiteral("Work-2.G"));
    EXPECT_EQ(modeOf(PeerPath("Home net")), kOwnerRw);
    EXPECT_EQ(modeOf(ChatPath("Home net")), kOwnerRw);
    // The entry files are 0600 and their folder is 0700, so only the owner can read or list them.
    EXPECT_EQ(modeOf(FilesFolder()), kOwnerRw | static_cast<int>(QFileDevice::ExeOwner));

    const QByteArray peer = files::ReadAll(PeerPath("Home net")).value_or(QByteArray());
    // Each line must appear whole, with its newline. CHAP is required, so the peer file refuses
    // PAP and does not refuse CHAP.
    for (const char* line : {"/dev/ttyLinkoraTest\n", "nodetach\n", "refuse-pap\n", "usepeerdns\n", "linkname linkora\n"})
        EXPECT_TRUE(peer.contains(line)) << line;
    EXPECT_FALSE(peer.contains("refuse-chap\n"));
    EXPECT_TRUE(peer.contains(ChatPath("Home net").toUtf8()));
    const QByteArray chat = files::ReadAll(ChatPath("Home net")).value_or(QByteArray());
    EXPECT_TRUE(chat.contains("AT+CGDCONT=1,\"IP\",\"net.example\""));
    EXPECT_TRUE(chat.contains("ATD*99***1#"));

    // A quote in the APN would break out of the chat script.
    EXPECT_EQ(svc.SetEntryProperties("Bad", entry("a\" ABORT")), ERR_INVALID_PARAMETER);
    EXPECT_FALSE(QFile::exists(PeerPath("Bad")));

    EXPECT_EQ(svc.DeleteEntry("Home net"), OK);
    EXPECT_FALSE(QFile::exists(PeerPath("Home net")));
    EXPECT_FALSE(QFile::exists(ChatPath("Home net")));
    // Deleting a name a second time reports the entry as missing.
    EXPECT_EQ(svc.DeleteEntry("Home net"), ERR_CANNOT_FIND_ENTRY);
}

TEST_F(DialupPppd, CredentialsGoToAQuotedOptionsFileNotTheCommandLine) {
    // Each value is quoted, and quotes and backslashes inside it are escaped: a"b\c becomes
    // "a\"b\\c".
    EXPECT_EQ(SecretOptions("me", "a\"b\\c"), QByteArray("user \"me\"\npassword \"a\\\"b\\\\c\"\n"));
    const auto args = Arguments("/usr/sbin/pppd", QStringLiteral("/f/p.peer"), QStringLiteral("/f/p.secret"));
    // The command line names only the two option files, so the credentials never appear in the
    // process list.
    EXPECT_EQ(args, (std::vector<std::string>{"/usr/sbin/pppd", "file", "/f/p.peer", "file", "/f/p.secret"}));
}

TEST(DialupPppdOutput, LinesAndExitCodes) {
    const struct {
        const char* line;
        bool progress;
        std::uint32_t step;
        bool connected;
        const char* iface;
        std::uint32_t cause;
    } lines[] = {
        {"send (AT^M)", true, CS_PortOpened, false, "", 0},
        {"send (ATD*99***1#^M)", true, CS_ConnectDevice, false, "", 0},
        {"Serial connection established.", true, CS_DeviceConnected, false, "", 0},
        {"Using interface ppp3", true, CS_AllDevicesConnected, false, "ppp3", 0},
        {"PAP authentication succeeded", true, CS_Authenticated, false, "", 0},
        {"local  IP address 10.1.2.3", false, 0, true, "", 0},
        {"Failed (BUSY)", false, 0, false, "", ERR_LINE_BUSY},
        {"Failed (NO CARRIER)", false, 0, false, "", ERR_NO_CARRIER},
        {"alarm", false, 0, false, "", ERR_NO_ANSWER},
        {"CHAP authentication failed", false, 0, false, "", ERR_AUTHENTICATION_FAILURE},
        {"Modem hangup", false, 0, false, "", ERR_PORT_DISCONNECTED},
        {"This system lacks kernel support for PPP.", false, 0, false, "", ERR_PPP_UNAVAILABLE},
        {"abort on (BUSY)", false, 0, false, "", 0},   // chat's set-up, not a failure
        {"remote IP address 10.0.0.1", false, 0, false, "", 0},
    };
    // Each line is checked on all five fields. "abort on (BUSY)" is chat announcing an abort
    // string, so it yields no cause.
    for (const auto& l : lines) {
        const Reading r = ReadLine(l.line);
        EXPECT_EQ(r.progress, l.progress) << l.line;
        EXPECT_EQ(r.step, l.step) << l.line;
        EXPECT_EQ(r.connected, l.connected) << l.line;
        EXPECT_EQ(r.interface, l.iface) << l.line;
        EXPECT_EQ(r.cause, l.cause) << l.line;
    }

    const struct {
        int exit;
        std::uint32_t cause, error;
    } exits[] = {
        {0, 0, OK},
        {4, 0, ERR_PPP_UNAVAILABLE},
        {4, ERR_FROM_DEVICE, ERR_PPP_UNAVAILABLE},   // no PPP stays no PPP
        {3, ERR_LINE_BUSY, ERR_ACCESS_DENIED},
        {6, 0, ERR_PORT_ALREADY_OPEN},
        {7, 0, ERR_PORT_NOT_AVAILABLE},
        {8, 0, ERR_FROM_DEVICE},
        {8, ERR_LINE_BUSY, ERR_LINE_BUSY},           // chat said why
        {16, 0, ERR_PORT_DISCONNECTED},
        {19, 0, ERR_AUTHENTICATION_FAILURE},
        {2, 0, ERR_INVALID_PARAMETER},
        {99, 0, ERR_FROM_DEVICE},
        {-1, ERR_NO_CARRIER, ERR_NO_CARRIER},
    };
    // A cause from the output decides exits 8 and -1. Exit 4 stays ERR_PPP_UNAVAILABLE even with a
    // cause, and exit 3 gives ERR_ACCESS_DENIED even with busy. Unlisted exits such as 99 give
    // ERR_FROM_DEVICE.
    for (const auto& e : exits) EXPECT_EQ(ErrorForExit(e.exit, e.cause), e.error) << e.exit;
}

TEST_F(DialupPppd, OurChatScriptDialsAModemOnAPseudoTerminal) {
    if (access("/usr/sbin/chat", X_OK) != 0) GTEST_SKIP() << "chat is not installed";
    const QString script = FilePath(QStringLiteral("test.chat"));
    // The script is written from an entry whose APN is "web.apn", which the modem must then
    // receive.
    ASSERT_TRUE(files::WriteAtomic(script, ChatScript(entry("web.apn"))));
    const struct {
        const char* name;
        const char* dialReply;
        int exit;
        std::vector<std::uint32_t> causes;
    } cases[] = {
        {"connects", "CONNECT 7200000", 0, {}},
        {"busy", "BUSY", 4, {ERR_LINE_BUSY}},
        {"no carrier", "NO CARRIER", 5, {ERR_NO_CARRIER}},
    };
    for (const auto& c : cases) {
        // "AT" comes last because it would otherwise answer ATD and AT+CGDCONT with OK.
        PtyModem modem({{"AT+CGDCONT", "OK"}, {"ATD", c.dialReply}, {"AT", "OK"}});
        ASSERT_FALSE(modem.Name().empty());
        std::string output;
        // chat exits with 4 plus the index of the ABORT string it met. Busy giving 4 and no
        // carrier giving 5 thus check the order of those strings in our script.
        EXPECT_EQ(runChat(modem, script, &output), c.exit) << c.name << "\n" << output;
        EXPECT_EQ(causes(output), c.causes) << c.name;
        const auto sent = modem.Received();
        EXPECT_NE(std::find(sent.begin(), sent.end(), "AT+CGDCONT=1,\"IP\",\"web.apn\""), sent.end()) << c.name;
        EXPECT_NE(std::find(sent.begin(), sent.end(), "ATD*99***1#"), sent.end()) << c.name;
    }
}

TEST_F(DialupPppd, ADialThroughPppdUpCountedAndHungUp) {
    fakePppd();
    setMode("up");
    // ppp7 is the interface the script says it uses, so these are the counters the service reads.
    counters("ppp7", "2048", "10240");
    dialup::Service& svc = dialup_pppd::Service();
    ASSERT_EQ(svc.SetEntryProperties("Up", entry()), OK);
    DialProbe probe;
    HCONN h = 0;
    ASSERT_EQ(svc.Dial(params("Up"), probe.Handle(), kDialEvent, &h), OK);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(waitFor([&] { return probe.Has(CS_Connected); }));
    EXPECT_TRUE(probe.Has(CS_OpenPort));
    EXPECT_TRUE(probe.Has(CS_DeviceConnected));
    EXPECT_TRUE(probe.Has(CS_Authenticated));
    ConnStatus status;
    ASSERT_EQ(svc.GetConnectStatus(h, &status), OK);
    EXPECT_EQ(status.state, CS_Connected);

    // pppd saw the credentials only in its 0600 options file, which is gone
    // once pppd has read it; neither its command line nor its environment
    // carries them.
    EXPECT_EQ(read("secretmode").trimmed(), QByteArray("600"));
    EXPECT_TRUE(read("secretseen").contains("password \"s3cr\\\"et pass\""));
    EXPECT_FALSE(QFile::exists(SecretPath("Up")));
    for (const char* where : {"argv", "env"}) {
        EXPECT_FALSE(read(where).contains("s3cr")) << where;
        EXPECT_FALSE(read(where).contains("web user")) << where;
    }

    Stats stats;
    ASSERT_EQ(svc.GetConnectionStatistics(h, &stats), OK);
    EXPECT_EQ(stats.bytesSent, 2048u);
    EXPECT_EQ(stats.bytesReceived, 10240u);
    // After the Clear, tx moves from 2048 to 3000 while rx stays at 10240, so the reads are 952
    // and 0.
    svc.ClearConnectionStatistics(h);
    counters("ppp7", "3000", "10240");
    ASSERT_EQ(svc.GetConnectionStatistics(h, &stats), OK);
    EXPECT_EQ(stats.bytesSent, 952u);
    EXPECT_EQ(stats.bytesReceived, 0u);

    std::vector<Connection> running;
    ASSERT_EQ(svc.EnumConnections(&running), OK);
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].handle, h);

    auto watcher = std::make_shared<Event>();
    ASSERT_EQ(svc.ConnectionNotification(h, watcher), OK);
    EXPECT_EQ(svc.HangUp(h), OK);
    // HangUp signals the watcher, so Wait(0) succeeds without blocking.
    EXPECT_TRUE(watcher->Wait(0));
    EXPECT_EQ(svc.GetConnectStatus(h, &status), ERR_INVALID_HANDLE);
    // A hang-up is no failure: the window hears nothing more of the dial.
    const std::size_t seen = probe.events.size();
    // The predicate is never true, so this only pumps events for 50 ms, letting any late post
    // arrive before the count is compared.
    waitFor([] { return false; }, 50);
    EXPECT_EQ(probe.events.size(), seen);
    for (const auto& e : probe.events) EXPECT_EQ(e.second, 0u);
    EXPECT_EQ(svc.DeleteEntry("Up"), OK);
}

TEST_F(DialupPppd, PppdEndingIsADroppedLineAndAFailedDialShowsWhy) {
    fakePppd();
    dialup::Service& svc = dialup_pppd::Service();
    ASSERT_EQ(svc.SetEntryProperties("Drop", entry()), OK);

    setMode("up");
    DialProbe probe;
    HCONN h = 0;
    ASSERT_EQ(svc.Dial(params("Drop"), probe.Handle(), kDialEvent, &h), OK);
    ASSERT_TRUE(waitFor([&] { return probe.Has(CS_Connected); }));
    // One line up at a time.
    HCONN second = 0;
    // A second dial is refused while the first line is up.
    EXPECT_EQ(svc.Dial(params("Drop"), probe.Handle(), kDialEvent, &second), ERR_PORT_ALREADY_OPEN);
    svc.HangUp(second);
    auto watcher = std::make_shared<Event>();
    ASSERT_EQ(svc.ConnectionNotification(h, watcher), OK);
    // The drop file makes the script print "Modem hangup" and exit 16. The service signals the
    // watcher and forgets the handle.
    ASSERT_TRUE(files::WriteAtomic(FilePath(QStringLiteral("drop")), QByteArray("1")));
    EXPECT_TRUE(watcher->Wait(10000));
    ConnStatus status;
    EXPECT_EQ(svc.GetConnectStatus(h, &status), ERR_INVALID_HANDLE);
    QFile::remove(FilePath(QStringLiteral("drop")));

    setMode("busy");
    DialProbe failing;
    ASSERT_EQ(svc.Dial(params("Drop"), failing.Handle(), kDialEvent, &h), OK);
    // Waits until the last event carries an error, which is the dial's failure.
    ASSERT_TRUE(waitFor([&] { return !failing.events.empty() && failing.events.back().second != 0; }));
    EXPECT_EQ(failing.events.back().second, ERR_LINE_BUSY);
    // A failed dial keeps its handle, with the error readable, until HangUp releases it.
    ASSERT_EQ(svc.GetConnectStatus(h, &status), OK);
    EXPECT_EQ(status.error, ERR_LINE_BUSY);
    EXPECT_NE(status.state, CS_Connected);
    EXPECT_EQ(svc.HangUp(h), OK);
    EXPECT_EQ(svc.GetConnectStatus(h, &status), ERR_INVALID_HANDLE);
    // The secret file is removed on a failed dial too.
    EXPECT_FALSE(QFile::exists(SecretPath("Drop")));

    // Without pppd there is no dial, and the window is told why.
    SetPrograms(FilePath(QStringLiteral("no-such-pppd")).toStdString(), {});
    // A pppd path that does not exist fails the dial with ERR_SERVICE_UNAVAILABLE, and Installed
    // reports false.
    EXPECT_EQ(svc.Dial(params("Drop"), failing.Handle(), kDialEvent, &h), ERR_SERVICE_UNAVAILABLE);
    svc.HangUp(h);
    EXPECT_FALSE(dialup_pppd::Installed());
}

TEST_F(DialupPppd, TheRealPppdOnAPseudoTerminalReportsAKernelWithoutPpp) {
    if (access("/usr/sbin/pppd", X_OK) != 0) GTEST_SKIP() << "pppd is not installed";
    // Runs only where /dev/ppp is absent; otherwise pppd could bring a real link up.
    if (access("/dev/ppp", F_OK) == 0) GTEST_SKIP() << "this kernel has PPP: the link would be made";
    // This modem answers ATD with CONNECT, so pppd goes on past chat and ends on the missing
    // kernel support.
    PtyModem modem({{"ATD", "CONNECT"}, {"AT", "OK"}});
    SetModemPort(QString::fromStdString(modem.Name()));
    dialup::Service& svc = dialup_pppd::Service();
    ASSERT_EQ(svc.SetEntryProperties("Real", entry()), OK);
    DialProbe probe;
    HCONN h = 0;
    ASSERT_EQ(svc.Dial(params("Real"), probe.Handle(), kDialEvent, &h), OK);
    ASSERT_TRUE(waitFor([&] { return !probe.events.empty() && probe.events.back().second != 0; }));
    // Only the last event is checked, because the failure must be reported as ERR_PPP_UNAVAILABLE
    // whatever progress came before it.
    EXPECT_EQ(probe.events.back().second, ERR_PPP_UNAVAILABLE);
    EXPECT_FALSE(QFile::exists(SecretPath("Real")));
    EXPECT_EQ(svc.HangUp(h), OK);
}

}  // namespace
