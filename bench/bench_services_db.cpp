// Backup and restore of the computer store (db.dat) at N and 2N: N messages
// and N/2 contacts (default N = 10,000), the backup with Velk_BackUpDBToFile,
// the restore of that backup with Velk_LoadDBFromFile (checked and built
// beside the store, then renamed into place), and the reload of the PC lists
// the security page runs after a restore. Wall time, best of five rounds, in
// the system's temporary folder.
//   bench_services_db [N]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/base.h"
#include "core/settings_store.h"
#include "platform/paths.h"
#include "velkdev/sim/control_sms.h"

namespace {

template <class F>
double bestMs(int rounds, F f) {
    double best = 1e18;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        if (!f()) return -1;
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

bool fill(int messages, int contacts) {
    _VELK_FIELD_SIZES f{};
    f.cbSize = sizeof f;
    f.storage = STORAGE_PC;
    Velk_GetFieldSizes(&f);
    f.messageCapacity = static_cast<std::uint32_t>(messages + 10);
    f.contactCapacity = static_cast<std::uint32_t>(contacts + 10);
    velk_sim::SetFieldSizes(STORAGE_PC, f);
    std::vector<velk_sim::IncomingSms> sms(static_cast<std::size_t>(messages));
    for (int i = 0; i < messages; ++i) {
        sms[static_cast<std::size_t>(i)].sender = "+86139" + std::to_string(10000000 + i % 5000);
        sms[static_cast<std::size_t>(i)].text = "Message " + std::to_string(i) + ": the train leaves at eight from platform two.";
    }
    if (velk_sim::StoreSms(STORAGE_PC, sms) != messages) return false;
    for (int i = 0; i < contacts; ++i) {
        _VELK_CONTACT_RECORD c{};
        c.storage = STORAGE_PC;
        std::snprintf(c.name, sizeof c.name, "Contact %d", i);
        std::snprintf(c.numbers[0].number, sizeof c.numbers[0].number, "139%08d", i);
        std::snprintf(c.email, sizeof c.email, "contact%d@example.org", i);
        if (Velk_NewContact(&c) != 0) return false;
    }
    return true;
}

bool run(int n) {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench_db_XXXXXX"));
    if (!dir.isValid() || !paths::UseProgramFolder(dir.path())) return false;
    velk_sim::ResetScenario();
    velk_sim::SetInstantTiming(true);
    if (BL_Startup(0, 400, 0) != 0) return false;
    velk_sim::Flush();
    if (!fill(n, n / 2)) {
        std::fprintf(stderr, "filling the store failed\n");
        return false;
    }
    const QByteArray backup = QFile::encodeName(dir.filePath(QStringLiteral("backup.dat")));
    const double backupMs = bestMs(5, [&] { return Velk_BackUpDBToFile(backup.constData()) == 0; });
    const double restoreMs = bestMs(5, [&] { return Velk_LoadDBFromFile(backup.constData()) == 0; });
    const double reloadMs = bestMs(5, [] { return BL_ReloadPcStores() == 0; });
    const qint64 bytes = QFileInfo(QString::fromLocal8Bit(backup)).size();
    std::printf("N=%-6d %d messages, %d contacts, db.dat %.1f MB: backup %7.1f ms  restore %7.1f ms  reload lists %7.1f ms\n",
                n, n, n / 2, bytes / 1e6, backupMs, restoreMs, reloadMs);
    return BL_Shutdown() == 0 && backupMs >= 0 && restoreMs >= 0 && reloadMs >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    qputenv("LINKORA_SHARE", QByteArray(LINKORA_BIN_DIR "/share"));
    for (int scale : {1, 2})
        if (!run(n * scale)) return 1;
    return 0;
}
