#include "parameters/YOwnedParameters.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kShapeMorphGrid = 0.01;
constexpr double kShapeMorphGridReciprocal = 100.0;

void RegisterOwned(YOwnedParameter& p, const YOwnedParameterSet& set, const YString& first, const YString& second)
{
    p.SetSettingsOwner(set.SettingsOwner);
    YParameterDouble& parameter = p.AsParameter();
    // The id is the compact name (the storage key), the display name the readable one.
    parameter.Register(nullptr, second.IsEmpty() ? first : second, first, YString());
    parameter.SetTag(set.VersionTag);
}

void ConnectOwned(YOwnedParameter& p, double* v, double* t, YEventT<YEventArgs>* source)
{
    // Registering set the target and previous value in the parameter's own storage; only now does
    // the parameter read and write the owner's record.
    p.BindPointers(v, t);
    if (source) p.ConnectSource(*source);
    p.ConnectForward();
}
}  // namespace

void YModulatorParameter::BindRanged(YOwnedParameter& p, const YOwnedParameterSet& set, const YString& first,
                                     const YString& second, double a, double b, double* v, double* t,
                                     YEventT<YEventArgs>* source)
{
    YValueDouble& value = p.AsParameter().Value();
    const double x = *v;
    value.SetRange(std::min(a, b), std::max(a, b));
    value.UpdateSteps();
    value.SetDefault(x);
    value.m_Changed = 1;
    if (value.Get() != x) value.Set(x);
    RegisterOwned(p, set, first, second);
    ConnectOwned(p, v, t, source);
}

void YModulatorParameter::Bind(YOwnedParameter& p, const YOwnedParameterSet& set, const YString& first,
                               const YString& second, double* v, double* t, YEventT<YEventArgs>* source)
{
    RegisterOwned(p, set, first, second);
    ConnectOwned(p, v, t, source);
}

void YModulatorParameter::Register(YOwnedParameter& p, const YOwnedParameterSet& set, const YString& first,
                                   const YString& second)
{
    RegisterOwned(p, set, first, second);
}

void YModulatorParameter::CommitOwnerSettings(YSettingsOwner& owner)
{
    owner.CopyValuesToTargets();
    owner.MarkSettingsChanged();
}

double SnapShapeMorph(double value, double min, double max)
{
    value = std::floor(value * kShapeMorphGridReciprocal + 0.5) * kShapeMorphGrid;
    return std::max(std::min(value, max), min);
}
