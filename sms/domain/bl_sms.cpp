/*
 * Forwards each SMS call of the facade to the core's SMS store. The store is looked up afresh on
 * every call through BL_base, so a core created or removed later is seen. Without a store, calls
 * answer BL_ERR_CREATE, the count answers 0 and the batch calls do nothing.
 */
#include "sms/domain/bl_sms.h"

#include <cstring>

#include "core/base.h"
#include "sms/domain/sms_convert.h"
#include "sms/domain/tbl_sms.h"

namespace {
TBL_sms* store() {
    TBL_base* core = BL_base();
    return core ? core->sms : nullptr;
}
}  // namespace

std::uint16_t BL_LoadSms(std::uint8_t storage) {
    TBL_sms* s = store();
    return s ? s->Load(storage) : std::uint16_t{BL_ERR_CREATE};
}

std::uint16_t BL_GetSmsCount(std::uint8_t folder, std::uint8_t storage) {
    TBL_sms* s = store();
    return s ? s->GetCount(folder, storage) : 0;
}

std::uint16_t BL_GetFirstSms(SmsRecord* rec) {
    TBL_sms* s = store();
    return s ? s->GetFirst(rec) : std::uint16_t{BL_ERR_CREATE};
}

std::uint16_t BL_GetNextSms(SmsRecord* rec) {
    TBL_sms* s = store();
    return s ? s->GetNext(rec) : std::uint16_t{BL_ERR_CREATE};
}

std::uint16_t BL_SaveSms(const SmsRecord* rec, const char* recipients) {
    TBL_sms* s = store();
    return s ? s->SaveToRecipients(rec, recipients) : std::uint16_t{BL_ERR_CREATE};
}

std::uint16_t BL_DeleteSms(const SmsRecord* rec) {
    TBL_sms* s = store();
    return s ? s->Delete(rec) : std::uint16_t{BL_ERR_CREATE};
}

// Both numbers are ignored; only the record decides what is deleted.
std::uint16_t BL_DeleteSms(std::uint32_t, const SmsRecord* rec, std::uint32_t) { return BL_DeleteSms(rec); }

void BL_BeginSmsBatch() {
    if (TBL_sms* s = store()) s->BeginBatch();
}

void BL_EndSmsBatch() {
    if (TBL_sms* s = store()) s->EndBatch();
}

std::uint16_t BL_SetSmsStatus(const SmsRecord* rec, std::uint8_t read) {
    TBL_sms* s = store();
    return s ? s->SetStatus(rec, read) : std::uint16_t{BL_ERR_CREATE};
}

std::uint16_t BL_SaveSmsToOwnNumber(const SmsRecord* rec) {
    TBL_sms* s = store();
    return s ? s->SaveToOwnNumber(rec) : std::uint16_t{BL_ERR_CREATE};
}

std::uint16_t BL_SendSms(void*, std::uint8_t, std::uint8_t storage, const char* body, const char* recipients,
                         int* sent) {
    // Cleared first, so a caller reads 0 even when there is no core.
    if (sent) *sent = 0;
    TBL_sms* s = store();
    if (!s) return BL_ERR_CREATE;
    SmsRecord rec{};
    rec.size = sizeof rec;
    rec.storage = storage;
    // The window and saveCopy arguments are not used. A null body leaves the body empty, and a
    // long one is cut on a character boundary to SMS_BODY_CHARS bytes.
    if (body) smsconv::CopyField(rec.body, sizeof rec.body, body, std::strlen(body), SMS_BODY_CHARS);
    return s->Send(&rec, recipients, sent);
}
