// The distortion module's noise gate: a detector smooths the mean square of all channels, follows
// its root with an attack and a release, and weighs every channel by curve(level) / level, the
// curve running straight through (0, 0), (T / 10, 0), (T, T) and (1, 1) for the threshold T.
#pragma once

#include <cstdint>

class YDistortionGate
{
public:
    // The detector state of one processing context.
    struct Detector
    {
        double meanSquare = 0.0;
        double level = 0.0;
    };

    // Built with no mean-square smoothing and the time constants at 44100 Hz; SetSampleRate
    // replaces them.
    YDistortionGate() = default;

    // Set-up: 0.1 ms mean-square smoothing, 1 ms attack, 20 ms release (each 0 when its time in
    // samples is below 1e-10).
    void SetSampleRate(double sampleRate);
    // Parameter pass (audio thread, no allocation): above -120 dB the curve follows the
    // threshold and the gate is in use; at or below it the gate is off and the curve stays.
    void SetThreshold(double thresholdDb);

    bool IsInUse() const { return m_InUse; }
    // The transfer curve at a level; held at 1 above 1.
    double Curve(double level) const;
    // outputs[c][i] = inputs[c][i] x gain(i) for the first `channels` channels.
    void Process(Detector& detector, float* const* inputs, float* const* outputs, int32_t channels,
                 int32_t count) const;

    // Weight of the new mean square, weight of the previous value.
    double LevelWeights[2] = {1.0, 0.0};
    double AttackCoefficient = 0.9977349953069204;   // exp(-100 / 44100)
    double ReleaseCoefficient = 0.9997732683378947;  // exp(-10 / 44100)

private:
    double m_Low = 0.0;   // T / 10
    double m_High = 0.0;  // T
    bool m_InUse = false;
};
