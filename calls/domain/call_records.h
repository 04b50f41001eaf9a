// Writing a finished call into the call records: the entry as the library
// stores it, its duration from the call's start to now.
#pragma once

#include <QDateTime>
#include <cstdint>

#include "calls/domain/call_table.h"
#include "velkdev/velkdev.h"

namespace callrec {

inline constexpr std::uint32_t kShownCapacity = 50;

// The entry of a call of kind (1 missed, 2 received, 3 dialled) that started
// (or, never connected, ended) at start; duration = now - start in whole
// seconds, never negative. Storage 2.
_VELK_CALL_ENTRY MakeEntry(std::uint8_t kind, const calls::SlotTime& start, const char* number, const QDateTime& now);
// MakeEntry, then BL_SaveCallEntry; the result of the save (nothing is
// written for a call without a time: 1).
std::uint16_t AddEntry(std::uint8_t kind, const calls::SlotTime& start, const char* number, const QDateTime& now);
QDateTime ToDateTime(const calls::SlotTime& t);

}  // namespace callrec
