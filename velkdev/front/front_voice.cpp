// The voice family's Velk_ calls. Arguments are checked here once; a failure
// injected for a call answers before the backend is asked; a backend without
// a voice family answers not-supported.
#include <cstring>

#include "velkdev/front/failures.h"
#include "velkdev/front/running.h"

namespace velk {
namespace {

template <class Run>
VELK_RESULT voice(const char* call, Run&& run) {
    // Same order as the other front routes: not-started, then an injected failure, then a null
    // voice family answers not-supported.
    Backend* b = RunningBackend();
    if (!b) return VELK_E_NOT_STARTED;
    if (VELK_RESULT f = injectedFailure(call)) return f;
    VoiceFamily* v = b->voice();
    return v ? run(*v) : VELK_E_UNSUPPORTED;
}

bool dialText(const char* number) {
    if (!number) return false;
    // strnlen stops at 41 bytes, so 1 to 40 characters pass the length test without reading
    // further. strspn then counts the leading characters drawn from the dial set, and every
    // character is allowed only when that count equals n. Example: "+4412" gives 5 and 5, while
    // "12a" gives 2 against 3.
    const std::size_t n = strnlen(number, 41);
    if (n == 0 || n > 40) return false;
    return std::strspn(number, "+*#0123456789") == n;
}

// The check on c is needed because strchr also finds the terminating zero, so a zero tone would
// otherwise pass.
bool toneChar(char c) { return c && std::strchr("0123456789*#", c); }

}  // namespace
}  // namespace velk

using velk::VoiceFamily;

VELK_API VELK_RESULT Velk_Dial(const char* number, std::uint8_t* result) {
    // *result is only cleared. An invalid number answers not-started without a backend and
    // bad-argument with one, before any injected failure is consulted.
    if (result) *result = 0;
    if (!velk::dialText(number)) {
        if (!velk::RunningBackend()) return VELK_E_NOT_STARTED;
        return VELK_E_BAD_ARGUMENT;
    }
    return velk::voice("Velk_Dial", [&](VoiceFamily& v) { return v.Dial(number); });
}

VELK_API VELK_RESULT Velk_Answer(std::uint8_t* outcome) {
    std::uint8_t ignored = 0;
    // With a null outcome the family writes into a local byte, so it always gets a writable
    // pointer.
    std::uint8_t* out = outcome ? outcome : &ignored;
    *out = 0;
    return velk::voice("Velk_Answer", [&](VoiceFamily& v) { return v.Answer(out); });
}

VELK_API VELK_RESULT Velk_Hangup() {
    return velk::voice("Velk_Hangup", [](VoiceFamily& v) { return v.Hangup(); });
}

VELK_API VELK_RESULT Velk_SendCHLDCommand(std::int32_t code) {
    return velk::voice("Velk_SendCHLDCommand", [&](VoiceFamily& v) -> VELK_RESULT {
        // Accepted codes are 0 to 3, 11 to 17 and 21 to 27; for example, 18 or 20 is refused.
        const bool valid = (code >= 0 && code <= 3) || (code >= 11 && code <= 17) || (code >= 21 && code <= 27);
        return valid ? v.SendCHLDCommand(code) : VELK_E_BAD_ARGUMENT;
    });
}

VELK_API VELK_RESULT Velk_SendCLCCCmd(_VELK_CALL_LIST* list) {
    return velk::voice("Velk_SendCLCCCmd", [&](VoiceFamily& v) -> VELK_RESULT {
        if (!list) return VELK_E_BAD_ARGUMENT;
        // The call list is zeroed inside run, so only once the voice family has been found.
        std::memset(list, 0, sizeof *list);
        return v.SendCLCCCmd(list);
    });
}

VELK_API VELK_RESULT Velk_SetDTMF(char tone) {
    return velk::voice("Velk_SetDTMF", [&](VoiceFamily& v) {
        return velk::toneChar(tone) ? v.SetDTMF(tone) : VELK_E_BAD_ARGUMENT;
    });
}

VELK_API VELK_RESULT Velk_CheckEarPhone(std::uint8_t* present) {
    return velk::voice("Velk_CheckEarPhone", [&](VoiceFamily& v) {
        return present ? v.CheckEarPhone(present) : VELK_E_BAD_ARGUMENT;
    });
}

VELK_API VELK_RESULT Velk_SetEarphoneVol(std::uint8_t level) {
    return velk::voice("Velk_SetEarphoneVol", [&](VoiceFamily& v) {
        return level <= 5 ? v.SetEarphoneVol(level) : VELK_E_BAD_ARGUMENT;
    });
}

VELK_API VELK_RESULT Velk_ReadEarPhoneVol(std::uint32_t* raw) {
    return velk::voice("Velk_ReadEarPhoneVol", [&](VoiceFamily& v) {
        return raw ? v.ReadEarPhoneVol(raw) : VELK_E_BAD_ARGUMENT;
    });
}

VELK_API VELK_RESULT Velk_SetMicrophoneVol(std::uint8_t level) {
    return velk::voice("Velk_SetMicrophoneVol", [&](VoiceFamily& v) {
        return level <= 3 ? v.SetMicrophoneVol(level) : VELK_E_BAD_ARGUMENT;
    });
}
