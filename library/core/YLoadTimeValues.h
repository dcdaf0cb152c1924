// Process-wide constants that many subsystems read: the ends of the logarithmic frequency axis
// and the band colours. They are constant-initialised, so they hold their values before any
// static initialiser of the library runs.
#pragma once

#include "core/YColor.h"

// log10(20) and log10(20000): frequency graphs span 20 Hz to 20 kHz on a log10 axis.
inline constexpr double g_YLogFrequencyMin = 1.3010299956639813;
inline constexpr double g_YLogFrequencyMax = 4.301029995663981;

namespace YLoadTimeDetail
{
constexpr YColor BandColor(uint8_t hue, uint8_t saturation, uint8_t value)
{
    YColor color(255, 255, 255, 255);
    color.FromHSV(hue, saturation, value);
    return color;
}
}  // namespace YLoadTimeDetail

// The colours of equaliser bands by band index: hues stepping down by 32, alternately bright and
// dark, all opaque.
inline constexpr int32_t kYBandColorCount = 10;
inline constexpr YColor g_YBandColors[kYBandColorCount] = {
    YLoadTimeDetail::BandColor(192, 255, 120), YLoadTimeDetail::BandColor(160, 255, 60),
    YLoadTimeDetail::BandColor(128, 255, 120), YLoadTimeDetail::BandColor(96, 255, 60),
    YLoadTimeDetail::BandColor(64, 255, 120),  YLoadTimeDetail::BandColor(32, 255, 60),
    YLoadTimeDetail::BandColor(255, 255, 120), YLoadTimeDetail::BandColor(224, 255, 60),
    YLoadTimeDetail::BandColor(192, 255, 120), YLoadTimeDetail::BandColor(160, 255, 60),
};
