#include "modules/distortion/YDistortionParameters.h"

#include <cmath>
#include <memory>
#include <string>

namespace
{
YString DistortionText(const std::string& text) { return YString::FromCString(text.c_str()); }

std::string WholePercent(double value) { return std::to_string(int64_t(std::nearbyint(value * 100.0))); }

class YValueWholePercent : public YValuePercent
{
public:
    using YValuePercent::YValuePercent;
    YString FormatValue() const override { return DistortionText(WholePercent(Get()) + "%"); }
    YString NormalizedToText(double x) const override { return DistortionText(WholePercent(NormalizedToValue(x)) + "%"); }
};

class YValueBiasPercent : public YValuePercent
{
public:
    using YValuePercent::YValuePercent;
    YString FormatValue() const override { return Text(Get()); }
    YString NormalizedToText(double x) const override { return Text(NormalizedToValue(x)); }

private:
    static YString Text(double v)
    {
        return DistortionText(WholePercent(v) + "% (" + YParameterBiasPercent::SoundOf(v) + ")");
    }
};

class YValueDecibelMinText : public YValueDouble
{
public:
    YString FormatValue() const override { return Text(Get()); }
    YString NormalizedToText(double x) const override { return Text(NormalizedToValue(x)); }

private:
    YString Text(double v) const { return v < GetMin() + 1e-10 ? YString("Off") : FormatNumber(v); }
};
}  // namespace

YParameterWholePercent::YParameterWholePercent(double min, double max)
    : YParameterDouble(std::make_unique<YValueWholePercent>(BindValue(nullptr, min), min, max, YString4()))
{
    ResetTarget();
}

YParameterBiasPercent::YParameterBiasPercent(double min, double max)
    : YParameterDouble(std::make_unique<YValueBiasPercent>(BindValue(nullptr, 0.0), min, max, YString4()))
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
    : YParameterDouble(std::make_unique<YValueDecibelMinText>())
{
    YValueDouble::ConstructDecibel(*m_Value, BindValue(nullptr, min), min, max);
    m_GainKind = GainKind::kDecibels;
    ResetTarget();
}
