// The unison module as the engine creates it ("Unison" inside the engine, "UnisonEx" as an
// instance of its own): the unison voices (YS_UnisonPlugin) wrapped in the short-time Fourier
// frame processor (YUnisonFrameProcessor), which frames the audio, hands every hop's spectra of
// all channels to the unison frame process and overlap-adds what comes back. Its "Spectral
// settings" panel sets the frame size ("Buffer size", kept at about the same duration at any
// rate), the time between frames ("Resolution") and mid/side framing ("M/S processing"). It
// reports the frame size N as its latency.
//
// A change of "Buffer size" or "Resolution" resizes the frames and the voices' delay queues, so
// it is applied by a set-up (RequestSetup): at once off the audio thread, through the instance's
// worker when the change arrives on the audio thread, which meanwhile runs on with the old frames
// and allocates nothing.
//
// Threads: construction, RegisterParameters and ResetProcessing (under the instance's locks) run
// on the host main thread or the instance's worker; ProcessBasicPlugin and ProcessSpectralFrame
// on the host audio thread; the change handler on whatever thread changed the parameter.
#pragma once

#include "modules/unison/YS_UnisonPlugin.h"
#include "modules/unison/YUnisonFrameProcessor.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterPhase.h"
#include "parameters/YParameterSwitch.h"

#include <atomic>
#include <cstdint>
#include <memory>

class YSpectralUnison : public YS_UnisonPlugin, private YUnisonFrameProcessor::Owner
{
public:
    static constexpr int32_t kDefaultExponent = 11;
    static constexpr double kMinResolution = 0.001;
    static constexpr double kMaxResolution = 0.1;
    static constexpr double kDefaultResolution = 0.025;

    explicit YSpectralUnison(const YAudioPluginDescriptor& descriptor);
    ~YSpectralUnison() override;

    // The factories of the registry's "Unison" (an inner instance once the engine attaches it)
    // and "UnisonEx" (a top-level instance with macro controls and LFOs).
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);
    static std::unique_ptr<YAudioPlugin> CreateEx(const YAudioPluginDescriptor& descriptor);

    // The unison's parameters, then the "Spectral settings" panel.
    void RegisterParameters() override;
    // Host audio thread: the block through the frame processor (mid/side when "MS" is on).
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    // N samples.
    int32_t GetLatency() override { return m_Frames.GetLatency(); }
    // Silence leaves the frame grid where it was after whole hops.
    int32_t GetProcessingPeriod() override;
    // Under the instance's locks: the frame processor for the rate, the layout, "Buffer size" and
    // "Resolution", then the unison state for that frame grid.
    void ResetProcessing() override;
    // Host audio thread, once per hop: the unison frame process on the spectra of all channels.
    void ProcessSpectralFrame(float* const* analysis, float* const* synthesis, int32_t n) override;

    const YUnisonFrameProcessor& GetFrameProcessor() const { return m_Frames; }
    // The exponent and resolution the parameters ask for (limited to their ranges).
    int32_t GetWantedExponent() const;
    double GetWantedResolution() const;

private:
    // The frame processor comes first: the parameters' handler reads what it applied.
    YUnisonFrameProcessor m_Frames;

public:
    // ---- parameters, in registration order (after the unison's) --------------------------------
    YParameterGroup m_SpectralSettings;
    YParameterPowerOfTwo m_BufferSize;
    YParameterTime m_Resolution;
    YParameterSwitch m_MidSide;

private:
    // "Buffer size" or "Resolution" changed: a set-up when the framing they ask for differs from
    // the one in use.
    void OnFramingChanged(const YEventValue& args);

    // What the last reset applied (written under the instance's locks, read by the handler on
    // any thread).
    std::atomic<int32_t> m_AppliedExponent{-1};
    std::atomic<double> m_AppliedResolution{-1.0};
};
