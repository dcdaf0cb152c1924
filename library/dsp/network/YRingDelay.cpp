#include "dsp/network/YRingDelay.h"

#include "dsp/YDelayBuffer.h"
#include "platform/ipp/IppSignal.h"

#include <algorithm>

namespace
{
// Lines up to this length are exchanged sample by sample: block copies would be mostly set-up.
constexpr int32_t kPerSampleUpTo = 16;
// The in-place path goes through a stack scratch of this many floats (or of the small piece).
constexpr int32_t kLargePiece = 128;
constexpr int32_t kSmallPiece = 16;

// Copies n values between a ring of length L at index i and a flat block, wrapping at L;
// returns the advanced index.
int32_t CopyFromRing(const float* ring, int32_t L, int32_t i, float* out, int32_t n)
{
    while (n > 0)
    {
        const int32_t run = std::min(n, L - i);
        ippsCopy_32f(ring + i, out, run);
        out += run;
        n -= run;
        i = (i + run) % L;
    }
    return i;
}

int32_t CopyIntoRing(float* ring, int32_t L, int32_t i, const float* in, int32_t n)
{
    // Only the last L values of a longer block survive; skip the rest.
    if (n > L)
    {
        i = int32_t((int64_t(i) + (n - L)) % L);
        in += n - L;
        n = L;
    }
    while (n > 0)
    {
        const int32_t run = std::min(n, L - i);
        ippsCopy_32f(in, ring + i, run);
        in += run;
        n -= run;
        i = (i + run) % L;
    }
    return i;
}
}  // namespace

bool YRingDelay::SetLength(int32_t n)
{
    const int32_t wanted = std::max(n, 1);
    if (wanted == m_Length) return false;
    Unwrap();
    const int32_t old = m_Length;
    if (old < wanted)
    {
        if (m_Samples.GetCount() < wanted) m_Samples.SetCount(wanted);  // new values are zero
        ResampleBuffer(m_Samples.GetData(), old, wanted);
    }
    else
    {
        ResampleBuffer(m_Samples.GetData(), old, wanted);
        if (wanted >= kDelayLineKeepStorageBelow) m_Samples.SetCount(wanted);
    }
    m_Length = wanted;
    m_Read = 0;
    m_Write = 0;
    return true;
}

void YRingDelay::Reserve(int32_t n)
{
    // Unwrapping needs the line plus the values before the write index: twice the line.
    const int32_t room = 2 * std::max(n, 1);
    if (m_Samples.GetCount() < room) m_Samples.SetCount(room);
}

void YRingDelay::Release()
{
    m_Samples.Free();
    m_Length = 0;
    m_Read = 0;
    m_Write = 0;
}

void YRingDelay::Unwrap()
{
    const int32_t L = m_Length, w = m_Write;
    if (w <= 0) return;
    if (m_Samples.GetCount() < L + w) m_Samples.SetCount(L + w);
    float* p = m_Samples.GetData();
    ippsCopy_32f(p, p + L, w);
    ippsMove_32f(p + w, p, L);
    m_Read = (L + m_Read - w) % L;
    m_Write = 0;
}

void YRingDelay::Read(float* destination, int32_t n)
{
    if (n <= 0 || m_Length <= 0) return;
    m_Read = CopyFromRing(m_Samples.GetData(), m_Length, m_Read, destination, n);
}

void YRingDelay::Write(const float* source, int32_t n)
{
    if (n <= 0 || m_Length <= 0) return;
    m_Write = CopyIntoRing(m_Samples.GetData(), m_Length, m_Write, source, n);
}

void YRingDelay::ExchangeBySample(const float* source, float* destination, int32_t n)
{
    float* ring = m_Samples.GetData();
    const int32_t L = m_Length;
    int32_t r = m_Read, w = m_Write;
    for (int32_t i = 0; i < n; ++i)
    {
        const float in = source[i];
        destination[i] = ring[r];
        ring[w] = in;
        if (++r >= L) r = 0;
        if (++w >= L) w = 0;
    }
    m_Read = r;
    m_Write = w;
}

void YRingDelay::Process(const float* source, float* destination, int32_t n)
{
    if (n <= 0) return;
    if (source == destination)
    {
        ProcessInPlace(destination, n);
        return;
    }
    if (m_Length <= 0)
    {
        ippsZero_32f(destination, n);
        return;
    }
    if (m_Length < n && m_Length <= kPerSampleUpTo)
    {
        ExchangeBySample(source, destination, n);
        return;
    }
    // Pieces of at most one line: each reads what is older than all of its own input.
    for (int32_t done = 0; done < n;)
    {
        const int32_t piece = std::min(n - done, m_Length);
        Read(destination + done, piece);
        Write(source + done, piece);
        done += piece;
    }
}

void YRingDelay::ExchangeInPieces(float* buffer, int32_t n, int32_t piece)
{
    float scratch[kLargePiece];
    for (int32_t done = 0; done < n;)
    {
        const int32_t k = std::min(n - done, piece);
        Read(scratch, k);
        Write(buffer + done, k);
        ippsCopy_32f(scratch, buffer + done, k);
        done += k;
    }
}

void YRingDelay::ProcessInPlace(float* buffer, int32_t n)
{
    if (n <= 0) return;
    if (m_Length <= 0)
        ippsZero_32f(buffer, n);
    else if (n >= kLargePiece && m_Length >= kLargePiece)
        ExchangeInPieces(buffer, n, kLargePiece);
    else if (n >= kSmallPiece && m_Length >= kSmallPiece)
        ExchangeInPieces(buffer, n, kSmallPiece);
    else
        ExchangeBySample(buffer, buffer, n);
}
