// The volume and panorama module "VolPan": gain and volume of every channel, separate left and
// right trims, the position of a stereo pair with an adjustable pan law, and narrowing or
// widening of the stereo image.
//
// Threads: the engine registers the parameters and sets the module up on the host's main thread;
// ProcessBasicPlugin runs on the host's audio thread under the instance's gate (the base's),
// reads each parameter once per block and allocates nothing. The module takes no lock of its
// own and has no processing state besides each parameter's value of the previous block (where
// its next ramp starts).
#pragma once

#include "modules/YModuleParameters.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMinText.h"
#include "plugin/YAudioPlugin.h"

#include <memory>

class YLisquell : public YAudioPlugin
{
public:
    explicit YLisquell(const YAudioPluginDescriptor& descriptor);
    ~YLisquell() override;

    // The registry factory.
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);

    // Host main thread, before Initialize: offer per-sample modulation of Volume, Gain,
    // Panorama, PanoramaLaw and Widening (the outer instance's choice); blocks then run the
    // modulated entry.
    void SetParameterModulation(bool on) { m_ParameterModulation = on; }
    bool HasParameterModulation() const { return m_ParameterModulation; }

    void RegisterParameters() override;
    // Host main thread (set-up): no glide into the first block.
    void ResetProcessing() override;
    // Host audio thread: the block entry, or the modulated entry when modulation is offered.
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    // Host audio thread: the entry for per-sample modulated parameters. Its order differs from
    // the block entry's (the trims come after the panorama) and its widening keeps the level by
    // a correction in decibels instead of the power-normalised matrix; the panorama acts only on
    // exactly two channels.
    void ProcessModulatedBlock(float** inputs, float** outputs, int32_t count);

    // ---- parameters, in registration order ----------------------------------------------------
    YParameterVolumeRamped m_Volume;
    YParameterDoubleRamped m_Gain;
    YParameterPanorama m_Panorama;
    YParameterDoubleRamped m_PanoramaLaw;
    YParameterDoubleRamped m_GainLeft;
    YParameterDoubleRamped m_GainRight;
    YParameterMinText m_Widening;

private:
    void ApplyTrims(float** channels, int32_t count);

    bool m_ParameterModulation = false;
};
