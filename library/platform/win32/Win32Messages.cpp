// Message queues (one per thread), sending across threads, timers, update regions and the pump
// that hosts call.
//
// Lock order: a queue's lock may be held while the registry lock is taken, never the reverse.
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32WindowInternal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace Win32
{
namespace
{
struct SentCall
{
    HWND hwnd;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    LRESULT result = 0;
    bool done = false;
    std::mutex lock;
    std::condition_variable doneSignal;
};

struct InputEntry
{
    MSG msg;
    std::u16string text;
};

struct TimerEntry
{
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    uint64_t due;
    TIMERPROC proc;
};

struct ThreadQueue
{
    DWORD thread = 0;
    std::mutex lock;
    std::deque<MSG> posted;
    std::deque<InputEntry> input;
    std::deque<std::shared_ptr<SentCall>> sent;
    std::vector<TimerEntry> timers;
    UINT_PTR nextTimerId = 0x7FF0;
    bool quit = false;
    int quitCode = 0;
    int wakeFd = -1;
    // The last key-down taken from the queue and its text, for TranslateMessage.
    bool haveKey = false;
    MSG lastKey{};
    std::u16string lastKeyText;
    DWORD lastTime = 0;
    POINT lastPos{0, 0};
    // The descriptor a host's run loop watches (PlatformEventFd) and its timer.
    int epollFd = -1;
    int timerFd = -1;
    // The back-end connection in that set, and the back-end it belongs to (BackendGeneration).
    int watchedFd = -1;
    uint64_t watchedBackend = 0;

    ~ThreadQueue()
    {
        if (wakeFd >= 0) close(wakeFd);
        if (epollFd >= 0) close(epollFd);
        if (timerFd >= 0) close(timerFd);
    }
};

struct QueueMap
{
    std::mutex lock;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
};

QueueMap& Queues()
{
    static QueueMap* map = new QueueMap();
    return *map;
}

// Set when the thread's queue has gone at the thread's end. Trivially destroyed, so it can still
// be read by destructors that run later on the thread: the thread that ends the process runs the
// static destructors (a module still held, its GUI timer) after its thread-local ones.
thread_local bool t_QueueEnded = false;

// Removes the thread's queue when the thread ends; senders still waiting on it get 0.
struct QueueHolder
{
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder()
    {
        t_QueueEnded = true;
        if (!queue) return;
        {
            std::lock_guard<std::mutex> g(Queues().lock);
            Queues().queues.erase(queue->thread);
        }
        std::lock_guard<std::mutex> g(queue->lock);
        for (auto& call : queue->sent)
        {
            std::lock_guard<std::mutex> c(call->lock);
            call->done = true;
            call->doneSignal.notify_all();
        }
        queue->sent.clear();
    }
};
thread_local QueueHolder t_Queue;

// Never after the thread's queue has ended (t_QueueEnded): the holder is destroyed then.
ThreadQueue& Current()
{
    if (!t_Queue.queue)
    {
        auto q = std::make_shared<ThreadQueue>();
        q->thread = GetCurrentThreadId();
        q->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        std::lock_guard<std::mutex> g(Queues().lock);
        Queues().queues[q->thread] = q;
        t_Queue.queue = q;
    }
    return *t_Queue.queue;
}

std::shared_ptr<ThreadQueue> QueueOf(DWORD thread)
{
    std::lock_guard<std::mutex> g(Queues().lock);
    auto it = Queues().queues.find(thread);
    return it == Queues().queues.end() ? nullptr : it->second;
}

void Wake(ThreadQueue& q)
{
    const uint64_t one = 1;
    (void)!write(q.wakeFd, &one, sizeof one);
}

std::atomic<ClockFunction> g_Clock{nullptr};

POINT CursorNow()
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    return Registry().cursor;
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return MSG{hwnd, message, wparam, lparam, DWORD(ClockNow()), CursorNow()};
}

bool IsMouseMessage(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }
bool IsKeyMessage(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }

// Under no lock or the queue's lock.
bool Matches(HWND hwnd, UINT message, HWND filter, UINT min, UINT max)
{
    if (!(min == 0 && max == 0) && (message < min || message > max)) return false;
    if (filter == nullptr) return true;
    if (filter == HWND_THREAD_ONLY) return hwnd == nullptr;
    if (hwnd == filter) return true;
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    for (WindowRecord* w = AnyWindow(hwnd); w && w->parent; w = AnyWindow(w->parent))
        if (w->parent == filter) return true;
    return false;
}

void HandleSent(ThreadQueue& q)
{
    for (;;)
    {
        std::shared_ptr<SentCall> call;
        {
            std::lock_guard<std::mutex> g(q.lock);
            if (q.sent.empty()) return;
            call = q.sent.front();
            q.sent.pop_front();
        }
        const LRESULT result = CallWindow(call->hwnd, call->message, call->wparam, call->lparam);
        std::lock_guard<std::mutex> c(call->lock);
        call->result = result;
        call->done = true;
        call->doneSignal.notify_all();
    }
}

void Remember(ThreadQueue& q, const MSG& msg)
{
    q.lastTime = msg.time;
    q.lastPos = msg.pt;
}

bool PeekInternal(MSG* out, HWND filter, UINT min, UINT max, UINT flags)
{
    ThreadQueue& q = Current();
    HandleSent(q);
    WindowBackend& backend = Backend();
    if (backend.PumpThread() == q.thread)
    {
        backend.Pump();
        HandleSent(q);
    }
    const bool remove = (flags & PM_REMOVE) != 0;
    {
        std::lock_guard<std::mutex> g(q.lock);
        for (auto it = q.posted.begin(); it != q.posted.end(); ++it)
        {
            if (!Matches(it->hwnd, it->message, filter, min, max)) continue;
            *out = *it;
            if (remove) q.posted.erase(it);
            Remember(q, *out);
            return true;
        }
        for (auto it = q.input.begin(); it != q.input.end(); ++it)
        {
            if (!Matches(it->msg.hwnd, it->msg.message, filter, min, max)) continue;
            *out = it->msg;
            if (remove)
            {
                if (out->message == WM_KEYDOWN || out->message == WM_SYSKEYDOWN)
                {
                    q.haveKey = true;
                    q.lastKey = *out;
                    q.lastKeyText = it->text;
                }
                q.input.erase(it);
            }
            Remember(q, *out);
            return true;
        }
    }
    HWND paint = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        for (HWND h : Registry().windows)
        {
            if (h->thread != q.thread || !h->hasUpdate || h->messageOnly || h->iconic || !VisibleChain(h)) continue;
            if (!Matches(h, WM_PAINT, filter, min, max)) continue;
            paint = h;
            break;
        }
    }
    if (paint)
    {
        *out = MakeMsg(paint, WM_PAINT, 0, 0);
        Remember(q, *out);
        return true;
    }
    std::lock_guard<std::mutex> g(q.lock);
    const uint64_t now = ClockNow();
    TimerEntry* due = nullptr;
    for (TimerEntry& t : q.timers)
    {
        if (t.due > now || !Matches(t.hwnd, WM_TIMER, filter, min, max)) continue;
        if (!due || t.due < due->due) due = &t;
    }
    if (due)
    {
        *out = MakeMsg(due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc));
        if (remove) due->due = now + due->period;
        Remember(q, *out);
        return true;
    }
    if (q.quit)
    {
        *out = MakeMsg(nullptr, WM_QUIT, WPARAM(q.quitCode), 0);
        if (remove) q.quit = false;
        Remember(q, *out);
        return true;
    }
    return false;
}

// Waits for anything new for the calling thread, at most `milliseconds` (INFINITE: no limit)
// and never past the next timer. Returns false on time-out.
bool WaitForWork(DWORD milliseconds)
{
    ThreadQueue& q = Current();
    WindowBackend& backend = Backend();
    const bool pump = backend.PumpThread() == q.thread;
    {
        std::lock_guard<std::mutex> g(q.lock);
        if (!q.sent.empty()) return true;
    }
    if (pump && backend.HasBufferedEvents()) return true;
    int64_t timeout = milliseconds == INFINITE ? -1 : int64_t(milliseconds);
    const uint64_t due = NextTimerDue();
    if (due != UINT64_MAX)
    {
        const uint64_t now = ClockNow();
        const int64_t untilDue = due > now ? int64_t(std::min<uint64_t>(due - now, INT_MAX)) : 0;
        if (timeout < 0 || untilDue < timeout) timeout = untilDue;
    }
    pollfd fds[2] = {{q.wakeFd, POLLIN, 0}, {pump ? backend.EventFd() : -1, POLLIN, 0}};
    const int n = poll(fds, 2, int(std::min<int64_t>(timeout, INT_MAX)));
    if (fds[0].revents & POLLIN) DrainWake();
    return n > 0;
}

// Keeps the thread's descriptor set on the present back-end's connection: a back-end chosen
// again comes with a new connection, often under the old one's number, which a set made before
// does not hold (closing the old connection took it out), so a host's loop would wake only for
// posted messages and timers.
void WatchBackend(ThreadQueue& q)
{
    if (q.epollFd < 0) return;
    WindowBackend& backend = Backend();
    const uint64_t generation = BackendGeneration();
    if (generation == q.watchedBackend) return;
    // Fails harmlessly when the old connection is closed already.
    if (q.watchedFd >= 0) epoll_ctl(q.epollFd, EPOLL_CTL_DEL, q.watchedFd, nullptr);
    q.watchedFd = backend.PumpThread() == q.thread ? backend.EventFd() : -1;
    if (q.watchedFd >= 0)
    {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = q.watchedFd;
        epoll_ctl(q.epollFd, EPOLL_CTL_ADD, q.watchedFd, &event);
    }
    q.watchedBackend = generation;
}

void ArmEventTimer(ThreadQueue& q)
{
    if (q.timerFd < 0) return;
    itimerspec expiry{};
    const uint64_t due = NextTimerDue();
    if (due != UINT64_MAX)
    {
        const uint64_t now = ClockNow();
        const uint64_t wait = due > now ? due - now : 0;
        // Zero would disarm the timer: a due timer fires after one nanosecond.
        expiry.it_value.tv_sec = time_t(wait / 1000);
        expiry.it_value.tv_nsec = long((wait % 1000) * 1000000) + (wait == 0 ? 1 : 0);
    }
    timerfd_settime(q.timerFd, 0, &expiry, nullptr);
}
}  // namespace

uint64_t ClockNow()
{
    if (ClockFunction f = g_Clock.load()) return f();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

void SetClock(ClockFunction clock) { g_Clock.store(clock); }

int CurrentQueueWakeFd() { return Current().wakeFd; }

void DrainWake()
{
    uint64_t value;
    while (read(Current().wakeFd, &value, sizeof value) > 0)
    {
    }
}

void WakeThread(DWORD thread)
{
    if (auto q = QueueOf(thread)) Wake(*q);
}

uint64_t NextTimerDue()
{
    ThreadQueue& q = Current();
    std::lock_guard<std::mutex> g(q.lock);
    uint64_t due = UINT64_MAX;
    for (const TimerEntry& t : q.timers) due = std::min(due, t.due);
    return due;
}

void ForgetWindowMessages(HWND hwnd, DWORD thread)
{
    auto q = QueueOf(thread);
    if (!q) return;
    std::lock_guard<std::mutex> g(q->lock);
    q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                    q->posted.end());
    q->input.erase(std::remove_if(q->input.begin(), q->input.end(), [&](const InputEntry& e) { return e.msg.hwnd == hwnd; }),
                   q->input.end());
    q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(), [&](const TimerEntry& t) { return t.hwnd == hwnd; }),
                    q->timers.end());
    if (q->haveKey && q->lastKey.hwnd == hwnd) q->haveKey = false;
}

LRESULT CallWindow(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    WNDPROC proc;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = OwnWindow(hwnd);
        if (!w) return 0;
        proc = w->proc;
    }
    return proc ? proc(hwnd, message, wparam, lparam) : 0;
}

void PostInput(const MSG& input, const std::u16string& text)
{
    MSG msg = input;
    if (msg.time == 0) msg.time = DWORD(ClockNow());
    HWND leave = nullptr;
    DWORD thread;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRegistry& r = Registry();
        WindowRecord* w = OwnWindow(msg.hwnd);
        if (!w) return;
        if (IsMouseMessage(msg.message))
        {
            POINT client{int16_t(msg.lParam & 0xFFFF), int16_t((msg.lParam >> 16) & 0xFFFF)};
            const POINT origin = ClientOriginOnScreen(msg.hwnd);
            POINT screen{client.x + origin.x, client.y + origin.y};
            if (msg.message == WM_MOUSEWHEEL) screen = client;  // wheel messages carry screen positions
            r.cursor = screen;
            const WPARAM keys = msg.message == WM_MOUSEWHEEL ? (msg.wParam & 0xFFFF) : msg.wParam;
            r.buttons = uint32_t(keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON));
            r.shift = (keys & MK_SHIFT) != 0;
            r.control = (keys & MK_CONTROL) != 0;
            if (r.capture && r.capture != msg.hwnd && msg.message != WM_MOUSEWHEEL && OwnWindow(r.capture))
            {
                const POINT target = ClientOriginOnScreen(r.capture);
                const int x = screen.x - target.x, y = screen.y - target.y;
                msg.hwnd = r.capture;
                msg.lParam = LPARAM(uint32_t(uint16_t(int16_t(x))) | (uint32_t(uint16_t(int16_t(y))) << 16));
            }
            w = OwnWindow(msg.hwnd);
            if (msg.message != WM_MOUSEWHEEL && r.hover != msg.hwnd)
            {
                if (WindowRecord* old = OwnWindow(r.hover); old && old->trackLeave)
                {
                    old->trackLeave = false;
                    leave = r.hover;
                }
                r.hover = msg.hwnd;
            }
            if ((msg.message == WM_LBUTTONDBLCLK || msg.message == WM_RBUTTONDBLCLK || msg.message == WM_MBUTTONDBLCLK) &&
                !(w->windowClass->style & CS_DBLCLKS))
                msg.message -= 2;  // the class takes no double clicks: a plain press
            msg.pt = screen;
        }
        else if (IsKeyMessage(msg.message))
        {
            const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
            const int vk = int(msg.wParam);
            if (vk == VK_SHIFT || vk == VK_LSHIFT || vk == VK_RSHIFT) r.shift = down;
            if (vk == VK_CONTROL || vk == VK_LCONTROL || vk == VK_RCONTROL) r.control = down;
            if (vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU) r.alt = down;
            if (r.focus && OwnWindow(r.focus)) msg.hwnd = r.focus;
            w = OwnWindow(msg.hwnd);
            msg.pt = r.cursor;
        }
        if (!w || !w->enabled) w = nullptr;
        thread = w ? w->thread : 0;
    }
    if (leave) PostMessageW(leave, WM_MOUSELEAVE, 0, 0);
    if (!thread) return;
    auto q = QueueOf(thread);
    if (!q) return;
    {
        std::lock_guard<std::mutex> g(q->lock);
        q->input.push_back(InputEntry{msg, text});
    }
    Wake(*q);
}

void NativePointerLeft(HWND hwnd)
{
    HWND leave = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRegistry& r = Registry();
        if (hwnd && r.hover != hwnd) return;
        if (WindowRecord* old = OwnWindow(r.hover); old && old->trackLeave)
        {
            old->trackLeave = false;
            leave = r.hover;
        }
        r.hover = nullptr;
    }
    if (leave) PostMessageW(leave, WM_MOUSELEAVE, 0, 0);
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg) return FALSE;
    return PeekInternal(msg, hwnd, filterMin, filterMax, removeFlags) ? TRUE : FALSE;
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg || (hwnd && hwnd != HWND_THREAD_ONLY && !IsWindow(hwnd)))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    for (;;)
    {
        if (PeekInternal(msg, hwnd, filterMin, filterMax, PM_REMOVE)) return msg->message == WM_QUIT ? 0 : 1;
        WaitForWork(INFINITE);
    }
}

BOOL WaitMessageTimeout(DWORD milliseconds) { return WaitForWork(milliseconds) ? TRUE : FALSE; }

BOOL WaitMessage()
{
    WaitForWork(INFINITE);
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    ThreadQueue& q = Current();
    std::u16string text;
    {
        std::lock_guard<std::mutex> g(q.lock);
        if (!q.haveKey || q.lastKey.hwnd != msg->hwnd || q.lastKey.wParam != msg->wParam ||
            q.lastKey.lParam != msg->lParam || q.lastKey.time != msg->time)
            return FALSE;
        text = q.lastKeyText;
        q.haveKey = false;
    }
    const UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    for (char16_t unit : text) PostMessageW(msg->hwnd, charMessage, unit, msg->lParam);
    return text.empty() ? FALSE : TRUE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0)
    {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, DWORD(ClockNow()));
        return 0;
    }
    return CallWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    DWORD thread;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = OwnWindow(hwnd);
        if (!w) return 0;
        thread = w->thread;
    }
    if (thread == GetCurrentThreadId()) return CallWindow(hwnd, message, wparam, lparam);
    auto target = QueueOf(thread);
    if (!target) return 0;
    auto call = std::make_shared<SentCall>();
    call->hwnd = hwnd;
    call->message = message;
    call->wparam = wparam;
    call->lparam = lparam;
    {
        std::lock_guard<std::mutex> g(target->lock);
        target->sent.push_back(call);
    }
    Wake(*target);
    ThreadQueue& own = Current();
    for (;;)
    {
        {
            std::unique_lock<std::mutex> c(call->lock);
            if (call->doneSignal.wait_for(c, std::chrono::milliseconds(2), [&] { return call->done; }))
                return call->result;
        }
        // Messages sent to this thread meanwhile are handled, as Win32 does while a send waits.
        HandleSent(own);
    }
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), message, wparam, lparam);
    DWORD thread;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = OwnWindow(hwnd);
        if (!w) return FALSE;
        thread = w->thread;
    }
    auto q = QueueOf(thread);
    if (!q) return FALSE;
    const MSG msg = MakeMsg(hwnd, message, wparam, lparam);
    {
        std::lock_guard<std::mutex> g(q->lock);
        q->posted.push_back(msg);
    }
    Wake(*q);
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (threadId == GetCurrentThreadId()) Current();
    auto q = QueueOf(threadId);
    if (!q)
    {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    const MSG msg = MakeMsg(nullptr, message, wparam, lparam);
    {
        std::lock_guard<std::mutex> g(q->lock);
        q->posted.push_back(msg);
    }
    Wake(*q);
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    ThreadQueue& q = Current();
    {
        std::lock_guard<std::mutex> g(q.lock);
        q.quit = true;
        q.quitCode = exitCode;
    }
    Wake(q);
}

LONG GetMessageTime() { return LONG(Current().lastTime); }

DWORD GetMessagePos()
{
    const POINT p = Current().lastPos;
    return DWORD(uint16_t(int16_t(p.x))) | (DWORD(uint16_t(int16_t(p.y))) << 16);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    if (hwnd)
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = OwnWindow(hwnd);
        if (!w) return 0;
        if (w->thread != GetCurrentThreadId())
        {
            SetLastError(ERROR_ACCESS_DENIED_WINDOW);
            return 0;
        }
    }
    // No queue is left to keep the timer or deliver it.
    if (t_QueueEnded) return 0;
    elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    ThreadQueue& q = Current();
    UINT_PTR result;
    {
        std::lock_guard<std::mutex> g(q.lock);
        const uint64_t due = ClockNow() + elapse;
        auto it = std::find_if(q.timers.begin(), q.timers.end(),
                               [&](const TimerEntry& t) { return t.hwnd == hwnd && t.id == id && (hwnd || id != 0); });
        if (it != q.timers.end())
        {
            it->period = elapse;
            it->due = due;
            it->proc = proc;
            result = hwnd ? (id ? id : 1) : id;
        }
        else
        {
            if (!hwnd)
            {
                // A fresh id that no window-less timer of the thread uses.
                do
                    id = q.nextTimerId++ & 0x7FFFFFFF;
                while (id == 0 || std::any_of(q.timers.begin(), q.timers.end(),
                                              [&](const TimerEntry& t) { return !t.hwnd && t.id == id; }));
            }
            q.timers.push_back(TimerEntry{hwnd, id, elapse, due, proc});
            result = hwnd ? (id ? id : 1) : id;
        }
    }
    Wake(q);
    return result;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    // The thread's timers went with its queue at the thread's end.
    if (t_QueueEnded) return FALSE;
    ThreadQueue& q = Current();
    std::lock_guard<std::mutex> g(q.lock);
    auto it = std::find_if(q.timers.begin(), q.timers.end(), [&](const TimerEntry& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == q.timers.end()) return FALSE;
    q.timers.erase(it);
    // A WM_TIMER already taken is not called back; one still waiting in no list cannot exist.
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL)
{
    if (!hwnd)
    {
        std::vector<HWND> tops;
        {
            std::lock_guard<std::recursive_mutex> g(Registry().lock);
            for (HWND h : Registry().windows)
                if (!h->parent) tops.push_back(h);
        }
        for (HWND h : tops) InvalidateRect(h, rect, FALSE);
        return TRUE;
    }
    DWORD thread;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = AnyWindow(hwnd);
        if (!w)
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->foreign) return TRUE;
        RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
        if (rect)
            r = RECT{std::max(r.left, rect->left), std::max(r.top, rect->top), std::min(r.right, rect->right),
                     std::min(r.bottom, rect->bottom)};
        if (r.right <= r.left || r.bottom <= r.top) return TRUE;
        if (w->hasUpdate)
            w->update = RECT{std::min(w->update.left, r.left), std::min(w->update.top, r.top),
                             std::max(w->update.right, r.right), std::max(w->update.bottom, r.bottom)};
        else
            w->update = r;
        w->hasUpdate = true;
        thread = w->thread;
    }
    WakeThread(thread);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRecord* w = OwnWindow(hwnd);
    if (!w) return FALSE;
    // The update region is kept as one box: a rectangle that covers it empties it; one that
    // covers a whole band along an edge trims it; anything else leaves it.
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                  rect->bottom >= w->update.bottom))
    {
        w->hasUpdate = false;
        w->update = RECT{0, 0, 0, 0};
        return TRUE;
    }
    RECT& u = w->update;
    if (rect->left <= u.left && rect->right >= u.right)
    {
        if (rect->top <= u.top && rect->bottom > u.top) u.top = rect->bottom;
        else if (rect->bottom >= u.bottom && rect->top < u.bottom) u.bottom = rect->top;
    }
    else if (rect->top <= u.top && rect->bottom >= u.bottom)
    {
        if (rect->left <= u.left && rect->right > u.left) u.left = rect->right;
        else if (rect->right >= u.right && rect->left < u.right) u.right = rect->left;
    }
    if (u.right <= u.left || u.bottom <= u.top) w->hasUpdate = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRecord* w = OwnWindow(hwnd);
    if (!w) return FALSE;
    if (rect) *rect = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
    return w->hasUpdate ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd)
{
    bool paint;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        WindowRecord* w = OwnWindow(hwnd);
        if (!w) return FALSE;
        paint = w->hasUpdate && !w->iconic && VisibleChain(hwnd);
    }
    if (paint) SendMessageW(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, void*, UINT flags)
{
    if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, rect, FALSE);
    if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
    return TRUE;
}

int PlatformPumpMessages(DWORD budgetMs)
{
    ThreadQueue& q = Current();
    WatchBackend(q);
    DrainWake();
    if (q.timerFd >= 0)
    {
        uint64_t expirations;
        (void)!read(q.timerFd, &expirations, sizeof expirations);
    }
    const auto start = std::chrono::steady_clock::now();
    int count = 0;
    MSG msg;
    // A window that never validates its update region would keep the pass going for ever.
    while (count < 10000 && PeekInternal(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            // The host's loop owns the end of the thread: the request stays for a loop of ours.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++count;
        if (budgetMs && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(budgetMs)) break;
    }
    ArmEventTimer(q);
    return count;
}

int PlatformEventFd()
{
    ThreadQueue& q = Current();
    if (q.epollFd < 0)
    {
        q.epollFd = epoll_create1(EPOLL_CLOEXEC);
        q.timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        for (int fd : {q.wakeFd, q.timerFd})
        {
            if (fd < 0) continue;
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.fd = fd;
            epoll_ctl(q.epollFd, EPOLL_CTL_ADD, fd, &event);
        }
        ArmEventTimer(q);
    }
    WatchBackend(q);
    return q.epollFd;
}
}  // namespace Win32
