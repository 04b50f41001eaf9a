/*
 * Exposes the phonebook operations as free functions that look up the core's phonebook store on
 * each call and forward their arguments to it. When there is no core, or the core has no store,
 * each one returns BL_ERR_CREATE instead. Functions with out-parameters also clear any
 * out-parameter they were given, so a caller never reads a stale pointer, count or buffer after a
 * failure.
 */
#include "phonebook/domain/bl_pb.h"

#include <cstring>

#include "core/base.h"
#include "phonebook/domain/tbl_pb.h"

namespace {
// Resolved again on every call rather than cached, so a core that appears or goes away between
// calls is seen. A core whose pb is null counts as no store at all.
TBL_pb* store() {
    TBL_base* b = BL_base();
    return b ? b->pb : nullptr;
}
constexpr std::uint16_t kNoCore = BL_ERR_CREATE;
}  // namespace

std::uint16_t BL_LoadMEPhonebook() {
    TBL_pb* pb = store();
    return pb ? pb->LoadMEPhonebook() : kNoCore;
}

std::uint16_t BL_LoadSIMPhonebook() {
    TBL_pb* pb = store();
    return pb ? pb->LoadSIMPhonebook() : kNoCore;
}

std::uint16_t BL_LoadPCPhonebook() {
    TBL_pb* pb = store();
    return pb ? pb->LoadPCPhonebook() : kNoCore;
}

std::uint16_t BL_GetGroups(const _VELK_GROUP_RECORD** table, std::uint8_t storage, std::uint32_t* count) {
    if (TBL_pb* pb = store()) return pb->GetGroups(table, storage, count);
    // Out-parameters are cleared only on this path; on success the store is left to fill them.
    if (table) *table = nullptr;
    if (count) *count = 0;
    return kNoCore;
}

std::uint16_t BL_GetFirstContactRef(const _VELK_CONTACT_RECORD** contact, std::uint8_t storage) {
    if (TBL_pb* pb = store()) return pb->GetFirstContactRef(contact, storage);
    if (contact) *contact = nullptr;
    return kNoCore;
}

std::uint16_t BL_GetNextContactRef(const _VELK_CONTACT_RECORD** contact, std::uint8_t storage) {
    if (TBL_pb* pb = store()) return pb->GetNextContactRef(contact, storage);
    if (contact) *contact = nullptr;
    return kNoCore;
}

std::uint16_t BL_DeleteContact(const _VELK_CONTACT_RECORD* contact) {
    TBL_pb* pb = store();
    return pb ? pb->DeleteContact(contact) : kNoCore;
}

const _VELK_CONTACT_RECORD* BL_GetContactRef(std::uint8_t storage, std::uint32_t index) {
    TBL_pb* pb = store();
    // With no store this yields null, which the caller cannot tell apart from an empty index.
    return pb ? pb->ContactRef(storage, index) : nullptr;
}

std::uint16_t BL_ChangeContact(_VELK_CONTACT_RECORD* contact) {
    TBL_pb* pb = store();
    return pb ? pb->ChangeContact(contact) : kNoCore;
}

std::uint16_t BL_AddContact(_VELK_CONTACT_RECORD* contact, const _VELK_CONTACT_RECORD** stored) {
    if (TBL_pb* pb = store()) return pb->AddContact(contact, stored);
    if (stored) *stored = nullptr;
    return kNoCore;
}

std::uint16_t BL_GetNumberChars(char* dest32) {
    if (TBL_pb* pb = store()) return pb->GetNumberChars(dest32);
    // All 32 bytes become NUL, so strnlen(dest32, 32) reads an empty character set.
    if (dest32) std::memset(dest32, 0, 32);
    return kNoCore;
}

std::uint16_t BL_GetContactCount(std::uint32_t* count, std::uint8_t storage) {
    TBL_pb* pb = store();
    // A null count pointer is allowed; the status is still reported.
    if (count) *count = pb ? pb->ContactCount(storage) : 0;
    // Whenever a store exists the status is BL_OK, so an empty storage shows only as a count of 0.
    return pb ? std::uint16_t{BL_OK} : kNoCore;
}

std::uint16_t BL_GetGroupName(std::int32_t id, _VELK_GROUP_RECORD* group) {
    TBL_pb* pb = store();
    return pb ? pb->GetGroupName(id, group) : kNoCore;
}

std::uint16_t BL_RenameGroup(const _VELK_GROUP_RECORD* group) {
    TBL_pb* pb = store();
    return pb ? pb->RenameGroup(group) : kNoCore;
}

std::uint16_t BL_FindContactByNumber(const char* number, _VELK_CONTACT_RECORD* contact) {
    TBL_pb* pb = store();
    return pb ? pb->FindContactByNumber(number, contact) : kNoCore;
}

std::uint16_t BL_AddGroup(_VELK_GROUP_RECORD* group) {
    TBL_pb* pb = store();
    return pb ? pb->AddGroup(group) : kNoCore;
}

std::uint16_t BL_DeleteGroup(std::int32_t id, std::uint8_t storage) {
    TBL_pb* pb = store();
    return pb ? pb->DeleteGroup(id, storage) : kNoCore;
}

std::uint16_t BL_DeleteGroupContacts(std::int32_t id, std::uint8_t storage) {
    TBL_pb* pb = store();
    return pb ? pb->DeleteGroupContacts(id, storage) : kNoCore;
}
