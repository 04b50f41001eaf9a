// Failures injected by tests and demos (velk_sim::FailNext): the next call of
// a named Velk_ function ("Velk_GetCsq") returns the code without doing
// anything. The front asks before it routes a call, so the computer store and
// every backend see the same queue.
#pragma once

#include "velkdev/velkdev.h"

namespace velk {

// The code queued for this call, consumed once; 0 when none is pending.
VELK_RESULT injectedFailure(const char* call);
void failNext(const char* call, VELK_RESULT code);
void clearFailures();

}  // namespace velk
