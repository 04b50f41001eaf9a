// Sending: a body cut into messages in its coding and handed to the library
// one recipient after another. All recipients of one send share one
// concatenation reference; the counter advances once per recipient, and the
// parts of a concatenated message go 2000 ms apart, as the card needs.
#include <cstring>

#include "core/base.h"
#include "core/settings_store.h"
#include "platform/delay.h"
#include "sms/domain/sms_convert.h"
#include "sms/domain/sms_limits.h"
#include "sms/domain/tbl_sms.h"

namespace {

// The wait falls between the parts sent to one recipient, never after the last part.
constexpr int kPartSpacingMs = 2000;
// A longer recipient is cut to this many bytes by CopyField.
constexpr std::size_t kMostRecipientChars = 127;

// Builds a zeroed device record holding only size, storage, coding, recipient and time; callers
// add the concatenation header and the body.
_VELK_MESSAGE_RECORD outgoing(std::uint8_t storage, int coding, const std::string& number,
                              const std::array<std::uint16_t, 7>& time) {
    _VELK_MESSAGE_RECORD d{};
    d.cbSize = sizeof d;
    d.storage = storage;
    d.coding = coding == SMS_CODING_GSM ? VELK_CODING_GSM : VELK_CODING_UCS2;
    smsconv::CopyField(d.recipient, sizeof d.recipient, number.c_str(), number.size(), kMostRecipientChars);
    std::copy(time.begin(), time.end(), d.sentTime);
    return d;
}

// TimeWords is given an empty text, which the store takes as the time now.
std::array<std::uint16_t, 7> now() {
    char text[24] = {};
    return smsconv::TimeWords(text);
}

}  // namespace

// count is reset first, so it is 0 on every early return; with sent null the count goes to a
// local.
std::uint16_t TBL_sms::Send(const SmsRecord* rec, const char* recipients, int* sent) {
    int ignored = 0;
    int& count = sent ? *sent : ignored;
    count = 0;
    if (!rec) return SMS_E_NO_RECORD;
    if (!recipients || !*recipients) return SMS_E_NO_RECIPIENT;
    std::vector<std::string> numbers;
    const char* allowed = core_.set ? core_.set->FieldSizes(STORAGE_PC).numberChars : "";
    if (const std::uint16_t r = SplitRecipients(recipients, allowed, &numbers)) return r;

    char body[sizeof rec->body];
    // At most 800 bytes of the body are copied, so a longer text is cut before it is measured.
    smsconv::CopyField(body, sizeof body, rec->body, sizeof rec->body, SMS_BODY_CHARS);
    const SmsLength len = GetSmsLength(body);
    if (len.coding < 0) return SMS_E_BAD_INPUT;
    const SmsLimits limits = CurrentSmsLimits();
    // A card that gave no limits leaves no room: nothing can be cut or sent.
    if (limits.Single(len.coding) <= 0) return SMS_E_BAD_INPUT;

    std::uint16_t result = 0;
    // A body over the single-message limit goes in parts. For example, three parts to two
    // recipients, all accepted, leave count at 6.
    if (len.length > limits.Single(len.coding)) {
        const int parts = GetSmsPartCount(len.coding, len.length, limits);
        if (parts <= 0 || parts > 255) return SMS_E_BAD_INPUT;
        const auto reference = static_cast<std::uint16_t>(NextSmsReference());
        const bool septets = len.coding == SMS_CODING_GSM;
        for (const std::string& number : numbers) {
            bool failed = false;
            for (int k = 0; k < parts; ++k) {
                _VELK_MESSAGE_RECORD d = outgoing(rec->storage, len.coding, number, now());
                d.concatenated = 1;
                d.reference = reference;
                d.total = static_cast<std::uint8_t>(parts);
                d.partNumber = static_cast<std::uint8_t>(k + 1);
                smsconv::SetDeviceBody(d, GetSmsPart(body, len.coding, k, limits), septets);
                // After a failed part, the remaining parts for that recipient are still built and
                // spaced but not sent, and the send ends after this recipient; count keeps only
                // the parts that went.
                if (!failed) {
                    result = Velk_SendMessage(&d);
                    if (result == 0) ++count;
                    else failed = true;
                }
                if (k + 1 < parts) platform::Delay(kPartSpacingMs);
            }
            AdvanceSmsReference();
            if (failed) break;
        }
        return result;
    }

    // The whole-length limits make GetSmsPart return the full body as one part; an empty body is
    // handed over as text.
    const bool septets = len.coding == SMS_CODING_GSM && len.length > 0;
    const SmsLimits whole{len.length, len.length, len.length, len.length};
    for (const std::string& number : numbers) {
        _VELK_MESSAGE_RECORD d = outgoing(rec->storage, len.coding, number, now());
        smsconv::SetDeviceBody(d, septets ? GetSmsPart(body, len.coding, 0, whole) : QByteArray(body), septets);
        result = Velk_SendMessage(&d);
        if (result != 0) break;
        ++count;
    }
    return result;
}
