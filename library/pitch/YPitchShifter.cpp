#include "pitch/YPitchShifter.h"

#include "platform/ipp/Ipp.h"

#include <climits>
#include <cmath>

YPitchShifterBase::~YPitchShifterBase()
{
    analysis.FreeSpectra();
    analysis.FreeBuffers();
}

void YPitchShifterBase::Prepare()
{
    YOverlapAddFFT::Prepare();
    analysis.SetupWithSpectra(overlapRatio, analysis.sampleRate, frameSize);
}

void YPitchShifterBase::SetSampleRate(double sampleRate)
{
    UpdateOverlap();
    analysis.SetupWithSpectra(overlapRatio, sampleRate, frameSize);
}

void YPitchShifterBase::AnalyzeBlock(int n, float* block)
{
    analysis.periodValid = true;
    const int lag = analysis.EstimatePeriod(n, block);
    // The bin frequencies are still those of the previous frame here.
    if (analysis.periodBin > 0 && analysis.periodBin < analysis.binFrequencies.count &&
        analysis.binFrequencies[analysis.periodBin] >= 500.0)
    {
        analysis.periodValid = false;
        analysis.periodBin = -1;
    }
    else
        analysis.periodValid = lag > 0;
}

void YPitchShifterBase::ProcessSpectrum(int n, float* spectrum)
{
    analysis.ComputeBinFrequencies(spectrum, 1, INT_MAX);
    if (analysis.detectEnabled)
        analysis.DetectPitch();
    analysis.peakCount =
        FindSpectralPeaks(analysis.magnitudes.data, frameSize / 2, analysis.peaks.data, analysis.regions.data, INT_MAX);
    SmoothSpectrumExp(analysis.magnitudes.data, analysis.envelope.data, frameSize / 2, analysis.sampleRate);
    ModifySpectrum(n, spectrum);
    ShiftSpectrum(spectrum);
    FinishSpectrum(n, spectrum);
}

void YPitchShifterBase::FinishSpectrum(int, float*) {}

YPitchShifter::YPitchShifter()
{
    overlapRatio = 0.75;
    synthesisWindow = true;
    window.type = 2;
    window.kaiserAttenuation = 170.0;
    analysis.threshold = -1.0;
    analysis.minFrequency = 20.0;
    analysis.maxFrequency = 1000.0;
    analysis.smoothing = 1.0;
    analysis.pitch = -1.0;
    analysis.pitchBin = -1;
    analysis.detectEnabled = false;
    analysis.keepBelowPitch = true;
    analysis.killBelowPitch = false;
    analysis.sampleRate = 0.0;
    frameSize = 0;
    YOverlapAddFFT::Prepare();
    analysis.SetupWithSpectra(overlapRatio, analysis.sampleRate, frameSize);
}

YPitchShifter::~YPitchShifter()
{
    phaseState.phases.Free();
}

void YPitchShifter::ModifySpectrum(int n, float* spectrum)
{
    ippsZero_32f(spectrum, n);
}

void YPitchShifter::ShiftSpectrum(float* spectrum)
{
    if (std::fabs(keepAmount) < 1e-10 && std::fabs(formantScale - 1.0) < 1e-10)
        analysis.ShiftFrame(ratio, 1.0, keepAmount, formantScale, phaseState, spectrum, true);
    else
        analysis.ShiftFrameWithFormants(ratio, 1.0, keepAmount, formantScale, phaseState, spectrum, true);
}
