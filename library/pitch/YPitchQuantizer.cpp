#include "pitch/YPitchQuantizer.h"

#include "core/YRounding.h"

#include <algorithm>
#include <cmath>

YPitchQuantizer::YPitchQuantizer()
{
    std::fill(noteEnabled, noteEnabled + 12, uint8_t(1));
}

void YPitchQuantizer::UpdateRates()
{
    const double s = 1.0 - speed;
    const double d = 1.0 - depth;
    attackRate = 1.0 / (s * s * s * s * rateScale + 1.0);
    glideTime = d * d * d * d * rateScale;
}

int YPitchQuantizer::FindNearestNote(double x) const
{
    if (!(x == x))
        return -1;
    // Round half to even, whatever rounding mode the host left the thread in.
    const double rounded = YRoundHalfEven(x);
    if (rounded < 0.0)
        return -1;
    if (rounded > 2147483647.0 - 12.0)
        return -1;
    const int r = int(rounded);
    auto enabled = [this](int note) { return noteEnabled[((note % 12) + 12) % 12] != 0; };
    if (enabled(r))
        return r;
    // Search outwards, first on the side of r where x lies (below when x sits exactly on r).
    const int d = (x <= rounded) ? -1 : 1;
    for (int k = 1; k <= 6; ++k)
    {
        if (enabled(r + k * d))
            return r + k * d;
        if (k < 6 && enabled(r - k * d))
            return r - k * d;
    }
    return -1;
}

void YPitchQuantizer::Process(double x, double steps)
{
    inputNote = x;
    const int b = FindNearestNote(x);
    if (b < 0)
    {
        outputNote = x;
        targetNote = -1;
        return;
    }
    if (b != targetNote)
    {
        progress = 0.0;
        deviation = 0.0;
    }
    targetNote = b;
    const double diff = x - b;
    const double e = (std::fabs(glideTime / steps) >= 1e-10) ? std::exp(-steps / glideTime) : 0.0;
    deviation = (deviation - diff) * e + diff;
    outputNote = x - deviation * progress;
    progress = std::min(progress + steps * attackRate, 1.0);
}
