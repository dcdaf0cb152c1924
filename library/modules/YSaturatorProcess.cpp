// The saturator module's signal path: parameter changes into waveshaper and compander settings,
// then per block the compressor half of the compander, the waveshaper with its depth and even
// harmonics, clipping, the harmonics generator, the expander half, the final clipping and the
// output gain (or the limiter's ceiling).
#include "modules/YSaturator.h"

#include "dsp/YTransferCurve.h"
#include "platform/ipp/Ipp.h"
#include "plugin/YChannelHelpers.h"
#include "simd/YSimdArithmeticKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
// Values that moved less than this since the previous block hold still.
constexpr double kSatUnchanged = 1e-10;
// An even-harmonics amount from this up counts (and turns antialiasing off).
constexpr double kEvenActive = 1e-5;
// Harmonic amounts from this up count.
constexpr double kHarmonicActive = 1e-8;
// The compander works per chunk of this many samples on the stack.
constexpr int32_t kSatChunk = 256;
// The compander's shape spans 0 .. 96 dB of level range; its automatic output-gain share.
constexpr double kCompanderTopDb = 0.0;
constexpr double kCompanderMakeUp = 0.5;
constexpr int32_t kCompanderSquaredShape = 1;
constexpr int32_t kCompanderSegments = 1;
constexpr double kInfiniteRatioValue = 20.0;
constexpr double kInfiniteRatio = 1.7e308;
constexpr float kClip = 1.0f;
// The modulated entry works on at most this many channels.
constexpr int32_t kSatMaxModulatedChannels = 8;

double SatDecibels(double db) { return std::pow(10.0, db / 20.0); }

// The block ramp of a parameter: from its previous block value to its target; the target becomes
// the previous.
void TakeSatRamp(YParameterDouble& p, int32_t n, double& start, double& step)
{
    const double current = p.GetTarget(), previous = p.GetPrevious();
    if (std::fabs(current - previous) >= kSatUnchanged && n > 0)
    {
        start = previous;
        step = (current - previous) / n;
        p.SetPrevious(current);
    }
    else
    {
        start = current;
        step = 0.0;
    }
}

void ClipChannels(float** y, int32_t at, int32_t n, int32_t channels)
{
    for (int32_t c = 0; c < channels; ++c)
        if (y[c]) YSimdKernelTable::VecClamp(y[c] + at, y[c] + at, n, -kClip, kClip);
}
}  // namespace

void YSaturatorHarmonics::Process(float* samples, int32_t n) const
{
    int32_t order = 0;
    for (int32_t k = 5; k >= 2 && order == 0; --k)
        if (std::fabs(amounts[k - 2]) > kHarmonicActive) order = k;
    if (order == 0)
    {
        const double scale = std::fabs(fundamental) > kHarmonicActive ? fundamental * inputGain : 0.0;
        ippsMulC_32f_I(float(scale), samples, n);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
    {
        const double v = inputGain * samples[i];
        const double u = std::clamp(v, -1.0, 1.0);
        double out = fundamental * v;
        double before = u, last = 2.0 * u * u - 1.0;
        out += amounts[0] * (last + 1.0);
        for (int32_t k = 3; k <= order; ++k)
        {
            const double next = 2.0 * u * last - before;
            out += amounts[k - 2] * (k % 2 == 0 ? next - 1.0 : next);
            before = last;
            last = next;
        }
        samples[i] = float(out);
    }
}

void YSaturator::UpdateCompander()
{
    YLevelDetector& s = m_CompanderSettings;
    s.SetDefaults();
    s.InputGain = s.OutputGain = 1.0;
    s.AutoMakeUp = 0.0;
    s.Invert = false;
    s.CurveDomain = kCompanderSquaredShape;
    s.SecondCurve = false;
    s.SampleRate = GetProcessingSampleRate() > 0.0 ? GetProcessingSampleRate() : GetSampleRate();
    s.Attack = m_CompanderAttack.GetTarget();
    s.Release = m_CompanderRelease.GetTarget();
    s.Mix = m_CompanderDryWet.GetTarget();
    s.OutputGain = SatDecibels(m_CompanderOutput.GetTarget());
    s.AutoMakeUp = kCompanderMakeUp;
    const double level = m_CompanderThreshold.GetTarget();
    s.Threshold = level * level;
    YTransferSegment segment;
    segment.Threshold = s.Threshold;
    const double ratio = m_CompanderRatio.GetTarget();
    segment.Ratio = std::fabs(ratio - kInfiniteRatioValue) < kSatUnchanged ? kInfiniteRatio : ratio;
    s.TransferCurve.ClearPoints();
    s.SecondTransferCurve.ClearPoints();
    YTransferCurve::Build(&segment, kCompanderSegments, nullptr, s.TransferCurve, kCompanderTopDb, false);
    m_CompanderStage.UpdateDetector(s);
    for (auto& state : m_CompanderStates) m_CompanderStage.PrepareChannel(*state);
}

void YSaturator::ApplyParameterChanges()
{
    const int32_t mode = std::clamp(int32_t(m_Mode.Value().Get()), 0, kModeCount - 1);
    if (!m_LimiterForm) m_SaturationOn = mode < YWaveshaper::kDisabled;
    const bool evenOff = m_EvenHarmonics.GetTarget() < kEvenActive;
    const bool antialias = m_LimiterForm ? evenOff : evenOff && m_Antialiasing.Get();
    const double threshold = m_Threshold.GetTarget();
    m_Shaper.SetCurve(mode, threshold * threshold, true, antialias);
    m_CompanderOn = m_CompanderSection && m_Compander.Get();
    if (m_CompanderOn) UpdateCompander();
    RequestEditorRefresh();
}

void YSaturator::ResetProcessing()
{
    ResetBasic();
    const int32_t channels = std::max(GetChannelCountInUse(), 1);
    m_ShaperStates.assign(size_t(channels), YShaperChannelState{});
    while (int32_t(m_CompanderStates.size()) < channels) m_CompanderStates.push_back(std::make_unique<YLevelDetectorState>());
    m_CompanderStates.resize(size_t(channels));
    for (auto& state : m_CompanderStates) state->Reset();
    // Room for the compander's largest shape: rebuilding it before a block allocates nothing.
    m_CompanderSettings.TransferCurve.ReservePoints(YTransferCurve::MaxPoints(kCompanderSegments));
    m_CompanderStage.ReserveCurves(YTransferCurve::MaxPoints(kCompanderSegments));
    for (YParameterDouble* p : {static_cast<YParameterDouble*>(&m_InputGain), static_cast<YParameterDouble*>(&m_OutputGain),
                                static_cast<YParameterDouble*>(&m_DryWet), static_cast<YParameterDouble*>(&m_EvenHarmonics)})
        p->SetPrevious(p->GetTarget());
    // The modulated entry's scratch, for the longest piece the instance processes.
    m_ScratchLength = m_ParameterModulation ? std::max({GetMaxPieceLength(), GetEffectiveMaxBlockSize(), 1}) : 0;
    m_ModulatedScratch.assign(size_t(2 * channels) * size_t(m_ScratchLength), 0.0f);
    ApplyParameterChanges();
}

void YSaturator::ProcessModulatedBlock(float** inputs, float** outputs, int32_t count)
{
    const int32_t channels = std::min({GetChannelCountInUse(), int32_t(m_ShaperStates.size()), kSatMaxModulatedChannels});
    if (!inputs || !outputs || channels <= 0 || count <= 0 || count > m_ScratchLength) return;
    float* dry[kSatMaxModulatedChannels] = {};
    float* gained[kSatMaxModulatedChannels] = {};
    for (int32_t c = 0; c < channels; ++c)
    {
        dry[c] = m_ModulatedScratch.data() + size_t(2 * c) * size_t(m_ScratchLength);
        gained[c] = dry[c] + m_ScratchLength;
        if (inputs[c])
            ippsCopy_32f(inputs[c], dry[c], count);
        else
            ippsZero_32f(dry[c], count);
    }
    YChannelHelpers& helpers = GetChannelHelpers();
    helpers.ApplyModulatedGain(m_InputGain, dry, gained, count, 1.0);
    ProcessSignal(gained, outputs, count, channels, true);
    if (m_LimiterForm)
        helpers.ApplyGain(m_OutputGain, outputs, count);
    else
        helpers.ApplyModulatedGain(m_OutputGain, outputs, outputs, count, 1.0);
    helpers.ApplyModulatedStereo(m_DryWet, dry, outputs, count, false);
}

void YSaturator::ProcessChunk(float** x, float** y, int32_t at, int32_t n, int32_t channels, double gainStart,
                              double gainStep, double depthStart, double depthStep, double evenStart, double evenStep)
{
    alignas(32) float gains[8][kSatChunk];
    const int32_t companded = m_CompanderOn ? std::min(channels, 8) : 0;
    // 2. Compressor half: y = x w with the compander's gains w of x^2.
    for (int32_t c = 0; c < channels; ++c)
    {
        if (!x[c] || !y[c]) continue;
        if (c < companded && c < int32_t(m_CompanderStates.size()))
        {
            float* w = gains[c];
            for (int32_t i = 0; i < n; ++i) w[i] = x[c][at + i] * x[c][at + i];
            m_CompanderStage.ComputeGain(*m_CompanderStates[size_t(c)], w, n);
            for (int32_t i = 0; i < n; ++i) y[c][at + i] = x[c][at + i] * w[i];
        }
        else if (x[c] != y[c])
            ippsCopy_32f(x[c] + at, y[c] + at, n);
    }
    // 4. The waveshaper, with the input gain, depth and even-harmonics ramps.
    if (m_LimiterForm || m_SaturationOn)
    {
        const bool ramp = std::fabs(depthStep) >= kSatUnchanged || std::fabs(evenStep) >= kSatUnchanged;
        float* rows[8];
        const int32_t shaped = std::min(channels, 8);
        for (int32_t c = 0; c < shaped; ++c) rows[c] = y[c] ? y[c] + at : nullptr;
        for (int32_t c = 0; c < shaped; ++c)
            if (rows[c])
                m_Shaper.ProcessChannels(&m_ShaperStates[size_t(c)], &rows[c], &rows[c], n, 1, ramp, depthStart, depthStep,
                                         gainStart, gainStep, evenStart, evenStep);
        const bool clipSection = !m_ClippingSection || m_Clip.Get();
        const bool clipAfter = !m_ClipAtEnd.Get() && clipSection;
        if (clipAfter && (evenStart > kEvenActive || std::fabs(depthStart - 1.0) >= kSatUnchanged)) ClipChannels(y, at, n, channels);
    }
    // 5. The harmonics generator.
    if (!m_LimiterForm && m_Harmonics.Get())
    {
        YSaturatorHarmonics h;
        h.inputGain = SatDecibels(m_HarmonicsGain.GetTarget());
        h.fundamental = 1.0;
        for (int32_t k = 0; k < 4; ++k) h.amounts[k] = m_Harmonic[k].GetTarget() * depthStart;
        for (int32_t c = 0; c < channels; ++c)
            if (y[c]) h.Process(y[c] + at, n);
    }
    // 6. Expander half: the compression undone.
    for (int32_t c = 0; c < companded; ++c)
        if (y[c])
            for (int32_t i = 0; i < n; ++i) y[c][at + i] = gains[c][i] > 0.0f ? y[c][at + i] / gains[c][i] : 0.0f;
    // 8. Clipping at the end.
    if (m_ClippingSection && m_ClipAtEnd.Get() && m_Clip.Get()) ClipChannels(y, at, n, channels);
}

void YSaturator::ProcessSignal(float** x, float** y, int32_t n, int32_t channels, bool unitGainAndDepth)
{
    // 1. Block values: the depth ramp, the input gain's linear ramp (1 in the limiter form).
    double depthStart = 1.0, depthStep = 0.0, evenStart, evenStep, gainStart = 1.0, gainStep = 0.0;
    if (!unitGainAndDepth) TakeSatRamp(m_DryWet, n, depthStart, depthStep);
    TakeSatRamp(m_EvenHarmonics, n, evenStart, evenStep);
    if (!m_LimiterForm && !unitGainAndDepth) m_InputGain.GetGainRamp(n, &gainStart, &gainStep, 1.0);
    for (int32_t at = 0; at < n; at += kSatChunk)
    {
        const int32_t m = std::min(kSatChunk, n - at);
        ProcessChunk(x, y, at, m, channels, gainStart + at * gainStep, gainStep, depthStart + at * depthStep, depthStep,
                     evenStart + at * evenStep, evenStep);
    }
}

void YSaturator::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    const int32_t channels = std::min(GetChannelCountInUse(), int32_t(m_ShaperStates.size()));
    if (!inputs || !outputs || channels <= 0 || count <= 0) return;
    if (m_ParameterModulation && count <= m_ScratchLength)
    {
        ProcessModulatedBlock(inputs, outputs, count);
        return;
    }
    ProcessSignal(inputs, outputs, count, channels, false);
    GetChannelHelpers().ApplyGain(m_OutputGain, outputs, count);
    if (m_LimiterForm) SetOutputCeiling(SatDecibels(m_OutputGain.GetTarget()));
}
