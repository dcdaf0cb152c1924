// The per-pixel operators of the 26 blend modes, on 8-bit channels, integers only.
//
// A pixel is four bytes in memory: blue, green, red, alpha. Each operator takes the destination
// pixel, a source colour (its blue, green and red; its alpha enters only through the weight) and
// the weight a, 0..255, and writes the new pixel. Two 8-bit factors become a weight as
// ((x + 1) * y) >> 8, so 255 keeps the other factor and 0 gives 0. Mixing divides by 256 and is
// exact only through its shortcuts: weight 0 keeps the destination, 255 gives the result; so an
// opaque white mixed at 128 over white gives 254, not 255.
//
// YBlendOperator<Mode>::Apply is the one definition of each mode; every kernel of the software
// drawer (pattern fills, copies, mask paints, rectangle fills) is a template over it, so the mode
// is chosen once per call and the pixel loops run without a mode test.
#pragma once

#include "core/YColor.h"
#include "graphics/YGraphicsTypes.h"

#include <algorithm>
#include <cstdint>

namespace YBlend
{
enum : int
{
    kBlue = 0,
    kGreen = 1,
    kRed = 2,
    kAlpha = 3
};

// Two 8-bit factors combined into a weight.
constexpr uint32_t Weight(uint32_t x, uint32_t y) { return ((x + 1) * y) >> 8; }

// The mixing rule: d keeps at weight 0, becomes f at 255, else (d * (255 - a) + f * a) >> 8.
constexpr uint8_t Mix(int32_t d, int32_t f, uint32_t a)
{
    if (a == 0) return uint8_t(d);
    if (a == 255) return uint8_t(f);
    return uint8_t((d * int32_t(255 - a) + f * int32_t(a)) >> 8);
}

constexpr int32_t MaxOf3(const uint8_t* c) { return std::max({int32_t(c[kBlue]), int32_t(c[kGreen]), int32_t(c[kRed])}); }

inline YColor PixelColor(const uint8_t* p) { return YColor(p[kRed], p[kGreen], p[kBlue], p[kAlpha]); }

// Operators that compute each colour channel alone and then mix: F(d, s) is the channel result.
template <class Channel>
inline void MixChannels(uint8_t* p, const YColor& s, uint32_t a)
{
    if (a == 0) return;
    p[kBlue] = Mix(p[kBlue], Channel::F(p[kBlue], s.m_Blue), a);
    p[kGreen] = Mix(p[kGreen], Channel::F(p[kGreen], s.m_Green), a);
    p[kRed] = Mix(p[kRed], Channel::F(p[kRed], s.m_Red), a);
}

// Mixes a whole result colour into the pixel (the HSV-based modes).
inline void MixColor(uint8_t* p, const YColor& f, uint32_t a)
{
    p[kBlue] = Mix(p[kBlue], f.m_Blue, a);
    p[kGreen] = Mix(p[kGreen], f.m_Green, a);
    p[kRed] = Mix(p[kRed], f.m_Red, a);
}

// The source colour written whole, with the weight as its alpha (Copy; Overlay and Average onto
// a transparent pixel).
inline void Replace(uint8_t* p, const YColor& s, uint32_t a)
{
    p[kBlue] = s.m_Blue;
    p[kGreen] = s.m_Green;
    p[kRed] = s.m_Red;
    p[kAlpha] = uint8_t(a);
}

struct SourceChannel { static constexpr int32_t F(int32_t, int32_t s) { return s; } };
struct CombineChannel
{
    static constexpr int32_t F(int32_t d, int32_t s)
    {
        return d >= 128 ? 255 - (((255 - s) * (512 - 2 * d)) >> 8) : 2 * (((d + 1) * s) >> 8);
    }
};
struct ModulateChannel { static constexpr int32_t F(int32_t d, int32_t s) { return ((d + 1) * s) >> 8; } };
struct ScreenChannel { static constexpr int32_t F(int32_t d, int32_t s) { return 255 - (((256 - d) * (255 - s)) >> 8); } };
struct ModulateScreenChannel
{
    static constexpr int32_t F(int32_t d, int32_t s)
    {
        const int32_t m = ModulateChannel::F(d, s), c = ScreenChannel::F(d, s);
        return d == 0 ? m : d == 255 ? c : (m * (255 - d) + c * d) >> 8;
    }
};
struct ScreenModulateChannel
{
    static constexpr int32_t F(int32_t d, int32_t s)
    {
        const int32_t m = ModulateChannel::F(d, s), c = ScreenChannel::F(d, s);
        return d == 0 ? c : d == 255 ? m : (c * (255 - d) + m * d) >> 8;
    }
};
struct InvertChannel { static constexpr int32_t F(int32_t d, int32_t) { return 255 - d; } };
struct AverageChannel { static constexpr int32_t F(int32_t d, int32_t s) { return (s + d) >> 1; } };
struct MinChannel { static constexpr int32_t F(int32_t d, int32_t s) { return std::min(s, d); } };
struct MaxChannel { static constexpr int32_t F(int32_t d, int32_t s) { return std::max(s, d); } };
struct DifferenceChannel { static constexpr int32_t F(int32_t d, int32_t s) { return std::max(s - d, 0); } };
struct IncContrastChannel
{
    // 4335 = 17 * 255: source 0 stretches the distance from 127 by 17, source 255 keeps it.
    static constexpr int32_t F(int32_t d, int32_t s) { return std::clamp(127 + (4335 - 16 * s) * (d - 127) / 255, 0, 255); }
};
struct DecContrastChannel { static constexpr int32_t F(int32_t d, int32_t s) { return 127 + (d - 127) * s / 255; } };

// Which HSV components make the result colour of modes 7 to 11.
enum class HsvRecipe
{
    Color,                // hue of S, saturation of D, value of D
    ColorWithSaturation,  // hue and saturation of S, value of D
    ColorMulSaturation,   // hue of S, saturation of S times saturation of D, value of D
    CopyS,                // hue of D, saturation of S, value of D
    CopyV,                // hue and saturation of D, value of S
};

template <HsvRecipe R>
inline void ApplyHsv(uint8_t* p, const YColor& s, uint32_t a)
{
    if (a == 0) return;
    uint8_t dh, ds, dv, sh, ss, sv;
    PixelColor(p).ToHSV(dh, ds, dv);
    s.ToHSV(sh, ss, sv);
    YColor f;
    switch (R)
    {
    case HsvRecipe::Color: f.FromHSV(sh, ds, dv); break;
    case HsvRecipe::ColorWithSaturation: f.FromHSV(sh, ss, dv); break;
    case HsvRecipe::ColorMulSaturation: f.FromHSV(sh, uint8_t(((ss + 1) * ds) >> 8), dv); break;
    case HsvRecipe::CopyS: f.FromHSV(dh, ss, dv); break;
    case HsvRecipe::CopyV: f.FromHSV(dh, ds, sv); break;
    }
    MixColor(p, f, a);
}
}  // namespace YBlend

// The operator of one blend mode: Apply(pixel, source colour, weight).
template <int Mode>
struct YBlendOperator;

#define Y_CHANNEL_OPERATOR(mode, channel)                                                                            \
    template <>                                                                                                      \
    struct YBlendOperator<mode>                                                                                      \
    {                                                                                                                \
        static void Apply(uint8_t* p, const YColor& s, uint32_t a) { YBlend::MixChannels<YBlend::channel>(p, s, a); } \
    };
Y_CHANNEL_OPERATOR(kBlendAlphaBlend, SourceChannel)
Y_CHANNEL_OPERATOR(kBlendCombine, CombineChannel)
Y_CHANNEL_OPERATOR(kBlendModulate, ModulateChannel)
Y_CHANNEL_OPERATOR(kBlendScreen, ScreenChannel)
Y_CHANNEL_OPERATOR(kBlendModulateScreen, ModulateScreenChannel)
Y_CHANNEL_OPERATOR(kBlendScreenModulate, ScreenModulateChannel)
Y_CHANNEL_OPERATOR(kBlendInvert, InvertChannel)
Y_CHANNEL_OPERATOR(kBlendMin, MinChannel)
Y_CHANNEL_OPERATOR(kBlendMax, MaxChannel)
Y_CHANNEL_OPERATOR(kBlendDifference, DifferenceChannel)
Y_CHANNEL_OPERATOR(kBlendIncContrast, IncContrastChannel)
Y_CHANNEL_OPERATOR(kBlendDecContrast, DecContrastChannel)
#undef Y_CHANNEL_OPERATOR

#define Y_HSV_OPERATOR(mode, recipe)                                                                                  \
    template <>                                                                                                      \
    struct YBlendOperator<mode>                                                                                      \
    {                                                                                                                \
        static void Apply(uint8_t* p, const YColor& s, uint32_t a) { YBlend::ApplyHsv<YBlend::HsvRecipe::recipe>(p, s, a); } \
    };
Y_HSV_OPERATOR(kBlendColor, Color)
Y_HSV_OPERATOR(kBlendColorWithSaturation, ColorWithSaturation)
Y_HSV_OPERATOR(kBlendColorMulSaturation, ColorMulSaturation)
Y_HSV_OPERATOR(kBlendCopyS, CopyS)
Y_HSV_OPERATOR(kBlendCopyV, CopyV)
#undef Y_HSV_OPERATOR

template <>
struct YBlendOperator<kBlendCopy>
{
    static void Apply(uint8_t* p, const YColor& s, uint32_t a) { YBlend::Replace(p, s, a); }
};

template <>
struct YBlendOperator<kBlendOverlay>
{
    // A transparent pixel takes the source whole (also at weight 0); otherwise the source mixes in
    // and the pixel's alpha grows by the weight.
    static void Apply(uint8_t* p, const YColor& s, uint32_t a)
    {
        if (p[YBlend::kAlpha] == 0) return YBlend::Replace(p, s, a);
        YBlend::MixChannels<YBlend::SourceChannel>(p, s, a);
        p[YBlend::kAlpha] = uint8_t(std::min<uint32_t>(p[YBlend::kAlpha] + a, 255));
    }
};

template <>
struct YBlendOperator<kBlendAverage>
{
    static void Apply(uint8_t* p, const YColor& s, uint32_t a)
    {
        if (p[YBlend::kAlpha] == 0) return YBlend::Replace(p, s, a);
        YBlend::MixChannels<YBlend::AverageChannel>(p, s, a);
    }
};

// Add and Subtract scale the source term by the weight instead of mixing.
template <>
struct YBlendOperator<kBlendAdd>
{
    static void Apply(uint8_t* p, const YColor& s, uint32_t a)
    {
        const uint8_t src[3] = {s.m_Blue, s.m_Green, s.m_Red};
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min<int32_t>(p[c] + int32_t(YBlend::Weight(src[c], a)), 255));
    }
};

template <>
struct YBlendOperator<kBlendSubtract>
{
    static void Apply(uint8_t* p, const YColor& s, uint32_t a)
    {
        const uint8_t src[3] = {s.m_Blue, s.m_Green, s.m_Red};
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::max<int32_t>(p[c] - int32_t(YBlend::Weight(src[c], a)), 0));
    }
};

// Lighten and Darken move the pixel's brightness and keep the ratios of its channels.
template <>
struct YBlendOperator<kBlendLighten>
{
    static void Apply(uint8_t* p, const YColor& s, uint32_t a)
    {
        const uint8_t src[3] = {s.m_Blue, s.m_Green, s.m_Red};
        const int32_t v = YBlend::MaxOf3(p);
        const int32_t t = std::min<int32_t>(v + int32_t((a * uint32_t(YBlend::MaxOf3(src) + 1)) >> 8), 255);
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(v > 0 ? p[c] * t / v : t);
    }
};

template <>
struct YBlendOperator<kBlendDarken>
{
    static void Apply(uint8_t* p, const YColor& s, uint32_t a)
    {
        const uint8_t src[3] = {s.m_Blue, s.m_Green, s.m_Red};
        const int32_t v = YBlend::MaxOf3(p);
        const int32_t t = int32_t((a * uint32_t(256 - YBlend::MaxOf3(src))) >> 8);
        const int32_t u = std::max(v - t, 0);
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(v > 0 ? p[c] * u / v : u);
    }
};

template <>
struct YBlendOperator<kBlendLightenByContrast>
{
    static void Apply(uint8_t* p, const YColor& s, uint32_t a)
    {
        const uint8_t src[3] = {s.m_Blue, s.m_Green, s.m_Red};
        for (int c = 0; c < 3; ++c)
        {
            const int32_t t = int32_t((a * uint32_t(src[c] + 1)) >> 8);
            p[c] = uint8_t(t == 255 ? 255 : std::min(p[c] * 255 / (255 - t), 255));
        }
    }
};

template <>
struct YBlendOperator<kBlendDarkenByContrast>
{
    static void Apply(uint8_t* p, const YColor& s, uint32_t a)
    {
        const uint8_t src[3] = {s.m_Blue, s.m_Green, s.m_Red};
        for (int c = 0; c < 3; ++c)
        {
            const int32_t k = int32_t((a * uint32_t(256 - src[c])) >> 8);
            p[c] = uint8_t(k == 255 ? 0 : std::clamp((p[c] - k) * 255 / (255 - k), 0, 255));
        }
    }
};
