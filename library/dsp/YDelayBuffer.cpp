#include "dsp/YDelayBuffer.h"

#include "platform/ipp/IppSignal.h"

#include <cstring>

namespace
{
float Interpolated(const float* p, int32_t i, int32_t m, int32_t n)
{
    const double x = double(i) * double(m - 1) / double(n - 1);
    const int32_t k = int32_t(x);
    const double t = x - double(k);
    if (k + 1 >= m)
        return p[m - 1];
    return float(double(p[k]) + (double(p[k + 1]) - double(p[k])) * t);
}
}  // namespace

void ResampleBuffer(float* p, int32_t m, int32_t n)
{
    if (n < 2 || m == n || m <= 0)
        return;
    if (m == 1)
    {
        for (int32_t i = 1; i < n; ++i)
            p[i] = p[0];
        return;
    }
    if (m > n)
    {
        // Squeeze: ascending, so every read is at or ahead of the writes.
        for (int32_t i = 1; i <= n - 2; ++i)
            p[i] = Interpolated(p, i, m, n);
        p[n - 1] = p[m - 1];
        return;
    }
    // Stretch: descending, so every read is at or behind the writes.
    p[n - 1] = p[m - 1];
    for (int32_t i = n - 2; i >= 1; --i)
        p[i] = Interpolated(p, i, m, n);
}

void ResizeCurve1024(float* source, int32_t count, float* destination)
{
    if (count <= 0)
        return;
    if (source == destination)
    {
        ResampleBuffer(source, count, kCurveTablePoints);
        return;
    }
    if (count >= kCurveTablePoints)
    {
        ResampleBuffer(source, count, kCurveTablePoints);
        std::memcpy(destination, source, sizeof(float) * size_t(kCurveTablePoints));
        return;
    }
    std::memcpy(destination, source, sizeof(float) * size_t(count));
    ResampleBuffer(destination, count, kCurveTablePoints);
}

YDelayBuffer::YDelayBuffer()
{
    samples.SetCount(1);
}

YDelayBuffer::~YDelayBuffer() = default;

void YDelayBuffer::Linearize()
{
    if (position <= 0)
        return;
    if (samples.GetCount() < length + position)
        samples.SetCount(length + position);
    float* p = samples.GetData();
    ippsCopy_32f(p, p + length, position);
    ippsMove_32f(p + position, p, length);
    position = 0;
}

bool YDelayBuffer::SetLength(int32_t n)
{
    requestedLength = n;
    const int32_t wanted = n > 1 ? n : 1;
    if (wanted == length)
        return false;
    Linearize();
    if (length < wanted)
    {
        if (samples.GetCount() < wanted)
            samples.SetCount(wanted);  // new samples are zero
        ResampleBuffer(samples.GetData(), length, wanted);
    }
    else
    {
        ResampleBuffer(samples.GetData(), length, wanted);
        // Only very long lines give storage back.
        if (wanted >= kDelayLineKeepStorageBelow)
            samples.SetCount(wanted);
    }
    length = wanted;
    return true;
}

void YDelayBuffer::Reserve(int32_t n)
{
    // A change of length first puts the ring in order, which needs room for the line and the
    // samples before its position: twice the line.
    const int32_t room = 2 * (n > 1 ? n : 1);
    if (samples.GetCount() < room)
        samples.SetCount(room);
}

void YDelayBuffer::Clear()
{
    if (samples.GetCount() > 0)
        ippsZero_32f(samples.GetData(), samples.GetCount());
    position = 0;
}

void YDelayBuffer::Swap(const float* source, float* destination, int32_t count)
{
    float* ring = samples.GetData();
    int32_t p = position;
    for (int32_t i = 0; i < count; ++i)
    {
        const float in = source[i];
        destination[i] = ring[p];
        ring[p] = in;
        if (++p >= length)
            p = 0;
    }
    position = p;
}

void YDelayBuffer::Process(const float* source, float* destination, int32_t count)
{
    if (count <= 0)
        return;
    if (requestedLength <= 0)
    {
        if (source != destination)
            ippsCopy_32f(source, destination, count);
        return;
    }
    if (source == destination)
    {
        ProcessInPlace(destination, count);
        return;
    }
    const int32_t L = length;
    if (count > L && L <= 15)
    {
        Swap(source, destination, count);
        return;
    }
    float* ring = samples.GetData();
    for (int32_t done = 0; done < count;)
    {
        const int32_t n = count - done < L ? count - done : L;
        const int32_t first = L - position < n ? L - position : n;
        // Out: the n oldest samples; in: the n new ones in their places.
        ippsCopy_32f(ring + position, destination + done, first);
        if (n > first)
            ippsCopy_32f(ring, destination + done + first, n - first);
        ippsCopy_32f(source + done, ring + position, first);
        if (n > first)
            ippsCopy_32f(source + done + first, ring, n - first);
        position = (position + n) % L;
        done += n;
    }
}

void YDelayBuffer::ChunkInPlace(float* buffer, int32_t count, int32_t chunk)
{
    float scratch[128];
    const int32_t L = length;
    float* ring = samples.GetData();
    for (int32_t done = 0; done < count;)
    {
        const int32_t n = count - done < chunk ? count - done : chunk;
        const int32_t first = L - position < n ? L - position : n;
        ippsCopy_32f(ring + position, scratch, first);
        if (n > first)
            ippsCopy_32f(ring, scratch + first, n - first);
        ippsCopy_32f(buffer + done, ring + position, first);
        if (n > first)
            ippsCopy_32f(buffer + done + first, ring, n - first);
        ippsCopy_32f(scratch, buffer + done, n);
        position = (position + n) % L;
        done += n;
    }
}

void YDelayBuffer::ProcessInPlace(float* buffer, int32_t count)
{
    if (count <= 0 || requestedLength <= 0)
        return;
    if (count >= 128 && length >= 128)
        ChunkInPlace(buffer, count, 128);
    else if (count >= 16 && length >= 16)
        ChunkInPlace(buffer, count, 16);
    else
        Swap(buffer, buffer, count);
}
