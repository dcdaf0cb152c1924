// Powers of two of the framework: FFT sizes, block sizes and the capacities of growable arrays.
#pragma once

#include <bit>
#include <cstdint>

// The smallest power of two at or above n; 1 for n <= 1. n must not exceed 2^30.
inline int32_t YNextPowerOfTwo(int32_t n)
{
    return n <= 1 ? 1 : int32_t(std::bit_ceil(uint32_t(n)));
}

// The capacity that holds exactly n elements: n itself below 3, else the next power of two, so
// that a buffer resized to nearby counts keeps its block.
inline int32_t YPowerOfTwoCapacity(int32_t n)
{
    return n < 3 ? n : YNextPowerOfTwo(n);
}
