#include "core/YBuffer.h"
#include "core/YRecordPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace record_pool_test
{
namespace
{
// Takes records from a fresh pool until one does not follow its predecessor; checks the layout of
// the first block and the link from the second block back to the first.
template <class Pool>
void ExpectSecondBlockAt(int recordsInFirstBlock)
{
    Pool pool;
    const int64_t size = Pool::kRecordSize;
    std::vector<char*> taken;
    for (int i = 0; i < recordsInFirstBlock + 2; ++i) taken.push_back(static_cast<char*>(pool.Allocate()));

    char* firstBlock = taken[0] - 8 * size;  // eight record widths lead every block
    for (int i = 1; i < recordsInFirstBlock; ++i) ASSERT_EQ(taken[i], taken[i - 1] + size) << i;
    EXPECT_LE(taken[recordsInFirstBlock - 1] + size, firstBlock + Pool::kBlockSize);

    char* second = taken[recordsInFirstBlock];  // record number recordsInFirstBlock + 1
    EXPECT_NE(second, taken[recordsInFirstBlock - 1] + size);
    EXPECT_TRUE(second < firstBlock || second >= firstBlock + Pool::kBlockSize);
    char* secondBlock = second - 8 * size;
    EXPECT_EQ(*reinterpret_cast<char**>(secondBlock), firstBlock);
    EXPECT_EQ(taken[recordsInFirstBlock + 1], second + size);
}
}  // namespace

TEST(YRecordPool, RecordSizes)
{
    EXPECT_EQ(YBufferPool().GetRecordSize(), int32_t(sizeof(YBuffer)));
    EXPECT_EQ(YBufferPool::kRecordSize, 24);
    EXPECT_EQ(YBufferPool::kBlockSize, 4096);
    EXPECT_EQ(YNodePool::kRecordSize, 160);
    EXPECT_EQ(YNodePool::kBlockSize, 1048576);
}

TEST(YRecordPool, BufferPoolStartsASecondBlockAtRecord163)
{
    ExpectSecondBlockAt<YBufferPool>(162);
}

TEST(YRecordPool, NodePoolStartsASecondBlockAtRecord6546)
{
    ExpectSecondBlockAt<YNodePool>(6545);
}

TEST(YRecordPool, ReleasedRecordsComeBackLastInFirstOut)
{
    YBufferPool pool;
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    pool.Release(a);
    pool.Release(c);
    EXPECT_EQ(pool.Allocate(), c);
    EXPECT_EQ(pool.Allocate(), a);
    void* fresh = pool.Allocate();  // free list empty again: carving goes on after c
    EXPECT_EQ(fresh, static_cast<char*>(c) + YBufferPool::kRecordSize);
    pool.Release(nullptr);  // ignored
    EXPECT_EQ(pool.Allocate(), static_cast<char*>(fresh) + YBufferPool::kRecordSize);
    (void)b;
}

TEST(YRecordPool, RecordsHoldBuffers)
{
    YBufferPool& pool = YBufferPool::Global();
    EXPECT_EQ(&pool, &YBufferPool::Global());
    YBuffer* buffer = new (pool.Allocate()) YBuffer();
    buffer->Resize(1000);
    std::memset(buffer->GetData(), 0x5A, 1000);
    buffer->~YBuffer();
    pool.Release(buffer);
    EXPECT_EQ(pool.Allocate(), static_cast<void*>(buffer));
    pool.Release(buffer);
}

TEST(YRecordPool, ThreadsNeverShareARecord)
{
    // Each thread stamps its records and checks the stamps before giving them back; a record
    // handed out twice at once shows up as a foreign stamp.
    YNodePool& pool = YNodePool::Global();
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::vector<uint64_t*> held;
            for (int round = 0; round < 200; ++round)
            {
                for (int i = 0; i < 50; ++i)
                {
                    auto* r = static_cast<uint64_t*>(pool.Allocate());
                    for (int w = 0; w < YNodePool::kRecordSize / 8; ++w) r[w] = uint64_t(t) << 32 | uint64_t(i);
                    held.push_back(r);
                }
                for (size_t i = 0; i < held.size(); ++i)
                    for (int w = 0; w < YNodePool::kRecordSize / 8; ++w)
                        if (held[i][w] != (uint64_t(t) << 32 | uint64_t(i))) ++clashes;
                for (uint64_t* r : held) pool.Release(r);
                held.clear();
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(clashes.load(), 0);
}
}  // namespace record_pool_test
