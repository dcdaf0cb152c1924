#include "dsp/YEqBandParameters.h"

#include "dsp/YEqGraphModel.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kMinQ = 0.05;
constexpr double kMaxQ = 20.0;

double PositionOfTypedQ(const YString& text)
{
    return YEqWidth::PositionOf(std::clamp(text.ToDouble(), kMinQ, kMaxQ));
}
}  // namespace

bool YEqBandQualityValue::ParseText(const YString& text)
{
    const double old = Get();
    Set(PositionOfTypedQ(text));
    return std::fabs(Get() - old) >= 1e-10;
}

double YEqBandQualityValue::TextToNormalized(const YString& text) const
{
    return PositionOfTypedQ(text);
}

YEqBandParameterQuality::YEqBandParameterQuality()
{
    m_Value = std::make_unique<YEqBandQualityValue>();
    m_Value->SetRange(0.0, 1.0);
    m_Value->SetDefault(YEqWidth::kDefaultPosition);
    m_Value->Set(YEqWidth::kDefaultPosition);
    ResetTarget();
}

YEqBandParameters::YEqBandParameters()
    : Gain(-24.0, 24.0),
      Dynamics(-24.0, 24.0),
      Attack(0.0, 1.0, YString("Auto")),
      Release(0.0, 1.0, YString("Auto")),
      LevelGain(-24.0, 24.0)
{
    auto& frequency = Frequency.Value();
    frequency.m_Fine = 0.00075;
    frequency.m_Coarse = 0.0075;
    frequency.SetDefault(2.6434526764861874);
    frequency.Set(2.6434526764861874);
    Threshold.Value().SetDefault(1.0);
    Threshold.Value().Set(1.0);
    DetectorDelay.Value().SetDefault(1.0);
    DetectorDelay.Value().Set(1.0);
}

YEqBandParameters::~YEqBandParameters()
{
    DisconnectAll();
}

YParameter& YEqBandParameters::Registered(int32_t i)
{
    YParameter* const all[kRegistered] = {&Enable, &Frequency, &Gain, &Q, &Type, &Harmonics, &HarmonicsSemitones};
    return *all[i];
}

void YEqBandParameters::SetModel(YEqGraphModel* model)
{
    m_Model = model;
    Enable.m_Model = Frequency.m_Model = Gain.m_Model = Q.m_Model = Type.m_Model = model;
    Harmonics.m_Model = HarmonicsSemitones.m_Model = Dynamics.m_Model = Attack.m_Model = model;
    Release.m_Model = RMSLength.m_Model = PeakHold.m_Model = Threshold.m_Model = model;
    LevelGain.m_Model = LinkChannels.m_Model = DetectorDelay.m_Model = Transient.m_Model = model;
    YParameter* const all[] = {&Enable,  &Frequency, &Gain,      &Q,         &Type,      &Harmonics,
                               &HarmonicsSemitones,  &Dynamics,  &Attack,    &Release,   &RMSLength,
                               &PeakHold, &Threshold, &LevelGain, &LinkChannels, &DetectorDelay, &Transient};
    for (YParameter* p : all) p->m_ValueChangedEvent.ConnectUnique(this, &YEqBandParameters::OnValueChanged);
}

void YEqBandParameters::OnValueChanged(const YEventValue& args)
{
    MarkBandSetChanged(m_Model, args.m_Sender);
}
