#include "graphics/YGraphicsTypes.h"

#include "core/YKeywordTableT.h"

const char* const kBlendModeNames[kBlendModeCount] = {
    "None",       "AlphaBlend", "Combine",  "Modulate", "Screen",     "ModulateScreen", "ScreenModulate",
    "Color",      "ColorWithSaturation",    "ColorMulSaturation",     "CopyS",          "CopyV",
    "Copy",       "Overlay",    "Invert",   "Add",      "Subtract",   "Average",        "Min",
    "Max",        "Lighten",    "Darken",   "Difference",             "IncContrast",    "DecContrast",
    "LightenByContrast",        "DarkenByContrast"};

int32_t YFindBlendMode(const YString& text)
{
    static YKeywordTableT<kBlendModeCount> s_Table(kBlendModeNames);
    return s_Table.Find(text);
}

int32_t YBlendModeFromStyleName(const YString& text)
{
    const int32_t mode = YFindBlendMode(text);
    return mode < 0 ? kBlendAlphaBlend : mode;
}
