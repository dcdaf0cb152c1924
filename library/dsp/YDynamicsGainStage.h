// The transfer tier of the dynamics core: the detector's smoothed level becomes a gain through a
// transfer curve (output level over input level), interpolated in the linear, square-root or
// logarithmic domain; the applied gain mixes that gain, scaled by input, output and make-up
// gains, with unity. Serves the saturator, limiter and dynamic equaliser bands directly and the
// multichannel processor on top.
//
// Threads: UpdateDetector runs where the owner applies its parameters, serialised with
// processing (allocation-free for curves within ReserveCurves and settings curves within their
// reserved points); ComputeGain and ProcessSilentChannel run on the audio thread and allocate nothing
// (blocks are worked through in runs of up to 1024 samples on the stack).
#pragma once

#include "dsp/YDynamicsDetector.h"

class YDynamicsGainStage : public YDynamicsDetector
{
public:
    YDynamicsGainStage() = default;

    // The detector group, then the transfer group. Transforms the settings' curves in place into
    // the curve domain (the settings are a scratch copy in every owner).
    void UpdateDetector(YLevelDetector& settings);
    // Room in the curve evaluators for transfer curves of up to `points` points, so that
    // UpdateDetector allocates nothing for curves within it. Allocates: the owner's set-up.
    void ReserveCurves(int32_t points);
    // values: the squared detection signal on entry, the gain to apply on return.
    void ComputeGain(YLevelDetectorState& state, float* values, int32_t n);
    // The detector over n silent samples; traces filled, no gains.
    void ProcessSilentChannel(YLevelDetectorState& state, int32_t n);
    // The gain of the first (or second) curve at one level, in the current domain.
    double GainAtLevel(double level) { return GainOf(m_Curve, level); }
    double GainAtLevelSecond(double level) { return GainOf(m_SecondCurve, level); }

    double GetWetGain() const { return m_WetGain; }
    double GetDry() const { return m_Dry; }
    double GetOutputGain() const { return m_OutputGain; }
    double GetInputGain() const { return m_InputGain; }
    double GetInverseGain() const { return m_InverseGain; }
    int32_t GetCurveDomain() const { return m_CurveDomain; }

    bool KeepLevelTrace = false;
    bool KeepGainTrace = false;
    int32_t DetectorChannels = 0;

protected:
    double m_Mix = 1.0;
    double m_Dry = 0.0;
    double m_InputGain = 1.0;
    double m_OutputGain = 1.0;
    double m_WetGain = 1.0;
    double m_InverseGain = 1.0;

private:
    double GainOf(YEnvelopeEvaluator& curve, double level) const;
    void CurveValues(float* curve, const float* level, int32_t n);

    int32_t m_CurveDomain = 1;
    YEnvelopeEvaluator m_Curve;
    YEnvelopeEvaluator m_SecondCurve;
};
