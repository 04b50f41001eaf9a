/*
 * Fills a field-size record from one storage's spec. The values every storage shares stay fixed:
 * the number alphabet with the 8-bit mask, and the SMS size with the GSM 7-bit and UCS-2 mask.
 */
#include "velkdev/front/field_sizes.h"

#include <cstring>

namespace velk {

_VELK_FIELD_SIZES MakeFieldSizes(std::uint8_t storage, const FieldSizeSpec& s) {
    _VELK_FIELD_SIZES f{};
    f.cbSize = sizeof f;
    f.storage = storage;
    f.numberSize = s.number;
    f.numberMask = 2;
    std::strcpy(f.numberChars, "0123456789+*#pPwW");
    f.nameSize = s.name;
    f.nameMask = s.nameMask;
    f.emailSize = s.email;
    // A field the storage lacks (size 0) also gets mask 0, whatever the spec holds; for example,
    // email 0 gives emailMask 0. nameMask alone is copied even when the name size is 0.
    f.emailMask = s.email ? s.emailMask : 0;
    f.text2Size = s.text2;
    f.text2Mask = s.text2 ? s.textMask : 0;
    f.text3Size = s.text3;
    f.text3Mask = s.text3 ? s.textMask : 0;
    f.urlSize = s.url;
    f.urlMask = s.url ? s.urlMask : 0;
    f.noteSize = s.note;
    f.noteMask = s.note ? s.textMask : 0;
    f.passThrough = s.groups;
    f.contactCapacity = s.contacts;
    f.numberSlots = s.numberSlots;
    f.messageCapacity = s.messages;
    f.smsSize = 1120;
    f.smsMask = 1 | 4;
    f.furtherSize = s.further;
    f.furtherMask = s.further ? (1 | 4) : 0;
    return f;
}

}  // namespace velk
