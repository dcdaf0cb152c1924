// The multiband container: an instance that splits its input into up to six bands (by
// frequency, level, panorama, mid/side, spectrum or transients), runs one complete processor
// instance per band, applies a gain, panorama, mute and bypass per band, sums the bands (or runs
// them one after another) and mixes the result with the dry signal. Every multiband module type
// is a thin wrapper that derives from it and hands it its band processors (AddBandProcessor,
// before Initialize).
//
// Threads:
// - construction, Initialize (RegisterParameters), Store, the crossover-type handler and set-up
//   run on the host's main thread; set-up holds the instance's locks;
// - ProcessBasicPlugin, ProcessBypassed and PreProcessBlock run on the host's audio thread inside
//   the instance gate. They never allocate and never wait: every buffer, delay line, crossover
//   state, FIR kernel store and FFT plan is made at set-up. A crossover rebuild that the block
//   asks for (points moved) designs into that storage; a band latency that outgrows the delay
//   lines reserved at set-up keeps the old alignment and asks for a latency re-check, whose
//   set-up sizes them anew.
// - the parameters' change handlers run on whatever thread changes a parameter and only set
//   flags that the next block reads.
#pragma once

#include "dsp/YBandSplitters.h"
#include "io/YDataTreeNode.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"
#include "plugin/YAudioPlugin.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class YCrossoverDesign;
class YCrossoverState;
class YDelayBuffer;
class YFIRConvolverState;
class YLinearPhaseCrossover;
class YSpectralBandSplitter;
struct YSpectralSplitterSettings;

// A crossover point: log10 of a frequency in Hz (20 .. 20000), whose text follows the crossover
// type: a frequency, a level in dB (20 log10 p^2), a percentage (100 p) or a panorama position
// (2p - 1), p being the normalised position (log10 f - log10 20) / 3. The display kind is an
// atomic, so the editor's texts and the audio thread's rebuild never wait for each other.
class YParameterCrossover : public YParameterLogFrequency
{
public:
    enum Display : int32_t { kFrequency = 0, kLevel = 1, kPercent = 2, kPanorama = 3 };

    void SetDisplay(Display display) { m_Display.store(display, std::memory_order_relaxed); }
    Display GetDisplay() const { return Display(m_Display.load(std::memory_order_relaxed)); }
    YString GetValueText() const override { return NormalizedToText(GetNormalized()); }
    YString NormalizedToText(double p) const override;
    double TextToNormalized(const YString& text) const override;

private:
    std::atomic<int32_t> m_Display{kFrequency};
};

// Per band, one delay line per input channel (bus x channels + channel).
class YPerBandDelayArray
{
public:
    YPerBandDelayArray();
    ~YPerBandDelayArray();
    // n bands of c lines each; existing lines keep their content. Set-up only.
    void Size(int32_t bands, int32_t channels);
    void Clear();
    bool IsEmpty() const { return m_Bands == 0; }
    int32_t GetBandCount() const { return m_Bands; }
    int32_t GetChannelCount() const { return m_Channels; }
    YDelayBuffer& Get(int32_t band, int32_t channel);
    const YDelayBuffer& Get(int32_t band, int32_t channel) const;

private:
    std::vector<std::unique_ptr<YDelayBuffer>> m_Lines;
    int32_t m_Bands = 0;
    int32_t m_Channels = 0;
};

class YAudioPluginMB : public YAudioPlugin
{
public:
    static constexpr int32_t kMaxBands = 6;
    // Bits of FeatureFlags.
    static constexpr uint8_t kFixedBands = 0x01;
    static constexpr uint8_t kHasDryWet = 0x08;
    static constexpr uint8_t kSplitDryWet = 0x10;
    static constexpr uint8_t kHasInputGain = 0x20;
    static constexpr uint8_t kHasOutputGain = 0x40;
    static constexpr uint8_t kHasTempGain = 0x80;
    // Bits of FeatureFlags2.
    static constexpr uint8_t kDefaultMBDryWetAffectsInputGain = 0x02;
    static constexpr uint8_t kDefaultMBDryWetAffectsOutputGain = 0x04;
    static constexpr uint8_t kCompensateBandLatency = 0x08;
    static constexpr uint8_t kMasterSwitch = 0x40;

    // Crossover types (the items of "Crossover type"); 11 to 13 are built as Serial.
    enum CrossoverType : int32_t
    {
        kAnalog = 0,
        kAnalogLP = 1,
        kLinearPhase = 2,
        kHybrid = 3,
        kLevel = 4,
        kPanorama = 5,
        kMidSide = 6,
        kParallel = 7,
        kSpectrum = 8,
        kTonalTransient = 9,
        kSerial = 10,
        kCrossoverTypeCount = 14,
    };
    static constexpr int32_t kSlopeCount = 8;
    static constexpr int32_t kDefaultSlope = 3;  // "24dB/oct"
    // Extra tail of the analog filters' ring-out.
    static constexpr int32_t kAnalogTail = 4096;

    ~YAudioPluginMB() override;

    // ---- what the wrappers set before Initialize ----------------------------------------------
    int32_t DefaultBandCount = 3;
    uint8_t FeatureFlags = kHasDryWet | kHasInputGain | kHasOutputGain;
    uint8_t FeatureFlags2 = kMasterSwitch;
    int32_t OutputGainTag = 0;
    YString MasterPrefix;

    // ---- stored switches and fixed settings -----------------------------------------------------
    bool DryWetAffectsInputGain = true;
    bool DryWetAffectsInputPan = true;
    bool MBDryWetAffectsInputGain = false;
    bool MBDryWetAffectsOutputGain = true;
    bool FilterSideChain = true;
    bool MasterEnabled = true;
    bool DryWet0 = false, DryWet100 = false, DryWet20 = false, DryWet2100 = false;
    bool LinkBands = false;
    bool CollapsedBandEditor = false;
    bool CollapsedMultiBandMeters = true;
    float OutputScale = 1.0f;
    double TempGainFactor = 1.0;
    // When 0 or more every band takes the whole input, as with Parallel.
    int32_t SplitOverride = -1;

    // ---- parameters -----------------------------------------------------------------------------
    YParameterPercent DryWetParameter, DryWet2Parameter;
    YParameterDoubleRamped InputGainParameter, OutputGainParameter, TempGainParameter;
    YParameterPercent CrossoverLevelSlopeParameter;
    YParameterVolumeRamped CrossoverLevelValueParameter;
    YParameterDoubleRamped CrossoverToneParameter;
    YParameterPercent CrossoverSmoothingParameter, CrossoverSpectralResolutionParameter;
    YParameterTime CrossoverTransientResolutionParameter, CrossoverTransientReleaseParameter;
    YParameterMenu CrossoverTypeParameter, CrossoverAnalogModeParameter;

    int32_t GetBandProcessorCount() const { return int32_t(m_BandProcessors.size()); }
    YAudioPlugin& GetBandProcessor(int32_t band) const { return *m_BandProcessors[size_t(band)]; }
    YAudioPlugin* GetMasterProcessor() const { return m_MasterProcessor.get(); }
    YParameterDoubleRamped& GetBandGain(int32_t band) { return *m_BandGains[size_t(band)]; }
    YParameterDouble& GetBandPan(int32_t band) { return *m_BandPans[size_t(band)]; }
    YParameterSwitch& GetBandMute(int32_t band) { return *m_BandMutes[size_t(band)]; }
    YParameterSwitch& GetBandBypass(int32_t band) { return *m_BandBypasses[size_t(band)]; }
    YParameterCrossover& GetBandLimit(int32_t point) { return *m_BandLimits[size_t(point)]; }
    int32_t GetBandParameterCount() const { return int32_t(m_BandGains.size()); }
    int32_t GetBandLimitCount() const { return int32_t(m_BandLimits.size()); }
    const YDataTreeNode& GetDefaultBandSettings() const { return m_DefaultBandSettings; }
    const YDataTreeNode& GetAnalyzerSettings() const { return m_AnalyzerSettings; }

    // ---- band layout ----------------------------------------------------------------------------
    int32_t GetActiveBandCount() const { return m_ActiveBandCount; }
    // n active bands (1 .. band processors; more than six is refused with a YException): the
    // default points of the n-band row, gains 0 dB, pans centre, mute and bypass off; with
    // reload, every band processor below n takes the default band settings again. Main thread.
    void ResetBands(int32_t n, bool reload);
    // The band count and band parameters as attributes of the node, both directions.
    void StoreBands(const YStoreContext& context);

    // ---- crossover ------------------------------------------------------------------------------
    int32_t GetActiveCrossoverType() const { return m_ActiveCrossoverType; }
    int32_t GetCrossoverLatency() const { return m_CrossoverLatency; }
    bool IsCrossoverUpdatePending() const { return m_CrossoverUpdatePending.load(); }
    // Rebuilds the crossover for the chosen type under the block lock (a YException leaves the
    // crossover as far as it was built). Main thread, or the block itself (the lock is
    // re-entrant).
    void ReInitializeCrossover(bool reset);
    // Handler of the two crossover menus: rebuild, then set-up and latency report.
    void OnCrossoverTypeChanged(const YEventValue& args);
    // The MIDI routing mask of a band: bit k lets events addressed to index k reach it; indices
    // at or above the band-processor count reach every band.
    uint32_t GetBandMIDIMask(int32_t band) const { return m_BandMIDIMasks[band]; }
    // Whether a MIDI event addressed to index k reaches band processor b.
    bool RoutesMIDI(int32_t band, int32_t index) const;
    // The crossover objects, for tests and the editor's displays.
    YCrossoverDesign& GetAnalogCrossover() { return *m_AnalogCrossover; }
    YLinearPhaseCrossover* GetFIRCrossover() { return m_FIRCrossover.get(); }
    const YLevelSplitter& GetLevelSplitter() const { return m_LevelSplitter; }
    const YPanoramaSplitter& GetPanoramaSplitter() const { return m_PanoramaSplitter; }
    int32_t GetSpectralSplitterCount() const { return int32_t(m_SpectralSplitters.size()); }
    int32_t GetAnalogStateCount() const { return int32_t(m_AnalogStates.size()); }
    int32_t GetFIRStateCount() const { return int32_t(m_FIRStates.size()); }

    // ---- latency compensation -------------------------------------------------------------------
    const YPerBandDelayArray& GetBandAlignDelays() const { return m_BandAlignDelays; }
    const YPerBandDelayArray& GetBandDryDelays() const { return m_BandDryDelays; }
    bool IsSplitSideChain() const { return m_SplitSideChain; }

    // ---- overrides of the instance --------------------------------------------------------------
    void RegisterParameters() override;
    void Uninitialize() override;
    void Setup_Locked() override;
    int32_t UpdateMaxBlockSize() override;
    void CollectInstances(std::vector<YAudioPlugin*>& list) override;
    void UpdateSleepState() override;
    int32_t GetLatency() override;
    int32_t GetTailLength() override;
    int32_t GetSleepTail() override;
    void Store(const YStoreContext& context) override;
    // Audio thread.
    void PreProcessBlock(float** inputs, float** outputs, int32_t count) override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    void ProcessBypassed(float* channel, int32_t count, int32_t channelIndex) override;
    // Linear factors of the input and output gains.
    double GetInputGainFactor() const;
    double GetOutputGainFactor() const;
    // The container's host parameters in the order hosts see them: dry/wet and gains, the
    // crossover parameters, the band gains, points, pans (here only for an outermost container),
    // mutes and bypasses, the master processor's under MasterPrefix, each band processor's under
    // "Band <n>", and the pans last for an inner container. Main thread.
    void AddHostParameters(YParameterAutomationList& list);
    // Whether a host-list row named "Band <n> ..." belongs to an active band.
    bool IsBandRowAvailable(const YString& id) const;
    // Linked bands: a change of one band's parameter reaches the same parameter of every other
    // active band (once: the changes it makes do not link again). Main thread.
    void LinkBandParameter(YParameter& changed);
    // Handler of every band processor parameter's value change: links it when LinkBands is set.
    void OnBandParameterChanged(const YEventValue& args);

protected:
    explicit YAudioPluginMB(const YAudioPluginDescriptor& descriptor);
    // The wrapper's band processors, in band order, before Initialize. Refuses a seventh.
    void AddBandProcessor(std::unique_ptr<YAudioPlugin> processor);
    void SetMasterProcessor(std::unique_ptr<YAudioPlugin> processor);
    // The crossover analyser's feeds, before the split and after the output stage (audio
    // thread); nothing until the band editor's analyser exists.
    virtual void OnAnalyzerInput(float** /*inputs*/, int32_t /*frames*/) {}
    virtual void OnAnalyzerOutput(float** /*outputs*/, int32_t /*frames*/) {}

private:
    struct Ramp
    {
        double last = 0.0;
        bool known = false;
    };
    struct BlockState;

    // Crossover building (YAudioPluginMBCrossover.cpp).
    void BuildCrossover(int32_t type, bool reset);
    void BuildFrequencyCrossover(int32_t type, const double* positions, bool reset);
    void BuildSpectralCrossover(int32_t type, const double* positions);
    void SetCrossoverDisplay(int32_t type);
    void SetMIDIMasks();
    void PrepareCrossoverStates(int32_t channels, int32_t frames);
    void OnLevelSlopeChanged(const YEventValue&);
    void OnCrossoverShapeChanged(const YEventValue&);
    void OnSpectralResolutionChanged(const YEventValue&);
    int32_t InputChannelSlots() const;

    // Latency compensation.
    void InitLatencyCompensation(bool setUp);
    int32_t BandLatency(int32_t band);

    // Block processing (YAudioPluginMBProcess.cpp).
    void ProcessPiece(float** inputs, float** outputs, int32_t count);
    void SplitBand(const BlockState& state, int32_t band, float** inputs, float** bandInputs, int32_t frames);
    void ProcessBand(const BlockState& state, int32_t band, float** bandInputs, float** bandOutputs, float** sum,
                     int32_t frames);
    void ApplyBandPan(const BlockState& state, int32_t band, float** bandInputs, int32_t frames);
    void MixDryWet(const BlockState& state, int32_t band, float** dry, float** wet, int32_t frames);
    void PrepareBuffers();
    double RampOf(YParameterDouble& parameter, Ramp& ramp, double& start);

    std::vector<std::unique_ptr<YAudioPlugin>> m_BandProcessors;
    std::unique_ptr<YAudioPlugin> m_MasterProcessor;
    std::vector<std::unique_ptr<YParameterDoubleRamped>> m_BandGains;
    std::vector<std::unique_ptr<YParameterDouble>> m_BandPans;
    std::vector<std::unique_ptr<YParameterSwitch>> m_BandMutes;
    std::vector<std::unique_ptr<YParameterSwitch>> m_BandBypasses;
    std::vector<std::unique_ptr<YParameterCrossover>> m_BandLimits;
    YDataTreeNode m_DefaultBandSettings;
    // The band editor analyser's stored settings ("CrossoverAnalyzer2"), kept as they came until
    // the analyser exists.
    YDataTreeNode m_AnalyzerSettings;
    bool m_Registered = false;

    int32_t m_ActiveBandCount = 1;
    int32_t m_ActiveCrossoverType = 0;
    int32_t m_CrossoverLatency = 0;
    std::atomic<bool> m_CrossoverUpdatePending{false};
    uint32_t m_BandMIDIMasks[kMaxBands] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    std::atomic<int32_t> m_LinkGuard{0};

    std::unique_ptr<YCrossoverDesign> m_AnalogCrossover;
    std::vector<std::unique_ptr<YCrossoverState>> m_AnalogStates;
    std::unique_ptr<YLinearPhaseCrossover> m_FIRCrossover;
    std::vector<std::unique_ptr<YFIRConvolverState>> m_FIRStates;
    YLevelSplitter m_LevelSplitter;
    YPanoramaSplitter m_PanoramaSplitter;
    std::vector<std::unique_ptr<YSpectralBandSplitter>> m_SpectralSplitters;
    // The settings record of the spectral splitters, kept so that a rebuild fills it in place.
    std::unique_ptr<YSpectralSplitterSettings> m_SpectralSettings;

    YPerBandDelayArray m_BandAlignDelays;
    YPerBandDelayArray m_BandDryDelays;
    // The band latencies the delay lines were last set for, and whether a latency re-check was
    // asked for because a band outgrew them.
    int32_t m_AlignedLatency[kMaxBands] = {};
    bool m_LatencyRestartAsked = false;
    bool m_SplitSideChain = false;

    // Parameter ramps of the block.
    Ramp m_InputGainRamp, m_OutputGainRamp, m_TempGainRamp, m_DryWetRamp, m_DryWet2Ramp, m_LevelValueRamp;
    Ramp m_BandGainRamps[kMaxBands], m_BandPanRamps[kMaxBands];

    // Buffers of one piece, made at set-up: band inputs (input buses), band outputs and sum
    // (output buses), the level curve and the delayed dry signal; channel pointer arrays.
    int32_t m_PreparedFrames = 0;
    std::vector<float> m_Storage;
    std::vector<float*> m_BandInputPointers, m_BandOutputPointers, m_SumPointers;
    float* m_LevelCurve = nullptr;
    float* m_DryScratch = nullptr;
};
