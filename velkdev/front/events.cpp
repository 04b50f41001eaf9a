/*
 * Runs the library's delayed work on one thread. post and postBackground put tasks into a map
 * ordered by due time and sequence number, and loop takes the earliest due task and runs it with
 * the lock released. Foreground tasks are counted so that flush can wait until none is queued or
 * running; background tasks are not counted, and under instant timing they are refused outright.
 * hold pauses the loop without dropping tasks, and stop joins the thread and then discards what is
 * left.
 */
#include "velkdev/front/events.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "velkdev/front/timing.h"

namespace velk {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> g_instant{false};

struct Task {
    bool background;
    std::function<void()> fn;
};

struct Queue {
    std::mutex m;
    std::condition_variable cv;
    // Ordered by due time, then by the order of scheduling.
    std::map<std::tuple<Clock::time_point, std::uint64_t>, Task> tasks;
    // Goes up by one for each scheduled task, so tasks with the same due time keep their order.
    std::uint64_t seq = 0;
    // The number of non-background tasks still in the map; flush waits for this to reach zero.
    std::size_t foregroundQueued = 0;
    bool foregroundRunning = false;
    bool running = false;
    bool held = false;
    std::thread thread;
    // Compared with the caller's thread to detect calls made from inside a task.
    std::thread::id threadId;
    // A program that ends without Velk_Shutdown must not die on a running thread.
    ~Queue() {
        {
            std::lock_guard<std::mutex> g(m);
            running = false;
            cv.notify_all();
        }
        if (thread.joinable()) thread.join();
    }
};

Queue& queue() {
    static Queue q;
    return q;
}

void loop() {
    Queue& q = queue();
    std::unique_lock<std::mutex> l(q.m);
    while (q.running) {
        // Woken by schedule, hold, stop and the destructor, each of which notifies.
        if (q.tasks.empty() || q.held) {
            q.cv.wait(l);
            continue;
        }
        auto first = q.tasks.begin();
        const Clock::time_point due = std::get<0>(first->first);
        if (due > Clock::now()) {
            // Wakes at the due time, or earlier when a new task arrives; the loop then checks
            // again, because the new task may be due sooner.
            q.cv.wait_until(l, due);
            continue;
        }
        // The task is taken out of the map before unlocking, so other threads can schedule while
        // it runs.
        Task task = std::move(first->second);
        q.tasks.erase(first);
        if (!task.background) {
            --q.foregroundQueued;
            q.foregroundRunning = true;
        }
        l.unlock();
        try {
            task.fn();
        } catch (...) {
            // A failing task must not take the library thread down with it.
        }
        l.lock();
        // Cleared after every task, background ones included, and the notify lets a waiting flush
        // check again.
        q.foregroundRunning = false;
        q.cv.notify_all();
    }
}

bool schedule(int delayMs, std::function<void()> fn, bool background) {
    Queue& q = queue();
    // Background work is dropped under instant timing, and nothing is queued while the queue is
    // stopped, so posts made before start or after stop return false.
    if (background && timing::instant()) return false;
    const int delay = events().effectiveDelay(delayMs);
    std::lock_guard<std::mutex> g(q.m);
    if (!q.running) return false;
    const auto due = Clock::now() + std::chrono::milliseconds(delay);
    q.tasks.emplace(std::make_tuple(due, q.seq++), Task{background, std::move(fn)});
    if (!background) ++q.foregroundQueued;
    q.cv.notify_all();
    return true;
}

std::atomic<HWND> g_window{nullptr};

}  // namespace

namespace timing {
bool instant() { return g_instant.load(); }
void setInstant(bool instant) { g_instant.store(instant); }
}  // namespace timing

bool Events::post(int delayMs, std::function<void()> task) { return schedule(delayMs, std::move(task), false); }

bool Events::postBackground(int delayMs, std::function<void()> task) {
    return schedule(delayMs, std::move(task), true);
}

bool Events::postMessage(int delayMs, UINT msg, WPARAM wParam, LPARAM lParam) {
    return post(delayMs, [msg, wParam, lParam] {
        // The window is looked up when the task runs; if there is none then, the message is
        // dropped.
        if (HWND w = appWindow()) PostMessage(w, msg, wParam, lParam);
    });
}

LRESULT Events::sendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND w = appWindow();
    if (!w) return 0;
    SendWait wait;
    // When this callback runs on the library thread it clears foregroundRunning, so a flush on
    // another thread is not blocked while this send waits; the flag is set again after SendMessage
    // returns.
    wait.queued = [](void*) {
        Queue& q = queue();
        std::lock_guard<std::mutex> g(q.m);
        if (std::this_thread::get_id() != q.threadId) return;
        q.foregroundRunning = false;
        q.cv.notify_all();
    };
    wait.giveUp = [](void*) {
        Queue& q = queue();
        std::lock_guard<std::mutex> g(q.m);
        return !q.running;
    };
    const LRESULT r = SendMessage(w, msg, wParam, lParam, wait);
    Queue& q = queue();
    std::lock_guard<std::mutex> g(q.m);
    if (std::this_thread::get_id() == q.threadId) q.foregroundRunning = true;
    return r;
}

bool Events::onLibraryThread() const {
    Queue& q = queue();
    std::lock_guard<std::mutex> g(q.m);
    return q.running && std::this_thread::get_id() == q.threadId;
}

// Negative delays and instant timing both give 0: post(-5) or post(300) under instant timing run
// as soon as the loop reaches them.
int Events::effectiveDelay(int delayMs) const { return timing::instant() || delayMs < 0 ? 0 : delayMs; }

void Events::start() {
    Queue& q = queue();
    std::lock_guard<std::mutex> g(q.m);
    if (q.running) return;
    q.running = true;
    // Tasks left over from an earlier run are dropped, so they never start on the new thread.
    q.tasks.clear();
    q.foregroundQueued = 0;
    q.thread = std::thread(loop);
    q.threadId = q.thread.get_id();
}

void Events::stop() {
    Queue& q = queue();
    std::thread t;
    {
        std::lock_guard<std::mutex> g(q.m);
        if (!q.running) return;
        q.running = false;
        // The thread is joined outside the lock, because loop needs the lock to see running turn
        // false and exit.
        t = std::move(q.thread);
        q.cv.notify_all();
    }
    if (t.joinable()) t.join();
    std::lock_guard<std::mutex> g(q.m);
    q.tasks.clear();
    q.foregroundQueued = 0;
    q.foregroundRunning = false;
    q.threadId = {};
    // Wakes any flush that is still waiting, so it returns now that running is false.
    q.cv.notify_all();
}

void Events::flush() {
    Queue& q = queue();
    std::unique_lock<std::mutex> l(q.m);
    if (std::this_thread::get_id() == q.threadId) return;  // would wait for itself
    // Also returns at once when the queue is stopped or held, because a held queue would never
    // drain.
    q.cv.wait(l, [&] { return !q.running || q.held || (q.foregroundQueued == 0 && !q.foregroundRunning); });
}

void Events::hold(bool held) {
    Queue& q = queue();
    std::lock_guard<std::mutex> g(q.m);
    q.held = held;
    q.cv.notify_all();
}

Events& events() {
    static Events e;
    return e;
}

void Callbacks::clear() {
    meStateChanged = nullptr;
    zdonNotify = nullptr;
    smsArriveNew = nullptr;
    smsSendReport = nullptr;
    smsArriveClass0 = nullptr;
    callComing = nullptr;
    zpasNotify = nullptr;
    csqNotify = nullptr;
}

Callbacks& callbacks() {
    static Callbacks c;
    return c;
}

HWND appWindow() { return g_window.load(); }
void setAppWindow(HWND window) { g_window.store(window); }

}  // namespace velk
