// The SMS windows at N and 2N (default N = 10,000 PC messages, with N/2 PC
// contacts to name the senders):
//   1. the list window reloading the inbox, sorting by each column, and the
//      main window's counts;
//   2. the editor's counter on a 765-septet text typed key by key (per key);
//   3. deleting N/2 selected messages through the progress box.
// The sizes take turns over five rounds; each step keeps its best round.
//   bench_sms_screens [N [rounds]]
#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/messagebox.h"
#include "core/base.h"
#include "core/settings_store.h"
#include "core/strings.h"
#include "phonebook/domain/bl_pb.h"
#include "platform/paths.h"
#include "sms/domain/bl_sms.h"
#include "sms/frmsmsedit.h"
#include "sms/frmsmslist.h"
#include "sms/frmsmsmain.h"
#include "velkdev/sim/control_sms.h"
#include "bench/window_bench.h"

namespace {

struct Figures {
    double reload = 0, sort = 0, counts = 0, perKey = 0, erase = 0;
};

using windowbench::timed;

bool run(int messages, Figures* out) {
    QTemporaryDir dir;
    // The window's texts come from the language library, as in the program.
    if (!dir.isValid() || !windowbench::ProgramFolder(dir.path())) return false;
    if (BL_Startup(0, 400, 0) != 0) return false;
    velk_sim::Flush();
    // Room for 2N in the computer store.
    _VELK_FIELD_SIZES f{};
    f.cbSize = sizeof f;
    f.storage = STORAGE_PC;
    if (Velk_GetFieldSizes(&f) != 0) return false;
    f.messageCapacity = static_cast<std::uint32_t>(messages * 2);
    velk_sim::SetFieldSizes(STORAGE_PC, f);
    BL_base()->set->RefreshCapacities();
    for (int i = 0; i < messages / 2; ++i) {
        _VELK_CONTACT_RECORD r{};
        r.storage = STORAGE_PC;
        std::snprintf(r.name, sizeof r.name, "Contact %07d", (i * 7919) % messages);
        std::snprintf(r.numbers[SLOT_MOBILE].number, 128, "139%08d", i * 2);
        const _VELK_CONTACT_RECORD* stored = nullptr;
        if (BL_AddContact(&r, &stored) != 0) return false;
    }
    std::vector<velk_sim::IncomingSms> all;
    all.reserve(static_cast<std::size_t>(messages));
    for (int i = 0; i < messages; ++i) {
        velk_sim::IncomingSms m;
        m.sender = "139" + std::to_string(10000000 + (i * 7) % messages);
        m.text = "Message number " + std::to_string(i);
        m.status = i % 3 == 0 ? 2 : 1;
        m.time = {2026, static_cast<std::uint16_t>(1 + i % 12), static_cast<std::uint16_t>(1 + i % 28),
                  static_cast<std::uint16_t>(i % 24), static_cast<std::uint16_t>(i % 60), 0};
        all.push_back(m);
    }
    if (velk_sim::StoreSms(STORAGE_PC, all) != messages) return false;
    if (BL_LoadSms(STORAGE_PC) != 0) return false;
    {
        TFrmSmsMain main(nullptr);
        TFrmSmsList list(nullptr);
        TFrmSmsEdit edit(nullptr);
        list.resize(698, 373);
        list.show();
        list.ShowBox(FOLDER_INBOX, STORAGE_PC);
        if (list.ListViewSms->model()->rowCount() != messages) return false;
        out->reload = timed([&] { list.ReloadList(); });
        out->sort = timed([&] {
            for (int c = 0; c < 5; ++c) list.SortBy(c);
        });
        out->counts = timed([&] { main.RefreshCounts(); });

        edit.show();
        edit.MeContent->setFocus();
        const double typing = timed([&] {
            for (int k = 0; k < 765; ++k) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QApplication::sendEvent(edit.MeContent, &key);
            }
        });
        if (edit.Length() != 765) return false;
        out->perKey = typing / 765;

        // One range, as a shift-click selects it.
        QAbstractItemModel* model = list.ListViewSms->model();
        list.ListViewSms->selectionModel()->select(QItemSelection(model->index(0, 0), model->index(messages / 2 - 1, 4)),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        out->erase = timed([&] { list.btnDelSmsClick(); });
        if (list.ListViewSms->model()->rowCount() != messages - messages / 2) return false;
    }
    return BL_Shutdown() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    windowbench::Offscreen();
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    windowbench::Prepare();
    Figures at[2];
    const int kRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    if (!windowbench::BestOfRounds<Figures>(n, kRounds, {&Figures::reload, &Figures::sort, &Figures::counts,
                                                           &Figures::perKey, &Figures::erase},
                                            run, at))
        return 1;
    for (int scale : {1, 2}) {
        const Figures& f = at[scale - 1];
        std::printf("N=%-6d reload %7.1f ms   sort x5 %7.1f ms   counts %5.2f ms   key %6.3f ms   delete N/2 %8.1f ms\n",
                    n * scale, f.reload, f.sort, f.counts, f.perKey, f.erase);
    }
    std::printf("growth at 2N: reload %.2fx  sort %.2fx  delete %.2fx\n", at[1].reload / at[0].reload,
                at[1].sort / at[0].sort, at[1].erase / at[0].erase);
    return 0;
}
