// velkdev: voice calls. Dialling, answering, ending and handling calls on the
// network, the current-call list, DTMF tones, earphone and microphone levels.
// Included by velkdev.h; every call returns VELK_OK (0) on success.
//
// Events of a call come as messages to the registered window: 3032 the result
// of dialling (wParam 1 connected, 0 failed, other a failure code), 3028 the
// far end released a call, 3029 the ringing call was answered elsewhere,
// 3030 every call ended, 3031 the ringing call stopped before it was
// answered. An incoming call also comes through the call-coming callback.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// One call of the current-call list, 64 bytes.
struct _VELK_CALL_LIST_ENTRY {
    std::int32_t id;            // 0   the network's call index (1..7)
    std::int32_t direction;     // 4   0 outgoing, 1 incoming
    std::int32_t status;        // 8   0 active, 1 held, 2 dialling, 3 alerting, 4 incoming, 5 waiting
    std::int32_t mode;          // 12  0 voice
    std::int32_t multiparty;    // 16  1 a member of the conference
    char number[44];            // 20  NUL-terminated
};
static_assert(sizeof(_VELK_CALL_LIST_ENTRY) == 64);
static_assert(offsetof(_VELK_CALL_LIST_ENTRY, status) == 8);
static_assert(offsetof(_VELK_CALL_LIST_ENTRY, number) == 20);

inline constexpr std::uint32_t VELK_CALL_LIST_MAX = 20;

// The current-call list, 1284 bytes: a count, then up to 20 entries.
struct _VELK_CALL_LIST {
    std::uint32_t count;
    _VELK_CALL_LIST_ENTRY entries[VELK_CALL_LIST_MAX];
};
static_assert(sizeof(_VELK_CALL_LIST) == 1284);
static_assert(offsetof(_VELK_CALL_LIST, entries) == 4);
#pragma pack(pop)

// Outcomes of Velk_Answer.
inline constexpr std::uint8_t VELK_ANSWER_DONE = 1;
inline constexpr std::uint8_t VELK_ANSWER_REFUSED = 2;
inline constexpr std::uint8_t VELK_ANSWER_FAILED = 3;

// Raw earphone readings of levels 0 to 5 (Velk_ReadEarPhoneVol).
inline constexpr std::uint32_t VELK_EARPHONE_RAW[6] = {0, 56, 111, 155, 205, 255};

// Starts an outgoing call ("+", "#", "*", digits); result is set to 0. The
// outcome follows as message 3032.
VELK_API VELK_RESULT Velk_Dial(const char* number, std::uint8_t* result);
// Answers the ringing call; outcome VELK_ANSWER_*.
VELK_API VELK_RESULT Velk_Answer(std::uint8_t* outcome);
// Ends every call (and rejects a ringing one).
VELK_API VELK_RESULT Velk_Hangup();
// A call-handling code: 0, 1, 2, 3, 1x, 2x (x the call id).
VELK_API VELK_RESULT Velk_SendCHLDCommand(std::int32_t code);
// Fills the current-call list.
VELK_API VELK_RESULT Velk_SendCLCCCmd(_VELK_CALL_LIST* list);
// Sends one DTMF tone ("0".."9", "*", "#") on the active call.
VELK_API VELK_RESULT Velk_SetDTMF(char tone);
// present: 1 when an earphone is plugged in.
VELK_API VELK_RESULT Velk_CheckEarPhone(std::uint8_t* present);
VELK_API VELK_RESULT Velk_SetEarphoneVol(std::uint8_t level);      // 0..5
VELK_API VELK_RESULT Velk_ReadEarPhoneVol(std::uint32_t* raw);     // VELK_EARPHONE_RAW[level]
VELK_API VELK_RESULT Velk_SetMicrophoneVol(std::uint8_t level);    // 0..3
