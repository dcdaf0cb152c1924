// Running means over the last n samples (RMS detectors, loudness and transient measures), the
// window store of a running extremum, and the cubic through two points with given end slopes.
#pragma once

#include "dsp/YDspStorage.h"

#include <cstdint>

class YMovingAverage
{
public:
    YMovingAverage() = default;
    ~YMovingAverage();
    YMovingAverage(const YMovingAverage&) = delete;
    YMovingAverage& operator=(const YMovingAverage&) = delete;

    // Window of max(1, int(x)) samples. An unchanged length keeps the running state; any other
    // length clears it. Set-up only (may allocate).
    void SetLength(double x);
    void Reset();
    // Feeds samples without output; a block at least as long as the window replaces it and
    // recomputes the sum, which sheds the rounding the running sum gathered.
    void Push(const float* source, int32_t count);
    // Feeds samples and writes the running mean after each, never below 0.
    void Process(const float* source, float* destination, int32_t count);
    void FreeBuffer();

    int32_t GetLength() const { return samples.count; }
    double GetMean() const { return sum * factor; }

    int32_t index = 0;
    double sum = 0.0;
    double factor = 1.0;
    YAlignedFloatArray samples;
};

// The window store of a running extremum: its values, a queue of candidate positions and the
// current extreme. The update loop belongs to the level detector that uses it.
class YRingBuffer
{
public:
    static constexpr float kEmpty = -3.4e38f;

    YRingBuffer() = default;
    ~YRingBuffer() { Free(); }
    YRingBuffer(const YRingBuffer&) = delete;
    YRingBuffer& operator=(const YRingBuffer&) = delete;

    // Length max(1, n). With the same length nothing happens unless reset is set, which clears
    // the contents; another length resizes and clears. Set-up only.
    void SetLength(int32_t n, bool reset);
    void Free();

    int32_t length = 0;
    int32_t index = 0;
    YAlignedBuffer values;
    float extreme = kEmpty;
    int32_t queueCount = 0;
    int32_t queueHead = 0;
    YAlignedIntBuffer queue;

private:
    void Clear();
};

// The cubic c3 x^3 + c2 x^2 + c1 x + c0 (in absolute x, written c3 first) through (x0, y0) with
// slope s0 and (x1, y1) with slope s1. Returns x0.
double FitCubicSegment(double* coefficients, double x0, double y0, double s0, double x1, double y1, double s1);
