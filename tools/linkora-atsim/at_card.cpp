/*
 * Connects the velkdev library to AtCard and holds the card-wide helpers that command handlers
 * share. start brings the library up, registers free callbacks that use the global g_card pointer
 * to queue each event onto the card's Qt thread, registers the window handle that receives call
 * and USSD messages, and starts a timer that keeps nudging the simulated card to register. stop
 * reverses this: it stops the timer, joins the worker threads and only then shuts the library
 * down. Commands builds the shared command table once. The file also maps library results onto
 * +CME and +CMS error numbers and keeps the SIM-busy quirk counter.
 */
#include "tools/linkora-atsim/at_card.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "velkdev/sim/control.h"

namespace atsim {
namespace {

// The one card that library callbacks reach; the constructor sets it and the destructor clears it,
// so the latest AtCard built receives every event.
AtCard* g_card = nullptr;

// Callbacks run on the library thread: copy, then hand over to the card's thread.
template <class F>
void onCardThread(F f) {
    // g_card is read again when the queued lambda runs, so an event queued before the destructor
    // cleared the pointer does nothing.
    if (AtCard* card = g_card) QMetaObject::invokeMethod(card, [f = std::move(f)] {
        if (g_card) f(*g_card);
    }, Qt::QueuedConnection);
}

// Copies the library's text into the queued lambda so the lambda owns it instead of a raw pointer;
// a null pointer becomes an empty string.
std::string text(const char* s) { return s ? s : ""; }

void cbCard(std::uint8_t e) { onCardThread([e](AtCard& c) { c.cardEvent(e); }); }
// The network, operator and signal callbacks ignore their arguments, because networkChanged
// rereads the whole network state itself.
void cbNetwork(const char*) { onCardThread([](AtCard& c) { c.networkChanged(); }); }
void cbOperator(const void*) { onCardThread([](AtCard& c) { c.networkChanged(); }); }
void cbSignal(std::uint32_t) { onCardThread([](AtCard& c) { c.networkChanged(); }); }
void cbSmsNew(std::uint8_t storage, std::uint32_t index) {
    onCardThread([storage, index](AtCard& c) { c.smsArrived(storage, index); });
}
void cbReport(std::uint8_t status, const char* number, const char* time) {
    onCardThread([status, n = text(number), t = text(time)](AtCard& c) { c.smsReport(status, n, t); });
}
void cbClass0(const char* sender, const char* body) {
    onCardThread([s = text(sender), b = text(body)](AtCard& c) { c.smsClass0(s, b); });
}
void cbCall(const char* caller) { onCardThread([n = text(caller)](AtCard& c) { c.callComing(n); }); }

// Interval of the registrar timer in milliseconds; each tick runs keepRegistered.
constexpr int kRegistrarMs = 500;

}  // namespace

// A function-local static initialised by a lambda, so the table is built once on first use, and
// C++ makes that first use thread-safe. If two Add functions set the same name, the later call
// wins.
const CommandTable& Commands() {
    static const CommandTable table = [] {
        CommandTable t;
        AddBasicCommands(t);
        AddSimCommands(t);
        AddNetworkCommands(t);
        AddSmsCommands(t);
        AddVoiceCommands(t);
        AddUssdCommands(t);
        return t;
    }();
    return table;
}

// The registrar is only set up here; start is what starts it.
AtCard::AtCard(QObject* parent) : QObject(parent) {
    g_card = this;
    registrar_.setInterval(kRegistrarMs);
    connect(&registrar_, &QTimer::timeout, this, [this] { keepRegistered(); });
}

AtCard::~AtCard() {
    stop();
    g_card = nullptr;
}

// A second start returns VELK_OK without touching the library. If Velk_Startup fails, its result
// is returned and started_ stays false, so a later stop does nothing.
VELK_RESULT AtCard::start() {
    if (started_) return VELK_OK;
    if (VELK_RESULT r = Velk_Startup(0, 400, 0)) return r;
    started_ = true;
    Velk_SetCallBackMeStateChanged(cbCard, 0);
    Velk_SetCallBackZpasNotify(cbNetwork, 0);
    Velk_SetCallBackZdonNotify(cbOperator, 0);
    Velk_SetCallBackCSQNotify(cbSignal, 0);
    Velk_SetCallBackSmsArriveNew(cbSmsNew, 0);
    Velk_SetCallBackSmsSendReportArrive(cbReport, 0);
    Velk_SetCallBackSmsArriveClass0(cbClass0, 0);
    Velk_SetCallBackCallCallComing(cbCall, 0);
    // The window handle is how the library delivers the call messages and USSD answers that
    // WndProc handles.
    Velk_RegisterAppHandle(Handle(), 0);
    Velk_enableCheckCard();
    registrar_.start();
    // A card there at start is not reported: look for it, as Linkora does.
    if (Velk_Echo() == VELK_OK) cardEvent(1);
    return VELK_OK;
}

// The timer stops first so no keepRegistered runs during teardown. Workers are joined before
// Velk_Shutdown because their work calls into the library. presenceChanged(false) is emitted only
// if a card was present.
void AtCard::stop() {
    if (!started_) return;
    registrar_.stop();
    for (Worker& w : workers_) w.thread.join();
    workers_.clear();
    started_ = false;
    Velk_Shutdown();
    if (present_) {
        present_ = false;
        emit presenceChanged(false);
    }
}

// A worker is joined only once its finished flag is set, and that happens after its done callback
// has been queued, so the join does not wait on running work.
void AtCard::pruneWorkers() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (!*it->finished) {
            ++it;
            continue;
        }
        it->thread.join();
        it = workers_.erase(it);
    }
}

void AtCard::attach(AtSession* session) { sessions_.insert(session); }
void AtCard::detach(AtSession* session) { sessions_.erase(session); }

// Each number keeps a queue of references, oldest first; an unknown number or an empty queue gives
// -1.
int AtCard::takeReport(const std::string& number) {
    auto it = reports_.find(number);
    if (it == reports_.end() || it->second.empty()) return -1;
    const int mr = it->second.front();
    it->second.pop_front();
    return mr;
}

// Event 1 means present and any other value means absent; a repeat of the current state is
// dropped. The registration memory is cleared so that the next report goes out even if it is
// unchanged.
void AtCard::cardEvent(std::uint8_t event) {
    const bool present = event == 1;
    if (present == present_) return;
    present_ = present;
    lastRegistration = -1;
    lastNetwork.clear();
    receiveStore = 0;  // a card pulled out forgets what the TE set
    if (present) keepRegistered();
    emit presenceChanged(present);
}

// A real card registers by itself once its SIM is unlocked and its radio is
// on; the simulated card waits to be told, so the AT face tells it.
void AtCard::keepRegistered() {
    // networkChanged runs on every timer tick, so registration changes are reported even when no
    // library callback comes. After that, the card is started only if it is present, wanted, not
    // yet started, online and PIN-ready; a failing read stops the attempt.
    networkChanged();
    if (!present_ || !wantRegistered || velk_sim::NetcardStarted()) return;
    std::uint8_t mode = 0, pin = 0;
    if (Velk_GetOperationMode(&mode) || mode != VELK_MODE_ONLINE) return;
    if (Velk_GetPinState(&pin) || pin != VELK_PIN_READY) return;
    Velk_NetcardStart();
}

LRESULT AtCard::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // This range of message numbers goes to callMessage with wParam only; lParam is not passed on.
    if (msg >= 3028 && msg <= 3032) {
        callMessage(msg, wParam);
        return 0;
    }
    // Sent (not posted) by the library, the answer lives only during the call.
    if (msg == VELK_MSG_USSD_RESPONSE && lParam) {
        ussdAnswer(*reinterpret_cast<const _VELK_USSD_RESPONSE*>(lParam));
        return 0;
    }
    return MessageTarget::WndProc(msg, wParam, lParam);
}

// For SIM_NOT_READY the PIN state is read: a required PIN gives SIM PIN and a required PUK gives
// SIM PUK. pin starts as READY, so a read that fails and leaves pin unchanged ends in SIM busy.
int CmeFor(VELK_RESULT r) {
    switch (r) {
    case VELK_E_NO_CARD:
    case VELK_E_SIM_UNUSABLE: return kCmeSimNotInserted;
    case VELK_E_SIM_BUSY: return kCmeSimBusy;
    case VELK_E_SIM_NOT_READY: {
        std::uint8_t pin = VELK_PIN_READY;
        if (Velk_GetPinState(&pin) == VELK_OK && pin == VELK_PIN_REQUIRED) return kCmeSimPin;
        if (pin == VELK_PUK_REQUIRED) return kCmeSimPuk;
        return kCmeSimBusy;
    }
    case VELK_E_WRONG_CODE:
    case VELK_E_BLOCKED: return kCmeWrongPassword;
    case VELK_E_NOT_ALLOWED: return kCmeNotAllowed;
    case VELK_E_UNSUPPORTED: return kCmeNotSupported;
    case VELK_E_FULL: return kCmeMemoryFull;
    case VELK_E_NO_ENTRY: return kCmeNotFound;
    case VELK_E_BAD_ARGUMENT: return kCmeBadParameter;
    case VELK_E_OFFLINE: return kCmeNoService;
    default: return kCmeUnknown;
    }
}

int CmsFor(VELK_RESULT r) {
    switch (r) {
    case VELK_E_NO_CARD:
    case VELK_E_SIM_UNUSABLE: return kCmsSimNotInserted;
    case VELK_E_SIM_BUSY: return kCmsSimBusy;
    // Reuses CmeFor's PIN check; a PUK state has no +CMS counterpart here and falls to SIM busy.
    case VELK_E_SIM_NOT_READY: return CmeFor(r) == kCmeSimPin ? kCmsSimPin : kCmsSimBusy;
    case VELK_E_FULL: return kCmsMemoryFull;
    case VELK_E_NO_ENTRY: return kCmsBadIndex;
    case VELK_E_BAD_ARGUMENT: return kCmsBadPdu;
    case VELK_E_OFFLINE: return kCmsNoNetwork;
    case VELK_E_NOT_ALLOWED: return kCmsNotAllowed;
    case VELK_E_UNSUPPORTED: return kCmsNotSupported;
    default: return kCmsUnknown;
    }
}

// On VELK_OK the answer is left untouched, which keeps its default final result.
void AnswerResult(Answer& a, VELK_RESULT r) {
    if (r != VELK_OK) a.cme(CmeFor(r));
}

// The counter lives on the card, so all sessions share it. Each call while the counter is positive
// uses up one and answers SIM busy. Example: a counter of 2 makes the next two SIM commands fail
// and the third run normally.
bool SimBusyQuirk(AtSession& s, Answer& a) {
    int& left = s.card().quirks().simBusy;
    if (left <= 0) return false;
    --left;
    a.cme(kCmeSimBusy);
    return true;
}

}  // namespace atsim
