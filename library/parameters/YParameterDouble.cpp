#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMinText.h"
#include "parameters/YParameterModulation.h"

#include "parameters/YParameterPhase.h"

#include "core/YValueText.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kLn10 = 2.302585092994046;


template <class V, class... A>
std::unique_ptr<YValueDouble> Make(A&&... args)
{
    return std::make_unique<V>(std::forward<A>(args)...);
}
}  // namespace

// ---- YParameterDouble -----------------------------------------------------------------------

YParameterDouble::YParameterDouble() : YParameterDouble(std::make_unique<YValueDouble>()) {}

YParameterDouble::YParameterDouble(std::unique_ptr<YValueDouble> value) : m_Value(std::move(value))
{
    m_Previous = m_Value->Get();
    m_TargetStorage = m_Value->Get();
}

YParameterDouble::~YParameterDouble() = default;

double YParameterDouble::TargetOf(double x) const
{
    if (m_LogarithmicTarget) return m_Value->NormalizedToValue(x);
    return m_Value->GetMin() + (m_Value->GetMax() - m_Value->GetMin()) * m_Value->Curve(x);
}

double YParameterDouble::GetModulatedValue(YModulationVoice* voice, int32_t offset)
{
    if (!m_Modulation || !m_ModulationPresent) return *m_Target;
    const double min = m_Value->GetMin(), range = m_Value->GetMax() - min;
    const double f = range != 0.0 ? std::clamp((m_RampStart - min) / range, 0.0, 1.0) : 0.0;
    const double n = m_Modulation->Apply(m_Value->InverseCurve(f), voice, offset);
    return min + range * m_Value->Curve(n);
}

double YParameterDouble::NormalizedOfValue(double v) const
{
    if (m_LogarithmicTarget) return m_Value->ValueToNormalized(v);
    const double min = m_Value->GetMin(), max = m_Value->GetMax();
    return m_Value->InverseCurve(std::clamp((v - min) / (max - min), 0.0, 1.0));
}

void YParameterDouble::SetTargetNormalized(double x)
{
    *m_Target = TargetOf(x);
    m_TargetChanged = 1;
    NotifyChanged();
}

bool YParameterDouble::SetNormalized(double x)
{
    const double v = m_Value->NormalizedToValue(x);
    m_Value->m_Changed = 1;
    bool changed = false;
    if (v != m_Value->Get())
    {
        *m_Value->GetPointer() = v;
        changed = true;
    }
    m_Value->Clamp();
    PostGUIUpdate(x);
    return changed;
}

double YParameterDouble::GetTargetNormalized() const { return NormalizedOfValue(*m_Target); }

void YParameterDouble::ResetTarget()
{
    *m_Target = m_Value->Get();
    m_Previous = m_Value->Get();
    m_TargetChanged = 1;
}

double YParameterDouble::GetDefaultNormalized() const { return NormalizedOfValue(m_Value->GetDefault()); }

double YParameterDouble::Gain(double v) const
{
    return m_GainKind == GainKind::kLevel ? v * v : std::exp(v * kLn10 / 20.0);
}

bool YParameterDouble::ScaleByGain(double gain)
{
    if (m_GainKind == GainKind::kNone) return false;
    double x = m_GainKind == GainKind::kDecibels ? m_Value->Get() + std::log(gain) * 8.685889638065037
                                                  : std::sqrt(gain) * std::fabs(m_Value->Get());
    x = std::max(std::min(x, m_Value->GetMax()), m_Value->GetMin());
    *m_Target = x;
    m_TargetChanged = 1;
    m_Value->Set(x);
    return true;
}

bool YParameterDouble::GetGainRamp(int32_t n, double* start, double* step, double scale)
{
    if (m_GainKind == GainKind::kNone) return YParameterWithValue::GetGainRamp(n, start, step, scale);
    const double target = *m_Target;
    if (std::fabs(target - m_Previous) >= 1e-10 && n > 0)
    {
        *start = Gain(m_Previous) * scale;
        const double end = Gain(target) * scale;
        *step = (end - *start) / double(n);
        m_Previous = target;
        return true;
    }
    *start = Gain(target) * scale;
    *step = 0.0;
    return false;
}

void YParameterDouble::LoadValue(double v)
{
    // A stored value that is no number loads the default; an infinite one the range's end.
    if (std::isnan(v)) v = m_Value->GetDefault();
    v = std::max(std::min(v, m_Value->GetMax()), m_Value->GetMin());
    *m_Target = v;
    m_TargetChanged = 1;
    m_Value->Set(v);
}

void YParameterDouble::Store(const YStoreContext& context, bool generic)
{
    if (!MayStore(context)) return;
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (generic || std::fabs(m_Value->Get() - m_Value->GetDefault()) >= 1e-10)
        {
            YVariant value;
            value.SetDouble(ToStorageValue(m_Value->Get()));
            node.SetAttribute(YHashedKey::FromText(GetReferenceText(true, generic)), value);
        }
    }
    else
    {
        const YHashedKey key = YHashedKey::FromText(GetReferenceText(context.IsCurrentFormat(), generic));
        LoadValue(node.HasAttribute(key) ? FromStorageValue(node.GetAttribute(key).AsDouble())
                                         : m_Value->GetDefault());
    }
    if (m_Modulation)
    {
        YString name("MOD");
        name.Append(GetReferenceText(true, generic));
        YDataTreeNode* sub = node.GetOrAddSubItem(name);
        YStoreContext inner;
        inner.m_Flags = uint8_t(context.m_Flags & (YStoreContext::kStore | YStoreContext::kCurrentKeys));
        inner.m_Node = sub;
        m_Modulation->Store(inner);
        if (sub->m_Attributes.m_Count == 0 && sub->m_SubItems.m_Count == 0) sub->Unlink();
    }
}

void YParameterDouble::Register(YParameterOwner* owner, const YString& id, const YString& displayName,
                                const YString& helpText)
{
    YParameter::Register(owner, id, displayName, helpText);
    SetOption(kOptionAppliedAtOnce, false);
    m_RampBits = 0;
    *m_Target = m_Value->GetDefault();
    m_Previous = m_Value->GetDefault();
    m_TargetChanged = 1;
}

void YParameterDouble::StoreAttribute(const YStoreContext& context, const YString& key, double defaultValue)
{
    const YHashedKey hashed = YHashedKey::FromText(key);
    if (context.IsStoring())
    {
        if (std::fabs(m_Value->Get() - defaultValue) < 1e-10) return;
        YVariant value;
        value.SetDouble(ToStorageValue(m_Value->Get()));
        context.m_Node->SetAttribute(hashed, value);
        return;
    }
    LoadValue(context.m_Node->HasAttribute(hashed) ? FromStorageValue(context.m_Node->GetAttribute(hashed).AsDouble())
                                                   : defaultValue);
}

void YParameterDouble::StoreByName(const YStoreContext& context)
{
    StoreAttribute(context, m_Id.IsEmpty() ? YString(m_DisplayName) : YString(m_Id), m_Value->GetDefault());
}

// ---- the kinds ------------------------------------------------------------------------------

YParameterDoubleRamped::YParameterDoubleRamped(double min, double max, double* variable)
    : YParameterDouble(Make<YValueDouble>())
{
    YValueDouble::ConstructDecibel(*m_Value, BindValue(variable, 0.0), min, max);
    m_GainKind = GainKind::kDecibels;
    ResetTarget();
}

YParameterPercent::YParameterPercent(double min, double max, double* variable)
    : YParameterDouble(Make<YValuePercent>(BindValue(variable, min), min, max, YString4()))
{
    ResetTarget();
}

// Built here to share the binding of the other continuous kinds (YParameterMinText.h).
YParameterMinText::YParameterMinText(double min, double max, const YString& minimumText, double* variable)
    : YParameterDouble(Make<YValueMinText>(BindValue(variable, min), min, max, minimumText))
{
    ResetTarget();
}

YParameterTime::YParameterTime(double min, double max, double* variable)
    : YParameterDouble(Make<YValueTime>(BindValue(variable, min), min, max))
{
    ResetTarget();
}

YParameterTimeMinText::YParameterTimeMinText() : YParameterTime(0.0, 1.0)
{
    // Built with "Off" first and then given "Peak", as the dynamics and reverb modules build it.
    Time().SetShape(YValueTime::Shape::kSquare);
    Time().SetMinimumText(YString("Off"));
    Time().SetMinimumText(YString("Peak"));
    m_Value->m_Fine = 0.00025;
    m_Value->m_Coarse = 0.0025;
}

YParameterTimeQuarticMinText::YParameterTimeQuarticMinText(double min, double max, const YString& minimumText)
    : YParameterTime(min, max)
{
    Time().SetMinimumText(minimumText);
}

YParameterFrequencyMinText::YParameterFrequencyMinText(double min, double max, double defaultValue,
                                                       double* variable)
    : YParameterDouble(Make<YValueFrequency>(BindValue(variable, defaultValue), min, max))
{
    m_LogarithmicTarget = true;
    ResetTarget();
}

YParameterFrequencyMaxText::YParameterFrequencyMaxText(double min, double max, double defaultValue,
                                                       double* variable)
    : YParameterFrequencyMinText(min, max, defaultValue, variable)
{
}

namespace
{
double FromLogStorage(double stored, double min, double max)
{
    const double f = std::pow(10.0, stored);
    if (f < min + 0.0001) return min;
    if (f > max - 0.0001) return max;
    return f;
}
}  // namespace

double YParameterFrequencyMinTextLog::ToStorageValue(double value) const { return std::log10(value); }

double YParameterFrequencyMinTextLog::FromStorageValue(double stored) const
{
    return FromLogStorage(stored, m_Value->GetMin(), m_Value->GetMax());
}

double YParameterFrequencyMaxTextLog::ToStorageValue(double value) const { return std::log10(value); }

double YParameterFrequencyMaxTextLog::FromStorageValue(double stored) const
{
    return FromLogStorage(stored, m_Value->GetMin(), m_Value->GetMax());
}

YParameterVolume::YParameterVolume(double min, double max, double* variable)
    : YParameterDouble(Make<YValueVolume>(BindValue(variable, max), min, max, YString4()))
{
    ResetTarget();
}

YParameterVolumeRamped::YParameterVolumeRamped(double min, double max, double* variable)
    : YParameterVolume(min, max, variable)
{
    m_GainKind = GainKind::kLevel;
}

YParameterRatio::YParameterRatio(double min, double max, double* variable)
    : YParameterDouble(Make<YValueRatio>(BindValue(variable, 1.0), min, max, YString4()))
{
    ResetTarget();
}

YParameterDecibel::YParameterDecibel(double min, double max, const YString& maximumText, double* variable)
    : YParameterDouble(Make<YValueQuarticMaxText>(BindValue(variable, min), min, max, YString4("{+0.2} dB")))
{
    static_cast<YValueQuarticMaxText&>(*m_Value).SetMaximumText(maximumText);
    ResetTarget();
}

YParameterDecibelRamped::YParameterDecibelRamped(double min, double max, const YString& maximumText,
                                                 double* variable)
    : YParameterDecibel(min, max, maximumText, variable)
{
    m_GainKind = GainKind::kDecibels;
}

YParameterLogFrequency::YParameterLogFrequency(double min, double max, double* variable)
    : YParameterDouble(Make<YValueLogFrequencyHz>(BindValue(variable, min), min, max, YString4("{0.4}")))
{
    ResetTarget();
}

YString YParameterLogFrequency::NormalizedToText(double x) const
{
    return FormatFrequency(std::exp(m_Value->NormalizedToValue(x) * kLn10));
}

double YParameterLogFrequency::TextToNormalized(const YString& text) const
{
    const double f = ParseFrequencyText(text);
    return f > 0.0 ? m_Value->ValueToNormalized(std::log10(f)) : 0.0;
}

YParameterQ::YParameterQ() : YParameterDouble(Make<YValueQ>(BindValue(nullptr, 0.8746168546108438), 0.0, 1.0, YString4()))
{
    ResetTarget();
}
