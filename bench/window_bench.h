// What the window benchmarks share: a step timer, the offscreen application
// with instant card timing and a message box that answers yes, and the best
// round of each step with the two sizes taking turns, so a burst of other
// load on the machine hits both sizes alike.
#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <initializer_list>

#include "app/messagebox.h"
#include "core/strings.h"
#include "platform/paths.h"
#include "velkdev/sim/control.h"

namespace windowbench {

// The time this thread spent working on f, in ms. Processor time rather than
// the clock's: on a machine where other jobs run, time spent waiting for a
// core is theirs, not the step's. Set LINKORA_BENCH_WALL=1 for clock time.
template <class F>
double timed(F f) {
    static const bool wall = qEnvironmentVariableIntValue("LINKORA_BENCH_WALL") != 0;
    if (wall) {
        QElapsedTimer t;
        t.start();
        f();
        return t.nsecsElapsed() / 1e6;
    }
    timespec a{}, b{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    f();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
}

// Call first in main(), with the QApplication already made.
inline void Prepare() {
    qputenv("LINKORA_SHARE", QByteArray(LINKORA_BIN_DIR "/share"));
    velk_sim::SetInstantTiming(true);
    messagebox::SetResponder([](const messagebox::Shown&) { return 1; });  // "delete?" yes
}

// Makes dir the program folder, with the built language library in it as a
// shipped folder has: without it every text is empty, and the windows would
// be measured formatting nothing.
inline bool ProgramFolder(const QString& dir) {
    const QString language = QDir(dir).filePath(QStringLiteral("language"));
    if (!QDir().mkpath(language)) return false;
    QFile::copy(QStringLiteral(LINKORA_BIN_DIR "/language/english.so"), QDir(language).filePath(QStringLiteral("english.so")));
    if (!paths::UseProgramFolder(dir)) return false;
    ResetStringManager();
    return !GetString(1006).isEmpty();
}

inline void Offscreen() {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs run(size, &figures) rounds times at n and 2n in turn; at[0] and at[1]
// keep the best of each step. False when a run fails.
template <class Figures, class Run>
bool BestOfRounds(int n, int rounds, std::initializer_list<double Figures::*> steps, Run run, Figures at[2]) {
    for (int round = 0; round < rounds; ++round) {
        for (int scale : {1, 2}) {
            Figures r;
            if (!run(n * scale, &r)) {
                std::fprintf(stderr, "run at %d failed\n", n * scale);
                return false;
            }
            Figures& f = at[scale - 1];
            if (round == 0) {
                f = r;
                continue;
            }
            for (double Figures::*step : steps) f.*step = std::min(f.*step, r.*step);
        }
    }
    return true;
}

}  // namespace windowbench
