// The window table of a frame processor: N float weights of one of nine window types with
// their sum and sum of squares, which frame processors use to normalise overlap-add output.
// The table itself is not normalised.
#pragma once

#include "dsp/YAlignedArrayT.h"

#include <cstdint>

class YSignalWindow
{
public:
    enum Type : int32_t
    {
        kRectangular = 0,
        kHamming = 1,   // 0.53836 - 0.46164 cos
        kHann = 2,
        kBlackman = 3,  // standard form, alpha 0.16
        kSine = 4,
        kSinc = 5,      // sin(x)/x over x from -1 to 1
        kBartlett = 6,  // triangle, zero at both ends
        kGaussian = 7,  // exp(-u^2/2), u from -2.5 to 2.5
        kKaiser = 8,    // beta from kaiserAttenuation
    };

    YSignalWindow() = default;
    YSignalWindow(const YSignalWindow&) = delete;
    YSignalWindow& operator=(const YSignalWindow&) = delete;

    // Regenerates the table with Create only when the type or the size differs from the stored
    // ones (the complement flag and the attenuation are not compared), or when the stored type
    // is one that Create refused.
    void Set(int32_t newSize, int32_t newType, bool complement);
    // Generates `newSize` weights of `newType`. With `complement`, weight[i] = 1 - weight[i + N/2]
    // for i < N/2, so that Hann weights half a frame apart sum to exactly 1. Throws YException
    // "Unknown signal window type." for a type outside 0..8, after the table has been sized and
    // type and size stored. Sizes below 1 leave the table empty with sum 0.
    void Create(int32_t newSize, int32_t newType, bool complement);
    // The same, keeping the table's storage while it has room for the size (no allocation then).
    void CreateKeepingStorage(int32_t newSize, int32_t newType, bool complement);

    // The weights, 32-byte aligned; capacity equals the count below 3, else the next power of two.
    float* GetTable() { return m_Table.GetData(); }
    const float* GetTable() const { return m_Table.GetData(); }
    int32_t GetCount() const { return m_Table.GetCount(); }
    int32_t GetCapacity() const { return m_Table.GetCapacity(); }

    int32_t type = kHann;
    int32_t size = 0;
    float sum = 0.0f;
    float sumOfSquares = 0.0f;
    double kaiserAttenuation = 170.0;  // stop-band attenuation in dB of the Kaiser window

private:
    // The weights of a table already sized for newSize.
    void Fill(int32_t newSize, int32_t newType, bool complement);
    YAlignedArrayT<float> m_Table;
};

// Zeroth-order modified Bessel function of the first kind, by its power series.
double BesselI0(double x);
