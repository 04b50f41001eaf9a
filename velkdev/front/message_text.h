// Message bodies as readers get them, shared by the card stores and the
// computer store.
#pragma once

#include <QByteArray>

#include "velkdev/velkdev.h"

namespace velk {

// Puts text into the body field: as much as the 320-byte field holds with
// its terminator, never half a double-byte character. bodyLength gets the
// byte count as far as its one byte reaches (255); the terminator marks the
// end of a longer text.
void SetTextBody(_VELK_MESSAGE_RECORD& r, const char* text, std::size_t length);
// The stored record with text as its body (SetTextBody), coding 0.
_VELK_MESSAGE_RECORD WithTextBody(const _VELK_MESSAGE_RECORD& stored, const QByteArray& text);
// The body of a record kept as text, bounded by its field.
QByteArray StoredText(const _VELK_MESSAGE_RECORD& stored);
// Septets of the default alphabet (with its escapes) as code-page text.
QByteArray SeptetsToText(const std::uint8_t* septets, std::size_t count);

}  // namespace velk
