// Test signals for the pitch library: sums of harmonics, generated in the test.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

// amplitude * sum over h of weights[h] * sin(2 pi f (h + 1) t + 0.3 h).
inline std::vector<float> HarmonicTone(double f, double fs, int n, const std::vector<double>& weights,
    double amplitude = 0.3)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        double s = 0.0;
        for (size_t h = 0; h < weights.size(); ++h)
            s += weights[h] * std::sin(2.0 * std::numbers::pi * f * double(h + 1) * i / fs + 0.3 * double(h));
        v[size_t(i)] = float(amplitude * s);
    }
    return v;
}

inline double Cents(double measured, double expected)
{
    return 1200.0 * std::log2(measured / expected);
}
