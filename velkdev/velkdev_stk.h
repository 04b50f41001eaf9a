// velkdev: the SIM toolkit. The library runs the toolkit protocol with the
// SIM; the program shows what the SIM asks for and returns the choices.
//
// The SIM's requests come as messages to the registered window, lParam a
// heap copy of a _VELK_STK_RECORD that the receiver frees with delete
// (wParam 0): 3225 the main menu, 3226 a sub-menu, 3227 a text to display,
// 3228 the main menu changed, 3229 the SIM sends a message (its notice in
// `text`, empty when done), 3230 a text request. 3231 (lParam 0) carries
// nothing. Included by velkdev.h; every call returns VELK_OK (0) on success.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint32_t VELK_STK_ITEMS = 20;

#pragma pack(push, 1)
// A toolkit request, 2132 bytes. Texts are NUL-terminated in the code page.
struct _VELK_STK_RECORD {
    std::uint32_t count;                   // 0    menu items, at most 20
    char items[VELK_STK_ITEMS][48];        // 4    item texts
    std::uint32_t ids[VELK_STK_ITEMS];     // 964  item identifiers
    char title[48];                        // 1044 menu title
    std::uint32_t displayKind;             // 1092 1 show only, 2 needs the user's confirmation
    char text[512];                        // 1096 text to display, or the message-sending notice
    char prompt[512];                      // 1608 prompt of a text request
    std::uint32_t minLength;               // 2120
    std::uint32_t maxLength;               // 2124
    std::uint32_t inputKind;               // 2128 0 GSM 7-bit, 1 yes/no, 2 digits, 3 UCS-2, 4 digits in UCS-2
};
static_assert(sizeof(_VELK_STK_RECORD) == 2132);
static_assert(offsetof(_VELK_STK_RECORD, items) == 4);
static_assert(offsetof(_VELK_STK_RECORD, ids) == 964);
static_assert(offsetof(_VELK_STK_RECORD, title) == 1044);
static_assert(offsetof(_VELK_STK_RECORD, displayKind) == 1092);
static_assert(offsetof(_VELK_STK_RECORD, text) == 1096);
static_assert(offsetof(_VELK_STK_RECORD, prompt) == 1608);
static_assert(offsetof(_VELK_STK_RECORD, minLength) == 2120);
static_assert(offsetof(_VELK_STK_RECORD, maxLength) == 2124);
static_assert(offsetof(_VELK_STK_RECORD, inputKind) == 2128);
#pragma pack(pop)

inline constexpr unsigned VELK_MSG_STK_MAIN_MENU = 3225;
inline constexpr unsigned VELK_MSG_STK_SUB_MENU = 3226;
inline constexpr unsigned VELK_MSG_STK_DISPLAY_TEXT = 3227;
inline constexpr unsigned VELK_MSG_STK_MENU_UPDATE = 3228;
inline constexpr unsigned VELK_MSG_STK_SMS_STATE = 3229;
inline constexpr unsigned VELK_MSG_STK_INPUT = 3230;
inline constexpr unsigned VELK_MSG_STK_3231 = 3231;

// Asks the SIM for its main menu (3225 follows).
VELK_API VELK_RESULT Velk_SetStkMainMenu();
// 1: back one level; 0: leave the toolkit.
VELK_API VELK_RESULT Velk_SetStkMenuBack(std::uint8_t back);
// Chooses an item of the main menu or of the sub-menu shown, by identifier.
VELK_API VELK_RESULT Velk_SelectStkMainMenu(std::uint32_t id);
VELK_API VELK_RESULT Velk_SelectStkSubMenu(std::uint32_t id);
// Answers the text request with text (code page, at most 512 bytes) of this input kind.
VELK_API VELK_RESULT Velk_StkInputText(std::uint8_t kind, const char* text);
// Confirms the displayed text (display kind 2).
VELK_API VELK_RESULT Velk_StkConfirmDisplayText();
