// The ModemManager backend's messages: the SIM and card stores as
// ModemManager lists them (Messaging.List, one Sms object per message),
// storing, deleting, sending, and the messages and reports that arrive.
//
// ModemManager joins the parts of a concatenated message into one object;
// a text longer than one record is cut into parts again, so a record index
// names an object and a part: index = object number * 8 + part.
#include <QDBusVariant>
#include <QDateTime>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/codepage.h"
#include "velkdev/front/events.h"
#include "velkdev/front/message_text.h"
#include "velkdev/mm/bus.h"
#include "velkdev/mm/client.h"
#include "velkdev/mm/families.h"
#include "velkdev/mm/mapping.h"
#include "velkdev/mm/modem.h"

namespace mm {
namespace {

using Record = _VELK_MESSAGE_RECORD;

constexpr std::size_t kPartsPerObject = 8;
constexpr std::size_t kPartBytes = sizeof(Record::body) - 1;

struct Sms {
    QString path;
    std::uint32_t number = 0;  // of the object path
    std::uint32_t state = 0, pduType = 0, storage = 0, reference = 0, delivery = 0;
    int smsClass = -1;
    QString party, text, smsc, timestamp, discharge;
    QByteArray data;
};

// A sent message that waits for its delivery report. ModemManager either
// writes the report into the sent object (DeliveryState) or, when it finds
// no object with the report's reference, makes a report object of its own.
struct Awaited {
    QString path;  // the sent object, kept until its report came
    std::uint32_t reference;
    QString number;
};

// Parts of a concatenated message given to Velk_SendMessage, gathered until
// the last one: ModemManager cuts the whole text into parts itself.
struct Outgoing {
    std::uint16_t reference = 0;
    std::uint8_t total = 0;
    QString recipient;
    std::map<std::uint8_t, QString> parts;
};

struct Store {
    std::mutex m;
    bool listed = false;
    std::map<std::uint32_t, Sms> objects;   // by object number
    std::set<std::uint32_t> read;           // received messages the program marked read
    std::set<std::uint32_t> gone;           // deleted: later parts of them are gone too
    std::vector<Record> walk[2];
    std::size_t walkPos[2] = {};
    std::vector<Awaited> awaited;
    Outgoing outgoing;
};
Store& st() {
    static Store s;
    return s;
}

std::uint32_t numberOf(const QString& path) { return path.section(QLatin1Char('/'), -1).toUInt(); }
QString pathOf(std::uint32_t number) { return kRoot + QStringLiteral("/SMS/") + QString::number(number); }

Sms smsOf(const QString& path, const QVariantMap& p) {
    Sms s;
    s.path = path;
    s.number = numberOf(path);
    s.state = p.value(QStringLiteral("State")).toUInt();
    s.pduType = p.value(QStringLiteral("PduType")).toUInt();
    s.storage = p.value(QStringLiteral("Storage")).toUInt();
    s.reference = p.value(QStringLiteral("MessageReference")).toUInt();
    s.delivery = p.value(QStringLiteral("DeliveryState")).toUInt();
    s.smsClass = p.value(QStringLiteral("Class"), -1).toInt();
    s.party = p.value(QStringLiteral("Number")).toString();
    s.text = p.value(QStringLiteral("Text")).toString();
    s.smsc = p.value(QStringLiteral("SMSC")).toString();
    s.timestamp = p.value(QStringLiteral("Timestamp")).toString();
    s.discharge = p.value(QStringLiteral("DischargeTimestamp")).toString();
    s.data = p.value(QStringLiteral("Data")).toByteArray();
    return s;
}

bool received(const Sms& s) { return s.pduType == kPduDeliver || s.state == kSmsReceived || s.state == kSmsReceiving; }
// Objects that are messages of a store: not reports, not ones only being sent.
bool stored(const Sms& s) { return s.pduType != kPduStatusReport && s.storage != kSmsUnknown; }

QByteArray bodyText(const Sms& s) {
    return codepage::FromQString(s.text.isEmpty() && !s.data.isEmpty() ? QString::fromLatin1(s.data) : s.text);
}

void putText(char* field, std::size_t size, const QString& text) {
    codepage::CopyText(field, size, codepage::FromQString(text).constData());
}

// The records of one object: one, or its parts when the text is longer.
std::vector<Record> recordsOf(const Sms& s, bool isRead) {
    const std::vector<QByteArray> bodies = SplitBody(bodyText(s), kPartBytes, kPartsPerObject);
    std::vector<Record> out;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        Record r{};
        r.index = static_cast<std::uint16_t>(s.number * kPartsPerObject + i);
        if (bodies.size() > 1) {
            r.concatenated = 1;
            r.reference = static_cast<std::uint16_t>(s.number);
            r.total = static_cast<std::uint8_t>(bodies.size());
            r.partNumber = static_cast<std::uint8_t>(i + 1);
        }
        const bool in = received(s);
        putText(in ? r.sender : r.recipient, sizeof r.sender, s.party);
        putText(r.serviceCentre, sizeof r.serviceCentre, s.smsc);
        TimeWords(s.timestamp, in ? r.receivedTime : r.sentTime);
        velk::SetTextBody(r, bodies[i].constData(), static_cast<std::size_t>(bodies[i].size()));
        r.status = in ? (isRead ? 1 : 2) : (s.state == kSmsSent ? 3 : 4);
        r.storage = StorageCode(s.storage);
        out.push_back(r);
    }
    return out;
}

// Reads the list again; objects already known are not asked again.
VELK_RESULT refresh() {
    const QString modem = Read().modem.path;
    const Reply r = Call(modem, Iface("Modem.Messaging"), QStringLiteral("List"));
    if (r.result) return r.result;
    const QStringList paths = ToPaths(r.first());
    QStringList unknown;
    {
        std::lock_guard<std::mutex> g(st().m);
        std::map<std::uint32_t, Sms> kept;
        for (const QString& p : paths) {
            auto it = st().objects.find(numberOf(p));
            if (it != st().objects.end()) kept[it->first] = it->second;
            else unknown << p;
        }
        st().objects = std::move(kept);
    }
    const std::vector<QVariantMap> props = GetAllMany(unknown, Iface("Sms"));
    std::lock_guard<std::mutex> g(st().m);
    for (int i = 0; i < unknown.size(); ++i) {
        if (props[static_cast<std::size_t>(i)].isEmpty()) continue;
        Sms s = smsOf(unknown[i], props[static_cast<std::size_t>(i)]);
        // What was on the card before the program looked counts as read.
        if (received(s)) st().read.insert(s.number);
        st().objects[s.number] = s;
    }
    st().listed = true;
    return VELK_OK;
}

VELK_RESULT ready(std::uint8_t storage) {
    if (storage > 1) return VELK_E_BAD_ARGUMENT;
    return Require(Read(), Need::SimStorage);
}

std::string nowText(const QString& timestamp) {
    QDateTime t = QDateTime::fromString(timestamp.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!t.isValid()) t = QDateTime::currentDateTime();
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// --- arrivals (client thread) ---------------------------------------------------

void deleteObject(const QString& path) {
    Call(Read().modem.path, Iface("Modem.Messaging"), QStringLiteral("Delete"), {QVariant::fromValue(QDBusObjectPath(path))});
}

// Tells a final delivery report once and takes the objects off the list.
void tellReport(const Awaited& sent, std::uint32_t delivery, const QString& when, const QString& reportPath) {
    const std::uint8_t status = ReportStatus(delivery);
    const std::string n = codepage::FromQString(sent.number).toStdString();
    const std::string t = nowText(when);
    velk::events().post(0, [status, n, t] {
        if (auto cb = velk::callbacks().smsSendReport.load()) cb(status, n.c_str(), t.c_str());
    });
    if (!reportPath.isEmpty()) deleteObject(reportPath);
    deleteObject(sent.path);
}

// Takes the awaited entry pick chooses; false when none.
template <class Pick>
bool takeAwaited(Pick pick, Awaited* out) {
    std::lock_guard<std::mutex> g(st().m);
    auto& a = st().awaited;
    auto it = std::find_if(a.begin(), a.end(), pick);
    if (it == a.end()) return false;
    *out = *it;
    a.erase(it);
    return true;
}

// A report object: matched to the message it reports on by reference,
// else by number (a concatenated message's report carries its last part's
// reference), told once.
void report(const Sms& s) {
    if (ReportStatus(s.delivery) == 2) return;  // the network still tries: a final report follows
    Awaited sent;
    if (!takeAwaited([&](const Awaited& w) { return w.reference == s.reference; }, &sent) &&
        !takeAwaited([&](const Awaited& w) { return w.number == s.party; }, &sent))
        return;
    tellReport(sent, s.delivery, s.discharge.isEmpty() ? s.timestamp : s.discharge, s.path);
}

// A message received whole: shown and deleted (class 0), or announced part by part.
void arrived(const Sms& s) {
    if (s.pduType == kPduStatusReport) {
        report(s);
        return;
    }
    if (s.smsClass == 0) {
        const std::string sender = codepage::FromQString(s.party).toStdString();
        const std::string text = bodyText(s).toStdString();
        velk::events().post(0, [sender, text] {
            if (auto cb = velk::callbacks().smsArriveClass0.load()) cb(sender.c_str(), text.c_str());
        });
        deleteObject(s.path);
        return;
    }
    std::vector<Record> records;
    {
        std::lock_guard<std::mutex> g(st().m);
        st().objects[s.number] = s;
        st().read.erase(s.number);
        records = recordsOf(s, false);
    }
    for (const Record& r : records) {
        const std::uint8_t storage = r.storage;
        const std::uint32_t index = r.index;
        velk::events().post(0, [storage, index] {
            if (auto cb = velk::callbacks().smsArriveNew.load()) cb(storage, index);
        });
    }
}

void onAdded(const QString& path, bool isNew) {
    // ModemManager reads the card's stores while it enables the modem and
    // announces each message found there as received: those are not arrivals.
    if (!isNew || Read().modem.state < kStateEnabled) {
        // Read from the card's storage as the modem came up: counts as read.
        std::lock_guard<std::mutex> g(st().m);
        st().read.insert(numberOf(path));
        return;
    }
    const QVariantMap p = GetAll(path, Iface("Sms"));
    if (p.isEmpty()) return;
    const Sms s = smsOf(path, p);
    if (s.state == kSmsReceiving) {
        // The rest of its parts are still to come: told when complete.
        std::lock_guard<std::mutex> g(st().m);
        st().objects[s.number] = s;
        return;
    }
    arrived(s);
}

void onChanged(const QString& path, const QVariantMap& changed) {
    auto report = changed.find(QStringLiteral("DeliveryState"));
    if (report != changed.end() && ReportStatus(report->toUInt()) != 2) {
        Awaited sent;
        if (takeAwaited([&](const Awaited& w) { return w.path == path; }, &sent))
            tellReport(sent, report->toUInt(), changed.value(QStringLiteral("DischargeTimestamp")).toString(), QString());
        return;
    }
    auto it = changed.find(QStringLiteral("State"));
    if (it == changed.end() || it->toUInt() != kSmsReceived) return;
    {
        std::lock_guard<std::mutex> g(st().m);
        auto o = st().objects.find(numberOf(path));
        if (o == st().objects.end() || o->second.state != kSmsReceiving) return;
    }
    const QVariantMap p = GetAll(path, Iface("Sms"));
    if (!p.isEmpty()) arrived(smsOf(path, p));
}

void onDeleted(const QString& path) {
    std::lock_guard<std::mutex> g(st().m);
    st().objects.erase(numberOf(path));
}

void forget() {
    std::lock_guard<std::mutex> g(st().m);
    Store& s = st();
    s.listed = false;
    s.objects.clear();
    s.read.clear();
    s.gone.clear();
    for (auto& w : s.walk) w.clear();
    s.awaited.clear();
    s.outgoing = Outgoing{};
}

const bool kHooked = [] {
    Hooks& h = MessageHooks();
    h.added = onAdded;
    h.changed = onChanged;
    h.deleted = onDeleted;
    h.modemGone = forget;
    h.modemCame = forget;
    return true;
}();

// The text of a record as the program gives it: septets or code-page text.
QString textOf(const Record& r) {
    if (r.coding == VELK_CODING_GSM)
        return codepage::ToQString(velk::SeptetsToText(r.body, std::min<std::size_t>(r.bodyLength, sizeof r.body)));
    return codepage::ToQString(velk::StoredText(r));
}

// Creates an object for number and text; its path, or empty with *result set.
QString create(const QString& number, const QString& text, bool wantReport, VELK_RESULT* result) {
    QVariantMap props{{QStringLiteral("number"), number}, {QStringLiteral("text"), text}};
    if (wantReport) props.insert(QStringLiteral("delivery-report-request"), true);
    const Reply r = Call(Read().modem.path, Iface("Modem.Messaging"), QStringLiteral("Create"), {props});
    *result = r.result;
    return r.result ? QString() : ToPath(r.first());
}

class MmMessages final : public velk::MessageFamily {
public:
    VELK_RESULT LoadMessages(std::uint8_t storage) override {
        if (VELK_RESULT r = ready(storage)) return r;
        return refresh();
    }

    VELK_RESULT GetFirstMessage(Record* record) override {
        const std::uint8_t storage = record->storage;
        if (VELK_RESULT r = ready(storage)) return r;
        bool listed;
        {
            std::lock_guard<std::mutex> g(st().m);
            listed = st().listed;
        }
        if (!listed)
            if (VELK_RESULT r = refresh()) return r;
        std::lock_guard<std::mutex> g(st().m);
        auto& walk = st().walk[storage];
        walk.clear();
        st().walkPos[storage] = 0;
        for (const auto& [number, s] : st().objects) {
            if (!stored(s) || StorageCode(s.storage) != storage) continue;
            for (const Record& r : recordsOf(s, st().read.count(number) > 0)) walk.push_back(r);
        }
        return next(storage, record);
    }

    VELK_RESULT GetNextMessage(Record* record) override {
        const std::uint8_t storage = record->storage;
        if (VELK_RESULT r = ready(storage)) return r;
        std::lock_guard<std::mutex> g(st().m);
        return next(storage, record);
    }

    VELK_RESULT GetMessage(std::uint32_t index, Record* record) override {
        const std::uint8_t storage = record->storage;
        if (VELK_RESULT r = ready(storage)) return r;
        const std::uint32_t number = index / kPartsPerObject, part = index % kPartsPerObject;
        std::lock_guard<std::mutex> g(st().m);
        auto it = st().objects.find(number);
        if (it == st().objects.end() || !stored(it->second) || StorageCode(it->second.storage) != storage)
            return VELK_E_NO_ENTRY;
        const std::vector<Record> records = recordsOf(it->second, st().read.count(number) > 0);
        if (part >= records.size()) return VELK_E_NO_ENTRY;
        *record = records[part];
        return VELK_OK;
    }

    VELK_RESULT SaveMessage(Record* record) override {
        const std::uint8_t storage = record->storage;
        if (VELK_RESULT r = ready(storage)) return r;
        const bool in = record->status == 1 || record->status == 2;
        record->recipient[sizeof record->recipient - 1] = '\0';
        record->sender[sizeof record->sender - 1] = '\0';
        const QString number = codepage::ToQString(in ? record->sender : record->recipient);
        VELK_RESULT result = VELK_OK;
        const QString path = create(number, textOf(*record), false, &result);
        if (result) return result;
        const Reply r = Call(path, Iface("Sms"), QStringLiteral("Store"), {SmsStorageOf(storage)});
        if (r.result) {
            deleteObject(path);
            return r.result;
        }
        const QVariantMap p = GetAll(path, Iface("Sms"));
        std::lock_guard<std::mutex> g(st().m);
        Sms s = smsOf(path, p);
        if (p.isEmpty()) s.storage = SmsStorageOf(storage);
        st().objects[s.number] = s;
        record->index = static_cast<std::uint16_t>(s.number * kPartsPerObject);
        return VELK_OK;
    }

    VELK_RESULT DeleteMessage(std::uint16_t index, std::uint8_t storage) override {
        if (VELK_RESULT r = ready(storage)) return r;
        const std::uint32_t number = index / kPartsPerObject;
        {
            std::lock_guard<std::mutex> g(st().m);
            // One part of an object deleted before: the object and its other parts are gone.
            if (st().gone.count(number)) return VELK_OK;
            auto it = st().objects.find(number);
            if (it == st().objects.end() || StorageCode(it->second.storage) != storage) return VELK_E_NO_ENTRY;
        }
        const Reply r = Call(Read().modem.path, Iface("Modem.Messaging"), QStringLiteral("Delete"),
                             {QVariant::fromValue(QDBusObjectPath(pathOf(number)))});
        if (r.result) return r.result;
        std::lock_guard<std::mutex> g(st().m);
        st().objects.erase(number);
        st().gone.insert(number);
        return VELK_OK;
    }

    VELK_RESULT SetMessageStatus(std::uint16_t index, std::uint8_t isRead, std::uint8_t storage) override {
        if (VELK_RESULT r = ready(storage)) return r;
        const std::uint32_t number = index / kPartsPerObject;
        std::lock_guard<std::mutex> g(st().m);
        auto it = st().objects.find(number);
        if (it == st().objects.end()) return VELK_E_NO_ENTRY;
        if (!received(it->second)) return VELK_E_NOT_ALLOWED;  // only received messages are read or unread
        // ModemManager keeps no read mark: the program's is kept here.
        if (isRead) st().read.insert(number);
        else st().read.erase(number);
        return VELK_OK;
    }

    VELK_RESULT InitSmsSet() override { return Require(Read(), Need::Sim); }
    VELK_RESULT GetSmsCenter(char*) override { return unsupported(); }
    VELK_RESULT SetSmsCenter(const char*) override { return unsupported(); }

    VELK_RESULT GetSmsSaveLocation(std::uint32_t* location) override {
        if (VELK_RESULT r = Require(Read(), Need::Sim)) return r;
        const std::uint32_t storage = Read().modem.defaultStorage;
        *location = storage == kSmsSm ? 1 : storage == kSmsMe || storage == kSmsMt ? 2 : 0;
        return VELK_OK;
    }

    // ModemManager chooses where arriving messages go; it cannot be set.
    VELK_RESULT SetSmsSaveLocation(std::uint32_t) override { return unsupported(); }

private:
    static VELK_RESULT unsupported() {
        if (VELK_RESULT r = Require(Read(), Need::Started)) return r;
        return VELK_E_UNSUPPORTED;
    }

    static VELK_RESULT next(std::uint8_t storage, Record* out) {
        auto& walk = st().walk[storage];
        std::size_t& pos = st().walkPos[storage];
        if (pos >= walk.size()) return VELK_E_NO_ENTRY;
        *out = walk[pos++];
        return VELK_OK;
    }
};

class MmSending final : public velk::SendFamily {
public:
    VELK_RESULT SendMessage(Record* record) override {
        if (VELK_RESULT r = Require(Read(), Need::Network)) return r;
        record->recipient[sizeof record->recipient - 1] = '\0';
        const QString number = codepage::ToQString(record->recipient);
        if (number.isEmpty()) return VELK_E_BAD_ARGUMENT;
        QString text = textOf(*record);
        if (record->concatenated && record->total > 1) {
            std::lock_guard<std::mutex> g(st().m);
            Outgoing& o = st().outgoing;
            if (o.reference != record->reference || o.total != record->total || o.recipient != number)
                o = Outgoing{record->reference, record->total, number, {}};
            o.parts[record->partNumber] = text;
            // Parts before the last are gathered; the last one sends them all.
            if (record->partNumber < record->total) return VELK_OK;
            text.clear();
            for (const auto& [part, t] : o.parts) text += t;
            o = Outgoing{};
        }
        const bool wantReport = Read().local.statusReport == 1;
        VELK_RESULT result = VELK_OK;
        const QString path = create(number, text, wantReport, &result);
        if (result) return result;
        // Awaited before it goes: the report may come with the answer to the sending.
        if (wantReport) {
            std::lock_guard<std::mutex> g(st().m);
            st().awaited.push_back({path, 0, number});
        }
        const Reply sent = Call(path, Iface("Sms"), QStringLiteral("Send"), {}, kLongMs);
        bool waiting = false;
        if (wantReport) {
            const Reply ref = sent.result ? Reply{} : Get(path, Iface("Sms"), QStringLiteral("MessageReference"));
            std::lock_guard<std::mutex> g(st().m);
            for (auto it = st().awaited.begin(); it != st().awaited.end(); ++it) {
                if (it->path != path) continue;
                waiting = sent.result == VELK_OK;
                if (waiting) it->reference = ref.first().toUInt();
                else st().awaited.erase(it);
                break;
            }
        }
        // A sent message is kept by the program, not on the card; one that
        // waits for its report goes when the report came.
        if (!waiting) deleteObject(path);
        return sent.result;
    }
};

}  // namespace

velk::MessageFamily& messageFamily() {
    static MmMessages f;
    return f;
}

velk::SendFamily& sendFamily() {
    static MmSending f;
    return f;
}

}  // namespace mm
