// The analysis block of the modulator kinds that follow an audio signal: the side-chain filter
// that shapes the analysed signal, one record per analysed channel (each owning its analysis
// state), the dynamics core whose level detector measures it, a level state of its own, a work
// buffer, the smoothing settings and two moving averages (of length 1 until the run sets them).
//
// Threads: built, sized (SetChannelCount) and destroyed on the set-up thread; the per-block run
// on the audio thread uses what set-up made and allocates nothing.
#pragma once

#include "dsp/YDspStorage.h"
#include "dsp/YDynamicsCore.h"
#include "dsp/YDynamicsDetector.h"
#include "dsp/YMovingAverage.h"
#include "dsp/YSideChainFilter.h"

#include <cstdint>
#include <memory>
#include <vector>

class YLFO;

// The analysis state of one channel: its side-chain filter memories.
struct YModulatorChannelAnalysis
{
    YSideChainChannelState m_SideChain;
};

class YModulatorDetector
{
public:
    static constexpr double kDefaultSmoothingTime = 0.01;
    static constexpr int32_t kMovingAverages = 2;

    explicit YModulatorDetector(YLFO* owner = nullptr);
    ~YModulatorDetector();
    YModulatorDetector(const YModulatorDetector&) = delete;
    YModulatorDetector& operator=(const YModulatorDetector&) = delete;

    // Set-up: records for n channels; new records get a fresh analysis state (with the side-chain
    // equaliser memory it needs), records beyond n are destroyed.
    void SetChannelCount(int32_t n);
    int32_t GetChannelCount() const { return int32_t(m_Channels.size()); }
    YModulatorChannelAnalysis& Channel(int32_t i) { return *m_Channels[size_t(i)]; }

    YSideChainFilter m_SideChain;
    YDynamicsCore m_Core;
    YLFO* m_Owner = nullptr;
    YLevelDetectorState m_Level;
    YAlignedFloatArray m_Work;
    double m_SmoothingTime = kDefaultSmoothingTime;
    double m_SmoothingState[2] = {};
    YMovingAverage m_Averages[kMovingAverages];

private:
    std::vector<std::unique_ptr<YModulatorChannelAnalysis>> m_Channels;
};
