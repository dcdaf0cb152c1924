// The distortion module's own parameter kinds: whole percentages ("{0}%"), the bias with its
// sound word ("{0}% ({1})") and decibels whose minimum shows "Off". Texts only: the values,
// ranges and processing targets are YParameterDouble's.
#pragma once

#include "parameters/YParameterDouble.h"

// A 0..1 amount shown as the nearest whole percent; typed text is percent.
class YParameterWholePercent : public YParameterDouble
{
public:
    YParameterWholePercent(double min = 0.0, double max = 1.0);
};

// The bias: "30% (tube)"; the word is "transistor" below 0.25 in magnitude, "tube" below 0.5,
// "extreme" from 0.5 on.
class YParameterBiasPercent : public YParameterDouble
{
public:
    YParameterBiasPercent(double min = -1.0, double max = 1.0);
    // The word for a bias value.
    static const char* SoundOf(double value);
};

// Decibels ("{+0.2} dB") whose minimum (within 1e-10) shows "Off".
class YParameterDecibelMinText : public YParameterDouble
{
public:
    YParameterDecibelMinText(double min, double max);
};
