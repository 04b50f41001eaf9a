/*
 * Keeps the USSD state machine and turns library answers into display text. Request and Cancel
 * move the state through sending, waiting and ready, and DecodeResponse sets it to answered. The
 * dialogue flag opens and closes from the answer's status. Notices are posted to the core only
 * when the dialogue flag actually flips. The BL_ functions reach the object through BL_base() and
 * fall back to BL_ERR_CREATE, unavailable or not busy when the core is absent.
 */
#include "services/domain/tbl_ussd.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/base.h"
#include "core/messages.h"
#include "core/strings.h"
#include "platform/codepage.h"
#include "sms/domain/sms_coding.h"

// Ties the library's record layout to the sizes the facade promises, so copying kUssdRecordSize
// bytes in BL_UssdDecodeResponse fills exactly one record.
static_assert(sizeof(_VELK_USSD_RESPONSE) == kUssdRecordSize);
static_assert(sizeof(_VELK_USSD_RESPONSE::data) == kUssdAnswerSize);

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

std::string text(unsigned id) { return codepage::FromQString(GetString(id)).toStdString(); }

// UCS-2 hex digits, big-endian units, to code-page text: length / 4 units.
std::string ucs2FromHex(const char* hex, std::size_t digits) {
    // For example, "00410042" is 8 digits, giving 4 bytes and 2 units (0x0041 and 0x0042), which
    // become "AB"; digits beyond a multiple of four are dropped, and a hex error gives an empty
    // string.
    std::vector<std::uint8_t> bytes(digits / 2 + 1, 0);
    if (HexToBytes(bytes.data(), static_cast<int>(bytes.size()), hex, static_cast<int>(digits)) != 0) return {};
    const std::size_t units = digits / 4;
    std::vector<std::uint16_t> ucs2(units);
    for (std::size_t i = 0; i < units; ++i) ucs2[i] = static_cast<std::uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    // Two output bytes per unit allow for double-byte code-page characters.
    std::vector<char> out(2 * units + 1, 0);
    const int n = UnicodeToAnsi(out.data(), static_cast<int>(out.size()), ucs2.data(), static_cast<int>(units));
    return n > 0 ? std::string(out.data(), static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

TBL_Ussd::TBL_Ussd(TBL_base& core) : core_(core) {}
TBL_Ussd::~TBL_Ussd() = default;

// --- states ----------------------------------------------------------------------

void TBL_Ussd::done() { core_.Post(UM_USSD_DONE, 0, 0); }

void TBL_Ussd::openDialogue() {
    if (!dialogue_) core_.Post(UM_USSD_BUSY, 1, 0);
    dialogue_ = true;
}

void TBL_Ussd::closeDialogue() {
    if (dialogue_) core_.Post(UM_USSD_BUSY, 0, 0);
    dialogue_ = false;
}

void TBL_Ussd::setUnavailable() {
    // Sets the state before the cancel and the notices, so a receiver of the posts reads the new
    // state.
    state_ = USSD_UNAVAILABLE;
    // The card left the ready state: a dialogue still open would keep the
    // network page locked and the program from closing, so it ends here.
    if (dialogue_) Velk_SendUssdCancel();
    closeDialogue();
    done();
}

void TBL_Ussd::setReady() {
    state_ = USSD_READY;
    closeDialogue();
    done();
}

void TBL_Ussd::setSending() {
    state_ = USSD_SENDING;
    openDialogue();
    done();
}

void TBL_Ussd::setWaiting() {
    state_ = USSD_WAITING;
    // Clears the previous answer while the next one is awaited.
    std::memset(answer_, 0, sizeof answer_);
    done();
}

void TBL_Ussd::Finish(bool ready) {
    if (ready)
        setReady();
    else
        setUnavailable();
}

// --- requests --------------------------------------------------------------------

bool TBL_Ussd::AllowedFirstString(const char* s, int n) {
    // For example, "7" and "75" pass and "79" fails; "*1#", "*12#", "*123#" and "*123*4#" pass;
    // "*12*#" fails; and any six-byte string fails, since the last rule needs at least seven
    // bytes.
    if (!s || n < 1) return false;
    if (n == 1) return s[0] == '7';
    if (n == 2) return s[0] == '7' && s[1] >= '1' && s[1] <= '8';
    if (s[0] != '*' || s[1] != '1' || s[n - 1] != '#') return false;
    if (n == 3) return true;
    if (n == 4) return digit(s[2]);
    if (n == 5) return digit(s[2]) && digit(s[3]);
    // *1dd*...#, but not an empty parameter (*1dd*#).
    return n >= 7 && digit(s[2]) && digit(s[3]) && s[4] == '*' && !(s[5] == '*' && s[6] == '#');
}

std::uint16_t TBL_Ussd::Request(const char* s, int n) {
    if (!s || n < 1 || n > kUssdMaxRequest) return USSD_BAD_LENGTH;
    // While a dialogue is open, any text within the length limit goes out as a reply.
    if (!dialogue_ && !AllowedFirstString(s, n)) return USSD_NOT_ALLOWED;
    // The sending state and the busy notice are posted before the library call is made.
    setSending();
    if (Velk_SendUssdRequest(s, static_cast<std::uint32_t>(n)) != 0) return USSD_REFUSED;
    setWaiting();
    return USSD_SENT;
}

std::uint16_t TBL_Ussd::Cancel() {
    std::uint16_t result = 0;
    // The library's cancel is sent only while a dialogue is open, and the state returns to ready
    // either way.
    if (dialogue_ && Velk_SendUssdCancel() != 0) result = USSD_REFUSED;
    setReady();
    return result;
}

// --- answers ---------------------------------------------------------------------

bool TBL_Ussd::DecodeData(const _VELK_USSD_RESPONSE& r, std::string* out) {
    // The library terminates the data, but a record is never read past its field.
    const std::size_t len = strnlen(r.data, sizeof r.data);
    // The coding byte is split into two nibbles: for example, 0x48 (4, 8) is UCS-2 hex, 0x10 skips
    // 3 leading bytes, 0x11 skips 2, and 0xE0 or 0xF0 shows no data.
    const unsigned hi = (r.coding >> 4) & 0xF, lo = r.coding & 0xF;
    std::size_t skip = 0;
    if (hi == 14 || hi == 15) return false;
    if (hi == 1 && lo <= 1) skip = lo == 0 ? 3 : 2;   // the language comes first
    if (hi >= 4 && hi <= 7 && lo >= 8 && lo <= 11) {
        *out = ucs2FromHex(r.data, len);
        return true;
    }
    // A skip longer than the data leaves an empty text.
    skip = std::min(skip, len);
    out->assign(r.data + skip, len - skip);
    return true;
}

void TBL_Ussd::DecodeResponse(const _VELK_USSD_RESPONSE& r, char* out) {
    state_ = USSD_ANSWERED;
    done();
    std::string shown;
    bool withData = true;
    // Statuses 1 and 3 open the dialogue, and the others from 0 to 5 close it; any other status
    // shows nothing and leaves the flag as it was.
    switch (r.status) {
    case 0: closeDialogue(); shown = text(9004); break;
    case 1: openDialogue(); shown = text(9004); break;
    case 2: closeDialogue(); shown = text(9004) + text(9005); withData = false; break;
    case 3: openDialogue(); shown = text(9006); break;
    case 4: closeDialogue(); shown = text(9004) + text(9007); withData = false; break;
    case 5: closeDialogue(); shown = text(9004) + text(9008); withData = false; break;
    default: withData = false; break;
    }
    std::string data;
    if (withData && DecodeData(r, &data)) shown += "\n\n" + data;
    // Cuts to at most 351 bytes on a character boundary, so the NUL fits inside the 352-byte
    // buffer.
    const std::size_t keep = codepage::CutLength(shown.data(), shown.size(), sizeof answer_ - 1);
    std::memcpy(answer_, shown.data(), keep);
    answer_[keep] = '\0';
    std::memcpy(out, answer_, keep + 1);
    std::memset(answer_, 0, sizeof answer_);
}

// --- facade ----------------------------------------------------------------------

namespace {
TBL_Ussd* ussd() { return BL_base() ? BL_base()->ussd : nullptr; }
}  // namespace

std::uint16_t BL_UssdRequest(const char* text, int length) {
    TBL_Ussd* u = ussd();
    return u ? u->Request(text, length) : static_cast<std::uint16_t>(BL_ERR_CREATE);
}

std::uint16_t BL_UssdCancel() {
    TBL_Ussd* u = ussd();
    return u ? u->Cancel() : static_cast<std::uint16_t>(BL_ERR_CREATE);
}

void BL_UssdDecodeResponse(std::uint8_t* record, char* out) {
    // Takes the record at once, so it is freed on every return path, a null out included.
    std::unique_ptr<std::uint8_t[]> owned(record);
    if (!out) return;
    out[0] = '\0';
    TBL_Ussd* u = ussd();
    if (!u || !record) return;
    _VELK_USSD_RESPONSE r;
    // Copying into a real record means the byte buffer is never read through a struct pointer,
    // whatever its alignment.
    std::memcpy(&r, record, sizeof r);
    u->DecodeResponse(r, out);
}

void BL_UssdFinish(std::uint8_t ready) {
    if (TBL_Ussd* u = ussd()) u->Finish(ready != 0);
}

std::uint8_t BL_UssdGetState() {
    TBL_Ussd* u = ussd();
    return u ? u->State() : static_cast<std::uint8_t>(USSD_UNAVAILABLE);
}

bool BL_UssdIsBusy() {
    TBL_Ussd* u = ussd();
    return u && u->DialogueOpen();
}
