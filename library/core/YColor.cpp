#include "core/YColor.h"

#include "core/YFormat.h"
#include "core/YRounding.h"
#include "core/YStringCompare.h"

#include <algorithm>
#include <iterator>

namespace
{
int32_t HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// Saturation d * 255 / V of the colour's bytes (0 for a grey), and its maximum V.
void SaturationAndValue(const YColor& c, int32_t& saturation, int32_t& value)
{
    const int32_t v = std::max({int32_t(c.m_Red), int32_t(c.m_Green), int32_t(c.m_Blue)});
    const int32_t m = std::min({int32_t(c.m_Red), int32_t(c.m_Green), int32_t(c.m_Blue)});
    value = v;
    saturation = v == m ? 0 : (v - m) * 255 / v;
}

uint8_t ClampByte(int32_t x) { return uint8_t(std::clamp(x, 0, 255)); }

// Float components of FromHSVFloat, kept to their low byte: the nearest integer (ties to even),
// or the integer part. Values beyond the 32-bit range (only from arguments outside 0..1) and NaN
// give 0 instead of an undefined conversion.
uint8_t RoundComponent(float x) { return uint8_t(YRoundToInt32(double(x))); }
uint8_t TruncateComponent(float x)
{
    return x > -2147483648.0f && x < 2147483648.0f ? uint8_t(int32_t(x)) : 0;
}

struct CategoryColor
{
    const char* m_Name;
    uint32_t m_RGB;
};

const CategoryColor kCategoryNames[] = {
    {"Dynamics", 0x7F5D00},   {"Distortion", 0x7F0000}, {"Modulation", 0x00497F}, {"Stereo", 0x007F7D},
    {"Spectral", 0x7F0032},   {"Special", 0x7F0000},    {"Synthesis", 0x7F2A6E},  {"Instrument", 0x7F2A6E},
    {"YPallowin", 0x00497F},  {"Studio", 0x00497F},     {"Guitar", 0x7F0000},     {"Stomps Main", 0x007F1B},
    {"Stomps FX", 0x7F5D00},
};

// Searched in this order; the first word found decides ("Pitch FX" is a pitch module).
const YString kCategoryWords[] = {"Reverb", "Delay", "EQ",    "Generator", "Filter",
                                  "Saturation", "Limit", "Time", "Pitch",  "FX"};
const uint32_t kCategoryWordColors[] = {0x727F00, 0x727F00, 0x007F1B, 0x7F2A6E, 0x007F1B,
                                        0x7F0000, 0x7F0000, 0x7F2A6E, 0x7F0032, 0x7F0000};
static_assert(std::size(kCategoryWords) == std::size(kCategoryWordColors));
}  // namespace

YString YColor::ToHexText() const
{
    YFormat format(YString("{0x;02}{1x;02}{2x;02}{3x;02}"));
    format.AddUnsigned(m_Red).AddUnsigned(m_Green).AddUnsigned(m_Blue).AddUnsigned(m_Alpha);
    return format.GetText();
}

YColor YColor::FromHexText(const YString& text)
{
    const int32_t length = text.GetLength();
    uint64_t n = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const int32_t digit = HexDigit(text[i]);
        if (digit < 0) break;
        n = n << 4 | uint64_t(digit);
    }
    if (length == 8) return YColor(uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n));
    return YColor(uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), 255);
}

void YColor::ToHSV(uint8_t& hue, uint8_t& saturation, uint8_t& value) const
{
    const int32_t r = m_Red, g = m_Green, b = m_Blue;
    const int32_t v = std::max({r, g, b});
    const int32_t d = v - std::min({r, g, b});
    value = uint8_t(v);
    if (d == 0)
    {
        hue = saturation = 0;
        return;
    }
    saturation = uint8_t(d * 255 / v);
    int32_t h;
    if (v == r)
        h = (g - b) * 255 / (6 * d);
    else if (v == g)
        h = 85 + (b - r) * 255 / (6 * d);
    else
        h = 170 + (r - g) * 255 / (6 * d);
    hue = uint8_t(h & 255);  // a red leaning to blue lands just below 256
}

void YColor::FromHSVFloat(float hue, float saturation, float value)
{
    if (saturation == 0.0f)
    {
        m_Red = m_Green = m_Blue = TruncateComponent(value * 255.0f);
        return;
    }
    const float a = hue * 6.0f;
    // Sectors 0..5 only; this test also keeps NaN and huge hues away from the integer conversion.
    if (!(a > -1.0f && a < 6.0f)) return;
    const int32_t sector = int32_t(a);
    const float f = a - float(sector);
    const float v = value * 255.0f;
    const float p = (1.0f - saturation) * v;
    const float q = (1.0f - f * saturation) * v;
    const float t = (1.0f - (1.0f - f) * saturation) * v;
    const uint8_t V = RoundComponent(v), P = RoundComponent(p), Q = RoundComponent(q), T = RoundComponent(t);
    switch (sector)
    {
    case 0: m_Red = V, m_Green = T, m_Blue = P; break;
    case 1: m_Red = Q, m_Green = V, m_Blue = P; break;
    case 2: m_Red = P, m_Green = V, m_Blue = T; break;
    case 3: m_Red = P, m_Green = Q, m_Blue = V; break;
    case 4: m_Red = T, m_Green = P, m_Blue = V; break;
    default: m_Red = V, m_Green = P, m_Blue = Q; break;
    }
}

void YColor::Colorize(YColor& pixel, YColor& target, bool keepTargetSaturation, bool adjustBrightness,
                      int32_t brightnessMode)
{
    int32_t sp, vp;
    SaturationAndValue(pixel, sp, vp);
    uint8_t ht, st, vtByte;
    target.ToHSV(ht, st, vtByte);
    const int32_t vt = vtByte;

    int32_t brightness = vp;
    if (adjustBrightness)
    {
        switch (brightnessMode)
        {
        case 0:
            // A bright target lightens like a screen, a dark one darkens like a multiply.
            if (vt >= 128)
                brightness = 255 - ((256 - vp) * (511 - 2 * vt)) / 256;
            else
                brightness = ((vp + 1) * (2 * vt + 1)) / 256;
            break;
        case 1: brightness = ClampByte(vp + vt - 128); break;
        case 2: brightness = ClampByte(vp + (vt - 128) * sp * sp / 32768); break;
        default: break;
        }
    }
    const int32_t s = keepTargetSaturation ? st : ((sp + 1) * st) / 256;
    target.FromHSV(ht, uint8_t(s), uint8_t(brightness));

    const int32_t alpha = target.m_Alpha;
    if (alpha == 0) return;
    if (alpha == 255)
    {
        pixel.m_Red = target.m_Red, pixel.m_Green = target.m_Green, pixel.m_Blue = target.m_Blue;
        return;
    }
    auto mix = [alpha](uint8_t p, uint8_t t) { return uint8_t((p * (255 - alpha) + t * alpha) / 256); };
    pixel.m_Red = mix(pixel.m_Red, target.m_Red);
    pixel.m_Green = mix(pixel.m_Green, target.m_Green);
    pixel.m_Blue = mix(pixel.m_Blue, target.m_Blue);
}

YColor YColor::FromCategoryName(const YString& name)
{
    for (const CategoryColor& entry : kCategoryNames)
    {
        const int32_t order = name.IsNarrow() ? CompareNoCaseNarrow(name.NarrowData(), entry.m_Name, INT32_MAX)
                                              : CompareNoCaseWideNarrow(name.WideData(), entry.m_Name, INT32_MAX);
        if (order == 0) return FromARGB(0xFF000000u | entry.m_RGB);
    }
    for (size_t i = 0; i < std::size(kCategoryWords); ++i)
        if (name.FindNoCase(kCategoryWords[i]) >= 0) return FromARGB(0xFF000000u | kCategoryWordColors[i]);
    return FromARGB(kCategoryFallback);
}
