#include "modules/unison/YUnisonValues.h"

#include <memory>

YParameterDoubleSquareLaw::YParameterDoubleSquareLaw(double min, double max)
    : YParameterDouble(std::make_unique<YValueDoubleSquareLaw>())
{
    YValueDouble::ConstructRanged(*m_Value, BindValue(nullptr, min), min, max);
    ResetTarget();
}

YParameterPercentSquareLaw::YParameterPercentSquareLaw(double min, double max)
    : YParameterDouble(std::make_unique<YValuePercentSquareLaw>(BindValue(nullptr, min), min, max, YString4()))
{
    ResetTarget();
}

YParameterTimeSquareLaw::YParameterTimeSquareLaw(double min, double max)
    : YParameterTime(min, max)
{
    Time().SetShape(YValueTime::Shape::kSquare);
}

YString YUnisonHelp(const char* name, const char* text)
{
    YString help = YString::FromCString("<name>");
    help.Append(YString::FromCString(name));
    help.Append(YString::FromCString("</name> "));
    help.Append(YString::FromCString(text));
    return help;
}
