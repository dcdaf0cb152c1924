// The generator object: defaults, double-buffered settings, the table and how it is read, the
// update cycle and the events.
#include "dsp/generator/YSignalGenerator.h"

#include "core/YRandom48.h"
#include "dsp/generator/YGeneratorShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A random identity: bits 16..47 of the next shared state, all ones counting as 0.
int64_t DrawSeed()
{
    const uint32_t v = YRandom48::Next();
    return v == 0xFFFFFFFFu ? 0 : int64_t(v);
}
}  // namespace

std::atomic<bool> YSignalGenerator::ShowHighlightPosition{true};

void YSignalGenerator::Settings::SetDefaults()
{
    value = YGeneratorShapes::kSineIndex;
    EnvelopeDepth = StepDepth = Smoothness = CustomSampleDepth = 0.0;
    Phase = Skew = FullSkew = Halve = 0.0;
    for (int32_t h = 0; h < kAddedHarmonics; ++h)
        Harmonic[h] = HarmonicPhase[h] = 0.0;
    for (int32_t i = 0; i < kStepSlots; ++i)
        Item[i] = StepPresetValue(i);
    PostEnable = PostWrap = false;
    PostScale = 1.0;
    PostAdd = 0.0;
}

void YSignalGenerator::HarmonicsSettings::SetDefaults()
{
    std::fill(std::begin(Magnitudes), std::end(Magnitudes), 0.0f);
    std::fill(std::begin(Phases), std::end(Phases), 0.0f);
    Magnitudes[0] = 1.0f;
    Harmonicity = 0.5;
    Slope = -0.5;
    Fullness = 0.5;
    FundamentalMinimum = 0.75;
    SampleRatio = 1.0;
    PostProcess = PostProcessSettings{0.0, 0.0, 0.0, 0.0, 0.0};
}

void YSignalGenerator::InitializeShapeTables() { YGeneratorShapes::Initialize(); }

YString YSignalGenerator::GetShapeText(double value) { return YGeneratorShapes::GetShapeText(value); }

YSignalGenerator::YSignalGenerator()
{
    InitializeShapeTables();
    m_Smoother.Reserve(kMaxSmoothing, kTableSize);
    m_Spectrum = std::make_unique<float[]>(kTableSize);
    InterpolateShapeChanges = !LowFrequencyMode;
    // The update inside construction runs without a lock.
    Reset(true);
    m_LockPointer = &m_Lock;
}

YSignalGenerator::~YSignalGenerator() = default;

void YSignalGenerator::SetLock(YLockable* lock)
{
    m_LockPointer = lock ? lock : &m_Lock;
    for (YEnvelope* e : {&Envelope, &Transform, &AmplitudeTransform}) e->SetOwnerLock(lock);
}

YSignalGenerator& YSignalGenerator::Assign(const YSignalGenerator& source)
{
    if (&source == this) return *this;
    m_PeriodRatio = source.m_PeriodRatio;
    m_ReadScale = source.m_ReadScale;
    m_MorphFraction = source.m_MorphFraction;
    std::copy(std::begin(source.m_TableStorage), std::end(source.m_TableStorage), std::begin(m_TableStorage));
    RateNumerator = source.RateNumerator;
    RateDenominator = source.RateDenominator;
    Normalize = source.Normalize;
    Invert = source.Invert;
    m_Integrated = source.m_Integrated;
    // A source that locks its own lock does not lend it: that lock lives and dies with it.
    if (source.m_LockPointer != &source.m_Lock) m_LockPointer = source.m_LockPointer;

    Envelope.Assign(source.Envelope);
    CustomSampleAvailable = source.CustomSampleAvailable;
    std::copy(std::begin(source.CustomSample), std::end(source.CustomSample), std::begin(CustomSample));
    std::copy(std::begin(source.Types), std::end(source.Types), std::begin(Types));
    StepItemCount = source.StepItemCount;
    StepBaseLowest = source.StepBaseLowest;
    StepQuantization = source.StepQuantization;
    TransformEnable = source.TransformEnable;
    AmplitudeTransformEnable = source.AmplitudeTransformEnable;
    Fundamental = source.Fundamental;
    Transform.Assign(source.Transform);
    AmplitudeTransform.Assign(source.AmplitudeTransform);

    ActiveSettings = source.ActiveSettings;
    PendingSettings = source.PendingSettings;

    Count = source.Count;
    Seed = source.Seed;
    SamplePosition = source.SamplePosition;
    SampleAveraging = source.SampleAveraging;
    DetectionMode = source.DetectionMode;
    SampleFilePath = source.SampleFilePath;
    SampleAvailable = source.SampleAvailable;
    m_HarmonicsSample = source.m_HarmonicsSample;
    m_WorkingSample = source.m_WorkingSample;
    std::copy(std::begin(source.SampleMagnitudes), std::end(source.SampleMagnitudes), std::begin(SampleMagnitudes));
    std::copy(std::begin(source.SamplePhases), std::end(source.SamplePhases), std::begin(SamplePhases));
    AnalysisResult = source.AnalysisResult;

    ActiveHarmonics = source.ActiveHarmonics;
    PendingHarmonics = source.PendingHarmonics;

    Mode = source.Mode;
    LowFrequencyMode = source.LowFrequencyMode;
    InterpolateShapeChanges = source.InterpolateShapeChanges;
    Owner = source.Owner;
    HighlightPosition = source.HighlightPosition;
    Interpolate10 = source.Interpolate10;
    Assignable = source.Assignable;
    Changed = source.Changed.load();
    HarmonicsDirty = source.HarmonicsDirty.load();

    m_HighestHarmonic = source.m_HighestHarmonic;
    std::copy(source.m_Spectrum.get(), source.m_Spectrum.get() + kTableSize, m_Spectrum.get());
    KeepSpectrum = source.KeepSpectrum;
    return *this;
}

void YSignalGenerator::SetDefaultCustomShape(YEnvelope& envelope)
{
    envelope.ResetToLine(0.0, 0.0);
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        envelope.GetPoint(i).m_Flags |= YEnvelopePoint::FixedY;
    envelope.SetRangeY(-1.0, envelope.GetMaxY());
    auto rise = std::make_unique<YEnvelopePoint>();
    rise->Init(0.25, 1.0, 0.0);
    envelope.GetPoints().InsertAt(1, std::move(rise));
    auto fall = std::make_unique<YEnvelopePoint>();
    fall->Init(0.75, -1.0, 0.0);
    envelope.GetPoints().InsertAt(2, std::move(fall));
    envelope.Publish();
    envelope.BumpChangeCounter();
}

void YSignalGenerator::ResetSources()
{
    SetDefaultCustomShape(Envelope);
    CustomSampleAvailable = false;
    std::fill(std::begin(CustomSample), std::end(CustomSample), 0.0f);
    StepItemCount = kDefaultStepCount;
    StepBaseLowest = true;
    StepQuantization = 1;
    std::fill(std::begin(Types), std::end(Types), 0);
    Fundamental = 1.0;
    TransformEnable = false;
    AmplitudeTransformEnable = false;
    Transform.ResetToLine(0.0, 1.0);
    AmplitudeTransform.SetRangeY(-1.0, AmplitudeTransform.GetMaxY());
    AmplitudeTransform.ResetToLine(-1.0, 1.0);
}

void YSignalGenerator::Reset(bool update)
{
    Mode = kNormal;
    ResetSources();
    ActiveSettings.SetDefaults();
    PendingSettings.SetDefaults();
    Count = kDefaultHarmonicCount;
    Seed = DrawSeed();
    SamplePosition = 0.2;
    SampleAveraging = 1.0;
    DetectionMode = kAccurateByPitch;
    SampleAvailable = false;
    m_HarmonicsSample.Free();
    m_WorkingSample.Free();
    std::fill(std::begin(SampleMagnitudes), std::end(SampleMagnitudes), 0.0f);
    std::fill(std::begin(SamplePhases), std::end(SamplePhases), 0.0f);
    ActiveHarmonics.SetDefaults();
    PendingHarmonics.SetDefaults();
    if (update)
    {
        CommitSettings();
        Update();
    }
}

void YSignalGenerator::Evaluators::Build(const YSignalGenerator& generator)
{
    envelope.Build(generator.Envelope, false, false);
    transform.Build(generator.Transform, false, false);
    amplitude.Build(generator.AmplitudeTransform, false, false);
}

void YSignalGenerator::PrepareEvaluators()
{
    YLock lock(m_LockPointer, true, 1);
    m_Evaluators.Build(*this);
}

void YSignalGenerator::CommitSettings()
{
    ActiveSettings = PendingSettings;
    ActiveHarmonics = PendingHarmonics;
    PrepareEvaluators();
}

void YSignalGenerator::WriteGuards()
{
    float* t = m_Table;
    if (Interpolate10)
    {
        t[-1] = t[kTableSize - 1];
        t[kTableSize] = t[0];
        t[kTableSize + 1] = t[1];
    }
    else
    {
        t[-1] = t[0];
        t[kTableSize] = t[kTableSize + 1] = t[kTableSize - 1];
    }
}

void YSignalGenerator::Update()
{
    YLock lock(m_LockPointer, true, 1);
    if (Mode == kHarmonics)
    {
        if (HarmonicsDirty.exchange(false))
            GenerateHarmonics(ActiveHarmonics);
        RenderHarmonicsInto(m_Table, ActiveHarmonics, true);
    }
    else if (Mode == kNormal)
    {
        HarmonicsDirty.store(false);
        RenderNormalWith(m_Table, ActiveSettings, true, m_Evaluators);
    }
    WriteGuards();
    m_PeriodRatio = RateDenominator / RateNumerator;
    m_ReadScale = kTableSize * RateNumerator / RateDenominator;
    m_Integrated = false;
    if (KeepSpectrum)
        m_Spectrum[1] = 0.0f;
    RaiseUpdated();
}

void YSignalGenerator::RenderPreview(float* destination)
{
    if (Mode == kHarmonics)
    {
        if (HarmonicsDirty.exchange(false))
            GenerateHarmonics(PendingHarmonics);
        RenderHarmonicsInto(destination, PendingHarmonics, false);
    }
    else if (Mode == kNormal)
    {
        // The preview has evaluators of its own: those of the table belong to Update.
        auto evaluators = std::make_unique<Evaluators>();
        evaluators->Build(*this);
        RenderNormalWith(destination, PendingSettings, false, *evaluators);
    }
}

double YSignalGenerator::ValueAt(double position) const
{
    const double x = position * m_ReadScale;
    const double whole = std::trunc(x);
    const int32_t i = int32_t(std::fmod(whole, double(kTableSize)));
    const int32_t k = i < 0 ? i + kTableSize : i;  // a negative position reads its cycle's entry
    const float a = m_Table[k], b = m_Table[k + 1];
    return double(a + (b - a) * float(x - whole));
}

void YSignalGenerator::NormalizeTable()
{
    YLock lock(m_LockPointer, true, 1);
    float* t = m_Table;
    const auto [lo, hi] = std::minmax_element(t, t + kTableSize);
    const float low = *lo, range = *hi - *lo;
    for (int32_t i = 0; i < kTableSize; ++i)
        t[i] -= low;
    if (range > 1e-6f)
    {
        const float scale = 2.0f / range;
        for (int32_t i = 0; i < kTableSize; ++i)
            t[i] = t[i] * scale - 1.0f;
    }
    WriteGuards();
}

void YSignalGenerator::Integrate(bool closeCycle)
{
    YLock lock(m_LockPointer, true, 1);
    if (m_Integrated)
    {
        CommitSettings();
        Update();
    }
    m_Integrated = true;
    float* t = m_Table;
    double sum = 0.0;
    for (int32_t i = 0; i < kTableSize; ++i)
    {
        sum += t[i];
        t[i] = float(sum);
    }
    NormalizeTable();
    if (closeCycle && std::fabs(t[kTableSize - 1] - t[kTableSize]) > 0.001f)
    {
        constexpr int32_t kHalf = kTableSize / 2;
        for (int32_t i = 0; i < kHalf; ++i)
            t[kTableSize - 1 - i] = t[i] + (t[kTableSize - 1 - i] - t[i]) * float(i) / float(kHalf);
        WriteGuards();
    }
}

void YSignalGenerator::RaiseSettingsChanged()
{
    if (m_SettingsChanged.GetHandlerCount() > 0 && m_SettingsChanged.GetPendingCount() == 0)
    {
        YEventArgs args;
        args.m_Sender = this;
        m_SettingsChanged.ExecuteDelayed(m_EventQueue, args);
    }
}

void YSignalGenerator::RaiseUpdated()
{
    if (m_Updated.GetHandlerCount() > 0)
    {
        YEventArgs args;
        args.m_Sender = this;
        m_Updated.ExecuteDelayed(m_EventQueue, args);
    }
}

void YSignalGenerator::OnPresetsChanged()
{
    Changed.store(true);
    HarmonicsDirty.store(true);
    RaiseSettingsChanged();
}
