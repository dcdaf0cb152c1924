// Splits a signal into bands not by frequency but by level or by transient strength: every FFT
// bin of every channel is measured and its magnitude distributed over B bands by where the
// measure lies among B - 1 thresholds, with soft crossovers. In level mode the measure is the
// bin's level in dB (optionally tilted across frequency and smoothed across bins); in transient
// mode a per-bin transient strength with a release. The bands keep the input's phases and their
// weights are normalised to sum to 1 per bin, so the bands add up to the one-band output (the
// input delayed by N) and a bin at a threshold goes half to each neighbour.
//
// Threads: Configure and ResetAll are set-up (they allocate); ProcessBand runs on the audio
// thread and allocates nothing for blocks up to the configured maximum block size.
#pragma once

#include "dsp/YMovingAverage.h"
#include "pitch/YSpectralState.h"

#include <memory>
#include <vector>

struct YSpectralSplitterSettings
{
    enum Mode : int
    {
        kLevel = 0,
        kTransient = 1,
    };
    int mode = kLevel;
    int channels = 2;
    int maxChannels = 2;
    int fftSize = 2048;
    int bandCount = 2;
    double sampleRate = 44100.0;
    double overlap = 0.75;
    std::vector<double> thresholds;  // bandCount - 1 thresholds in dB, rising
    double slope = 1.0;              // dB of attenuation per dB of measure beyond a threshold
    double tilt = 0.0;               // dB per octave above 20 Hz added to the level measure
    int smoothing = 0;               // bins of the moving average across the spectrum
    double transientTime = 0.01;     // seconds of the transient measure's average
    double release = 0.1;            // seconds of the transient value's decay
    int maxBlockSize = 4096;         // the largest block ProcessBand is asked for
};

// The crossover edges around each threshold: threshold +- 6 / |slope|.
struct YLevelBandEdges
{
    int bandCount = 0;
    std::vector<double> upperEdges;
    std::vector<double> lowerEdges;
    double slope = 1.0;
    void Set(int count, const double* thresholds, double slopeSetting);
};

// One bin's transient measure.
struct YTransientTracker
{
    double time = 0.01;        // T
    double frameRate = 0.0;    // e, frames per second
    double rateRatio = 0.0;    // e / 44100
    double normaliser = 0.0;   // w
    YMovingAverage first;      // sized and cleared with the second, not read
    YMovingAverage second;
    double release = 0.0;
    double decay = 0.0;
    double value = 0.0;
};

// Band b, channel c at entry b maxChannels + c of one block of samples.
class YBandOutputMatrix
{
public:
    // Grows the block for bands x channels rows of `frames` samples; reallocates only when the
    // product changes or more samples are needed.
    void Size(int bands, int channels, int stride, int frames);
    float* const* GetTable() const { return m_Table.data(); }
    float* Get(int band, int channel) const { return m_Table[size_t(band * m_Stride + channel)]; }

private:
    YAlignedArrayT<float> m_Block;
    std::vector<float*> m_Table;
    int m_Rows = 0;
    int m_Frames = 0;
    int m_Bands = 0;
    int m_Channels = 0;
    int m_Stride = 0;
};

class YSpectralBandSplitter : public YSpectralState
{
public:
    YSpectralBandSplitter();
    ~YSpectralBandSplitter() override;

    // Copies the settings (maxChannels becomes at least channels, also in the caller's copy),
    // lays out one input and bandCount outputs, sizes every buffer and, in transient mode, the
    // per-bin trackers. Set-up.
    void Configure(YSpectralSplitterSettings& settings);
    // Takes new thresholds, slope, tilt and smoothing when every other setting is the one in
    // force: no buffer changes, so it may run on the audio thread. False (and nothing changed)
    // when the settings need Configure.
    bool Retune(const YSpectralSplitterSettings& settings);
    // Restarts the stream and clears every tracker. Set-up.
    void ResetAll();
    // Band `band` of the block into outputs[c] for c < channels. The call for band 0 runs the
    // transforms for all bands; a later band only copies what that call produced, so a band
    // asked for before band 0 gets the previous block's samples. Audio thread.
    void ProcessBand(int band, const float* const* inputs, float* const* outputs, int n);

    void ProcessSpectra(float* const* inputSpectra, float* const* outputSpectra, int n) override;

    const YLevelBandEdges& GetEdges() const { return m_Edges; }
    const YSpectralSplitterSettings& GetSettings() const { return m_Settings; }

private:
    void ConfigureTrackers();
    void TrackTransients(int channel, float* measure, int bins);

    YSpectralSplitterSettings m_Settings;
    YLevelBandEdges m_Edges;
    YBandOutputMatrix m_Outputs;
    // Per channel, one tracker per bin.
    std::vector<std::unique_ptr<YTransientTracker[]>> m_Trackers;
    int m_TrackerBins = 0;
    // Per-frame work of K = N / 2 values, sized by Configure.
    YAlignedArrayT<float> m_Magnitude, m_Phase, m_Measure, m_Smoothed, m_BandMagnitude;
    YAlignedArrayT<double> m_Weights;  // bands x K linear weights
};
