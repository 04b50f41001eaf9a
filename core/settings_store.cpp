/*
 * Turns the library's per-storage field sizes into character limits and keeps them for the
 * windows. RefreshCapacities must run first: it reads the sizes for each storage and caches two
 * limit records for each, one for text coding and one for UCS2. GetSetting then copies a cached
 * record into the caller's buffer, and BL_GetSetting reaches it through the core.
 */
#include "core/settings_store.h"

#include <cstring>

#include "core/base.h"

TBLSet::TBLSet() = default;

// The lowest mask bit set picks the coding. For 1120 bits, bit 1 gives 160 characters, bit 2 gives
// 140 and bit 4 gives 70.
std::int32_t TBLSet::Characters(std::uint32_t bits, std::uint8_t mask) {
    if (mask & 1) return static_cast<std::int32_t>(bits / 7);
    if (mask & 2) return static_cast<std::int32_t>(bits / 8);
    if (mask & 4) return static_cast<std::int32_t>(bits / 16);
    return 0;
}

SettingRecord TBLSet::Build(const _VELK_FIELD_SIZES& f, std::uint8_t kind, std::uint8_t storage) {
    SettingRecord r{};
    r.contactCapacity = static_cast<std::int32_t>(f.contactCapacity);
    r.passThrough = static_cast<std::int32_t>(f.passThrough);
    r.numberLength = Characters(f.numberSize, f.numberMask);
    r.emailLength = Characters(f.emailSize, f.emailMask);
    r.numberSlots = f.numberSlots;
    r.messageCapacity = static_cast<std::int32_t>(f.messageCapacity);
    r.kind = kind;
    r.storage = storage;
    if (kind == KIND_TEXT) {
        r.nameLength = Characters(f.nameSize, f.nameMask);
        r.text2Length = Characters(f.text2Size, f.text2Mask);
        r.urlLength = Characters(f.urlSize, f.urlMask);
        r.text3Length = Characters(f.text3Size, f.text3Mask);
        r.noteLength = Characters(f.noteSize, f.noteMask);
        // With 160 characters (mask bit 1) a part gets 153; with 140 (bit 2) it gets 134. With
        // neither bit set, the part stays 0 from the zero-filled record.
        r.smsLength = Characters(f.smsSize, f.smsMask);
        // A part of a long message gives room to the concatenation header.
        if (f.smsMask & 1) r.smsPartLength = r.smsLength - 7;
        else if (f.smsMask & 2) r.smsPartLength = r.smsLength - 6;
        r.furtherLength = Characters(f.furtherSize, f.furtherMask);
    } else {
        // UCS2 limits ignore the masks and count 16 bits per character: 1120 bits give 70
        // characters and a part of 67.
        r.nameLength = f.nameSize / 16;
        r.text2Length = f.text2Size / 16;
        r.text3Length = f.text3Size / 16;
        r.noteLength = f.noteSize / 16;
        r.smsLength = static_cast<std::int32_t>(f.smsSize / 16);
        r.smsPartLength = r.smsLength - 3;
        r.furtherLength = static_cast<std::int32_t>(f.furtherSize / 16);
    }
    // A limit is never negative: with no field sizes every limit is 0 ("no room").
    if (r.smsPartLength < 0) r.smsPartLength = 0;
    return r;
}

std::uint16_t TBLSet::RefreshCapacities() {
    static const std::uint8_t order[3] = {STORAGE_PC, STORAGE_SIM, STORAGE_ME};
    std::uint16_t results[3] = {};
    for (std::uint8_t storage : order) {
        _VELK_FIELD_SIZES f{};
        f.cbSize = sizeof f;
        f.storage = storage;
        // Results are indexed by the storage value itself, not by loop position.
        results[storage] = Velk_GetFieldSizes(&f);
        // A failed read gives all limits 0. The number characters fill up to
        // 32 bytes and are read within that width.
        if (results[storage] != 0) f = {};
        sizes_[storage] = f;
        records_[storage][0] = Build(f, KIND_TEXT, storage);
        records_[storage][1] = Build(f, KIND_UCS2, storage);
    }
    // A SIM failure is reported ahead of a card-memory one, and both ahead of a PC one; 0 only
    // when all three reads succeeded.
    if (results[STORAGE_SIM]) return results[STORAGE_SIM];
    if (results[STORAGE_ME]) return results[STORAGE_ME];
    return results[STORAGE_PC];
}

void TBLSet::GetSetting(SettingRecord* dest, std::uint8_t storage, std::uint8_t kind) {
    if (!dest || storage > STORAGE_PC) return;
    if (kind == KIND_7BIT) {
        // The 7-bit kind always yields all-zero limits.
        output_ = SettingRecord{};
    } else if (kind == KIND_TEXT || kind == KIND_UCS2) {
        output_ = records_[storage][kind == KIND_TEXT ? 0 : 1];
        output_.kind = kind;
        output_.storage = storage;
    } else {
        // An unknown kind leaves the destination untouched.
        return;
    }
    std::memcpy(dest, &output_, sizeof output_);
}

void BL_GetSetting(SettingRecord* dest, std::uint8_t storage, std::uint8_t kind) {
    // Without a core there are no limits: the destination is left as it is.
    if (TBL_base* b = BL_base(); b && b->set) b->set->GetSetting(dest, storage, kind);
}
