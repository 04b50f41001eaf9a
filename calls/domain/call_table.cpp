/*
 * Holds the call window's model: up to three call slots, the roles (active, held, ringing,
 * conference members) that index them, and fixed tables saying where each state goes. A network
 * event becomes a next state through Next over one of the kOn tables. A call-handling code goes
 * through FindChld, which picks a row by state, code and the role of the named call, and then
 * through ApplyChld, which releases slots and moves roles but never sets the state itself. Every
 * Release hands the finished call to the recorder before wiping the slot. Choosers list, per state
 * and button, the actions offered, and ActionCode turns one of them into the code to send.
 */
#include "calls/domain/call_table.h"

#include <cstring>

namespace calls {
namespace {

using S = CallState;

bool oneOf(S s, std::initializer_list<S> set) {
    for (S x : set)
        if (x == s) return true;
    return false;
}

// Clears all 36 bytes first, then copies at most kNumberMax (32) characters, so bytes 32 to 35
// stay zero and the text is always terminated; a null text leaves an empty field.
void copyBounded(char (&dest)[36], const char* text) {
    std::memset(dest, 0, sizeof dest);
    if (text) std::strncpy(dest, text, kNumberMax);
}

// Where a new ringing call takes each state. Dialling, HeldDialling, ConferenceHeldDialling,
// ActiveConferenceHeld and ConferenceActiveHeld have no row, so Next gives no state for them.
constexpr StateMove kIncomingRows[] = {
    {S::Idle, S::Incoming},
    {S::Active, S::ActiveWaiting},
    {S::Held, S::HeldIncoming},
    {S::ActiveHeld, S::ActiveHeldWaiting},
    {S::Conference, S::ConferenceWaiting},
    {S::ConferenceHeld, S::ConferenceHeldIncoming},
    // A ringing state keeps its state.
    {S::Incoming, S::Incoming},
    {S::ActiveWaiting, S::ActiveWaiting},
    {S::HeldIncoming, S::HeldIncoming},
    {S::ActiveHeldWaiting, S::ActiveHeldWaiting},
    {S::ConferenceWaiting, S::ConferenceWaiting},
    {S::ConferenceHeldIncoming, S::ConferenceHeldIncoming},
};
// Answering applies only where no call is active: the ringing call becomes active and any held
// call or conference stays held. A ringing call beside an active one has no row here; the
// call-handling rows with RingingToActive cover that case.
constexpr StateMove kAnsweredRows[] = {
    {S::Incoming, S::Active},
    {S::HeldIncoming, S::ActiveHeld},
    {S::ConferenceHeldIncoming, S::ActiveConferenceHeld},
};
// A refused call drops out, and whatever was held stays held.
constexpr StateMove kRefusedRows[] = {
    {S::Incoming, S::Idle},
    {S::HeldIncoming, S::Held},
    {S::ConferenceHeldIncoming, S::ConferenceHeld},
};
// The dialled call becomes active beside whatever was held.
constexpr StateMove kConnectedRows[] = {
    {S::Dialling, S::Active},
    {S::HeldDialling, S::ActiveHeld},
    {S::ConferenceHeldDialling, S::ActiveConferenceHeld},
};
// A failed dial falls back to the state it was dialled from.
constexpr StateMove kDialFailedRows[] = {
    {S::Dialling, S::Idle},
    {S::HeldDialling, S::Held},
    {S::ConferenceHeldDialling, S::ConferenceHeld},
};
// What remains after the far end hangs up; for example, ActiveWaiting becomes Incoming, with only
// the ringing call left. Idle, Dialling, Conference, ConferenceWaiting, ConferenceActiveHeld,
// ConferenceHeld and ConferenceHeldIncoming have no row.
constexpr StateMove kFarEndRows[] = {
    {S::Incoming, S::Idle},
    {S::Active, S::Idle},
    {S::Held, S::Idle},
    {S::ActiveWaiting, S::Incoming},
    {S::HeldIncoming, S::Incoming},
    {S::HeldDialling, S::Held},
    {S::ActiveHeld, S::Held},
    {S::ActiveHeldWaiting, S::HeldIncoming},
    {S::ActiveConferenceHeld, S::ConferenceHeld},
    {S::ConferenceHeldDialling, S::ConferenceHeld},
};
// Each of the six ringing states has a row; it loses its ringing part and the rest stays.
constexpr StateMove kRingStoppedRows[] = {
    {S::Incoming, S::Idle},
    {S::ActiveWaiting, S::Active},
    {S::HeldIncoming, S::Held},
    {S::ActiveHeldWaiting, S::ActiveHeld},
    {S::ConferenceWaiting, S::Conference},
    {S::ConferenceHeldIncoming, S::ConferenceHeld},
};

using St = Step;
using X = XRole;
// clang-format off
constexpr ChldRow kChldRows[] = {
    {S::Active, 2, X::Any, {St::ActiveToHeld}, 1, S::Held},
    {S::ActiveWaiting, 0, X::Any, {St::ReleaseRinging}, 1, S::Active},
    {S::ActiveWaiting, 1, X::Any, {St::ReleaseActive, St::RingingToActive}, 2, S::Active},
    {S::ActiveWaiting, 2, X::Any, {St::ActiveToHeld, St::RingingToActive}, 2, S::ActiveHeld},
    {S::ActiveWaiting, 10, X::Any, {St::ReleaseX}, 1, S::Incoming},
    {S::Held, 2, X::Any, {St::HeldToActive}, 1, S::Active},
    {S::HeldIncoming, 0, X::Any, {St::ReleaseRinging}, 1, S::Held},
    {S::HeldIncoming, 10, X::Any, {St::ReleaseX}, 1, S::Incoming},
    {S::ActiveHeld, 0, X::Any, {St::ReleaseHeld}, 1, S::Active},
    {S::ActiveHeld, 1, X::Any, {St::ReleaseActive, St::HeldToActive}, 2, S::Active},
    {S::ActiveHeld, 2, X::Any, {St::Swap}, 1, S::ActiveHeld},
    {S::ActiveHeld, 3, X::Any, {St::Join}, 1, S::Conference},
    {S::ActiveHeld, 10, X::Active, {St::ReleaseX}, 1, S::Held},
    {S::ActiveHeld, 10, X::Held, {St::ReleaseX}, 1, S::Active},
    {S::ActiveHeldWaiting, 0, X::Any, {St::ReleaseRinging}, 1, S::ActiveHeld},
    {S::ActiveHeldWaiting, 1, X::Any, {St::ReleaseActive, St::RingingToActive}, 2, S::ActiveHeld},
    {S::ActiveHeldWaiting, 3, X::Any, {St::Join}, 1, S::ConferenceWaiting},
    {S::ActiveHeldWaiting, 10, X::Active, {St::ReleaseX}, 1, S::HeldIncoming},
    {S::ActiveHeldWaiting, 10, X::Held, {St::ReleaseX}, 1, S::ActiveWaiting},
    {S::Conference, 2, X::Any, {}, 0, S::ConferenceHeld},
    {S::Conference, 10, X::Member, {St::ReleaseX, St::OtherMemberToActive}, 2, S::Active},
    {S::Conference, 20, X::Member, {St::XActiveOtherHeld}, 1, S::ActiveHeld},
    {S::ConferenceWaiting, 0, X::Any, {St::ReleaseRinging}, 1, S::Conference},
    {S::ConferenceWaiting, 1, X::Any, {St::ReleaseMembers, St::RingingToActive}, 2, S::Active},
    {S::ConferenceWaiting, 2, X::Any, {St::RingingToActive}, 1, S::ActiveConferenceHeld},
    {S::ConferenceWaiting, 10, X::Member, {St::ReleaseX, St::OtherMemberToActive}, 2, S::ActiveWaiting},
    {S::ConferenceWaiting, 20, X::Member, {St::XActiveOtherHeld}, 1, S::ActiveHeldWaiting},
    {S::ActiveConferenceHeld, 1, X::Any, {St::ReleaseActive}, 1, S::Conference},
    {S::ActiveConferenceHeld, 2, X::Any, {St::ActiveToHeld}, 1, S::ConferenceActiveHeld},
    {S::ActiveConferenceHeld, 10, X::Active, {St::ReleaseX}, 1, S::ConferenceHeld},
    {S::ActiveConferenceHeld, 10, X::Member, {St::ReleaseX, St::OtherMemberToHeld}, 2, S::ActiveHeld},
    {S::ConferenceActiveHeld, 1, X::Any, {St::ReleaseMembers, St::HeldToActive}, 2, S::Active},
    {S::ConferenceActiveHeld, 2, X::Any, {St::HeldToActive}, 1, S::ActiveConferenceHeld},
    {S::ConferenceActiveHeld, 10, X::Held, {St::ReleaseX}, 1, S::Conference},
    {S::ConferenceActiveHeld, 10, X::Member, {St::ReleaseX, St::OtherMemberToActive}, 2, S::ActiveHeld},
    {S::ConferenceHeld, 2, X::Any, {}, 0, S::Conference},
    {S::ConferenceHeld, 10, X::Member, {St::ReleaseX, St::OtherMemberToHeld}, 2, S::Held},
    {S::ConferenceHeldIncoming, 0, X::Any, {St::ReleaseRinging}, 1, S::ConferenceHeld},
    {S::ConferenceHeldIncoming, 10, X::Member, {St::ReleaseX, St::OtherMemberToHeld}, 2, S::HeldIncoming},
};

// kHang ends everything and sends no code. kReject sends code 0, and in every state whose chooser
// offers it, code 0 releases the ringing call.
constexpr Action kHang{5030, true, 0, Target::None};
constexpr Action kReject{5031, false, 0, Target::None};
using T = Target;
using B = Button;
// A row with a confirm text asks a yes/no question instead of showing a list, and every such row
// holds exactly one action. Every Hangup row ends with kHang. Targeted codes are only 10 or 20, so
// ActionCode turns them into 11..19 or 21..29, which FindChld folds back.
constexpr ChooserRow kChooserRows[] = {
    {S::ActiveWaiting, B::Hangup, 0, {kReject, Action{5032, false, 10, T::Active}, kHang}, 3},
    {S::Held, B::Hangup, 5034, {kHang}, 1},
    {S::HeldIncoming, B::Hangup, 0, {kReject, Action{5034, false, 10, T::Held}, kHang}, 3},
    {S::ActiveHeld, B::Hangup, 0, {Action{5034, false, 10, T::Held}, Action{5032, false, 10, T::Active}, kHang}, 3},
    {S::ActiveHeldWaiting, B::Hangup, 0,
     {kReject, Action{5032, false, 10, T::Active}, Action{5034, false, 10, T::Held}, kHang}, 4},
    {S::Conference, B::Hangup, 0, {Action{5035, false, 10, T::Member1}, Action{5036, false, 10, T::Member2}, kHang}, 3},
    {S::ConferenceWaiting, B::Hangup, 0,
     {kReject, Action{5035, false, 10, T::Member1}, Action{5036, false, 10, T::Member2}, kHang}, 4},
    {S::ActiveConferenceHeld, B::Hangup, 0,
     {Action{5032, false, 1, T::None}, Action{5037, false, 10, T::Member1}, Action{5038, false, 10, T::Member2}, kHang}, 4},
    {S::ConferenceActiveHeld, B::Hangup, 0,
     {Action{5035, false, 10, T::Member1}, Action{5036, false, 10, T::Member2}, Action{5032, false, 1, T::None}, kHang}, 4},
    {S::ConferenceHeld, B::Hangup, 0, {Action{5037, false, 10, T::Member1}, Action{5038, false, 10, T::Member2}, kHang}, 3},
    {S::ConferenceHeldIncoming, B::Hangup, 0,
     {kReject, Action{5037, false, 10, T::Member1}, Action{5038, false, 10, T::Member2}, kHang}, 4},

    {S::Active, B::Fuc, 0, {Action{5039, false, 2, T::None}}, 1},
    {S::ActiveWaiting, B::Fuc, 0, {Action{5024, false, 2, T::None}, Action{5040, false, 1, T::None}}, 2},
    {S::Held, B::Fuc, 5029, {Action{5029, false, 2, T::None}}, 1},
    {S::ActiveHeld, B::Fuc, 0,
     {Action{5029, false, 2, T::None}, Action{5041, false, 0, T::None}, Action{5042, false, 1, T::None},
      Action{5023, false, 3, T::None}}, 4},
    {S::ActiveHeldWaiting, B::Fuc, 0, {Action{5040, false, 1, T::None}, Action{5023, false, 3, T::None}}, 2},
    {S::Conference, B::Fuc, 0,
     {Action{5043, false, 20, T::Member1}, Action{5044, false, 20, T::Member2}, Action{5045, false, 2, T::None}}, 3},
    {S::ConferenceWaiting, B::Fuc, 0,
     {Action{5040, false, 1, T::None}, Action{5046, false, 2, T::None}, Action{5043, false, 20, T::Member1},
      Action{5044, false, 20, T::Member2}}, 4},
    {S::ActiveConferenceHeld, B::Fuc, 0, {Action{5029, false, 2, T::None}, Action{5042, false, 1, T::None}}, 2},
    {S::ConferenceActiveHeld, B::Fuc, 0, {Action{5029, false, 2, T::None}, Action{5042, false, 1, T::None}}, 2},
    {S::ConferenceHeld, B::Fuc, 5029, {Action{5029, false, 2, T::None}}, 1},

    {S::ActiveWaiting, B::Dial, 0, {Action{5024, false, 2, T::None}, Action{5040, false, 1, T::None}}, 2},
    {S::ConferenceWaiting, B::Dial, 0, {Action{5024, false, 2, T::None}, Action{5040, false, 1, T::None}}, 2},
    {S::ActiveHeld, B::Dial, 5025, {Action{5025, false, 3, T::None}}, 1},
    {S::ActiveHeldWaiting, B::Dial, 5040, {Action{5040, false, 1, T::None}}, 1},
};
// clang-format on

}  // namespace

bool IsRinging(CallState s) {
    return oneOf(s, {S::Incoming, S::ActiveWaiting, S::HeldIncoming, S::ActiveHeldWaiting, S::ConferenceWaiting,
                     S::ConferenceHeldIncoming});
}

bool IsDialling(CallState s) { return oneOf(s, {S::Dialling, S::HeldDialling, S::ConferenceHeldDialling}); }

// Each table is wrapped as a span so Next can walk any of them alike.
const StateMoves kOnIncoming{kIncomingRows};
const StateMoves kOnAnswered{kAnsweredRows};
const StateMoves kOnRefused{kRefusedRows};
const StateMoves kOnConnected{kConnectedRows};
const StateMoves kOnDialFailed{kDialFailedRows};
const StateMoves kOnFarEnd{kFarEndRows};
const StateMoves kOnRingStopped{kRingStoppedRows};

// The first row whose from matches wins; a state with no row gives no next state.
std::optional<CallState> Next(StateMoves table, CallState from) {
    for (const StateMove& m : table)
        if (m.from == from) return m.to;
    return std::nullopt;
}

// --- slot table -----------------------------------------------------------------

CallTable::CallTable(Recorder recorder) : recorder_(std::move(recorder)) { Reset(); }

// Zeroes every slot and marks it free (id and marker -1), then clears every role and the count.
// Rejected and the recorder are left as they are, and nothing is recorded.
void CallTable::Reset() {
    for (CallSlot& s : slots_) {
        std::memset(&s, 0, sizeof s);
        s.id = -1;
        s.marker = -1;
    }
    roles = Roles{};
    count_ = 0;
}

// A null number is compared as the empty string, and only the first 32 characters count, which
// matches what copyBounded stores.
int CallTable::FindNumber(const char* number) const {
    for (int i = 0; i < kSlotCount; ++i)
        if (InUse(i) && std::strncmp(slot(i).number, number ? number : "", kNumberMax) == 0) return i;
    return -1;
}

// Negative ids never match, since a slot whose id is unknown holds -1.
int CallTable::FindId(int id) const {
    if (id < 0) return -1;
    for (int i = 0; i < kSlotCount; ++i)
        if (InUse(i) && slot(i).id == id) return i;
    return -1;
}

// A number already in a slot returns that slot with its name and kind untouched, so a repeated
// event never takes a second slot. A new slot starts in use but not connected (marker 0), with id
// -1 until the network index is known.
int CallTable::Take(const char* number, const char* name, std::uint8_t kind) {
    if (const int known = FindNumber(number); known >= 0) return known;
    if (count_ >= kSlotCount) return -1;
    for (int i = 0; i < kSlotCount; ++i) {
        if (InUse(i)) continue;
        CallSlot& s = slot(i);
        std::memset(&s, 0, sizeof s);
        s.id = -1;
        s.marker = 0;
        copyBounded(s.number, number);
        copyBounded(s.name, name);
        s.kind = kind;
        ++count_;
        return i;
    }
    return -1;
}

// Marker 1 makes Release keep this connect time as the record's time; a free index is ignored.
void CallTable::Connect(int index, std::uint8_t kind, const SlotTime& now) {
    if (!InUse(index)) return;
    CallSlot& s = slot(index);
    s.kind = kind;
    s.marker = 1;
    s.time = now;
}

void CallTable::Release(int index, const SlotTime& now) {
    if (!InUse(index)) return;
    CallSlot& s = slot(index);
    // Only Connect sets marker 1, so a connected call keeps the time Connect stored.
    if (s.marker != 1) s.time = now;
    // The flag is consumed by this release, so it changes the kind of one call only.
    if (rejected) {
        s.kind = kKindReceived;
        rejected = false;
    }
    // The recorder runs before the wipe, so the number it gets is still the slot's own.
    if (recorder_) recorder_(s.kind, s.time, s.number);
    std::memset(&s, 0, sizeof s);
    s.id = -1;
    s.marker = -1;
    --count_;
    // Every role still naming the freed slot is cleared; for example, with active 0 and held 1,
    // Release(0) leaves held at 1.
    for (int* role : {&roles.active, &roles.held, &roles.ringing, &roles.member1, &roles.member2, &roles.displayed})
        if (*role == index) *role = -1;
}

void CallTable::ReleaseConference(const SlotTime& now) {
    Release(roles.member1, now);
    Release(roles.member2, now);
    // Clears both member roles even when a member index was already free and Release returned
    // early.
    roles.member1 = roles.member2 = -1;
}

void CallTable::ReleaseAll(const SlotTime& now) {
    // Release's InUse check skips free slots, so no empty record is written for them.
    for (int i = 0; i < kSlotCount; ++i) Release(i, now);
    Reset();
}

// --- call handling ---------------------------------------------------------------

const ChldRow* FindChld(CallState state, int code, const CallTable& table, int x) {
    // Codes 11..19 fold to 10 and any code of 20 or more folds to 20; 0..9 stay as they are, and
    // 4..9 find no row. For example, 12 becomes family 10.
    const int family = code >= 20 ? 20 : code >= 10 ? 10 : code;
    const Roles& r = table.roles;
    // Rows are tried in table order, and for families 10 and 20 the first row whose XRole fits
    // slot x wins. For example, in ActiveHeld, code 12 with x being the held call passes over the
    // Active row and lands on the Held row, leading to Active.
    for (const ChldRow& row : kChldRows) {
        if (row.state != state || row.code != family) continue;
        if (family >= 10) {
            // When the code names no call (x of -1), a 10 or 20 family code finds nothing.
            if (x < 0) return nullptr;
            const bool fits = row.x == XRole::Any || (row.x == XRole::Active && x == r.active) ||
                              (row.x == XRole::Held && x == r.held) ||
                              (row.x == XRole::Member && (x == r.member1 || x == r.member2));
            if (!fits) continue;
        }
        return &row;
    }
    return nullptr;
}

void ApplyChld(const ChldRow& row, CallTable& t, int x, const SlotTime& now) {
    Roles& r = t.roles;
    // The member that stays when x leaves the conference.
    const int other = x == r.member1 ? r.member2 : x == r.member2 ? r.member1 : -1;
    // Steps run in the order the row lists them, releases before role moves. A row with no steps
    // changes only the state, which ApplyChld leaves to the row's next field.
    for (int i = 0; i < row.stepCount; ++i) {
        switch (row.steps[static_cast<std::size_t>(i)]) {
        case Step::ReleaseRinging:
            // The flag makes the released ringing call be recorded with kind 2 whatever its own
            // kind. It is reset afterwards because Release leaves it set when it returns early on
            // a free slot.
            t.rejected = true;
            t.Release(r.ringing, now);
            t.rejected = false;
            break;
        case Step::ReleaseActive: t.Release(r.active, now); break;
        case Step::ReleaseHeld: t.Release(r.held, now); break;
        case Step::ReleaseX: t.Release(x, now); break;
        case Step::ReleaseMembers: t.ReleaseConference(now); break;
        case Step::RingingToActive:
            r.active = r.ringing;
            r.ringing = -1;
            // The answered call is connected as received, with now as its time.
            t.Connect(r.active, kKindReceived, now);
            break;
        case Step::ActiveToHeld:
            r.held = r.active;
            r.active = -1;
            break;
        case Step::HeldToActive:
            r.active = r.held;
            r.held = -1;
            break;
        case Step::Swap: std::swap(r.active, r.held); break;
        case Step::Join:
            r.member1 = r.active;
            r.member2 = r.held;
            r.active = r.held = -1;
            break;
        case Step::OtherMemberToActive:
            // other is -1 when x was not a member, and then no call is left active.
            r.active = other;
            r.member1 = r.member2 = -1;
            break;
        case Step::OtherMemberToHeld:
            r.held = other;
            r.member1 = r.member2 = -1;
            break;
        case Step::XActiveOtherHeld:
            r.active = x;
            r.held = other;
            r.member1 = r.member2 = -1;
            break;
        }
    }
}

// --- choosers ----------------------------------------------------------------------

const ChooserRow* FindChooser(CallState state, Button button) {
    for (const ChooserRow& row : kChooserRows)
        if (row.state == state && row.button == button) return &row;
    return nullptr;
}

int ActionCode(const Action& a, const CallTable& table) {
    const Roles& r = table.roles;
    int slot = -1;
    switch (a.target) {
    case Target::None: return a.code;
    case Target::Active: slot = r.active; break;
    case Target::Held: slot = r.held; break;
    case Target::Member1: slot = r.member1; break;
    case Target::Member2: slot = r.member2; break;
    }
    // A free target slot, or a role of -1, also yields -1.
    if (!table.InUse(slot)) return -1;
    const int id = table.slot(slot).id;
    // An id not learned yet (or out of range) would name another call.
    if (id < 1 || id > 9) return -1;
    // For example, code 10 aimed at a held call with id 3 gives 13.
    return a.code + id;
}

}  // namespace calls
