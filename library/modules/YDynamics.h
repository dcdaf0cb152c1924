// The dynamics module ("Dynamics", "DynamicsEx"): up to two compressor/expander processors and a
// noise gate combined into one static transfer shape (or a shape the user draws), a level
// detector on the input or on a filtered side chain, input, output and temporary gain, dry/wet,
// polarity inversion, automatic make-up gain, channel linking and look-ahead. The processing is
// the dynamics core's (dsp/YDynamicsCore.h); this class owns the parameters, maps them onto the
// core, and keeps the drawn shape and the options that have no parameter.
//
// Threads:
// - registration, Store and ResetProcessing run on the host's main thread (the engine's set-up
//   and state restore hold the instance's locks);
// - ApplyParameterChanges runs before a block on the audio thread when a parameter changed
//   (every parameter marks the instance); it rebuilds the transfer shape in place, in point
//   records and evaluator room that ResetProcessing reserves for the largest shapes (a built
//   shape, or a drawn one of up to kMaxShapePoints points), so it allocates nothing;
// - ProcessBasicPlugin, ProcessSilence and IsSettled run on the host's audio thread under the
//   instance's gate and allocate nothing: look-ahead lines, RMS windows and hold rings are sized
//   in ResetProcessing for the largest "LookAhead", "RMSLength" and "PeakHold", so automating
//   them only moves read positions.
// - The custom shape is guarded by the instance's block lock (the envelope's owner lock).
#pragma once

#include "dsp/YDynamicsCore.h"
#include "dsp/YLevelDetector.h"
#include "envelope/YEnvelope.h"
#include "envelope/YEnvelopeEvaluator.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"
#include "plugin/YAudioPlugin.h"

#include <cstdint>
#include <memory>

class YDynamics : public YAudioPlugin
{
public:
    // The longest look-ahead, RMS window and peak hold (seconds): the parameters' maxima, which
    // ResetProcessing gives the core as room.
    static constexpr double kMaxLookAheadSeconds = 1.0;
    static constexpr double kMaxRMSSeconds = 0.1;
    static constexpr double kMaxPeakHoldSeconds = 1.0;
    // A ratio within this of 20 is infinite; the core gets kInfiniteRatio.
    static constexpr double kInfiniteRatioValue = 20.0;
    static constexpr double kInfiniteRatio = 1.7e308;
    // The most points a drawn shape keeps: a larger stored shape loads its first ones.
    static constexpr int32_t kMaxShapePoints = 1024;
    // The processors combined into the built shape.
    static constexpr int32_t kProcessorCount = 2;
    // The most channels whose detector signals are handed to the outer instance.
    static constexpr int32_t kMaxForwardedChannels = 8;

    explicit YDynamics(const YAudioPluginDescriptor& descriptor);
    ~YDynamics() override;

    // "Dynamics": a plain chain module; "DynamicsEx": the same class as a complete instance.
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);
    static std::unique_ptr<YAudioPlugin> CreateEx(const YAudioPluginDescriptor& descriptor);

    // The ratio the core gets for a "Ratio" value: r from 1 up, 1 / (2 - r) below, infinite at 20.
    static double HandedRatio(double value);
    // Whether the instance's outer instance carries the identifier (case counts, accents do not).
    bool IsInnerOf(const char* identifier) const;

    void RegisterParameters() override;
    void ApplyParameterChanges() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    // The look-ahead in samples while the engine is not bypassed, else 0.
    int32_t GetLatency() override;
    int32_t GetTailLength() override { return 0; }
    // Sizes the channel states for the rate and channel count (room for the parameters' maxima),
    // then maps the parameters.
    void ResetProcessing() override;
    void Store(const YStoreContext& context) override;

    // Audio thread: n samples of silence through the detectors (the gain recovers as on a silent
    // input).
    void ProcessSilence(int32_t n);
    // Audio thread: whether no detector is still moving (a bypassed engine is settled).
    bool IsSettled();

    // The module's own keys (after the parameters): shape, options, zoom, core keys, curve kinds.
    void StoreDynamics(const YStoreContext& context);
    // The default straight line of the custom shape, under the block lock.
    void ResetShape();

    YDynamicsCore& GetCore() { return m_Core; }
    YEnvelope& GetShape() { return m_Shape; }
    const YLevelDetector& GetSettings() const { return m_Settings; }
    int32_t GetAttackMode() const { return m_AttackMode; }
    int32_t GetReleaseMode() const { return m_ReleaseMode; }
    void SetAttackMode(int32_t mode) { m_AttackMode = mode; }
    void SetReleaseMode(int32_t mode) { m_ReleaseMode = mode; }
    bool IsEngineBypassed() const { return m_Core.Neutral; }
    int32_t GetInputBusesAvailable() const { return m_InputBusesAvailable; }

    // The options without a parameter (stored by StoreDynamics).
    bool Expander1 = false;
    bool Expander2 = false;
    bool EnabledCustomShape = false;
    bool DoNotLimitAbove0dB = false;
    bool TrueHold = true;
    // The custom shape graph's zoom.
    double ZoomMinX = 0.0, ZoomMaxX = 1.0, ZoomMinY = 0.0, ZoomMaxY = 1.0;

    // ---- parameters, in registration order ----------------------------------------------------
    YParameterGroup m_General;
    YParameterDoubleRamped m_InputGain;
    YParameterDoubleRamped m_OutputGain;
    YParameterDoubleRamped m_TempGain;
    YParameterPercent m_DryWet;
    YParameterMenu m_ShapeMode;
    YParameterSwitch m_Invert;
    YParameterPercent m_LinkChannels;
    YParameterPercent m_Maximize;
    YParameterGroup m_Detector;
    YParameterTime m_Attack;
    YParameterTime m_Release;
    YParameterMenu m_ReleaseTimeMode;
    YParameterTime m_AutoSpeed;
    YParameterTime m_PeakHold;
    YParameterTimeMinText m_RMSLength;
    YParameterTimeQuarticMinText m_LookAhead;
    YParameterGroup m_SideChain;
    YParameterFrequencyMinTextLog m_SideChainHighPass;
    YParameterFrequencyMaxTextLog m_SideChainLowPass;
    YParameterPercent m_Resonance;
    YParameterDoubleRamped m_SideChainGain;
    YParameterSwitch m_UseSecondary;
    YParameterGroup m_Gate;
    YParameterVolumeRamped m_GateThreshold;
    YParameterDoubleRamped m_GateSize;
    YParameterPercent m_GateKnee;
    YParameterVolumeRamped m_GateBottom;
    struct Processor
    {
        Processor();
        YParameterGroup group;
        YParameterVolumeRamped threshold;
        YParameterRatio ratio;
        YParameterPercent knee;
        YParameterDecibelRamped range;
    };
    Processor m_Processor[kProcessorCount];

private:
    // The parameters mapped onto the core for a sample rate (look-ahead at that rate).
    void UpdateEngine(double rate);
    // The built transfer shape of the processors and the gate into the settings record; the
    // record's threshold from its result.
    void BuildTransferShape();
    // The custom shape (square-root scale) into the record in amplitudes.
    void UseCustomShape();
    // The record's shape shown in the graph (square-root scale), scaled for Maximize.
    void ShowBuiltShape(double maximize);
    void RegisterProcessor(int32_t index);
    // Point records and evaluator room for the largest shapes, so that rebuilding them before a
    // block allocates nothing. Host main thread (ResetProcessing); allocates.
    void ReserveShapes();
    // After a block: each channel's detected level and gain handed to the outer instance's
    // meters (ReportLevelDetector, ReportGainReduction). Audio thread; no allocation.
    void ForwardSignals(int32_t count, int32_t channels);

    YDynamicsCore m_Core;
    // The settings record handed to the core; kept so that its envelopes keep their storage.
    YLevelDetector m_Settings;
    YEnvelope m_Shape;
    // Reads the shown built shape's end for Maximize.
    YEnvelopeEvaluator m_ShownCurve;
    YEnvelope m_CustomAttack;
    YEnvelope m_CustomRelease;
    int32_t m_AttackMode = YLevelDetectorModes::kFast;
    int32_t m_ReleaseMode = YLevelDetectorModes::kFast;
    int32_t m_InputBusesAvailable = 2;
    bool m_WasLinked = true;
};
