#include "midi/YModulatorParameterSets.h"

YModulatorBandpass::YModulatorBandpass()
    : m_Min(20.0, 20000.0, 20.0),
      m_Max(20.0, 20000.0, 20000.0),
      m_Q(std::make_unique<YValueDouble>(BindValue(nullptr, 0.0), 0.0, 1.0, YString4("{0.4}")))
{
    m_Min.Frequency().SetMinimumText(YString("Off"));
    m_Max.Frequency().SetMaximumText(YString("Off"));
}

YLFOFollowerParameters::YLFOFollowerParameters() : m_LevelMin(-24.0, 24.0), m_LevelMax(-24.0, 24.0) {}

YLFOEnvelopeParameters::YLFOEnvelopeParameters() : m_ThresholdOn(-24.0, 24.0), m_ThresholdOff(-24.0, 24.0) {}

YLFOPitchParameters::YLFOPitchParameters() : m_FFTSize(0, 1)
{
    for (YParameterLogFrequency* p : {&m_MinFrequency, &m_MaxFrequency, &m_MinRecognized, &m_MaxRecognized})
        StartLogFrequencyAt440(*p);
    m_Stabilization.Value().Set(1.0);
    m_Stabilization.Value().SetDefault(1.0);
    m_Speed.Value().m_Origin = 0.5;
}

YLFOPitchParameters::~YLFOPitchParameters() = default;
