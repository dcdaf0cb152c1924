#include "core/YScratchPool.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace scratch_pool_test
{
namespace
{
// Every test starts from empty lists, whatever ran before it in this process.
class YScratchPoolTest : public ::testing::Test
{
protected:
    void SetUp() override { YScratchPool::FreeCachedBlocks(); }
    void TearDown() override { YScratchPool::FreeCachedBlocks(); }
};

bool Aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % 32 == 0; }
}  // namespace

TEST_F(YScratchPoolTest, RequestsFallIntoSizeClasses)
{
    struct Case
    {
        int32_t request, capacity, sizeClass;
    } cases[] = {
        {-5, 256, 0},       {0, 256, 0},        {1, 256, 0},        {2, 256, 0},        {3, 256, 0},
        {256, 256, 0},      {257, 1024, 1},     {513, 1024, 1},     {1024, 1024, 1},    {1025, 4096, 2},
        {4096, 4096, 2},    {4097, 16384, 3},   {16384, 16384, 3},  {16385, 65536, 4},  {65536, 65536, 4},
        {65537, 65537, -1}, {100000, 100000, -1},
    };
    for (const Case& c : cases)
    {
        YScratchBlock* block = YScratchPool::Acquire(c.request);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->m_Capacity, c.capacity) << c.request;
        EXPECT_EQ(block->m_Class, c.sizeClass) << c.request;
        EXPECT_TRUE(Aligned(block->m_Data)) << c.request;
        std::memset(block->m_Data, 0xA5, size_t(block->m_Capacity));  // the whole block is usable
        EXPECT_EQ(block->m_Previous, nullptr);
        EXPECT_EQ(block->m_Next, nullptr);
        YScratchPool::Release(block);
        EXPECT_EQ(block, nullptr);  // the holder is emptied
        YScratchPool::FreeCachedBlocks();
    }
}

TEST_F(YScratchPoolTest, TheBlockReleasedLastIsTakenFirst)
{
    YScratchBlock* a = YScratchPool::Acquire(3000);
    YScratchBlock* b = YScratchPool::Acquire(4096);
    YScratchBlock* keepA = a;
    YScratchBlock* keepB = b;
    EXPECT_NE(a, b);
    YScratchPool::Release(a);
    YScratchPool::Release(b);
    EXPECT_EQ(YScratchPool::GetFreeCount(2), 2);
    EXPECT_EQ(YScratchPool::GetFreeCount(1), 0);

    YScratchBlock* first = YScratchPool::Acquire(2000);  // any request of class 2
    YScratchBlock* second = YScratchPool::Acquire(4096);
    EXPECT_EQ(first, keepB);
    EXPECT_EQ(second, keepA);
    EXPECT_EQ(YScratchPool::GetFreeCount(2), 0);
    YScratchPool::Release(first);
    YScratchPool::Release(second);

    YScratchBlock* empty = nullptr;
    YScratchPool::Release(empty);  // ignored
    EXPECT_EQ(YScratchPool::GetFreeCount(2), 2);
}

TEST_F(YScratchPoolTest, BigBlocksGrowInPlaceOfANewOne)
{
    YScratchBlock* big = YScratchPool::Acquire(100000);
    YScratchBlock* record = big;
    YScratchPool::Release(big);
    big = YScratchPool::Acquire(200000);
    EXPECT_EQ(big, record);
    EXPECT_EQ(big->m_Capacity, 200000);
    EXPECT_EQ(big->m_Class, -1);
    EXPECT_TRUE(Aligned(big->m_Data));
    std::memset(big->m_Data, 1, 200000);
    YScratchPool::Release(big);

    YScratchBlock* small = YScratchPool::Acquire(50000);  // a class-4 block, not the big one
    EXPECT_EQ(small->m_Class, 4);
    EXPECT_EQ(small->m_Capacity, 65536);
    EXPECT_EQ(YScratchPool::GetFreeCount(-1), 1);
    YScratchPool::Release(small);
}

TEST_F(YScratchPoolTest, BigBlockChoice)
{
    YScratchBlock* a = YScratchPool::Acquire(300000);
    YScratchBlock* b = YScratchPool::Acquire(150000);
    YScratchBlock* c = YScratchPool::Acquire(500000);
    YScratchBlock* const ra = a;
    YScratchBlock* const rb = b;
    YScratchBlock* const rc = c;
    // List from the head: b (150000), a (300000), c (500000).
    YScratchPool::Release(c);
    YScratchPool::Release(a);
    YScratchPool::Release(b);

    YScratchBlock* fits = YScratchPool::Acquire(200000);  // the first from the head that suffices
    EXPECT_EQ(fits, ra);
    EXPECT_EQ(fits->m_Capacity, 300000);
    YScratchBlock* head = YScratchPool::Acquire(70000);  // the head suffices
    EXPECT_EQ(head, rb);
    YScratchPool::Release(head);

    YScratchBlock* grown = YScratchPool::Acquire(600000);  // none suffices: the biggest grows
    EXPECT_EQ(grown, rc);
    EXPECT_EQ(grown->m_Capacity, 600000);
    EXPECT_EQ(YScratchPool::GetFreeCount(-1), 1);  // b is left

    YScratchPool::Release(fits);
    YScratchPool::Release(grown);
    EXPECT_EQ(YScratchPool::GetFreeCount(-1), 3);
}

TEST_F(YScratchPoolTest, HolderGivesTheBlockBackAtScopeEnd)
{
    YScratchBlock* held = nullptr;
    {
        YScratchHolder holder(5000);
        held = holder.GetBlock();
        EXPECT_EQ(held->m_Capacity, 16384);
        EXPECT_TRUE(Aligned(holder.Get<float>()));
        EXPECT_EQ(YScratchPool::GetFreeCount(3), 0);
    }
    EXPECT_EQ(YScratchPool::GetFreeCount(3), 1);
    YScratchHolder again(10000);
    EXPECT_EQ(again.GetBlock(), held);
}

TEST_F(YScratchPoolTest, FreeCachedBlocksEmptiesEveryList)
{
    std::vector<YScratchBlock*> blocks;
    for (int32_t bytes : {10, 1000, 4000, 16000, 60000, 70000, 80000}) blocks.push_back(YScratchPool::Acquire(bytes));
    for (YScratchBlock*& b : blocks) YScratchPool::Release(b);
    for (int32_t c = 0; c < 5; ++c) EXPECT_EQ(YScratchPool::GetFreeCount(c), 1) << c;
    EXPECT_EQ(YScratchPool::GetFreeCount(-1), 2);

    YScratchBlock* out = YScratchPool::Acquire(100);  // handed out while the lists are freed
    YScratchPool::FreeCachedBlocks();
    for (int32_t c = -1; c < 5; ++c) EXPECT_EQ(YScratchPool::GetFreeCount(c), 0) << c;
    std::memset(out->m_Data, 0, 256);
    YScratchPool::Release(out);
    EXPECT_EQ(YScratchPool::GetFreeCount(0), 1);
}

TEST_F(YScratchPoolTest, ThreadsNeverShareABlock)
{
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const int32_t sizes[] = {100, 1000, 3000, 70000};
            for (int round = 0; round < 300; ++round)
            {
                YScratchBlock* held[8];
                for (int i = 0; i < 8; ++i)
                {
                    held[i] = YScratchPool::Acquire(sizes[(i + t) % 4]);
                    std::memset(held[i]->m_Data, t * 8 + i, 64);
                }
                for (int i = 0; i < 8; ++i)
                    for (int j = 0; j < 64; ++j)
                        if (held[i]->GetData<uint8_t>()[j] != uint8_t(t * 8 + i)) ++clashes;
                for (int i = 0; i < 8; ++i) YScratchPool::Release(held[i]);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(clashes.load(), 0);
}

namespace
{
// Bytes the C heap has handed out and not taken back, mapped chunks included.
size_t HeapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizedHeap = true;
#else
constexpr bool kSanitizedHeap = false;
#endif
#else
constexpr bool kSanitizedHeap = false;
#endif
}  // namespace

TEST(YScratchPoolLifetime, SetUpAtLoadAndTornDownAtUnload)
{
    void* module = dlopen(PathFromEnvironment("SIRELO_SCRATCH_MODULE").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto loadTimeFreeCount = reinterpret_cast<int32_t (*)()>(dlsym(module, "ScratchModuleLoadTimeFreeCount"));
    auto freeCount = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(module, "ScratchModuleFreeCount"));
    auto fill = reinterpret_cast<void (*)(int32_t, int32_t)>(dlsym(module, "ScratchModuleFill"));
    ASSERT_TRUE(loadTimeFreeCount && freeCount && fill);

    // A static initialiser that ran before the pool's own found it built, and its block is still
    // listed: building the pool later did not wipe the list.
    EXPECT_EQ(loadTimeFreeCount(), 1);
    EXPECT_EQ(freeCount(1), 1);
    EXPECT_EQ(freeCount(0), 0);

    const int32_t perClass = 16;
    const int32_t big = 48 << 20;
    fill(perClass, big);
    for (int32_t c = 0; c < YScratchPool::kClassCount; ++c) EXPECT_EQ(freeCount(c), perClass) << c;
    EXPECT_EQ(freeCount(-1), 1);
    // The module's pool is its own: this process's pool saw none of it.
    EXPECT_EQ(YScratchPool::GetFreeCount(-1), 0);

    // Unloading frees every listed block. (Under the address sanitizer the heap counters say
    // nothing; there the leak checker at exit finds blocks that unloading lost.)
    const size_t before = HeapInUse();
    EXPECT_EQ(dlclose(module), 0);
    const size_t after = HeapInUse();
    if (!kSanitizedHeap)
    {
        size_t listed = size_t(big);
        for (int32_t c = 0; c < YScratchPool::kClassCount; ++c) listed += size_t(perClass) * YScratchPool::ClassSize(c);
        EXPECT_GE(before - after, listed);
    }
}
}  // namespace scratch_pool_test
