/*
 * Simulates the dial-up service in one process-wide Sim, whose fields are all guarded by its
 * mutex, and SimService answers the dialup::Service calls from it. Dial registers a connection and
 * starts a detached runDial thread that walks the connect states, posting each one to the caller's
 * window and failing at a chosen step when told to. The dialup_sim functions steer it by queueing
 * failures, holding dials, dropping the line or setting counters. Entries and the one connected
 * session are kept as JSON in dialup.state in the program folder and read back when that folder
 * changes or on Restart, so a link seems to outlive the program. Ending a connection marks it
 * gone, wakes waiting threads and returns its watchers' events, which are set once the lock is
 * released.
 */
#include "platform/dialup_sim.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <thread>

#include "platform/dialup_control.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/registry.h"

using namespace dialup;

namespace {

using Clock = std::chrono::steady_clock;

// Devices a PC typically lists besides the card's modem.
const Device kOtherDevices[] = {
    {"vpn", "WAN Miniport (PPTP)"},
    {"modem", "Standard Modem over Bluetooth link"},
};

// One dial's record, shared by the map and its runDial thread; gone tells the thread to stop, and
// a nonzero error marks a failed dial, which stays in the map until hung up but is skipped by
// EnumConnections and ConnectionCount.
struct Conn {
    HCONN handle = 0;
    std::string entryName, deviceType, deviceName, user;
    std::uint32_t state = CS_OpenPort;
    std::uint32_t error = 0;
    bool connected = false;
    bool gone = false;
    // Doubles keep fractional bytes between reads; callers see them wrapped to 32 bits by counter.
    double sent = 0, received = 0;
    // connectedAt drives the duration and the traffic waves; lastTraffic is where the last traffic
    // interval ended.
    Clock::time_point connectedAt, lastTraffic;
    // Events set when the connection ends, whatever the reason.
    std::vector<std::shared_ptr<Event>> watchers;
};

struct Sim {
    std::mutex m;
    std::condition_variable cv;
    std::map<std::string, Entry> entries;
    std::map<HCONN, std::shared_ptr<Conn>> conns;
    // Handles are issued upward from here and are not reused within a process.
    HCONN next = 0x5100;
    QString folder;          // the program folder the kept state belongs to
    // Skips every step delay and the hang-up pause.
    bool instant = false;
    // Each Dial or HangUp takes the front code; failDialCall fails the Dial call itself, failDial
    // fails the dial later, inside runDial.
    std::deque<std::uint32_t> failDial, failDialCall, failHangUp;
    // How many ConnectionNotification calls still fail.
    int failNotify = 0;
    // An empty acceptUser accepts any credentials.
    std::string acceptUser, acceptPassword;
    bool hold = false;
    // Tokens: each one lets a single held dial reach CS_Connected.
    int releases = 0;   // dials let through while dials are held
    bool growth = true;
    // Hides the modem from EnumDevices and fails new dials, without ending a running link.
    bool modemHidden = false;
    int hangUps = 0;
    DialParams last;
    // Throttles the save in GetConnectionStatistics to one every 5 seconds.
    Clock::time_point lastSave;
};

void modemChanged();

// Function-local statics: the Sim is built on first use, and the registry listener is added once,
// at that same first call.
Sim& sim() {
    static Sim s;
    // The link runs over the card's modem: it follows the card's driver keys.
    static const bool following = [] {
        registry::AddChangeListener(modemChanged);
        return true;
    }();
    (void)following;
    return s;
}

// Resolved on each call, so it follows whatever folder UseProgramFolder set last.
QString statePath() { return paths::InFolder(QStringLiteral("dialup.state")); }

std::string modemName() { return CardModemName(); }

// A session's traffic: downloads in waves, uploads a fraction of them.
void advanceTraffic(Sim& s, Conn& c) {
    const auto now = Clock::now();
    const double dt = std::chrono::duration<double>(now - c.lastTraffic).count();
    c.lastTraffic = now;
    // lastTraffic moves even while growth is off, so a paused stretch never adds traffic once
    // growth resumes.
    if (!s.growth || dt <= 0) return;
    const double t = std::chrono::duration<double>(now - c.connectedAt).count() - dt / 2;
    const double rx = 42000 + 30000 * std::sin(t / 7.0) + 12000 * std::sin(t / 2.3 + 1.0);
    const double tx = 1800 + 0.11 * rx + 900 * std::sin(t / 3.1);
    c.received += std::max(1500.0, rx) * dt;
    c.sent += std::max(300.0, tx) * dt;
}

// Wraps like a 32-bit hardware counter: 4294967396 bytes reads as 100.
std::uint32_t counter(double bytes) { return static_cast<std::uint32_t>(std::fmod(bytes, 4294967296.0)); }

// Writes the entries and the running connection to the program folder.
void save(Sim& s) {
    QJsonObject root, entries;
    for (const auto& [name, e] : s.entries) {
        QJsonObject o;
        o["options"] = static_cast<qint64>(e.options);
        o["dns"] = static_cast<qint64>(e.dns);
        o["dnsAlt"] = static_cast<qint64>(e.dnsAlt);
        o["number"] = QString::fromStdString(e.phoneNumber);
        o["deviceType"] = QString::fromStdString(e.deviceType);
        o["deviceName"] = QString::fromStdString(e.deviceName);
        entries[QString::fromStdString(name)] = o;
    }
    root["entries"] = entries;
    for (const auto& [h, c] : s.conns) {
        if (!c->connected) continue;
        // Brings the counters up to date so the file holds current totals.
        advanceTraffic(s, *c);
        const qint64 ago = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - c->connectedAt).count();
        QJsonObject o;
        o["entry"] = QString::fromStdString(c->entryName);
        o["deviceType"] = QString::fromStdString(c->deviceType);
        o["deviceName"] = QString::fromStdString(c->deviceName);
        o["user"] = QString::fromStdString(c->user);
        // A steady-clock age becomes wall-clock epoch time, because steady_clock values mean
        // nothing in another process.
        o["connectedAt"] = QDateTime::currentMSecsSinceEpoch() - ago;
        o["savedAt"] = QDateTime::currentMSecsSinceEpoch();
        o["sent"] = c->sent;
        o["received"] = c->received;
        root["connection"] = o;
        break;
    }
    s.lastSave = Clock::now();
    // With no entries and no live link, the file is removed rather than written empty.
    if (root["connection"].isUndefined() && entries.isEmpty()) {
        QFile::remove(statePath());
        return;
    }
    files::WriteAtomic(statePath(), QJsonDocument(root).toJson(QJsonDocument::Compact));
}

// Marks every connection gone so its runDial thread exits at its next wake, and hands back their
// watchers to be set after unlocking; entries are dropped too, but failure settings and the file
// stay.
void forgetAll(Sim& s, std::vector<std::shared_ptr<Event>>* toSignal) {
    for (auto& [h, c] : s.conns) {
        c->gone = true;
        for (auto& w : c->watchers) toSignal->push_back(w);
        c->watchers.clear();
    }
    s.conns.clear();
    s.entries.clear();
    s.cv.notify_all();
}

void endLostLinks(Sim& s, std::vector<std::shared_ptr<Event>>* toSignal);

// Reads the kept state: the connection that ran on while Linkora was closed.
void load(Sim& s) {
    const auto data = files::ReadAll(statePath());
    if (!data) return;
    const QJsonObject root = QJsonDocument::fromJson(*data).object();
    const QJsonObject entries = root["entries"].toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        Entry e;
        e.options = static_cast<std::uint32_t>(o["options"].toInteger());
        e.dns = static_cast<std::uint32_t>(o["dns"].toInteger());
        e.dnsAlt = static_cast<std::uint32_t>(o["dnsAlt"].toInteger());
        e.phoneNumber = o["number"].toString().toStdString();
        e.deviceType = o["deviceType"].toString().toStdString();
        e.deviceName = o["deviceName"].toString().toStdString();
        e.netProtocols = NP_Ip;
        e.framingProtocol = FP_Ppp;
        e.type = ET_Phone;
        s.entries[it.key().toStdString()] = e;
    }
    const QJsonObject o = root["connection"].toObject();
    if (o.isEmpty()) return;
    auto c = std::make_shared<Conn>();
    // The restored link gets a fresh handle; the old one is not kept.
    c->handle = s.next++;
    c->entryName = o["entry"].toString().toStdString();
    c->deviceType = o["deviceType"].toString().toStdString();
    c->deviceName = o["deviceName"].toString().toStdString();
    c->user = o["user"].toString().toStdString();
    c->state = CS_Connected;
    c->connected = true;
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 sinceConnect = std::max<qint64>(0, nowMs - o["connectedAt"].toInteger());
    const qint64 sinceSave = std::clamp<qint64>(nowMs - o["savedAt"].toInteger(), 0, sinceConnect);
    c->connectedAt = Clock::now() - std::chrono::milliseconds(sinceConnect);
    c->lastTraffic = Clock::now() - std::chrono::milliseconds(sinceSave);
    c->sent = o["sent"].toDouble();
    c->received = o["received"].toDouble();
    s.conns[c->handle] = c;
    // The card went away while Linkora was closed: so did the link.
    std::vector<std::shared_ptr<Event>> none;
    // A restored link has no watchers yet, so nothing needs signaling; ending it also saves, which
    // drops it from the file.
    endLostLinks(s, &none);
}

// The state belongs to the program folder: a new folder starts afresh.
void ensureFolder(Sim& s, std::vector<std::shared_ptr<Event>>* toSignal) {
    const QString folder = paths::ProgramFolder();
    if (folder == s.folder) return;
    forgetAll(s, toSignal);
    s.folder = folder;
    load(s);
}

void signalAll(const std::vector<std::shared_ptr<Event>>& events) {
    for (const auto& e : events) e->Set();
}

// Ends a connection: it leaves the list and its notifications fire.
void endConnection(Sim& s, HCONN h, std::vector<std::shared_ptr<Event>>* toSignal) {
    auto it = s.conns.find(h);
    if (it == s.conns.end()) return;
    auto c = it->second;
    const bool wasUp = c->connected;
    c->gone = true;
    c->connected = false;
    for (auto& w : c->watchers) toSignal->push_back(w);
    c->watchers.clear();
    s.conns.erase(it);
    s.cv.notify_all();
    if (wasUp) save(s);
}

// A card that goes away takes its link with it: once the driver keys no
// longer name the modem a connection runs on, that connection ends.
void endLostLinks(Sim& s, std::vector<std::shared_ptr<Event>>* toSignal) {
    const std::string modem = modemName();
    std::vector<HCONN> lost;
    for (const auto& [h, c] : s.conns)
        if (c->connected && c->deviceName != modem) lost.push_back(h);
    for (HCONN h : lost) endConnection(s, h, toSignal);
}

// The registry listener: the lock is held only while ending links, and the events are set after it
// is released.
void modemChanged() {
    Sim& s = sim();
    std::vector<std::shared_ptr<Event>> sig;
    {
        std::lock_guard g(s.m);
        endLostLinks(s, &sig);
    }
    signalAll(sig);
}

// Milliseconds waited before each step; a full dial takes 6·200 + 700 + 500 = 2400 ms.
int stepDelay(const Sim& s, std::uint32_t step) {
    if (s.instant) return 0;
    switch (step) {
    case CS_ConnectDevice: return 700;
    case CS_Authenticate: return 500;
    default: return 200;
    }
}

// Where a network reports a failure of this kind.
std::uint32_t failureStep(std::uint32_t code) {
    return code == ERR_AUTHENTICATION_FAILURE ? CS_Authenticate : CS_ConnectDevice;
}

// Runs on its own thread holding a shared_ptr, so the Conn outlives its removal from the map. Each
// step posts wParam = step and lParam = error (0 while the dial is going well), always after
// unlocking.
void runDial(std::shared_ptr<Conn> c, HWND notifier, UINT message, std::uint32_t failCode) {
    static const std::uint32_t steps[] = {CS_OpenPort,        CS_PortOpened,          CS_ConnectDevice,
                                          CS_DeviceConnected, CS_AllDevicesConnected, CS_Authenticate,
                                          CS_Authenticated,   CS_Connected};
    Sim& s = sim();
    for (std::uint32_t step : steps) {
        std::unique_lock g(s.m);
        // The predicate cuts the wait short when the dial is hung up.
        s.cv.wait_for(g, std::chrono::milliseconds(stepDelay(s, step)), [&] { return c->gone; });
        if (c->gone) return;
        if (step == CS_Connected) {
            // A release given before the dial got here still counts.
            s.cv.wait(g, [&] { return c->gone || !s.hold || s.releases > 0; });
            if (c->gone) return;
            // A token is taken only while holding; a lifted hold takes none.
            if (s.hold) --s.releases;
        }
        // The modem going away fails the dial at the step it has reached.
        const bool lost = c->deviceName != modemName();
        if (lost || (failCode && step == failureStep(failCode))) {
            const std::uint32_t code = lost ? ERR_PORT_NOT_AVAILABLE : failCode;
            // A dial that fails never reaches the connected state.
            if (step != CS_Connected) c->state = step;
            c->error = code;
            g.unlock();
            // The failed dial stays in the map with its error until HangUp.
            PostMessage(notifier, message, step, static_cast<LPARAM>(code));
            return;
        }
        if (step == CS_Connected) {
            c->connected = true;
            c->connectedAt = c->lastTraffic = Clock::now();
            // Saved at once so a link that has just come up is already on disk.
            save(s);
        }
        c->state = step;
        g.unlock();
        PostMessage(notifier, message, step, 0);
    }
}

class SimService : public Service {
public:
    // The other devices are always listed; the modem only when the driver keys name one and it is
    // not hidden.
    std::uint32_t EnumDevices(std::vector<Device>* devices) override {
        Sim& s = sim();
        devices->assign(std::begin(kOtherDevices), std::end(kOtherDevices));
        std::lock_guard g(s.m);
        const std::string name = modemName();
        if (!name.empty() && !s.modemHidden) devices->push_back({"modem", name});
        return OK;
    }

    std::uint32_t ValidateEntryName(const std::string& name) override {
        Sim& s = sim();
        std::vector<std::shared_ptr<Event>> sig;
        std::lock_guard g(s.m);
        ensureFolder(s, &sig);
        signalAll(sig);
        if (name.empty() || name.size() > kMaxEntryName || name.find_first_of("\\/:*?\"<>|") != std::string::npos ||
            name.front() == ' ' || name.front() == '.')
            return ERR_INVALID_NAME;
        return s.entries.count(name) ? ERR_ALREADY_EXISTS : OK;
    }

    // Lengths are checked before locking; the entry is created or replaced and saved each time.
    std::uint32_t SetEntryProperties(const std::string& name, const Entry& entry) override {
        if (name.empty() || name.size() > kMaxEntryName) return ERR_INVALID_NAME;
        if (entry.deviceType.size() > kMaxDeviceType || entry.deviceName.size() > kMaxDeviceName ||
            entry.phoneNumber.size() > kMaxPhoneNumber)
            return ERR_INVALID_PARAMETER;
        Sim& s = sim();
        std::vector<std::shared_ptr<Event>> sig;
        std::lock_guard g(s.m);
        ensureFolder(s, &sig);
        signalAll(sig);
        s.entries[name] = entry;
        save(s);
        return OK;
    }

    // Refused with code 5 while any connection uses the entry, failed dials not yet hung up
    // included.
    std::uint32_t DeleteEntry(const std::string& name) override {
        Sim& s = sim();
        std::lock_guard g(s.m);
        for (const auto& [h, c] : s.conns)
            if (c->entryName == name) return 5;   // in use by a connection
        if (!s.entries.erase(name)) return ERR_CANNOT_FIND_ENTRY;
        save(s);
        return OK;
    }

    // The connection is registered before any check, so an immediately failed dial still yields a
    // handle and stays until HangUp. Checks run in this order: a queued call failure, a missing
    // entry, the device busy with another dial that has no error. The failure runDial will report
    // is then picked: a queued one, an absent or hidden modem, then wrong credentials.
    std::uint32_t Dial(const DialParams& params, HWND notifier, UINT message, HCONN* handle) override {
        Sim& s = sim();
        std::vector<std::shared_ptr<Event>> sig;
        std::unique_lock g(s.m);
        ensureFolder(s, &sig);
        s.last = params;
        auto e = s.entries.find(params.entryName);
        auto c = std::make_shared<Conn>();
        c->handle = s.next++;
        c->entryName = params.entryName;
        c->user = params.userName;
        if (handle) *handle = c->handle;
        s.conns[c->handle] = c;
        std::uint32_t immediate = 0;
        if (!s.failDialCall.empty()) {
            immediate = s.failDialCall.front();
            s.failDialCall.pop_front();
        } else if (e == s.entries.end()) {
            immediate = ERR_CANNOT_FIND_ENTRY;
        } else {
            for (const auto& [h, other] : s.conns)
                if (other != c && other->deviceName == e->second.deviceName && !other->error) immediate = ERR_PORT_ALREADY_OPEN;
        }
        if (immediate) {
            c->error = immediate;
            return immediate;
        }
        c->deviceType = e->second.deviceType;
        c->deviceName = e->second.deviceName;
        std::uint32_t fail = 0;
        if (!s.failDial.empty()) {
            fail = s.failDial.front();
            s.failDial.pop_front();
        } else if (c->deviceName != modemName() || s.modemHidden) {
            fail = ERR_PORT_NOT_AVAILABLE;
        } else if (!s.acceptUser.empty() && (params.userName != s.acceptUser || params.password != s.acceptPassword)) {
            fail = ERR_AUTHENTICATION_FAILURE;
        }
        // Unlocked before setting events and starting the thread; OK returns before any step runs.
        g.unlock();
        signalAll(sig);
        std::thread(runDial, c, notifier, message, fail).detach();
        return OK;
    }

    std::uint32_t GetConnectStatus(HCONN handle, ConnStatus* status) override {
        Sim& s = sim();
        std::lock_guard g(s.m);
        auto it = s.conns.find(handle);
        if (it == s.conns.end()) return ERR_INVALID_HANDLE;
        status->state = it->second->state;
        status->error = it->second->error;
        status->deviceType = it->second->deviceType;
        status->deviceName = it->second->deviceName;
        return OK;
    }

    // Counters and duration stay zero until connected; durationMs is 32-bit and wraps after about
    // 49.7 days.
    std::uint32_t GetConnectionStatistics(HCONN handle, Stats* stats) override {
        Sim& s = sim();
        std::lock_guard g(s.m);
        auto it = s.conns.find(handle);
        if (it == s.conns.end()) return ERR_INVALID_HANDLE;
        Conn& c = *it->second;
        *stats = Stats{};
        if (!c.connected) return OK;
        advanceTraffic(s, c);
        stats->bytesSent = counter(c.sent);
        stats->bytesReceived = counter(c.received);
        stats->durationMs = static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - c.connectedAt).count());
        // Keeps the file's counters near current for a link that runs on.
        if (Clock::now() - s.lastSave > std::chrono::seconds(5)) save(s);
        return OK;
    }

    // Advancing first discards the traffic so far, so counting restarts from this moment.
    std::uint32_t ClearConnectionStatistics(HCONN handle) override {
        Sim& s = sim();
        std::lock_guard g(s.m);
        auto it = s.conns.find(handle);
        if (it == s.conns.end()) return ERR_INVALID_HANDLE;
        advanceTraffic(s, *it->second);
        it->second->sent = it->second->received = 0;
        return OK;
    }

    // A queued failure returns without ending anything. The lock is released during the 400 ms
    // pause, so a connection already gone by then is skipped by endConnection, yet still counts in
    // hangUps.
    std::uint32_t HangUp(HCONN handle) override {
        Sim& s = sim();
        {
            std::lock_guard g(s.m);
            if (!s.conns.count(handle)) return ERR_INVALID_HANDLE;
            if (!s.failHangUp.empty()) {
                const std::uint32_t code = s.failHangUp.front();
                s.failHangUp.pop_front();
                return code;
            }
        }
        // Taking the line down takes a moment, as on a real modem.
        if (!sim().instant) std::this_thread::sleep_for(std::chrono::milliseconds(400));
        std::vector<std::shared_ptr<Event>> sig;
        {
            std::lock_guard g(s.m);
            ++s.hangUps;
            endConnection(s, handle, &sig);
        }
        signalAll(sig);
        return OK;
    }

    std::uint32_t EnumConnections(std::vector<Connection>* connections) override {
        Sim& s = sim();
        std::vector<std::shared_ptr<Event>> sig;
        std::lock_guard g(s.m);
        ensureFolder(s, &sig);
        signalAll(sig);
        connections->clear();
        for (const auto& [h, c] : s.conns)
            if (!c->error) connections->push_back({h, c->entryName, c->deviceName});
        return OK;
    }

    // Fails with 31 whatever the handle while failNotify lasts; an ended connection gives
    // ERR_INVALID_HANDLE, so its event is not stored.
    std::uint32_t ConnectionNotification(HCONN handle, std::shared_ptr<Event> event) override {
        Sim& s = sim();
        std::lock_guard g(s.m);
        if (s.failNotify > 0) {
            --s.failNotify;
            return 31;   // the device does not answer
        }
        auto it = s.conns.find(handle);
        if (it == s.conns.end()) return ERR_INVALID_HANDLE;
        it->second->watchers.push_back(std::move(event));
        return OK;
    }
};

}  // namespace

namespace dialup_sim {

dialup::Service& Service() {
    static SimService s;
    return s;
}

// Clears connections, entries, the file and every failure setting; instant timing is kept.
void Reset() {
    Sim& s = sim();
    std::vector<std::shared_ptr<Event>> sig;
    {
        std::lock_guard g(s.m);
        forgetAll(s, &sig);
        // Marks the folder as loaded so the next call starts empty instead of reloading.
        s.folder = paths::ProgramFolder();
        QFile::remove(statePath());
        s.failDial.clear();
        s.failDialCall.clear();
        s.failHangUp.clear();
        s.failNotify = 0;
        s.acceptUser.clear();
        s.acceptPassword.clear();
        s.hold = false;
        s.releases = 0;
        s.growth = true;
        s.modemHidden = false;
        s.hangUps = 0;
        s.last = DialParams{};
    }
    signalAll(sig);
}

void SetInstantTiming(bool instant) {
    std::lock_guard g(sim().m);
    sim().instant = instant;
}
void FailNextDial(std::uint32_t code) {
    std::lock_guard g(sim().m);
    sim().failDial.push_back(code);
}
void FailNextDialCall(std::uint32_t code) {
    std::lock_guard g(sim().m);
    sim().failDialCall.push_back(code);
}
void FailNextHangUp(std::uint32_t code) {
    std::lock_guard g(sim().m);
    sim().failHangUp.push_back(code);
}
void FailNotifications(int count) {
    std::lock_guard g(sim().m);
    sim().failNotify = count;
}
void SetAcceptedCredentials(const std::string& user, const std::string& password) {
    std::lock_guard g(sim().m);
    sim().acceptUser = user;
    sim().acceptPassword = password;
}
// Turning the hold on discards leftover releases; notifying lets held dials go on once it is
// turned off.
void HoldDials(bool hold) {
    std::lock_guard g(sim().m);
    sim().hold = hold;
    if (hold) sim().releases = 0;
    sim().cv.notify_all();
}
void ReleaseDial() {
    std::lock_guard g(sim().m);
    ++sim().releases;
    sim().cv.notify_all();
}
// Ends the connected link with the highest handle as a dropped line would: watchers fire, hangUps
// stays unchanged.
void DropLine() {
    Sim& s = sim();
    std::vector<std::shared_ptr<Event>> sig;
    {
        std::lock_guard g(s.m);
        HCONN up = 0;
        for (const auto& [h, c] : s.conns)
            if (c->connected) up = h;
        if (up) endConnection(s, up, &sig);
    }
    signalAll(sig);
}
// Advancing first sets lastTraffic to now, so growth resumes from the given values.
void SetCounters(std::uint32_t sent, std::uint32_t received) {
    Sim& s = sim();
    std::lock_guard g(s.m);
    for (auto& [h, c] : s.conns) {
        if (!c->connected) continue;
        advanceTraffic(s, *c);
        c->sent = sent;
        c->received = received;
    }
}
// Brings counters up to date under the old setting before switching.
void SetTrafficGrowth(bool grow) {
    Sim& s = sim();
    std::lock_guard g(s.m);
    for (auto& [h, c] : s.conns)
        if (c->connected) advanceTraffic(s, *c);
    s.growth = grow;
}
// Like a program restart: the link is saved, forgotten and reloaded with a new handle, watchers
// fire and dial threads in progress end.
void Restart() {
    Sim& s = sim();
    std::vector<std::shared_ptr<Event>> sig;
    {
        std::lock_guard g(s.m);
        save(s);
        forgetAll(s, &sig);
        load(s);
    }
    signalAll(sig);
}
void SetModemAvailable(bool available) {
    std::lock_guard g(sim().m);
    sim().modemHidden = !available;
}
bool Connected() {
    std::lock_guard g(sim().m);
    for (const auto& [h, c] : sim().conns)
        if (c->connected) return true;
    return false;
}
// Counts dials without an error, including ones still in progress.
int ConnectionCount() {
    std::lock_guard g(sim().m);
    int n = 0;
    for (const auto& [h, c] : sim().conns)
        if (!c->error) ++n;
    return n;
}
int HangUpCount() {
    std::lock_guard g(sim().m);
    return sim().hangUps;
}
bool EntryExists(const std::string& name) {
    std::lock_guard g(sim().m);
    return sim().entries.count(name) > 0;
}
dialup::Entry EntryOf(const std::string& name) {
    std::lock_guard g(sim().m);
    auto it = sim().entries.find(name);
    return it == sim().entries.end() ? dialup::Entry{} : it->second;
}
dialup::DialParams LastDial() {
    std::lock_guard g(sim().m);
    return sim().last;
}

}  // namespace dialup_sim
