#include "dsp/YSampleQueue.h"

#include "platform/ipp/IppSignal.h"

void YSampleQueue::Grow(int32_t needed)
{
    const int32_t wanted = DspCapacityFor(needed, 0);
    if (wanted <= ring)
        return;
    if (storage.GetCount() < wanted)
        storage.SetCount(wanted);
    ring = wanted;
}

void YSampleQueue::Reserve(int32_t n)
{
    if (n <= ring)
        return;
    Compact();
    Grow(n);
}

template <class Writer>
void YSampleQueue::PushWith(int32_t n, Writer write)
{
    if (n <= 0)
        return;
    if (wrapped)
    {
        const int32_t at = (read + count) % ring;
        if (read - at >= n)
        {
            write(at, 0, n);
            count += n;
            return;
        }
        Compact();
    }
    const int32_t end = read + count;
    const int32_t fit = ring - end > 0 ? ring - end : 0;
    const int32_t first = fit < n ? fit : n;
    if (first > 0)
        write(end, 0, first);
    const int32_t rest = n - first;
    if (rest > 0)
    {
        if (read >= rest && count + first > 0)
        {
            write(0, first, rest);
            wrapped = true;
        }
        else
        {
            Grow(read + count + n);
            write(end + first, first, rest);
        }
    }
    count += n;
}

void YSampleQueue::Push(const float* source, int32_t n)
{
    PushWith(n, [&](int32_t at, int32_t from, int32_t k) { ippsCopy_32f(source + from, storage.GetData() + at, k); });
}

void YSampleQueue::PushValue(float value, int32_t n)
{
    PushWith(n, [&](int32_t at, int32_t, int32_t k) { ippsSet_32f(value, storage.GetData() + at, k); });
}

void YSampleQueue::Pop(float* destination, int32_t n)
{
    if (n <= 0)
        return;
    if (n > count)
        n = count;
    if (wrapped && n >= ring - read)
    {
        const int32_t first = ring - read;
        ippsCopy_32f(storage.GetData() + read, destination, first);
        ippsCopy_32f(storage.GetData(), destination + first, n - first);
        read = n - first;
        wrapped = false;
    }
    else
    {
        ippsCopy_32f(storage.GetData() + read, destination, n);
        read += n;
    }
    count -= n;
    if (count == 0 || read >= ring)
    {
        read = 0;
        wrapped = false;
    }
}

void YSampleQueue::Compact()
{
    if (read <= 0)
        return;
    if (wrapped)
    {
        // Lay the part at the start behind the part at the end, then move both down.
        const int32_t first = ring - read, second = count - first;
        const int32_t oldRing = ring;
        Grow(read + count);
        ippsMove_32f(storage.GetData(), storage.GetData() + oldRing, second);
        wrapped = false;
    }
    ippsMove_32f(storage.GetData() + read, storage.GetData(), count);
    read = 0;
}

void YSampleQueue::Clear()
{
    read = 0;
    count = 0;
    wrapped = false;
}

void YSampleQueue::Free()
{
    storage.Free();
    ring = 0;
    Clear();
}
