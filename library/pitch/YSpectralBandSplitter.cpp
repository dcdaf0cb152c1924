#include "pitch/YSpectralBandSplitter.h"

#include "platform/ipp/Ipp.h"
#include "simd/YSimdLayoutKernels.h"
#include "simd/YSimdResampleKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kDecibelsPerNeper = 8.68588924407959;     // 20 / ln 10
constexpr double kNepersPerDecibel = 0.115129254758358;    // ln 10 / 20
constexpr double kCrossoverDecibels = 6.0;                 // half width of a crossover, times the slope
constexpr double kFloor = 1e-15;

// The transient measure's normaliser for an average of T seconds.
double TransientNormaliser(double t)
{
    return 0.010402976880000026 - 0.354776623542 * t + 9.19609538838 * t * t - 139.423931897 * std::pow(t, 3) +
           1110.73858786 * std::pow(t, 4) - 4340.17949486 * std::pow(t, 5) + 6571.60321045 * std::pow(t, 6);
}
}  // namespace

void YLevelBandEdges::Set(int count, const double* thresholds, double slopeSetting)
{
    bandCount = count;
    slope = std::fabs(slopeSetting);
    upperEdges.assign(size_t(std::max(count, 0)), 0.0);
    lowerEdges.assign(size_t(std::max(count, 0)), 0.0);
    const double h = kCrossoverDecibels / slope;
    for (int i = 0; i < count - 1; ++i)
    {
        upperEdges[size_t(i)] = thresholds[i] + h;
        lowerEdges[size_t(i)] = thresholds[i] - h;
    }
}

void YBandOutputMatrix::Size(int bands, int channels, int stride, int frames)
{
    const int rows = bands * stride;
    if (rows != m_Rows || frames > m_Frames || channels != m_Channels || bands != m_Bands)
    {
        m_Frames = std::max(frames, m_Frames);
        m_Block.SetCount(bands * channels * m_Frames);
        m_Table.assign(size_t(rows), nullptr);
        for (int b = 0; b < bands; ++b)
            for (int c = 0; c < channels; ++c)
                m_Table[size_t(b * stride + c)] = m_Block.GetData() + size_t(b * channels + c) * size_t(m_Frames);
    }
    m_Rows = rows;
    m_Bands = bands;
    m_Channels = channels;
    m_Stride = stride;
}

YSpectralBandSplitter::YSpectralBandSplitter() = default;
YSpectralBandSplitter::~YSpectralBandSplitter() = default;

void YSpectralBandSplitter::Configure(YSpectralSplitterSettings& settings)
{
    settings.maxChannels = std::max(settings.channels, settings.maxChannels);
    m_Settings = settings;
    const int bands = std::max(m_Settings.bandCount, 1);
    m_Settings.bandCount = bands;
    m_Settings.thresholds.resize(size_t(bands - 1), 0.0);
    SetLayout(m_Settings.channels, m_Settings.maxChannels, 1, bands);
    UpdateOverlap(m_Settings.fftSize, m_Settings.overlap);
    m_Edges.Set(bands, m_Settings.thresholds.data(), m_Settings.slope);

    const int K = std::max(m_Settings.fftSize / 2, 0);
    for (auto* a : {&m_Magnitude, &m_Phase, &m_Measure, &m_Smoothed, &m_BandMagnitude})
        a->SetCount(K);
    m_Weights.SetCount(bands * K);
    m_Outputs.Size(bands, m_Settings.channels, m_Settings.maxChannels, std::max(m_Settings.maxBlockSize, 1));
    if (m_Settings.mode == YSpectralSplitterSettings::kTransient)
        ConfigureTrackers();
}

bool YSpectralBandSplitter::Retune(const YSpectralSplitterSettings& s)
{
    const YSpectralSplitterSettings& m = m_Settings;
    if (s.mode != m.mode || s.channels != m.channels || std::max(s.channels, s.maxChannels) != m.maxChannels ||
        s.fftSize != m.fftSize || std::max(s.bandCount, 1) != m.bandCount || s.sampleRate != m.sampleRate ||
        s.overlap != m.overlap || s.maxBlockSize != m.maxBlockSize || s.transientTime != m.transientTime ||
        s.release != m.release || s.thresholds.size() != m.thresholds.size())
        return false;
    std::copy(s.thresholds.begin(), s.thresholds.end(), m_Settings.thresholds.begin());
    m_Settings.slope = s.slope;
    m_Settings.tilt = s.tilt;
    m_Settings.smoothing = s.smoothing;
    m_Edges.Set(m_Settings.bandCount, m_Settings.thresholds.data(), m_Settings.slope);
    return true;
}

void YSpectralBandSplitter::ConfigureTrackers()
{
    const int N = GetFrameSize();
    if (N < 2)
    {
        m_Trackers.clear();
        m_TrackerBins = 0;
        return;
    }
    const int K = N / 2;
    if (K != m_TrackerBins || int(m_Trackers.size()) != m_Settings.channels)
    {
        m_Trackers.clear();
        for (int c = 0; c < m_Settings.channels; ++c)
            m_Trackers.push_back(std::make_unique<YTransientTracker[]>(size_t(K)));
        m_TrackerBins = K;
    }
    const double e = m_Settings.sampleRate / double(N - GetOverlapCount());
    const double t = m_Settings.transientTime;
    const double release = m_Settings.release;
    for (auto& list : m_Trackers)
        for (int k = 0; k < K; ++k)
        {
            YTransientTracker& tr = list[size_t(k)];
            tr.time = t;
            tr.release = release;
            tr.frameRate = e;
            tr.rateRatio = e / 44100.0;
            tr.first.SetLength(std::max(1, int(std::max(t, 0.01) * e)));
            tr.second.SetLength(std::max(1, int(t * e)));
            tr.normaliser = TransientNormaliser(t);
            tr.decay = std::fabs(e * release) < 1e-10 ? 0.0 : std::exp(-1.0 / (e * release));
        }
}

void YSpectralBandSplitter::ResetAll()
{
    YSpectralState::Prepare();
    for (auto& list : m_Trackers)
        for (int k = 0; k < m_TrackerBins; ++k)
        {
            YTransientTracker& tr = list[size_t(k)];
            tr.first.Reset();
            tr.second.Reset();
            tr.value = 0.0;
        }
}

void YSpectralBandSplitter::ProcessBand(int band, const float* const* inputs, float* const* outputs, int n)
{
    if (n <= 0 || band < 0 || band >= m_Settings.bandCount)
        return;
    if (band == 0)
    {
        // Blocks above the configured size grow the matrix once.
        m_Outputs.Size(m_Settings.bandCount, m_Settings.channels, m_Settings.maxChannels, n);
        Process(inputs, m_Outputs.GetTable(), n);
    }
    for (int c = 0; c < m_Settings.channels; ++c)
        ippsCopy_32f(m_Outputs.Get(band, c), outputs[c], n);
}

void YSpectralBandSplitter::TrackTransients(int channel, float* measure, int bins)
{
    YTransientTracker* list = m_Trackers[size_t(channel)].get();
    for (int k = 0; k < bins; ++k)
    {
        YTransientTracker& tr = list[k];
        const double before = tr.second.GetMean();
        tr.second.Push(&measure[k], 1);
        const double r = std::max(tr.second.GetMean(), 1e-8) / std::max(before, 1e-8);
        const double v = r > 1.0 ? std::min((r - 1.0) * tr.rateRatio, tr.normaliser) / tr.normaliser : 0.0;
        tr.value = std::max(tr.decay * tr.value, v);
        measure[k] = float(std::min(tr.value, 1.0));
    }
}

void YSpectralBandSplitter::ProcessSpectra(float* const* inputSpectra, float* const* outputSpectra, int n)
{
    const int K = n / 2;
    const int B = m_Settings.bandCount;
    const int stride = GetChannelStride();
    float* const mag = m_Magnitude.GetData();
    float* const phase = m_Phase.GetData();
    float* measure = m_Measure.GetData();
    double* const weights = m_Weights.GetData();
    const double slope = m_Edges.slope;
    const float scale = float(std::sqrt(1.0 / n));
    for (int c = 0; c < m_Settings.channels; ++c)
    {
        // Pair 0 (DC and Nyquist) is treated like any other pair.
        ippsCartToPolar_32fc(reinterpret_cast<const Ipp32fc*>(inputSpectra[c]), mag, phase, K);
        ippsMulC_32f(mag, scale, measure, K);
        if (std::fabs(m_Settings.tilt) >= 1e-10)
            YSimdKernelTable::VecSpectralTilt(measure, measure, K, m_Settings.tilt, m_Settings.sampleRate);
        if (m_Settings.smoothing > 0)
        {
            YSimdKernelTable::VecMovingAverage(m_Smoothed.GetData(), measure, K, m_Settings.smoothing, true);
            measure = m_Smoothed.GetData();
        }
        if (m_Settings.mode == YSpectralSplitterSettings::kTransient && n >= 2 && c < int(m_Trackers.size()))
            TrackTransients(c, measure, K);

        // Weights in dB per band, then linear and normalised to sum to 1 per bin.
        for (int k = 0; k < K; ++k)
        {
            const double L = std::log(std::max(double(measure[k]), kFloor)) * kDecibelsPerNeper;
            double total = 0.0;
            for (int b = 0; b < B; ++b)
            {
                double w = 0.0;
                for (int j = 0; j < B - 1; ++j)
                    w += j < b ? std::min((L - m_Edges.upperEdges[size_t(j)]) * slope, 0.0)
                               : std::min((m_Edges.lowerEdges[size_t(j)] - L) * slope, 0.0);
                const double linear = std::exp(w * kNepersPerDecibel);
                weights[b * K + k] = linear;
                total += linear;
            }
            const double inverse = total > 0.0 ? 1.0 / total : 0.0;
            for (int b = 0; b < B; ++b)
                weights[b * K + k] *= inverse;
        }
        float* const bandMag = m_BandMagnitude.GetData();
        for (int b = 0; b < B; ++b)
        {
            for (int k = 0; k < K; ++k)
                bandMag[k] = float(double(mag[k]) * weights[b * K + k]);
            ippsPolarToCart_32fc(bandMag, phase, reinterpret_cast<Ipp32fc*>(outputSpectra[b * stride + c]), K);
        }
        measure = m_Measure.GetData();
    }
}
