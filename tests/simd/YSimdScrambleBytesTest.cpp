#include "simd/YSimdScrambleBytes.h"

#include "SimdTestBuilds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace simd_scramble_bytes_test
{
namespace
{
using Bytes = std::vector<uint8_t>;

Bytes Sample(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(i * 37 + (i >> 3));
    return b;
}

// byte ^= key; key = ((key + addend) mod 256) ^ mask.
Bytes Reference(Bytes data, uint8_t& key)
{
    for (auto& byte : data)
    {
        byte ^= key;
        key = uint8_t(((key + kScrambleKeyAddend) & 0xFF) ^ kScrambleKeyMask);
    }
    return data;
}
}  // namespace

TEST(YSimdScrambleBytes, MatchesTheKeySchedule)
{
    for (const auto& b : RunnableBuilds(YSimdKernelTable::ScrambleBytes))
    {
        for (uint8_t start : {0x00, 0x5A, 0xFF})
        {
            for (size_t n : {1u, 2u, 15u, 16u, 17u, 1000u})
            {
                uint8_t wantKey = start, key = start;
                const Bytes want = Reference(Sample(n), wantKey);
                Bytes data = Sample(n);
                b.function(data.data(), int32_t(n), &key);
                EXPECT_EQ(data, want) << b.name << " n=" << n;
                EXPECT_EQ(key, wantKey) << b.name << " n=" << n;
            }
        }
    }
}

TEST(YSimdScrambleBytes, PiecesWithTheKeyPassedOnEqualOneCall)
{
    const Bytes input = Sample(1000);
    Bytes whole = input;
    uint8_t wholeKey = 0x21;
    YSimdKernelTable::ScrambleBytes(whole.data(), 1000, &wholeKey);

    Bytes pieces = input;
    uint8_t key = 0x21;
    YSimdKernelTable::ScrambleBytes(pieces.data(), 1, &key);
    YSimdKernelTable::ScrambleBytes(pieces.data() + 1, 7, &key);
    YSimdKernelTable::ScrambleBytes(pieces.data() + 8, 992, &key);
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(key, wholeKey);
    EXPECT_NE(whole, input);
}

TEST(YSimdScrambleBytes, ScramblingTwiceFromTheSameKeyRestoresTheData)
{
    const Bytes input = Sample(777);
    Bytes data = input;
    uint8_t key = 0x9C;
    YSimdKernelTable::ScrambleBytes(data.data(), 777, &key);
    key = 0x9C;
    YSimdKernelTable::ScrambleBytes(data.data(), 777, &key);
    EXPECT_EQ(data, input);
}

TEST(YSimdScrambleBytes, EmptyOrNegativeLengthsTouchNothing)
{
    Bytes data = Sample(4);
    uint8_t key = 0x33;
    YSimdKernelTable::ScrambleBytes(data.data(), 0, &key);
    YSimdKernelTable::ScrambleBytes(data.data(), -5, &key);
    EXPECT_EQ(data, Sample(4));
    EXPECT_EQ(key, 0x33);
}

TEST(YSimdScrambleBytes, KeyStreamVisitsManyValues)
{
    // Scrambling zeros exposes the key stream; a short cycle would hide little.
    Bytes zeros(256, 0);
    uint8_t key = 0;
    YSimdKernelTable::ScrambleBytes(zeros.data(), 256, &key);
    std::vector<bool> seen(256, false);
    for (uint8_t k : zeros)
        seen[k] = true;
    EXPECT_GE(std::count(seen.begin(), seen.end(), true), 64);
}
}  // namespace simd_scramble_bytes_test
