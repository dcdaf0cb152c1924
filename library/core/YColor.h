// The framework's 32-bit colour: bytes blue, green, red, alpha in memory, so that the colour read
// as one little-endian 32-bit number is 0xAARRGGBB. Alpha 255 is opaque, 0 transparent.
//
// Styles, skins and settings keep colours as hexadecimal text; re-tinting and colour pickers work
// in hue, saturation and value. The integer conversions are exact to the bit (re-tinted pixels
// depend on them): the hue circle has 256 steps (red 0, green 85, blue 170) and six sectors.
#pragma once

#include "core/YString.h"

#include <cstdint>

class YColor
{
public:
    constexpr YColor() : m_Blue(0), m_Green(0), m_Red(0), m_Alpha(0) {}
    constexpr YColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
        : m_Blue(blue), m_Green(green), m_Red(red), m_Alpha(alpha)
    {
    }
    static constexpr YColor FromARGB(uint32_t argb)
    {
        return YColor(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24));
    }
    constexpr uint32_t ToARGB() const
    {
        return uint32_t(m_Alpha) << 24 | uint32_t(m_Red) << 16 | uint32_t(m_Green) << 8 | m_Blue;
    }
    constexpr bool operator==(const YColor& other) const = default;

    // Eight upper-case hexadecimal digits, red, green, blue, alpha: "FF8000FF" for opaque orange.
    YString ToHexText() const;
    // Reads the leading hexadecimal digits. A text of exactly 8 characters is RRGGBBAA; any other
    // length is RRGGBB with alpha 255. The length of the whole text decides, so "#FF0000" (no
    // leading digit) is opaque black.
    static YColor FromHexText(const YString& text);

    // Integer hue, saturation and value, each 0..255.
    void ToHSV(uint8_t& hue, uint8_t& saturation, uint8_t& value) const;
    // Sets red, green and blue from integer hue, saturation and value; alpha stays.
    constexpr void FromHSV(uint8_t hue, uint8_t saturation, uint8_t value);
    // The same from hue 0 <= h < 1, saturation and value 0..1 in single precision, components
    // rounded to the nearest integer (ties to even). A hue of 1 or more leaves the colour as it is.
    void FromHSVFloat(float hue, float saturation, float value);

    // Re-tints one pixel towards the hue of target. The target's red, green and blue are replaced
    // by the tint actually applied (its hue with a saturation and brightness derived from the
    // pixel), so a caller that re-tints many pixels with one colour passes a copy each time.
    // The pixel is then mixed with the tint by the target's alpha; the pixel's alpha never changes.
    // brightnessMode (used when adjustBrightness is set): 0 screen/multiply-like, 1 additive,
    // 2 additive weighted by the pixel's saturation; another mode keeps the pixel's value.
    static void Colorize(YColor& pixel, YColor& target, bool keepTargetSaturation, bool adjustBrightness,
                         int32_t brightnessMode);

    // The colour of a module category: an exact category name, else a word it contains, else
    // the fallback kCategoryFallback.
    static YColor FromCategoryName(const YString& name);
    static constexpr uint32_t kCategoryFallback = 0xFF4F6C7Fu;

    uint8_t m_Blue;
    uint8_t m_Green;
    uint8_t m_Red;
    uint8_t m_Alpha;
};

static_assert(sizeof(YColor) == 4, "a colour is four bytes");

constexpr void YColor::FromHSV(uint8_t hue, uint8_t saturation, uint8_t value)
{
    const int32_t s = saturation, v = value;
    if (s == 0)
    {
        m_Red = m_Green = m_Blue = value;
        return;
    }
    const int32_t h6 = int32_t(hue) * 6;
    const int32_t sector = h6 >> 8;
    const int32_t f = h6 & 255;
    const uint8_t p = uint8_t(((255 - s) * (v + 1)) >> 8);
    const uint8_t q = uint8_t(((255 - ((f * (s + 1)) >> 8)) * (v + 1)) >> 8);
    const uint8_t t = uint8_t(((255 - (((255 - f) * (s + 1)) >> 8)) * (v + 1)) >> 8);
    switch (sector)
    {
    case 0: m_Red = value, m_Green = t, m_Blue = p; break;
    case 1: m_Red = q, m_Green = value, m_Blue = p; break;
    case 2: m_Red = p, m_Green = value, m_Blue = t; break;
    case 3: m_Red = p, m_Green = q, m_Blue = value; break;
    case 4: m_Red = t, m_Green = p, m_Blue = value; break;
    default: m_Red = value, m_Green = p, m_Blue = q; break;
    }
}
