// The colorize and adjustment settings of a skin image: a target colour whose hue (and optionally
// saturation and brightness) the image takes, plus brightness, contrast, saturation and hue
// changes. The record names an adjusted image variant through its key text; YBitmap's
// ApplyAdjustments applies it. A plain value; GUI thread only.
#pragma once

#include "core/YColor.h"
#include "core/YString.h"

#include <cstdint>

struct YStoreContext;

class YImageAdjustments
{
public:
    // Brightness algorithms of the colour step (used when colorizeBrightness is set).
    enum : int32_t
    {
        kFullBrightness = 0,
        kLinearBrightness = 1,
        kBrightnessOnlySaturated = 2,
    };
    static constexpr uint32_t kDefaultColor = 0xFF800000u;
    // Below this distance from neutral an adjustment counts as unset.
    static constexpr double kNeutralTolerance = 1e-10;

    static const char* const kAlgorithmNames[3];

    // Loads the record from the node's attributes (a missing one gives the field's default; an
    // algorithm name matches without regard to case, an unknown one gives 0) or stores it: only
    // fields away from their defaults are written, and attributes of default fields stay as
    // they were. Keys "ColorizeEnable", "Colorize" (eight hexadecimal digits RRGGBBAA),
    // "ColorizeSaturation", "ColorizeBrightness", "AdjustBrightness", "AdjustContrast",
    // "AdjustSaturation", "AdjustHue", "ColorizeAlgorithm" (the name).
    void Serialize(const YStoreContext& context);

    // The eight hexadecimal digits of the colour; when enabled, followed by the four adjustments
    // (when any is set, 4 decimals each), the two flags (when either is set) and the algorithm
    // (when not 0).
    YString GetKeyText() const;
    bool HasAdjustment() const;
    // Enabled, and the colour has strength or an adjustment is set.
    bool IsActive() const;

    bool enabled = false;
    YColor color = YColor::FromARGB(kDefaultColor);
    double brightness = 0.0;
    double contrast = 1.0;
    double saturation = 0.0;
    double hue = 0.0;
    bool keepColorSaturation = false;
    bool colorizeBrightness = false;
    int32_t algorithm = kFullBrightness;
};
