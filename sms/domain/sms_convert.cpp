/*
 * Converts between the library's message record and SmsRecord. Every text field passes through
 * CopyField, a bounded copy that measures the source within its field, cuts on a character
 * boundary when needed and terminates the result. Times are kept as text in SmsRecord, and the
 * same pattern is used to format and parse them.
 */
#include "sms/domain/sms_convert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/codepage.h"

namespace smsconv {

std::size_t CopyField(char* dst, std::size_t dstSize, const char* src, std::size_t srcMax, std::size_t limit) {
    if (!dst || dstSize == 0) return 0;
    // A 24-byte field with limit 20 gives room 20, so a 22-byte source is cut to at most 20 bytes.
    // A null dst or a zero size writes nothing and returns 0.
    const std::size_t room = std::min(dstSize - 1, limit);
    const std::size_t len = codepage::FieldLength(src, srcMax);
    // Most texts fit: copy them whole without walking their characters.
    const std::size_t n = len <= room ? len : codepage::CutLength(src, len, room);
    // memmove is used, so the source and destination may overlap.
    if (n) std::memmove(dst, src, n);
    dst[n] = 0;
    return n;
}

void AppendBody(SmsRecord& r, const char* text, std::size_t len) {
    const std::size_t have = codepage::FieldLength(r.body, SMS_BODY_CHARS);
    // Expects the body to hold at most SMS_BODY_CHARS bytes already. With 790 held and 20 offered,
    // only the first 10 bytes, or fewer at a character boundary, are appended.
    const std::size_t room = SMS_BODY_CHARS - have;
    len = codepage::FieldLength(text, len);
    const std::size_t n = len <= room ? len : codepage::CutLength(text, len, room);
    std::memcpy(r.body + have, text, n);
    r.body[have + n] = 0;
}

void SetBody(SmsRecord& r, const QByteArray& text) {
    CopyField(r.body, sizeof r.body, text.constData(), static_cast<std::size_t>(text.size()), SMS_BODY_CHARS);
}

void FormatTime(char (&out)[24], const std::uint16_t* w) {
    // A four-digit year gives exactly 20 characters: 10 for the date, two spaces and 8 for the
    // time. The wide buffer lets larger words format fully before the cut to 20.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%4d-%02d-%02d  %02d:%02d:%02d", w[0], w[1], w[2], w[3], w[4], w[5]);
    CopyField(out, sizeof out, buf, sizeof buf, 20);
}

std::array<std::uint16_t, 7> TimeWords(char (&text)[24]) {
    std::array<std::uint16_t, 7> w{};
    // An empty text takes the local time now and writes it back, so later reads of the same text
    // give the same words.
    if (codepage::FieldLength(text, sizeof text) == 0) {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        w = {static_cast<std::uint16_t>(tm.tm_year + 1900), static_cast<std::uint16_t>(tm.tm_mon + 1),
             static_cast<std::uint16_t>(tm.tm_mday), static_cast<std::uint16_t>(tm.tm_hour),
             static_cast<std::uint16_t>(tm.tm_min), static_cast<std::uint16_t>(tm.tm_sec), 0};
        FormatTime(text, w.data());
        return w;
    }
    char bounded[24];
    // Copied into a terminated local buffer first, because text need not be terminated within its
    // 24 bytes. Any field that sscanf cannot read stays 0.
    CopyField(bounded, sizeof bounded, text, sizeof text);
    int v[6] = {};
    std::sscanf(bounded, "%4d-%02d-%02d  %02d:%02d:%02d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    for (int i = 0; i < 6; ++i) w[i] = static_cast<std::uint16_t>(v[i]);
    return w;
}

std::uint8_t FolderOf(std::uint8_t status) {
    switch (status) {
    case SMS_READ:
    case SMS_UNREAD: return FOLDER_INBOX;
    case SMS_SENT: return FOLDER_SENT;
    case SMS_UNSENT: return FOLDER_DRAFTS;
    case SMS_OTHER: return FOLDER_OTHER;
    default: return FOLDER_ALL;
    }
}

SmsRecord FromDevice(const _VELK_MESSAGE_RECORD& d) {
    SmsRecord r{};
    r.size = sizeof r;
    r.index = d.index;
    r.concatenated = d.concatenated;
    r.replaceType = d.replaceType;
    r.reference = d.reference;
    r.total = d.total;
    r.partNumber = d.partNumber;
    CopyField(r.serviceCentre, sizeof r.serviceCentre, d.serviceCentre, sizeof d.serviceCentre);
    CopyField(r.body, sizeof r.body, reinterpret_cast<const char*>(d.body), sizeof d.body, SMS_BODY_CHARS);
    r.status = d.status;
    r.storage = d.storage;
    r.folder = FolderOf(d.status);
    switch (r.folder) {
    case FOLDER_INBOX:
        CopyField(r.number, sizeof r.number, d.sender, sizeof d.sender, 120);
        FormatTime(r.time, d.receivedTime);
        break;
    case FOLDER_SENT:
    case FOLDER_DRAFTS:
        CopyField(r.number, sizeof r.number, d.recipient, sizeof d.recipient, 120);
        // A zero first word means there is no send time, so the time text stays empty. Folders
        // other than inbox, sent and drafts get no number and no time.
        if (d.sentTime[0] != 0) FormatTime(r.time, d.sentTime);
        break;
    default: break;
    }
    return r;
}

_VELK_MESSAGE_RECORD ToDevice(const SmsRecord& r, const std::array<std::uint16_t, 7>& time) {
    _VELK_MESSAGE_RECORD d{};
    d.cbSize = sizeof d;
    d.replaceType = r.replaceType;
    CopyField(d.serviceCentre, sizeof d.serviceCentre, r.serviceCentre, sizeof r.serviceCentre);
    d.status = r.status;
    d.storage = r.storage;
    // Fields not set here, such as the index and the part data, stay zero.
    const bool inbox = r.folder == FOLDER_INBOX;
    CopyField(inbox ? d.sender : d.recipient, sizeof d.sender, r.number, sizeof r.number, 127);
    std::memcpy(inbox ? d.receivedTime : d.sentTime, time.data(), sizeof d.sentTime);
    return d;
}

void SetDeviceBody(_VELK_MESSAGE_RECORD& d, const QByteArray& body, bool septets) {
    std::memset(d.body, 0, sizeof d.body);
    std::size_t n = static_cast<std::size_t>(body.size());
    // Septets are copied raw with no terminator. Text goes through CopyField, which keeps at most
    // one byte less than the field.
    if (septets) {
        // A part or single message is at most 160 septets: the length byte counts them.
        n = std::min(n, kMostSeptets);
        std::memcpy(d.body, body.constData(), n);
    } else {
        n = CopyField(reinterpret_cast<char*>(d.body), sizeof d.body, body.constData(), n);
    }
    // Text is read by its terminator; its length byte only saturates.
    d.bodyLength = static_cast<std::uint8_t>(std::min(n, kMostSeptets));
}

std::size_t DeviceBodyLength(const _VELK_MESSAGE_RECORD& d, bool septets) {
    // For septets the length byte is the only count, since septet data has no terminator.
    if (septets) return d.bodyLength;
    return codepage::FieldLength(reinterpret_cast<const char*>(d.body), sizeof d.body);
}

}  // namespace smsconv
