#pragma once

// The SIM toolkit object: a stateless wrapper of the library's six toolkit
// calls (the toolkit state lives in the toolkit window).

#include <cstdint>

class TBL_base;

class TBL_Stk {
public:
    explicit TBL_Stk(TBL_base& core);
    ~TBL_Stk();

    std::uint16_t SetMainMenu();
    std::uint16_t MenuBack(std::uint8_t back);
    std::uint16_t SelectMainMenu(std::uint32_t id);
    std::uint16_t SelectSubMenu(std::uint32_t id);
    std::uint16_t InputText(std::uint8_t kind, const char* text);
    std::uint16_t ConfirmDisplayText();

private:
    TBL_base& core_;
};
