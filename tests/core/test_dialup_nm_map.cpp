// NetworkManager's signals as the dial-up service reports them: signal
// sequences of a dial (in NetworkManager's order: device states with their
// reasons, then the active connection's state) replayed through the tracker,
// the reason and D-Bus error tables, the byte counters, and the gsm
// connection we hand NetworkManager.
#include <gtest/gtest.h>

#include "platform/dialup.h"
#include "platform/dialup_nm_map.h"
#include "platform/dialup_nm_settings.h"

using namespace dialup;
using namespace dialup_nm;

namespace {

// One recorded NetworkManager signal. Gone stands for a failed request and carries its dialup
// error in a.
struct Signal {
    enum { Dev, Act, Gone } kind;
    std::uint32_t a, b, c;   // Dev: new, old, reason; Act: state, reason
};
using K = DialTracker::Kind;
using E = DialTracker::Event;

// Feeds each signal to a fresh tracker through the handler for its kind and joins the events in
// order. The result is everything the window would hear for the whole dial.
std::vector<E> replay(const std::vector<Signal>& seq) {
    DialTracker t;
    std::vector<E> out;
    for (const Signal& s : seq) {
        // A Gone signal passes only its error, a, to OnRequestFailed; b and c are ignored.
        std::vector<E> ev = s.kind == Signal::Dev   ? t.OnDevice(s.a, s.b, s.c)
                            : s.kind == Signal::Act ? t.OnActive(s.a, s.b)
                                                    : t.OnRequestFailed(s.a);
        out.insert(out.end(), ev.begin(), ev.end());
    }
    return out;
}

// dev's reason defaults to 0. act puts its reason in b and leaves c unused.
Signal dev(std::uint32_t n, std::uint32_t o, std::uint32_t r = 0) { return {Signal::Dev, n, o, r}; }
Signal act(std::uint32_t s, std::uint32_t r = 0) { return {Signal::Act, s, r, 0}; }

// The opening every modem activation shares.
std::vector<Signal> opening() {
    // The active connection starts activating, then the device goes through prepare and config.
    // The tracker turns this into the two progress events of kOpened.
    return {act(AC_ACTIVATING), dev(DEV_PREPARE, DEV_DISCONNECTED), dev(DEV_CONFIG, DEV_PREPARE)};
}
// a is taken by value, so opening()'s result can be extended without copying it first.
std::vector<Signal> with(std::vector<Signal> a, const std::vector<Signal>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The events the opening yields, both without an error: the port opened, then connecting the
// device.
const std::vector<E> kOpened = {{K::Progress, CS_PortOpened, 0}, {K::Progress, CS_ConnectDevice, 0}};
std::vector<E> withE(std::vector<E> a, const std::vector<E>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each case replays a whole dial and expects the exact event list. A device or active state that
// repeats adds no second event, and nothing follows the first failure or drop.
TEST(DialupNmTracker, RecordedSequencesGiveTheWindowsProgressOnceEach) {
    const struct {
        const char* name;
        std::vector<Signal> seq;
        std::vector<E> want;
    } cases[] = {
        {"link comes up",
         with(opening(), {dev(DEV_IP_CONFIG, DEV_CONFIG), dev(DEV_IP_CHECK, DEV_IP_CONFIG),
                          dev(DEV_SECONDARIES, DEV_IP_CHECK), dev(DEV_ACTIVATED, DEV_SECONDARIES), act(AC_ACTIVATED)}),
         withE(kOpened, {{K::Progress, CS_DeviceConnected, 0}, {K::Progress, CS_Authenticated, 0}, {K::Connected, CS_Connected, 0}})},
        {"busy line",
         with(opening(), {dev(DEV_FAILED, DEV_CONFIG, DR_MODEM_BUSY), dev(DEV_DISCONNECTED, DEV_FAILED),
                          act(AC_DEACTIVATED, 3)}),
         withE(kOpened, {{K::Failed, CS_ConnectDevice, ERR_LINE_BUSY}})},
        {"no carrier",
         with(opening(), {dev(DEV_FAILED, DEV_CONFIG, DR_MODEM_NO_CARRIER), act(AC_DEACTIVATED, 3)}),
         withE(kOpened, {{K::Failed, CS_ConnectDevice, ERR_NO_CARRIER}})},
        {"no answer",
         with(opening(), {dev(DEV_FAILED, DEV_CONFIG, DR_MODEM_DIAL_TIMEOUT), act(AC_DEACTIVATED, 3)}),
         withE(kOpened, {{K::Failed, CS_ConnectDevice, ERR_NO_ANSWER}})},
        {"credentials refused while the secrets were asked",
         with(opening(), {dev(DEV_NEED_AUTH, DEV_CONFIG), dev(DEV_FAILED, DEV_NEED_AUTH, DR_NO_SECRETS),
                          act(AC_DEACTIVATED, 9)}),
         withE(kOpened, {{K::Progress, CS_Authenticate, 0}, {K::Failed, CS_Authenticate, ERR_AUTHENTICATION_FAILURE}})},
        {"pppd cannot start (no PPP in the kernel)",
         with(opening(), {dev(DEV_IP_CONFIG, DEV_CONFIG), dev(DEV_FAILED, DEV_IP_CONFIG, DR_PPP_START_FAILED),
                          act(AC_DEACTIVATED, 5)}),
         withE(kOpened, {{K::Progress, CS_DeviceConnected, 0}, {K::Failed, CS_DeviceConnected, ERR_PPP_UNAVAILABLE}})},
        {"card pulled while connecting",
         with(opening(), {dev(DEV_UNAVAILABLE, DEV_CONFIG, DR_REMOVED), act(AC_DEACTIVATED, 14)}),
         withE(kOpened, {{K::Failed, CS_ConnectDevice, ERR_PORT_NOT_AVAILABLE}})},
        {"an unlisted reason is a plain modem error",
         with(opening(), {dev(DEV_FAILED, DEV_CONFIG, 29 /* APN failed */)}),
         withE(kOpened, {{K::Failed, CS_ConnectDevice, ERR_FROM_DEVICE}})},
        {"only the active connection speaks: its reason counts",
         {act(AC_ACTIVATING), act(AC_DEACTIVATED, 10 /* login failed */)},
         {{K::Failed, CS_OpenPort, ERR_AUTHENTICATION_FAILURE}}},
        {"the line drops once, however many signals follow",
         with(opening(), {dev(DEV_ACTIVATED, DEV_CONFIG), act(AC_ACTIVATED), dev(DEV_DISCONNECTED, DEV_ACTIVATED, DR_CARRIER),
                          act(AC_DEACTIVATED, 3), dev(DEV_FAILED, DEV_DISCONNECTED, DR_MODEM_NO_CARRIER)}),
         withE(kOpened, {{K::Connected, CS_Connected, 0}, {K::Dropped, CS_Connected, 0}})},
        {"our own hang-up",
         with(opening(), {dev(DEV_ACTIVATED, DEV_CONFIG), act(AC_ACTIVATED), act(AC_DEACTIVATING, 2),
                          dev(DEV_DEACTIVATING, DEV_ACTIVATED, DR_USER_REQUESTED),
                          dev(DEV_DISCONNECTED, DEV_DEACTIVATING, DR_USER_REQUESTED), act(AC_DEACTIVATED, 2)}),
         withE(kOpened, {{K::Connected, CS_Connected, 0}, {K::Dropped, CS_Connected, 0}})},
        {"NetworkManager leaves the bus while dialling",
         with(opening(), {{Signal::Gone, ERR_SERVICE_UNAVAILABLE, 0, 0}, act(AC_DEACTIVATED, 4)}),
         withE(kOpened, {{K::Failed, CS_ConnectDevice, ERR_SERVICE_UNAVAILABLE}})},
        {"recorded: NetworkManager 1.42 on linkora-atsim, its pppd failing on the simulator's socket",
         {dev(DEV_PREPARE, DEV_DISCONNECTED), dev(DEV_PREPARE, DEV_PREPARE), dev(DEV_CONFIG, DEV_PREPARE),
          dev(DEV_FAILED, DEV_CONFIG, DR_PPP_FAILED), dev(DEV_DISCONNECTED, DEV_FAILED), act(AC_DEACTIVATED, 1)},
         withE(kOpened, {{K::Failed, CS_ConnectDevice, ERR_PPP_LCP_TERMINATED}})},
        {"a repeated state is no new progress",
         {dev(DEV_PREPARE, DEV_DISCONNECTED), dev(DEV_PREPARE, DEV_PREPARE), dev(DEV_CONFIG, DEV_PREPARE)},
         kOpened},
    };
    // The whole vectors are compared, so a missing, extra or reordered event fails the case named
    // in the message.
    for (const auto& c : cases) EXPECT_EQ(replay(c.seq), c.want) << c.name;
}

// After a busy failure in config, the tracker has ended with ERR_LINE_BUSY. Step stays at
// CS_ConnectDevice, the step the failure happened in.
TEST(DialupNmTracker, StateAfterTheEnd) {
    DialTracker t;
    t.OnDevice(DEV_CONFIG, DEV_PREPARE, 0);
    t.OnDevice(DEV_FAILED, DEV_CONFIG, DR_MODEM_BUSY);
    EXPECT_TRUE(t.Ended());
    EXPECT_FALSE(t.Connected());
    EXPECT_EQ(t.Error(), ERR_LINE_BUSY);
    EXPECT_EQ(t.Step(), CS_ConnectDevice);
    // Nothing brings an ended dial back.
    EXPECT_TRUE(t.OnActive(AC_ACTIVATED, 0).empty());
    EXPECT_FALSE(t.Connected());
}

TEST(DialupNmTables, ReasonsAndBusErrorsBecomeDialupErrors) {
    const struct {
        std::uint32_t reason, error;
    } device[] = {{DR_MODEM_BUSY, ERR_LINE_BUSY},          {DR_MODEM_NO_DIAL_TONE, ERR_NO_ANSWER},
                  {DR_MODEM_DIAL_TIMEOUT, ERR_NO_ANSWER},  {DR_MODEM_NO_CARRIER, ERR_NO_CARRIER},
                  {DR_NO_SECRETS, ERR_AUTHENTICATION_FAILURE}, {DR_MODEM_NOT_FOUND, ERR_PORT_NOT_AVAILABLE},
                  {DR_PPP_FAILED, ERR_PPP_LCP_TERMINATED}, {DR_NONE, ERR_FROM_DEVICE},
                  {DR_MODEM_FAILED, ERR_FROM_DEVICE}};
    // Several reasons share one error: no dial tone and dial timeout both give ERR_NO_ANSWER.
    // DR_NONE and DR_MODEM_FAILED fall to the general ERR_FROM_DEVICE, as reason 29 does in the
    // tracker cases.
    for (const auto& d : device) EXPECT_EQ(ErrorForDeviceReason(d.reason), d.error) << d.reason;

    // D-Bus error names are matched as whole strings. ServiceUnknown and NoReply both mean the
    // service is unavailable, and an unmatched or empty name gives ERR_FROM_DEVICE.
    const struct {
        const char* name;
        std::uint32_t error;
    } bus[] = {{"org.freedesktop.NetworkManager.PermissionDenied", ERR_ACCESS_DENIED},
               {"org.freedesktop.DBus.Error.ServiceUnknown", ERR_SERVICE_UNAVAILABLE},
               {"org.freedesktop.DBus.Error.NoReply", ERR_SERVICE_UNAVAILABLE},
               {"org.freedesktop.NetworkManager.UnknownDevice", ERR_PORT_NOT_AVAILABLE},
               {"org.freedesktop.NetworkManager.Settings.InvalidConnection", ERR_CANNOT_FIND_ENTRY},
               {"org.freedesktop.NetworkManager.ConnectionAlreadyActive", ERR_PORT_ALREADY_OPEN},
               {"org.freedesktop.NetworkManager.Failed", ERR_FROM_DEVICE},
               {"", ERR_FROM_DEVICE}};
    for (const auto& b : bus) EXPECT_EQ(ErrorForDBusError(b.name), b.error) << b.name;

    // Every number the service gives out has a text for the window.
    for (std::uint32_t code : {ERR_LINE_BUSY, ERR_NO_ANSWER, ERR_NO_CARRIER, ERR_AUTHENTICATION_FAILURE, ERR_FROM_DEVICE,
                               ERR_ACCESS_DENIED, ERR_SERVICE_UNAVAILABLE, ERR_PPP_UNAVAILABLE, ERR_PPP_LCP_TERMINATED,
                               ERR_PORT_NOT_AVAILABLE, ERR_PORT_DISCONNECTED, ERR_PPP_TIMEOUT, ERR_INVALID_PARAMETER})
        EXPECT_NE(StandardErrorText(code), nullptr) << code;
}

// Read gives the bytes counted since the last Clear, or since the start. With no Clear, 1000 and
// 5000 read as they are. After a Clear at 1000/5000, an update to 1500/9000 reads 500/4000.
TEST(DialupCounters, SixtyFourBitCountersFromTheLastClear) {
    Counters c;
    c.Update(1000, 5000);
    EXPECT_EQ(c.Read().bytesSent, 1000u);
    EXPECT_EQ(c.Read().bytesReceived, 5000u);
    c.Clear();
    c.Update(1500, 9000);
    EXPECT_EQ(c.Read().bytesSent, 500u);
    EXPECT_EQ(c.Read().bytesReceived, 4000u);
    // Past 4 GiB the 32-bit counter wraps as a dial-up counter does.
    c.Update(1500 + (1ull << 32) + 7, 9000);
    EXPECT_EQ(c.Read().bytesSent, 507u);
    // The device was reset and counts from zero: so does the link.
    c.Update(40, 60);
    EXPECT_EQ(c.Read().bytesSent, 40u);
    EXPECT_EQ(c.Read().bytesReceived, 60u);
}

TEST(DialupNmSettings, APerUserGsmConnectionWithAnAgentOwnedPassword) {
    Entry e;
    e.phoneNumber = "*99***1#";
    e.apn = "internet.example";
    e.options = EO_RemoteDefaultGateway | EO_RequireCHAP | EO_SpecificNameServers;
    e.dns = 8 | 8 << 8 | 4 << 16 | 4u << 24;   // 8.8.4.4
    // GsmSettings(name, entry, user, owner) builds a map of setting groups. The uuid is derived
    // from the name and the owner together; changing either one changes it, as the two EXPECT_NE
    // lines check.
    const Settings s = GsmSettings("Home", e, "alice", QStringLiteral("ann"));
    const QVariantMap conn = s.value(QStringLiteral("connection"));
    EXPECT_EQ(conn.value(QStringLiteral("type")).toString(), QStringLiteral("gsm"));
    EXPECT_EQ(conn.value(QStringLiteral("id")).toString(), QStringLiteral("Home"));
    EXPECT_EQ(conn.value(QStringLiteral("permissions")).toStringList(), QStringList{QStringLiteral("user:ann:")});
    EXPECT_FALSE(conn.value(QStringLiteral("autoconnect")).toBool());
    EXPECT_EQ(conn.value(QStringLiteral("uuid")).toString(), ConnectionUuid("Home", QStringLiteral("ann")));
    EXPECT_NE(ConnectionUuid("Home", QStringLiteral("ann")), ConnectionUuid("Home", QStringLiteral("bob")));
    EXPECT_NE(ConnectionUuid("Home", QStringLiteral("ann")), ConnectionUuid("Work", QStringLiteral("ann")));

    const QVariantMap gsm = s.value(QStringLiteral("gsm"));
    EXPECT_EQ(gsm.value(QStringLiteral("apn")).toString(), QStringLiteral("internet.example"));
    EXPECT_EQ(gsm.value(QStringLiteral("number")).toString(), QStringLiteral("*99***1#"));
    EXPECT_EQ(gsm.value(QStringLiteral("username")).toString(), QStringLiteral("alice"));
    // The password is flagged as owned by a secret agent and has no key of its own, so the stored
    // connection never holds it.
    EXPECT_EQ(gsm.value(QStringLiteral("password-flags")).toUInt(), kSecretAgentOwned);
    EXPECT_FALSE(gsm.contains(QStringLiteral("password")));

    const QVariantMap ppp = s.value(QStringLiteral("ppp"));
    // With EO_RequireCHAP, PAP is refused and CHAP is not; the PAP entry below gives the reverse.
    EXPECT_TRUE(ppp.value(QStringLiteral("refuse-pap")).toBool());
    EXPECT_FALSE(ppp.value(QStringLiteral("refuse-chap")).toBool());
    const QVariantMap ipv4 = s.value(QStringLiteral("ipv4"));
    // EO_SpecificNameServers puts the entry's one dns value in a list and sets ignore-auto-dns.
    // Without that option, the ipv4 group has no dns key.
    EXPECT_EQ(ipv4.value(QStringLiteral("dns")).value<QList<uint>>(), QList<uint>{e.dns});
    EXPECT_TRUE(ipv4.value(QStringLiteral("ignore-auto-dns")).toBool());

    // PAP, automatic DNS and the network's own APN.
    e.options = EO_RemoteDefaultGateway | EO_RequirePAP;
    e.apn.clear();
    const Settings pap = GsmSettings("Home", e, "", QStringLiteral("ann"));
    // An empty APN leaves the apn key out of the gsm group instead of sending an empty string.
    EXPECT_FALSE(pap.value(QStringLiteral("gsm")).contains(QStringLiteral("apn")));
    EXPECT_FALSE(pap.value(QStringLiteral("ppp")).value(QStringLiteral("refuse-pap")).toBool());
    EXPECT_TRUE(pap.value(QStringLiteral("ppp")).value(QStringLiteral("refuse-chap")).toBool());
    EXPECT_FALSE(pap.value(QStringLiteral("ipv4")).contains(QStringLiteral("dns")));
}

TEST(DialupChoice, TheServiceFollowsTheCard) {
    // When the first argument is true, the choice is always Sim. Otherwise the second argument
    // picks Nm over Pppd.
    EXPECT_EQ(ChooseBackend(true, true), Backend::Sim);
    EXPECT_EQ(ChooseBackend(true, false), Backend::Sim);
    EXPECT_EQ(ChooseBackend(false, true), Backend::Nm);
    EXPECT_EQ(ChooseBackend(false, false), Backend::Pppd);
}

}  // namespace
