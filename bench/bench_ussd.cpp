// Decoding of the longest USSD answers the card can hand over: 351 hex
// digits of UCS-2 (87 units into the code page) and 351 characters of 7-bit
// text behind a language prefix, each with its heading, cut to the 352-byte
// buffer. N decodes and 2N decodes in one run, best of five rounds each, so
// the time per decode should stay flat.
//   bench_ussd [N]   (default 20000)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/base.h"
#include "core/bl.h"
#include "core/strings.h"
#include "platform/paths.h"
#include "velkdev/sim/control.h"

namespace {

_VELK_USSD_RESPONSE longest(std::uint32_t coding) {
    _VELK_USSD_RESPONSE r{};
    r.status = 1;
    r.coding = coding;
    if (coding == 0x48) {
        // Chinese and Latin units alternate, so the code-page conversion has both kinds.
        for (int i = 0; i < 87; ++i) std::memcpy(r.data + 4 * i, i % 2 ? "4F60" : "0041", 4);
        r.data[348] = '0';
        r.data[349] = '0';
        r.data[350] = '4';
    } else {
        std::memcpy(r.data, "EN ", 3);
        for (int i = 3; i < 351; ++i) r.data[i] = static_cast<char>('a' + i % 26);
    }
    return r;
}

// Milliseconds for n decodes of r, the best of rounds.
double decodeMs(const _VELK_USSD_RESPONSE& r, int n, int rounds, std::size_t* shownBytes) {
    double best = 1e18;
    char out[kUssdAnswerSize];
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < n; ++i) {
            auto* copy = new std::uint8_t[sizeof r];
            std::memcpy(copy, &r, sizeof r);
            std::memset(out, 0, sizeof out);
            BL_UssdDecodeResponse(copy, out);
        }
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    *shownBytes = std::strlen(out);
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    QTemporaryDir dir;
    qputenv("LINKORA_SHARE", QByteArray(LINKORA_BIN_DIR "/share"));
    QDir().mkpath(dir.filePath(QStringLiteral("language")));
    QFile::copy(QStringLiteral(LINKORA_BIN_DIR "/language/english.so"), dir.filePath(QStringLiteral("language/english.so")));
    if (!paths::UseProgramFolder(dir.path())) return 1;
    ResetStringManager();
    velk_sim::SetInstantTiming(true);
    if (BL_Startup(0, 400, 0) != 0) return 1;

    const struct {
        const char* name;
        std::uint32_t coding;
    } cases[] = {{"UCS-2, 351 hex digits", 0x48}, {"7-bit with language, 351 chars", 0x10}};
    for (const auto& c : cases) {
        const _VELK_USSD_RESPONSE r = longest(c.coding);
        std::size_t bytes = 0;
        const double one = decodeMs(r, n, 5, &bytes);
        const double two = decodeMs(r, 2 * n, 5, &bytes);
        std::printf("%-32s N=%d %.2f ms (%.2f us each)  2N=%d %.2f ms (%.2f us each)  shown %zu bytes\n", c.name, n,
                    one, one * 1000 / n, 2 * n, two, two * 1000 / (2 * n), bytes);
    }
    BL_Shutdown();
    return 0;
}
