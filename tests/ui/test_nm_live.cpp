// The data-connection window dialling through the real NetworkManager, which
// takes linkora-atsim's modem from the real ModemManager on a private bus.
// The engine is the one the simulated service drives; only the service
// differs. This kernel has no PPP, so NetworkManager's pppd cannot bring the
// link up: everything up to that point is real, the rest is covered by the
// recorded sequences of test_dialup_nm_map.cpp.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <unistd.h>

#include "connect/checkpasswordform.h"
#include "connect/connect_host.h"
#include "connect/data_connectform.h"
#include "connect/domain/profile.h"
#include "connect/workers.h"
#include "core/messages.h"
#include "platform/dialup.h"
#include "platform/dialup_nm.h"
#include "platform/dialup_nm_map.h"
#include "platform/dialup_nm_settings.h"
#include "platform/timer.h"
#include "tests/fixture/mm_nm_daemons.h"
#include "tests/fixture/ui_fixture.h"
#include "velkdev/sim/control.h"
#include "widgets/imagebutton.h"

using namespace dialup;

namespace {

const QString kNm = QStringLiteral("org.freedesktop.NetworkManager");
const QString kMm = QStringLiteral("org.freedesktop.ModemManager1");

// Passes every message on to the base class unchanged. For each UM_DATA_STATE message it also
// keeps the wParam, in the order the messages arrive. SetUp makes this the only receiver of
// data-state broadcasts, so a test can check the whole sequence, for example that it began with
// Dialling and never reached Connected.
class StateProbe : public MessageTarget {
public:
    LRESULT WndProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == UM_DATA_STATE) states.push_back(static_cast<int>(w));
        return MessageTarget::WndProc(msg, w, l);
    }
    std::vector<int> states;
};

// Watches ModemManager's bearers: a bearer that reports itself connected
// has had CONNECT from the card for its ATD*99.
class BearerWatch : public QObject {
    Q_OBJECT
public slots:
    // The connection in SetUp delivers PropertiesChanged from every ModemManager object. Only
    // changes on the Bearer interface that carry Connected=true are kept, recorded by the sending
    // object's path. A bearer reported connected twice is listed twice, so the tests only check
    // that the list is non-empty.
    void changed(const QString& iface, const QVariantMap& props, const QStringList&, const QDBusMessage& msg) {
        if (iface == kMm + QStringLiteral(".Bearer") && props.value(QStringLiteral("Connected")).toBool())
            connectedBearers << msg.path();
    }

public:
    QStringList connectedBearers;
};

class NmLive : public UiFixture {
protected:
    // The whole test is skipped when the shared daemons cannot be had. In that case daemons stays
    // null, which TearDown relies on. The private bus address goes into LINKORA_NM_BUS, and the
    // NetworkManager service is reset, before the fixture and core start.
    void SetUp() override {
        daemons = nmtest::Daemons::Get();
        if (!daemons) GTEST_SKIP() << nmtest::Daemons::Why();
        qputenv("LINKORA_NM_BUS", daemons->Address());
        dialup_nm::Reset();
        UiFixture::SetUp();
        velk_sim::ResetScenario();
        velk_sim::SetInstantTiming(true);
        StartCore();
        ASSERT_TRUE(profiles::LoadDefault());
        ResetHost();
        // Data-state broadcasts reach only the probe, and the host always reports a network
        // service. Installing the NetworkManager service makes the form's Connect go through it.
        Host().DataStateReceivers = [this] { return std::vector<HWND>{probe.Handle()}; };
        Host().HasNetworkService = [] { return true; };
        dialup::SetService(&dialup_nm::Service());
        // This is the test's own named connection to the same private bus, used for inspection and
        // for the bearer signals. It is disconnected by the name "nmlive-test" in TearDown.
        bus = QDBusConnection::connectToBus(QString::fromLatin1(daemons->Address()), QStringLiteral("nmlive-test"));
        // An empty path subscribes to PropertiesChanged from every object ModemManager owns.
        bus.connect(kMm, QString(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                    &bearers, SLOT(changed(QString, QVariantMap, QStringList, QDBusMessage)));
        panel = new QWidget;
        panel->resize(628, 319);
        // The form is a child of panel, so deleting panel in TearDown destroys the form too.
        form = new TData_connectform(panel);
        form->DeviceStateChanged(2);
        form->DeviceStateChanged(12);
    }
    void TearDown() override {
        if (!daemons) return;
        // A test that ends with the form in any state other than Idle gets one more click, with
        // the button forced on because it can be disabled mid-dial. TearDown then waits up to 30 s
        // for all connect workers to finish before the form goes away.
        if (form && state() != TData_connectform::Idle) {
            form->ImButtonConnect->setEnabled(true);
            form->ImButtonConnect->click();
        }
        EXPECT_TRUE(MmSession::WaitFor([] { return LiveConnectWorkers() == 0; }, 30000));
        delete panel;
        // The dial service is unset before the host and fixture are torn down. The NetworkManager
        // service is reset last, so the next test starts from a fresh one.
        dialup::SetService(nullptr);
        QDBusConnection::disconnectFromBus(QStringLiteral("nmlive-test"));
        ResetHost();
        UiFixture::TearDown();
        dialup_nm::Reset();
    }

    std::uint8_t state() const { return form->ConnectionState(); }
    void click() { form->ImButtonConnect->click(); }

    // This makes a blocking call to NetworkManager with a 5 s timeout. On failure or timeout the
    // reply is an error message with no usable arguments, so the helpers below then yield empty
    // values: an invalid QVariant, an empty path or an empty map.
    QDBusMessage nmCall(const QString& path, const QString& iface, const QString& method, const QVariantList& args = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(kNm, path, iface, method);
        m.setArguments(args);
        return bus.call(m, QDBus::Block, 5000);
    }
    QVariant property(const QString& path, const QString& iface, const QString& name) {
        // Properties.Get answers with a single variant argument, which is unwrapped here. The
        // result is an invalid QVariant when the call fails.
        return nmCall(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {iface, name})
            .arguments()
            .value(0)
            .value<QDBusVariant>()
            .variant();
    }
    // The gsm links NetworkManager has up or coming up.
    int activeGsmLinks() {
        int n = 0;
        // ActiveConnections is a list of object paths. Each path is asked for its Type, and only
        // "gsm" is counted. If NetworkManager does not answer, the result is 0.
        const QVariant v = property(QStringLiteral("/org/freedesktop/NetworkManager"), kNm, QStringLiteral("ActiveConnections"));
        for (const QDBusObjectPath& p : qdbus_cast<QList<QDBusObjectPath>>(v.value<QDBusArgument>()))
            if (property(p.path(), kNm + QStringLiteral(".Connection.Active"), QStringLiteral("Type")).toString() == "gsm") ++n;
        return n;
    }
    QString connectionPath(const std::string& name) {
        // The uuid is derived from the entry name and the local user. The tests expect the
        // service's connection for that entry to carry the same uuid. The result is an empty
        // string when NetworkManager answers with an error, as it does for a uuid it does not
        // know.
        const QDBusMessage r = nmCall(QStringLiteral("/org/freedesktop/NetworkManager/Settings"), kNm + QStringLiteral(".Settings"),
                                      QStringLiteral("GetConnectionByUuid"),
                                      {dialup_nm::ConnectionUuid(name, dialup_nm::LocalUserName())});
        return r.type() == QDBusMessage::ReplyMessage ? r.arguments().value(0).value<QDBusObjectPath>().path() : QString();
    }
    QMap<QString, QVariantMap> settingsOf(const QString& path) {
        const QDBusMessage r = nmCall(path, kNm + QStringLiteral(".Settings.Connection"), QStringLiteral("GetSettings"));
        return qdbus_cast<QMap<QString, QVariantMap>>(r.arguments().value(0));
    }
    // The saved file of the connection with this uuid.
    QString keyfileOf(const QString& uuid) {
        // Every file in the daemons' connection folder is read. The first one whose bytes contain
        // "uuid=<uuid>" is returned, files that cannot be opened are skipped, and the result is
        // empty when none match.
        for (const QFileInfo& f : QDir(daemons->ConnectionFolder()).entryInfoList(QDir::Files)) {
            QFile file(f.filePath());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(("uuid=" + uuid).toUtf8())) return f.filePath();
        }
        return {};
    }

    nmtest::Daemons* daemons = nullptr;
    // This starts as an unconnected connection; SetUp replaces it with the named connection to the
    // private bus.
    QDBusConnection bus{QString()};
    BearerWatch bearers;
    StateProbe probe;
    QWidget* panel = nullptr;
    TData_connectform* form = nullptr;
};

TEST_F(NmLive, TheEntryIsTheUsersGsmConnectionAndItsPasswordStaysOutOfFiles) {
    dialup::Service& svc = dialup_nm::Service();
    ASSERT_TRUE(dialup_nm::Available());
    // A real card dials through NetworkManager when it runs.
    EXPECT_EQ(dialup::UseBackendFor(false), Backend::Nm);
    EXPECT_EQ(&dialup::Current(), &svc);
    Entry e;
    e.phoneNumber = "*99***1#";
    e.apn = "first.apn";
    // Requiring CHAP is what the refuse-pap check further down expects to see in the connection's
    // ppp settings.
    e.options = EO_RemoteDefaultGateway | EO_RequireCHAP;
    const std::string name = "Linkora NM entry";
    // The name is free before the entry exists and reported as taken once it does.
    ASSERT_EQ(svc.ValidateEntryName(name), OK);
    ASSERT_EQ(svc.SetEntryProperties(name, e), OK);
    EXPECT_EQ(svc.ValidateEntryName(name), ERR_ALREADY_EXISTS);
    const QString path = connectionPath(name);
    ASSERT_FALSE(path.isEmpty());
    auto s = settingsOf(path);
    EXPECT_EQ(s[QStringLiteral("connection")][QStringLiteral("type")].toString(), QStringLiteral("gsm"));
    // The connection is limited to the local user, in NetworkManager's "user:<name>:" permission
    // form.
    EXPECT_EQ(s[QStringLiteral("connection")][QStringLiteral("permissions")].toStringList(),
              QStringList{QStringLiteral("user:") + dialup_nm::LocalUserName() + QStringLiteral(":")});
    EXPECT_EQ(s[QStringLiteral("gsm")][QStringLiteral("apn")].toString(), QStringLiteral("first.apn"));
    // Agent-owned password flags mean NetworkManager gets the password from a secret agent, not
    // from the saved connection.
    EXPECT_EQ(s[QStringLiteral("gsm")][QStringLiteral("password-flags")].toUInt(), dialup_nm::kSecretAgentOwned);
    EXPECT_TRUE(s[QStringLiteral("ppp")][QStringLiteral("refuse-pap")].toBool());

    const QString uuid = dialup_nm::ConnectionUuid(name, dialup_nm::LocalUserName());
    const QString file = keyfileOf(uuid);
    ASSERT_FALSE(file.isEmpty());
    // The saved file must have neither the group-read nor the other-read bit set.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

    // A changed profile updates the same connection.
    e.apn = "second.apn";
    ASSERT_EQ(svc.SetEntryProperties(name, e), OK);
    EXPECT_EQ(connectionPath(name), path);
    EXPECT_EQ(settingsOf(path)[QStringLiteral("gsm")][QStringLiteral("apn")].toString(), QStringLiteral("second.apn"));

    // Deleting removes both the connection and its file, frees the name, and makes a second delete
    // fail with ERR_CANNOT_FIND_ENTRY.
    ASSERT_EQ(svc.DeleteEntry(name), OK);
    EXPECT_TRUE(connectionPath(name).isEmpty());
    EXPECT_TRUE(keyfileOf(uuid).isEmpty());
    EXPECT_EQ(svc.ValidateEntryName(name), OK);
    EXPECT_EQ(svc.DeleteEntry(name), ERR_CANNOT_FIND_ENTRY);
}

TEST_F(NmLive, ConnectReachesTheCardsConnectAndShowsWhyTheLinkCannotComeUp) {
    std::vector<Device> devices;
    // The simulated card is the only device NetworkManager offers.
    ASSERT_EQ(dialup_nm::Service().EnumDevices(&devices), OK);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].type, "modem");

    click();
    // Clicking Connect switches the state to Dialling before any event loop runs.
    EXPECT_EQ(state(), TData_connectform::Dialling);
    // The wait gives the whole activation up to 90 s to fail. If it times out, the daemon log path
    // is printed.
    ASSERT_TRUE(MmSession::WaitFor([&] { return state() == TData_connectform::Idle; }, 90000)) << daemons->LogPath().toStdString();
    // The card answered the data call: ModemManager's bearer was connected.
    EXPECT_FALSE(bearers.connectedBearers.isEmpty());
    // One error, in a one-button box of kind 2; nothing shown twice.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].kind, 2);
    // NetworkManager's pppd cannot use the simulator's socket as a port (and
    // this kernel has no PPP): the device fails with "ppp-failed".
    EXPECT_EQ(boxes_[0].text, QString::fromLatin1(StandardErrorText(ERR_PPP_LCP_TERMINATED)));
    // The first broadcast state is Dialling, and Connected is never broadcast.
    EXPECT_EQ(probe.states.front(), TData_connectform::Dialling);
    EXPECT_EQ(std::count(probe.states.begin(), probe.states.end(), TData_connectform::Connected), 0);
    EXPECT_EQ(activeGsmLinks(), 0);
    EXPECT_TRUE(form->ImButtonConnect->isEnabled() || form->EnableConnBtn->Enabled());

    // The entry cleanup removes the connection once the hang-up that follows
    // the error has let the link go.
    ASSERT_TRUE(MmSession::WaitFor([] { return LiveConnectWorkers() == 0; }, 30000));
    // This is the name of the current profile's entry, whose connection the dial left behind.
    const std::string name = profiles::Field(profiles::CurrentProfile().name);
    EXPECT_FALSE(connectionPath(name).isEmpty());
    // CheckConnStatus is fired at most eight times, stopping as soon as the connection has gone.
    for (int i = 0; i < 8 && !connectionPath(name).isEmpty(); ++i) form->CheckConnStatus->Fire();
    EXPECT_TRUE(connectionPath(name).isEmpty());
}

// ModemManager as this program started it (the ModemManager fixture's child).
pid_t modemManagerPid() {
    // Each /proc/<pid>/stat reads "pid (comm) state ppid ...". The search starts after the last
    // ')' plus one space, so that the command name cannot shift the fields. For example, "812
    // (ModemManager) S 700 ..." gives rest = {"S", "700", ...}, and its ppid 700 is matched
    // against this process. The function returns the first such pid, or 0 if none.
    for (const QFileInfo& d : QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(d.filePath() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.contains("(ModemManager)") && rest.value(1).toInt() == getpid()) return d.fileName().toInt();
    }
    return 0;
}

TEST_F(NmLive, ACancelWhileNetworkManagerActivatesTakesTheLinkDownWithoutAMessage) {
    const pid_t mm = modemManagerPid();
    ASSERT_NE(mm, 0);
    // ModemManager holds the activation until it runs again.
    kill(mm, SIGSTOP);
    click();
    ASSERT_EQ(state(), TData_connectform::Dialling);
    // The result of the wait is stored but asserted only after SIGCONT. That way a failed wait
    // still lets ModemManager run again before the test returns.
    const bool activating = MmSession::WaitFor([&] { return activeGsmLinks() == 1; }, 10000);
    // The button may be disabled while dialling; it is forced on so that the second click cancels.
    form->ImButtonConnect->setEnabled(true);
    click();
    EXPECT_EQ(state(), TData_connectform::Cancelling);
    kill(mm, SIGCONT);
    ASSERT_TRUE(activating);
    ASSERT_TRUE(MmSession::WaitFor([&] { return state() == TData_connectform::Idle && LiveConnectWorkers() == 0; }, 60000));
    EXPECT_TRUE(MmSession::WaitFor([&] { return activeGsmLinks() == 0; }, 30000));
    // gtest builds the streamed message only when the check fails, and a failure means boxes_ has
    // at least one element.
    EXPECT_TRUE(boxes_.empty()) << boxes_[0].text.toStdString();
}

TEST_F(NmLive, ACancelledDialLeavesNoLinkAndNoMessage) {
    // The cancel comes straight after the click, before the activation gets going.
    click();
    ASSERT_EQ(state(), TData_connectform::Dialling);
    form->ImButtonConnect->setEnabled(true);
    click();
    EXPECT_EQ(state(), TData_connectform::Cancelling);
    ASSERT_TRUE(MmSession::WaitFor([&] { return state() == TData_connectform::Idle && LiveConnectWorkers() == 0; }, 60000));
    EXPECT_TRUE(MmSession::WaitFor([&] { return activeGsmLinks() == 0; }, 30000));
    EXPECT_TRUE(boxes_.empty()) << boxes_[0].text.toStdString();
}

// Records the dial events the service posts.
class DialProbe : public MessageTarget {
public:
    LRESULT WndProc(UINT msg, WPARAM w, LPARAM l) override {
        // The test passes 0xC0DE to Dial as the message number. For each such message the lParam
        // is recorded, in order of arrival.
        if (msg == 0xC0DE) errors.push_back(static_cast<std::uint32_t>(l));
        return MessageTarget::WndProc(msg, w, l);
    }
    std::vector<std::uint32_t> errors;
};

TEST_F(NmLive, ThePasswordGoesToNetworkManagerOnlyThroughTheAgentWhileDialling) {
    dialup::Service& svc = dialup_nm::Service();
    Entry e;
    e.phoneNumber = "*99#";
    // A PAP entry is bound to the first device listed. The user name and password appear only in
    // the dial parameters.
    e.options = EO_RemoteDefaultGateway | EO_RequirePAP;
    std::vector<Device> devices;
    ASSERT_EQ(svc.EnumDevices(&devices), OK);
    ASSERT_FALSE(devices.empty());
    e.deviceType = "modem";
    e.deviceName = devices[0].name;
    ASSERT_EQ(svc.SetEntryProperties("Agent test", e), OK);
    DialParams p;
    p.entryName = "Agent test";
    p.userName = "web";
    p.password = "agent-only-secret";
    DialProbe dial;
    HCONN h = 0;
    ASSERT_EQ(svc.Dial(p, dial.Handle(), 0xC0DE, &h), OK);
    // The wait lasts until the last recorded lParam is non-zero, which is when the dial is over.
    // The link is then hung up and the entry deleted.
    ASSERT_TRUE(MmSession::WaitFor([&] { return !dial.errors.empty() && dial.errors.back() != 0; }, 60000));
    EXPECT_EQ(svc.HangUp(h), OK);
    EXPECT_EQ(svc.DeleteEntry("Agent test"), OK);
    // The user name went into the connection, the password only to
    // NetworkManager's memory, through the agent.
    QFile log(daemons->LogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // NetworkManager (logging at debug level) asked our agent and got it.
    EXPECT_TRUE(text.contains("secrets returned from agent")) << daemons->LogPath().toStdString();
    // Every file left in the connection folder after the entry's deletion must lack the password.
    for (const QFileInfo& f : QDir(daemons->ConnectionFolder()).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("agent-only-secret")) << f.filePath().toStdString();
    }
}

// Last: NetworkManager leaves the bus for good.
TEST_F(NmLive, WithoutNetworkManagerTheWindowSaysSoAndStaysIdle) {
    // This stops NetworkManager without restarting it, which is why this test must run last.
    daemons->StopNetworkManager();
    EXPECT_TRUE(MmSession::WaitFor([] { return !dialup_nm::Available(); }, 10000));
    // Without it, the next start dials through pppd.
    EXPECT_EQ(dialup::ChooseBackend(false, dialup_nm::Available()), Backend::Pppd);
    // The form still uses the NetworkManager service installed in SetUp. Connect shows one
    // ERR_SERVICE_UNAVAILABLE box and never leaves Idle.
    click();
    EXPECT_EQ(state(), TData_connectform::Idle);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, QString::fromLatin1(StandardErrorText(ERR_SERVICE_UNAVAILABLE)));
}

}  // namespace

#include "test_nm_live.moc"
