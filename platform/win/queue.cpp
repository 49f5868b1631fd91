// Message queues, sending and posting, the message loop primitives, timers and hooks.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/win/internal.h"

namespace win {
namespace detail {
namespace {

// One thread's message state. Any thread may append to `posted`, holding `mutex`, and then calls
// Wake so that a poll in the owning thread returns. lastTime and lastPos are written only while
// the owning thread reads a message in TryGet. WM_QUIT, paint and timer messages are not stored in
// `posted`: TryGet makes them up when nothing earlier in its order is found.
struct Queue {
    std::mutex mutex;
    std::deque<MSG> posted;
    // A flag rather than a queue entry, so WM_QUIT comes out only after the matching posted
    // messages and input are used up.
    bool quit = false;
    int quitCode = 0;
    // An eventfd that becomes readable on Wake, so one poll can wait for messages and file
    // descriptors together.
    int wakeFd = -1;
    DWORD threadId = 0;
    bool broadcastPending = false;  // `posted` holds a broadcast from another thread (guarded by mutex)
    LONG lastTime = 0;
    DWORD lastPos = 0;

    Queue() { wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }
    ~Queue() {
        if (wakeFd >= 0) ::close(wakeFd);
    }
    std::atomic<bool> signaled{false};
    void Wake() {
        std::uint64_t one = 1;
        // One pending wake-up is enough; skip the system call while it is unread.
        if (signaled.exchange(true)) return;
        if (wakeFd >= 0) {
            ssize_t r = ::write(wakeFd, &one, sizeof one);
            (void)r;
        }
    }
    void Drain() {
        signaled.store(false);
        std::uint64_t v = 0;
        if (wakeFd >= 0) {
            ssize_t r = ::read(wakeFd, &v, sizeof v);
            (void)r;
        }
    }
};

// The registry through which one thread reaches another's queue. `mutex` guards both maps but not
// the queues in them, each of which has its own lock. PostMessage goes from the window to its
// thread through windowThread, then from the thread to its queue through byThread.
struct Queues {
    std::mutex mutex;
    std::map<DWORD, std::shared_ptr<Queue>> byThread;
    std::unordered_map<std::uintptr_t, DWORD> windowThread;  // for posting from any thread
};

Queues& TheQueues() {
    // Allocated once and not destroyed, so threads that still post while the process runs its
    // static destructors find it intact. Timers and Hooks do the same.
    static Queues* q = new Queues;
    return *q;
}

// Looks up a thread's queue and makes one only when `create` is set; otherwise an unknown thread
// gives null, which the posting functions treat as failure or skip. The shared pointer keeps the
// queue alive for a caller that goes on using it after the registry lock is released.
std::shared_ptr<Queue> QueueOf(DWORD tid, bool create) {
    Queues& qs = TheQueues();
    std::lock_guard<std::mutex> lock(qs.mutex);
    auto it = qs.byThread.find(tid);
    if (it != qs.byThread.end()) return it->second;
    if (!create) return nullptr;
    auto q = std::make_shared<Queue>();
    q->threadId = tid;
    qs.byThread.emplace(tid, q);
    return q;
}

Queue& MyQueue() {
    // Kept per thread, so the registry lock is taken only on a thread's first call.
    thread_local std::shared_ptr<Queue> q = QueueOf(GetCurrentThreadId(), true);
    return *q;
}

// A timer is identified by window, id and thread together. `due` is an absolute time in
// milliseconds on the program's clock, and no message exists until TakeTimer finds that time
// reached.
struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    std::uint64_t due = 0;
    DWORD thread = 0;
};

std::vector<Timer>& Timers() {
    static std::vector<Timer>* t = new std::vector<Timer>;
    return *t;
}
UINT_PTR g_nextThreadTimerId = 0x7FF0;

// `removed` marks a hook that was taken out while its procedure was running. It stays in the list
// so that CallNextHookEx can still find its position, but it is not called again.
struct Hook {
    HHOOK handle = nullptr;
    HOOKPROC proc = nullptr;
    DWORD thread = 0;
    bool removed = false;
};
std::vector<Hook>& Hooks() {  // newest first
    static std::vector<Hook>* h = new std::vector<Hook>;
    return *h;
}
std::uintptr_t g_nextHook = 0x100;
// Handles of the hooks now running on this thread, innermost last. CallHookFrom pushes and pops
// them; CallNextHookEx and UnhookWindowsHookEx read them.
thread_local std::vector<HHOOK> t_hookStack;

std::function<void()>& IdleHook() {
    static std::function<void()> h;
    return h;
}

int g_sendDepth = 0;
// Number of DispatchMessage calls now nested on this thread; 0 means that no message is being
// dispatched.
thread_local int t_dispatchDepth = 0;
void (*g_dispatchEndHook)() = nullptr;

// Applies a PeekMessage window filter: null accepts everything, -1 accepts only messages without a
// window, and a window accepts its own messages and those of its children.
bool MatchesWindow(HWND msgHwnd, HWND filter) {
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(std::intptr_t{-1})) return msgHwnd == nullptr;
    return msgHwnd == filter || IsChild(filter, msgHwnd);
}

// Puts x in the low word and y in the high word, each cut to 16 bits: (300, 200) gives 0x00C8012C,
// and an x of -1 is kept as 0xFFFF, which a reader must sign-extend.
DWORD PackPos(POINT p) {
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

bool TakeTimer(DWORD tid, HWND filter, UINT lo, UINT hi, bool remove, MSG* out) {
    if (!InRange(WM_TIMER, lo, hi)) return false;
    std::uint64_t now = clock::NowMs();
    auto& timers = Timers();
    // The earliest due timer first, so runs are deterministic.
    Timer* best = nullptr;
    for (Timer& t : timers) {
        if (t.thread != tid || t.due > now) continue;
        if (!MatchesWindow(t.hwnd, filter)) continue;
        // The strict comparison lets the timer that stands first in the list win when two are due
        // at the same time.
        if (!best || t.due < best->due) best = &t;
    }
    if (!best) return false;
    out->hwnd = best->hwnd;
    out->message = WM_TIMER;
    out->wParam = best->id;
    out->lParam = reinterpret_cast<LPARAM>(best->proc);
    // The next tick counts from now, not from the missed due time, so late ticks merge into one.
    // With an interval of 100 and a due time of 1000, a read at 1350 gives one message and the
    // next is due at 1450. Without `remove` the timer stays due.
    if (remove) best->due = now + best->elapse;
    return true;
}

// Makes a WM_PAINT for a window that needs painting. Nothing is taken away here, whatever the
// caller's remove flag: the same window is reported again until its pending paint is cleared, by
// painting or by DispatchOne.
bool TakePaint(DWORD tid, HWND filter, UINT lo, UINT hi, MSG* out) {
    if (!InRange(WM_PAINT, lo, hi)) return false;
    HWND target = nullptr;
    if (filter == reinterpret_cast<HWND>(std::intptr_t{-1})) return false;
    if (!AnyPaintPending(tid, filter, &target)) return false;
    out->hwnd = target;
    out->message = WM_PAINT;
    out->wParam = 0;
    out->lParam = 0;
    return true;
}

// A broadcast posted from another thread waits in the queue as one entry: only the thread that owns
// the windows may read the window list. Here, on that thread, it becomes one entry per top-level
// window of the thread, in its place in the queue.
void SpreadBroadcasts(Queue& q) {
    // The lock is held for the whole pass, so posts from other threads land behind the expanded
    // entries and cannot upset the iterator.
    std::lock_guard<std::mutex> lock(q.mutex);
    if (!q.broadcastPending) return;
    q.broadcastPending = false;
    for (auto it = q.posted.begin(); it != q.posted.end();) {
        if (it->hwnd != HWND_BROADCAST) {
            ++it;
            continue;
        }
        const MSG m = *it;
        // The broadcast entry goes away even if this thread has no top-level window to receive it.
        it = q.posted.erase(it);
        for (HWND t : TopLevels()) {
            Wnd* w = FindAny(t);
            if (!w || (w->threadId && w->threadId != q.threadId)) continue;
            MSG one = m;
            one.hwnd = t;
            // Moving past each inserted copy keeps the copies in window order and stops them from
            // being examined again: [A, broadcast, B] with windows t1 and t2 becomes [A, t1, t2,
            // B].
            it = std::next(q.posted.insert(it, one));
        }
    }
}

// Threads that own windows.
std::vector<DWORD> WindowThreads() {
    Queues& qs = TheQueues();
    std::lock_guard<std::mutex> lock(qs.mutex);
    std::vector<DWORD> out;
    for (const auto& [h, tid] : qs.windowThread)
        if (std::find(out.begin(), out.end(), tid) == out.end()) out.push_back(tid);
    return out;
}

// One attempt to find a message. Returns true with *msg filled.
bool TryGet(MSG* msg, HWND filter, UINT lo, UINT hi, UINT flags) {
    // The sources are tried in a fixed order: posted messages, input, quit, paint, timers. Paint
    // and timers come last, so a steady flow of posts or input holds them back.
    Queue& q = MyQueue();
    SpreadBroadcasts(q);
    bool remove = (flags & PM_REMOVE) != 0;
    std::uint64_t now = clock::NowMs();
    POINT cursor;
    GetCursorPos(&cursor);
    // Gives messages made up here their time and cursor position. Posted entries keep the time
    // they were posted with.
    auto stamp = [&](MSG* m) {
        m->time = static_cast<DWORD>(now);
        m->pt = cursor;
    };
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        // Takes the oldest entry that passes both filters; entries skipped over stay where they
        // are, so a filtered read does not disturb the order of the rest.
        for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
            if (!InRange(it->message, lo, hi) || !MatchesWindow(it->hwnd, filter)) continue;
            *msg = *it;
            if (remove) q.posted.erase(it);
            q.lastTime = static_cast<LONG>(msg->time);
            q.lastPos = PackPos(msg->pt);
            return true;
        }
    }
    if (CookedInput(msg, filter, lo, hi, remove)) {
        q.lastTime = static_cast<LONG>(msg->time);
        q.lastPos = PackPos(msg->pt);
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        // Quit is reported only to reads without a window filter, so a loop that reads one
        // window's messages does not swallow it.
        if (q.quit && (!filter) && InRange(WM_QUIT, lo, hi)) {
            *msg = MSG{};
            msg->message = WM_QUIT;
            msg->wParam = static_cast<WPARAM>(static_cast<std::intptr_t>(q.quitCode));
            stamp(msg);
            // Reading with removal uses the quit up: an outer loop sees it only if it is posted
            // again, as PumpPending does.
            if (remove) q.quit = false;
            return true;
        }
    }
    if (TakePaint(q.threadId, filter, lo, hi, msg)) {
        stamp(msg);
        q.lastTime = static_cast<LONG>(msg->time);
        return true;
    }
    if (TakeTimer(q.threadId, filter, lo, hi, remove, msg)) {
        stamp(msg);
        q.lastTime = static_cast<LONG>(msg->time);
        return true;
    }
    return false;
}

// File descriptors that every wait of this thread watches besides the caller's own.
struct WaitFdEntry {
    int fd = -1;
    std::function<void()> onReadable;
    std::function<bool()> beforeWait;
    bool removed = false;
};

std::vector<std::shared_ptr<WaitFdEntry>>& WaitFds() {
    thread_local std::vector<std::shared_ptr<WaitFdEntry>> v;
    return v;
}

void DropWaitFd(const std::shared_ptr<WaitFdEntry>& e) {
    e->removed = true;
    auto& v = WaitFds();
    v.erase(std::remove(v.begin(), v.end(), e), v.end());
}

// Runs the before-wait callbacks; true when one of them did work.
bool RunBeforeWait() {
    std::vector<std::shared_ptr<WaitFdEntry>> list = WaitFds();  // callbacks may change the list
    bool worked = false;
    for (const auto& e : list)
        if (!e->removed && e->beforeWait && e->beforeWait()) worked = true;
    // All callbacks run even after one has reported work, so each gets its turn before the thread
    // waits.
    return worked;
}

// The poll set of one wait: the queue's wake-up, the caller's fds, then the watched fds.
struct PollSet {
    std::vector<pollfd> p;
    std::size_t callerCount = 0;
    std::vector<std::shared_ptr<WaitFdEntry>> extra;

    PollSet(int wakeFd, const std::vector<int>& fds) : callerCount(fds.size()), extra(WaitFds()) {
        p.push_back(pollfd{wakeFd, POLLIN, 0});
        for (int fd : fds) p.push_back(pollfd{fd, POLLIN, 0});
        for (const auto& e : extra) p.push_back(pollfd{e->fd, POLLIN, 0});
    }

    // After a poll that reported readiness: the index of a ready caller fd, or -1 when the queue was
    // woken or a watched fd's callback ran (the caller looks at the queue again), or -2 for nothing.
    int Handle(Queue& q) {
        int result = -2;
        if (p[0].revents) {
            q.Drain();
            result = -1;
        }
        // A caller's fd wins over the watched ones. Their callbacks do not run this time, but an
        // fd that is still readable shows up again in the next poll.
        for (std::size_t i = 0; i < callerCount; ++i)
            if (p[1 + i].revents) return static_cast<int>(i);
        for (std::size_t i = 0; i < extra.size(); ++i) {
            short ev = p[1 + callerCount + i].revents;
            if (!ev) continue;
            const auto& e = extra[i];
            // An earlier callback in this same loop may have removed this entry.
            if (e->removed) continue;
            result = -1;
            if (ev & POLLNVAL) {
                DropWaitFd(e);  // closed behind our back: watching it would spin
                continue;
            }
            std::function<void()> fn = e->onReadable;  // the callback may remove its own entry
            if (fn) fn();
        }
        return result;
    }
};

// Blocks until something may be available: a post, input, a due timer, one of `fds` or a watched fd.
// Returns the index of a ready fd, or -1.
int WaitForWork(const std::vector<int>& fds, std::uint64_t deadline, bool hasDeadline) {
    Queue& q = MyQueue();
    for (;;) {
        std::uint64_t now = clock::NowMs();
        // A due time of 0 means that this thread has no timer.
        std::uint64_t due = loop::NextTimerDueMs();
        if (due && due <= now) return -1;
        if (hasDeadline && deadline <= now) return -1;
        // Work done by a callback may have produced messages, so the caller must look at its queue
        // before blocking.
        if (RunBeforeWait()) return -1;
        // The callbacks may have taken time or set timers, so the time and the due timer are read
        // again; a wait based on the old values could sleep past them.
        now = clock::NowMs();
        due = loop::NextTimerDueMs();
        if (due && due <= now) return -1;
        if (hasDeadline && deadline <= now) return -1;
        std::uint64_t until = 0;
        bool bounded = false;
        if (due) {
            until = due;
            bounded = true;
        }
        // The wait ends at the earlier of timer and deadline: with a timer due at 500 and a
        // deadline of 300, `until` is 300.
        if (hasDeadline && (!bounded || deadline < until)) {
            until = deadline;
            bounded = true;
        }
        if (clock::IsManual()) {
            // Nothing on the real clock will move time: check fds without blocking first.
            PollSet ps(q.wakeFd, fds);
            int r = ::poll(ps.p.data(), ps.p.size(), 0);
            if (r > 0) {
                int h = ps.Handle(q);
                if (h != -2) return h;
            }
            if (IdleHook()) {
                IdleHook()();
                return -1;
            }
            if (bounded) {
                // With a manual clock the wait is not slept through; the clock jumps to the moment
                // waited for. At time 200 with a timer due at 500 it is set to 500, and the caller
                // then finds the timer due.
                if (auto* mc = dynamic_cast<clock::ManualClock*>(&clock::Current())) mc->Set(until);
                return -1;
            }
            // Wait for another thread to post or an fd to fire.
            int rr = ::poll(ps.p.data(), ps.p.size(), -1);
            if (rr > 0) {
                int h = ps.Handle(q);
                return h == -2 ? -1 : h;
            }
            return -1;
        }
        int timeout = -1;
        // Capped at 1000000 ms so that the value fits poll's int. A longer wait just ends early
        // with -1, and the calling loops check again and wait for the rest.
        if (bounded) timeout = static_cast<int>(std::min<std::uint64_t>(until - now, 1000000));
        PollSet ps(q.wakeFd, fds);
        if (IdleHook() && timeout != 0) {
            // Ready fds first: an idle hook that keeps the loop busy must not starve them.
            if (::poll(ps.p.data(), ps.p.size(), 0) > 0) {
                int h = ps.Handle(q);
                if (h != -2) return h;
            }
            IdleHook()();
            return -1;
        }
        int r = ::poll(ps.p.data(), ps.p.size(), timeout);
        // A signal cut the poll short: going round again works out the remaining time from the
        // clock instead of starting the full timeout anew.
        if (r < 0 && errno == EINTR) continue;
        if (r > 0) {
            int h = ps.Handle(q);
            return h == -2 ? -1 : h;
        }
        return -1;
    }
}

// Tells whether a read could find something of the kinds in `wakeMask`, without taking it. It
// checks the same sources as TryGet but applies no window or message filter.
bool QueueHasWork(UINT wakeMask) {
    Queue& q = MyQueue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        if ((wakeMask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) && !q.posted.empty()) return true;
        if (q.quit && (wakeMask & QS_POSTMESSAGE)) return true;
    }
    if ((wakeMask & QS_INPUT) && HasInput()) return true;
    if (wakeMask & QS_PAINT) {
        HWND h = nullptr;
        if (AnyPaintPending(q.threadId, nullptr, &h)) return true;
    }
    if (wakeMask & QS_TIMER) {
        std::uint64_t due = loop::NextTimerDueMs();
        if (due && due <= clock::NowMs()) return true;
    }
    return false;
}

}  // namespace

// Records which thread owns a window, so PostMessage can find the owner from any thread without
// reading the window list.
void RegisterWindowThread(HWND h, DWORD tid) {
    Queues& qs = TheQueues();
    std::lock_guard<std::mutex> lock(qs.mutex);
    qs.windowThread[reinterpret_cast<std::uintptr_t>(h)] = tid;
}

void UnregisterWindowThread(HWND h) {
    Queues& qs = TheQueues();
    std::lock_guard<std::mutex> lock(qs.mutex);
    qs.windowThread.erase(reinterpret_cast<std::uintptr_t>(h));
}

void WakeGuiQueue() {
    MyQueue().Wake();
}

LRESULT Send(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Wnd* w = FindAny(h);
    // A handle that no longer names a window gives 0. Broadcasts rely on this, since one window's
    // procedure may destroy another that is still in the copied list.
    if (!w) return 0;
    ++g_sendDepth;
    struct Leave {
        ~Leave() { --g_sendDepth; }
    } leave;
    if (IsDesktop(h)) return DefWindowProc(h, msg, wp, lp);
    return CallProc(w->proc, h, msg, wp, lp);
}

void ResetQueueState() {
    Timers().clear();
    auto& hooks = Hooks();
    // A hook that runs now (the reset came from inside it) is only marked.
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(),
                               [](const Hook& x) {
                                   return std::find(t_hookStack.begin(), t_hookStack.end(), x.handle) ==
                                          t_hookStack.end();
                               }),
                hooks.end());
    // What is left after the erase are hooks whose procedures are still on the stack; CallHookFrom
    // skips them from now on.
    for (Hook& x : hooks) x.removed = true;
    Queue& q = MyQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.posted.clear();
    q.broadcastPending = false;
    q.quit = false;
    q.quitCode = 0;
}

void KillWindowTimers(HWND h) {
    auto& t = Timers();
    t.erase(std::remove_if(t.begin(), t.end(), [h](const Timer& x) { return x.hwnd == h; }), t.end());
}

// Drops what is still posted to a window, so a later window that gets the same handle value does
// not receive it. Only the calling thread's queue is searched.
void RemovePostedFor(HWND h) {
    Queue& q = MyQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.posted.erase(
        std::remove_if(q.posted.begin(), q.posted.end(), [h](const MSG& m) { return m.hwnd == h; }),
        q.posted.end());
}

bool HasCbtHooks() {
    DWORD tid = GetCurrentThreadId();
    for (const Hook& h : Hooks())
        if (!h.removed && h.thread == tid) return true;
    return false;
}

namespace {
// Calls the first live hook of this thread at or after `start`, and only that one. The hook itself
// decides whether the rest run, by calling CallNextHookEx, which comes back here with the next
// position.
LRESULT CallHookFrom(std::size_t start, int code, WPARAM wp, LPARAM lp) {
    DWORD tid = GetCurrentThreadId();
    auto& hooks = Hooks();
    for (std::size_t i = start; i < hooks.size(); ++i) {
        if (hooks[i].removed || hooks[i].thread != tid) continue;
        // Copied out before the call, because the procedure may install or remove hooks and so
        // move the list's elements.
        HHOOK handle = hooks[i].handle;
        HOOKPROC proc = hooks[i].proc;
        t_hookStack.push_back(handle);
        struct Pop {
            ~Pop() { t_hookStack.pop_back(); }
        } pop;
        return proc(code, wp, lp);
    }
    return 0;
}
}  // namespace

LRESULT CallCbt(int code, WPARAM wp, LPARAM lp) {
    return CallHookFrom(0, code, wp, lp);
}

}  // namespace detail

using namespace detail;

// ---- Sending and posting ---------------------------------------------------------------------------------

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        // A copy of the list, since the procedures called may create or destroy windows.
        std::vector<HWND> tops = TopLevels();
        for (HWND t : tops) Send(t, msg, wParam, lParam);
        return 0;
    }
    Wnd* w = FindAny(hwnd);
    if (!w) return 0;
    if (w->threadId && w->threadId != GetCurrentThreadId()) return 0;  // windows belong to their thread
    return Send(hwnd, msg, wParam, lParam);
}

// The message is delivered by a direct call that runs to its end, so the flags and the timeout
// play no part.
LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT, DWORD_PTR* result) {
    if (!FindAny(hwnd)) return 0;
    LRESULT r = SendMessage(hwnd, msg, wParam, lParam);
    if (result) *result = static_cast<DWORD_PTR>(r);
    return 1;
}

BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!FindAny(hwnd) && hwnd != HWND_BROADCAST) return FALSE;
    SendMessage(hwnd, msg, wParam, lParam);
    return TRUE;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A null window means a message to the thread itself, which DispatchMessage will not pass to
    // any window.
    if (!hwnd) return PostThreadMessage(GetCurrentThreadId(), msg, wParam, lParam);
    if (hwnd == HWND_BROADCAST) {
        const DWORD self = GetCurrentThreadId();
        const std::vector<DWORD> owners = WindowThreads();
        if (std::all_of(owners.begin(), owners.end(), [self](DWORD tid) { return tid == self; })) {
            // The thread that owns the windows reads their list itself.
            std::vector<HWND> tops = TopLevels();
            for (HWND t : tops) PostMessage(t, msg, wParam, lParam);
            return TRUE;
        }
        // Another thread leaves one entry with each owner, which spreads it when it reads its queue.
        for (DWORD tid : owners) {
            // A thread that has not yet made a queue is skipped rather than given one.
            auto q = QueueOf(tid, false);
            if (!q) continue;
            MSG m;
            m.hwnd = HWND_BROADCAST;
            m.message = msg;
            m.wParam = wParam;
            m.lParam = lParam;
            m.time = GetTickCount();
            {
                std::lock_guard<std::mutex> lock(q->mutex);
                q->posted.push_back(m);
                // Set under the same lock as the entry, so SpreadBroadcasts sees either both or
                // neither. The flag spares it a scan of the queue on every ordinary read.
                q->broadcastPending = true;
            }
            q->Wake();
        }
        return TRUE;
    }
    DWORD tid = 0;
    {
        Queues& qs = TheQueues();
        std::lock_guard<std::mutex> lock(qs.mutex);
        auto it = qs.windowThread.find(reinterpret_cast<std::uintptr_t>(hwnd));
        // An unregistered window has no owner to deliver to, so the post fails here.
        if (it == qs.windowThread.end()) return FALSE;
        tid = it->second;
    }
    auto q = QueueOf(tid, false);
    if (!q) return FALSE;
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        q->posted.push_back(m);
    }
    // Woken after the queue lock is released, so the reader does not wake just to wait for that
    // lock.
    q->Wake();
    return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A thread may post to itself before it has read any message, so its own queue is made on
    // demand. Another thread without a queue gives FALSE.
    auto q = threadId == GetCurrentThreadId() ? QueueOf(threadId, true) : QueueOf(threadId, false);
    if (!q) return FALSE;
    MSG m;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    {
        std::lock_guard<std::mutex> lock(q->mutex);
        q->posted.push_back(m);
    }
    q->Wake();
    return TRUE;
}

// Only sets the flag that TryGet reads, so messages already posted are still handled first. A
// second call before the quit is read replaces the exit code.
void PostQuitMessage(int exitCode) {
    Queue& q = MyQueue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.quit = true;
        q.quitCode = exitCode;
    }
    q.Wake();
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    MSG local;
    if (!msg) msg = &local;
    if (hwnd && hwnd != reinterpret_cast<HWND>(std::intptr_t{-1}) && !Find(hwnd)) return FALSE;
    return TryGet(msg, hwnd, filterMin, filterMax, removeFlags) ? TRUE : FALSE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    MSG local;
    if (!msg) msg = &local;
    // An invalid window gives -1, not FALSE, so a loop that tests only for non-zero does not end
    // on it.
    if (hwnd && hwnd != reinterpret_cast<HWND>(std::intptr_t{-1}) && !Find(hwnd)) return -1;
    for (;;) {
        if (TryGet(msg, hwnd, filterMin, filterMax, PM_REMOVE)) return msg->message == WM_QUIT ? FALSE : TRUE;
        // The wait's result is not needed: whatever ended it, TryGet runs again and decides
        // whether there is a message.
        WaitForWork({}, 0, false);
    }
}

BOOL WaitMessage() {
    // Wake-ups that leave nothing to read (a watched fd whose events made no messages, a timer set
    // for later) do not end the wait.
    while (!QueueHasWork(QS_ALLINPUT)) WaitForWork({}, 0, false);
    return TRUE;
}

namespace {
LRESULT DispatchOne(const MSG* msg);
}  // namespace

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    ++t_dispatchDepth;
    // Runs on every way out, including an exception. The depth is lowered before the hook is
    // called, so after the outermost dispatch the hook sees a depth of 0.
    struct Leave {
        ~Leave() {
            --t_dispatchDepth;
            if (g_dispatchEndHook != nullptr) g_dispatchEndHook();
        }
    } leave;
    return DispatchOne(msg);
}

namespace {
LRESULT DispatchOne(const MSG* msg) {
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a live timer's own procedure is called.
        TIMERPROC proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        bool live = false;
        for (const Timer& t : Timers())
            if (t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc == proc) live = true;
        // The timer may have been killed or given another procedure after the message was read,
        // and then the old one must not run.
        if (!live) return 0;
        proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(GetTickCount()));
        return 0;
    }
    if (!msg->hwnd) return 0;
    Wnd* w = Find(msg->hwnd);
    if (!w) return 0;
    if (w->threadId != GetCurrentThreadId()) return 0;
    // Compared again after the call to see whether the procedure began to paint: 7 before and 7
    // after means it did not, and the pending paint is cleared; 8 after leaves it alone.
    std::uint64_t paintsBefore = w->beginPaints;
    LRESULT r = Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A procedure that neither painted nor called DefWindowProc would get the same WM_PAINT
        // forever and keep every loop spinning: what it left is dropped. One that painted keeps
        // whatever it invalidated again (an animation's next frame).
        Wnd* after = Find(msg->hwnd);
        if (after && after->beginPaints == paintsBefore) {
            after->update.Clear();
            after->internalPaint = false;
            after->needErase = false;
            after->needNcPaint = false;
        }
    }
    return r;
}
}  // namespace

BOOL InSendMessage() {
    return FALSE;
}

LONG GetMessageTime() {
    return MyQueue().lastTime;
}

DWORD GetMessagePos() {
    return MyQueue().lastPos;
}

DWORD GetQueueStatus(UINT flags) {
    DWORD status = 0;
    for (UINT bit : {QS_POSTMESSAGE, QS_INPUT, QS_PAINT, QS_TIMER})
        if ((flags & bit) && QueueHasWork(bit)) status |= bit;
    // The same bits go into both halves: the low word does not single out what is new since the
    // last call.
    return MAKELONG(static_cast<WORD>(status), static_cast<WORD>(status));
}

BOOL GetInputState() {
    return HasInput() ? TRUE : FALSE;
}

DWORD MsgWaitForFileDescriptors(DWORD count, const int* fds, DWORD timeoutMs, DWORD wakeMask, DWORD) {
    std::vector<int> list;
    for (DWORD i = 0; i < count && fds; ++i) list.push_back(fds[i]);
    std::uint64_t start = clock::NowMs();
    bool bounded = timeoutMs != INFINITE;
    // Without a time limit this is just the start time; `bounded` tells WaitForWork to ignore it.
    std::uint64_t deadline = start + (bounded ? timeoutMs : 0);
    for (;;) {
        // Ready fds first.
        if (!list.empty()) {
            std::vector<pollfd> p;
            for (int fd : list) p.push_back(pollfd{fd, POLLIN, 0});
            if (::poll(p.data(), p.size(), 0) > 0)
                for (std::size_t i = 0; i < p.size(); ++i)
                    if (p[i].revents) return WAIT_OBJECT_0 + static_cast<DWORD>(i);
        }
        // The queue is reported as the index after the last fd: with two fds, 0 and 1 name the fds
        // and 2 means that messages are waiting.
        if (QueueHasWork(wakeMask)) return WAIT_OBJECT_0 + count;
        if (bounded && clock::NowMs() >= deadline) return WAIT_TIMEOUT;
        if (timeoutMs == 0) return WAIT_TIMEOUT;
        int ready = WaitForWork(list, deadline, bounded);
        // A result of -1 says only that something may have changed, so the loop checks the fds,
        // queue and deadline again.
        if (ready >= 0) return WAIT_OBJECT_0 + static_cast<DWORD>(ready);
    }
}

DWORD MsgWaitForEvents(DWORD count, QueueEvent* const* events, DWORD timeoutMs, DWORD wakeMask) {
    std::vector<int> fds;
    // A missing event becomes -1, which poll ignores, so the positions still match the caller's
    // array.
    for (DWORD i = 0; i < count; ++i) fds.push_back(events && events[i] ? events[i]->Fd() : -1);
    DWORD r = MsgWaitForFileDescriptors(count, fds.data(), timeoutMs, wakeMask, 0);
    // An auto-reset event is used up by the wait that reports it. Other events that are also set
    // stay set for the next wait, and the queue's result, being equal to `count`, is left out.
    if (r < count && events[r] && !events[r]->ManualReset()) events[r]->Consume();
    return r;
}

// The event is an eventfd: readable means set, which lets poll wait for it beside the queue's own
// descriptor.
QueueEvent::QueueEvent(bool manualReset, bool initialState) : manual_(manualReset) {
    fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (initialState) Set();
}

QueueEvent::~QueueEvent() {
    if (fd_ >= 0) ::close(fd_);
}

void QueueEvent::Set() {
    // Setting an event that is already set adds nothing, as with a Windows event.
    if (fd_ < 0 || IsSet()) return;
    std::uint64_t one = 1;
    ssize_t r = ::write(fd_, &one, sizeof one);
    (void)r;
}

void QueueEvent::Reset() {
    Consume();
}

void QueueEvent::Consume() {
    std::uint64_t v = 0;
    if (fd_ >= 0) {
        // One read brings the counter back to 0. The descriptor does not block, so this returns at
        // once on an event that is not set.
        ssize_t r = ::read(fd_, &v, sizeof v);
        (void)r;
    }
}

// Polls with a zero timeout and reads nothing, so asking does not reset the event.
bool QueueEvent::IsSet() const {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// ---- Timers -----------------------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC fn) {
    if (hwnd && !Find(hwnd)) return 0;
    if (hwnd && Find(hwnd)->threadId != GetCurrentThreadId()) return 0;
    // Intervals below 10 ms are raised to 10, so a timer set with 0 cannot be due again at once
    // and keep the loop busy.
    elapseMs = std::clamp<UINT>(elapseMs, 10, 0x7FFFFFFF);
    DWORD tid = GetCurrentThreadId();
    auto& timers = Timers();
    if (!hwnd) {
        // Thread timers: an existing id is replaced, otherwise a new id is chosen.
        bool exists = id && std::any_of(timers.begin(), timers.end(), [&](const Timer& t) {
                          return !t.hwnd && t.id == id && t.thread == tid;
                      });
        if (!exists) {
            do {
                // An id that names no existing thread timer is not kept: the caller must use the
                // returned one. Counting starts at 0x7FF1 and skips ids in use by window-less
                // timers of any thread.
                id = ++g_nextThreadTimerId;
            } while (std::any_of(timers.begin(), timers.end(),
                                 [&](const Timer& t) { return !t.hwnd && t.id == id; }));
        }
    }
    for (Timer& t : timers)
        if (t.hwnd == hwnd && t.id == id && t.thread == tid) {
            t.elapse = elapseMs;
            t.proc = fn;
            // Setting an existing timer again restarts it from now: one set for 100 ms and set
            // again after 60 fires 160 ms after the first call.
            t.due = clock::NowMs() + elapseMs;
            return hwnd ? (id ? id : 1) : id;
        }
    Timer t;
    t.hwnd = hwnd;
    t.id = id;
    t.elapse = elapseMs;
    t.proc = fn;
    t.due = clock::NowMs() + elapseMs;
    t.thread = tid;
    timers.push_back(t);
    MyQueue().Wake();
    return hwnd ? (id ? id : 1) : id;
}

// Timer messages are not kept in the queue, so nothing has to be cleaned out there. For a message
// already read, DispatchOne finds the timer gone and does not call its procedure.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto& timers = Timers();
    DWORD tid = GetCurrentThreadId();
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && t.thread == tid; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    return TRUE;
}

namespace loop {

std::uint64_t NextTimerDueMs() {
    DWORD tid = GetCurrentThreadId();
    std::uint64_t best = 0;
    for (const Timer& t : Timers())
        if (t.thread == tid && (!best || t.due < best)) best = t.due;
    return best;
}

int DispatchDepth() {
    return t_dispatchDepth;
}

void SetDispatchEndHook(void (*hook)()) {
    g_dispatchEndHook = hook;
}

void SetIdleHook(std::function<void()> hook) {
    IdleHook() = std::move(hook);
}

void AddWaitFd(int fd, std::function<void()> onReadable) {
    AddWaitFd(fd, std::move(onReadable), nullptr);
}

void AddWaitFd(int fd, std::function<void()> onReadable, std::function<bool()> beforeWait) {
    if (fd < 0) return;
    // One entry per descriptor: adding it again replaces the earlier callbacks.
    RemoveWaitFd(fd);
    auto e = std::make_shared<WaitFdEntry>();
    e->fd = fd;
    e->onReadable = std::move(onReadable);
    e->beforeWait = std::move(beforeWait);
    WaitFds().push_back(std::move(e));
}

bool RemoveWaitFd(int fd) {
    auto& v = WaitFds();
    for (auto it = v.begin(); it != v.end(); ++it)
        if ((*it)->fd == fd) {
            (*it)->removed = true;
            v.erase(it);
            return true;
        }
    return false;
}

namespace {

// Counts the InputLoopScope objects alive on this thread, so nested scopes keep input held back
// until the outermost one ends.
thread_local int t_inputLoops = 0;

// The messages besides the keyboard and the mouse, as filter ranges.
struct Range {
    UINT lo, hi;
};
constexpr Range kAllButInput[] = {
    {0, WM_NCMOUSEMOVE - 1},
    {WM_NCMBUTTONDBLCLK + 1, WM_KEYFIRST - 1},
    {WM_KEYLAST + 1, WM_MOUSEFIRST - 1},
    {WM_MOUSELAST + 1, 0xFFFFFFFFu},
};

bool TakeReady(MSG* m) {
    if (t_inputLoops == 0) return PeekMessage(m, nullptr, 0, 0, PM_REMOVE) != FALSE;
    // While an input loop is active, keyboard and mouse messages are left in the queue for that
    // loop to read. The ranges are asked one after the other, each with its own peek.
    for (const Range& r : kAllButInput)
        if (PeekMessage(m, nullptr, r.lo, r.hi, PM_REMOVE)) return true;
    return false;
}

}  // namespace

InputLoopScope::InputLoopScope() {
    ++t_inputLoops;
}

InputLoopScope::~InputLoopScope() {
    --t_inputLoops;
}

void PumpPending() {
    MSG m;
    // Bounded, so a window that keeps invalidating itself cannot hang the caller.
    for (int i = 0; i < 100000 && TakeReady(&m); ++i) {
        if (m.message == WM_QUIT) {
            // The quit was taken out by the read, so it is posted again for the loop that called
            // this one, and pumping stops.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // Called once more at the end, so the hook runs even if no message was waiting.
    if (g_dispatchEndHook != nullptr) g_dispatchEndHook();
}

void FlushDisplay() {
    // Runs the callbacks that otherwise run only before a wait, for a caller that wants their work
    // done now without blocking.
    RunBeforeWait();
}

}  // namespace loop

// ---- Hooks ------------------------------------------------------------------------------------------------

HHOOK SetWindowsHookEx(int idHook, HOOKPROC fn, HINSTANCE, DWORD threadId) {
    if (idHook != WH_CBT || !fn) return nullptr;
    // A thread id of 0 means the calling thread here, not every thread.
    DWORD tid = threadId ? threadId : GetCurrentThreadId();
    Hook h;
    h.handle = reinterpret_cast<HHOOK>(g_nextHook);
    g_nextHook += 4;
    h.proc = fn;
    h.thread = tid;
    // Inserted at the front, because CallHookFrom walks from the start and the newest hook must be
    // called first.
    Hooks().insert(Hooks().begin(), h);
    return h.handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    auto& hooks = Hooks();
    for (auto it = hooks.begin(); it != hooks.end(); ++it)
        if (it->handle == hook && !it->removed) {
            // A hook running now keeps its place in the chain until it returns.
            if (std::find(t_hookStack.begin(), t_hookStack.end(), hook) != t_hookStack.end())
                it->removed = true;
            else
                hooks.erase(it);
            return TRUE;
        }
    return FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    HHOOK current = hook;
    // A null handle stands for the hook that is running now, the innermost one on this thread.
    if (!current && !t_hookStack.empty()) current = t_hookStack.back();
    auto& hooks = Hooks();
    for (std::size_t i = 0; i < hooks.size(); ++i)
        if (hooks[i].handle == current) return CallHookFrom(i + 1, code, wParam, lParam);
    // The hook is not in the list, so there is no position to go on from.
    return 0;
}

}  // namespace win
