// The USSD and toolkit families' Velk_ calls and their deliveries. Arguments
// are checked here once; a failure injected for a call answers before the
// backend is asked; a backend without the family answers not-supported.
#include <cstring>

#include "velkdev/front/events.h"
#include "velkdev/front/failures.h"
#include "velkdev/front/running.h"
#include "velkdev/front/service_events.h"

namespace velk {
namespace {

// Same order as the other front routes: not-started, then an injected failure, then the family.
// pick returns the backend's family pointer, and a null one answers not-supported.
template <class Family, class Pick, class Run>
VELK_RESULT route(const char* call, Pick&& pick, Run&& run) {
    Backend* b = RunningBackend();
    if (!b) return VELK_E_NOT_STARTED;
    if (VELK_RESULT f = injectedFailure(call)) return f;
    Family* family = pick(*b);
    return family ? run(*family) : VELK_E_UNSUPPORTED;
}

template <class Run>
VELK_RESULT ussd(const char* call, Run&& run) {
    return route<UssdFamily>(call, [](Backend& b) { return b.ussd(); }, std::forward<Run>(run));
}

template <class Run>
VELK_RESULT stk(const char* call, Run&& run) {
    return route<StkFamily>(call, [](Backend& b) { return b.stk(); }, std::forward<Run>(run));
}

// Printable single bytes and code-page characters; no control characters,
// no terminator inside the length.
bool ussdText(const char* text, std::uint32_t length) {
    // A null text, an empty one or one longer than VELK_USSD_MAX bytes fails. Each byte is
    // compared unsigned, so bytes of 0x80 and up pass, and only those below 0x20 fail, including a
    // zero inside the length.
    if (!text || length == 0 || length > VELK_USSD_MAX) return false;
    for (std::uint32_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) < 0x20) return false;
    return true;
}

void freeStkRecord(WPARAM, LPARAM l) { delete reinterpret_cast<_VELK_STK_RECORD*>(l); }

}  // namespace

void DeliverUssdResponse(const _VELK_USSD_RESPONSE& response) {
    // The copy is terminated in its last data byte so the window never reads past the field.
    // Sending a pointer to a local works because the send waits until the window has taken its
    // copy.
    _VELK_USSD_RESPONSE copy = response;
    copy.data[sizeof copy.data - 1] = '\0';
    events().sendMessage(VELK_MSG_USSD_RESPONSE, 0, reinterpret_cast<LPARAM>(&copy));
}

void PostStkRecord(UINT msg, const _VELK_STK_RECORD& record) {
    const HWND w = appWindow();
    // Without a registered window nothing is posted and no copy is made.
    if (!w) return;
    if (msg == VELK_MSG_STK_3231) {
        PostMessage(w, msg, 0, 0);
        return;
    }
    // A message still queued when its window goes is freed by the poster.
    SetPayloadFree(msg, freeStkRecord);
    auto* copy = new _VELK_STK_RECORD(record);
    if (!PostMessage(w, msg, 0, reinterpret_cast<LPARAM>(copy))) delete copy;
}

}  // namespace velk

using velk::StkFamily;
using velk::UssdFamily;

VELK_API VELK_RESULT Velk_SendUssdRequest(const char* text, std::uint32_t length) {
    return velk::ussd("Velk_SendUssdRequest", [&](UssdFamily& f) {
        return velk::ussdText(text, length) ? f.SendUssdRequest(text, length) : VELK_E_BAD_ARGUMENT;
    });
}

VELK_API VELK_RESULT Velk_SendUssdCancel() {
    return velk::ussd("Velk_SendUssdCancel", [](UssdFamily& f) { return f.SendUssdCancel(); });
}

VELK_API VELK_RESULT Velk_SetStkMainMenu() {
    return velk::stk("Velk_SetStkMainMenu", [](StkFamily& f) { return f.SetStkMainMenu(); });
}

VELK_API VELK_RESULT Velk_SetStkMenuBack(std::uint8_t back) {
    return velk::stk("Velk_SetStkMenuBack", [&](StkFamily& f) {
        return back <= 1 ? f.SetStkMenuBack(back) : VELK_E_BAD_ARGUMENT;
    });
}

VELK_API VELK_RESULT Velk_SelectStkMainMenu(std::uint32_t id) {
    return velk::stk("Velk_SelectStkMainMenu", [&](StkFamily& f) { return f.SelectStkMainMenu(id); });
}

VELK_API VELK_RESULT Velk_SelectStkSubMenu(std::uint32_t id) {
    return velk::stk("Velk_SelectStkSubMenu", [&](StkFamily& f) { return f.SelectStkSubMenu(id); });
}

VELK_API VELK_RESULT Velk_StkInputText(std::uint8_t kind, const char* text) {
    return velk::stk("Velk_StkInputText", [&](StkFamily& f) {
        // kind may be 0 to 4. strnlen reads at most 513 bytes, so a text of 512 bytes passes,
        // while a longer or unterminated one is refused without reading further.
        if (!text || kind > 4 || strnlen(text, 513) > 512) return VELK_E_BAD_ARGUMENT;
        return f.StkInputText(kind, text);
    });
}

VELK_API VELK_RESULT Velk_StkConfirmDisplayText() {
    return velk::stk("Velk_StkConfirmDisplayText", [](StkFamily& f) { return f.StkConfirmDisplayText(); });
}
