// The device library through ModemManager, against the real ModemManager
// driving linkora-atsim on a private bus (wall time: the work is spread over
// three processes). Each figure is the best of five rounds.
//   1. start to the ready state: the modem object is there and disabled;
//      Velk_Startup, then the program's way to device state 12 (card,
//      operation mode, online, PIN state, lock, network side started, SIM
//      storage ready and registered);
//   bench_mm
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/fixture/core_mm_daemons.h"
#include "velkdev/velkdev.h"

namespace {

using mmtest::WaitFor;

double bestMs(int rounds, const std::function<void()>& prepare, const std::function<bool()>& work) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        if (prepare) prepare();
        QElapsedTimer t;
        t.start();
        if (!work()) return -1;
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    return *std::min_element(ms.begin(), ms.end());
}

bool registered() {
    _VELK_NETWORK_PARA net{};
    return Velk_GetNetworkPara(&net) == 0 && net.registered == 1;
}

// The calls the program's state machine makes from "card found" to state 12.
bool toReady() {
    if (Velk_Startup(0, 400, 0) != 0 || Velk_Echo() != 0) return false;
    std::uint8_t mode = 0, pin = 0, lock = 0;
    if (Velk_GetOperationMode(&mode) != 0) return false;
    if (mode != VELK_MODE_ONLINE && Velk_SetOperationMode(VELK_MODE_ONLINE) != 0) return false;
    if (!WaitFor([&] { return Velk_GetPinState(&pin) == 0; }, 30000) || pin != VELK_PIN_READY) return false;
    if (Velk_GetNetLockStatus(&lock) != 0 || Velk_NetcardStart() != 0) return false;
    return WaitFor([] { return Velk_TestSimState() == 0 && registered(); }, 60000);
}

// Leaves the modem disabled, as a card freshly found is.
void disabledAndStopped() {
    if (Velk_Startup(0, 400, 0) == 0) {
        std::uint8_t mode = 0;
        Velk_SetOperationMode(VELK_MODE_OFFLINE);
        WaitFor([&] { return Velk_TestSimState() != 0 && Velk_GetOperationMode(&mode) == 0 && mode == VELK_MODE_OFFLINE; },
                30000);
    }
    Velk_Shutdown();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    mmtest::Daemons* d = mmtest::Daemons::Get();
    if (!d) {
        std::fprintf(stderr, "bench_mm: %s\n", mmtest::Daemons::Why().c_str());
        return 1;
    }
    QTemporaryDir dir;
    paths::UseProgramFolder(dir.path());
    qputenv("LINKORA_DEVICE", "mm");
    qputenv("LINKORA_MM_BUS", d->Address());

    const double ready = bestMs(5, disabledAndStopped, [] {
        const bool ok = toReady();
        Velk_Shutdown();
        return ok;
    });
    std::printf("start to ready (modem disabled at start): %.1f ms\n", ready);
    return ready < 0 ? 1 : 0;
}
