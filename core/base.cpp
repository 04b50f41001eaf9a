/*
 * Keeps the one core object that owns the settings, SMS, phonebook, STK, call-record and USSD
 * parts. BL_Startup starts the library, creates the core, loads the PC SMS store and then
 * registers the callbacks; BL_Shutdown stops the library before freeing the core. Callbacks copy
 * their data onto the heap and post it to the window set by BL_RegisterWindow; until a window is
 * set, posting fails and the copies are freed at once.
 */
#include "core/base.h"

#include <atomic>
#include <memory>

#include "calls/domain/tbl_cr.h"
#include "core/messages.h"
#include "core/payloads.h"
#include "core/settings_store.h"
#include "phonebook/domain/tbl_pb.h"
#include "services/domain/tbl_stk.h"
#include "services/domain/tbl_ussd.h"
#include "sms/domain/bl_sms.h"
#include "sms/domain/tbl_sms.h"
#include "velkdev/velkdev.h"

namespace {
// The library's callbacks run on its threads: they copy and post, nothing more.
// The core is set before they are registered and cleared only after the
// library has stopped; it is atomic all the same, as a library started again
// may still call the callbacks of the run before while it is being set.
std::atomic<TBL_base*> g_base{nullptr};
// Makes the next BL_Startup return BL_ERR_CREATE once, after Velk_Startup has already run.
bool g_failNextCreate = false;

template <class Payload>
void postOrFree(UINT msg, Payload* p, bool inWParam) {
    // The payload goes in either wParam or lParam and the other one is 0. The receiver owns it
    // only if the post succeeds; otherwise it is deleted here.
    const WPARAM w = inWParam ? reinterpret_cast<WPARAM>(p) : 0;
    const LPARAM l = inWParam ? 0 : reinterpret_cast<LPARAM>(p);
    TBL_base* core = g_base.load();
    if (!core || !core->Post(msg, w, l)) delete p;
}

// Nothing is allocated here: storage and index travel in the message itself, sent to the core's
// own handle rather than to the registered window.
void onSmsArriveNew(std::uint8_t storage, std::uint32_t index) {
    // The arrival work touches the store's lists; it runs on the interface thread.
    if (TBL_base* core = g_base.load())
        PostMessage(core->Handle(), UM_SMS_ARRIVED, storage, static_cast<LPARAM>(index));
}
void onSendReport(std::uint8_t status, const char* number, const char* time) {
    postOrFree(UM_SMS_REPORT, payloads::MakeReport(status, number, time), true);
}
void onClass0(const char* sender, const char* text) {
    postOrFree(UM_SMS_CLASS0, payloads::MakeClass0(sender, text), true);
}
// The copy is freed with delete[], which pairs with an array allocation in CopyString; receivers
// of these messages own the text.
void freeString(UINT msg, const char* text) {
    char* s = payloads::CopyString(text);
    TBL_base* core = g_base.load();
    if (!core || !core->Post(msg, 0, reinterpret_cast<LPARAM>(s))) delete[] s;
}
void onCallComing(const char* caller) { freeString(UM_CALL_INCOMING, caller); }
void onNetType(const char* type) { freeString(UM_NET_TYPE, type); }
// The signal value travels in lParam, so there is nothing to free if the post fails.
void onCsq(std::uint32_t value) {
    if (TBL_base* core = g_base.load()) core->Post(UM_SIGNAL, 0, static_cast<LPARAM>(value));
}
}  // namespace

TBL_base* BL_base() { return g_base.load(); }

void BL_FailNextCreate() { g_failNextCreate = true; }

TBL_base::TBL_base() {
    set = new TBLSet();
    set->RefreshCapacities();  // result ignored: the limits stay 0 until the card answers
    sms = new TBL_sms(*this);
    pb = new TBL_pb(*this);
    stk = new TBL_Stk(*this);
    cr = new TBL_Cr(*this);
    ussd = new TBL_Ussd(*this);
}

TBL_base::~TBL_base() {
    delete sms;
    sms = nullptr;
    delete pb;
    pb = nullptr;
    delete cr;
    cr = nullptr;
    delete set;
    set = nullptr;
    delete stk;
    stk = nullptr;
    delete ussd;
    ussd = nullptr;
    window = nullptr;
}

// With no registered window this returns false, which tells the callers to free their payload.
bool TBL_base::Post(UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND w = window.load();
    return w && PostMessage(w, msg, wParam, lParam);
}

LRESULT TBL_base::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == UM_SMS_ARRIVED) {
        // wParam carries the storage and lParam the index, as onSmsArriveNew posts them; the null
        // check covers the core after its parts are freed.
        if (sms) sms->OnArrival(static_cast<std::uint8_t>(wParam), static_cast<std::uint32_t>(lParam));
        return 0;
    }
    return MessageTarget::WndProc(msg, wParam, lParam);
}

std::uint16_t BL_Startup(std::uint8_t mode, std::uint16_t second, std::uint16_t third) {
    // The library is started even when a core already exists; its result is returned only when the
    // core is created here.
    const std::uint16_t started = Velk_Startup(mode, second, third);
    if (g_base) return BL_ERR_EXISTS;
    if (g_failNextCreate) {
        g_failNextCreate = false;
        return BL_ERR_CREATE;
    }
    try {
        g_base.store(new TBL_base());
    } catch (...) {
        g_base = nullptr;
        return BL_ERR_CREATE;
    }
    // The core exists and the PC store is loaded before any callback is registered.
    BL_LoadSms(STORAGE_PC);
    payloads::RegisterUnhandledFrees();
    Velk_SetCallBackSmsArriveNew(onSmsArriveNew, 0);
    Velk_SetCallBackSmsSendReportArrive(onSendReport, 0);
    Velk_SetCallBackCallCallComing(onCallComing, 0);
    Velk_SetCallBackZpasNotify(onNetType, 0);
    Velk_SetCallBackSmsArriveClass0(onClass0, 0);
    Velk_SetCallBackCSQNotify(onCsq, 0);
    return started;
}

std::uint16_t BL_Shutdown() {
    const std::uint16_t r = Velk_Shutdown();
    // If stopping fails, the core stays and the library's error is returned. On success the
    // pointer is cleared before the delete, so callbacks see no core.
    if (r != 0) return r;
    delete g_base.exchange(nullptr);
    return 0;
}

std::uint16_t BL_ReloadPcStores() {
    TBL_base* core = g_base.load();
    if (!core) return BL_ERR_CREATE;
    const std::uint16_t sms = core->sms ? core->sms->Load(STORAGE_PC) : 0;  // recounts: UM_SMS_COUNTS
    const std::uint16_t pb = core->pb ? core->pb->ReloadPc() : 0;
    core->Post(UM_PC_RELOADED, 0, 0);
    // The first nonzero result wins, SMS before phonebook: SMS 0 and phonebook 5 gives 5.
    // UM_PC_RELOADED is posted either way.
    return sms ? sms : pb;
}

std::uint16_t BL_RegisterWindow(HWND window, std::uint32_t clear) {
    // A nonzero clear removes the window, so later posts fail and their payloads are freed; the
    // library is told in both cases.
    if (TBL_base* core = g_base.load()) core->window = clear ? nullptr : window;
    return Velk_RegisterAppHandle(window, clear);
}
