// The equaliser model behind the side-chain equaliser and every graphical parametric equaliser:
// an ordered list of bands with their automation parameters, graph areas, optional high-pass and
// low-pass slopes, the flat list of filter sections the bands expand into (for the response
// curves) and the per-band sections that processing runs.
//
// Threads: configuration (band count, registration, UpdateBands, Store, UpdateResponse,
// UpdateFilters, SetSampleRate) runs on the thread that configures the owner, which serialises it
// with processing; UpdateResponse takes the model's lock. Process runs on the audio thread, takes
// no lock and allocates nothing.
#pragma once

#include "core/YCriticalSection.h"
#include "core/YEvent.h"
#include "dsp/YDspStorage.h"
#include "dsp/YEqShapeData.h"
#include "dsp/YGraphAreas.h"

#include <cstdint>
#include <memory>
#include <vector>

class YEqBandParameters;
class YParameterAutomationList;

// One entry of the section list: a designed section, the band's two flag bytes and its band.
struct YEqSection
{
    YBiquadDesign Design;
    uint8_t Flags[2] = {0, 0};
    YEqShapeData* Band = nullptr;
};

// A high-pass or low-pass slope: its frequency (log10 Hz), its menu index ("Off", 6, 12, 24 ...
// 120 dB per octave) and the cascade designed from them.
struct YEqSlope
{
    bool Present = false;  // the model has this slope (stored and designed)
    double LogFrequency = 0.0;
    int32_t Index = 2;
    bool Active = false;
    YFilterCascade Cascade;
};

// The per-channel memory of a model's processing: one section memory per band and the two slope
// cascades. Sized for the most bands a model can hold, so processing never allocates.
struct YEqChannelState
{
    static constexpr int32_t kMaxBands = 32;
    int32_t BandCount = 0;
    YBiquadState Bands[kMaxBands];
    YCascadeStateT<10> HighPass;
    YCascadeStateT<10> LowPass;
    void Clear();
};

class YEqGraphModel : public YEventListener
{
public:
    static constexpr int32_t kMaxBands = 32;
    static constexpr double kMinLogFrequency = 1.3010299956639813;  // 20 Hz
    static constexpr double kMaxLogFrequency = 4.301029995663981;   // 20000 Hz
    enum CombineMode : int32_t { kSerial = 0, kParallelAveraged = 1, kParallelSummed = 2 };

    YEqGraphModel();
    ~YEqGraphModel() override;
    YEqGraphModel(const YEqGraphModel&) = delete;
    YEqGraphModel& operator=(const YEqGraphModel&) = delete;

    // ---- bands (configuration thread) ----
    // 1..32; set before RegisterBandParameters and not changed afterwards. Throws YException
    // outside that range.
    void SetBandCount(int32_t n);
    int32_t GetBandCount() const { return m_BandCount; }
    // Creates or removes bands to the count and lays them out by default (always when forced or
    // when the count changed); then snaps every band's applied values and relinks the parameters.
    void UpdateBands(bool force);
    // One parameter block per band with the seven ids "Enable k", "Frequency k", "Gain k", "Q k",
    // "Type k", "Harmonics k", "Harmonics semitones k" (hidden, not stored); once per model.
    void RegisterBandParameters(const YString& name);
    // Points block i's parameters at band i's fields.
    void LinkBandParameters();
    // Adds the registered parameters to an instance's automation list under "EQ k" (after the
    // list's name and " - " when it has one).
    void AddAutomationParameters(YParameterAutomationList& list);

    // ---- state (configuration thread) ----
    // "Graph" (one "point" per band), "Areas", "AutoListenEnabled" and the slopes' keys.
    void Store(const YStoreContext& context);

    // ---- design (configuration thread) ----
    virtual void SetSampleRate(int32_t channels, double rate);
    // Under the model's lock: the slopes, then the section list from every active band.
    virtual void UpdateResponse();
    // Redesigns every band's own section from its values (processing calls for it through the
    // update flag).
    virtual void UpdateFilters();
    // Appends the sections of one band to the list at used (which it advances).
    void ExpandBand(YEqShapeData& band, std::vector<YEqSection>& sections, int32_t& used, float gainScale);
    // The magnitude in dB of the section list at a frequency on a channel (0 left, 1 right).
    double ResponseDb(double frequency, int32_t channel) const;
    int32_t GetSectionCount() const { return m_UsedSections; }
    const YEqSection& GetSection(int32_t i) const { return m_Sections[size_t(i)]; }

    // ---- processing (audio thread) ----
    // The bands that act on the channel in series or parallel, then the slopes. source may equal
    // destination.
    void Process(int32_t channel, YEqChannelState& state, const float* source, float* destination, int32_t n);

    // ---- fields read by the designers and processing ----
    YEqBandList& Bands() { return m_Bands; }
    const YEqBandList& Bands() const { return m_Bands; }
    YGraphAreas& Areas() { return m_Areas; }
    YEqBandParameters& BandParameters(int32_t i) { return *m_Parameters[size_t(i)]; }
    int32_t GetParameterBlockCount() const { return int32_t(m_Parameters.size()); }
    YEventT<YEventValue3>& ChangeEvent() { return m_ChangeEvent; }
    // Queues one call of the change event for the GUI thread (none while one is pending), with
    // the sender (the changed parameter, or the model) in the record's second value. Any thread;
    // takes the global lock.
    void PostChange(void* sender);
    YCriticalSection& GetLock() { return m_Lock; }
    YEqSlope& HighPass() { return m_HighPass; }
    YEqSlope& LowPass() { return m_LowPass; }

    double SampleRate = 0.0;
    int32_t Channels = 1;
    double FrequencyFactor = 1.0;
    float GainShape = 0.0f;
    float GainScale = 1.0f;
    bool ListenFlags[2] = {false, false};  // band listening: the owner's switch, the held point
    int32_t ListenBand = -1;
    bool WrapHarmonics = false;
    int32_t WrapHarmonicsMode = 0;
    bool BandProcessing = true;
    bool Parallel = false;
    int32_t Combine = kSerial;
    bool AutoListen = false;
    bool Changed = true;      // a band parameter changed since the owner last looked
    bool NeedsUpdate = true;  // processing redesigns the band sections before its next block
    YString ParameterListName;

private:
    bool IsListening() const { return (ListenFlags[0] || ListenFlags[1]) && ListenBand >= 0; }
    void LayOutDefaultBands();
    void DesignSlope(YEqSlope& slope, bool highPass);
    bool ActsOn(const YEqShapeData& band, int32_t channel) const;

    int32_t m_BandCount = 0;
    YEqBandList m_Bands;
    YGraphAreas m_Areas;
    std::vector<std::unique_ptr<YEqBandParameters>> m_Parameters;
    YEventT<YEventValue3> m_ChangeEvent;
    YCriticalSection m_Lock;
    std::vector<YEqSection> m_Sections;
    int32_t m_UsedSections = 0;
    YEqSlope m_HighPass;
    YEqSlope m_LowPass;
};
