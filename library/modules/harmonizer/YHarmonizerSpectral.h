// The harmonizer's spectral voice renderer, one per channel: the pitch library's shifter whose two
// frame hooks scale the frame's own spectrum by the dry gain (with optional sharpening of the
// analysed magnitudes) and add one shifted copy of the analysed frame per voice, each with the
// voice's ratio, gain and phase state; in the harmonizer modes every voice is moved onto its key's
// tempered note by the detected pitch.
//
// Threads: made, sized and prepared by the owner's reset (set-up thread, under the block lock);
// the hooks run inside Process on the host audio thread.
#pragma once

#include "modules/harmonizer/YHarmonizer.h"
#include "pitch/YPitchShifter.h"

class YHarmonizer::SpectralProcessor : public YPitchShifter
{
public:
    SpectralProcessor(YHarmonizer& owner, int32_t channel);

    // The frame's dry part and sharpening.
    void ModifySpectrum(int n, float* spectrum) override;
    // The voices.
    void ShiftSpectrum(float* spectrum) override;
    bool ReadsEnvelope() const override;

    // Frames processed since the last reset (the envelope levels are shared per frame).
    int32_t GetFrameCount() const { return m_Frames; }
    void ResetFrameCount() { m_Frames = 0; }

    int32_t channelIndex = 0;
    bool harmonizerMode = false;
    double formantAmount = 0.0;
    double formantFactor = 1.0;
    double tune = 0.5;

private:
    YHarmonizer& m_Owner;
    int32_t m_Frames = 0;
};
