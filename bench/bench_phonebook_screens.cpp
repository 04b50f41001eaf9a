// The phonebook window at N and 2N PC contacts: filling the list, sorting it
// by name (the filling's order turned round) and by mobile number (a sort of
// its own), a search, selecting every row and deleting them all through the
// progress box. Each size runs five times on a fresh store, the sizes taking
// turns; the best round of each step is shown (other load on the machine only
// ever adds time). Run by hand (offscreen is fine):
//   bench_phonebook_screens [N [rounds]]   (default 5000 and 7; the PC storage holds 10,000)
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/messagebox.h"
#include "core/bl.h"
#include "core/strings.h"
#include "phonebook/fmeditpb.h"
#include "phonebook/frmcontacts.h"
#include "phonebook/frmcopytips.h"
#include "platform/paths.h"
#include "velkdev/sim/control.h"
#include "bench/window_bench.h"

namespace {

struct Figures {
    double fill = 0, sort = 0, sortNumber = 0, search = 0, selectAll = 0, erase = 0;
    int found = 0;
};

using windowbench::timed;

bool run(int contacts, Figures* out) {
    QTemporaryDir dir;
    if (!dir.isValid() || !windowbench::ProgramFolder(dir.path())) return false;
    if (BL_Startup(0, 400, 0) != 0) return false;
    velk_sim::Flush();
    for (int i = 0; i < contacts; ++i) {
        _VELK_CONTACT_RECORD r{};
        r.storage = STORAGE_PC;
        // Names in a scrambled order so the sort has work to do.
        std::snprintf(r.name, sizeof r.name, "Contact %07d", (i * 7919) % contacts);
        std::snprintf(r.numbers[SLOT_MOBILE].number, 128, "139%08d", i);
        if (i % 10 == 0) std::snprintf(r.email, sizeof r.email, "c%d@lake.example", i);
        const _VELK_CONTACT_RECORD* stored = nullptr;
        if (BL_AddContact(&r, &stored) != 0) return false;
    }
    {
        TFrmCopyTips tips(nullptr);
        TFmEditPB edit(nullptr);
        TFrmContacts book(nullptr);
        book.resize(698, 373);
        book.show();
        out->fill = timed([&] { book.RefreshList(); });
        out->sort = timed([&] { book.ColumnClick(1); });  // the name column, turned round
        out->sortNumber = timed([&] { book.ColumnClick(2); });
        book.EdSearchText->setText(QStringLiteral("lake"));
        out->search = timed([&] { book.BtSearchClick(); });
        out->found = book.LvContacts->model()->rowCount();
        book.RefreshList();
        out->selectAll = timed([&] { book.SelectAll(true); });
        out->erase = timed([&] { book.MIDeleteContactClick(); });
        if (book.LvContacts->model()->rowCount() != 0) return false;
    }
    return BL_Shutdown() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    windowbench::Offscreen();
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 5000;
    windowbench::Prepare();
    Figures at[2];
    const int kRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    if (!windowbench::BestOfRounds<Figures>(n, kRounds, {&Figures::fill, &Figures::sort, &Figures::sortNumber, &Figures::search,
                                                           &Figures::selectAll, &Figures::erase},
                                            run, at))
        return 1;
    for (int scale : {1, 2}) {
        const Figures& f = at[scale - 1];
        std::printf("N=%-6d fill %6.2f ms   sort by name %5.2f ms   by number %5.2f ms   search %5.2f ms (%d rows)   "
                    "select all %5.2f ms   delete %6.1f ms\n",
                    n * scale, f.fill, f.sort, f.sortNumber, f.search, f.found, f.selectAll, f.erase);
    }
    std::printf("growth at 2N: fill %.2fx  sort by name %.2fx  by number %.2fx  search %.2fx  select all %.2fx  delete %.2fx\n",
                at[1].fill / at[0].fill, at[1].sort / at[0].sort, at[1].sortNumber / at[0].sortNumber, at[1].search / at[0].search,
                at[1].selectAll / at[0].selectAll, at[1].erase / at[0].erase);
    return 0;
}
