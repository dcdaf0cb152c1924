#include "dsp/YMovingAverage.h"

#include "platform/ipp/IppSignal.h"

#include <algorithm>

YMovingAverage::~YMovingAverage()
{
    index = 0;
    sum = 0.0;
    samples.Free();
}

void YMovingAverage::SetLength(double x)
{
    const int32_t n = x >= 1.0 ? int32_t(x) : 1;
    if (n == samples.count)
        return;
    samples.SetCount(n);
    factor = 1.0 / n;
    Reset();
}

void YMovingAverage::Reset()
{
    index = 0;
    sum = 0.0;
    if (samples.count > 0)
        ippsZero_32f(samples.data, samples.count);
}

void YMovingAverage::Push(const float* source, int32_t count)
{
    const int32_t n = samples.count;
    if (count <= 0 || n <= 0)
        return;
    if (count >= n)
    {
        ippsCopy_32f(source + (count - n), samples.data, n);
        float total = 0.0f;
        ippsSum_32f(samples.data, n, &total, ippAlgHintAccurate);
        sum = total;
        index = 0;
        return;
    }
    float* window = samples.data;
    for (int32_t i = 0; i < count; ++i)
    {
        sum += double(source[i]) - double(window[index]);
        window[index] = source[i];
        if (++index >= n)
            index = 0;
    }
}

void YMovingAverage::Process(const float* source, float* destination, int32_t count)
{
    const int32_t n = samples.count;
    if (count <= 0 || n <= 0)
        return;
    float* window = samples.data;
    for (int32_t i = 0; i < count; ++i)
    {
        const float x = source[i];
        sum += double(x) - double(window[index]);
        window[index] = x;
        if (++index >= n)
            index = 0;
        destination[i] = float(sum);
    }
    ippsMulC_32f_I(float(factor), destination, count);
    ippsThreshold_LT_32f_I(destination, count, 0.0f);
}

void YMovingAverage::FreeBuffer()
{
    samples.Free();
}

void YRingBuffer::SetLength(int32_t n, bool reset)
{
    const int32_t wanted = n > 1 ? n : 1;
    if (wanted == length)
    {
        if (!reset)
            return;
        index = 0;
        Clear();
        return;
    }
    values.SetCount(wanted);
    queue.SetCount(wanted);
    length = wanted;
    index = 0;
    Clear();
}

void YRingBuffer::Clear()
{
    ippsZero_32f(values.GetData(), length);
    queueCount = 1;
    queueHead = 0;
    queue[0] = 0;
    extreme = kEmpty;
}

void YRingBuffer::Free()
{
    queue.Free();
    values.Free();
    length = 0;
    index = 0;
    queueCount = 0;
    queueHead = 0;
    extreme = kEmpty;
}

double FitCubicSegment(double* coefficients, double x0, double y0, double s0, double x1, double y1, double s1)
{
    const double dx = x1 - x0;
    const double d = (3.0 * (y1 - y0) - (2.0 * s0 + s1) * dx) / (dx * dx);
    const double c = (y1 - y0 - (d * dx * dx + s0 * dx)) / (dx * dx * dx);
    coefficients[0] = c;
    coefficients[1] = d - 3.0 * c * x0;
    coefficients[2] = 3.0 * c * x0 * x0 - 2.0 * d * x0 + s0;
    coefficients[3] = d * x0 * x0 + y0 - (c * x0 * x0 + s0) * x0;
    return x0;
}
