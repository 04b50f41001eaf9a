// The simulated card's call-entry family: a card keeps no call entries of
// its own (they live in the computer store), so a card storage is refused
// once the card would have answered.
#include <mutex>

#include "velkdev/sim/card.h"
#include "velkdev/sim/families.h"

namespace sim {
namespace {

VELK_RESULT refuse(std::uint8_t storage) {
    std::lock_guard g(card().lock());
    if (VELK_RESULT r = card().requireStorage(storage)) return r;
    return VELK_E_BAD_ARGUMENT;
}

class SimCallEntries final : public velk::CallEntryFamily {
public:
    VELK_RESULT SaveCallEntry(_VELK_CALL_ENTRY* entry) override { return refuse(entry->storage); }
    VELK_RESULT DeleteCallEntry(std::uint32_t, std::uint8_t storage) override { return refuse(storage); }
    VELK_RESULT ClearCallEntries(std::uint8_t, std::uint8_t storage) override { return refuse(storage); }
    VELK_RESULT GetCallEntryCount(std::uint8_t, std::uint8_t storage, std::uint32_t*) override {
        return refuse(storage);
    }
};

}  // namespace

velk::CallEntryFamily& callEntryFamily() {
    static SimCallEntries f;
    return f;
}

}  // namespace sim
