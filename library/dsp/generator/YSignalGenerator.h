// The signal generator: one cycle of a periodic waveform as a table of 8192 floats, which the
// LFO modulators, the vibrato, the ADSR's tremolo and the shape editors read by phase.
//
// Normal mode builds the cycle from a morph between 16 standard shapes, a drawn custom shape, a
// step sequence and a custom sample, then runs a chain of operations (rotation, time warps,
// moving the middle, added harmonics, a drawn phase transform, smoothing, normalisation, an
// amplitude curve, a post stage). Harmonics mode synthesises it from 256 harmonics.
//
// Settings exist twice: writers (settings store, editors, parameter groups; GUI thread) change
// the pending records, CommitSettings copies them to the active ones, and Update renders the
// active ones into the table under the generator's lock. An audio-side owner that finds Changed
// set clears it and calls Update; readers read the table without a lock.
//
// Threads: Update may run on the audio thread: it allocates nothing and plans nothing (the
// envelope evaluators it uses are built by the writers, in CommitSettings or PrepareEvaluators;
// its work blocks come from the scratch pool). Everything else is the writer's (GUI) thread.
#pragma once

#include "core/YEvent.h"
#include "core/YReadWriteLock.h"
#include "core/YCriticalSection.h"
#include "core/YString.h"
#include "dsp/YGaussianSmoother.h"
#include "envelope/YEnvelope.h"
#include "envelope/YEnvelopeEvaluator.h"
#include "io/YSampleBuffer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class YDataTreeNode;
struct YStoreContext;
class YSamplePitchDetector;

// What the generator's preset operations need of a preset store, which lives above this area:
// asking for a new preset's name and keeping the identity of the current preset.
class YGeneratorPresetStore
{
public:
    virtual ~YGeneratorPresetStore() = default;
    // Asks for a name and writes it into the preset node; false when cancelled.
    virtual bool CreatePreset(YDataTreeNode& preset) = 0;
    // Writes or reads the identity of the current preset ("CurrentPresetID").
    virtual void StoreCurrentPreset(const YStoreContext& context) = 0;
};

class YSignalGenerator
{
public:
    static constexpr int32_t kTableSize = 8192;
    static constexpr int32_t kStepSlots = 32;
    static constexpr int32_t kDefaultStepCount = 8;
    static constexpr int32_t kHarmonicSlots = 256;
    static constexpr int32_t kDefaultHarmonicCount = 32;
    static constexpr int32_t kAddedHarmonics = 7;  // harmonics 2 .. 8 of the operations
    static constexpr int32_t kMaxSmoothing = 256;  // half-width of the longest smoothing kernel (Smoothness 1)

    enum Mode : int32_t
    {
        kNormal = 0,
        kHarmonics = 1,
    };
    enum DetectionMode : int32_t
    {
        kQuick = 0,
        kAccurateByDetection = 1,
        kAccurateByPitch = 2,
    };

    // The shape settings (held pending and active).
    struct Settings
    {
        double value;              // position in the 16 standard shapes, 0..15
        double EnvelopeDepth;      // mix of the custom shape
        double StepDepth;          // depth and mix of the step sequence
        double Smoothness;         // 0..1: smoothing up to 256 samples
        double CustomSampleDepth;  // mix of the custom sample
        double Phase;              // rotation, in cycles
        double Skew;               // symmetric cubic time warp, slope 3^Skew at both ends
        double FullSkew;           // power-law time warp, exponent 10^FullSkew
        double Halve;              // shift of the middle, -1..1 of a half cycle
        double Harmonic[kAddedHarmonics];       // amplitude of harmonics 2 .. 8
        double HarmonicPhase[kAddedHarmonics];  // their phase, in cycles
        double Item[kStepSlots];                // step values
        bool PostEnable;
        bool PostWrap;
        double PostScale;
        double PostAdd;

        void SetDefaults();
    };

    struct PostProcessSettings
    {
        double Sharpen;
        double Noise;
        double Clean;
        double Compress;
        double Harmonize;
    };

    // The harmonics record (held pending and active).
    struct HarmonicsSettings
    {
        float Magnitudes[kHarmonicSlots];  // 0..1; the synthesised amplitude is the square
        float Phases[kHarmonicSlots];      // in cycles
        double Harmonicity;
        double Slope;
        double Fullness;
        double FundamentalMinimum;
        double SampleRatio;
        PostProcessSettings PostProcess;

        void SetDefaults();
    };

    YSignalGenerator();
    ~YSignalGenerator();
    YSignalGenerator(const YSignalGenerator&) = delete;
    YSignalGenerator& operator=(const YSignalGenerator&) = delete;

    // ---- shared tables ----
    static void InitializeShapeTables();
    static YString GetShapeText(double value);
    // Step i of the preset step sequence: +1 and -1 in turn.
    static double StepPresetValue(int32_t i) { return (i & 1) ? -1.0 : 1.0; }

    // ---- object ----
    // Restores the defaults (mode, sources, both settings and harmonics records, Count, a new
    // Seed, the sample analysis); with update it commits and renders.
    void Reset(bool update);
    // Copies the pending records to the active ones and rebuilds the envelope evaluators.
    void CommitSettings();
    // Rebuilds the envelope evaluators after an envelope edit that is not committed (an owner
    // drives the active record). Writer's thread.
    void PrepareEvaluators();
    // Renders the table from the active records under the lock. Audio thread allowed.
    void Update();
    // Renders the pending records into 8192 floats of the caller (editors' previews); the table,
    // Changed and Spectrum stay.
    void RenderPreview(float* destination);
    // The table at a position by linear interpolation; position 0..1 is the cycle's phase.
    double ValueAt(double position) const;
    // Maps the table's minimum to -1 and its maximum to 1 (a constant table becomes 0).
    void NormalizeTable();
    // Replaces the table by its normalised running sum (the vibrato's phase shape); closeCycle
    // bends the end back to the start.
    void Integrate(bool closeCycle);
    // A preset changed the settings: mark them for the owner and tell the editors.
    void OnPresetsChanged();

    // ---- rendering (Normal mode) ----
    // Renders the Normal-mode cycle of a settings record; writes `value` back clamped and
    // CustomSampleDepth back as 0 when no custom sample is present.
    void RenderNormal(float* destination, Settings& settings, bool spectrumStep);
    // Renders the step sequence (StepItemCount steps of their step shapes) at that depth.
    void RenderSteps(const Settings& settings, float* destination, double depth) const;

    // ---- Harmonics mode ----
    void RenderHarmonics(float* destination, const HarmonicsSettings& harmonics, bool spectrumStep);
    // Regenerates magnitudes and phases from the record's parameters, Seed and the sample
    // analysis; under the lock.
    void GenerateHarmonics(HarmonicsSettings& harmonics);
    // Draws the pending parameters anew (amount ~1) or moves each by at most amount.
    void RandomizeHarmonics(double amount);
    // In Harmonics mode: new random parameters, regenerated and committed.
    void Randomize();
    // Analyses a cycle into 256 magnitudes and phases, then switches to Harmonics mode with
    // Count 256, commits and updates.
    void AnalyzeHarmonics(const float* source, float* magnitudes, float* phases);
    // Normal mode only: the table's own harmonics become the pending record; switches mode.
    void ConvertToHarmonics();

    // ---- samples ----
    // One cycle of the buffer (resampled in place to 8192 frames) becomes the custom sample,
    // limited to a peak of 1. Throws "The specified sample is empty.".
    void SetCustomSample(YSampleBuffer& sample);
    void ClearCustomSample();
    // Analyses the harmonics sample with the detector (pitch, periods, harmonics); the outcome
    // is SampleAvailable, SampleMagnitudes/SamplePhases and AnalysisResult.
    void AnalyzeSample(YSamplePitchDetector& detector);
    YSampleBuffer& GetHarmonicsSample() { return m_HarmonicsSample; }
    const YSampleBuffer& GetWorkingSample() const { return m_WorkingSample; }

    // ---- storage (GUI thread) ----
    void Store(const YStoreContext& context);
    void StoreOperations(const YStoreContext& context);
    void StoreSpectrum(const YStoreContext& context);
    void StoreHarmonics(const YStoreContext& context);
    static void SetDefaultCustomShape(YEnvelope& envelope);
    // Preset operations through the preset store (none set: StorePreset does nothing).
    bool StorePreset(YDataTreeNode& preset);
    bool ApplyPreset(YDataTreeNode& preset);
    void SetPresetStore(YGeneratorPresetStore* store) { m_PresetStore = store; }

    // ---- table ----
    const float* GetTable() const { return m_Table; }
    // The guard entries: index -1, 8192 and 8193 are readable.
    float TableAt(int32_t i) const { return m_Table[i]; }

    // ---- events: run later on the GUI thread through the queue the owner sets ----
    void SetEventQueue(YEventQueue* queue) { m_EventQueue = queue; }
    YEventT<YEventArgs>& OnSettingsChanged() { return m_SettingsChanged; }
    YEventT<YEventArgs>& OnUpdated() { return m_Updated; }
    // Queues the settings-changed event when it has handlers and none is pending.
    void RaiseSettingsChanged();

    YLockable* GetLock() const { return m_LockPointer; }
    // Points the generator and its three envelopes at an owner's lock (null: the generator's
    // own lock, the envelopes unlocked). Set-up, before rendering runs.
    void SetLock(YLockable* lock);

    // Overwrites this generator with the source's content: settings, sources, envelopes, the
    // rendered table with its guards, the analysis record and the spectrum, so both give the same
    // table without a new render. Listeners, locks, presets and events stay this generator's;
    // the lock pointer follows the source's only when the source locks an owner's lock. The
    // caller holds the lock that guards both.
    YSignalGenerator& Assign(const YSignalGenerator& source);
    double GetMorphFraction() const { return m_MorphFraction; }
    double GetPeriodRatio() const { return m_PeriodRatio; }
    double GetReadScale() const { return m_ReadScale; }
    bool IsIntegrated() const { return m_Integrated; }
    int32_t GetHighestHarmonic() const { return m_HighestHarmonic; }
    const float* GetSpectrum() const { return m_Spectrum.get(); }

    // ---- settings the writers and owners read and write ----
    Settings ActiveSettings;
    Settings PendingSettings;
    HarmonicsSettings ActiveHarmonics;
    HarmonicsSettings PendingHarmonics;

    int32_t Mode = kNormal;
    bool Normalize = true;
    bool Invert = false;
    bool LowFrequencyMode = false;
    bool InterpolateShapeChanges = true;
    bool Interpolate10 = true;
    bool Assignable = true;
    bool KeepSpectrum = false;
    double RateNumerator = 1.0;
    double RateDenominator = 1.0;
    double HighlightPosition = -1.0;
    void* Owner = nullptr;  // the parameter group that drives this generator (not owned)
    std::atomic<bool> Changed{false};
    std::atomic<bool> HarmonicsDirty{false};

    // Sources
    YEnvelope Envelope;            // the drawn custom shape
    bool CustomSampleAvailable = false;
    float CustomSample[kTableSize] = {};
    int32_t StepItemCount = kDefaultStepCount;  // 1..32
    int32_t Types[kStepSlots] = {};             // step shape of each step, 0..36
    bool StepBaseLowest = true;
    int32_t StepQuantization = 1;
    double Fundamental = 1.0;
    bool TransformEnable = false;
    bool AmplitudeTransformEnable = false;
    YEnvelope Transform;           // output phase -> source phase
    YEnvelope AmplitudeTransform;  // sample value -> sample value

    // Sample analysis
    int32_t Count = kDefaultHarmonicCount;  // harmonics synthesised, 0..256
    int64_t Seed = 0;
    double SamplePosition = 0.2;
    double SampleAveraging = 1.0;
    int32_t DetectionMode = kAccurateByPitch;
    YString SampleFilePath;
    bool SampleAvailable = false;
    float SampleMagnitudes[kHarmonicSlots] = {};
    float SamplePhases[kHarmonicSlots] = {};
    YString AnalysisResult;

    // The process-wide "ShowHighlightPosition" switch that the settings store reads and writes.
    static std::atomic<bool> ShowHighlightPosition;

private:
    // The evaluators a render reads its envelopes through.
    struct Evaluators
    {
        YEnvelopeEvaluator envelope;
        YEnvelopeEvaluator transform;
        YEnvelopeEvaluator amplitude;

        void Build(const YSignalGenerator& generator);
    };

    void ResetSources();
    void WriteGuards();
    void RenderNormalWith(float* destination, Settings& settings, bool spectrumStep, Evaluators& evaluators);
    void RenderHarmonicsInto(float* destination, const HarmonicsSettings& harmonics, bool spectrumStep);
    void KeepSpectrumOf(const float* table);
    void RaiseUpdated();

    double m_PeriodRatio = 1.0;
    double m_ReadScale = kTableSize;
    double m_MorphFraction = 0.0;
    float m_TableStorage[kTableSize + 3] = {};  // one guard entry before, two after
    float* m_Table = m_TableStorage + 1;
    bool m_Integrated = false;
    YLockable* m_LockPointer = nullptr;
    YReadWriteLock m_Lock;
    YGaussianSmoother m_Smoother;
    YCriticalSection m_SmootherLock;
    Evaluators m_Evaluators;
    YSampleBuffer m_HarmonicsSample;
    YSampleBuffer m_WorkingSample;
    int32_t m_HighestHarmonic = 2147483647;
    std::unique_ptr<float[]> m_Spectrum;
    YGeneratorPresetStore* m_PresetStore = nullptr;
    YEventQueue* m_EventQueue = nullptr;
    YEventT<YEventArgs> m_SettingsChanged;
    YEventT<YEventArgs> m_Updated;
};
