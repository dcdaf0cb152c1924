#include "core/YCriticalSection.h"
#include "core/YException.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace exception_test
{
TEST(YException, CarriesMessageAndCode)
{
    try
    {
        throw YException(YString("Invalid seek origin."), YException::kInvalidArgument);
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Utf8(e.GetMessage()), "Invalid seek origin.");
        EXPECT_EQ(e.GetCode(), 2);
    }
    try
    {
        YException::ThrowNotImplemented("backward seek in a stream");
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Utf8(e.GetMessage()), "Service \"backward seek in a stream\" is not implemented.");
        EXPECT_EQ(e.GetCode(), 1);
    }
}

TEST(YException, CatchConventionSwallowsForeignExceptions)
{
    int code = -1;
    EXPECT_FALSE(YCatchConvention("YTest::Run", [] { throw YException(YString("x"), 0x101); },
                                  [&](const YException& e) { code = e.GetCode(); }));
    EXPECT_EQ(code, 0x101);
    EXPECT_FALSE(YCatchConvention("YTest::Run", [] { throw std::runtime_error("foreign"); }));
    EXPECT_TRUE(YCatchConvention("YTest::Run", [] {}));
}

TEST(YLock, NonWaitingLockFromSecondThreadThrows)
{
    YCriticalSection cs;
    YLock held(cs);
    {
        YLock again(&cs, false);  // recursion on the holding thread succeeds
    }
    std::string message;
    std::thread other([&] {
        try
        {
            YLock l(&cs, false);
        }
        catch (const YException& e)
        {
            message = Utf8(e.GetMessage());
        }
    });
    other.join();
    EXPECT_EQ(message, "Could not acquire lock.");
}

TEST(YLock, NullLockableHoldsNothing)
{
    YLock nothing(static_cast<YLockable*>(nullptr), false);
    SUCCEED();
}

TEST(YGlobalLock, DoesNothingBeforeStart)
{
    ASSERT_FALSE(YGlobalLock::IsStarted());
    YGlobalLock::Enter();
    std::atomic<bool> free{false};
    std::thread t([&] { free = YGlobalLock::GetSection().Lock(false); if (free) YGlobalLock::GetSection().Unlock(); });
    t.join();
    YGlobalLock::Leave();
    EXPECT_TRUE(free.load());
}

TEST(YGlobalLock, GuardsOnceStarted)
{
    YGlobalLock::SetStarted(true);
    std::atomic<bool> gotIt{true};
    {
        YGlobalLock guard;
        std::thread t([&] { gotIt = YGlobalLock::GetSection().Lock(false); if (gotIt) YGlobalLock::GetSection().Unlock(); });
        t.join();
    }
    YGlobalLock::SetStarted(false);
    EXPECT_FALSE(gotIt.load());
}

namespace
{
struct OwnedSemaphore : YSemaphore
{
    OwnedSemaphore(int initial, int maximum) { SetHandle(Win32::CreateSemaphoreW(initial, maximum)); }
    ~OwnedSemaphore() { Win32::CloseHandle(GetHandle()); }
};
struct OwnedFastSemaphore : YFastSemaphore
{
    OwnedFastSemaphore() { SetHandle(Win32::CreateSemaphoreW(0, 65535)); }
    ~OwnedFastSemaphore() { Win32::CloseHandle(GetHandle()); }
};
}  // namespace

TEST(YSemaphore, CountsHold)
{
    OwnedSemaphore s(2, 3);
    EXPECT_TRUE(s.Lock(false));
    EXPECT_TRUE(s.Lock(false));
    EXPECT_FALSE(s.Lock(false));
    s.Unlock();
    EXPECT_TRUE(s.Lock(false));
    int32_t previous = -1;
    EXPECT_TRUE(Win32::ReleaseSemaphore(s.GetHandle(), 3, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(Win32::ReleaseSemaphore(s.GetHandle(), 1, nullptr));  // past the maximum
}

TEST(YFastSemaphore, CountsWakeUpsWithoutTheSystemSemaphore)
{
    OwnedFastSemaphore s;
    s.Unlock();
    s.Unlock();
    s.Unlock();
    EXPECT_EQ(s.GetCount(), 3);
    // The system semaphore was never released: a direct try on it fails.
    EXPECT_EQ(Win32::WaitForSingleObject(s.GetHandle(), 0), Win32::WAIT_TIMEOUT);
    EXPECT_TRUE(s.Lock(true));
    EXPECT_TRUE(s.Lock(true));
    EXPECT_TRUE(s.Lock(true));

    std::atomic<bool> passed{false};
    std::thread waiter([&] { s.Lock(true); passed = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(passed.load());
    s.Unlock();
    waiter.join();
    EXPECT_TRUE(passed.load());
    EXPECT_EQ(s.GetCount(), 0);
}

TEST(YFastSemaphore, RefusedTryGivesItsClaimBack)
{
    OwnedFastSemaphore s;
    EXPECT_FALSE(s.Lock(false));
    EXPECT_FALSE(s.Lock(false));
    EXPECT_EQ(s.GetCount(), 0);
    s.Unlock();
    EXPECT_TRUE(s.Lock(false));
    EXPECT_FALSE(s.Lock(false));
}

TEST(YGlobalLock, LeavePairsWithWhatEnterTookWhenTheFlagChanges)
{
    // Started between Enter and Leave: the Leave must not release a hold it never took.
    YGlobalLock::Enter();
    YGlobalLock::SetStarted(true);
    YGlobalLock::Leave();
    // Stopped between Enter and Leave: the hold taken must still be released.
    YGlobalLock::Enter();
    YGlobalLock::SetStarted(false);
    YGlobalLock::Leave();
    std::atomic<bool> free{false};
    std::thread t([&] { free = YGlobalLock::GetSection().Lock(false); if (free) YGlobalLock::GetSection().Unlock(); });
    t.join();
    EXPECT_TRUE(free.load());
}
}  // namespace exception_test
