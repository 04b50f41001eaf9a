#include "platform/winmsg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace {

const QEvent::Type kWinMsgEventType = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kWinSendEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// What frees the heap payload of a message that is never handled, by number.
std::mutex g_freeLock;
std::map<UINT, PayloadFree>& payloadFrees() {
    static auto* frees = new std::map<UINT, PayloadFree>;  // kept to the very end of the process
    return *frees;
}

PayloadFree payloadFreeFor(UINT msg) {
    std::lock_guard<std::mutex> g(g_freeLock);
    auto it = payloadFrees().find(msg);
    return it == payloadFrees().end() ? nullptr : it->second;
}

struct WinMsgEvent : QEvent {
    WinMsgEvent(UINT m, WPARAM w, LPARAM l) : QEvent(kWinMsgEventType), msg(m), wParam(w), lParam(l) {}
    // Qt deletes the queued events of a receiver that goes away, and those
    // still queued when the program ends, without handling them: the payload
    // then has no receiver to free it, so it is freed here.
    ~WinMsgEvent() override {
        if (delivered) return;
        if (PayloadFree f = payloadFreeFor(msg)) f(wParam, lParam);
    }
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool delivered = false;
};

// A message sent from another thread: the sender waits on `done`, which the
// event releases when it is deleted, handled or not, so a receiver destroyed
// meanwhile never leaves the sender waiting.
struct SendState {
    QSemaphore done;
    LRESULT result = 0;
    // A sender that gave up (SendWait) before handling began: the handler
    // must not run, the payload may be gone.
    std::mutex m;
    bool started = false;
    bool abandoned = false;
};

struct WinSendEvent : QEvent {
    WinSendEvent(UINT m, WPARAM w, LPARAM l, std::shared_ptr<SendState> s)
        : QEvent(kWinSendEventType), msg(m), wParam(w), lParam(l), state(std::move(s)) {}
    ~WinSendEvent() override { state->done.release(); }
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<SendState> state;
};

// Live handles. Posting holds the lock so that a target cannot be destroyed
// between the check and the post.
std::mutex g_lock;
std::set<HWND> g_live;

}  // namespace

class MessageReceiver : public QObject {
public:
    explicit MessageReceiver(MessageTarget* t) : target(t) {}
    bool event(QEvent* e) override {
        if (e->type() == kWinMsgEventType) {
            auto* m = static_cast<WinMsgEvent*>(e);
            m->delivered = true;  // the payload is the receiver's from here on
            target->WndProc(m->msg, m->wParam, m->lParam);
            return true;
        }
        if (e->type() == kWinSendEventType) {
            auto* m = static_cast<WinSendEvent*>(e);
            {
                std::lock_guard<std::mutex> g(m->state->m);
                if (m->state->abandoned) return true;
                m->state->started = true;
            }
            m->state->result = target->WndProc(m->msg, m->wParam, m->lParam);
            return true;
        }
        return QObject::event(e);
    }
    MessageTarget* target;
};

void SetPayloadFree(UINT msg, PayloadFree free) {
    std::lock_guard<std::mutex> g(g_freeLock);
    if (free)
        payloadFrees()[msg] = free;
    else
        payloadFrees().erase(msg);
}

MessageTarget::MessageTarget() : receiver_(new MessageReceiver(this)), handle_(reinterpret_cast<HWND>(receiver_)) {
    std::lock_guard<std::mutex> g(g_lock);
    g_live.insert(handle_);
}

MessageTarget::~MessageTarget() {
    {
        std::lock_guard<std::mutex> g(g_lock);
        g_live.erase(handle_);
    }
    delete receiver_;
}

LRESULT MessageTarget::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(msg, wParam, lParam); }

bool IsWindow(HWND hwnd) {
    std::lock_guard<std::mutex> g(g_lock);
    return hwnd && g_live.count(hwnd);
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> g(g_lock);
    if (!hwnd || !g_live.count(hwnd)) return false;
    QCoreApplication::postEvent(reinterpret_cast<MessageReceiver*>(hwnd), new WinMsgEvent(msg, wParam, lParam));
    return true;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return SendMessage(hwnd, msg, wParam, lParam, {}); }

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, const SendWait& wait) {
    MessageTarget* target = nullptr;
    std::shared_ptr<SendState> state;
    {
        // The receiver is only touched while the lock keeps it alive: its
        // destructor takes the handle out under the same lock.
        std::lock_guard<std::mutex> g(g_lock);
        if (!hwnd || !g_live.count(hwnd)) return 0;
        auto* r = reinterpret_cast<MessageReceiver*>(hwnd);
        if (r->thread() == QThread::currentThread()) {
            // Its own thread: nobody else destroys it while we run.
            target = r->target;
        } else {
            state = std::make_shared<SendState>();
            QCoreApplication::postEvent(r, new WinSendEvent(msg, wParam, lParam, state));
        }
    }
    if (target) return target->WndProc(msg, wParam, lParam);
    if (wait.queued) wait.queued(wait.context);
    // Handled, or dropped with its receiver: either way the event releases us
    // (a dropped one answers 0).
    if (wait.giveUp) {
        for (;;) {
            if (state->done.tryAcquire(1, 20)) return state->result;
            if (!wait.giveUp(wait.context)) continue;
            {
                std::lock_guard<std::mutex> g(state->m);
                if (!state->started) {
                    state->abandoned = true;
                    return 0;
                }
            }
            break;  // the handler runs: wait for it
        }
    }
    state->done.acquire();
    return state->result;
}

UINT RegisterWindowMessage(const char* name) {
    static std::mutex lock;
    static std::map<std::string, UINT> names;
    std::lock_guard<std::mutex> g(lock);
    auto it = names.find(name);
    if (it != names.end()) return it->second;
    const UINT id = 0xC000 + static_cast<UINT>(names.size());
    names.emplace(name, id);
    return id;
}
