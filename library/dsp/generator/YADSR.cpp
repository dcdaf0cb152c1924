// The ADSR object: construction, preparation of the template voice, the per-block tempo and
// tremolo refresh, randomising, presets and the sync grids.
#include "dsp/generator/YADSR.h"

#include "core/YCriticalSection.h"
#include "core/YRandom48.h"
#include "dsp/generator/YSignalGenerator.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <cmath>

namespace
{
constexpr double kTempoEpsilon = 1e-10;
constexpr double kLnOfTen = 2.302585092994046;
// One bar of four beats lasts 240 / bpm seconds.
constexpr double kSecondsPerBarAtOneBpm = 240.0;
// A random tremolo phase always fades in over at least this long.
constexpr double kRandomPhaseFadeIn = 0.02;
constexpr double kSnapEpsilon = 1e-10;

// The smallest beat x 2^k that is at least T (within 1e-10), from q = beat.
double SnapToPowerOfTwo(double t, double q)
{
    while (q > t) q *= 0.5;
    while (q < t - kSnapEpsilon) q *= 2.0;
    return q;
}
}  // namespace

YADSR::YADSR()
{
    PendingSettings = Settings{};
    ActiveSettings = PendingSettings;
    ResetDrawnCurves();
}

YADSR::~YADSR() = default;

void YADSR::ResetDrawnCurves()
{
    EnvelopeAttack.ResetToLine(0.0, 0.5);
    auto peak = std::make_unique<YEnvelopePoint>();
    peak->Init(0.5, 1.0, 0.0);
    EnvelopeAttack.GetPoints().InsertAt(1, std::move(peak));
    EnvelopeAttack.Publish();
    EnvelopeRelease.SetRangeX(0.0, 1.0);
    EnvelopeRelease.ResetToLine(1.0, 0.0);
}

YSignalGenerator& YADSR::TremoloShape()
{
    if (!m_TremoloShape)
    {
        m_TremoloShape = std::make_unique<YSignalGenerator>();
        m_TremoloShape->SetLock(m_Lock);
    }
    return *m_TremoloShape;
}

void YADSR::SetLock(YLockable* lock)
{
    m_Lock = lock;
    if (m_TremoloShape) m_TremoloShape->SetLock(lock);
    for (YEnvelope* e : {&TemplateCurve, &EnvelopeAttack, &EnvelopeRelease}) e->SetOwnerLock(lock);
}

void YADSR::SetParameterGroup(const std::array<YParameterDouble*, YADSRSettings::kCount>* parameters)
{
    m_HasParameters = parameters != nullptr;
    if (parameters)
        m_Parameters = *parameters;
    else
        m_Parameters.fill(nullptr);
}

void YADSR::Update()
{
    YLock lock(m_Lock, true, 1);
    UpdateLocked();
}

bool YADSR::TryUpdate()
{
    if (m_Lock && !m_Lock->Lock(false, 1, false))
    {
        UpdatePending = true;
        return false;
    }
    UpdateLocked();
    if (m_Lock) m_Lock->Unlock(1);
    return true;
}

void YADSR::UpdateLocked()
{
    TremoloShape();
    BuildStageCurve(TemplateVoice, TemplateCurve, ActiveSettings);
    TemplateVoice.Evaluator.Build(TemplateCurve, false, false);
    NotifyChanged(TemplateVoice, Tempo);
}

double YADSR::SnapStageTime(double t, int32_t mode, double beat)
{
    // Without a beat (no host tempo) there is no grid, and the doubling searches would never end.
    if (!(beat > 0.0) || !std::isfinite(beat)) return t;
    switch (mode)
    {
    case kSyncStraight:
        return SnapToPowerOfTwo(t, beat);
    case kSyncTriplets4:
    case kSyncTriplets8:
    case kSyncTriplets16:
    {
        static constexpr double kTriplet[3] = {4.0 / 3.0, 2.0 / 3.0, 1.0 / 3.0};
        const double f = kTriplet[mode - kSyncTriplets4] * beat;
        if (t > f + kSnapEpsilon) return SnapToPowerOfTwo(t, beat);
        const double h = f * 0.5;
        if (t - kSnapEpsilon > h) return f;
        return SnapToPowerOfTwo(t, h);
    }
    case kSyncSixteenths:
    case kSyncEighths:
    case kSyncQuarters:
    {
        static constexpr double kGrid[3] = {0.25, 0.5, 1.0};
        const double q = kGrid[mode - kSyncSixteenths] * beat;
        return std::ceil(t / q) * q;
    }
    default:
        return t;
    }
}

double YADSR::SyncedTremoloRate(int32_t index, double bpm)
{
    const int32_t k = index - 1;
    double cyclesPerBar = std::ldexp(1.0, k / 2 - 5);
    if (k % 2 != 0) cyclesPerBar *= 1.5;
    return cyclesPerBar * bpm / kSecondsPerBarAtOneBpm;
}

const char* const YADSR::kTempoSyncNames[kTempoSyncCount] = {
    "Off", "32", "32 T", "16", "16 T", "8", "8 T", "4", "4 T", "2", "2 T", "1", "1 T",
    "1/2", "1/2 T", "1/4", "1/4 T", "1/8", "1/8 T", "1/16", "1/16 T", "1/32", "1/32 T", "1/64", "1/64 T"};
const char* const YADSR::kStageSyncNames[kStageSyncCount] = {
    "Off", "Straight", "Straight & Triplets (4)", "Straight & Triplets (8)", "Straight & Triplets (16)",
    "1/16", "1/8", "1/4"};

void YADSR::QueueTempoChanged()
{
    YEventT<YEventArgs>& event = m_Events[kTempoChangedEvent];
    if (event.GetHandlerCount() == 0 || event.GetPendingCount() > 0) return;
    YEventArgs args;
    args.m_Sender = this;
    event.ExecuteDelayed(m_EventQueue, args);
}

void YADSR::NotifyChanged(YADSRVoice& voice, double bpm)
{
    const double old = Tempo;
    Tempo = bpm;
    if (std::fabs(old - bpm) >= kTempoEpsilon)
    {
        // Stage times follow the tempo. The audio thread does not wait for an editor that holds
        // the lock: the rebuild is then left to the owner's next Update.
        if (ADSRTempoSync != kSyncOff)
        {
            if (!m_Lock || m_Lock->Lock(false, 1, false))
            {
                UpdateLocked();
                if (m_Lock) m_Lock->Unlock(1);
            }
            else
                UpdatePending = true;
        }
        QueueTempoChanged();
    }
    if (!voice.TremoloOn)
    {
        voice.TremoloIncrement = 0.0;
        voice.TremoloAmount = 0.0;
        voice.FadeInStep = 1.0;
        voice.FadeOutStep = 1.0;
        return;
    }
    const double fs = SampleRate;
    const bool own = voice.Modulated;
    const double rate = own ? voice.ModulatedTremoloRate : ActiveSettings.TremoloRate;
    const double amount = own ? voice.ModulatedTremolo : ActiveSettings.Tremolo;
    const double sustain = own ? voice.ModulatedSustain : ActiveSettings.Sustain;
    double fadeIn = own ? voice.ModulatedFadeIn : ActiveSettings.TremoloFadeIn;
    // Without a sample rate there is nothing to step through: the tremolo stands still.
    if (!(fs > 0.0))
        voice.TremoloIncrement = 0.0;
    else if (bpm >= 0.0 && TempoSync > 0 && TempoSync < kTempoSyncCount)
        voice.TremoloIncrement = SyncedTremoloRate(TempoSync, bpm) / fs;
    else
        voice.TremoloIncrement = std::exp(rate * kLnOfTen) / fs;
    // A stored rate far out of its range overflows to infinity (or is no number), and the phase
    // would become no number, an index outside the wave's table: such a tremolo stands still.
    if (!std::isfinite(voice.TremoloIncrement)) voice.TremoloIncrement = 0.0;
    voice.TremoloAmount = amount * (TremoloBySustain ? sustain : 1.0);
    if (TremoloRandomPhase) fadeIn = std::max(fadeIn, kRandomPhaseFadeIn);
    voice.FadeInStep = 1.0 / std::max(fadeIn * fs, 1.0);
}

void YADSR::Randomize()
{
    const uint32_t draw = YRandom48::Next();
    if (draw % 3 == 0) return;
    PendingSettings.Tremolo = 0.0;
    ActiveSettings.Tremolo = 0.0;
    TemplateVoice.TremoloOn = false;
}

bool YADSR::StorePreset(YDataTreeNode& preset)
{
    if (!m_PresetStore || !m_PresetStore->CreatePreset(preset)) return false;
    Store(YStoreContext{YStoreContext::kStore, &preset});
    return true;
}

bool YADSR::ApplyPreset(YDataTreeNode& preset)
{
    Store(YStoreContext{0, &preset});
    return true;
}
