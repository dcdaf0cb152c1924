// Events: lists of member-function handlers of listener objects, executed at once on the
// calling thread or queued for the GUI thread through an event queue.
//
// Listeners and events know each other in both directions (the event's handler list, the
// listener's list of connected events), so destroying either removes every trace of the
// connection. All of that bookkeeping, and every queue, changes under YGlobalLock; handlers run
// outside it.
//
// Handlers run from a snapshot of the handler list taken when the call starts. Removing a
// listener from the event, or destroying it, takes it out of every running snapshot, so it is
// not called afterwards; handlers connected during a call are not called by it. A listener
// destroyed on one thread while another thread is inside one of its handlers waits for that
// handler to return (a handler may destroy its own listener on its own thread). That wait runs
// in the YEventListener destructor, after the derived parts are gone: a listener whose handlers
// use its own members and that may be destroyed while another thread calls it should call
// DisconnectAll in its own destructor first.
#pragma once

#include "core/YArray.h"
#include "core/YString.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

class YEvent;
class YEventQueue;
class YEventListener;

// ---- argument records ----------------------------------------------------------------------
// Every record starts with the queue through which the call is delivered (written when the call
// is queued; null for an immediate execution) and the sender (may be null).
struct YEventArgs
{
    YEventQueue* m_Queue = nullptr;
    void* m_Sender = nullptr;
};
// One 64-bit value: controls, item lists, redraw requests, tree nodes.
struct YEventValue : YEventArgs
{
    int64_t m_Value = 0;
};
// Two 64-bit values: value changes such as (parameter index, new value).
struct YEventValue2 : YEventArgs
{
    int64_t m_Value1 = 0;
    int64_t m_Value2 = 0;
};
// Three 64-bit words: list controls.
struct YEventValue3 : YEventArgs
{
    int64_t m_Values[3] = {0, 0, 0};
};
// A 64-bit value and a text: edit dialogs' text changes.
struct YEventText : YEventArgs
{
    int64_t m_Value = 0;
    YString m_Text;
};

// ---- handler record ------------------------------------------------------------------------
// A listener, one of its member functions (kept as the bytes of the member-function pointer)
// and the invoker that restores the listener's type and calls the function with a record.
struct YEventHandler
{
    static constexpr size_t kFunctionBytes = 16;
    using Invoker = void (*)(YEventListener* listener, const unsigned char* function, const void* args);

    YEventListener* m_Listener = nullptr;
    alignas(void*) unsigned char m_Function[kFunctionBytes] = {};
    Invoker m_Invoker = nullptr;

    // The same handler: same listener and same member function.
    bool IsSameAs(const YEventHandler& other) const
    {
        return m_Listener == other.m_Listener && std::memcmp(m_Function, other.m_Function, kFunctionBytes) == 0;
    }

    template <class L, class Args>
    static YEventHandler Make(L* listener, void (L::*function)(const Args&))
    {
        static_assert(std::is_base_of_v<YEventListener, L>, "event handlers belong to a YEventListener");
        using Function = void (L::*)(const Args&);
        static_assert(sizeof(Function) <= kFunctionBytes, "member-function pointer too large");
        YEventHandler h;
        h.m_Listener = listener;
        if (function != nullptr) std::memcpy(h.m_Function, &function, sizeof(Function));  // null stays all zero
        h.m_Invoker = [](YEventListener* l, const unsigned char* bytes, const void* args) {
            Function f;
            std::memcpy(static_cast<void*>(&f), bytes, sizeof(Function));
            if (f != nullptr) (static_cast<L*>(l)->*f)(*static_cast<const Args*>(args));
        };
        return h;
    }
};

// One running execution of an event's handlers (internal; lives on the executing thread's
// stack and is listed globally while it runs, so that disconnections can reach it).
struct YEventCall
{
    YEventCall* m_Next = nullptr;
    YEventCall* m_Previous = nullptr;
    const YEvent* m_Event = nullptr;          // null once the event is gone
    const void* m_Thread = nullptr;           // the executing thread
    YEventListener* m_Current = nullptr;      // whose handler runs at this moment
    bool m_Pinned = false;                    // a queue drain holds m_Event until its record is taken
    YArrayT<YEventHandler, 2, false> m_Handlers;
};

// ---- listener ------------------------------------------------------------------------------
class YEventListener
{
public:
    YEventListener() = default;
    // A copy has no connections of its own; assignment keeps the target's.
    YEventListener(const YEventListener&) {}
    YEventListener& operator=(const YEventListener&) { return *this; }
    virtual ~YEventListener();

    // Adds the event to the connected events unless it is there already.
    void RegisterEvent(YEvent* event);
    // Removes the first occurrence of the event (an event that is not there is ignored).
    void UnregisterEvent(YEvent* event);
    // Removes every handler of this listener from every event; then waits until no other
    // thread runs one of its handlers.
    void DisconnectAll();

    int32_t GetConnectedEventCount() const { return m_ConnectedEvents.GetCount(); }
    YEvent* GetConnectedEvent(int32_t index) const { return m_ConnectedEvents[index]; }

    YArrayT<YEvent*, 5, false> m_ConnectedEvents;
};

// ---- event ---------------------------------------------------------------------------------
// The part of every event that does not depend on its argument record; YEventT<Args> is the
// event itself.
class YEvent : public YEventListener
{
public:
    YEvent() = default;
    YEvent(const YEvent&) = delete;
    YEvent& operator=(const YEvent&) = delete;
    ~YEvent() override;

    // Runs the oldest pending call.
    virtual void ExecutePendingEvent() = 0;
    // Drops every pending call.
    virtual void CancelPending() = 0;
    // Removes every handler of that listener.
    virtual void RemoveListener(YEventListener* listener);

    // Appends a prepared handler record unchanged and registers the event with its listener.
    void AddHandler(const YEventHandler& handler);

    int32_t GetHandlerCount() const { return m_Handlers.GetCount(); }
    const YEventHandler& GetHandler(int32_t index) const { return m_Handlers[index]; }
    // The queue the event was last queued on (null until its first queued call).
    YEventQueue* GetQueue() const { return m_Queue; }

    // Internal, for YEventQueue: lists `call` as holding `event` until the event has taken its
    // record (under the global lock).
    static void Pin(YEventCall& call, YEvent* event);
    // Internal: takes `call` out of the running list when it is listed.
    static void Unlist(YEventCall& call);

    // ---- calls missed on a real-time thread ----------------------------------------------------
    // A thread marked real-time (YRealTimeScope) that finds the event lock busy skips the call
    // (ExecuteImmediately answers false). A record of plain data up to this size is kept for it in
    // a fixed table, one per event and thread (a newer call replaces the record), and the call is
    // made up by RunMissedCalls on the same thread; other records are dropped as before.
    static constexpr size_t kMissedRecordBytes = 48;
    static constexpr int32_t kMissedCallRoom = 256;
    // Any thread, never waits: when the event lock is free at once, runs the calls this thread
    // missed, oldest first, each with its newest record. The audio road calls it at the start of
    // every block, inside the instance's locks, as the missed calls would have run.
    static void RunMissedCalls();
    // Missed calls kept for any thread; calls that found the table full (lost, as before).
    static int32_t GetMissedCallCount();
    static int64_t GetLostCallCount();

protected:
    // Appends the handler (unless `unique` and it is there already) and registers the event.
    void Connect(const YEventHandler& handler, bool unique);
    // Under the global lock: snapshot the handlers into `call` and list it.
    void BeginCall(YEventCall& call) const;
    // Under the global lock: a queue drain on this thread that holds the event lets it go.
    void ReleasePin() const;
    // Calls the snapshot's handlers with the record, outside the lock; then unlists the call.
    // True when at least one handler returned normally.
    static bool RunCall(YEventCall& call, const void* args, const char* label);
    // Calls every handler at once. recordBytes: the record's size when it is plain data that a
    // missed call may keep (0: it may not).
    bool Execute(const void* args, const char* label, size_t recordBytes = 0) const;
    // For the queueing side: under the global lock, enters the event in `queue`.
    void EnterQueue(YEventQueue* queue);
    // Called first by the destructor of the most derived event: removes the event from its
    // queue and from its listeners, cuts it off running calls and waits for queue drains on
    // other threads that still hold it. `pendingCount` is the number of pending records.
    void Detach(int32_t pendingCount);

public:
    YEventQueue* m_Queue = nullptr;
    YArrayT<YEventHandler, 2, false> m_Handlers;
};

template <class Args>
class YEventT : public YEvent
{
public:
    static_assert(std::is_base_of_v<YEventArgs, Args>, "argument records start with queue and sender");
    using Arguments = Args;

    YEventT() = default;
    ~YEventT() override { Detach(m_Pending.GetCount()); }

    // Connects a member function of a listener. Connecting the same handler twice calls it
    // twice. The function may be one of a base class of the listener.
    template <class L, class C>
    void Connect(L* listener, void (C::*function)(const Args&))
    {
        static_assert(std::is_base_of_v<C, L>, "the function must be a member of the listener");
        YEvent::Connect(YEventHandler::Make<L, Args>(listener, function), false);
    }
    // The same, for listeners whose member functions are never null.
    template <class L, class C>
    void ConnectHandler(L* listener, void (C::*function)(const Args&))
    {
        Connect(listener, function);
    }
    // Connects unless the same listener and member function are connected already.
    template <class L, class C>
    void ConnectUnique(L* listener, void (C::*function)(const Args&))
    {
        static_assert(std::is_base_of_v<C, L>, "the function must be a member of the listener");
        YEvent::Connect(YEventHandler::Make<L, Args>(listener, function), true);
    }

    // Calls the handlers at once on this thread; true when at least one returned normally. On a
    // real-time thread that finds the event lock busy, the call is kept and made up later
    // (RunMissedCalls).
    bool ExecuteImmediately(const Args& args) const
    {
        constexpr size_t kept = std::is_trivially_copyable_v<Args> && sizeof(Args) <= kMissedRecordBytes ? sizeof(Args) : 0;
        return Execute(&args, "YEvent::ExecuteImmediately", kept);
    }

    // Queues one call on `queue` (writing it into the record's queue field); false, and nothing
    // queued, when the event has no handler.
    bool ExecuteDelayed(YEventQueue* queue, Args& args);

    void ExecutePendingEvent() override;
    void CancelPending() override;

    int32_t GetPendingCount() const { return m_Pending.GetCount(); }

    YArrayT<Args, 1, true> m_Pending;
};

// ---- queue ---------------------------------------------------------------------------------
// Events with pending calls, once per call, in the order of the calls.
class YEventQueue
{
public:
    static constexpr int32_t kInlineEntries = 32;

    YEventQueue() = default;
    YEventQueue(const YEventQueue&) = delete;
    YEventQueue& operator=(const YEventQueue&) = delete;
    // Drops the pending calls that are still queued here (they can no longer run).
    virtual ~YEventQueue();

    // Appends the event (the same event may be entered once per pending call).
    void Add(YEvent* event);
    // Removes every entry of the event, keeping the order of the others.
    void Remove(YEvent* event);
    // Runs the calls that are queued when it starts; calls queued meanwhile wait for the next
    // run. Nothing thrown by a handler leaves it.
    void ExecutePending();

    int32_t GetCount() const { return m_Entries.GetCount(); }

    YArrayT<YEvent*, kInlineEntries, false> m_Entries;
};

// ---- template bodies -----------------------------------------------------------------------
// The global lock is reached through these, so that this header need not include the locks.
void YEventLockEnter();
void YEventLockLeave();

template <class Args>
bool YEventT<Args>::ExecuteDelayed(YEventQueue* queue, Args& args)
{
    YEventLockEnter();
    try
    {
        if (m_Handlers.GetCount() < 1 || queue == nullptr)
        {
            YEventLockLeave();
            return false;
        }
        args.m_Queue = queue;
        m_Pending.Append(args);
        try
        {
            EnterQueue(queue);
        }
        catch (...)
        {
            m_Pending.Delete(m_Pending.GetCount() - 1);
            throw;
        }
        m_Queue = queue;
    }
    catch (...)
    {
        YEventLockLeave();
        throw;
    }
    YEventLockLeave();
    return true;
}

template <class Args>
void YEventT<Args>::ExecutePendingEvent()
{
    YEventCall call;
    std::optional<Args> record;
    YEventLockEnter();
    try
    {
        ReleasePin();
        if (m_Pending.GetCount() > 0)
        {
            record.emplace(m_Pending[0]);
            m_Pending.Delete(0);
            BeginCall(call);
        }
    }
    catch (...)
    {
        // The record could not be copied or the handlers not listed (out of memory): the call
        // is lost, as one whose event had no handler left.
        Unlist(call);
        YEventLockLeave();
        return;
    }
    YEventLockLeave();
    if (record) RunCall(call, &*record, "YEvent::ExecutePendingEvent");
}

template <class Args>
void YEventT<Args>::CancelPending()
{
    YEventLockEnter();
    if (m_Pending.GetCount() > 0)
    {
        if (m_Queue) m_Queue->Remove(this);
        m_Pending.Clear(false, false);
    }
    YEventLockLeave();
}

// The events the framework uses.
using YEventNotify = YEventT<YEventArgs>;      // a thread's "started" and "finished"
using YEventOfValue = YEventT<YEventValue>;
using YEventOfValue2 = YEventT<YEventValue2>;
using YEventOfValue3 = YEventT<YEventValue3>;
using YEventOfText = YEventT<YEventText>;
