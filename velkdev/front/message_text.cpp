#include "velkdev/front/message_text.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"

namespace velk {

_VELK_MESSAGE_RECORD WithTextBody(const _VELK_MESSAGE_RECORD& stored, const QByteArray& text) {
    _VELK_MESSAGE_RECORD r = stored;
    std::memset(r.body, 0, sizeof r.body);
    r.bodyLength = static_cast<std::uint8_t>(
        codepage::CopyText(reinterpret_cast<char*>(r.body), std::min<std::size_t>(sizeof r.body, 256), text.constData(),
                           static_cast<std::size_t>(text.size())));
    r.coding = 0;
    return r;
}

QByteArray StoredText(const _VELK_MESSAGE_RECORD& stored) {
    const char* body = reinterpret_cast<const char*>(stored.body);
    return QByteArray(body, static_cast<qsizetype>(codepage::FieldLength(body, sizeof stored.body)));
}

}  // namespace velk
