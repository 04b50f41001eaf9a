// How the USSD and toolkit families reach the program: on the library
// thread, from a backend's task (events.h).
#pragma once

#include "velkdev/velkdev.h"

namespace velk {

// Sends 3125 with the answer to the registered window and waits until it
// has taken its copy. Text fields are terminated on the way out.
void DeliverUssdResponse(const _VELK_USSD_RESPONSE& response);
// Posts a toolkit message (3225..3230) with a heap copy of the record, which
// the window frees; the copy is freed here when no window takes it. 3231
// goes without a record.
void PostStkRecord(UINT msg, const _VELK_STK_RECORD& record);

}  // namespace velk
