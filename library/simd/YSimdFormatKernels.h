// Sample format conversion kernels: planar float channels to interleaved 16- and 32-bit PCM
// frames, destination[f C + c] = channel c's sample start + f, channel 0 first in a frame.
// Per sample: the scale (gain 32765 for 16-bit, gain 2^31 for 32-bit) is formed once in float;
// with clip the sample is limited to -1 .. 1 (upper bound first); the product is truncated
// toward zero and saturated to the destination's range. A frame or channel count of 0 or less
// writes nothing.
#pragma once

#include "simd/YSimdKernelTable.h"

#include <cstdint>

namespace YSimdKernelTable
{
// slot 159
using VecFloatToInt16InterleavedFunction = void(int16_t* destination, const float* const* channels,
                                                int32_t frames, int32_t channelCount, bool clip, float gain,
                                                int32_t start);
// slot 160
using VecFloatToInt32InterleavedFunction = void(int32_t* destination, const float* const* channels,
                                                int32_t frames, int32_t channelCount, bool clip, float gain,
                                                int32_t start);

extern YSimdKernelEntry<VecFloatToInt16InterleavedFunction> VecFloatToInt16Interleaved;
extern YSimdKernelEntry<VecFloatToInt32InterleavedFunction> VecFloatToInt32Interleaved;
}  // namespace YSimdKernelTable

namespace YSimdSse2
{
YSimdKernelTable::VecFloatToInt16InterleavedFunction VecFloatToInt16Interleaved;
YSimdKernelTable::VecFloatToInt32InterleavedFunction VecFloatToInt32Interleaved;
}  // namespace YSimdSse2
