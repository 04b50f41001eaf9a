// Keeping the texts of records inside their fields: whatever a caller or a
// stored row holds, nothing is ever read past a field.
#pragma once

#include "velkdev/velkdev.h"

namespace velk {

template <std::size_t N>
void TerminateField(char (&field)[N]) {
    field[N - 1] = 0;
}

inline void TerminateFields(_VELK_CONTACT_RECORD& r) {
    TerminateField(r.name);
    TerminateField(r.text2);
    TerminateField(r.text3);
    TerminateField(r.email);
    TerminateField(r.note);
    TerminateField(r.url);
    for (auto& slot : r.numbers) TerminateField(slot.number);
}

inline void TerminateFields(_VELK_GROUP_RECORD& r) { TerminateField(r.name); }
inline void TerminateFields(_VELK_CALL_ENTRY& r) { TerminateField(r.number); }

}  // namespace velk
