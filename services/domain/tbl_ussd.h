#pragma once

// The USSD object: the USSD state and the open-dialogue flag, requests and
// cancels through the library, and the decoding of the network's answers.
// Every state change posts UM_USSD_DONE; the dialogue opening and closing
// posts UM_USSD_BUSY (1 opened, 0 closed).

#include <cstdint>
#include <string>

#include "services/domain/bl_ussd.h"
#include "velkdev/velkdev.h"

class TBL_base;

class TBL_Ussd {
public:
    explicit TBL_Ussd(TBL_base& core);
    ~TBL_Ussd();

    std::uint16_t Request(const char* text, int length);
    std::uint16_t Cancel();
    // Decodes the answer into out (kUssdAnswerSize bytes, NUL-terminated).
    void DecodeResponse(const _VELK_USSD_RESPONSE& response, char* out);
    void Finish(bool ready);
    std::uint8_t State() const { return state_; }
    bool DialogueOpen() const { return dialogue_; }

    // True when s (n bytes) may start a dialogue.
    static bool AllowedFirstString(const char* s, int n);
    // The text an answer's data shows by its coding scheme; false when the
    // scheme shows nothing. The data is read at most to its 352 bytes.
    static bool DecodeData(const _VELK_USSD_RESPONSE& response, std::string* out);

private:
    void setReady();
    void setUnavailable();
    void setSending();
    void setWaiting();
    void closeDialogue();
    void openDialogue();
    void done();

    TBL_base& core_;
    std::uint8_t state_ = USSD_UNAVAILABLE;
    bool dialogue_ = false;
    char answer_[kUssdAnswerSize] = {};
};
