// The design of dynamic-equaliser bands into a flat list of entries: one entry for a band and
// one per harmonic copy, each with its filter per channel and, for a dynamic band, the detector
// filter, compensated depth, threshold, level gain, transient and gain-shape settings that the
// band processing reads; and the listen (audition) entries.
//
// Threads: the thread that updates the equaliser model, under the model's lock; only growth of
// the lists allocates.
#pragma once

#include "dsp/YMovingAverage.h"
#include "envelope/YEnvelopeEvaluator.h"
#include "modules/eq/EqBand.h"
#include "modules/eq/EqDesignedFilter.h"

#include <cstdint>
#include <memory>
#include <vector>

class YDynamicsCore;

class EqDesignedBand
{
public:
    EqDesignedBand();
    ~EqDesignedBand();
    EqDesignedBand(const EqDesignedBand&) = delete;
    EqDesignedBand& operator=(const EqDesignedBand&) = delete;

    // One entry: the band's dynamics, its type index, the design gain G and dynamic depth D, the
    // current channel-0 gain with the entry's channel gains (or none), the own frequency and
    // qualities, channels, rate, order, the channel switches and the detector's frequency and
    // qualities.
    void Design(EqBandDynamics& dynamics, int32_t type, double gain, double depth, double currentGain,
                const std::vector<float>* channelGains, double frequency, int32_t channels, double sampleRate,
                double q, double normalizedQ, double order, bool left, bool right, double detectorFrequency,
                double detectorQ, double detectorNormalizedQ);
    // The audition entry of a band: the detector form of its filter at its gain (what the band adds,
    // or the complementary band of a pass kind).
    void DesignListen(EqBandDynamics& dynamics, int32_t type, double gain, double frequency, double sampleRate,
                      double q, double normalizedQ, double order);
    // The audition entry of a bare designer kind.
    void DesignListenKind(bool sideChain, int32_t kind, double gain, double frequency, double sampleRate, double q,
                          double normalizedQ, int32_t order);

    bool PerChannel = false;
    std::vector<EqDesignedFilter> ChannelFilters;
    bool ChannelOn[2] = {true, true};
    int32_t Mode = 0;
    int32_t Shape = 0;
    EqDesignedFilter DetectorFilter;
    EqShapeGraphDynamic* Band = nullptr;
    double Gain = 0.0;
    double Depth = 0.0;
    double RawDepth = 0.0;
    float Threshold = 0.0f;
    float LevelGainFactor = 1.0f;
    bool HasLevelGain = false;
    double TransientWindow = 0.01;
    double SampleRate = 0.0;
    double RateFactor = 0.0;
    double TransientConstant = 0.0;
    YMovingAverage TransientAverageA;
    YMovingAverage TransientAverageB;
    bool HasTransient = false;
    float Transient = 0.0f;
    double LinkChannels = 1.0;
    int32_t DetectorDelay = 0;
    YSmallMatrix LinkGrid;
    bool LinkGridEnabled = false;
    bool Listen = false;
    bool InputMeasurement = false;
    bool SideChain = false;
    bool Dynamic = false;
    bool HasDetectorHighPass = false;
    bool HasDetectorLowPass = false;
    YBiquadDesign DetectorHighPass;
    YBiquadDesign DetectorLowPass;
    bool HasGainShape = false;
    YEnvelopeEvaluator GainShapeEvaluator;

private:
    void DesignDynamics(EqBandDynamics& dynamics, int32_t type, int32_t kind, double sampleRate, double order,
                        double detectorFrequency, double detectorQ, double detectorNormalizedQ);
};

// What the band design reads and writes of the equaliser model.
struct EqDesignModel
{
    EqDesignModel();
    ~EqDesignModel();
    EqDesignModel(const EqDesignModel&) = delete;
    EqDesignModel& operator=(const EqDesignModel&) = delete;

    double SampleRate = 48000.0;
    int32_t Channels = 2;
    double FrequencyFactor = 1.0;
    double Shaping = 0.0;
    bool AutoListenEnabled = false;
    bool Listening = false;
    int32_t ListenBand = -1;
    std::vector<std::unique_ptr<EqDesignedBand>> Filters;
    int32_t FilterCount = 0;
    std::vector<std::vector<float>> EntryChannelGains;
    bool DetectorsRan = false;
    std::vector<std::unique_ptr<YDynamicsCore>> DynamicsCores;
};

namespace EqBandDesign
{
// The gain-shaping curve of a value in dB with the shaping amount b (0 and +-24 dB stay).
double ShapeGain(double value, double shaping);
// Whether a designer kind carries no gain (the pass, notch and all-pass kinds).
bool IsGainless(int32_t kind);
}  // namespace EqBandDesign

// Appends a band's entries (fundamental and harmonic copies, or its listen entry) to the model's
// list; true when the band produced dynamic entries.
bool DesignEqBand(EqDesignModel& model, EqShapeGraphDynamic& band, float amount);
