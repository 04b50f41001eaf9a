// The store families' Velk_ calls: storage 2 goes to the computer store,
// storages 0 and 1 to the running backend's family, which may not exist.
// Arguments are checked here once, so no family sees a null pointer or an
// unterminated text.
#include "velkdev/front/failures.h"
#include "velkdev/front/records.h"
#include "velkdev/front/running.h"
#include "velkdev/pc/pc_stores.h"
#include "velkdev/pc/pcdb.h"

namespace velk {
namespace {

// A card-side call without a storage (the SMS settings).
template <class Family, class Run>
VELK_RESULT onCard(const char* call, Family* (Backend::*family)(), Run&& run) {
    // Unlike the other front routes, an injected failure answers here before the not-started
    // check, so it answers even when no backend is running. A null family answers not-supported.
    if (VELK_RESULT f = injectedFailure(call)) return f;
    Backend* b = RunningBackend();
    if (!b) return VELK_E_NOT_STARTED;
    Family* f = (b->*family)();
    return f ? run(*f) : VELK_E_UNSUPPORTED;
}

// A call on one storage: the computer store serves 2, the backend 0 and 1.
template <class PcStore, class Family, class Run>
VELK_RESULT onStorage(const char* call, std::uint8_t storage, PcStore& pc, Family* (Backend::*family)(), Run&& run) {
    // Storage 2 skips the backend entirely. ComputerStoreReady answers an injected failure,
    // not-started or a closed database, and otherwise run gets the computer store.
    if (storage == 2) {
        if (VELK_RESULT r = ComputerStoreReady(call)) return r;
        return run(pc);
    }
    // Any storage above 2 is refused, after the injected failure for the call has had its turn;
    // storages 0 and 1 go on to the backend family.
    if (storage > 2) {
        if (VELK_RESULT f = injectedFailure(call)) return f;
        return VELK_E_BAD_ARGUMENT;
    }
    return onCard(call, family, std::forward<Run>(run));
}

template <class Run>
VELK_RESULT messages(const char* call, std::uint8_t storage, Run&& run) {
    // Each store route pairs a computer store object from pc:: with the backend member of the same
    // role. The calls below pick one of these three routes by the kind of data they handle.
    return onStorage(call, storage, pc::messages(), &Backend::messages, std::forward<Run>(run));
}

template <class Run>
VELK_RESULT contacts(const char* call, std::uint8_t storage, Run&& run) {
    return onStorage(call, storage, pc::contacts(), &Backend::contacts, std::forward<Run>(run));
}

template <class Run>
VELK_RESULT callEntries(const char* call, std::uint8_t storage, Run&& run) {
    return onStorage(call, storage, pc::callEntries(), &Backend::callEntries, std::forward<Run>(run));
}

}  // namespace

// Used by onStorage for storage 2 and directly by the call-entry readers. A non-zero answer is
// returned to the caller unchanged.
VELK_RESULT ComputerStoreReady(const char* call) {
    if (VELK_RESULT f = injectedFailure(call)) return f;
    if (!RunningBackend()) return VELK_E_NOT_STARTED;
    return pcdb::isOpen() ? VELK_OK : VELK_E_DATABASE;
}

}  // namespace velk

using velk::TerminateFields;

// --- messages -------------------------------------------------------------------

VELK_API VELK_RESULT Velk_LoadMessages(std::uint8_t storage) {
    // The lambdas take auto& so the same call compiles against both the computer store and the
    // card family. storage is passed on because a single card family pointer serves both storage 0
    // and storage 1.
    return velk::messages("Velk_LoadMessages", storage, [&](auto& s) { return s.LoadMessages(storage); });
}

// The first argument is unnamed and unused; routing goes by record->storage.
VELK_API VELK_RESULT Velk_GetFirstMessage(std::uint32_t, _VELK_MESSAGE_RECORD* record) {
    // The storage to route by is read from the record, so a null record must be refused before
    // routing.
    if (!record) return VELK_E_BAD_ARGUMENT;
    return velk::messages("Velk_GetFirstMessage", record->storage, [&](auto& s) { return s.GetFirstMessage(record); });
}

VELK_API VELK_RESULT Velk_GetNextMessage(_VELK_MESSAGE_RECORD* record) {
    if (!record) return VELK_E_BAD_ARGUMENT;
    return velk::messages("Velk_GetNextMessage", record->storage, [&](auto& s) { return s.GetNextMessage(record); });
}

VELK_API VELK_RESULT Velk_GetMessage(std::uint32_t index, _VELK_MESSAGE_RECORD* record) {
    if (!record) return VELK_E_BAD_ARGUMENT;
    return velk::messages("Velk_GetMessage", record->storage, [&](auto& s) { return s.GetMessage(index, record); });
}

VELK_API VELK_RESULT Velk_SaveMessage(_VELK_MESSAGE_RECORD* record) {
    // A record whose cbSize differs from the record size here is refused before any other field is
    // read.
    if (!record || record->cbSize != sizeof(_VELK_MESSAGE_RECORD)) return VELK_E_BAD_ARGUMENT;
    return velk::messages("Velk_SaveMessage", record->storage, [&](auto& s) { return s.SaveMessage(record); });
}

// Delete and status calls route by their storage argument; index ranges are left to whichever
// store serves that storage.
VELK_API VELK_RESULT Velk_DeleteMessage(std::uint16_t index, std::uint8_t storage) {
    return velk::messages("Velk_DeleteMessage", storage, [&](auto& s) { return s.DeleteMessage(index, storage); });
}

VELK_API VELK_RESULT Velk_SetMessageStatus(std::uint16_t index, std::uint8_t read, std::uint8_t storage) {
    return velk::messages("Velk_SetMessageStatus", storage,
                          [&](auto& s) { return s.SetMessageStatus(index, read, storage); });
}

VELK_API VELK_RESULT Velk_SendMessage(_VELK_MESSAGE_RECORD* record) {
    if (!record || record->cbSize != sizeof(_VELK_MESSAGE_RECORD)) return VELK_E_BAD_ARGUMENT;
    // The recipient is read as text by the card: it must end inside its field.
    record->recipient[sizeof record->recipient - 1] = 0;
    // The recipient is terminated in the caller's own record, not in a copy. Sending has no
    // storage and always goes to the running backend's sending family.
    if (record->recipient[0] == 0) return VELK_E_BAD_ARGUMENT;
    return velk::onCard("Velk_SendMessage", &velk::Backend::sending, [&](auto& f) { return f.SendMessage(record); });
}

VELK_API VELK_RESULT Velk_InitSmsSet() {
    // The SMS settings calls have no storage: they always go through onCard to the card family and
    // never to the computer store.
    return velk::onCard("Velk_InitSmsSet", &velk::Backend::messages, [&](auto& f) { return f.InitSmsSet(); });
}

VELK_API VELK_RESULT Velk_GetSmsCenter(char* number34) {
    if (!number34) return VELK_E_BAD_ARGUMENT;
    return velk::onCard("Velk_GetSmsCenter", &velk::Backend::messages, [&](auto& f) { return f.GetSmsCenter(number34); });
}

VELK_API VELK_RESULT Velk_SetSmsCenter(const char* number) {
    if (!number) return VELK_E_BAD_ARGUMENT;
    // Only a null centre is refused here; its length is left to the card family.
    return velk::onCard("Velk_SetSmsCenter", &velk::Backend::messages, [&](auto& f) { return f.SetSmsCenter(number); });
}

VELK_API VELK_RESULT Velk_GetSmsSaveLocation(std::uint32_t* location) {
    if (!location) return VELK_E_BAD_ARGUMENT;
    return velk::onCard("Velk_GetSmsSaveLocation", &velk::Backend::messages,
                        [&](auto& f) { return f.GetSmsSaveLocation(location); });
}

VELK_API VELK_RESULT Velk_SetSmsSaveLocation(std::uint32_t location) {
    return velk::onCard("Velk_SetSmsSaveLocation", &velk::Backend::messages,
                        [&](auto& f) { return f.SetSmsSaveLocation(location); });
}

// --- contacts and groups ----------------------------------------------------------

VELK_API VELK_RESULT Velk_GetContactCount(std::uint8_t storage, std::uint32_t* count) {
    if (!count) return VELK_E_BAD_ARGUMENT;
    *count = 0;
    // *count is zeroed before routing, so it reads 0 whenever routing answers an error.
    return velk::contacts("Velk_GetContactCount", storage, [&](auto& s) { return s.GetContactCount(storage, count); });
}

VELK_API VELK_RESULT Velk_LoadContacts(std::uint8_t storage) {
    return velk::contacts("Velk_LoadContacts", storage, [&](auto& s) { return s.LoadContacts(storage); });
}

VELK_API VELK_RESULT Velk_GetFirstContact(_VELK_CONTACT_RECORD* record) {
    if (!record) return VELK_E_BAD_ARGUMENT;
    // Each iteration call routes by record->storage afresh, so first and next reach the same store
    // only while the caller leaves storage unchanged in the record.
    return velk::contacts("Velk_GetFirstContact", record->storage, [&](auto& s) { return s.GetFirstContact(record); });
}

VELK_API VELK_RESULT Velk_GetNextContact(_VELK_CONTACT_RECORD* record) {
    if (!record) return VELK_E_BAD_ARGUMENT;
    return velk::contacts("Velk_GetNextContact", record->storage, [&](auto& s) { return s.GetNextContact(record); });
}

VELK_API VELK_RESULT Velk_NewContact(_VELK_CONTACT_RECORD* record) {
    if (!record) return VELK_E_BAD_ARGUMENT;
    // The record is copied so its texts can be terminated without writing into the caller's
    // record. Only the index the store assigns is written back, and only on VELK_OK.
    _VELK_CONTACT_RECORD copy = *record;
    TerminateFields(copy);
    const VELK_RESULT r =
        velk::contacts("Velk_NewContact", copy.storage, [&](auto& s) { return s.NewContact(&copy); });
    if (r == VELK_OK) record->index = copy.index;
    return r;
}

VELK_API VELK_RESULT Velk_SetContact(std::uint32_t index, const _VELK_CONTACT_RECORD* record) {
    if (!record) return VELK_E_BAD_ARGUMENT;
    // Same copy and termination as NewContact; nothing is written back to the caller.
    _VELK_CONTACT_RECORD copy = *record;
    TerminateFields(copy);
    return velk::contacts("Velk_SetContact", copy.storage, [&](auto& s) { return s.SetContact(index, &copy); });
}

VELK_API VELK_RESULT Velk_DeleteContact(std::uint32_t index, std::uint8_t storage) {
    return velk::contacts("Velk_DeleteContact", storage, [&](auto& s) { return s.DeleteContact(index, storage); });
}

VELK_API VELK_RESULT Velk_LoadGroup(std::uint8_t storage) {
    return velk::contacts("Velk_LoadGroup", storage, [&](auto& s) { return s.LoadGroup(storage); });
}

VELK_API VELK_RESULT Velk_GetFirstGroup(_VELK_GROUP_RECORD* record) {
    if (!record) return VELK_E_BAD_ARGUMENT;
    return velk::contacts("Velk_GetFirstGroup", record->storage, [&](auto& s) { return s.GetFirstGroup(record); });
}

VELK_API VELK_RESULT Velk_GetNextGroup(_VELK_GROUP_RECORD* record) {
    if (!record) return VELK_E_BAD_ARGUMENT;
    return velk::contacts("Velk_GetNextGroup", record->storage, [&](auto& s) { return s.GetNextGroup(record); });
}

VELK_API VELK_RESULT Velk_SaveGroup(const _VELK_GROUP_RECORD* record) {
    if (!record) return VELK_E_BAD_ARGUMENT;
    // Group texts are also terminated on a copy; TerminateFields touches only the name here.
    _VELK_GROUP_RECORD copy = *record;
    TerminateFields(copy);
    return velk::contacts("Velk_SaveGroup", copy.storage, [&](auto& s) { return s.SaveGroup(&copy); });
}

VELK_API VELK_RESULT Velk_SetGroup(const _VELK_GROUP_RECORD* record) {
    if (!record) return VELK_E_BAD_ARGUMENT;
    _VELK_GROUP_RECORD copy = *record;
    TerminateFields(copy);
    return velk::contacts("Velk_SetGroup", copy.storage, [&](auto& s) { return s.SetGroup(&copy); });
}

VELK_API VELK_RESULT Velk_DeleteGroup(std::int32_t id, std::uint8_t storage) {
    return velk::contacts("Velk_DeleteGroup", storage, [&](auto& s) { return s.DeleteGroup(id, storage); });
}

// --- call entries -------------------------------------------------------------------

VELK_API VELK_RESULT Velk_GetFirstCallEntry(std::uint8_t listKind, _VELK_CALL_ENTRY* entry) {
    // Call-entry reading ignores any storage and always reads the computer store, after the same
    // readiness check. listKind is passed to the store as given.
    if (!entry) return VELK_E_BAD_ARGUMENT;
    if (VELK_RESULT r = velk::ComputerStoreReady("Velk_GetFirstCallEntry")) return r;
    return velk::pc::callEntries().GetFirstCallEntry(listKind, entry);
}

VELK_API VELK_RESULT Velk_GetNextCallEntry(_VELK_CALL_ENTRY* entry) {
    if (!entry) return VELK_E_BAD_ARGUMENT;
    if (VELK_RESULT r = velk::ComputerStoreReady("Velk_GetNextCallEntry")) return r;
    return velk::pc::callEntries().GetNextCallEntry(entry);
}

VELK_API VELK_RESULT Velk_SaveCallEntry(_VELK_CALL_ENTRY* entry) {
    if (!entry) return VELK_E_BAD_ARGUMENT;
    // The entry is copied and its number terminated. Routing uses the copy's storage, so 2 saves
    // to the computer store and 0 or 1 to the card family, and the new index is copied back only
    // on VELK_OK.
    _VELK_CALL_ENTRY copy = *entry;
    TerminateFields(copy);
    const VELK_RESULT r =
        velk::callEntries("Velk_SaveCallEntry", copy.storage, [&](auto& s) { return s.SaveCallEntry(&copy); });
    if (r == VELK_OK) entry->index = copy.index;
    return r;
}

VELK_API VELK_RESULT Velk_DeleteCallEntry(std::uint32_t index, std::uint8_t storage) {
    return velk::callEntries("Velk_DeleteCallEntry", storage,
                             [&](auto& s) { return s.DeleteCallEntry(index, storage); });
}

VELK_API VELK_RESULT Velk_ClearCallEntries(std::uint8_t listKind, std::uint8_t storage) {
    return velk::callEntries("Velk_ClearCallEntries", storage,
                             [&](auto& s) { return s.ClearCallEntries(listKind, storage); });
}

VELK_API VELK_RESULT Velk_GetCallEntryCount(std::uint8_t listKind, std::uint8_t storage, std::uint32_t* count) {
    // A null count is refused before routing; unlike GetContactCount, count is not zeroed here.
    if (!count) return VELK_E_BAD_ARGUMENT;
    return velk::callEntries("Velk_GetCallEntryCount", storage,
                             [&](auto& s) { return s.GetCallEntryCount(listKind, storage, count); });
}
