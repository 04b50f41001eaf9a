// The USSD operations of the business-layer facade. Without a business core
// the requests answer 4001 and the readings 0.
#pragma once

#include <cstddef>
#include <cstdint>

// Result of BL_UssdRequest.
enum : std::uint16_t {
    USSD_SENT = 0,
    USSD_BAD_LENGTH = 1,     // length outside 1 to 133
    USSD_NOT_ALLOWED = 2,    // not an allowed first string
    USSD_REFUSED = 3,        // the library refused
};
// The USSD states.
enum : std::uint8_t { USSD_UNAVAILABLE = 0, USSD_READY = 1, USSD_SENDING = 2, USSD_WAITING = 3, USSD_ANSWERED = 4 };
inline constexpr int kUssdMaxRequest = 133;
inline constexpr int kUssdAnswerSize = 352;
inline constexpr std::size_t kUssdRecordSize = 360;

std::uint16_t BL_UssdRequest(const char* text, int length);
std::uint16_t BL_UssdCancel();
// record: a heap copy (new std::uint8_t[360]) of the answer, freed by this
// call; out: kUssdAnswerSize zeroed bytes that receive the display text.
void BL_UssdDecodeResponse(std::uint8_t* record, char* out);
void BL_UssdFinish(std::uint8_t ready);
std::uint8_t BL_UssdGetState();
bool BL_UssdIsBusy();
