// The value and parameter kinds of the unison module's panels: continuous values on a
// square-law curve (finer control low in the range) as plain numbers, percentages and times, the
// three variation parameters each panel shares, and the help texts of the module's parameters.
#pragma once

#include "parameters/YParameterDouble.h"
#include "parameters/YValueDouble.h"
#include "parameters/YValueSquareLaw.h"

using YValueDoubleSquareLaw = YSquareLawValue<YValueDouble>;
using YValuePercentSquareLaw = YSquareLawValue<YValuePercent>;

// A plain number on the square-law curve, shown through the format.
class YParameterDoubleSquareLaw : public YParameterDouble
{
public:
    YParameterDoubleSquareLaw(double min, double max);
};

class YParameterPercentSquareLaw : public YParameterDouble
{
public:
    YParameterPercentSquareLaw(double min, double max);
};

// Seconds on the square-law curve, shown in milliseconds.
class YParameterTimeSquareLaw : public YParameterTime
{
public:
    YParameterTimeSquareLaw(double min, double max);
};

// A help text: the parameter's name between "<name>" and "</name>", then the text.
YString YUnisonHelp(const char* name, const char* text);

// The three parameters after each panel's depth: "Shape" (-1..1), "Variate" (0..1), "Speed"
// (0..1, the wander speed).
struct YUnisonVariation
{
    YUnisonVariation()
        : shape(0.0, 1.0)
    {}
    YParameterPercent shape;
    YParameterPercent variate;
    YParameterPercent speed;
};
