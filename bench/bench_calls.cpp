// The call records window: the three lists, each shown and sorted by name
// and by date, with 5,000 PC contacts for the name lookup. The library keeps
// 50 entries per list, so the lists are shown twice: as stored (50 each,
// through the library) and with 500 entries each handed to the window's row
// building (a database written elsewhere, or a larger store). Best of five
// rounds. Run by hand (offscreen is fine): bench_calls
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/messagebox.h"
#include "calls/crform.h"
#include "calls/domain/bl_cr.h"
#include "core/bl.h"
#include "core/strings.h"
#include "platform/paths.h"
#include "velkdev/sim/control.h"
#include "bench/window_bench.h"

namespace {

constexpr int kContacts = 5000;
constexpr int kEntries = 500;

using windowbench::timed;

_VELK_CALL_ENTRY entry(int kind, int i) {
    _VELK_CALL_ENTRY e{};
    // Half the numbers belong to a contact, scrambled so sorting has work.
    std::snprintf(e.number, sizeof e.number, i % 2 ? "139%08d" : "186%08d", (i * 7919) % kContacts);
    e.duration = static_cast<std::uint32_t>((i * 37) % 4000);
    e.listKind = static_cast<std::uint8_t>(kind);
    e.year = 2026;
    e.month = static_cast<std::uint16_t>(1 + i % 12);
    e.day = static_cast<std::uint16_t>(1 + (i * 13) % 28);
    e.hour = static_cast<std::uint16_t>((i * 5) % 24);
    e.minute = static_cast<std::uint16_t>((i * 11) % 60);
    e.second = static_cast<std::uint16_t>(i % 60);
    e.storage = 2;
    return e;
}

struct Figures {
    double stored = 0;   // three lists of 50 through the library, shown and sorted
    double large = 0;    // three lists of 500, rows built and sorted twice
};

bool run(Figures* out) {
    QTemporaryDir dir;
    if (!dir.isValid() || !paths::UseProgramFolder(dir.path())) return false;
    ResetStringManager();
    if (BL_Startup(0, 400, 0) != 0) return false;
    velk_sim::Flush();
    for (int i = 0; i < kContacts; ++i) {
        _VELK_CONTACT_RECORD r{};
        r.storage = STORAGE_PC;
        std::snprintf(r.name, sizeof r.name, "Contact %05d", (i * 31) % kContacts);
        std::snprintf(r.numbers[SLOT_MOBILE].number, 128, "139%08d", i);
        const _VELK_CONTACT_RECORD* stored = nullptr;
        if (BL_AddContact(&r, &stored) != 0) return false;
    }
    std::vector<_VELK_CALL_ENTRY> lists[3];
    for (int kind = 1; kind <= 3; ++kind)
        for (int i = 0; i < kEntries; ++i) {
            lists[kind - 1].push_back(entry(kind, i));
            _VELK_CALL_ENTRY e = entry(kind, i);
            if (BL_SaveCallEntry(&e) != 0) return false;
        }
    {
        TCrForm cr(nullptr);
        cr.resize(698, 373);
        cr.show();
        out->stored = timed([&] {
            for (std::uint8_t kind = 1; kind <= 3; ++kind) {
                cr.ShowList(kind);
                cr.ColumnClick(1);
                cr.ColumnClick(3);
            }
        });
        out->large = timed([&] {
            for (const auto& list : lists) {
                cr.ShowRows(list);
                cr.ColumnClick(1);
                cr.ColumnClick(3);
                QApplication::processEvents();
            }
        });
        if (cr.LvCallRecord->topLevelItemCount() != kEntries) return false;
        // Half the rows must have found their contact, or the lookup was not timed.
        int named = 0;
        for (int i = 0; i < kEntries; ++i) named += !cr.LvCallRecord->topLevelItem(i)->text(1).isEmpty();
        if (named != kEntries / 2) return false;
    }
    return BL_Shutdown() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    qputenv("LINKORA_SHARE", QByteArray(LINKORA_BIN_DIR "/share"));
    velk_sim::SetInstantTiming(true);
    messagebox::SetResponder([](const messagebox::Shown&) { return 1; });
    Figures best;
    for (int round = 0; round < 5; ++round) {
        Figures f;
        if (!run(&f)) return 1;
        best.stored = round ? std::min(best.stored, f.stored) : f.stored;
        best.large = round ? std::min(best.large, f.large) : f.large;
    }
    std::printf("%d contacts: three stored lists (50 each) shown and sorted twice %6.1f ms\n", kContacts, best.stored);
    std::printf("%d contacts: three lists of %d rows built and sorted twice     %6.1f ms\n", kContacts, kEntries,
                best.large);
    return 0;
}
