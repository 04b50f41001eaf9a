// The device library through ModemManager, against the real ModemManager
// driving linkora-atsim on a private bus (wall time: the work is spread over
// three processes). Each figure is the best of five rounds.
//   1. start to the ready state: the modem object is there and disabled;
//      Velk_Startup, then the program's way to device state 12 (card,
//      operation mode, online, PIN state, lock, network side started, SIM
//      storage ready and registered);
//   2. an incoming message: from the simulator writing +CMTI to the business
//      core posting UM_SMS_NEW (1525) to the main window;
//   3. the first load of the SIM store after start through ModemManager
//      (Velk_LoadMessages and the walk of every record; the stop after it
//      is timed too), with N and 2N messages on the SIM.
//   bench_mm [N]   (default N = 250)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base.h"
#include "core/messages.h"
#include "sms/domain/sms_record.h"
#include "platform/paths.h"
#include "platform/winmsg.h"
#include "tests/fixture/mm_session.h"
#include "velkdev/pdu/sms_pdu.h"
#include "velkdev/velkdev.h"

namespace {

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000) { return MmSession::WaitFor(done, timeoutMs); }

MmSession* g_session = nullptr;
MmSession::Modem g_modem;

std::string control(const std::string& line) {
    return g_session->Control(g_modem, QString::fromStdString(line)).toStdString();
}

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

// The main window's stand-in: counts the new-message notices.
class NewMessages : public MessageTarget {
public:
    LRESULT WndProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == UM_SMS_NEW) {
            delete reinterpret_cast<SmsRecord*>(w);
            ++count;
            return 0;
        }
        return MessageTarget::WndProc(msg, w, l);
    }
    int count = 0;
};

// A DELIVER PDU from the network, as hex.
std::string deliverHex() {
    pdu::Deliver m;
    m.originator = pdu::Address{"10086"};
    m.userData.text = u"Bench";
    return pdu::ToHex(pdu::Encode(m));
}

double arrival() {
    NewMessages window;
    if (BL_Startup(0, 400, 0) != 0 || !toReady()) return -1;
    BL_RegisterWindow(window.Handle(), 0);
    const double ms = bestMs(5, nullptr, [&] {
        const int before = window.count;
        if (control("deliver-pdu " + deliverHex()).rfind("OK", 0) != 0) return false;
        return WaitFor([&] { return window.count > before; }, 20000);
    });
    BL_RegisterWindow(nullptr, 1);
    BL_Shutdown();
    return ms;
}

// Fills the SIM to n messages while the modem is disabled (so nothing is
// indicated), then the modem reads them as it is enabled.
bool simHolding(int n, int* have) {
    control("capacity sim " + std::to_string(n + 10));
    disabledAndStopped();
    for (; *have < n; ++*have)
        if (control("deliver 1390000" + std::to_string(1000 + *have) + " \"Stored message number " +
                       std::to_string(*have) + "\" --store sim")
                .rfind("OK", 0) != 0)
            return false;
    return true;
}

// A first load after start: every message is asked of ModemManager.
double loadSim(int* count) {
    return bestMs(5, [] { toReady(); }, [&] {
        const bool loaded = Velk_LoadMessages(0) == 0;
        _VELK_MESSAGE_RECORD r{};
        r.storage = 0;
        *count = 0;
        for (VELK_RESULT res = Velk_GetFirstMessage(0, &r); loaded && res == 0; res = Velk_GetNextMessage(&r)) {
            ++*count;
            r = _VELK_MESSAGE_RECORD{};
            r.storage = 0;
        }
        Velk_Shutdown();
        return loaded;
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString why;
    g_session = MmSession::Shared(&why);
    const std::optional<MmSession::Modem> modem = g_session ? g_session->AddModem({}, &why) : std::nullopt;
    if (!modem) {
        std::fprintf(stderr, "bench_mm: %s\n", qPrintable(why));
        return 1;
    }
    g_modem = *modem;
    QTemporaryDir dir;
    paths::UseProgramFolder(dir.path());
    qputenv("LINKORA_DEVICE", "mm");
    qputenv("LINKORA_MM_BUS", g_session->address().toLocal8Bit());
    qputenv("LINKORA_MM_MODEM", g_modem.path.toLocal8Bit());

    const double ready = bestMs(5, disabledAndStopped, [] {
        const bool ok = toReady();
        Velk_Shutdown();
        return ok;
    });
    std::printf("start to ready (modem disabled at start): %.1f ms\n", ready);
    if (ready < 0) return 1;

    const double arrived = arrival();
    std::printf("+CMTI on the wire to UM_SMS_NEW posted: %.1f ms\n", arrived);
    if (arrived < 0) return 1;

    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 250;
    int have = 0;
    for (int size : {n, 2 * n}) {
        int listed = 0;
        if (!simHolding(size, &have)) return 1;
        const double ms = loadSim(&listed);
        std::printf("loading the SIM store, %d messages (%d records): %.1f ms\n", size, listed, ms);
        if (ms < 0) return 1;
    }
    MmSession::StopShared();
    return 0;
}
