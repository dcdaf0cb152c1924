// The channel block helpers with which modules end their blocks: gain, balance, dry/wet mix and
// stereo width, plain and with per-sample modulation. Each instance owns one
// (YAudioPlugin::GetChannelHelpers); it reads the instance's channel count in use, modulation
// voice and modulation piece length, so the laws live in one place for every module.
#pragma once

#include <cstdint>

class YAudioPlugin;
class YParameterDouble;

class YChannelHelpers
{
public:
    explicit YChannelHelpers(YAudioPlugin& instance) : m_Instance(instance) {}
    YChannelHelpers(const YChannelHelpers&) = delete;
    YChannelHelpers& operator=(const YChannelHelpers&) = delete;

    // ---- plain helpers (YChannelHelpers.cpp) ----------------------------------------------------
    // Audio thread. They work on the first the instance's GetChannelCountInUse() channels (2 for the stereo
    // ones). A parameter that holds still is applied as a constant, one that moved as a linear
    // per-sample ramp from its previous block value; identities touch no sample. The mix, balance
    // and width helpers keep their previous block value in the parameter. No allocation: per-
    // sample weights live in fixed stack chunks.
    void CopyChannels(float** source, float** destination, int32_t count);
    void ClearChannels(float** channels, int32_t count);
    void ScaleChannels(float** channels, int32_t count, float factor);
    void ApplyGain(YParameterDouble& gain, float** channels, int32_t count);
    void ApplyGainTo(YParameterDouble& gain, float** inputs, float** outputs, int32_t count, bool add);
    static void ApplyGainRampTo(float* output, const float* input, int32_t count, double start, double step, bool add);
    // The gain's block ramp into (or added to) one channel.
    static void ApplyParameterGainTo(YParameterDouble& gain, float* output, const float* input, int32_t count, bool add);
    // ApplyGain with the ramp's ends raised to the exponent.
    void ApplyGainPower(YParameterDouble& gain, float** channels, int32_t count, double exponent);
    // Stereo balance b (-1..1): b >= 0: L' = (1 - b) L, R' = R + b L; b < 0: L' = L - b R, R' = (1 + b) R.
    void ApplyBalanceTo(YParameterDouble& balance, float** inputs, float** outputs, int32_t count, bool add);
    // ApplyBalanceTo with b = balance + offset (clamped) and the gain's block ramp as overall factor.
    void ApplyGainAndBalanceTo(YParameterDouble& gain, YParameterDouble& balance, double offset, float** inputs,
                               float** outputs, int32_t count, bool add);
    // ApplyBalanceTo with both outputs x (1 + (l - 1) |b|), l = 10^((dB - 6) / 20) of the level.
    void MixDryWetLevel(YParameterDouble& balance, YParameterDouble& level, float** inputs, float** outputs, int32_t count,
                        bool add);
    // dst = dst x min(2 - v, 1) + src x min(v, 1) for the mix v on 0..2; equal power scales both
    // weights by 0.70710677 + |v - 1| (1 - 0.70710677).
    void MixDryWetWide(YParameterDouble& mix, float** source, float** destination, int32_t count, bool equalPower);
    // wet = wet x w + dry x (1 - w), or with equal power sin and cos of w pi / 2.
    void MixDryWet(YParameterDouble& mix, float** dry, float** wet, int32_t count, bool equalPower);
    // Width w = value + 1 on the first two channels: L' = g(1 + w) L + g(1 - w) R, likewise R;
    // g = 0.5, or 0.5 / sqrt((1 + w^2) / 2) for equal power.
    void ApplyStereoWidth(YParameterDouble& width, float** channels, int32_t count, bool equalPower);

    // ---- the same for modulated parameters (YChannelHelpersModulated.cpp) ----------------------
    // Audio thread, under the block lock. A parameter whose modulation is switched on and active
    // gets one value per sample, rendered through the instance's modulation voice from its
    // previous block value to its target; any other is applied as its target. Either way the
    // target becomes the previous block value. Scratch blocks stay on the stack up to 1024
    // samples and come from the scratch pool above that: no allocation once the pool is warm.
    //
    // Gain in decibels times factor, into the outputs (in place when they are the inputs).
    void ApplyModulatedGain(YParameterDouble& gain, float** inputs, float** outputs, int32_t count, double factor);
    // Gain as a linear volume whose square is applied, written or added into the outputs.
    void ApplyModulatedGainTo(YParameterDouble& gain, float** inputs, float** outputs, int32_t count, bool add);
    // ApplyGainAndBalanceTo's law with the squared volume and the balance per sample; fewer than
    // two channels: ApplyModulatedGainTo.
    void ApplyModulatedGainAndBalanceTo(YParameterDouble& gain, YParameterDouble& balance, float** inputs,
                                        float** outputs, int32_t count, bool add);
    // MixDryWetLevel's law with the balance and the level (dB, 6 = unity) per sample; fewer than
    // two channels copy or add.
    void MixModulatedDryWet(YParameterDouble& balance, YParameterDouble& level, float** inputs, float** outputs,
                            int32_t count, bool add);
    // MixDryWet with the mix per sample.
    void ApplyModulatedStereo(YParameterDouble& mix, float** dry, float** wet, int32_t count, bool equalPower);
    // ApplyStereoWidth's law with factor 1 + w for the value w, then both channels x 10^(g / 20),
    // g = 0.55 w^2 - 4.85 w for w >= 0 and -2.3 w below. A per-sample width changes once per
    // modulation piece (the instance's GetModulationPieceLength), with the value at the piece's first sample.
    void ApplyModulatedWidth(YParameterDouble& width, float** channels, int32_t count);
    // The parameter's values for the block in value units: a ramp from the previous block value
    // to the target in the curve's normalized domain (a constant when the step is below 1e-10),
    // plus the modulation when it is on, through the curve into min..max.
    void GetModulatedValue(YParameterDouble& parameter, double* buffer, int32_t count);
    // The normalized target with the modulation at the block's first sample added in the
    // modulation's domain (hertz for log-frequency parameters), wrapped or limited to 0..1;
    // without modulation the normalized target.
    double GetModulatedParameterValue(YParameterDouble& parameter);

private:
    YAudioPlugin& m_Instance;
};
