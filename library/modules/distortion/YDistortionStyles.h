// The amp styles of the distortion module: per style a gain and up to six filter sections (the
// fixed frequency curve of one amp character).
#pragma once

#include <cstdint>

struct YDistortionStyle
{
    struct Section
    {
        int32_t type;      // YBiquadDesign::Type: peak, low shelf, high shelf or low-pass
        double frequency;  // Hz
        double gainDb;
        double q;
    };
    static constexpr int32_t kMaxSections = 6;

    const char* name;
    int32_t sectionCount;
    double gainDb;
    Section sections[kMaxSections];
};

constexpr int32_t kDistortionStyleCount = 15;

// Style i (0 .. kDistortionStyleCount - 1): "Default" (no sections, 0 dB) first.
const YDistortionStyle& GetDistortionStyle(int32_t index);
// The style names, for the "Style" menu.
const char* const* GetDistortionStyleNames();
