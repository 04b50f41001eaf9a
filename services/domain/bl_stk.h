// The SIM toolkit operations of the business-layer facade: each returns the
// library's result (4001 without a business core), which no caller tests.
#pragma once

#include <cstdint>

#include "velkdev/velkdev.h"

std::uint16_t BL_StkSetMainMenu();
std::uint16_t BL_StkMenuBack(std::uint8_t back);
std::uint16_t BL_StkSelectMainMenu(std::uint32_t id);
std::uint16_t BL_StkSelectSubMenu(std::uint32_t id);
std::uint16_t BL_StkInputText(std::uint8_t kind, const char* text);
std::uint16_t BL_StkConfirmDisplayText();

// Makes a toolkit record safe to read: the item count clamped to the 20
// entries of its arrays, every text terminated inside its field.
void StkSanitize(_VELK_STK_RECORD* record);
