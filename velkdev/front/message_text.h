// Message bodies as readers get them, shared by the card stores and the
// computer store.
#pragma once

#include <QByteArray>

#include "velkdev/velkdev.h"

namespace velk {

// The stored record with text as its body: NUL-terminated code-page text,
// its length in bodyLength, coding 0.
_VELK_MESSAGE_RECORD WithTextBody(const _VELK_MESSAGE_RECORD& stored, const QByteArray& text);
// The body of a record kept as text, bounded by its field.
QByteArray StoredText(const _VELK_MESSAGE_RECORD& stored);

}  // namespace velk
