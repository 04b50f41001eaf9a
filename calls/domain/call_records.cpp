/*
 * Turns a finished call's slot time and number into the library's call entry and saves it. The
 * entry is zero-filled, the number is copied with its last byte kept zero, storage is set to 2,
 * and the duration is counted from start to now.
 */
#include "calls/domain/call_records.h"

#include <cstring>

#include "calls/domain/bl_cr.h"

namespace callrec {

QDateTime ToDateTime(const calls::SlotTime& t) {
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

_VELK_CALL_ENTRY MakeEntry(std::uint8_t kind, const calls::SlotTime& start, const char* number, const QDateTime& now) {
    _VELK_CALL_ENTRY e{};
    if (number) std::strncpy(e.number, number, sizeof e.number - 1);
    const QDateTime begin = ToDateTime(start);
    // An invalid start gives 0, and a now before start is clamped to 0 below; start 10:00:00 with
    // now 10:02:05 gives 125.
    const qint64 seconds = begin.isValid() ? begin.secsTo(now) : 0;
    e.duration = static_cast<std::uint32_t>(seconds > 0 ? seconds : 0);
    e.listKind = kind;
    e.year = start.year;
    e.month = start.month;
    e.day = start.day;
    e.hour = start.hour;
    e.minute = start.minute;
    e.second = start.second;
    e.storage = 2;
    return e;
}

std::uint16_t AddEntry(std::uint8_t kind, const calls::SlotTime& start, const char* number, const QDateTime& now) {
    if (start.year == 0) return 1;
    _VELK_CALL_ENTRY e = MakeEntry(kind, start, number, now);
    return BL_SaveCallEntry(&e);
}

}  // namespace callrec
