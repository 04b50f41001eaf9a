// Control of the simulated card's voice side, for tests and demos: the
// network rings, the far end releases or gives up, another terminal answers,
// dialling fails, and readings of what the card was told.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "velkdev/sim/control.h"

namespace velk_sim {

// An incoming call from number (empty: number withheld). Rings (status 4)
// when no other call exists, else waits (status 5). Reported through the
// call-coming callback, again every few seconds while it rings (never in
// instant timing). False when the card is not ready or another call rings.
VELK_SIM_API bool Ring(const std::string& number);
// The far end ends call id (-1: the active call, else the only call). A
// ringing call that ends this way stopped before it was answered (3031);
// any other posts 3028. False when no such call exists.
VELK_SIM_API bool Release(int id = -1);
// The caller gives up: the ringing call ends unanswered (3031).
VELK_SIM_API bool StopRinging();
// The ringing call is answered on the card itself (3029); other active
// calls are put on hold as an answer would.
VELK_SIM_API bool AnswerElsewhere();
// The network ends every call (3030).
VELK_SIM_API bool ReleaseAll();
// The next Velk_Dial ends with this 3032 value instead of connecting
// (0 failed, other values a failure code). Queued per dial.
VELK_SIM_API void FailNextDial(int result);
// The far end of the next dial does not answer: the attempt stays up until
// aborted (Velk_ATDAbort) or released.
VELK_SIM_API void HoldNextDial();
// The next Velk_Answer reports this outcome (2 refused, 3 failed).
VELK_SIM_API void SetNextAnswerOutcome(std::uint8_t outcome);
VELK_SIM_API void SetEarphonePresent(bool present);

struct SimCall {
    int id;
    std::string number;
    int status;          // as in the current-call list
    bool incoming;
    bool multiparty;
};
// The card's calls in id order.
VELK_SIM_API std::vector<SimCall> Calls();
// Tones sent with Velk_SetDTMF since the card powered up, in order.
VELK_SIM_API std::string DtmfSent();
// Numbers passed to Velk_Dial since the card powered up, in order.
VELK_SIM_API std::vector<std::string> Dialled();
VELK_SIM_API int EarphoneLevel();
VELK_SIM_API int MicrophoneLevel();
VELK_SIM_API void SetEarphoneLevel(int level);

}  // namespace velk_sim
