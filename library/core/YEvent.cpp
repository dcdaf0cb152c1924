#include "core/YEvent.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "core/YLockWait.h"
#include "platform/win32/Win32Sync.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace
{
// Every running call and every queue drain's hold on an event, newest first. The list has a
// lock of its own, always taken (inside the global lock where both are held): the global lock
// is off before the framework has started, and threads run their own events even then (a new
// thread's "started"). The count lets a listener without connections skip both locks.
YEventCall* g_Calls = nullptr;
std::atomic<int32_t> g_CallCount{0};
std::mutex g_CallsMutex;
struct CallsLock
{
    CallsLock()
    {
        if (g_CallsMutex.try_lock()) return;
        YReportLockWait();
        g_CallsMutex.lock();
    }
    ~CallsLock() { g_CallsMutex.unlock(); }
    CallsLock(const CallsLock&) = delete;
    CallsLock& operator=(const CallsLock&) = delete;
};

thread_local char t_ThreadMarker;
const void* ThisThread() { return &t_ThreadMarker; }

// Under the calls lock.
void List(YEventCall& call)
{
    call.m_Thread = ThisThread();
    call.m_Previous = nullptr;
    call.m_Next = g_Calls;
    if (g_Calls) g_Calls->m_Previous = &call;
    g_Calls = &call;
    g_CallCount.fetch_add(1);
}

// The calls that real-time threads missed because the event lock was busy. A slot is free (0),
// being filled by its thread (1) or kept (2). A thread fills a slot without any lock; slots are
// taken (by their thread) and dropped (when their event goes) only under the event lock.
struct MissedCall
{
    std::atomic<int32_t> state{0};
    std::atomic<const YEvent*> event{nullptr};
    std::atomic<const void*> thread{nullptr};
    uint64_t order = 0;
    size_t bytes = 0;
    alignas(16) unsigned char record[YEvent::kMissedRecordBytes] = {};
};
MissedCall g_Missed[YEvent::kMissedCallRoom];
std::atomic<int32_t> g_MissedCount{0};
std::atomic<int64_t> g_LostCalls{0};
std::atomic<uint64_t> g_MissedOrder{0};

// On a real-time thread that found the event lock busy: keeps the call's record, replacing the
// record of a call of the same event that this thread missed before. Never waits or allocates.
void KeepMissedCall(const YEvent* event, const void* args, size_t bytes, const void* thread)
{
    for (MissedCall& m : g_Missed)
        if (m.state.load(std::memory_order_acquire) == 2 && m.thread.load(std::memory_order_relaxed) == thread &&
            m.event.load(std::memory_order_relaxed) == event)
        {
            std::memcpy(m.record, args, bytes);
            m.bytes = bytes;
            return;
        }
    for (MissedCall& m : g_Missed)
    {
        int32_t expected = 0;
        if (!m.state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) continue;
        m.event.store(event, std::memory_order_relaxed);
        m.thread.store(thread, std::memory_order_relaxed);
        m.order = g_MissedOrder.fetch_add(1, std::memory_order_relaxed);
        std::memcpy(m.record, args, bytes);
        m.bytes = bytes;
        m.state.store(2, std::memory_order_release);
        g_MissedCount.fetch_add(1, std::memory_order_release);
        return;
    }
    g_LostCalls.fetch_add(1, std::memory_order_relaxed);
}

// Waits a little for another thread to make progress (called outside the global lock).
void Backoff(int32_t round)
{
    if (round < 64)
        Win32::SwitchToThread();
    else
        Win32::Sleep(1);
}
}  // namespace

void YEventLockEnter() { YGlobalLock::Enter(); }
void YEventLockLeave() { YGlobalLock::Leave(); }

// ---- listener ------------------------------------------------------------------------------

YEventListener::~YEventListener() { DisconnectAll(); }

void YEventListener::RegisterEvent(YEvent* event)
{
    YGlobalLock lock;
    for (YEvent* e : m_ConnectedEvents)
        if (e == event) return;
    m_ConnectedEvents.Append(event);
}

void YEventListener::UnregisterEvent(YEvent* event)
{
    YGlobalLock lock;
    for (int32_t i = 0; i < m_ConnectedEvents.GetCount(); ++i)
        if (m_ConnectedEvents[i] == event)
        {
            m_ConnectedEvents.Delete(i, true, true);
            return;
        }
}

void YEventListener::DisconnectAll()
{
    // No connection and no running call anywhere: nothing can refer to this listener.
    if (m_ConnectedEvents.GetCount() == 0 && g_CallCount.load() == 0) return;
    YGlobalLock::Enter();
    while (m_ConnectedEvents.GetCount() > 0)
    {
        YEvent* first = m_ConnectedEvents[0];
        first->RemoveListener(this);
        // An event that held no handler of ours (it cannot, but the list must empty).
        if (m_ConnectedEvents.GetCount() > 0 && m_ConnectedEvents[0] == first) m_ConnectedEvents.Delete(0, true, true);
    }
    {
        CallsLock calls;
        for (YEventCall* c = g_Calls; c; c = c->m_Next)
            for (YEventHandler& h : c->m_Handlers)
                if (h.m_Listener == this) h.m_Listener = nullptr;
    }
    // Wait for handlers of this listener that run on other threads. One on this thread is the
    // caller itself (a handler that destroys its own listener) and is not waited for.
    for (int32_t round = 0;; ++round)
    {
        bool busy = false;
        {
            CallsLock calls;
            for (YEventCall* c = g_Calls; c && !busy; c = c->m_Next)
                busy = c->m_Current == this && c->m_Thread != ThisThread();
        }
        if (!busy) break;
        YGlobalLock::Leave();
        Backoff(round);
        YGlobalLock::Enter();
    }
    YGlobalLock::Leave();
}

// ---- event ---------------------------------------------------------------------------------

YEvent::~YEvent() = default;

void YEvent::Connect(const YEventHandler& handler, bool unique)
{
    if (!handler.m_Listener) throw YException(YString("Invalid event listener."), YException::kInvalidArgument);
    YGlobalLock lock;
    if (unique)
        for (const YEventHandler& h : m_Handlers)
            if (h.IsSameAs(handler)) return;
    m_Handlers.Append(handler);
    try
    {
        handler.m_Listener->RegisterEvent(this);
    }
    catch (...)
    {
        m_Handlers.Delete(m_Handlers.GetCount() - 1, false, true);
        throw;
    }
}

void YEvent::AddHandler(const YEventHandler& handler) { Connect(handler, false); }

void YEvent::RemoveListener(YEventListener* listener)
{
    YGlobalLock lock;
    bool removed = false;
    for (int32_t i = 0; i < m_Handlers.GetCount();)
        if (m_Handlers[i].m_Listener == listener)
        {
            m_Handlers.Delete(i, false, true);
            removed = true;
        }
        else
            ++i;
    // Running calls of this event skip the listener from now on.
    {
        CallsLock calls;
        for (YEventCall* c = g_Calls; c; c = c->m_Next)
            if (c->m_Event == this)
                for (YEventHandler& h : c->m_Handlers)
                    if (h.m_Listener == listener) h.m_Listener = nullptr;
    }
    if (removed) listener->UnregisterEvent(this);
}

void YEvent::BeginCall(YEventCall& call) const
{
    call.m_Handlers = m_Handlers;
    CallsLock calls;
    call.m_Event = this;
    List(call);
}

void YEvent::ReleasePin() const
{
    CallsLock calls;
    for (YEventCall* c = g_Calls; c; c = c->m_Next)
        if (c->m_Pinned && c->m_Event == this && c->m_Thread == ThisThread())
        {
            c->m_Pinned = false;
            c->m_Event = nullptr;
            return;
        }
}

void YEvent::Pin(YEventCall& call, YEvent* event)
{
    CallsLock calls;
    call.m_Event = event;
    call.m_Pinned = true;
    List(call);
}

void YEvent::Unlist(YEventCall& call)
{
    CallsLock calls;
    if (!call.m_Thread) return;
    if (call.m_Previous)
        call.m_Previous->m_Next = call.m_Next;
    else
        g_Calls = call.m_Next;
    if (call.m_Next) call.m_Next->m_Previous = call.m_Previous;
    call.m_Next = call.m_Previous = nullptr;
    call.m_Thread = nullptr;
    call.m_Current = nullptr;
    g_CallCount.fetch_sub(1);
}

bool YEvent::RunCall(YEventCall& call, const void* args, const char* label)
{
    bool result = false;
    for (int32_t i = 0;; ++i)
    {
        YEventHandler handler;
        {
            CallsLock calls;
            call.m_Current = nullptr;
            if (i >= call.m_Handlers.GetCount()) break;
            handler = call.m_Handlers[i];
            if (!handler.m_Listener) continue;
            call.m_Current = handler.m_Listener;
        }
        try
        {
            handler.m_Invoker(handler.m_Listener, handler.m_Function, args);
            result = true;
        }
        catch (const YException&)
        {
        }
        catch (...)
        {
            YLogForeignException(label);
        }
    }
    Unlist(call);
    return result;
}

bool YEvent::Execute(const void* args, const char* label, size_t recordBytes) const
{
    YEventCall call;
    // A thread that runs a host block never waits for the event lock: while another thread holds
    // it, the call is skipped (reported as no handler ran) and, where its record can be kept,
    // made up at the thread's next chance (RunMissedCalls).
    try
    {
        YEventLockScope lock;
        if (!lock.IsHeld())
        {
            if (recordBytes > 0 && m_Handlers.GetCount() > 0) KeepMissedCall(this, args, recordBytes, ThisThread());
            return false;
        }
        BeginCall(call);
    }
    catch (...)
    {
        // No memory for the snapshot: nothing is called, as for an event without handlers.
        return false;
    }
    return RunCall(call, args, label);
}

void YEvent::EnterQueue(YEventQueue* queue) { queue->Add(this); }

void YEvent::RunMissedCalls()
{
    if (g_MissedCount.load(std::memory_order_acquire) == 0) return;
    const void* thread = ThisThread();
    for (;;)
    {
        YEventCall call;
        alignas(16) unsigned char record[kMissedRecordBytes];
        if (!YGlobalLock::TryEnter()) return;
        MissedCall* oldest = nullptr;
        for (MissedCall& m : g_Missed)
            if (m.state.load(std::memory_order_acquire) == 2 && m.thread.load(std::memory_order_relaxed) == thread &&
                (!oldest || m.order < oldest->order))
                oldest = &m;
        if (!oldest)
        {
            YGlobalLock::Leave();
            return;
        }
        const YEvent* event = oldest->event.load(std::memory_order_relaxed);
        std::memcpy(record, oldest->record, oldest->bytes);
        oldest->state.store(0, std::memory_order_release);
        g_MissedCount.fetch_sub(1, std::memory_order_acq_rel);
        bool listed = false;
        try
        {
            event->BeginCall(call);
            listed = true;
        }
        catch (...)
        {
            // No memory for the snapshot: the call is lost, as one whose event had no handler.
        }
        YGlobalLock::Leave();
        if (listed) RunCall(call, record, "YEvent::RunMissedCalls");
    }
}

int32_t YEvent::GetMissedCallCount() { return g_MissedCount.load(); }

int64_t YEvent::GetLostCallCount() { return g_LostCalls.load(); }

void YEvent::Detach(int32_t pendingCount)
{
    YGlobalLock::Enter();
    // Calls of this event that a real-time thread missed can no longer be made up.
    if (g_MissedCount.load(std::memory_order_acquire) > 0)
        for (MissedCall& m : g_Missed)
        {
            int32_t kept = 2;
            if (m.event.load(std::memory_order_relaxed) == this && m.state.compare_exchange_strong(kept, 0))
                g_MissedCount.fetch_sub(1, std::memory_order_acq_rel);
        }
    if (pendingCount > 0 && m_Queue) m_Queue->Remove(this);
    for (int32_t i = 0; i < m_Handlers.GetCount(); ++i) m_Handlers[i].m_Listener->UnregisterEvent(this);
    m_Handlers.Clear(false, true);
    // Running calls keep their snapshot but no longer belong to this event.
    {
        CallsLock calls;
        for (YEventCall* c = g_Calls; c; c = c->m_Next)
        {
            if (c->m_Event != this || (c->m_Pinned && c->m_Thread != ThisThread())) continue;
            c->m_Event = nullptr;
            c->m_Pinned = false;
        }
    }
    // A queue drain on another thread took this event's entry and is about to run its record:
    // wait until it has taken it.
    for (int32_t round = 0;; ++round)
    {
        bool held = false;
        {
            CallsLock calls;
            for (YEventCall* c = g_Calls; c && !held; c = c->m_Next) held = c->m_Event == this && c->m_Pinned;
        }
        if (!held) break;
        YGlobalLock::Leave();
        Backoff(round);
        YGlobalLock::Enter();
    }
    YGlobalLock::Leave();
}

// ---- queue ---------------------------------------------------------------------------------

YEventQueue::~YEventQueue()
{
    YGlobalLock::Enter();
    while (m_Entries.GetCount() > 0)
    {
        YEvent* e = m_Entries[0];
        if (e->m_Queue == this)
            e->CancelPending();
        if (m_Entries.GetCount() > 0 && m_Entries[0] == e) Remove(e);
    }
    YGlobalLock::Leave();
    m_Entries.Clear(true, true);
}

void YEventQueue::Add(YEvent* event)
{
    YGlobalLock lock;
    m_Entries.Append(event);
}

void YEventQueue::Remove(YEvent* event)
{
    YGlobalLock lock;
    for (int32_t i = 0; i < m_Entries.GetCount();)
        if (m_Entries[i] == event)
            m_Entries.Delete(i, true, false);
        else
            ++i;
}

void YEventQueue::ExecutePending()
{
    int32_t n;
    {
        YGlobalLock lock;
        n = m_Entries.GetCount();
    }
    for (int32_t k = 0; k < n; ++k)
    {
        YEventCall pin;
        YEvent* event;
        {
            YGlobalLock lock;
            if (m_Entries.GetCount() == 0) break;
            event = m_Entries[0];
            m_Entries.Delete(0, true, false);
            YEvent::Pin(pin, event);
        }
        try
        {
            event->ExecutePendingEvent();
        }
        catch (...)
        {
            YLogForeignException("YEventQueue::ExecutePending");
        }
        YEvent::Unlist(pin);
    }
}
