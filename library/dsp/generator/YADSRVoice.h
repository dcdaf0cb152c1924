// The settings of an ADSR envelope and one running voice of it (YADSR.h): the parameter part that
// the template shares with every voice (stage boundaries in samples, tremolo steps, the curve in
// segment form), the run state, and the voice's own modulated settings.
#pragma once

#include "envelope/YEnvelopeEvaluator.h"

#include <cstdint>
#include <memory>
#include <vector>

class YEnvelope;
struct YEnvelopePoint;

struct YADSRSettings
{
    static constexpr int32_t kCount = 14;
    enum Index : int32_t
    {
        kDelay,
        kAttack,
        kHold,
        kDecay,
        kRelease,
        kTremoloFadeIn,
        kSustain,
        kSmoothing,
        kHoldLevel,
        kTremolo,
        kAttackShape,
        kDecayShape,
        kReleaseShape,
        kTremoloRate,
    };
    static constexpr double kDefaultTremoloRate = 0.7781512503836436;  // log10 of 6 Hz

    double Delay = 0.0;          // seconds of silence before the attack
    double Attack = 0.01;        // seconds from 0 to the peak 1.0
    double Hold = 0.0;           // seconds at the hold level after the peak
    double Decay = 0.01;         // seconds from the hold level to the sustain level
    double Release = 0.05;       // seconds from the release start to 0
    double TremoloFadeIn = 0.0;  // seconds for the tremolo to reach full depth
    double Sustain = 0.5;        // level
    double Smoothing = 0.0;      // corner smoothing of the standard curve
    double HoldLevel = 1.0;      // level at the end of the hold stage
    double Tremolo = 0.0;        // tremolo amount; 1e-5 or less is off
    double AttackShape = 0.0;    // curvature of the attack, -1..1
    double DecayShape = 0.0;     // curvature of hold and decay
    double ReleaseShape = 0.0;   // curvature of the release
    double TremoloRate = kDefaultTremoloRate;  // log10 of hertz

    // Setting k in the order above.
    double& At(int32_t k);
    double At(int32_t k) const;
};

class YADSRVoice
{
public:
    static constexpr double kIdlePosition = -1e50;
    static constexpr double kNoRelease = 1e50;

    YADSRVoice();
    ~YADSRVoice();
    YADSRVoice(const YADSRVoice&) = delete;
    YADSRVoice& operator=(const YADSRVoice&) = delete;

    // Idle (before first use, and for a hard restart): no release, not stopped, far before the
    // curve, tremolo at phase 0 and depth 0.
    void MakeIdle();

    // ---- parameter part ----
    double DelayEnd, AttackEnd, HoldEnd, DecayEnd, ReleaseStart, ReleaseEnd;
    double FadeInStep, FadeOutStep;
    double TremoloIncrement, TremoloAmount;
    YEnvelopeEvaluator Evaluator;
    bool TremoloOn = false;
    bool Modulated = false;
    double ModulatedTremoloRate = 0.0, ModulatedTremolo = 0.0, ModulatedSustain = 0.0, ModulatedFadeIn = 0.0;

    // ---- run state ----
    bool Released = false;
    bool ReleasePending = false;
    bool Stopped = false;
    bool FadingIn = false;
    double Position = kIdlePosition;
    double ReleaseCountdown = kNoRelease;
    double ReleaseScale = 1.0;
    double TremoloPhase = 0.0;  // cycles, kept in 0..1
    double TremoloDepth = 0.0;

    // ---- the voice's own settings (a modulated start fills them) ----
    YADSRSettings Settings;

private:
    friend class YADSR;
    // Where a modulated start or release builds its curve: made by YADSR::PrepareVoice.
    std::unique_ptr<YEnvelope> m_Curve;
    std::unique_ptr<YEnvelope> m_ReleaseCopy;
    // Point records the curves give back when they shrink and take again when they grow, in a
    // list whose room PrepareVoice reserved.
    std::vector<std::unique_ptr<YEnvelopePoint>> m_SparePoints;
};
