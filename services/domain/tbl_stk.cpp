/*
 * Forwards each SIM toolkit operation to one library call through TBL_Stk, which holds no state of
 * its own. The BL_ functions reach the object through BL_base() and answer BL_ERR_CREATE when
 * either the business core or its stk object is missing. StkSanitize bounds a toolkit record
 * before anything reads it.
 */
#include "services/domain/tbl_stk.h"

#include "core/base.h"
#include "services/domain/bl_stk.h"
#include "velkdev/velkdev.h"

TBL_Stk::TBL_Stk(TBL_base& core) : core_(core) {}
TBL_Stk::~TBL_Stk() = default;

std::uint16_t TBL_Stk::SetMainMenu() { return Velk_SetStkMainMenu(); }
std::uint16_t TBL_Stk::MenuBack(std::uint8_t back) { return Velk_SetStkMenuBack(back); }
std::uint16_t TBL_Stk::SelectMainMenu(std::uint32_t id) { return Velk_SelectStkMainMenu(id); }
std::uint16_t TBL_Stk::SelectSubMenu(std::uint32_t id) { return Velk_SelectStkSubMenu(id); }
std::uint16_t TBL_Stk::InputText(std::uint8_t kind, const char* text) { return Velk_StkInputText(kind, text); }
std::uint16_t TBL_Stk::ConfirmDisplayText() { return Velk_StkConfirmDisplayText(); }

// A null record is ignored. A count above VELK_STK_ITEMS is cut to it, and the last byte of every
// item and text field is forced to NUL, including items past the count, so string reads stay
// inside each field whatever the library filled in.
void StkSanitize(_VELK_STK_RECORD* r) {
    if (!r) return;
    if (r->count > VELK_STK_ITEMS) r->count = VELK_STK_ITEMS;
    for (auto& item : r->items) item[sizeof item - 1] = '\0';
    r->title[sizeof r->title - 1] = '\0';
    r->text[sizeof r->text - 1] = '\0';
    r->prompt[sizeof r->prompt - 1] = '\0';
}

namespace {
template <class Call>
std::uint16_t withStk(Call&& call) {
    TBL_Stk* s = BL_base() ? BL_base()->stk : nullptr;
    return s ? call(*s) : static_cast<std::uint16_t>(BL_ERR_CREATE);
}
}  // namespace

std::uint16_t BL_StkSetMainMenu() { return withStk([](TBL_Stk& s) { return s.SetMainMenu(); }); }
std::uint16_t BL_StkMenuBack(std::uint8_t back) { return withStk([&](TBL_Stk& s) { return s.MenuBack(back); }); }
std::uint16_t BL_StkSelectMainMenu(std::uint32_t id) { return withStk([&](TBL_Stk& s) { return s.SelectMainMenu(id); }); }
std::uint16_t BL_StkSelectSubMenu(std::uint32_t id) { return withStk([&](TBL_Stk& s) { return s.SelectSubMenu(id); }); }
std::uint16_t BL_StkInputText(std::uint8_t kind, const char* text) {
    return withStk([&](TBL_Stk& s) { return s.InputText(kind, text); });
}
std::uint16_t BL_StkConfirmDisplayText() { return withStk([](TBL_Stk& s) { return s.ConfirmDisplayText(); }); }
