#include "modules/distortion/YDistortionParameters.h"

#include <cmath>
#include <memory>
#include <string>

namespace
{
YString DistortionText(const std::string& text) { return YString::FromCString(text.c_str()); }

std::string DistortionWholePercent(double value) { return std::to_string(int64_t(std::nearbyint(value * 100.0))); }

class YValueDistortionWholePercent : public YValuePercent
{
public:
    using YValuePercent::YValuePercent;
    YString FormatValue() const override { return DistortionText(DistortionWholePercent(Get()) + "%"); }
    YString NormalizedToText(double x) const override
    {
        return DistortionText(DistortionWholePercent(NormalizedToValue(x)) + "%");
    }
};

class YValueDistortionBias : public YValuePercent
{
public:
    using YValuePercent::YValuePercent;
    YString FormatValue() const override { return Text(Get()); }
    YString NormalizedToText(double x) const override { return Text(NormalizedToValue(x)); }

private:
    static YString Text(double v)
    {
        return DistortionText(DistortionWholePercent(v) + "% (" + YParameterBiasPercent::SoundOf(v) + ")");
    }
};

class YValueDistortionDecibelMinText : public YValueDouble
{
public:
    YString FormatValue() const override { return Text(Get()); }
    YString NormalizedToText(double x) const override { return Text(NormalizedToValue(x)); }

private:
    YString Text(double v) const { return v < GetMin() + 1e-10 ? YString("Off") : FormatNumber(v); }
};
}  // namespace

YParameterWholePercent::YParameterWholePercent(double min, double max)
    : YParameterDouble(std::make_unique<YValueDistortionWholePercent>(BindValue(nullptr, min), min, max, YString4()))
{
    ResetTarget();
}

YParameterBiasPercent::YParameterBiasPercent(double min, double max)
    : YParameterDouble(std::make_unique<YValueDistortionBias>(BindValue(nullptr, 0.0), min, max, YString4()))
{
    ResetTarget();
}

const char* YParameterBiasPercent::SoundOf(double value)
{
    const double size = std::fabs(value);
    if (size < 0.25)
        return "transistor";
    if (size < 0.5)
        return "tube";
    return "extreme";
}

YParameterDecibelMinText::YParameterDecibelMinText(double min, double max)
    : YParameterDouble(std::make_unique<YValueDistortionDecibelMinText>())
{
    YValueDouble::ConstructDecibel(*m_Value, BindValue(nullptr, min), min, max);
    m_GainKind = GainKind::kDecibels;
    ResetTarget();
}
