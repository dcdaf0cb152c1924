#include "pitch/YPitchShifter.h"

#include "platform/ipp/Ipp.h"

#include <cassert>
#include <climits>
#include <cmath>

YPitchShifterBase::YPitchShifterBase(double overlapRatio) : YOverlapAddFFT(overlapRatio) {}

YPitchShifterBase::~YPitchShifterBase()
{
    analysis.FreeSpectra();
    analysis.FreeBuffers();
}

void YPitchShifterBase::Prepare()
{
    YOverlapAddFFT::Prepare();
    analysis.SetupWithSpectra(GetOverlapRatio(), analysis.sampleRate, GetFrameSize());
}

void YPitchShifterBase::SetSampleRate(double sampleRate)
{
    analysis.SetupWithSpectra(GetOverlapRatio(), sampleRate, GetFrameSize());
}

bool YPitchShifterBase::ReadsEnvelope() const
{
    return true;
}

bool YPitchShifterBase::ReadsPeriod() const
{
    return analysis.detectEnabled && analysis.mode == YPitchDetector::kRobust;
}

void YPitchShifterBase::AnalyzeBlock(int n, float* block)
{
    if (!ReadsPeriod())
        return;
    analysis.periodValid = true;
    const int lag = analysis.EstimatePeriod(n, block);
    // The bin frequencies are still those of the previous frame here.
    if (analysis.periodBin > 0 && analysis.periodBin < analysis.binFrequencies.GetCount() &&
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
    assert(analysis.GetFrameSize() == GetFrameSize() && analysis.envelope.GetCount() == GetFrameSize() / 2);
    analysis.ComputeBinFrequencies(spectrum, 1, INT_MAX);
    if (analysis.detectEnabled)
        analysis.DetectPitch();
    analysis.peakCount =
        FindSpectralPeaks(analysis.magnitudes.GetData(), GetFrameSize() / 2, analysis.peaks.GetData(), analysis.regions.GetData(), INT_MAX);
    if (ReadsEnvelope())
        SmoothSpectrumExp(analysis.magnitudes.GetData(), analysis.envelope.GetData(), GetFrameSize() / 2, analysis.sampleRate);
    ModifySpectrum(n, spectrum);
    ShiftSpectrum(spectrum);
    FinishSpectrum(n, spectrum);
}

void YPitchShifterBase::FinishSpectrum(int, float*) {}

YPitchShifter::YPitchShifter() : YPitchShifterBase(0.75)
{
    synthesisWindow = true;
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
    analysis.SetupWithSpectra(GetOverlapRatio(), analysis.sampleRate, GetFrameSize());
}

YPitchShifter::~YPitchShifter()
{
    phaseState.phases.Free();
}

void YPitchShifter::ModifySpectrum(int n, float* spectrum)
{
    ippsZero_32f(spectrum, n);
}

bool YPitchShifter::ReadsEnvelope() const
{
    return !(std::fabs(keepAmount) < 1e-10 && std::fabs(formantScale - 1.0) < 1e-10);
}

void YPitchShifter::ShiftSpectrum(float* spectrum)
{
    if (!ReadsEnvelope())
        analysis.ShiftFrame(ratio, 1.0, keepAmount, formantScale, phaseState, spectrum, true);
    else
        analysis.ShiftFrameWithFormants(ratio, 1.0, keepAmount, formantScale, phaseState, spectrum, true);
}
