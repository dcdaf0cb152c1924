#include "core/YCriticalSection.h"
#include "core/YEvent.h"
#include "core/YException.h"
#include "core/YLockWait.h"

#include "TestText.h"
#include "support/EventLockHolder.h"
#include "support/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace event_test
{
namespace
{
// Events are shared between threads only while the framework runs, with the global lock on.
class YEventTest : public ::testing::Test
{
protected:
    void SetUp() override { YGlobalLock::SetStarted(true); }
    void TearDown() override { YGlobalLock::SetStarted(false); }
};

// Records every call as "<name>:<value>".
struct Recorder : YEventListener
{
    explicit Recorder(std::string name, std::vector<std::string>* log) : m_Name(std::move(name)), m_Log(log) {}
    void OnValue(const YEventValue& a) { m_Log->push_back(m_Name + ":" + std::to_string(a.m_Value)); }
    void OnOther(const YEventValue& a) { m_Log->push_back(m_Name + "/other:" + std::to_string(a.m_Value)); }
    void OnYException(const YEventValue&)
    {
        m_Log->push_back(m_Name + ":throws");
        throw YException(YString("handler failed"));
    }
    void OnForeign(const YEventValue&)
    {
        m_Log->push_back(m_Name + ":throws");
        throw std::runtime_error("foreign");
    }
    std::string m_Name;
    std::vector<std::string>* m_Log;
};

YEventValue Value(int64_t v, void* sender = nullptr)
{
    YEventValue a;
    a.m_Sender = sender;
    a.m_Value = v;
    return a;
}
}  // namespace

TEST_F(YEventTest, ThrowingHandlerDoesNotStopTheOthers)
{
    struct Case
    {
        void (Recorder::*middle)(const YEventValue&);
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {&Recorder::OnYException, {}},                                     // dropped
        {&Recorder::OnForeign, {"SYSTEM EXCEPTION! YEvent::ExecuteImmediately"}},  // logged
    };
    for (const Case& c : cases)
    {
        TestDebugLog debugLog;
        std::vector<std::string> log;
        Recorder a("a", &log), b("b", &log), d("c", &log);
        YEventOfValue event;
        event.Connect(&a, &Recorder::OnValue);
        event.Connect(&b, c.middle);
        event.Connect(&d, &Recorder::OnValue);
        EXPECT_TRUE(event.ExecuteImmediately(Value(7)));
        EXPECT_EQ(log, (std::vector<std::string>{"a:7", "b:throws", "c:7"}));
        EXPECT_EQ(debugLog.Take(), c.log);
    }
}

TEST_F(YEventTest, ResultIsFalseWhenNoHandlerReturnsNormally)
{
    std::vector<std::string> log;
    Recorder a("a", &log);
    YEventOfValue event;
    EXPECT_FALSE(event.ExecuteImmediately(Value(1)));  // no handler
    event.Connect(&a, &Recorder::OnYException);
    event.Connect(&a, &Recorder::OnForeign);
    EXPECT_FALSE(event.ExecuteImmediately(Value(1)));
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(YEventTest, ConnectUniqueAndRemoveListener)
{
    std::vector<std::string> log;
    Recorder a("a", &log);
    YEventOfValue event, other;
    event.ConnectUnique(&a, &Recorder::OnValue);
    event.ConnectUnique(&a, &Recorder::OnValue);
    event.ConnectUnique(&a, &Recorder::OnOther);  // another member function is another handler
    EXPECT_EQ(event.GetHandlerCount(), 2);
    event.Connect(&a, &Recorder::OnValue);  // plain Connect allows duplicates
    EXPECT_EQ(event.GetHandlerCount(), 3);
    other.Connect(&a, &Recorder::OnValue);
    ASSERT_EQ(a.GetConnectedEventCount(), 2);  // each event listed once

    event.ExecuteImmediately(Value(3));
    EXPECT_EQ(log, (std::vector<std::string>{"a:3", "a/other:3", "a:3"}));

    event.RemoveListener(&a);
    EXPECT_EQ(event.GetHandlerCount(), 0);
    ASSERT_EQ(a.GetConnectedEventCount(), 1);
    EXPECT_EQ(a.GetConnectedEvent(0), &other);
    log.clear();
    EXPECT_FALSE(event.ExecuteImmediately(Value(4)));
    EXPECT_TRUE(other.ExecuteImmediately(Value(5)));
    EXPECT_EQ(log, (std::vector<std::string>{"a:5"}));
}

TEST_F(YEventTest, HandlerOfBaseClassMemberOnDerivedListener)
{
    struct Derived : Recorder
    {
        using Recorder::Recorder;
        int32_t m_Extra = 0;
    };
    std::vector<std::string> log;
    Derived d("d", &log);
    YEventOfValue event;
    event.Connect(&d, &Recorder::OnValue);
    event.ExecuteImmediately(Value(9));
    EXPECT_EQ(log, (std::vector<std::string>{"d:9"}));
}

TEST_F(YEventTest, QueuedCallsRunInOrderOnDrain)
{
    std::vector<std::string> log;
    Recorder a("a", &log), b("b", &log);
    YEventOfValue first, second, silent;
    first.Connect(&a, &Recorder::OnValue);
    second.Connect(&b, &Recorder::OnValue);
    YEventQueue queue;

    YEventValue r1 = Value(1), r2 = Value(2), r3 = Value(3), r4 = Value(4);
    EXPECT_TRUE(first.ExecuteDelayed(&queue, r1));
    EXPECT_TRUE(second.ExecuteDelayed(&queue, r2));
    EXPECT_TRUE(first.ExecuteDelayed(&queue, r3));
    EXPECT_FALSE(silent.ExecuteDelayed(&queue, r4));  // no handler: nothing queued
    EXPECT_EQ(r1.m_Queue, &queue);
    EXPECT_EQ(first.GetQueue(), &queue);
    EXPECT_EQ(silent.GetQueue(), nullptr);
    EXPECT_EQ(queue.GetCount(), 3);
    EXPECT_EQ(first.GetPendingCount(), 2);
    EXPECT_TRUE(log.empty());

    queue.ExecutePending();
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:2", "a:3"}));
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(first.GetPendingCount(), 0);
}

TEST_F(YEventTest, QueuedRecordCarriesQueueSenderAndText)
{
    struct TextListener : YEventListener
    {
        void OnText(const YEventText& a)
        {
            queues.push_back(a.m_Queue);
            senders.push_back(a.m_Sender);
            texts.push_back(Utf8(a.m_Text) + "#" + std::to_string(a.m_Value));
        }
        std::vector<YEventQueue*> queues;
        std::vector<void*> senders;
        std::vector<std::string> texts;
    } listener;
    YEventOfText event;
    event.Connect(&listener, &TextListener::OnText);
    YEventQueue queue;
    int sender = 0;
    for (int i = 0; i < 3; ++i)
    {
        // Long enough to live on the heap, so the pending array moves shared texts around.
        YEventText r;
        r.m_Sender = &sender;
        r.m_Value = i;
        r.m_Text = YString::FromCString(("a text that does not fit inside the string object, number " + std::to_string(i)).c_str());
        event.ExecuteDelayed(&queue, r);
    }
    queue.ExecutePending();
    ASSERT_EQ(listener.texts.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(listener.texts[i], "a text that does not fit inside the string object, number " + std::to_string(i) + "#" + std::to_string(i));
        EXPECT_EQ(listener.queues[i], &queue);
        EXPECT_EQ(listener.senders[i], &sender);
    }
}

TEST_F(YEventTest, CancelPendingDropsOnlyThatEventsCalls)
{
    std::vector<std::string> log;
    Recorder a("a", &log), b("b", &log);
    YEventOfValue first, second;
    first.Connect(&a, &Recorder::OnValue);
    second.Connect(&b, &Recorder::OnValue);
    YEventQueue queue;
    YEventValue r1 = Value(1), r2 = Value(2), r3 = Value(3);
    first.ExecuteDelayed(&queue, r1);
    second.ExecuteDelayed(&queue, r2);
    first.ExecuteDelayed(&queue, r3);
    first.CancelPending();
    EXPECT_EQ(first.GetPendingCount(), 0);
    EXPECT_EQ(queue.GetCount(), 1);
    queue.ExecutePending();
    EXPECT_EQ(log, (std::vector<std::string>{"b:2"}));
}

TEST_F(YEventTest, HandlerQueueingDuringDrainRunsOnTheNextDrain)
{
    struct Requeuer : YEventListener
    {
        void OnValue(const YEventValue& a)
        {
            seen.push_back(a.m_Value);
            if (a.m_Value < 3)
            {
                YEventValue next = Value(a.m_Value + 1);
                event->ExecuteDelayed(a.m_Queue, next);
            }
        }
        YEventOfValue* event = nullptr;
        std::vector<int64_t> seen;
    } listener;
    YEventOfValue event;
    listener.event = &event;
    event.Connect(&listener, &Requeuer::OnValue);
    YEventQueue queue;
    YEventValue r = Value(1);
    event.ExecuteDelayed(&queue, r);
    queue.ExecutePending();
    EXPECT_EQ(listener.seen, (std::vector<int64_t>{1}));
    queue.ExecutePending();
    EXPECT_EQ(listener.seen, (std::vector<int64_t>{1, 2}));
    queue.ExecutePending();
    queue.ExecutePending();
    EXPECT_EQ(listener.seen, (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(YEventTest, DestroyedListenerLeavesNoHandlers)
{
    std::vector<std::string> log;
    YEventOfValue e1, e2, e3;
    Recorder keeper("keep", &log);
    e2.Connect(&keeper, &Recorder::OnValue);
    {
        Recorder gone("gone", &log);
        e1.Connect(&gone, &Recorder::OnValue);
        e2.Connect(&gone, &Recorder::OnValue);
        e2.Connect(&gone, &Recorder::OnOther);
        e3.Connect(&gone, &Recorder::OnValue);
        EXPECT_EQ(gone.GetConnectedEventCount(), 3);
    }
    EXPECT_EQ(e1.GetHandlerCount(), 0);
    EXPECT_EQ(e3.GetHandlerCount(), 0);
    ASSERT_EQ(e2.GetHandlerCount(), 1);
    EXPECT_EQ(e2.GetHandler(0).m_Listener, &keeper);
    e1.ExecuteImmediately(Value(1));
    e2.ExecuteImmediately(Value(2));
    e3.ExecuteImmediately(Value(3));
    EXPECT_EQ(log, (std::vector<std::string>{"keep:2"}));
}

TEST_F(YEventTest, ListenerDestroyedWithPendingCallLetsTheOthersRun)
{
    std::vector<std::string> log;
    YEventOfValue event;
    YEventQueue queue;
    Recorder keeper("keep", &log);
    auto gone = std::make_unique<Recorder>("gone", &log);
    event.Connect(gone.get(), &Recorder::OnValue);
    event.Connect(&keeper, &Recorder::OnValue);
    YEventValue r = Value(5);
    event.ExecuteDelayed(&queue, r);
    gone.reset();
    queue.ExecutePending();
    EXPECT_EQ(log, (std::vector<std::string>{"keep:5"}));
}

TEST_F(YEventTest, DestroyedEventLeavesTheQueueAndItsListeners)
{
    std::vector<std::string> log;
    Recorder a("a", &log), b("b", &log);
    YEventOfValue survivor;
    survivor.Connect(&b, &Recorder::OnValue);
    YEventQueue queue;
    {
        YEventOfValue doomed;
        doomed.Connect(&a, &Recorder::OnValue);
        YEventValue r1 = Value(1), r2 = Value(2), r3 = Value(3);
        doomed.ExecuteDelayed(&queue, r1);
        survivor.ExecuteDelayed(&queue, r2);
        doomed.ExecuteDelayed(&queue, r3);
        EXPECT_EQ(a.GetConnectedEventCount(), 1);
    }
    EXPECT_EQ(a.GetConnectedEventCount(), 0);
    EXPECT_EQ(queue.GetCount(), 1);
    queue.ExecutePending();
    EXPECT_EQ(log, (std::vector<std::string>{"b:2"}));
}

TEST_F(YEventTest, AnEventCanListenToAnother)
{
    // YEvent is itself a listener: forwarding one event into another, then destroying the
    // forwarding event, disconnects it from its source.
    struct Forwarder : YEventOfValue
    {
        void OnSource(const YEventValue& a) { ExecuteImmediately(a); }
    };
    std::vector<std::string> log;
    Recorder sink("sink", &log);
    YEventOfValue source;
    {
        Forwarder forwarder;
        forwarder.Connect(&sink, &Recorder::OnValue);
        source.Connect(&forwarder, &Forwarder::OnSource);
        source.ExecuteImmediately(Value(8));
    }
    EXPECT_EQ(source.GetHandlerCount(), 0);
    EXPECT_EQ(sink.GetConnectedEventCount(), 0);
    source.ExecuteImmediately(Value(9));
    EXPECT_EQ(log, (std::vector<std::string>{"sink:8"}));
}

TEST_F(YEventTest, HandlersRemovedDuringAnExecutionAreNotCalled)
{
    // The first handler destroys the second listener and connects a third: neither the
    // destroyed nor the new one is called by this execution.
    std::vector<std::string> log;
    YEventOfValue event;
    auto victim = std::make_unique<Recorder>("victim", &log);
    Recorder late("late", &log);
    struct Killer : YEventListener
    {
        void OnValue(const YEventValue&)
        {
            log->push_back("killer");
            victim->reset();
            event->Connect(late, &Recorder::OnValue);
        }
        std::vector<std::string>* log;
        std::unique_ptr<Recorder>* victim;
        YEventOfValue* event;
        Recorder* late;
    } killer;
    killer.log = &log;
    killer.victim = &victim;
    killer.event = &event;
    killer.late = &late;
    event.Connect(&killer, &Killer::OnValue);
    event.Connect(victim.get(), &Recorder::OnValue);
    EXPECT_TRUE(event.ExecuteImmediately(Value(1)));
    EXPECT_EQ(log, (std::vector<std::string>{"killer"}));
    log.clear();
    event.RemoveListener(&killer);
    event.ExecuteImmediately(Value(2));
    EXPECT_EQ(log, (std::vector<std::string>{"late:2"}));
}

TEST_F(YEventTest, HandlerMayDestroyItsOwnListenerAndEvent)
{
    struct SelfDestroying : YEventListener
    {
        void OnValue(const YEventValue&)
        {
            ++*calls;
            delete event;  // the event that is calling us
            delete this;
        }
        int* calls;
        YEventOfValue* event;
    };
    int calls = 0;
    auto* event = new YEventOfValue;
    auto* listener = new SelfDestroying;
    listener->calls = &calls;
    listener->event = event;
    std::vector<std::string> log;
    Recorder after("after", &log);
    event->Connect(listener, &SelfDestroying::OnValue);
    event->Connect(&after, &Recorder::OnValue);
    event->ExecuteImmediately(Value(4));
    EXPECT_EQ(calls, 1);
    // The remaining handler still runs from the call's own copy of the handler list.
    EXPECT_EQ(log, (std::vector<std::string>{"after:4"}));
    EXPECT_EQ(after.GetConnectedEventCount(), 0);
}

TEST_F(YEventTest, QueueKeepsUpToThirtyTwoEntriesInside)
{
    std::vector<std::string> log;
    Recorder a("a", &log);
    YEventOfValue event;
    event.Connect(&a, &Recorder::OnValue);
    auto queue = std::make_unique<YEventQueue>();
    for (int i = 0; i < 32; ++i)
    {
        YEventValue r = Value(i);
        event.ExecuteDelayed(queue.get(), r);
    }
    EXPECT_TRUE(queue->m_Entries.IsInline());
    YEventValue r = Value(32);
    event.ExecuteDelayed(queue.get(), r);
    EXPECT_FALSE(queue->m_Entries.IsInline());
    EXPECT_EQ(queue->m_Entries.GetCapacity(), 64);
    // Destroying the queue drops the calls still in it; the event no longer refers to them.
    queue.reset();
    EXPECT_EQ(event.GetPendingCount(), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(YEventTest, ListenerDestroyedOnAnotherThreadWaitsForItsRunningHandler)
{
    TestWatchdog watchdog;
    struct Slow : YEventListener
    {
        void OnValue(const YEventValue&)
        {
            entered = true;
            while (!release) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            left = true;
        }
        std::atomic<bool> entered{false}, release{false}, left{false};
    };
    auto* slow = new Slow;
    YEventOfValue event;
    event.Connect(slow, &Slow::OnValue);
    std::thread caller([&] { event.ExecuteImmediately(Value(1)); });
    while (!slow->entered) std::this_thread::yield();
    std::atomic<bool> leftBeforeDelete{false};
    std::thread destroyer([&] {
        Slow* s = slow;
        s->DisconnectAll();  // waits for the handler running on `caller`
        leftBeforeDelete = s->left.load();
        delete s;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    slow->release = true;
    destroyer.join();
    caller.join();
    EXPECT_TRUE(leftBeforeDelete);
    EXPECT_EQ(event.GetHandlerCount(), 0);
}

// Four threads connect, execute, queue and destroy listeners and events that are shared with
// each other, while a fifth drains the queue. Under the sanitizer build any call through a
// dangling handler or queue entry fails the run; afterwards nothing is left connected.
TEST_F(YEventTest, ConcurrentConnectionsAndDestructionsLeaveNoDanglingHandlers)
{
    TestWatchdog watchdog(120);
    struct Counter : YEventListener
    {
        // Called from other threads: it disconnects before its own members go.
        ~Counter() override { DisconnectAll(); }
        void OnValue(const YEventValue& a) { sum.fetch_add(a.m_Value, std::memory_order_relaxed); }
        std::atomic<int64_t> sum{0};
    };
    constexpr int kShared = 6;
    constexpr int kThreads = 4;
    constexpr int kRounds = 400;
    YEventQueue queue;
    std::vector<std::unique_ptr<YEventOfValue>> shared;
    for (int i = 0; i < kShared; ++i) shared.push_back(std::make_unique<YEventOfValue>());
    Counter permanent, ownSink;
    for (auto& e : shared) e->Connect(&permanent, &Counter::OnValue);

    std::atomic<bool> stop{false};
    std::thread drainer([&] {
        while (!stop) queue.ExecutePending();
        queue.ExecutePending();
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            std::mt19937 random(1234u + unsigned(t));
            for (int round = 0; round < kRounds; ++round)
            {
                auto listener = std::make_unique<Counter>();
                auto own = std::make_unique<YEventOfValue>();
                own->Connect(listener.get(), &Counter::OnValue);
                own->Connect(&ownSink, &Counter::OnValue);
                for (int k = 0; k < 3; ++k)
                {
                    YEventOfValue& e = *shared[random() % kShared];
                    if (random() % 2)
                        e.Connect(listener.get(), &Counter::OnValue);
                    else
                        e.ConnectUnique(listener.get(), &Counter::OnValue);
                    YEventValue r = Value(1);
                    e.ExecuteDelayed(&queue, r);
                }
                YEventValue r = Value(1);
                own->ExecuteDelayed(&queue, r);
                own->ExecuteDelayed(&queue, r);
                // The listener disconnects itself from a shared event on this thread while
                // other threads connect to it; its own event listens too.
                shared[random() % kShared]->RemoveListener(listener.get());
                // Destroy in either order, with calls of both still queued.
                if (random() % 2)
                {
                    listener.reset();
                    own.reset();
                }
                else
                {
                    own.reset();
                    listener.reset();
                }
            }
        });
    for (auto& w : workers) w.join();
    stop = true;
    drainer.join();
    queue.ExecutePending();
    EXPECT_EQ(queue.GetCount(), 0);
    for (auto& e : shared)
    {
        ASSERT_EQ(e->GetHandlerCount(), 1);  // only the permanent listener is left
        EXPECT_EQ(e->GetHandler(0).m_Listener, &permanent);
        EXPECT_EQ(e->GetPendingCount(), 0);
    }
    EXPECT_EQ(permanent.GetConnectedEventCount(), kShared);
    // Every queued call on a shared event reached the permanent listener exactly once; calls
    // of destroyed events may have been dropped.
    EXPECT_EQ(permanent.sum.load(), int64_t(kThreads) * kRounds * 3);
    EXPECT_LE(ownSink.sum.load(), int64_t(kThreads) * kRounds * 2);
    EXPECT_EQ(ownSink.GetConnectedEventCount(), 0);
}


// A real-time thread that finds the event lock busy skips the call; the call is made up once, with
// its newest record, at the thread's first chance after the lock is free, and never by another
// thread or for an event that is gone.
TEST_F(YEventTest, CallsMissedOnARealTimeThreadAreMadeUpLater)
{
    std::vector<std::string> log;
    Recorder a("a", &log), b("b", &log);
    YEventOfValue first, second;
    first.Connect(&a, &Recorder::OnValue);
    second.Connect(&b, &Recorder::OnValue);
    auto gone = std::make_unique<YEventOfValue>();
    gone->Connect(&a, &Recorder::OnOther);
    {
        YRealTimeScope realTime;
        EventLockHolder holder;
        EXPECT_FALSE(first.ExecuteImmediately(Value(1)));
        EXPECT_FALSE(second.ExecuteImmediately(Value(2)));
        EXPECT_FALSE(first.ExecuteImmediately(Value(3)));  // replaces the record of the first call
        EXPECT_FALSE(gone->ExecuteImmediately(Value(4)));
        EXPECT_EQ(YEvent::GetMissedCallCount(), 3);
        // Still busy: nothing runs, nothing waits.
        YEvent::RunMissedCalls();
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(YEvent::GetMissedCallCount(), 3);
        holder.Release();
        gone.reset();
        EXPECT_EQ(YEvent::GetMissedCallCount(), 2);
        // Another thread does not run this thread's calls.
        std::thread([] { YEvent::RunMissedCalls(); }).join();
        EXPECT_TRUE(log.empty());
        YEvent::RunMissedCalls();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a:3", "b:2"}));
    EXPECT_EQ(YEvent::GetMissedCallCount(), 0);
    YEvent::RunMissedCalls();
    EXPECT_EQ(log.size(), 2u);
}

// A full table loses the calls beyond it (counted), as before, and keeps the others.
TEST_F(YEventTest, MissedCallsBeyondTheTableAreCountedAsLost)
{
    std::vector<std::string> log;
    Recorder a("a", &log);
    std::vector<std::unique_ptr<YEventOfValue>> events;
    for (int32_t i = 0; i < YEvent::kMissedCallRoom + 3; ++i)
    {
        events.push_back(std::make_unique<YEventOfValue>());
        events.back()->Connect(&a, &Recorder::OnValue);
    }
    const int64_t lostBefore = YEvent::GetLostCallCount();
    YRealTimeScope realTime;
    {
        EventLockHolder holder;
        for (size_t i = 0; i < events.size(); ++i) events[i]->ExecuteImmediately(Value(int64_t(i)));
    }
    EXPECT_EQ(YEvent::GetLostCallCount() - lostBefore, 3);
    YEvent::RunMissedCalls();
    ASSERT_EQ(log.size(), size_t(YEvent::kMissedCallRoom));
    EXPECT_EQ(log.front(), "a:0");
    EXPECT_EQ(log.back(), "a:" + std::to_string(YEvent::kMissedCallRoom - 1));
}
}  // namespace event_test
