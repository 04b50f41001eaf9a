#include "velkdev/front/message_text.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"

namespace velk {

void SetTextBody(_VELK_MESSAGE_RECORD& r, const char* text, std::size_t length) {
    std::memset(r.body, 0, sizeof r.body);
    const std::size_t n = codepage::CopyText(reinterpret_cast<char*>(r.body), sizeof r.body, text, length);
    r.bodyLength = static_cast<std::uint8_t>(std::min<std::size_t>(n, 255));
}

_VELK_MESSAGE_RECORD WithTextBody(const _VELK_MESSAGE_RECORD& stored, const QByteArray& text) {
    _VELK_MESSAGE_RECORD r = stored;
    SetTextBody(r, text.constData(), static_cast<std::size_t>(text.size()));
    r.coding = 0;
    return r;
}

QByteArray StoredText(const _VELK_MESSAGE_RECORD& stored) {
    const char* body = reinterpret_cast<const char*>(stored.body);
    return QByteArray(body, static_cast<qsizetype>(codepage::FieldLength(body, sizeof stored.body)));
}

}  // namespace velk
