// The real ModemManager drives our AT card simulator: the modem appears with
// the card's identity, registers and reads its signal; the SIM PIN unlocks;
// messages list, send and report; USSD and a call go through. Assertions
// read the card's own state through its control channel.
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <gtest/gtest.h>

#include <map>

#include "tests/fixture/mm_session.h"
#include "velkdev/pdu/sms_pdu.h"

namespace {

const QString kModem = QStringLiteral("org.freedesktop.ModemManager1.Modem");
const QString k3gpp = QStringLiteral("org.freedesktop.ModemManager1.Modem.Modem3gpp");
const QString kMessaging = QStringLiteral("org.freedesktop.ModemManager1.Modem.Messaging");
const QString kSms = QStringLiteral("org.freedesktop.ModemManager1.Sms");
const QString kSim = QStringLiteral("org.freedesktop.ModemManager1.Sim");
const QString kUssd = QStringLiteral("org.freedesktop.ModemManager1.Modem.Modem3gpp.Ussd");
const QString kVoice = QStringLiteral("org.freedesktop.ModemManager1.Modem.Voice");
const QString kCall = QStringLiteral("org.freedesktop.ModemManager1.Call");
// Values of ModemManager enums, compared as plain ints after toInt(): kLockSimPin is what
// UnlockRequired reports for a SIM PIN lock, kPduStatusReport is the PduType of a delivery report,
// and kCallActive is the call State once the call is up.
constexpr int kLockSimPin = 2;      // MMModemLock
constexpr int kPduStatusReport = 3; // MMSmsPduType
constexpr int kCallActive = 4;      // MMCallState

class MmAtsim : public ::testing::Test {
protected:
    // When no shared session can be had, the reason comes back in why and the test is skipped
    // rather than failed, so every test body may assume mm is set.
    void SetUp() override {
        QString why;
        mm = MmSession::Shared(&why);
        if (!mm) GTEST_SKIP() << why.toStdString();
    }
    // A fresh card, enabled and registered.
    MmSession::Modem registeredModem(const QStringList& args = {}) {
        // On failure this records a non-fatal failure and returns a default Modem whose path is
        // empty; each caller asserts that m.path is not empty before going on.
        QString error;
        auto modem = mm->AddModem(args, &error);
        EXPECT_TRUE(modem) << error.toStdString();
        if (!modem) return {};
        enable(*modem);
        return *modem;
    }
    void enable(const MmSession::Modem& m) {
        // Enable takes one boolean; the wait uses >= so it relies on MmSession's states being
        // ordered, with later stages also counting as registered.
        const QDBusMessage r = mm->Call(m.path, kModem, QStringLiteral("Enable"), {true});
        EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
        EXPECT_TRUE(MmSession::WaitFor([&] { return mm->State(m.path) >= MmSession::kRegistered; }));
    }
    QList<QDBusObjectPath> messages(const MmSession::Modem& m) {
        const QVariant v = mm->Property(m.path, kMessaging, QStringLiteral("Messages"));
        return qdbus_cast<QList<QDBusObjectPath>>(v);
    }
    // The card's "key=value ..." state reading.
    int cardValue(const MmSession::Modem& m, const QString& key) {
        // The reply is split on spaces and the key is matched together with its '=', so a key
        // cannot match a longer name that starts with it; for the reply "OK pin-left=2", the key
        // "pin-left" gives 2. A key that is not found gives -1 after a failure is recorded.
        const QString reply = mm->Control(m, QStringLiteral("state"));
        for (const QString& item : reply.split(QLatin1Char(' ')))
            if (item.startsWith(key + QLatin1Char('='))) return item.mid(key.size() + 1).toInt();
        ADD_FAILURE() << "no " << key.toStdString() << " in " << reply.toStdString();
        return -1;
    }
    // Set in SetUp; it is null only in a test that was skipped.
    MmSession* mm = nullptr;
};

TEST_F(MmAtsim, ModemShowsIdentityOperatorAndSignal) {
    const auto m = registeredModem();
    ASSERT_FALSE(m.path.isEmpty());
    EXPECT_EQ(mm->Property(m.path, kModem, QStringLiteral("Manufacturer")).toString(), QStringLiteral("Linkora"));
    EXPECT_EQ(mm->Property(m.path, kModem, QStringLiteral("EquipmentIdentifier")).toString(),
              QStringLiteral("357391001234561"));
    EXPECT_EQ(mm->Property(m.path, k3gpp, QStringLiteral("OperatorCode")).toString(), QStringLiteral("00101"));
    // OperatorCode is read once, but OperatorName is polled until it shows the card's name.
    EXPECT_TRUE(MmSession::WaitFor([&] {
        return mm->Property(m.path, k3gpp, QStringLiteral("OperatorName")).toString() == QStringLiteral("Linkora Mobile");
    }));
    // Signal 20 of 31 on the card; ModemManager shows it as a percentage.
    ASSERT_EQ(mm->Control(m, QStringLiteral("signal 20")).left(2), QStringLiteral("OK"));
    // The card's 20 of 31 is about 64.5 percent, so the window from 50 to 80 accepts the value
    // without depending on how ModemManager rounds it. SignalQuality is a structure of a
    // percentage and a recent flag, read in that order.
    EXPECT_TRUE(MmSession::WaitFor([&] {
        const QDBusArgument arg = mm->Property(m.path, kModem, QStringLiteral("SignalQuality")).value<QDBusArgument>();
        uint percent = 0;
        bool recent = false;
        arg.beginStructure();
        arg >> percent >> recent;
        arg.endStructure();
        return percent > 50 && percent < 80;
    }));
}

TEST_F(MmAtsim, SimPinUnlocksAndWrongPinsCount) {
    QString error;
    // Starting the card with --pin makes it come up locked, so this test uses AddModem directly
    // instead of registeredModem, which would try to enable it.
    const auto m = mm->AddModem({QStringLiteral("--pin"), QStringLiteral("4321")}, &error);
    ASSERT_TRUE(m) << error.toStdString();
    ASSERT_TRUE(MmSession::WaitFor([&] { return mm->State(m->path) == MmSession::kLocked; }));
    EXPECT_EQ(mm->Property(m->path, kModem, QStringLiteral("UnlockRequired")).toInt(), kLockSimPin);
    const QString sim = mm->Property(m->path, kModem, QStringLiteral("Sim")).value<QDBusObjectPath>().path();
    ASSERT_FALSE(sim.isEmpty());

    const QDBusMessage wrong = mm->Call(sim, kSim, QStringLiteral("SendPin"), {QStringLiteral("0000")});
    EXPECT_EQ(wrong.type(), QDBusMessage::ErrorMessage);
    // The wrong PIN costs one try, bringing the count down from 3 to 2. The correct PIN below
    // brings it back to 3.
    EXPECT_EQ(cardValue(*m, QStringLiteral("pin-left")), 2);

    const QDBusMessage right = mm->Call(sim, kSim, QStringLiteral("SendPin"), {QStringLiteral("4321")});
    EXPECT_EQ(right.type(), QDBusMessage::ReplyMessage) << right.errorMessage().toStdString();
    EXPECT_EQ(cardValue(*m, QStringLiteral("pin-left")), 3);
    // Unlocking does not enable the modem, so the state only has to reach at least kDisabled, not
    // kRegistered.
    EXPECT_TRUE(MmSession::WaitFor([&] { return mm->State(m->path) >= MmSession::kDisabled; }));
}

TEST_F(MmAtsim, MessagesListSendAndReport) {
    const auto m = registeredModem();
    ASSERT_FALSE(m.path.isEmpty());
    // Wait until the SIM store has loaded, then a message arrives.
    ASSERT_TRUE(MmSession::WaitFor([&] {
        // The deliver command is sent again on every poll until the card answers OK. Expecting
        // exactly one message afterwards means the refused attempts delivered nothing.
        return mm->Control(m, QStringLiteral("deliver +8613900000009 \"Hello from the network\"")).startsWith("OK");
    }));
    // A size of exactly 1 holds only because registeredModem gives a fresh card whose store starts
    // empty.
    ASSERT_TRUE(MmSession::WaitFor([&] { return messages(m).size() == 1; }));
    const QString received = messages(m).first().path();
    EXPECT_TRUE(MmSession::WaitFor([&] {
        return mm->Property(received, kSms, QStringLiteral("Text")).toString() == QStringLiteral("Hello from the network");
    }));
    EXPECT_EQ(mm->Property(received, kSms, QStringLiteral("Number")).toString(), QStringLiteral("+8613900000009"));

    // The delivery-report request is checked twice below: as the SUBMIT's status-report flag, and
    // by the report that arrives afterwards.
    const QVariantMap props{{QStringLiteral("number"), QStringLiteral("+8613900000001")},
                            {QStringLiteral("text"), QStringLiteral("你好, Linkora")},
                            {QStringLiteral("delivery-report-request"), true}};
    const QDBusMessage created = mm->Call(m.path, kMessaging, QStringLiteral("Create"), {props});
    ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorMessage().toStdString();
    const QString sent = created.arguments().first().value<QDBusObjectPath>().path();
    const QDBusMessage send = mm->Call(sent, kSms, QStringLiteral("Send"));
    ASSERT_EQ(send.type(), QDBusMessage::ReplyMessage) << send.errorMessage().toStdString();

    // The network took one SUBMIT; it decodes to what was sent.
    const QString pdus = mm->Control(m, QStringLiteral("pdus"));
    ASSERT_TRUE(pdus.startsWith(QStringLiteral("OK "))) << pdus.toStdString();
    const pdu::Decoded d = pdu::Decode(*pdu::FromHex(pdus.mid(3).toStdString()), pdu::Direction::ToNetwork);
    ASSERT_TRUE(d.message) << d.error;
    const auto& submit = std::get<pdu::Submit>(*d.message);
    EXPECT_EQ(submit.destination.number, "+8613900000001");
    EXPECT_EQ(submit.userData.text, u"你好, Linkora");
    EXPECT_TRUE(submit.statusReportRequest);

    // The delivery report comes as its own message, with the sent one's reference.
    const uint reference = mm->Property(sent, kSms, QStringLiteral("MessageReference")).toUInt();
    EXPECT_TRUE(MmSession::WaitFor([&] {
        for (const QDBusObjectPath& p : messages(m)) {
            if (mm->Property(p.path(), kSms, QStringLiteral("PduType")).toInt() == kPduStatusReport &&
                mm->Property(p.path(), kSms, QStringLiteral("MessageReference")).toUInt() == reference)
                return true;
        }
        return false;
    }));
}

TEST_F(MmAtsim, UssdAndCallGoThrough) {
    const auto m = registeredModem();
    ASSERT_FALSE(m.path.isEmpty());
    // Initiate returns the network's answer as its first argument, and it is compared with the
    // card's fixed balance text.
    const QDBusMessage ussd = mm->Call(m.path, kUssd, QStringLiteral("Initiate"), {QStringLiteral("*100#")});
    ASSERT_EQ(ussd.type(), QDBusMessage::ReplyMessage) << ussd.errorMessage().toStdString();
    EXPECT_EQ(ussd.arguments().first().toString(), QStringLiteral("Your balance is 12.50 EUR, valid until 31.12.2026."));

    const QDBusMessage created =
        mm->Call(m.path, kVoice, QStringLiteral("CreateCall"), {QVariantMap{{QStringLiteral("number"), QStringLiteral("+8613900000002")}}});
    ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorMessage().toStdString();
    const QString call = created.arguments().first().value<QDBusObjectPath>().path();
    const QDBusMessage start = mm->Call(call, kCall, QStringLiteral("Start"));
    ASSERT_EQ(start.type(), QDBusMessage::ReplyMessage) << start.errorMessage().toStdString();
    EXPECT_TRUE(MmSession::WaitFor([&] { return mm->Property(call, kCall, QStringLiteral("State")).toInt() == kCallActive; }));
    // The card's dialled reply repeats the number it was asked to call, after "OK ".
    EXPECT_EQ(mm->Control(m, QStringLiteral("dialled")), QStringLiteral("OK +8613900000002"));
    EXPECT_EQ(mm->Call(call, kCall, QStringLiteral("Hangup")).type(), QDBusMessage::ReplyMessage);
    // A bare "OK" from the calls command means the card holds no call after the hangup.
    EXPECT_TRUE(MmSession::WaitFor([&] { return mm->Control(m, QStringLiteral("calls")) == QStringLiteral("OK"); }));
}

TEST_F(MmAtsim, OperatorScanAndChoice) {
    const auto m = registeredModem();
    ASSERT_FALSE(m.path.isEmpty());
    // This call is given a timeout of 120000 milliseconds, two minutes.
    const QDBusMessage scan = mm->Call(m.path, k3gpp, QStringLiteral("Scan"), {}, 120000);
    ASSERT_EQ(scan.type(), QDBusMessage::ReplyMessage) << scan.errorMessage().toStdString();
    // Codes missing from the scan read as 0 through operator[], so each expectation below fails if
    // its network was not listed.
    std::map<QString, uint> status;  // operator code -> MMModem3gppNetworkAvailability
    const QDBusArgument arg = scan.arguments().first().value<QDBusArgument>();
    // The first argument is an array of dictionaries, one per network, each read with its
    // operator-code and status entries.
    arg.beginArray();
    while (!arg.atEnd()) {
        QVariantMap network;
        arg >> network;
        status[network.value(QStringLiteral("operator-code")).toString()] =
            network.value(QStringLiteral("status")).toUInt();
    }
    arg.endArray();
    EXPECT_EQ(status[QStringLiteral("00101")], 2u);  // current
    EXPECT_EQ(status[QStringLiteral("00102")], 1u);  // available
    EXPECT_EQ(status[QStringLiteral("00104")], 3u);  // forbidden

    const QDBusMessage chosen = mm->Call(m.path, k3gpp, QStringLiteral("Register"), {QStringLiteral("00102")});
    EXPECT_EQ(chosen.type(), QDBusMessage::ReplyMessage) << chosen.errorMessage().toStdString();
    EXPECT_TRUE(MmSession::WaitFor([&] {
        return mm->Property(m.path, k3gpp, QStringLiteral("OperatorCode")).toString() == QStringLiteral("00102");
    }));
    // 00104 was listed as forbidden, so asking to register on it must be refused.
    const QDBusMessage barred = mm->Call(m.path, k3gpp, QStringLiteral("Register"), {QStringLiteral("00104")});
    EXPECT_EQ(barred.type(), QDBusMessage::ErrorMessage);
}

}  // namespace
