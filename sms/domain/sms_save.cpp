// Saving messages into a store: capacity, one record (single or in parts),
// copies for a list of recipients.
#include <cstring>

#include "core/base.h"
#include "core/settings_store.h"
#include "platform/codepage.h"
#include "sms/domain/sms_convert.h"
#include "sms/domain/sms_limits.h"
#include "sms/domain/tbl_sms.h"

namespace {

// SplitRecipients stops at this many numbers when more text follows; 200 numbers followed only by
// a trailing separator still pass.
constexpr int kMostRecipients = 200;
constexpr std::size_t kMostNumberChars = 120;

// The length of the separator at p: ";" or the full-width semicolon, else 0.
std::size_t separatorAt(const char* p, std::size_t left) {
    // Called only with left at least 1, so p[0] is readable; the two-byte form is tested only when
    // both bytes lie inside the text.
    if (*p == ';') return 1;
    if (left >= 2 && static_cast<unsigned char>(p[0]) == 0xA3 && static_cast<unsigned char>(p[1]) == 0xBB) return 2;
    return 0;
}

// A number passes when it is non-empty, at most 120 bytes, and each byte is ';' or found among the
// first allowedLen bytes of allowed. A NUL byte always fails, and with allowedLen 0 any byte other
// than ';' fails.
bool validNumber(const std::string& n, const char* allowed) {
    if (n.empty() || n.size() > kMostNumberChars) return false;
    const std::size_t allowedLen = codepage::FieldLength(allowed, 32);
    for (char c : n)
        if (c != ';' && (c == 0 || !std::memchr(allowed, c, allowedLen))) return false;
    return true;
}

}  // namespace

// Compares the card's capacity for the store with its total plus n. For example, capacity 50 and
// total 48 pass n 2 (50 >= 50) but not n 3. An unknown storage code reports room.
std::uint16_t TBL_sms::CheckCapacity(std::uint8_t storage, int n) const {
    if (storage > STORAGE_PC) return 0;
    SettingRecord limits{};
    BL_GetSetting(&limits, storage, KIND_TEXT);
    const auto capacity = static_cast<std::uint16_t>(limits.messageCapacity);
    if (capacity >= n + totals_[storage]) return 0;
    switch (storage) {
    case STORAGE_SIM: return SMS_E_SIM_FULL;
    case STORAGE_ME: return SMS_E_ME_FULL;
    default: return SMS_E_PC_FULL;
    }
}

// The last body byte is forced to NUL so measuring never runs past the buffer. The part count then
// chooses between saveSingle and saveParts.
std::uint16_t TBL_sms::SaveOne(SmsRecord& rec) {
    if (rec.storage > STORAGE_PC) return SMS_E_BAD_INPUT;
    rec.body[sizeof rec.body - 1] = 0;
    const SmsLength len = GetSmsLength(rec.body);
    if (len.coding < 0) return SMS_E_BAD_INPUT;
    // No limits from the card (0) leave no room: nothing is cut or stored.
    const int parts = GetSmsPartCount(len.coding, len.length);
    // The part total travels in one byte, so more than 255 parts cannot be numbered.
    if (parts <= 0 || parts > 255) return SMS_E_BAD_INPUT;
    return parts > 1 ? saveParts(rec, len.coding, parts) : saveSingle(rec, len.coding, len.length);
}

namespace {

// The list copy of a saved message: header, number, time, storage, status,
// folder, replace type, service centre and the saved body as text.
SmsRecord listCopy(const SmsRecord& rec, const _VELK_MESSAGE_RECORD& d, bool septets) {
    // The header fields come from the device record as saved, so the list copy carries the index
    // and reference the library stored.
    SmsRecord c{};
    c.size = sizeof c;
    c.index = d.index;
    c.concatenated = d.concatenated;
    c.reference = d.reference;
    c.total = d.total;
    c.partNumber = d.partNumber;
    c.replaceType = rec.replaceType;
    c.storage = rec.storage;
    c.status = rec.status;
    c.folder = rec.folder;
    smsconv::CopyField(c.number, sizeof c.number, rec.number, sizeof rec.number);
    smsconv::CopyField(c.serviceCentre, sizeof c.serviceCentre, rec.serviceCentre, sizeof rec.serviceCentre);
    // A sent or unsent message whose device record has 0 as its first time word keeps an empty
    // time text.
    const bool unsentYearZero = (rec.status == SMS_SENT || rec.status == SMS_UNSENT) && d.sentTime[0] == 0;
    if (!unsentYearZero) smsconv::CopyField(c.time, sizeof c.time, rec.time, sizeof rec.time);
    const char* body = reinterpret_cast<const char*>(d.body);
    const auto len = static_cast<qsizetype>(smsconv::DeviceBodyLength(d, septets));
    smsconv::SetBody(c, septets ? SeptetsToText(d.body, static_cast<int>(len)) : QByteArray(body, len));
    return c;
}

}  // namespace

// Capacity is checked for all parts before any is saved. A failure stops the loop, leaving the
// earlier parts stored and listed, where join makes them one incomplete record; failing at part 3
// of 4 leaves parts 1 and 2 joined.
std::uint16_t TBL_sms::saveParts(SmsRecord& rec, int coding, int parts) {
    const std::uint8_t s = rec.storage;
    if (const std::uint16_t full = CheckCapacity(s, parts)) return full;
    const auto reference =
        static_cast<std::uint16_t>(rec.status == SMS_UNSENT ? NextDraftReference() : NextSmsReference());
    const SmsLimits limits = CurrentSmsLimits();
    const auto time = smsconv::TimeWords(rec.time);
    const bool septets = coding == SMS_CODING_GSM && s != STORAGE_PC;
    std::uint16_t result = 0;
    for (int k = 0; k < parts; ++k) {
        _VELK_MESSAGE_RECORD d = smsconv::ToDevice(rec, time);
        d.index = rec.index;
        d.concatenated = 1;
        d.reference = reference;
        d.total = static_cast<std::uint8_t>(parts);
        d.partNumber = static_cast<std::uint8_t>(k + 1);
        d.coding = coding == SMS_CODING_GSM ? VELK_CODING_GSM : VELK_CODING_UCS2;
        // 7-bit text for the computer store goes as text, cut at the 7-bit part limit.
        const QByteArray body = septets ? GetSmsPart(rec.body, coding, k, limits)
                                        : GetTextPart(rec.body, limits.Part(coding), k);
        smsconv::SetDeviceBody(d, body, septets);
        result = Velk_SaveMessage(&d);
        if (result != 0) break;  // the parts saved so far stay
        append(s, std::make_unique<SmsRecord>(listCopy(rec, d, septets)));
    }
    // The reference counter advances whether or not every part was saved.
    AdvanceSmsReference();
    join(s);
    recount(s);
    return result;
}

// The limits give one part as long as the body, so GetSmsPart packs the whole body at once; an
// empty body is never packed and goes as plain text.
std::uint16_t TBL_sms::saveSingle(SmsRecord& rec, int coding, int length) {
    const std::uint8_t s = rec.storage;
    if (const std::uint16_t full = CheckCapacity(s, 1)) return full;
    const auto time = smsconv::TimeWords(rec.time);
    _VELK_MESSAGE_RECORD d = smsconv::ToDevice(rec, time);
    d.coding = coding == SMS_CODING_GSM ? VELK_CODING_GSM : VELK_CODING_UCS2;
    const bool septets = coding == SMS_CODING_GSM && s != STORAGE_PC && length > 0;
    const SmsLimits limits{length, length, length, length};  // one part holding everything
    smsconv::SetDeviceBody(d, septets ? GetSmsPart(rec.body, coding, 0, limits) : QByteArray(rec.body), septets);
    const std::uint16_t result = Velk_SaveMessage(&d);
    if (result != 0) return result;
    append(s, std::make_unique<SmsRecord>(listCopy(rec, d, septets)));
    // A record carrying a concatenation header is one part of a message, so it is joined with any
    // of its parts already listed.
    if (rec.concatenated) join(s);
    recount(s);
    return 0;
}

// Steps through the text one character at a time with codepage::CharLength, so a byte inside a
// multi-byte character is never taken for a separator. Each separator closes a number: "1;;2"
// gives "1", "" and "2" and fails on the empty one, while a trailing ";" adds nothing. A null or
// empty text gives no numbers and 0.
std::uint16_t TBL_sms::SplitRecipients(const char* text, const char* allowed, std::vector<std::string>* numbers) {
    numbers->clear();
    const std::size_t len = text ? std::strlen(text) : 0;
    std::size_t start = 0, pos = 0;
    while (pos < len) {
        const std::size_t sep = separatorAt(text + pos, len - pos);
        if (sep == 0) {
            pos += codepage::CharLength(text + pos, len - pos);
            continue;
        }
        numbers->emplace_back(text + start, pos - start);
        pos += sep;
        start = pos;
        if (numbers->size() == kMostRecipients && start < len) return SMS_E_TOO_MANY;
    }
    if (start < len) numbers->emplace_back(text + start, len - start);
    for (const std::string& n : *numbers)
        if (!validNumber(n, allowed)) return SMS_E_BAD_NUMBER;
    return 0;
}

// Empty or absent recipients mean rec's own number; if that is empty too, one copy is still saved
// with an empty number. The first failing copy ends the run, and earlier copies stay saved.
std::uint16_t TBL_sms::SaveToRecipients(const SmsRecord* rec, const char* recipients) {
    if (!rec) return SMS_E_NO_RECORD;
    char own[sizeof rec->number];
    smsconv::CopyField(own, sizeof own, rec->number, sizeof rec->number);
    const char* text = recipients && *recipients ? recipients : own;
    std::vector<std::string> numbers;
    const char* allowed = core_.set ? core_.set->FieldSizes(STORAGE_PC).numberChars : "";
    if (const std::uint16_t r = SplitRecipients(text, allowed, &numbers)) return r;
    if (numbers.empty()) numbers.emplace_back();
    for (const std::string& n : numbers) {
        SmsRecord copy = *rec;
        smsconv::CopyField(copy.number, sizeof copy.number, n.c_str(), n.size());
        if (copy.replaceType != 0) deleteReplaced(copy);
        if (const std::uint16_t r = SaveOne(copy)) return r;
    }
    return 0;
}

// SaveOne writes into its record, so it gets a copy and rec stays as given.
std::uint16_t TBL_sms::SaveToOwnNumber(const SmsRecord* rec) {
    if (!rec) return SMS_E_NO_RECORD;
    SmsRecord copy = *rec;
    return SaveOne(copy);
}
