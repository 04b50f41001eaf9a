#include "phonebook/pb_clipboard.h"

#include <algorithm>
#include <cstring>

#include "core/bl.h"

namespace pbclip {
namespace {
constexpr int kTries = 3;

bool full(std::uint16_t code) { return code == 4400 || code == 4401 || code == 4402; }

bool pcHasGroups() {
    const _VELK_GROUP_RECORD* table = nullptr;
    std::uint32_t count = 0;
    return BL_GetGroups(&table, STORAGE_PC, &count) == 0 && count > 0;
}

void clearNumbers(_VELK_CONTACT_RECORD& r, int from) {
    for (int i = std::max(from, 0); i < VELK_NUMBER_SLOTS; ++i) std::memset(&r.numbers[i], 0, sizeof r.numbers[i]);
}

// Adds a copy, trying a few times as a busy card may refuse once.
std::uint16_t addWithRetry(const _VELK_CONTACT_RECORD& r) {
    std::uint16_t code = 0;
    for (int t = 0; t < kTries; ++t) {
        _VELK_CONTACT_RECORD copy = r;
        const _VELK_CONTACT_RECORD* stored = nullptr;
        code = BL_AddContact(&copy, &stored);
        if (stored) return 0;
        if (code == 0) code = 5;  // accepted but not found again: count as a failure
        if (full(code)) return code;
    }
    return code;
}

std::uint16_t changeWithRetry(const _VELK_CONTACT_RECORD& r) {
    std::uint16_t code = 0;
    for (int t = 0; t < kTries; ++t) {
        _VELK_CONTACT_RECORD copy = r;
        if ((code = BL_ChangeContact(&copy)) == 0) return 0;
    }
    return code;
}

// The SIM contacts one contact becomes: the first keeps the first n slots,
// each further one takes the next n non-empty numbers of slots n to 4. A SIM
// that keeps no numbers gets one contact without numbers.
std::vector<_VELK_CONTACT_RECORD> simParts(const _VELK_CONTACT_RECORD& r, int n) {
    std::vector<_VELK_CONTACT_RECORD> parts;
    _VELK_CONTACT_RECORD first = r;
    clearNumbers(first, n);
    parts.push_back(first);
    if (n <= 0) return parts;
    _VELK_CONTACT_RECORD next{};
    int filled = 0;
    for (int slot = n; slot < VELK_NUMBER_SLOTS; ++slot) {
        if (r.numbers[slot].number[0] == 0) continue;
        if (filled == 0) {
            next = r;
            clearNumbers(next, 0);
        }
        std::memcpy(next.numbers[filled].number, r.numbers[slot].number, sizeof next.numbers[0].number);
        next.numbers[filled].number[sizeof next.numbers[0].number - 1] = 0;
        if (++filled == n) {
            parts.push_back(next);
            filled = 0;
        }
    }
    if (filled > 0) parts.push_back(next);
    return parts;
}
}  // namespace

std::uint8_t StorageOfNode(std::int32_t data) {
    switch (data) {
    case kMeRoot: return STORAGE_ME;
    case kSimRoot: return STORAGE_SIM;
    default: return STORAGE_PC;
    }
}

bool IsRoot(std::int32_t data) { return data == kPcRoot || data == kMeRoot || data == kSimRoot; }

void Clipboard::Put(std::vector<_VELK_CONTACT_RECORD> r, int m) {
    if (r.empty()) return;
    records = std::move(r);
    mode = m;
}

void Clipboard::Clear() {
    records.clear();
    mode = kEmpty;
}

void Clipboard::Forget(const std::vector<ContactKey>& gone) {
    if (gone.empty() || records.empty()) return;
    const auto key = [](std::uint8_t storage, std::uint32_t index) { return std::uint64_t{storage} << 32 | index; };
    std::vector<std::uint64_t> keys;
    keys.reserve(gone.size());
    for (const ContactKey& k : gone) keys.push_back(key(k.storage, k.index));
    std::sort(keys.begin(), keys.end());
    std::erase_if(records, [&](const _VELK_CONTACT_RECORD& r) {
        return std::binary_search(keys.begin(), keys.end(), key(r.storage, r.index));
    });
    if (records.empty()) mode = kEmpty;
}

int SimNumberCount() {
    SettingRecord limits{};
    BL_GetSetting(&limits, STORAGE_SIM, KIND_TEXT);
    return std::clamp<std::int32_t>(limits.numberSlots, 0, VELK_NUMBER_SLOTS);
}

PasteOutcome Paste(Clipboard& clip, std::uint8_t target, std::int32_t targetData, const RunHooks& hooks) {
    PasteOutcome out;
    const bool cut = clip.mode == kCut;
    const int n = SimNumberCount();
    const bool intoSim = target == STORAGE_SIM;
    const bool groupsOnPc = pcHasGroups();
    // The run works on its own copy: deleting an original below must not
    // shift what is still to come.
    const std::vector<_VELK_CONTACT_RECORD> records = clip.records;
    const int total = static_cast<int>(records.size());
    for (int i = 0; i < total; ++i) {
        const _VELK_CONTACT_RECORD& r = records[static_cast<std::size_t>(i)];
        if (intoSim && i == 0 && r.storage == STORAGE_PC && hooks.confirmSimSplit && !hooks.confirmSimSplit()) {
            out.refused = true;
            break;
        }
        std::uint32_t group = static_cast<std::uint32_t>(targetData);
        if (IsRoot(targetData))
            group = (targetData == kPcRoot && r.storage != STORAGE_PC && groupsOnPc) ? 0 : r.groupId;

        bool stop = false;
        if (cut && r.storage == target) {
            _VELK_CONTACT_RECORD moved = r;
            moved.groupId = group;
            if (changeWithRetry(moved) != 0) break;
        } else {
            _VELK_CONTACT_RECORD base = r;
            base.storage = target;
            base.groupId = group;
            const std::vector<_VELK_CONTACT_RECORD> parts =
                intoSim ? simParts(base, n) : std::vector<_VELK_CONTACT_RECORD>{base};
            std::size_t added = 0;
            for (const _VELK_CONTACT_RECORD& part : parts) {
                const std::uint16_t code = addWithRetry(part);
                if (code == 0) {
                    ++added;
                } else {
                    if (full(code)) {
                        out.fullCode = code;
                        stop = true;
                    }
                    break;
                }
            }
            // The original goes only once all of it is safely in the target:
            // a split cut short by a full SIM leaves it where it was.
            if (cut && added == parts.size()) BL_DeleteContact(&r);
            if (added == 0) {
                if (stop) break;
                continue;
            }
        }
        ++out.done;
        if (hooks.progress && !hooks.progress((i + 1) * 100 / total)) {
            out.cancelled = true;
            break;
        }
        if (stop) break;
    }
    if (cut) clip.Clear();
    return out;
}

DeleteOutcome Delete(const std::vector<ContactKey>& contacts, Clipboard& clip, const RunHooks& hooks) {
    DeleteOutcome out;
    const int total = static_cast<int>(contacts.size());
    std::vector<ContactKey> gone;
    gone.reserve(contacts.size());
    // The store reads only the storage and index of the record it is handed.
    _VELK_CONTACT_RECORD r{};
    for (int i = 0; i < total; ++i) {
        const ContactKey& k = contacts[static_cast<std::size_t>(i)];
        r.storage = k.storage;
        r.index = k.index;
        if (BL_DeleteContact(&r) == 0) {
            ++out.done;
            gone.push_back(k);
        } else {
            ++out.failed;
        }
        if (hooks.progress && !hooks.progress((i + 1) * 100 / total)) {
            out.cancelled = true;
            break;
        }
    }
    // Once for the run: forgetting one by one would walk the clipboard per contact.
    clip.Forget(gone);
    return out;
}

}  // namespace pbclip
