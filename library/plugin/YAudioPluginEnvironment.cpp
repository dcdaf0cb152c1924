#include "plugin/YAudioPluginEnvironment.h"

#include <cmath>

YNoteFrequencyTable YNoteFrequencyTable::EqualTemperament()
{
    constexpr double kTwelfth = 1.0 / 12.0;
    YNoteFrequencyTable table;
    for (int32_t n = 0; n < kNoteCount; ++n)
        table.m_Frequencies[n] = kReferenceHz * std::exp2(double(n - kReferenceNote) * kTwelfth);
    return table;
}

const YAudioPluginEnvironment YAudioPluginEnvironment::Default{};
