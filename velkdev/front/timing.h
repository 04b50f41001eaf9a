// Process-wide timing switch of the library thread: in instant timing every
// delay counts as 0 and background tasks are not scheduled (tests).
#pragma once

namespace velk::timing {
bool instant();
void setInstant(bool instant);
}  // namespace velk::timing
