// The call window's model without widgets: the 17 call states, the slot
// table of up to three calls with the roles they play, and the tables that
// say where each event and each call-handling code leads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace calls {

enum class CallState : std::uint8_t {
    Idle = 0,
    Dialling,
    Incoming,
    Active,
    ActiveWaiting,
    Held,
    HeldDialling,
    HeldIncoming,
    ActiveHeld,
    ActiveHeldWaiting,
    Conference,
    ConferenceWaiting,
    ActiveConferenceHeld,
    ConferenceActiveHeld,
    ConferenceHeld,
    ConferenceHeldDialling,
    ConferenceHeldIncoming,
};
inline constexpr int kStateCount = 17;

bool IsRinging(CallState s);    // 2, 4, 7, 9, 11, 16
bool IsDialling(CallState s);   // 1, 6, 15


// Kinds of a call, also the call-record list it lands in.
inline constexpr std::uint8_t kKindIncoming = 1;  // recorded as missed unless answered
inline constexpr std::uint8_t kKindReceived = 2;
inline constexpr std::uint8_t kKindDialled = 3;

#pragma pack(push, 1)
// Local date and time as the slot keeps it.
struct SlotTime {
    std::uint16_t year, month, dayOfWeek, day, hour, minute, second, millisecond;
};
struct CallSlot {
    std::int32_t id;          // network call index; -1 while unknown
    char number[36];
    char name[36];
    std::int32_t duration;    // seconds in conversation
    std::int32_t marker;      // -1 free, 0 in use, 1 connected
    SlotTime time;
    std::uint8_t kind;
};
#pragma pack(pop)
static_assert(sizeof(SlotTime) == 16);
static_assert(sizeof(CallSlot) == 101);
static_assert(offsetof(CallSlot, number) == 4);
static_assert(offsetof(CallSlot, name) == 40);
static_assert(offsetof(CallSlot, duration) == 76);
static_assert(offsetof(CallSlot, marker) == 80);
static_assert(offsetof(CallSlot, time) == 84);
static_assert(offsetof(CallSlot, kind) == 100);

inline constexpr int kSlotCount = 3;
inline constexpr std::size_t kNumberMax = 32;

// Roles: indexes into the slot table, -1 when none.
struct Roles {
    int active = -1, held = -1, ringing = -1, member1 = -1, member2 = -1, displayed = -1;
};

class CallTable {
public:
    // Writes a finished call's record (kind, time, number).
    using Recorder = std::function<void(std::uint8_t kind, const SlotTime& time, const char* number)>;
    explicit CallTable(Recorder recorder);

    // The slot holding number (unchanged), else the first free one filled in;
    // -1 when none is free.
    int Take(const char* number, const char* name, std::uint8_t kind);
    // Writes the call's record and frees the slot; -1 is ignored. A call
    // that never connected takes now as its time; a rejected one becomes
    // received.
    void Release(int index, const SlotTime& now);
    void ReleaseConference(const SlotTime& now);
    // Releases every call still in a slot (each recorded), then Reset.
    void ReleaseAll(const SlotTime& now);
    void Reset();
    void Connect(int index, std::uint8_t kind, const SlotTime& now);

    CallSlot& slot(int i) { return slots_[static_cast<std::size_t>(i)]; }
    const CallSlot& slot(int i) const { return slots_[static_cast<std::size_t>(i)]; }
    bool InUse(int i) const { return i >= 0 && i < kSlotCount && slot(i).marker != -1; }
    int Count() const { return count_; }
    // The slot in use with this call id, -1 when none.
    int FindId(int id) const;
    int FindNumber(const char* number) const;

    Roles roles;
    bool rejected = false;

private:
    std::array<CallSlot, kSlotCount> slots_;
    int count_ = 0;
    Recorder recorder_;
};

// --- state tables ----------------------------------------------------------
struct StateMove {
    CallState from, to;
};
using StateMoves = std::span<const StateMove>;
std::optional<CallState> Next(StateMoves table, CallState from);

extern const StateMoves kOnIncoming;      // a call rings
extern const StateMoves kOnAnswered;      // answer outcome 1
extern const StateMoves kOnRefused;       // other answer outcomes
extern const StateMoves kOnConnected;     // 3032 with 1
extern const StateMoves kOnDialFailed;    // 3032 otherwise, time-out, abort
extern const StateMoves kOnFarEnd;        // 3028
extern const StateMoves kOnRingStopped;   // 3031

// --- call handling follow-up ------------------------------------------------
enum class Step : std::uint8_t {
    ReleaseRinging,       // as received
    ReleaseActive,
    ReleaseHeld,
    ReleaseX,
    ReleaseMembers,
    RingingToActive,      // kind 2, connected now
    ActiveToHeld,
    HeldToActive,
    Swap,
    Join,                 // active and held become members 1 and 2
    OtherMemberToActive,  // after x left the conference
    OtherMemberToHeld,
    XActiveOtherHeld,     // private talk with member x
};
// Which role the call named by the code's last digit must have.
enum class XRole : std::uint8_t { Any, Active, Held, Member };

struct ChldRow {
    CallState state;
    int code;             // 0..3, 10 for 11..19, 20 for 21..29
    XRole x;
    std::array<Step, 2> steps;
    int stepCount;
    CallState next;
};
// The row for state, code and the role of slot x (-1 when the code names no
// call); null when the combination changes nothing.
const ChldRow* FindChld(CallState state, int code, const CallTable& table, int x);
// Applies the row's steps to the table.
void ApplyChld(const ChldRow& row, CallTable& table, int x, const SlotTime& now);

// --- action choosers ----------------------------------------------------------
enum class Button : std::uint8_t { Hangup, Fuc, Dial };
enum class Target : std::uint8_t { None, Active, Held, Member1, Member2 };
struct Action {
    int text;             // option text id
    bool hangup;          // Velk_Hangup
    int code;             // else this code, plus the named call's id when target is set
    Target target;
};
struct ChooserRow {
    CallState state;
    Button button;
    int confirm;          // a yes/no question with this text instead of a list
    std::array<Action, 5> actions;
    int count;
};
const ChooserRow* FindChooser(CallState state, Button button);
// The code of an action for this table (-1 when its call id is unknown).
int ActionCode(const Action& a, const CallTable& table);

}  // namespace calls
