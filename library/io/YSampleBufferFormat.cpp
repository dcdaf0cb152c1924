// Conversions between the interleaved sample bytes of audio files and the float channels of a
// sample buffer. Reading divides by the largest positive value of the width (127, 32767,
// 8388607, 2147483647, 2^63); writing multiplies by a value slightly below it (125, 32765,
// 8388605, 2^31, 2^63), so that full scale never wraps.
#include "io/YSampleBuffer.h"

#include "core/YBuffer.h"
#include "core/YException.h"
#include "io/YAudioFileDetail.h"
#include "simd/YSimdArithmeticKernels.h"
#include "simd/YSimdFormatKernels.h"
#include "simd/YSimdLayoutKernels.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using YAudioFileDetail::LimitUnit;

namespace
{
bool IsSupportedWidth(int32_t bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64; }

// Reading scales: the single-precision values nearest to 1/127, 1/32767 and 1/8388607.
const float kFrom8 = float(1.0 / 127.0);
const float kFrom16 = float(1.0 / 32767.0);
const float kFrom24 = float(1.0 / 8388607.0);
constexpr double kFrom32 = 4.656612875245797e-10;  // 1/2147483647
constexpr double kFrom64 = 1.0 / 9223372036854775808.0;

template <class T>
T Load(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <class T>
void Store(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof(T));
}

// v (limited to [-1, 1]) times 2^63, truncated; +1.0 lands one step above the range and
// saturates to the largest value.
int64_t ToInt64(double v)
{
    const double scaled = std::trunc(LimitUnit(v) * 9223372036854775808.0);
    return scaled >= 9223372036854775808.0 ? INT64_MAX : int64_t(scaled);
}
}  // namespace

void YSampleBuffer::FromBytes(const void* bytes, int64_t byteCount, int32_t bits, int32_t channels, bool isFloat)
{
    if (!IsSupportedWidth(bits)) throw YException(YString("Invalid source bitrate."), YException::kGeneral);
    if (channels < 1) throw YException(YString("Invalid channel count."), YException::kInvalidArgument);
    const int32_t width = bits / 8;
    const int64_t frameBytes = int64_t(channels) * width;
    const int64_t frames64 = byteCount > 0 ? byteCount / frameBytes : 0;
    if (frames64 > INT32_MAX)
        throw YException(YString("Invalid sample buffer size."), YException::kInvalidArgument);
    const int32_t frames = int32_t(frames64);
    Allocate(channels, frames);
    if (frames == 0) return;

    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    if (bits == 32 && isFloat && channels == 2)
    {
        // The interleaved floats are aligned to nothing in particular: copy them through a block.
        float block[1024];
        for (int32_t f = 0; f < frames; f += 512)
        {
            const int32_t n = frames - f < 512 ? frames - f : 512;
            std::memcpy(block, in + int64_t(f) * 8, size_t(n) * 8);
            YSimdKernelTable::VecDeinterleave(m_Channels[0] + f, m_Channels[1] + f, block, 2 * n);
        }
        return;
    }

    for (int32_t c = 0; c < channels; ++c)
    {
        float* out = m_Channels[c];
        const uint8_t* p = in + int64_t(c) * width;
        switch (bits)
        {
        case 8:
            for (int32_t f = 0; f < frames; ++f, p += frameBytes) out[f] = float(int32_t(*p) - 127) * kFrom8;
            break;
        case 16:
            for (int32_t f = 0; f < frames; ++f, p += frameBytes) out[f] = float(Load<int16_t>(p)) * kFrom16;
            break;
        case 24:
            for (int32_t f = 0; f < frames; ++f, p += frameBytes)
            {
                const int32_t s = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
                out[f] = float(s) * kFrom24;
            }
            break;
        case 32:
            if (isFloat)
                for (int32_t f = 0; f < frames; ++f, p += frameBytes) out[f] = Load<float>(p);
            else
                for (int32_t f = 0; f < frames; ++f, p += frameBytes) out[f] = float(Load<int32_t>(p) * kFrom32);
            break;
        case 64:
            if (isFloat)
            {
                for (int32_t f = 0; f < frames; ++f, p += frameBytes) out[f] = float(Load<double>(p));
                YSimdKernelTable::VecClamp(out, out, frames, -100.0f, 100.0f);
            }
            else
            {
                for (int32_t f = 0; f < frames; ++f, p += frameBytes) out[f] = float(double(Load<int64_t>(p)) * kFrom64);
            }
            break;
        }
    }
}

YBuffer YSampleBuffer::ToBytes(int32_t bits, bool isFloat) const
{
    if (!IsSupportedWidth(bits))
        throw YException(YString("Conversion target is not a supported audio file format."), YException::kGeneral);
    const int32_t width = bits / 8;
    const int32_t channels = m_ChannelCount;
    const int32_t frames = m_Length;
    const int64_t frameBytes = int64_t(channels) * width;
    const int64_t size = frameBytes * frames;
    // 24-bit blocks carry three zero bytes after the last sample, not counted in the size.
    const size_t room = size_t(size) + 3;
    const size_t allocated = (room + 31) / 32 * 32;
    uint8_t* data = static_cast<uint8_t*>(std::aligned_alloc(32, allocated));
    if (data == nullptr) throw YException(YString("Out of memory."), YException::kGeneral);
    YBuffer block;
    block.m_Data = data;
    block.m_Size = size;
    std::memset(data + size, 0, allocated - size_t(size));
    if (channels <= 0 || frames <= 0) return block;

    const float* const* in = m_Channels.GetData();
    if (bits == 16)
    {
        YSimdKernelTable::VecFloatToInt16Interleaved(reinterpret_cast<int16_t*>(data), in, frames, channels, true, 1.0f, 0);
        return block;
    }
    if (bits == 32 && !isFloat)
    {
        YSimdKernelTable::VecFloatToInt32Interleaved(reinterpret_cast<int32_t*>(data), in, frames, channels, true, 1.0f, 0);
        return block;
    }
    if (bits == 32 && channels == 1)
    {
        std::memcpy(data, in[0], size_t(size));
        return block;
    }
    if (bits == 32 && channels == 2)
    {
        YSimdKernelTable::VecInterleave(reinterpret_cast<float*>(data), in[0], in[1], 2 * frames);
        return block;
    }

    for (int32_t c = 0; c < channels; ++c)
    {
        const float* x = in[c];
        uint8_t* p = data + int64_t(c) * width;
        switch (bits)
        {
        case 8:
            for (int32_t f = 0; f < frames; ++f, p += frameBytes)
                *p = uint8_t(int32_t(float(LimitUnit(x[f])) * 125.0f + 127.0f));
            break;
        case 24:
            for (int32_t f = 0; f < frames; ++f, p += frameBytes)
            {
                const int32_t s = int32_t(LimitUnit(x[f]) * 8388605.0);
                p[0] = uint8_t(s);
                p[1] = uint8_t(s >> 8);
                p[2] = uint8_t(s >> 16);
            }
            break;
        case 32:  // float, more than two channels
            for (int32_t f = 0; f < frames; ++f, p += frameBytes) Store<float>(p, x[f]);
            break;
        case 64:
            if (isFloat)
                for (int32_t f = 0; f < frames; ++f, p += frameBytes) Store<double>(p, double(x[f]));
            else
                for (int32_t f = 0; f < frames; ++f, p += frameBytes) Store<int64_t>(p, ToInt64(x[f]));
            break;
        }
    }
    return block;
}
