/*
 * Runs the dial-up service by driving pppd directly. All state lives in one process-wide State
 * under a single mutex: connections by handle, the entries set during this run, and paths that
 * tests may change. Dial writes a secret file and forks pppd with its output on a pipe. A detached
 * follow thread then turns each line into progress posted to the caller's window, reaps the child,
 * and wakes HangUp through the condition variable. EnumConnections can also take in a surviving
 * pppd from its pid file as a connection that is not ours.
 */
#include "platform/dialup_pppd.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/dialup_pppd_files.h"
#include "platform/dialup_pppd_parse.h"
#include "platform/files.h"

using namespace dialup;
using namespace dialup_pppd;

namespace {

// Applies per HangUp round: up to 10 s after SIGTERM, then up to 10 s after SIGKILL, in 100 ms
// waits.
constexpr int kHangUpWaitMs = 10000;

// One dial, shared between the map and its follow thread; its changing fields are written under
// State::m.
struct Conn {
    HCONN handle = 0;
    std::string entryName, deviceName;
    HWND notifier = nullptr;
    UINT message = 0;
    pid_t pid = 0;
    bool ours = true;         // our child; false: a pppd found running at start
    std::uint32_t step = CS_OpenPort;
    // The first cause seen in pppd's output; later ones do not replace it.
    std::uint32_t cause = 0;
    std::uint32_t error = 0;
    bool connected = false;
    bool ended = false;
    // Set by HangUp; from then on follow posts nothing, neither progress nor the end.
    bool hungUp = false;
    std::string interface;
    Counters counters;
    // Set when the connection leaves the map: by follow when a connected line ends, or by HangUp.
    std::vector<std::shared_ptr<Event>> watchers;
};

struct State {
    std::mutex m;
    std::condition_variable cv;
    std::map<HCONN, std::shared_ptr<Conn>> conns;
    std::map<std::string, Entry> entries;
    QString port;
    std::string pppd = "/usr/sbin/pppd", chat = "/usr/sbin/chat";
    QString sys = QStringLiteral("/sys"), run = QStringLiteral("/run");
    // Handles count up from here, one per Dial or adopted pppd, and are never reused.
    HCONN next = 0x7000;
};

State& st() {
    static State s;
    return s;
}

QString modemPort() {
    const QByteArray env = qgetenv("LINKORA_PPP_PORT");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    {
        std::lock_guard g(st().m);
        if (!st().port.isEmpty()) return st().port;
    }
    for (const char* kind : {"ttyUSB", "ttyACM"})
        for (int n = 0; n < 10; ++n) {
            const QString p = QStringLiteral("/dev/%1%2").arg(QLatin1String(kind)).arg(n);
            if (QFile::exists(p)) return p;
        }
    return {};
}

std::string modemName(const QString& port) {
    const std::string card = CardModemName();
    return card.empty() ? port.toStdString() : card;
}

// A missing or unreadable file reads as 0, and so does text that is not a number, since
// toULongLong gives 0.
std::uint64_t counter(const QString& sys, const std::string& iface, const char* name) {
    const auto data = files::ReadAll(sys + QStringLiteral("/class/net/") + QString::fromStdString(iface) +
                                     QStringLiteral("/statistics/") + QLatin1String(name));
    return data ? data->trimmed().toULongLong() : 0;
}

// wParam carries the step and lParam the error, which is 0 for plain progress; without a window
// nothing is posted.
void post(const Conn& c, std::uint32_t step, std::uint32_t error) {
    if (c.notifier) PostMessage(c.notifier, c.message, step, static_cast<LPARAM>(error));
}

// Starts pppd with its output on a pipe; the environment is ours to choose,
// so nothing of Linkora's own reaches it.
pid_t spawn(const std::vector<std::string>& args, int* out) {
    // O_CLOEXEC keeps the pipe out of other programs started meanwhile. The dup2 copies in the
    // child lose that flag, so pppd keeps its stdout and stderr.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    char path[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
    char lang[] = "LC_ALL=C";
    char* envp[] = {path, lang, nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        // Closes every inherited descriptor above stderr, including the pipe's original two ends.
        close_range(3, ~0u, 0);
        execve(argv[0], argv.data(), envp);
        // When execve fails, the child exits with 127, and follow sees only end of file and that
        // code.
        _exit(127);
    }
    // The parent drops its write end so that read returns 0 once pppd and its children have closed
    // theirs.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    *out = fds[0];
    return pid;
}

// Follows one pppd from its output to its end.
void follow(std::shared_ptr<Conn> c, int out, QString secret) {
    State& s = st();
    std::string pending;
    char buf[512];
    bool secretGone = false;
    for (;;) {
        const ssize_t n = read(out, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // The loop ends at end of file or at a read error other than EINTR.
        if (n <= 0) break;
        // pppd has read its option files before it says anything.
        if (!secretGone) {
            QFile::remove(secret);
            secretGone = true;
        }
        // Output is split at newlines. A partial line waits in pending for the next read, and one
        // left when pppd ends is never read.
        pending.append(buf, static_cast<std::size_t>(n));
        std::size_t eol;
        while ((eol = pending.find('\n')) != std::string::npos) {
            const Reading r = ReadLine(pending.substr(0, eol));
            pending.erase(0, eol + 1);
            std::lock_guard g(s.m);
            // The interface and cause are recorded even after a hang-up, so statistics and the
            // exit mapping still have them.
            if (!r.interface.empty()) c->interface = r.interface;
            if (r.cause && !c->cause) c->cause = r.cause;
            if (c->hungUp) continue;
            // A repeated step is not posted again, and progress stops once the line is connected.
            if (r.progress && r.step != c->step && !c->connected) {
                c->step = r.step;
                post(*c, r.step, 0);
            }
            if (r.connected && !c->connected) {
                c->connected = true;
                c->step = CS_Connected;
                post(*c, CS_Connected, 0);
            }
        }
    }
    close(out);
    // Also covers a pppd that wrote nothing, where the loop above never removed the secret.
    QFile::remove(secret);
    int status = 0;
    while (waitpid(c->pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A pppd ended by a signal is treated as exit code 5.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 5;
    std::vector<std::shared_ptr<Event>> wake;
    {
        std::lock_guard g(s.m);
        c->ended = true;
        if (c->hungUp) {
            // The hang-up reports; nothing more to the window.
        } else if (c->connected) {
            // A connected line that ends leaves the map and wakes its watchers; the window gets no
            // message.
            s.conns.erase(c->handle);
            wake.swap(c->watchers);
        } else {
            // A dial that never connected posts its last step with an error from the exit code and
            // logged cause. Zero becomes ERR_PORT_DISCONNECTED, so the window always gets a
            // nonzero error.
            c->error = ErrorForExit(code, c->cause);
            if (!c->error) c->error = ERR_PORT_DISCONNECTED;
            post(*c, c->step, c->error);
        }
        // Wakes a HangUp waiting for ended.
        s.cv.notify_all();
    }
    for (const auto& w : wake) w->Set();
}

// EPERM means the process exists but may not be signalled by this user.
bool alive(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

class PppdService : public Service {
public:
    std::uint32_t EnumDevices(std::vector<Device>* devices) override {
        devices->clear();
        const QString port = modemPort();
        if (!port.isEmpty()) devices->push_back({"modem", modemName(port)});
        return OK;
    }

    // An entry counts as existing when its options file is on disk, even if it was not set during
    // this run.
    std::uint32_t ValidateEntryName(const std::string& name) override {
        if (name.empty() || name.size() > kMaxEntryName) return ERR_INVALID_NAME;
        return QFile::exists(PeerPath(name)) ? ERR_ALREADY_EXISTS : OK;
    }

    std::uint32_t SetEntryProperties(const std::string& name, const Entry& entry) override {
        if (name.empty() || name.size() > kMaxEntryName) return ERR_INVALID_NAME;
        if (!Acceptable(entry)) return ERR_INVALID_PARAMETER;
        QDir().mkpath(FilesFolder());
        // The folder is made owner-only before the chat script and options file are written into
        // it.
        QFile::setPermissions(FilesFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        std::string chat;
        {
            std::lock_guard g(st().m);
            chat = st().chat;
        }
        const QString port = modemPort();
        if (!files::WriteAtomic(ChatPath(name), ChatScript(entry), true) ||
            !files::WriteAtomic(PeerPath(name), PeerOptions(entry, port, ChatPath(name), QString::fromStdString(chat)), true))
            return ERR_INVALID_PARAMETER;
        std::lock_guard g(st().m);
        // Dial accepts only names set here during this run, even when their files already exist.
        st().entries[name] = entry;
        return OK;
    }

    std::uint32_t DeleteEntry(const std::string& name) override {
        {
            std::lock_guard g(st().m);
            for (const auto& [h, c] : st().conns)
                if (c->entryName == name && !c->ended) return ERR_ACCESS_DENIED;   // in use
            st().entries.erase(name);
        }
        // The entry is dropped from memory before this check, so a name known only in memory
        // returns ERR_CANNOT_FIND_ENTRY.
        if (!QFile::exists(PeerPath(name))) return ERR_CANNOT_FIND_ENTRY;
        QFile::remove(ChatPath(name));
        return QFile::remove(PeerPath(name)) ? OK : ERR_ACCESS_DENIED;
    }

    std::uint32_t Dial(const DialParams& params, HWND notifier, UINT message, HCONN* handle) override {
        State& s = st();
        auto c = std::make_shared<Conn>();
        c->entryName = params.entryName;
        c->notifier = notifier;
        c->message = message;
        std::string pppd;
        std::uint32_t immediate = 0;
        {
            std::lock_guard g(s.m);
            // The handle is registered and returned before any check, so even a dial that fails at
            // once has a handle.
            c->handle = s.next++;
            if (handle) *handle = c->handle;
            s.conns[c->handle] = c;
            pppd = s.pppd;
            if (!s.entries.count(params.entryName)) immediate = ERR_CANNOT_FIND_ENTRY;
            // Only one dial runs at a time: any other connection not yet ended makes this one
            // fail.
            for (const auto& [h, other] : s.conns)
                if (other != c && !other->ended) immediate = ERR_PORT_ALREADY_OPEN;
        }
        if (!immediate && access(pppd.c_str(), X_OK) != 0) immediate = ERR_SERVICE_UNAVAILABLE;
        const QString secret = SecretPath(params.entryName);
        if (!immediate && !files::WriteAtomic(secret, SecretOptions(params.userName, params.password), true))
            immediate = ERR_ACCESS_DENIED;
        int out = -1;
        const pid_t pid = immediate ? -1 : spawn(Arguments(pppd, PeerPath(params.entryName), secret), &out);
        if (!immediate && pid < 0) {
            QFile::remove(secret);
            immediate = ERR_SERVICE_UNAVAILABLE;
        }
        // Looked up outside the lock, because modemPort takes the same non-recursive mutex.
        const std::string device = modemName(modemPort());
        std::lock_guard g(s.m);
        // A failed dial stays in the map, marked ended, so GetConnectStatus can still report its
        // error.
        if (immediate) {
            c->ended = true;
            c->error = immediate;
            return immediate;
        }
        c->pid = pid;
        c->deviceName = device;
        // Posted under the lock before the thread starts, so it comes before any step the thread
        // posts, since that thread also posts under this lock.
        post(*c, CS_OpenPort, 0);
        std::thread(follow, c, out, secret).detach();
        return OK;
    }

    std::uint32_t GetConnectStatus(HCONN handle, ConnStatus* status) override {
        return WithConnection(st().m, st().conns, handle, [&](const Conn& c) {
            // An adopted pppd that has exited makes its handle invalid; our own children are
            // judged by follow instead.
            if (!c.ours && !alive(c.pid)) return ERR_INVALID_HANDLE;
            status->state = c.step;
            status->error = c.error;
            status->deviceType = "modem";
            status->deviceName = c.deviceName;
            return OK;
        });
    }

    std::uint32_t GetConnectionStatistics(HCONN handle, Stats* stats) override {
        // sys is copied under the lock first, because WithConnection takes the same mutex.
        const QString sys = [] {
            std::lock_guard g(st().m);
            return st().sys;
        }();
        return WithConnection(st().m, st().conns, handle, [&](Conn& c) {
            *stats = Stats{};
            // Reads zeros until the line is connected and pppd has named its interface.
            if (!c.connected || c.interface.empty()) return OK;
            c.counters.Update(counter(sys, c.interface, "tx_bytes"), counter(sys, c.interface, "rx_bytes"));
            *stats = c.counters.Read();
            return OK;
        });
    }

    std::uint32_t ClearConnectionStatistics(HCONN handle) override {
        return WithConnection(st().m, st().conns, handle, [](Conn& c) {
            c.counters.Clear();
            return OK;
        });
    }

    std::uint32_t HangUp(HCONN handle) override {
        State& s = st();
        std::unique_lock g(s.m);
        auto it = s.conns.find(handle);
        if (it == s.conns.end()) return ERR_INVALID_HANDLE;
        auto c = it->second;
        if (!c->ended) {
            // hungUp is set before the signal so follow posts nothing more to the window.
            c->hungUp = true;
            kill(c->pid, SIGTERM);
            // pppd takes the link down politely; one that does not is killed.
            // A pppd that is not our child is watched by polling.
            const auto gone = [&] { return c->ours ? c->ended : !alive(c->pid); };
            // Round 0 waits after SIGTERM; round 1 sends SIGKILL and waits again. That makes at
            // most about 20 s, with the lock released during each wait.
            for (int round = 0; round < 2 && !gone(); ++round) {
                if (round == 1) kill(c->pid, SIGKILL);
                for (int waited = 0; !gone() && waited < kHangUpWaitMs; waited += 100)
                    s.cv.wait_for(g, std::chrono::milliseconds(100), gone);
            }
        }
        // The connection leaves the map even if both rounds passed without pppd ending.
        s.conns.erase(c->handle);
        std::vector<std::shared_ptr<Event>> wake;
        wake.swap(c->watchers);
        g.unlock();
        // Watchers are set only after the lock is released.
        for (const auto& w : wake) w->Set();
        return OK;
    }

    std::uint32_t EnumConnections(std::vector<Connection>* connections) override {
        State& s = st();
        connections->clear();
        const std::string device = modemName(modemPort());
        std::lock_guard g(s.m);
        for (const auto& [h, c] : s.conns)
            if (c->connected && !c->ended) connections->push_back({h, c->entryName, c->deviceName});
        // The pid file is read only when no connection of this process is up.
        if (!connections->empty()) return OK;
        // A pppd of ours that outlived an earlier Linkora: its pid file says
        // which process and which interface.
        const auto data = files::ReadAll(s.run + QStringLiteral("/ppp-linkora.pid"));
        if (!data) return OK;
        const QList<QByteArray> lines = data->split('\n');
        // The first line holds the pid and the second the interface; an unreadable pid becomes 0,
        // which alive rejects.
        const pid_t pid = static_cast<pid_t>(lines.value(0).trimmed().toInt());
        if (!alive(pid)) return OK;
        auto c = std::make_shared<Conn>();
        c->handle = s.next++;
        c->pid = pid;
        c->ours = false;
        c->connected = true;
        c->step = CS_Connected;
        c->interface = lines.value(1).trimmed().toStdString();
        // The same name as the linkname written in every options file, which pppd also uses to
        // name this pid file.
        c->entryName = "linkora";
        c->deviceName = device;
        s.conns[c->handle] = c;
        connections->push_back({c->handle, c->entryName, c->deviceName});
        return OK;
    }

    std::uint32_t ConnectionNotification(HCONN handle, std::shared_ptr<Event> event) override {
        return WithConnection(st().m, st().conns, handle, [&](Conn& c) {
            c.watchers.push_back(std::move(event));
            return OK;
        });
    }
};

}  // namespace

namespace dialup_pppd {

dialup::Service& Service() {
    static PppdService s;
    return s;
}

bool Installed() {
    std::lock_guard g(st().m);
    return access(st().pppd.c_str(), X_OK) == 0;
}

void SetModemPort(const QString& port) {
    std::lock_guard g(st().m);
    st().port = port;
}

void SetPrograms(const std::string& pppd, const std::string& chat) {
    std::lock_guard g(st().m);
    // An empty text restores the default path.
    st().pppd = pppd.empty() ? "/usr/sbin/pppd" : pppd;
    st().chat = chat.empty() ? "/usr/sbin/chat" : chat;
}

void SetSystemFolders(const QString& sys, const QString& run) {
    std::lock_guard g(st().m);
    st().sys = sys.isEmpty() ? QStringLiteral("/sys") : sys;
    st().run = run.isEmpty() ? QStringLiteral("/run") : run;
}

}  // namespace dialup_pppd
