#include "graphics/YImageAdjustments.h"

#include "core/YVariant.h"
#include "graphics/YBitmap.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <algorithm>
#include <cmath>

namespace
{
bool IsSet(double value, double neutral) { return std::fabs(value - neutral) >= YImageAdjustments::kNeutralTolerance; }

// value x 255 rounded to the nearest integer, ties to even.
int32_t Scaled255(double value) { return int32_t(std::nearbyint(value * 255.0)); }

uint8_t Clamp255(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// The colour step of one pixel towards the record's colour.
void ColorizePixel(YColor& pixel, const YImageAdjustments& a)
{
    YColor target = a.color;
    if (a.colorizeBrightness)
    {
        YColor::Colorize(pixel, target, a.keepColorSaturation, true, a.algorithm);
        return;
    }
    uint8_t hueT = 0, satT = 0, valueT = 0;
    target.ToHSV(hueT, satT, valueT);
    if (a.keepColorSaturation)
    {
        target.FromHSV(hueT, satT, std::max({pixel.m_Red, pixel.m_Green, pixel.m_Blue}));
    }
    else
    {
        uint8_t h = 0, s = 0, v = 0;
        pixel.ToHSV(h, s, v);
        target.FromHSV(hueT, s, v);
    }
    const int32_t alpha = target.m_Alpha;
    if (alpha == 255)
    {
        pixel.m_Red = target.m_Red, pixel.m_Green = target.m_Green, pixel.m_Blue = target.m_Blue;
    }
    else if (alpha > 0)
    {
        auto mix = [alpha](uint8_t p, uint8_t t) { return uint8_t((p * (255 - alpha) + t * alpha) >> 8); };
        pixel.m_Red = mix(pixel.m_Red, target.m_Red);
        pixel.m_Green = mix(pixel.m_Green, target.m_Green);
        pixel.m_Blue = mix(pixel.m_Blue, target.m_Blue);
    }
}
}  // namespace

const char* const YImageAdjustments::kAlgorithmNames[3] = {"Full brightness", "Linear brightness",
                                                           "Brightness only saturated"};

namespace
{
// One attribute visited in both directions.
struct AttributeVisit
{
    YDataTreeNode& node;
    bool storing;

    void Bool(const char* key, bool& value, bool fallback)
    {
        const YHashedKey k = YHashedKey::FromLiteral(key);
        if (storing)
        {
            if (!value) return;
            YVariant v;
            v.SetBool(true);
            node.SetAttribute(k, v);
            return;
        }
        value = node.HasAttribute(k) ? node.GetCachedAttribute().AsBool() : fallback;
    }
    void Double(const char* key, double& value, double neutral)
    {
        const YHashedKey k = YHashedKey::FromLiteral(key);
        if (storing)
        {
            if (!IsSet(value, neutral)) return;
            YVariant v;
            v.SetDouble(value);
            node.SetAttribute(k, v);
            return;
        }
        value = node.HasAttribute(k) ? node.GetCachedAttribute().AsDouble() : neutral;
    }
    // The text of an attribute, or null when it is missing.
    bool ReadText(const char* key, YString& text)
    {
        if (!node.HasAttribute(YHashedKey::FromLiteral(key))) return false;
        node.GetCachedAttribute().ToString(text);
        return true;
    }
    void WriteText(const char* key, const YString& text)
    {
        YVariant v;
        v.SetText(text);
        node.SetAttribute(YHashedKey::FromLiteral(key), v);
    }
};
}  // namespace

void YImageAdjustments::Serialize(const YStoreContext& context)
{
    AttributeVisit visit{*context.m_Node, context.IsStoring()};
    const YColor defaultColor = YColor::FromARGB(kDefaultColor);
    visit.Bool("ColorizeEnable", enabled, false);
    if (visit.storing)
    {
        if (!(color == defaultColor)) visit.WriteText("Colorize", color.ToHexText());
    }
    else
    {
        YString text;
        color = visit.ReadText("Colorize", text) ? YColor::FromHexText(text) : defaultColor;
    }
    visit.Bool("ColorizeSaturation", keepColorSaturation, false);
    visit.Bool("ColorizeBrightness", colorizeBrightness, false);
    visit.Double("AdjustBrightness", brightness, 0.0);
    visit.Double("AdjustContrast", contrast, 1.0);
    visit.Double("AdjustSaturation", saturation, 0.0);
    visit.Double("AdjustHue", hue, 0.0);
    if (visit.storing)
    {
        if (algorithm > 0 && algorithm < 3) visit.WriteText("ColorizeAlgorithm", YString::FromCString(kAlgorithmNames[algorithm]));
        return;
    }
    YString name;
    algorithm = kFullBrightness;
    if (visit.ReadText("ColorizeAlgorithm", name))
        for (int32_t i = 0; i < 3; ++i)
            if (name.CompareNoCase(YString::FromCString(kAlgorithmNames[i])) == 0) algorithm = i;
}

bool YImageAdjustments::HasAdjustment() const
{
    return IsSet(brightness, 0.0) || IsSet(contrast, 1.0) || IsSet(saturation, 0.0) || IsSet(hue, 0.0);
}

bool YImageAdjustments::IsActive() const { return enabled && (color.m_Alpha != 0 || HasAdjustment()); }

YString YImageAdjustments::GetKeyText() const
{
    YString text = color.ToHexText();
    if (!enabled) return text;
    if (HasAdjustment())
        for (double v : {brightness, contrast, saturation, hue}) text.Append(YString::FromDouble(v, 4));
    if (keepColorSaturation || colorizeBrightness)
    {
        text.Append(YString::FromInteger(keepColorSaturation ? 1 : 0));
        text.Append(YString::FromInteger(colorizeBrightness ? 1 : 0));
    }
    if (algorithm != 0) text.Append(YString::FromInteger(algorithm));
    return text;
}

void YBitmap::ApplyAdjustments(const YImageAdjustments& a)
{
    if (!a.IsActive()) return;
    uint32_t* words = nullptr;
    const size_t n = ColorWords(words);
    for (size_t i = 0; i < n; ++i)
    {
        YColor pixel = YColor::FromARGB(words[i]);
        ColorizePixel(pixel, a);
        words[i] = pixel.ToARGB();
    }
    AdjustBrightnessContrast(a.contrast, a.brightness);
    AdjustHSV(a.hue, a.saturation, 0.0);
    MarkChanged();
}

void YBitmap::AdjustBrightnessContrast(double contrast, double brightness)
{
    const int32_t c = Scaled255(contrast), o = Scaled255(brightness);
    if (c != 255 || o != 0)
    {
        uint32_t* words = nullptr;
        const size_t n = ColorWords(words);
        auto adjust = [c, o](uint8_t v) { return Clamp255(c * (int32_t(v) - 127) / 255 + o + 127); };
        for (size_t i = 0; i < n; ++i)
        {
            YColor p = YColor::FromARGB(words[i]);
            p.m_Red = adjust(p.m_Red), p.m_Green = adjust(p.m_Green), p.m_Blue = adjust(p.m_Blue);
            words[i] = p.ToARGB();
        }
    }
    MarkChanged();
}

void YBitmap::AdjustHSV(double hue, double saturation, double value)
{
    const int32_t e = Scaled255(hue), f = Scaled255(saturation), g = Scaled255(value);
    if (e != 0 || f != 0 || g != 0)
    {
        uint32_t* words = nullptr;
        const size_t n = ColorWords(words);
        for (size_t i = 0; i < n; ++i)
        {
            YColor p = YColor::FromARGB(words[i]);
            uint8_t h = 0, s = 0, v = 0;
            p.ToHSV(h, s, v);
            const auto newHue = uint8_t(((int32_t(h) + e) % 256 + 256) % 256);
            p.FromHSV(newHue, Clamp255((f + 256) * int32_t(s) / 256), Clamp255(int32_t(v) + g));
            words[i] = p.ToARGB();
        }
    }
    MarkChanged();
}
