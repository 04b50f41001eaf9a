// The ModemManager backend's voice calls: one Call object per call, with
// ids 1..7 given as a network numbers its calls, the call list from them,
// call handling through Voice and Call methods, and the library's call
// messages (3028..3032) and call-coming callback from their state changes.
#include <QDBusObjectPath>
#include <algorithm>
#include <optional>
#include <cstring>
#include <vector>

#include "platform/codepage.h"
#include "velkdev/front/events.h"
#include "velkdev/mm/bus.h"
#include "velkdev/mm/client.h"
#include "velkdev/mm/families.h"
#include "velkdev/mm/mapping.h"
#include "velkdev/mm/modem.h"

namespace mm {
namespace {

// Call ids run from 1 to 7; freeId returns -1 once all seven are taken, and onAdded then leaves
// the call untracked.
constexpr int kMaxCalls = 7;
constexpr int kRingAgainMs = 4000;  // the call-coming callback repeats while it rings
// Library call messages; kDialResult carries wParam 1 when an outgoing call connects and 0 when it
// fails, the others carry 0.
constexpr UINT kDialResult = 3032, kReleased = 3028, kAllEnded = 3030, kStoppedRinging = 3031;

// One entry per ModemManager Call object; id stays fixed for the call's life, and state holds the
// kCall* values taken from the Call's State property.
struct CallEntry {
    QString path;
    int id;
    int state;
    bool incoming;
    bool multiparty;
    QString number;
    bool endedHere = false;  // released by the program: no message for it
};

// All access to calls goes under m, and pointers from byPath or findIf hold only while that lock
// is held and the vector is unchanged.
struct Calls {
    std::mutex m;
    std::vector<CallEntry> calls;
};
Calls& cs() {
    static Calls c;
    return c;
}

bool ringing(int state) { return state == kCallRingingIn || state == kCallWaiting; }
bool dialling(int state) { return state == kCallDialing || state == kCallRingingOut; }

// The caller must hold cs().m.
CallEntry* byPath(const QString& path) {
    for (CallEntry& c : cs().calls)
        if (c.path == path) return &c;
    return nullptr;
}

template <class Pred>
CallEntry* findIf(Pred pred) {
    for (CallEntry& c : cs().calls)
        if (pred(c)) return &c;
    return nullptr;
}

// Gives the lowest id not in use, e.g. with ids 1 and 3 taken it returns 2; the caller holds the
// lock through findIf.
int freeId() {
    for (int id = 1; id <= kMaxCalls; ++id)
        if (!findIf([&](const CallEntry& c) { return c.id == id; })) return id;
    return -1;
}

void post(UINT msg, WPARAM w) { velk::events().postMessage(0, msg, w, 0); }

QString modemPath() { return Read().modem.path; }

// Wraps the path as a D-Bus object path so Voice methods receive it as that type rather than as a
// string.
QVariant pathArg(const QString& path) { return QVariant::fromValue(QDBusObjectPath(path)); }

// The call-coming callback for the call at path, again while it rings.
void ring(const QString& path, bool again) {
    // Each run re-reads the entry under the lock, so the chain stops once the call is gone or no
    // longer rings; the number is copied out so the callback runs without the lock.
    auto task = [path] {
        std::string number;
        {
            std::lock_guard<std::mutex> g(cs().m);
            const CallEntry* c = byPath(path);
            if (!c || !ringing(c->state)) return;
            number = codepage::FromQString(c->number).toStdString();
        }
        // With no callback set this call is skipped, but the next ring is still scheduled.
        if (auto cb = velk::callbacks().callComing.load()) cb(number.c_str());
        ring(path, true);
    };
    // The first ring is posted at once, and each later one kRingAgainMs after the last.
    if (again) velk::events().postBackground(kRingAgainMs, task);
    else velk::events().post(0, task);
}

// --- client thread ----------------------------------------------------------------

void onAdded(const QString& path, bool) {
    // Properties are read before taking the lock, since the bus call can block; an empty map drops
    // the call.
    const QVariantMap p = GetAll(path, Iface("Call"));
    if (p.isEmpty()) return;
    bool rings = false;
    {
        std::lock_guard<std::mutex> g(cs().m);
        // Dial calls onAdded itself after CreateCall, and the added hook may report the same path,
        // so each path gets one entry.
        if (byPath(path)) return;
        const int id = freeId();
        if (id < 0) return;
        CallEntry c{path, id, p.value(QStringLiteral("State")).toInt(),
               p.value(QStringLiteral("Direction")).toInt() == kCallIncoming, p.value(QStringLiteral("Multiparty")).toBool(),
               p.value(QStringLiteral("Number")).toString()};
        // Only an incoming call already ringing starts the callback chain, posted once the lock is
        // released.
        rings = c.incoming && ringing(c.state);
        cs().calls.push_back(c);
    }
    if (rings) ring(path, false);
}

void onState(const QString& path, int oldState, int newState) {
    std::optional<std::pair<UINT, WPARAM>> message;
    bool rings = false;
    {
        std::lock_guard<std::mutex> g(cs().m);
        CallEntry* c = byPath(path);
        if (!c) return;
        c->state = newState;
        // A terminated call gets one message unless the program ended it: 3032 with 0 if it was
        // dialling, 3031 if it was ringing, else 3028.
        if (newState == kCallTerminated) {
            if (!c->endedHere) {
                if (dialling(oldState)) message = {kDialResult, 0};
                else if (ringing(oldState)) message = {kStoppedRinging, 0};
                else message = {kReleased, 0};
            }
            // c points into the vector, so its offset gives the erase position; c is invalid
            // afterwards.
            cs().calls.erase(cs().calls.begin() + (c - cs().calls.data()));
            // A single call left marked multiparty is no conference, so the mark is cleared; e.g.
            // a two-call conference where one ends.
            if (std::count_if(cs().calls.begin(), cs().calls.end(), [](const CallEntry& x) { return x.multiparty; }) == 1)
                for (CallEntry& x : cs().calls) x.multiparty = false;
        } else if (dialling(oldState) && newState == kCallActive && !c->incoming) {
            // An outgoing call reaching active straight from dialling reports success with wParam
            // 1.
            message = {kDialResult, 1};
        } else if (c->incoming && ringing(newState) && !ringing(oldState)) {
            // A call that starts ringing after being added in another state starts the callback
            // chain here.
            rings = true;
        }
    }
    // Messages and rings go out only after the lock is released; the terminated call's object is
    // then deleted on the modem.
    if (message) post(message->first, message->second);
    if (rings) ring(path, false);
    // An ended call is of no more use on the modem.
    if (newState == kCallTerminated) Call(modemPath(), Iface("Modem.Voice"), QStringLiteral("DeleteCall"), {pathArg(path)});
}

// Only Multiparty changes are tracked; other properties keep their values from when the call was
// added.
void onChanged(const QString& path, const QVariantMap& changed) {
    auto it = changed.find(QStringLiteral("Multiparty"));
    if (it == changed.end()) return;
    std::lock_guard<std::mutex> g(cs().m);
    if (CallEntry* c = byPath(path)) c->multiparty = it->toBool();
}

// Drops the entry without posting anything; a call that terminated was already erased in onState.
void onDeleted(const QString& path) {
    std::lock_guard<std::mutex> g(cs().m);
    auto& calls = cs().calls;
    calls.erase(std::remove_if(calls.begin(), calls.end(), [&](const CallEntry& c) { return c.path == path; }), calls.end());
}

// The card went (or the library stops): no call survives it.
void onGone() {
    bool had = false;
    {
        std::lock_guard<std::mutex> g(cs().m);
        had = !cs().calls.empty();
        cs().calls.clear();
    }
    // Message 3030 is posted only when some call was being tracked.
    if (had) post(kAllEnded, 0);
}

// Runs once during static initialization and installs the client-thread handlers on the voice
// hooks.
const bool kHooked = [] {
    Hooks& h = VoiceHooks();
    h.added = onAdded;
    h.callState = onState;
    h.changed = onChanged;
    h.deleted = onDeleted;
    h.modemGone = onGone;
    return true;
}();

// --- the voice family (interface thread) ---------------------------------------------

// Marks the calls pred picks as ended by the program and gives their paths.
template <class Pred>
QStringList endHere(Pred pred) {
    // Marking before hanging up makes the terminated state that follows post no message for these
    // calls.
    QStringList paths;
    std::lock_guard<std::mutex> g(cs().m);
    for (CallEntry& c : cs().calls)
        if (pred(c)) {
            c.endedHere = true;
            paths << c.path;
        }
    return paths;
}

VELK_RESULT hangup(const QStringList& paths) {
    // An empty list gives VELK_E_FAILED; otherwise every path is hung up and the last failing
    // result is kept, e.g. two paths where the second fails give its error.
    VELK_RESULT result = paths.isEmpty() ? VELK_E_FAILED : VELK_OK;
    for (const QString& p : paths)
        if (VELK_RESULT r = Call(p, Iface("Call"), QStringLiteral("Hangup")).result) result = r;
    return result;
}

VELK_RESULT voiceCall(const char* method) {
    return Call(modemPath(), Iface("Modem.Voice"), QString::fromLatin1(method)).result;
}

// Returns the first match's path or an empty string, copied so it stays usable after the lock is
// released.
template <class Pred>
QString pathWhere(Pred pred) {
    std::lock_guard<std::mutex> g(cs().m);
    const CallEntry* c = findIf(pred);
    return c ? c->path : QString();
}

class MmVoice final : public velk::VoiceFamily {
public:
    VELK_RESULT Dial(const char* number) override {
        if (!IsDialString(number)) return VELK_E_BAD_ARGUMENT;
        if (VELK_RESULT r = Require(Read(), Need::Online)) return r;
        if (!Read().modem.hasVoice) return VELK_E_UNSUPPORTED;
        // Only one outgoing or active call at a time: a second Dial is refused while any call is
        // dialling or active.
        if (!pathWhere([](const CallEntry& c) { return dialling(c.state) || c.state == kCallActive; }).isEmpty())
            return VELK_E_NOT_ALLOWED;
        const QString modem = modemPath();
        const QString n = QString::fromLatin1(number);
        // Setting up a call waits for the network: done on the client thread,
        // the outcome comes as message 3032.
        OnClientThread([modem, n] {
            const Reply created = Call(modem, Iface("Modem.Voice"), QStringLiteral("CreateCall"),
                                       {QVariantMap{{QStringLiteral("number"), n}}});
            // A failed CreateCall leaves nothing to track, so it reports failure with wParam 0.
            if (created.result) {
                post(kDialResult, 0);
                return;
            }
            const QString path = ToPath(created.first());
            // Tracking starts before Start returns, so the call has an id and appears in the list
            // while it dials.
            onAdded(path, true);
            // If Start fails, told is true when the program already ended the call, e.g. through
            // abortOutgoingCall; setting endedHere keeps a later terminated state from posting a
            // second 3032.
            if (Call(path, Iface("Call"), QStringLiteral("Start"), {}, kLongMs).result) {
                bool told = false;
                {
                    std::lock_guard<std::mutex> g(cs().m);
                    if (CallEntry* c = byPath(path)) {
                        told = c->endedHere;
                        c->endedHere = true;
                    }
                }
                if (!told) post(kDialResult, 0);
                Call(modem, Iface("Modem.Voice"), QStringLiteral("DeleteCall"), {pathArg(path)});
            }
        });
        // Returns as soon as the task is queued; the outcome arrives as message 3032.
        return VELK_OK;
    }

    // The call itself succeeds once a ringing incoming call exists; whether accepting worked is
    // reported only through outcome.
    VELK_RESULT Answer(std::uint8_t* outcome) override {
        if (VELK_RESULT r = Require(Read(), Need::Card)) return r;
        const QString path = pathWhere([](const CallEntry& c) { return c.incoming && ringing(c.state); });
        if (path.isEmpty()) return VELK_E_NOT_ALLOWED;
        const bool others = !pathWhere([](const CallEntry& c) { return c.state == kCallActive; }).isEmpty();
        // With a call going on, that one is held and the waiting one taken.
        const VELK_RESULT r = others ? voiceCall("HoldAndAccept") : Call(path, Iface("Call"), QStringLiteral("Accept")).result;
        *outcome = r == VELK_OK ? VELK_ANSWER_DONE : VELK_ANSWER_FAILED;
        return VELK_OK;
    }

    // Every call is marked first, so the terminations from HangupAll post no messages.
    VELK_RESULT Hangup() override {
        if (VELK_RESULT r = Require(Read(), Need::Card)) return r;
        endHere([](const CallEntry&) { return true; });
        return voiceCall("HangupAll");
    }

    VELK_RESULT SendCHLDCommand(std::int32_t code) override {
        if (VELK_RESULT r = Require(Read(), Need::Card)) return r;
        // Code 2x splits call x from a conference and 1x releases call x, e.g. 12 ends id 2; 20
        // and 10 give id 0, which matches no call and yields VELK_E_FAILED.
        if (code >= 20 && code <= 27) return onCall(code - 20, "LeaveMultiparty");
        if (code >= 10 && code <= 17) {
            const int id = code - 10;
            return hangup(endHere([id](const CallEntry& c) { return c.id == id; }));
        }
        switch (code) {
        // Ringing and waiting calls are rejected first; only when there are none are the held
        // calls released.
        case 0: {  // reject the waiting call, else release the held ones
            const QStringList waiting = endHere([](const CallEntry& c) { return ringing(c.state); });
            return hangup(waiting.isEmpty() ? endHere([](const CallEntry& c) { return c.state == kCallHeld; }) : waiting);
        }
        case 1:
            // Only the active calls are marked; the call accepted by HangupAndAccept keeps its
            // messages.
            endHere([](const CallEntry& c) { return c.state == kCallActive; });
            return voiceCall("HangupAndAccept");
        case 2: return voiceCall("HoldAndAccept");
        case 3: {
            // Only the first held call found is joined with the active one.
            const QString held = pathWhere([](const CallEntry& c) { return c.state == kCallHeld; });
            if (held.isEmpty()) return VELK_E_FAILED;
            return Call(held, Iface("Call"), QStringLiteral("JoinMultiparty")).result;
        }
        default: return VELK_E_FAILED;
        }
    }

    VELK_RESULT SendCLCCCmd(_VELK_CALL_LIST* list) override {
        if (VELK_RESULT r = Require(Read(), Need::Card)) return r;
        std::vector<CallEntry> calls;
        {
            std::lock_guard<std::mutex> g(cs().m);
            // The entries are copied under the lock, so the sorting and text conversion below run
            // without it.
            calls = cs().calls;
        }
        std::sort(calls.begin(), calls.end(), [](const CallEntry& a, const CallEntry& b) { return a.id < b.id; });
        for (const CallEntry& c : calls) {
            const int status = ListStatus(c.state);
            // Entries are appended after list->count as given; calls whose state has no list
            // status are skipped, and calls past VELK_CALL_LIST_MAX are dropped.
            if (status < 0 || list->count >= VELK_CALL_LIST_MAX) continue;
            _VELK_CALL_LIST_ENTRY& e = list->entries[list->count++];
            e.id = c.id;
            e.direction = c.incoming ? 1 : 0;
            e.status = status;
            e.multiparty = c.multiparty ? 1 : 0;
            codepage::CopyText(e.number, sizeof e.number, codepage::FromQString(c.number).constData());
        }
        return VELK_OK;
    }

    VELK_RESULT SetDTMF(char tone) override {
        if (VELK_RESULT r = Require(Read(), Need::Card)) return r;
        // Accepts only the sixteen DTMF characters and sends the tone on the first active call.
        if (tone == '\0' || !std::strchr("0123456789*#ABCD", tone)) return VELK_E_BAD_ARGUMENT;
        const QString path = pathWhere([](const CallEntry& c) { return c.state == kCallActive; });
        if (path.isEmpty()) return VELK_E_NOT_ALLOWED;
        return Call(path, Iface("Call"), QStringLiteral("SendDtmf"), {QString(QLatin1Char(tone))}).result;
    }

    // ModemManager has no audio levels or earphone detection.
    VELK_RESULT CheckEarPhone(std::uint8_t*) override { return unsupported(); }
    VELK_RESULT SetEarphoneVol(std::uint8_t) override { return unsupported(); }
    VELK_RESULT ReadEarPhoneVol(std::uint32_t*) override { return unsupported(); }
    VELK_RESULT SetMicrophoneVol(std::uint8_t) override { return unsupported(); }

private:
    // Before startup this gives VELK_E_NOT_STARTED rather than VELK_E_UNSUPPORTED.
    static VELK_RESULT unsupported() {
        if (VELK_RESULT r = Require(Read(), Need::Started)) return r;
        return VELK_E_UNSUPPORTED;
    }

    // Runs a Call method on the call with this id, or gives VELK_E_FAILED when no call has it.
    static VELK_RESULT onCall(int id, const char* method) {
        const QString path = pathWhere([id](const CallEntry& c) { return c.id == id; });
        if (path.isEmpty()) return VELK_E_FAILED;
        return Call(path, Iface("Call"), QString::fromLatin1(method)).result;
    }
};

}  // namespace

velk::VoiceFamily& voiceFamily() {
    static MmVoice f;
    return f;
}

bool abortOutgoingCall() {
    // Dialling calls are marked first so they post no 3032; true only when at least one was found
    // and every hangup succeeded.
    return hangup(endHere([](const CallEntry& c) { return dialling(c.state); })) == VELK_OK;
}

}  // namespace mm
