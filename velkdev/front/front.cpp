// The library's front: start and stop, the backend registry, callback
// registration, and the device calls handed to the backend chosen at start.
#include "velkdev/front/front.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <map>
#include <mutex>

#include "platform/files.h"
#include "platform/paths.h"
#include "velkdev/front/events.h"
#include "velkdev/front/failures.h"
#include "velkdev/front/running.h"
#include "velkdev/pc/pc_stores.h"
#include "velkdev/pc/pcdb.h"
#include "velkdev/pc/pcfile.h"
#include "velkdev/velkdev.h"

namespace velk {
namespace {

// Serializes start, stop and RegisterBackend, so the registry and the start-up sequence never
// interleave; the forwarded calls do not take it and read g_backend instead.
std::mutex g_life;                     // Velk_Startup / Velk_Shutdown
// The running backend. It is set only after Start succeeded and is cleared first on shutdown; the
// forwarded calls and the store calls test it for null to answer VELK_E_NOT_STARTED.
std::atomic<Backend*> g_backend{nullptr};

// Runs on whichever thread found the commit failed, so the window is told
// directly rather than through the library thread, which may be stopping.
pcdb::LossListener reportLoss([] {
    // With no registered window the loss goes unreported; PostMessage queues the message without
    // waiting for the window.
    if (HWND w = appWindow()) PostMessage(w, VELK_MSG_PC_STORE_LOST, 0, 0);
});

// Backends added by RegisterBackend, under g_life.
std::map<QString, Backend*>& added() {
    // A function-local static, built on first use, so it exists before any caller reaches it.
    static std::map<QString, Backend*> m;
    return m;
}

// The computer store is db.dat in the program folder; backup and restore compare their paths
// against this one.
QString dbPath() { return QDir(paths::ProgramFolder()).filePath(QStringLiteral("db.dat")); }

}  // namespace

// The environment variable wins over device.conf, and only the first line that is not blank and
// does not start with '#' is read; for example, lines "# note", "", " mm " give "mm". A
// whitespace-only variable, a missing file or a file with no such line gives "sim".
QString ChosenBackendName() {
    const QByteArray env = qgetenv("LINKORA_DEVICE").trimmed();
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    const auto conf = files::ReadAll(QDir(paths::ProgramFolder()).filePath(QStringLiteral("device.conf")));
    if (conf) {
        for (const QByteArray& raw : conf->split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.isEmpty() || line.startsWith('#')) continue;
            return QString::fromLocal8Bit(line);
        }
    }
    return QStringLiteral("sim");
}

// The built-in names are checked before the registry, which is why RegisterBackend refuses them:
// an added "sim" would never be found. "auto" asks ModemManager each time it is resolved, so two
// start-ups can pick different backends.
Backend* BackendNamed(const QString& name) {
    if (name == QLatin1String("sim")) return &SimBackend();
    if (name == QLatin1String("mm")) return &MmBackend();
    // ModemManager's first modem when there is one, else the simulated card.
    if (name == QLatin1String("auto")) return MmHasModem() ? &MmBackend() : &SimBackend();
    auto it = added().find(name);
    return it == added().end() ? nullptr : it->second;
}

// A null backend erases the name instead of storing null, so the map holds only non-null backends.
void RegisterBackend(const QString& name, Backend* backend) {
    std::lock_guard<std::mutex> g(g_life);
    if (name == QLatin1String("sim") || name == QLatin1String("mm") || name == QLatin1String("auto")) return;
    if (backend) added()[name] = backend;
    else added().erase(name);
}

Backend* RunningBackend() { return g_backend.load(); }

}  // namespace velk

using velk::Backend;
using velk::DeviceFamily;
using velk::g_backend;

// The three arguments are ignored. A second call while running returns VELK_OK without reading the
// backend choice again.
VELK_API VELK_RESULT Velk_Startup(std::uint8_t, std::uint16_t, std::uint16_t) {
    std::lock_guard<std::mutex> g(velk::g_life);
    if (g_backend.load()) return VELK_OK;  // already running: nothing changes
    Backend* backend = velk::BackendNamed(velk::ChosenBackendName());
    if (!backend) return VELK_E_UNSUPPORTED;
    // The card does not need the computer store: without one, storage 2
    // answers 7312 and Velk_GetPcStoreNotice tells why.
    pcdb::open(velk::dbPath());
    // Ids handed out against an earlier store would mean nothing in the one just opened.
    velk::pc::forgetCaches();
    // The library thread runs before backend->Start, so a backend can post tasks and messages
    // while it starts.
    velk::events().start();
    if (VELK_RESULT r = backend->Start()) {
        // A failed start is undone in reverse order: the thread first, so its pending tasks are
        // dropped before the backend releases, then the backend, then the store. g_backend stays
        // null.
        velk::events().stop();
        backend->FinishStop();
        pcdb::close();
        return r;
    }
    // Set last, so a concurrent forwarded call sees either no backend or a fully started one.
    g_backend.store(backend);
    return VELK_OK;
}

VELK_API VELK_RESULT Velk_Shutdown() {
    // From a callback the library thread would have to wait for itself.
    if (velk::events().onLibraryThread()) return VELK_E_BUSY;
    std::lock_guard<std::mutex> g(velk::g_life);
    // Clearing it first makes later calls answer VELK_E_NOT_STARTED, and it makes a second
    // shutdown a no-op that returns VELK_OK.
    Backend* backend = g_backend.exchange(nullptr);
    if (!backend) return VELK_OK;
    // FinishStop must wait until the library thread has stopped, as its contract requires, so no
    // queued task runs against a released backend.
    backend->BeginStop();
    velk::events().stop();
    backend->FinishStop();
    pcdb::close();
    velk::pc::forgetCaches();
    // Callbacks and the window are cleared only here and not on a failed start, so registrations
    // made before Velk_Startup outlive a failed start.
    velk::callbacks().clear();
    velk::setAppWindow(nullptr);
    return VELK_OK;
}

// A nonzero clear unregisters any window and ignores the window argument.
VELK_API VELK_RESULT Velk_RegisterAppHandle(HWND window, std::uint32_t clear) {
    velk::setAppWindow(clear ? nullptr : window);
    return VELK_OK;
}

// Each registration ignores its second argument and replaces the stored pointer, so null
// unregisters. None of them needs the library to be running.
#define VELK_REGISTER(fn, type, member)                          \
    VELK_API VELK_RESULT fn(type cb, std::uint32_t) {            \
        velk::callbacks().member.store(cb);                       \
        return VELK_OK;                                           \
    }
VELK_REGISTER(Velk_SetCallBackMeStateChanged, VelkMeStateChanged, meStateChanged)
VELK_REGISTER(Velk_SetCallBackZdonNotify, VelkZdonNotify, zdonNotify)
VELK_REGISTER(Velk_SetCallBackSmsArriveNew, VelkSmsArriveNew, smsArriveNew)
VELK_REGISTER(Velk_SetCallBackSmsSendReportArrive, VelkSmsSendReport, smsSendReport)
VELK_REGISTER(Velk_SetCallBackSmsArriveClass0, VelkSmsArriveClass0, smsArriveClass0)
VELK_REGISTER(Velk_SetCallBackCallCallComing, VelkCallComing, callComing)
VELK_REGISTER(Velk_SetCallBackZpasNotify, VelkZpasNotify, zpasNotify)
VELK_REGISTER(Velk_SetCallBackCSQNotify, VelkCsqNotify, csqNotify)
#undef VELK_REGISTER

// Device calls: straight to the running backend's device family.
#define VELK_FORWARD(fn, method, params, args)                  \
    VELK_API VELK_RESULT fn params {                            \
        Backend* b = g_backend.load();                           \
        if (!b) return VELK_E_NOT_STARTED;                       \
        DeviceFamily* d = b->device();                           \
        return d ? d->method args : VELK_E_UNSUPPORTED;          \
    }
VELK_FORWARD(Velk_Echo, Echo, (), ())
VELK_FORWARD(Velk_ClearEcho, ClearEcho, (), ())
VELK_FORWARD(Velk_Poweroff, Poweroff, (std::uint8_t until), (until))
VELK_FORWARD(Velk_enableCheckCard, EnableCheckCard, (), (true))
VELK_FORWARD(Velk_disableCheckCard, EnableCheckCard, (), (false))
VELK_FORWARD(Velk_GetOperationMode, GetOperationMode, (std::uint8_t * mode), (mode))
VELK_FORWARD(Velk_SetOperationMode, SetOperationMode, (std::uint8_t mode), (mode))
VELK_FORWARD(Velk_NetcardStart, NetcardStart, (), ())
VELK_FORWARD(Velk_NetcardStop, NetcardStop, (), ())
VELK_FORWARD(Velk_TestSimState, TestSimState, (), ())
VELK_FORWARD(Velk_GetPinState, GetPinState, (std::uint8_t * state), (state))
VELK_FORWARD(Velk_QueryPINLeftTimes, QueryPINLeftTimes, (std::uint8_t * pin, std::uint8_t* puk), (pin, puk))
VELK_FORWARD(Velk_SetPin, SetPin, (const char* code, const char* newPin), (code, newPin))
VELK_FORWARD(Velk_IfPinEnable, IfPinEnable, (std::uint8_t * enabled), (enabled))
VELK_FORWARD(Velk_SetPinEnable, SetPinEnable, (std::uint8_t enable, const char* pin), (enable, pin))
VELK_FORWARD(Velk_ChangePinPasswd, ChangePinPasswd, (const char* oldPin, const char* newPin), (oldPin, newPin))
VELK_FORWARD(Velk_IsNetSupportLock, IsNetSupportLock, (std::uint8_t * supported), (supported))
VELK_FORWARD(Velk_GetNetLockStatus, GetNetLockStatus, (std::uint8_t * status), (status))
VELK_FORWARD(Velk_UnlockNet, UnlockNet, (const char* code, std::uint8_t* outcome), (code, outcome))
VELK_FORWARD(Velk_QueryImei, QueryImei, (char* imei), (imei))
VELK_FORWARD(Velk_GetSoftwareVersion, GetSoftwareVersion, (char* version, char* inner), (version, inner))
VELK_FORWARD(Velk_GetBoardVersion, GetBoardVersion, (char* version), (version))
VELK_FORWARD(Velk_GetCsq, GetCsq, (std::uint32_t * signal), (signal))
VELK_FORWARD(Velk_GetNetworkPara, GetNetworkPara, (_VELK_NETWORK_PARA * para), (para))
VELK_FORWARD(Velk_GetZdonPara, GetZdonPara, (_VELK_ZDON_PARA * para), (para))
VELK_FORWARD(Velk_GetEmergencyCall, GetEmergencyCall, (_VELK_EMERGENCY_LIST * list), (list))
VELK_FORWARD(Velk_SetSmsConfig, SetSmsConfig, (_VELK_SMS_CONFIG config), (config))
VELK_FORWARD(Velk_SetModemPara, SetModemPara, (const char* type, const char* apn, const char* address),
             (type, apn, address))
VELK_FORWARD(Velk_OpenAT, OpenAT, (), ())
VELK_FORWARD(Velk_CloseAT, CloseAT, (std::uint8_t forConnection), (forConnection))
VELK_FORWARD(Velk_setIsDialing, SetIsDialing, (std::uint8_t dialing), (dialing))
VELK_FORWARD(Velk_ATDAbort, ATDAbort, (), ())
#undef VELK_FORWARD

VELK_API VELK_RESULT Velk_GetFieldSizes(_VELK_FIELD_SIZES* sizes) {
    // The size check rejects a record of another layout, and storages above 2 are unknown.
    // Storages 0 and 1 need a running backend; storage 2 goes to the computer store.
    if (!sizes || sizes->cbSize != sizeof(_VELK_FIELD_SIZES) || sizes->storage > 2) return VELK_E_BAD_ARGUMENT;
    if (sizes->storage != 2) {
        Backend* b = g_backend.load();
        if (!b) return VELK_E_NOT_STARTED;
        DeviceFamily* d = b->device();
        return d ? d->GetFieldSizes(sizes) : VELK_E_UNSUPPORTED;
    }
    // The computer store's sizes are the library's own, whichever card runs.
    if (VELK_RESULT r = velk::ComputerStoreReady("Velk_GetFieldSizes")) return r;
    *sizes = velk::pc::fieldSizes();
    return VELK_OK;
}

// Backup and restore of the computer store.
VELK_API VELK_RESULT Velk_BackUpDBToFile(const char* path) {
    // The running check comes before the injected failure, so no queued failure is consumed while
    // stopped. The path check comes after it, so an injected code is returned even for a bad path.
    if (!g_backend.load()) return VELK_E_NOT_STARTED;
    if (VELK_RESULT f = velk::injectedFailure("Velk_BackUpDBToFile")) return f;
    if (!path || !*path) return VELK_E_BAD_ARGUMENT;
    const QString target = paths::NativePath(QString::fromLocal8Bit(path));
    // Copying the store over itself would destroy it, whatever the spelling
    // (a link, "..", a folder named twice) that leads there.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(velk::dbPath()).absoluteFilePath() ||
        pcdb::file::sameFile(target, velk::dbPath()))
        return VELK_OK;
    return pcdb::backupTo(target);
}

VELK_API VELK_RESULT Velk_LoadDBFromFile(const char* path) {
    if (!g_backend.load()) return VELK_E_NOT_STARTED;
    if (VELK_RESULT f = velk::injectedFailure("Velk_LoadDBFromFile")) return f;
    if (!path || !*path) return VELK_E_BAD_ARGUMENT;
    const QString source = paths::NativePath(QString::fromLocal8Bit(path));
    // Restoring from the store's own file is a no-op that returns VELK_OK. Only the absolute paths
    // are compared here, not sameFile as in backup.
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(velk::dbPath()).absoluteFilePath()) return VELK_OK;
    const VELK_RESULT r = pcdb::restoreFrom(source);
    // Other contents, other ids: the ones given out before mean nothing now.
    if (r == VELK_OK) velk::pc::forgetCaches();
    return r;
}
