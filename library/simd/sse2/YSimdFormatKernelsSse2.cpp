// SSE2-level builds of the sample format conversions. Vector and single-sample paths use the
// same instructions, so every position of a block converts alike.
#include "simd/YSimdFormatKernels.h"

#include <emmintrin.h>

namespace YSimdSse2
{
namespace
{
// The float product v s (clipped first when asked), four at a time.
inline __m128 Scaled(__m128 v, __m128 scale, bool clip)
{
    if (clip)
        v = _mm_max_ps(_mm_min_ps(v, _mm_set1_ps(1.0f)), _mm_set1_ps(-1.0f));
    return _mm_mul_ps(v, scale);
}

// Truncation toward zero saturated to 16 bits: limiting the float first keeps products beyond
// the 32-bit range from turning into the conversion's "indefinite" value.
inline __m128i To16(__m128 p)
{
    p = _mm_max_ps(_mm_min_ps(p, _mm_set1_ps(32767.0f)), _mm_set1_ps(-32768.0f));
    return _mm_cvttps_epi32(p);
}

// Truncation toward zero saturated to 32 bits: products of 2^31 or more convert to the
// indefinite value 0x80000000, which the mask turns into 0x7FFFFFFF.
inline __m128i To32(__m128 p)
{
    __m128i over = _mm_castps_si128(_mm_cmpge_ps(p, _mm_set1_ps(2147483648.0f)));
    return _mm_xor_si128(_mm_cvttps_epi32(p), over);
}

inline int16_t One16(float v, __m128 scale, bool clip)
{
    return int16_t(_mm_cvtsi128_si32(To16(Scaled(_mm_set_ss(v), scale, clip))));
}

inline int32_t One32(float v, __m128 scale, bool clip)
{
    return _mm_cvtsi128_si32(To32(Scaled(_mm_set_ss(v), scale, clip)));
}
}  // namespace

void VecFloatToInt16Interleaved(int16_t* destination, const float* const* channels, int32_t frames,
                                int32_t channelCount, bool clip, float gain, int32_t start)
{
    if (frames <= 0 || channelCount <= 0)
        return;
    const __m128 scale = _mm_set1_ps(gain * 32765.0f);
    int32_t f = 0;
    if (channelCount == 1)
    {
        const float* x = channels[0] + start;
        for (; f + 8 <= frames; f += 8)
        {
            __m128i a = To16(Scaled(_mm_loadu_ps(x + f), scale, clip));
            __m128i b = To16(Scaled(_mm_loadu_ps(x + f + 4), scale, clip));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + f), _mm_packs_epi32(a, b));
        }
        for (; f < frames; ++f)
            destination[f] = One16(x[f], scale, clip);
    }
    else if (channelCount == 2)
    {
        const float* l = channels[0] + start;
        const float* r = channels[1] + start;
        for (; f + 4 <= frames; f += 4)
        {
            __m128i a = To16(Scaled(_mm_loadu_ps(l + f), scale, clip));
            __m128i b = To16(Scaled(_mm_loadu_ps(r + f), scale, clip));
            __m128i packed = _mm_packs_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 2 * f), packed);
        }
        for (; f < frames; ++f)
        {
            destination[2 * f] = One16(l[f], scale, clip);
            destination[2 * f + 1] = One16(r[f], scale, clip);
        }
    }
    else
    {
        int16_t* out = destination;
        for (; f < frames; ++f)
            for (int32_t c = 0; c < channelCount; ++c)
                *out++ = One16(channels[c][start + f], scale, clip);
    }
}

void VecFloatToInt32Interleaved(int32_t* destination, const float* const* channels, int32_t frames,
                                int32_t channelCount, bool clip, float gain, int32_t start)
{
    if (frames <= 0 || channelCount <= 0)
        return;
    const __m128 scale = _mm_set1_ps(gain * 2147483648.0f);
    int32_t f = 0;
    if (channelCount == 1)
    {
        const float* x = channels[0] + start;
        for (; f + 8 <= frames; f += 8)
        {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + f), To32(Scaled(_mm_loadu_ps(x + f), scale, clip)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + f + 4),
                             To32(Scaled(_mm_loadu_ps(x + f + 4), scale, clip)));
        }
        for (; f < frames; ++f)
            destination[f] = One32(x[f], scale, clip);
    }
    else if (channelCount == 2)
    {
        const float* l = channels[0] + start;
        const float* r = channels[1] + start;
        for (; f + 4 <= frames; f += 4)
        {
            __m128i a = To32(Scaled(_mm_loadu_ps(l + f), scale, clip));
            __m128i b = To32(Scaled(_mm_loadu_ps(r + f), scale, clip));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 2 * f), _mm_unpacklo_epi32(a, b));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 2 * f + 4), _mm_unpackhi_epi32(a, b));
        }
        for (; f < frames; ++f)
        {
            destination[2 * f] = One32(l[f], scale, clip);
            destination[2 * f + 1] = One32(r[f], scale, clip);
        }
    }
    else
    {
        int32_t* out = destination;
        for (; f < frames; ++f)
            for (int32_t c = 0; c < channelCount; ++c)
                *out++ = One32(channels[c][start + f], scale, clip);
    }
}
}  // namespace YSimdSse2
