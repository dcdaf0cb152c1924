// The message queue on the headless back-end: Win32 order, filters, posts and sends across
// threads, WM_QUIT, timers on a fake clock.
#include "WindowTestSupport.h"

#include <atomic>
#include <chrono>
#include <future>
#include <poll.h>
#include <thread>

namespace win32_message_queue_test
{
using namespace Win32;
using namespace WindowTest;

namespace
{
class MessageQueueTest : public HeadlessTest
{
};

std::vector<UINT> TakeAll(std::vector<MSG>* messages = nullptr)
{
    std::vector<UINT> order;
    MSG msg;
    for (int guard = 0; guard < 100 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++guard)
    {
        order.push_back(msg.message);
        if (messages) messages->push_back(msg);
        if (msg.message != WM_QUIT) DispatchMessageW(&msg);
    }
    return order;
}

int s_TimerCalls = 0;
void CountingTimer(HWND, UINT, UINT_PTR, DWORD) { ++s_TimerCalls; }
// A thread-local object made before the thread's queue is destroyed after it; its destructor
// stands for the static destructors that the thread ending the process runs after its
// thread-local ones (a module still held, its GUI timer).
struct TimerTouchedAtThreadEnd
{
    UINT_PTR id = 0;
    BOOL* killed = nullptr;
    UINT_PTR* setAgain = nullptr;
    ~TimerTouchedAtThreadEnd()
    {
        if (!killed) return;
        *killed = KillTimer(nullptr, id);
        *setAgain = SetTimer(nullptr, 0, 10, nullptr);
    }
};
thread_local TimerTouchedAtThreadEnd t_Late;
}  // namespace

// Whatever order things arrive in, the queue gives posted, input, paint, timer, quit.
TEST_F(MessageQueueTest, TakesMessagesInWin32Order)
{
    Headless::UseFakeClock(1000);
    HWND w = MakeWindow(10, 10, 100, 80);
    ASSERT_NE(w, nullptr);
    ShowWindow(w, SW_SHOW);
    TakeAll();  // the first paint after showing

    SetTimer(w, 7, 50, nullptr);
    Headless::AdvanceClock(60);
    PostQuitMessage(3);
    InvalidateRect(w, nullptr, FALSE);
    Headless::InjectButton(w, 1, true, 5, 5);
    PostMessageW(w, WM_USER + 1, 0, 0);
    PostMessageW(w, WM_USER + 2, 0, 0);

    std::vector<MSG> taken;
    const std::vector<UINT> order = TakeAll(&taken);
    const std::vector<UINT> expected = {WM_USER + 1, WM_USER + 2, WM_LBUTTONDOWN, WM_PAINT, WM_TIMER, WM_QUIT};
    EXPECT_EQ(order, expected);
    ASSERT_EQ(taken.size(), expected.size());
    EXPECT_EQ(taken[4].wParam, 7u);
    EXPECT_EQ(taken[5].wParam, 3u);  // the exit code
    KillTimer(w, 7);
}

TEST_F(MessageQueueTest, GetMessageReturnsZeroForQuitAndMinusOneForABadWindow)
{
    PostQuitMessage(9);
    MSG msg;
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 9u);

    HWND w = MakeWindow(0, 0, 10, 10);
    DestroyWindow(w);
    EXPECT_EQ(GetMessageW(&msg, w, 0, 0), -1);
}

// A range filter skips what lies outside it; a window filter takes the window and its children;
// -1 takes thread messages only; WM_QUIT comes whatever the filter.
TEST_F(MessageQueueTest, FiltersByRangeAndWindow)
{
    HWND a = MakeWindow(0, 0, 50, 50);
    HWND child = MakeWindow(0, 0, 10, 10, a);
    HWND b = MakeWindow(100, 0, 50, 50);
    PostMessageW(b, WM_USER + 5, 0, 0);
    PostMessageW(child, WM_USER + 6, 0, 0);
    PostMessageW(nullptr, WM_USER + 7, 0, 0);
    PostMessageW(a, WM_KEYDOWN, 'A', 0);

    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);

    ASSERT_TRUE(PeekMessageW(&msg, a, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, child);  // a child's message counts for its parent
    EXPECT_EQ(msg.message, WM_USER + 6);

    ASSERT_TRUE(PeekMessageW(&msg, HWND_THREAD_ONLY, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.message, WM_USER + 7);

    ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 5);
    EXPECT_FALSE(PeekMessageW(&msg, b, 0, 0, PM_REMOVE));

    PostQuitMessage(0);
    ASSERT_TRUE(PeekMessageW(&msg, b, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    TakeAll();
}

// Removing nothing leaves the message for the next look.
TEST_F(MessageQueueTest, PeekWithoutRemoveLeavesTheMessage)
{
    HWND w = MakeWindow(0, 0, 10, 10);
    PostMessageW(w, WM_USER, 1, 2);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.lParam, 2);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, APostFromAnotherThreadWakesAWaitingGetMessage)
{
    HWND w = MakeWindow(0, 0, 10, 10);
    std::atomic<bool> posted{false};
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        posted = true;
        PostMessageW(w, WM_USER + 11, 42, 0);
    });
    MSG msg;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
    const auto waited = std::chrono::steady_clock::now() - start;
    poster.join();
    EXPECT_TRUE(posted);
    EXPECT_EQ(msg.message, WM_USER + 11);
    EXPECT_EQ(msg.wParam, 42u);
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST_F(MessageQueueTest, PostThreadMessageNeedsAQueueAndWakesIt)
{
    std::promise<DWORD> idPromise;
    std::promise<UINT> got;
    std::thread receiver([&] {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
        idPromise.set_value(GetCurrentThreadId());
        GetMessageW(&msg, nullptr, 0, 0);
        got.set_value(msg.message);
    });
    const DWORD id = idPromise.get_future().get();
    EXPECT_TRUE(PostThreadMessageW(id, WM_USER + 20, 0, 0));
    EXPECT_EQ(got.get_future().get(), WM_USER + 20);
    receiver.join();
    EXPECT_FALSE(PostThreadMessageW(id, WM_USER, 0, 0));  // the thread and its queue are gone
}

// A send from another thread runs on the window's thread, inside its GetMessageW, and returns
// the procedure's result to the sender; it is never returned as a message.
TEST_F(MessageQueueTest, SendFromAnotherThreadRunsOnTheOwnerThread)
{
    HWND w = MakeWindow(0, 0, 10, 10);
    std::future<LRESULT> result = std::async(std::launch::async, [&] {
        const LRESULT r = SendMessageW(w, WM_USER + 30, 0, 0);
        PostMessageW(w, WM_USER + 31, 0, 0);
        return r;
    });
    MSG msg;
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_USER + 31);
    EXPECT_EQ(result.get(), 0);
    const std::vector<Received> sent = LogOf(WM_USER + 30);
    ASSERT_EQ(sent.size(), 1u);
}

// Timers on the fake clock: due once per period however late they are taken, restarted by a
// second SetTimer, gone after KillTimer; a TIMERPROC is called by DispatchMessageW.
TEST_F(MessageQueueTest, TimersFollowTheClockAndCanBeRestartedAndKilled)
{
    Headless::UseFakeClock(5000);
    HWND w = MakeWindow(0, 0, 10, 10);
    ASSERT_EQ(SetTimer(w, 0, 100, nullptr), 1u);  // id 0 of a window answers 1
    MSG msg;
    Headless::AdvanceClock(99);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    Headless::AdvanceClock(1);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));

    // Coalesced: five periods late is still one message.
    Headless::AdvanceClock(500);
    EXPECT_EQ(TakeAll(), std::vector<UINT>{WM_TIMER});

    // Restart: the period counts again from now, with the new length.
    Headless::AdvanceClock(90);
    SetTimer(w, 0, 200, nullptr);
    Headless::AdvanceClock(150);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    Headless::AdvanceClock(50);
    EXPECT_EQ(TakeAll(), std::vector<UINT>{WM_TIMER});

    EXPECT_TRUE(KillTimer(w, 0));
    EXPECT_FALSE(KillTimer(w, 0));
    Headless::AdvanceClock(1000);
    EXPECT_TRUE(TakeAll().empty());

    // A window-less timer with a procedure.
    s_TimerCalls = 0;
    const UINT_PTR id = SetTimer(nullptr, 0, 5, &CountingTimer);  // raised to the 10 ms minimum
    ASSERT_NE(id, 0u);
    Headless::AdvanceClock(9);
    EXPECT_TRUE(TakeAll().empty());
    Headless::AdvanceClock(1);
    EXPECT_EQ(TakeAll(), std::vector<UINT>{WM_TIMER});
    EXPECT_EQ(s_TimerCalls, 1);
    EXPECT_EQ(SetTimer(nullptr, id, 30, &CountingTimer), id);  // the same timer, restarted
    Headless::AdvanceClock(29);
    EXPECT_TRUE(TakeAll().empty());
    KillTimer(nullptr, id);
    Headless::AdvanceClock(100);
    EXPECT_TRUE(TakeAll().empty());
    EXPECT_EQ(s_TimerCalls, 1);
}

TEST_F(MessageQueueTest, DestroyingAWindowDropsItsTimersAndPostedMessages)
{
    Headless::UseFakeClock(0);
    HWND w = MakeWindow(0, 0, 10, 10);
    SetTimer(w, 1, 10, nullptr);
    PostMessageW(w, WM_USER, 0, 0);
    DestroyWindow(w);
    Headless::AdvanceClock(100);
    std::vector<UINT> left = TakeAll();
    EXPECT_TRUE(left.empty());
    // Destruction messages: WM_DESTROY then WM_NCDESTROY.
    std::vector<UINT> order;
    for (const Received& r : Log())
        if (r.hwnd == w && (r.message == WM_DESTROY || r.message == WM_NCDESTROY)) order.push_back(r.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

// The pump a host calls handles what waits and never blocks; the descriptor it watches turns
// readable for a post from another thread.
TEST_F(MessageQueueTest, PumpAndEventDescriptor)
{
    HWND w = MakeWindow(0, 0, 10, 10);
    const int fd = PlatformEventFd();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(PlatformPumpMessages(0), 0);
    std::thread([&] { PostMessageW(w, WM_USER + 40, 0, 0); }).join();
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    EXPECT_EQ(PlatformPumpMessages(0), 1);
    EXPECT_EQ(LogOf(WM_USER + 40).size(), 1u);
    p.revents = 0;
    EXPECT_EQ(poll(&p, 1, 0), 0);  // drained

    // A timer makes it readable when due.
    SetTimer(w, 3, 20, nullptr);
    PlatformPumpMessages(0);
    p.revents = 0;
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    EXPECT_EQ(PlatformPumpMessages(0), 1);
    EXPECT_EQ(LogOf(WM_TIMER).size(), 1u);
    KillTimer(w, 3);
}

// Timers asked for after the thread's queue has gone at the thread's end: their records went with
// the queue, so KillTimer finds none and SetTimer makes none, touching no freed memory.
TEST_F(MessageQueueTest, TimerCallsAfterTheThreadsQueueEndedDoNothing)
{
    BOOL killed = TRUE;
    UINT_PTR setAgain = 1;
    std::thread([&] {
        t_Late.killed = &killed;  // made first, so destroyed after the queue
        t_Late.setAgain = &setAgain;
        t_Late.id = SetTimer(nullptr, 0, 100, nullptr);
        ASSERT_NE(t_Late.id, 0u);
    }).join();
    EXPECT_FALSE(killed);
    EXPECT_EQ(setAgain, 0u);
}
}  // namespace win32_message_queue_test
