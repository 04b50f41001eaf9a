// The simulated card's voice side: a small network model of up to seven
// calls with the ids, states and conference flags a current-call list shows,
// answering the voice family and the control functions of control_voice.h.
// Events reach the program as the library's call messages (3028..3032) and
// the call-coming callback, from the library thread.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "velkdev/front/events.h"
#include "velkdev/sim/card_model.h"
#include "velkdev/sim/control_voice.h"
#include "velkdev/sim/families.h"

namespace sim {
namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// ringing() groups the values 4 and 5 and dialling() groups 2 and 3. SendCLCCCmd copies the value
// unchanged into each list entry's status.
enum Status : int { kActive = 0, kHeld = 1, kDialling = 2, kAlerting = 3, kIncoming = 4, kWaiting = 5 };
// Call ids run from 1 to 7. When all seven are taken, freeId returns -1, so Dial answers
// VELK_E_FULL and Ring returns false.
constexpr int kMaxCalls = 7;
constexpr int kConnectMs = 2500;   // dialling to the far end answering
constexpr int kRingMs = 300;       // network to the first RING
constexpr int kRingAgainMs = 4000; // RING repeats while unanswered

struct Call {
    int id;
    std::string number;
    int status;
    bool incoming;
    bool multiparty = false;
    // The serial is unique to each call attempt, even when the id is reused. Delayed tasks look
    // their call up by serial, so a call that later takes the same id is never touched by an older
    // timer.
    std::uint64_t serial;
};

// This is all of the simulated voice state. Every access is made under card().lock(), and
// endCallsWithCard resets it to these defaults on Started and Stopping.
struct Voice {
    std::vector<Call> calls;
    std::uint64_t serial = 0;
    std::deque<int> dialOutcomes;      // 1 connects, -1 never answers, other: 3032 value
    std::uint8_t answerOutcome = VELK_ANSWER_DONE;
    bool earphonePresent = true;
    int earLevel = 2;
    int micLevel = 2;
    std::string dtmf;
    std::vector<std::string> dialled;
};

// The function-local static gives one Voice for the whole program, built on first use.
Voice& v() {
    static Voice voice;
    return voice;
}

bool ringing(const Call& c) { return c.status == kIncoming || c.status == kWaiting; }
bool dialling(const Call& c) { return c.status == kDialling || c.status == kAlerting; }

Call* find(int id) {
    for (Call& c : v().calls)
        if (c.id == id) return &c;
    return nullptr;
}

template <class Pred>
Call* findIf(Pred pred) {
    for (Call& c : v().calls)
        if (pred(c)) return &c;
    return nullptr;
}

template <class Pred>
int countIf(Pred pred) {
    return static_cast<int>(std::count_if(v().calls.begin(), v().calls.end(), pred));
}

// The lowest id no call holds, as networks number calls.
int freeId() {
    // Scans upward from 1. Example: ids 1 and 3 in use give 2.
    for (int id = 1; id <= kMaxCalls; ++id)
        if (!find(id)) return id;
    return -1;
}

// A conference of one is no conference.
void tidyConference() {
    // Example: after one member of a two-way conference leaves, the one call still flagged is
    // cleared too.
    if (countIf([](const Call& c) { return c.multiparty; }) == 1)
        for (Call& c : v().calls) c.multiparty = false;
}

template <class Pred>
int removeIf(Pred pred) {
    auto& calls = v().calls;
    const auto before = calls.size();
    calls.erase(std::remove_if(calls.begin(), calls.end(), pred), calls.end());
    tidyConference();
    if (!findIf(dialling)) live().outgoing = false;
    return static_cast<int>(before - calls.size());
}

// Posts msg with wParam w and lParam 0 through the library's event queue.
void post(UINT msg, WPARAM w) { velk::events().postMessage(0, msg, w, 0); }

// The call-coming callback for the call with this serial, while it rings.
void ring(std::uint64_t serial, int delayMs, bool again) {
    // The number is copied while the lock is held, and the callback is called after the guard's
    // scope ends, so it runs without the card lock.
    auto task = [serial] {
        std::string number;
        {
            Guard g(card().lock());
            const Call* c = findIf([&](const Call& c) { return c.serial == serial; });
            // The chain of RINGs ends once the card has stopped, the call was removed, or it was
            // answered or otherwise left both ringing states.
            if (!live().started || !c || !ringing(*c)) return;
            number = c->number;
        }
        if (auto cb = velk::callbacks().callComing.load()) cb(number.c_str());
        // Reschedules itself every kRingAgainMs. Only the first RING goes through post; each
        // repeat uses postBackground.
        ring(serial, kRingAgainMs, true);
    };
    if (again) velk::events().postBackground(delayMs, task);
    else velk::events().post(delayMs, task);
}

bool isEmergency(const std::string& number) {
    const auto& list = scenario().emergency;
    // An exact string match against the scenario's list, with no normalising of the number.
    return std::find(list.begin(), list.end(), number) != list.end();
}

// The far end of the attempt with this serial answers or refuses.
void settleDial(std::uint64_t serial) {
    // Runs kConnectMs after Dial. The serial and status checks drop the outcome if the attempt was
    // already hung up, aborted or answered.
    velk::events().post(kConnectMs, [serial] {
        Guard g(card().lock());
        Call* c = findIf([&](const Call& c) { return c.serial == serial; });
        if (!live().started || !c || !dialling(*c)) return;
        // With an empty queue, every dial connects.
        int outcome = 1;
        if (!v().dialOutcomes.empty()) {
            outcome = v().dialOutcomes.front();
            v().dialOutcomes.pop_front();
        }
        // Outcome -1 leaves the call alerting with no message and no further timer. It stays there
        // until something removes it.
        if (outcome == -1) {
            c->status = kAlerting;
            return;
        }
        // Outcome 1 makes the call active. Any other value removes the call. Both post 3032 with
        // the outcome as wParam; for example, FailNextDial(1) queues 0, which removes the call and
        // posts 3032 with 0.
        if (outcome == 1) {
            c->status = kActive;
            live().outgoing = false;
        } else {
            removeIf([&](const Call& x) { return x.serial == serial; });
        }
        post(3032, static_cast<WPARAM>(outcome));
    });
}

// Started and Stopping reset the whole Voice, including queued outcomes, DTMF, dialled numbers and
// levels. Removed and Deregistered drop all calls and post 3030 only if there were any. Other
// events are ignored.
CardListener endCallsWithCard([](CardEvent e) {
    if (e == CardEvent::Started || e == CardEvent::Stopping) {
        v() = Voice{};
        return;
    }
    if (e != CardEvent::Removed && e != CardEvent::Deregistered) return;
    // The card or the network went away: no call survives it.
    if (!v().calls.empty()) {
        v().calls.clear();
        post(3030, 0);
    }
});

class SimVoice final : public velk::VoiceFamily {
public:
    // Returns VELK_OK as soon as the attempt is recorded. The network's answer arrives later
    // through settleDial.
    VELK_RESULT Dial(const char* number) override {
        Guard g(card().lock());
        const std::string n = number;
        // Emergency numbers reach the network without a SIM.
        const Need need = isEmergency(n) ? Need::Online : Need::Network;
        // Any nonzero requirement result is returned unchanged.
        if (VELK_RESULT r = card().require(need)) return r;
        // Held and ringing calls do not block a new dial. A call that is dialling, alerting or
        // active does.
        if (findIf(dialling) || findIf([](const Call& c) { return c.status == kActive; })) return VELK_E_NOT_ALLOWED;
        const int id = freeId();
        if (id < 0) return VELK_E_FULL;
        // The number is logged in dialled before the id check, so a dial refused for lack of ids
        // still appears there.
        v().dialled.push_back(n);
        const std::uint64_t serial = ++v().serial;
        v().calls.push_back({id, n, kDialling, false, false, serial});
        live().outgoing = true;
        settleDial(serial);
        return VELK_OK;
    }

    // answerOutcome applies to one answer only and falls back to VELK_ANSWER_DONE. REFUSED removes
    // the ringing call. DONE holds every active call and activates the ringing one. Any other
    // outcome changes no call but still returns VELK_OK.
    VELK_RESULT Answer(std::uint8_t* outcome) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Card)) return r;
        // Ring allows only one ringing call at a time, so this finds that call.
        Call* c = findIf(ringing);
        if (!c) return VELK_E_NOT_ALLOWED;
        *outcome = v().answerOutcome;
        v().answerOutcome = VELK_ANSWER_DONE;
        if (*outcome == VELK_ANSWER_REFUSED) {
            const std::uint64_t serial = c->serial;
            removeIf([&](const Call& x) { return x.serial == serial; });
        } else if (*outcome == VELK_ANSWER_DONE) {
            for (Call& o : v().calls)
                if (o.status == kActive) o.status = kHeld;
            c->status = kActive;
        }
        return VELK_OK;
    }

    VELK_RESULT Hangup() override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Card)) return r;
        // Removes every call, held and ringing ones included, and posts no message.
        removeIf([](const Call&) { return true; });
        return VELK_OK;
    }

    VELK_RESULT SendCHLDCommand(std::int32_t code) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Card)) return r;
        // Codes from 20 up take the id of a conference member to talk to privately, 10 to 19
        // release one call by id, and lower codes go to handle. Example: 12 releases call 2, and
        // 23 talks privately with call 3.
        const bool done = code >= 20 ? privateTalk(code - 20)
                          : code >= 10 ? removeIf([&](const Call& c) { return c.id == code - 10; }) > 0
                                       : handle(code);
        return done ? VELK_OK : VELK_E_FAILED;
    }

    VELK_RESULT SendCLCCCmd(_VELK_CALL_LIST* list) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Card)) return r;
        // Works on a copy sorted by id. Entries are appended after the caller's list->count, which
        // is not reset here, and copying stops at VELK_CALL_LIST_MAX.
        std::vector<Call> calls = v().calls;
        std::sort(calls.begin(), calls.end(), [](const Call& a, const Call& b) { return a.id < b.id; });
        for (const Call& c : calls) {
            if (list->count >= VELK_CALL_LIST_MAX) break;
            _VELK_CALL_LIST_ENTRY& e = list->entries[list->count++];
            e.id = c.id;
            e.direction = c.incoming ? 1 : 0;
            e.status = c.status;
            e.multiparty = c.multiparty ? 1 : 0;
            copyText(e.number, sizeof e.number, c.number);
        }
        return VELK_OK;
    }

    VELK_RESULT SetDTMF(char tone) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Card)) return r;
        // Tones are only accepted during an active call. They accumulate in dtmf until the next
        // reset.
        if (!findIf([](const Call& c) { return c.status == kActive; })) return VELK_E_NOT_ALLOWED;
        v().dtmf += tone;
        return VELK_OK;
    }

    VELK_RESULT CheckEarPhone(std::uint8_t* present) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Card)) return r;
        *present = v().earphonePresent ? 1 : 0;
        return VELK_OK;
    }

    VELK_RESULT SetEarphoneVol(std::uint8_t level) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Card)) return r;
        // Stored as given; ReadEarPhoneVol clamps to 0..5 only when indexing. Example: level 9
        // reads VELK_EARPHONE_RAW[5].
        v().earLevel = level;
        return VELK_OK;
    }

    VELK_RESULT ReadEarPhoneVol(std::uint32_t* raw) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Card)) return r;
        *raw = VELK_EARPHONE_RAW[std::clamp(v().earLevel, 0, 5)];
        return VELK_OK;
    }

    VELK_RESULT SetMicrophoneVol(std::uint8_t level) override {
        Guard g(card().lock());
        if (VELK_RESULT r = card().require(Need::Card)) return r;
        // Stored unchecked.
        v().micLevel = level;
        return VELK_OK;
    }

private:
    static bool handle(int code) {
        auto& calls = v().calls;
        // Taken before any change, so each case sees whether a call was ringing when the command
        // arrived.
        Call* waiting = findIf(ringing);
        switch (code) {
        case 0:  // reject the waiting call, else release the held ones
            if (waiting) return removeIf(ringing) > 0;
            return removeIf([](const Call& c) { return c.status == kHeld; }) > 0;
        case 1: {  // release the active calls and accept the other
            // Case 1 releases the active calls, then activates a ringing call if there is one,
            // else resumes all held calls. It succeeds if anything was released or resumed.
            const int gone = removeIf([](const Call& c) { return c.status == kActive; });
            if ((waiting = findIf(ringing))) {
                waiting->status = kActive;
                return true;
            }
            bool resumed = false;
            for (Call& c : calls)
                if (c.status == kHeld) c.status = kActive, resumed = true;
            return gone > 0 || resumed;
        }
        case 2: {  // hold the active calls and accept the other, or swap
            bool changed = false;
            // With a ringing call, the active calls are held and the ringing one becomes active.
            // Without one, active and held calls swap. Example: 1 active and 2 held become 1 held
            // and 2 active, since each call is visited once.
            for (Call& c : calls) {
                if (c.status == kActive) c.status = kHeld, changed = true;
                else if (c.status == kHeld && !waiting) c.status = kActive, changed = true;
            }
            if (waiting) waiting->status = kActive, changed = true;
            return changed;
        }
        case 3: {  // join the held calls to the conversation
            // Needs at least one active and one held call. Both groups become active conference
            // members, and ringing calls are left alone.
            const bool both = findIf([](const Call& c) { return c.status == kActive; }) &&
                              findIf([](const Call& c) { return c.status == kHeld; });
            if (!both) return false;
            for (Call& c : calls)
                if (c.status == kActive || c.status == kHeld) c.status = kActive, c.multiparty = true;
            return true;
        }
        default: return false;
        }
    }

    // Talk with one conference member; the rest of the conference is held.
    static bool privateTalk(int id) {
        // Only an active conference member qualifies. Example: in conference 1, 2, 3, talking to 2
        // holds 1 and 3, which stay flagged, and leaves 2 active alone.
        Call* x = find(id);
        if (!x || !x->multiparty || x->status != kActive) return false;
        for (Call& c : v().calls)
            if (c.status == kActive && c.id != id) c.status = kHeld;
        x->multiparty = false;
        tidyConference();
        return true;
    }
};

}  // namespace

velk::VoiceFamily& voiceFamily() {
    static SimVoice family;
    return family;
}

// Removes dialling and alerting calls and posts no message. Returns whether any were removed.
bool abortOutgoingCall() { return removeIf(dialling) > 0; }

}  // namespace sim

namespace velk_sim {
namespace {

using sim::Call;
using sim::Guard;
using sim::v;

// Runs change on the running card's voice side; false while stopped.
template <class Change>
bool onVoice(Change change) {
    Guard g(sim::card().lock());
    // While the card is stopped, change is not run and the result is false.
    if (!sim::live().started) return false;
    return change();
}

}  // namespace

bool Ring(const std::string& number) {
    return onVoice([&] {
        if (sim::card().require(sim::Need::Network)) return false;
        // The checks refuse the call without network, while another call rings, or when all ids
        // are taken.
        if (sim::findIf(sim::ringing) || sim::freeId() < 0) return false;
        const bool others = !v().calls.empty();
        const std::uint64_t serial = ++v().serial;
        // freeId gives the same id it gave in the check above, since nothing changed in between.
        // The call is waiting if any call exists, else incoming.
        v().calls.push_back({sim::freeId(), number, others ? sim::kWaiting : sim::kIncoming, true, false, serial});
        sim::ring(serial, sim::kRingMs, false);
        return true;
    });
}

bool Release(int id) {
    return onVoice([&] {
        // A negative id picks the first active call, or the only call when there is just one.
        Call* c = id >= 0 ? sim::find(id)
                          : sim::findIf([](const Call& c) { return c.status == sim::kActive; });
        if (!c && id < 0 && v().calls.size() == 1) c = &v().calls.front();
        if (!c) return false;
        const bool wasRinging = sim::ringing(*c);
        const bool wasDialling = sim::dialling(*c);
        const std::uint64_t serial = c->serial;
        sim::removeIf([&](const Call& x) { return x.serial == serial; });
        // The message depends on the call's former state: 3031 if it rang, 3032 with wParam 0 if
        // it was dialling, otherwise 3028.
        if (wasRinging) sim::post(3031, 0);
        else if (wasDialling) sim::post(3032, 0);
        else sim::post(3028, 0);
        return true;
    });
}

bool StopRinging() {
    return onVoice([] {
        // Removes the ringing call and posts 3031. Returns false if nothing rang.
        if (!sim::removeIf(sim::ringing)) return false;
        sim::post(3031, 0);
        return true;
    });
}

bool AnswerElsewhere() {
    return onVoice([] {
        // Acts like Answer with DONE but posts 3029.
        Call* c = sim::findIf(sim::ringing);
        if (!c) return false;
        for (Call& o : v().calls)
            if (o.status == sim::kActive) o.status = sim::kHeld;
        c->status = sim::kActive;
        sim::post(3029, 0);
        return true;
    });
}

bool ReleaseAll() {
    return onVoice([] {
        // Posts 3030 only when calls existed.
        if (v().calls.empty()) return false;
        sim::removeIf([](const Call&) { return true; });
        sim::post(3030, 0);
        return true;
    });
}

void FailNextDial(int result) {
    onVoice([&] {
        // A result of 1 is queued as 0, so it cannot connect. Outcomes are used by later dials in
        // order, and nothing is queued while the card is stopped.
        v().dialOutcomes.push_back(result == 1 ? 0 : result);
        return true;
    });
}

void HoldNextDial() {
    onVoice([] {
        v().dialOutcomes.push_back(-1);
        return true;
    });
}

void SetNextAnswerOutcome(std::uint8_t outcome) {
    onVoice([&] {
        // Used by the next Answer only.
        v().answerOutcome = outcome;
        return true;
    });
}

void SetEarphonePresent(bool present) {
    onVoice([&] {
        v().earphonePresent = present;
        return true;
    });
}

std::vector<SimCall> Calls() {
    std::vector<SimCall> out;
    // Copies under the lock. The list is empty while the card is stopped and comes back sorted by
    // id.
    onVoice([&] {
        for (const Call& c : v().calls) out.push_back({c.id, c.number, c.status, c.incoming, c.multiparty});
        return true;
    });
    std::sort(out.begin(), out.end(), [](const SimCall& a, const SimCall& b) { return a.id < b.id; });
    return out;
}

std::string DtmfSent() {
    // Readable while the card is stopped as well. After a Started or Stopping reset it returns the
    // defaults.
    Guard g(sim::card().lock());
    return v().dtmf;
}

std::vector<std::string> Dialled() {
    Guard g(sim::card().lock());
    return v().dialled;
}

int EarphoneLevel() {
    Guard g(sim::card().lock());
    return v().earLevel;
}

int MicrophoneLevel() {
    Guard g(sim::card().lock());
    return v().micLevel;
}

void SetEarphoneLevel(int level) {
    Guard g(sim::card().lock());
    // Clamped here, unlike SetEarphoneVol, which stores any level.
    v().earLevel = std::clamp(level, 0, 5);
}

}  // namespace velk_sim
