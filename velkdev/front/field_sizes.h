// Building a field-size record from the few numbers that differ between
// storages; the card backends and the computer store describe their limits
// with it.
#pragma once

#include <cstdint>

#include "velkdev/velkdev.h"

namespace velk {

// A field-size record: sizes in bits, masks 1 GSM 7-bit, 2 8-bit, 4 UCS-2.
struct FieldSizeSpec {
    std::uint16_t number, name, email, text2, text3, url, note;
    std::uint8_t nameMask, emailMask, textMask, urlMask;
    std::uint32_t groups, contacts;
    std::uint16_t numberSlots;
    std::uint32_t messages, further;
};

_VELK_FIELD_SIZES MakeFieldSizes(std::uint8_t storage, const FieldSizeSpec& s);

}  // namespace velk
