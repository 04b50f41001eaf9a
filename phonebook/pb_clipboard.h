// The phonebook window's clipboard and the runs over many contacts (paste,
// delete) without any widget, so they can be driven and measured alone.
//
// The clipboard holds copies of the records, never pointers into the store:
// a paste that deletes, a cut or a SIM reload frees the store's copies, and
// a pointer kept across them would outlive its record.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "velkdev/velkdev.h"

namespace pbclip {

// Clipboard modes.
enum Mode : int { kCopy = 1, kCut = 2, kEmpty = 3, kDrop = 4 };

// Tree data of the three roots; any other value is a PC group id.
enum RootData : std::int32_t { kPcRoot = 100, kMeRoot = 200, kSimRoot = 300 };
// The storage a node's data belongs to.
std::uint8_t StorageOfNode(std::int32_t data);
bool IsRoot(std::int32_t data);

// A contact by storage and index: all a run that deletes needs of it.
struct ContactKey {
    std::uint8_t storage = 0;
    std::uint32_t index = 0;
};

struct Clipboard {
    std::vector<_VELK_CONTACT_RECORD> records;
    int mode = kEmpty;

    void Put(std::vector<_VELK_CONTACT_RECORD> r, int m);
    void Clear();
    bool Empty() const { return records.empty(); }
    // Drops the copies of contacts that no longer exist, in one pass; an
    // emptied clipboard becomes mode 3.
    void Forget(const std::vector<ContactKey>& gone);
};

// What a long run may ask of its window.
struct RunHooks {
    // Progress in percent; false when the user cancelled the run.
    std::function<bool(int)> progress;
    // Asked once before a PC contact is pasted into the SIM (it keeps fewer
    // details): true to go on.
    std::function<bool()> confirmSimSplit;
};

struct PasteOutcome {
    int done = 0;               // clipboard records handled
    std::uint16_t fullCode = 0; // 4400..4402 when a full storage stopped the run
    bool refused = false;       // the SIM question was answered no
    bool cancelled = false;
};

// Pastes the clipboard into the node `targetData` of storage `target`. A cut
// within one storage regroups the contacts; anything else adds copies (into
// the SIM: one SIM contact per `SIM number count` numbers) and, for a cut,
// deletes the originals afterwards. A cut leaves the clipboard empty.
PasteOutcome Paste(Clipboard& clip, std::uint8_t target, std::int32_t targetData, const RunHooks& hooks);

struct DeleteOutcome {
    int done = 0;
    int failed = 0;
    bool cancelled = false;
};
// Deletes the contacts; each one gone is also forgotten by the clipboard.
DeleteOutcome Delete(const std::vector<ContactKey>& contacts, Clipboard& clip, const RunHooks& hooks);

// The number of number slots the SIM keeps (0 to 5).
int SimNumberCount();

}  // namespace pbclip
