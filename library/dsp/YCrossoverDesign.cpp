#include "dsp/YCrossoverDesign.h"

#include "platform/ipp/IppSignal.h"
#include "simd/YSimdFilterKernels.h"
#include "simd/YSimdMixKernels.h"

#include <cmath>
#include <numbers>

namespace
{

// Collects (section, memory) pairs and runs them as one cascade from source to destination;
// a long chain runs in several calls, the later ones in place on the destination.
class SectionChain
{
public:
    SectionChain(const float* source, float* destination, int32_t frames)
        : m_Source(source), m_Destination(destination), m_Frames(frames)
    {
    }

    void Add(YFilterCascade5& cascade, YCrossoverState::Record& record)
    {
        for (int32_t k = 0; k < cascade.count; ++k)
        {
            if (m_Count == kRoom)
                Flush();
            m_Sections[m_Count] = &cascade.sections[k];
            m_States[m_Count] = &record.sections[k];
            ++m_Count;
        }
    }

    // Runs what is left; with nothing collected the source is copied.
    void Finish()
    {
        if (m_Count > 0 || m_Source != m_Destination)
            Flush();
    }

private:
    static constexpr int32_t kRoom = 40;

    void Flush()
    {
        YSimdKernelTable::VecBiquadCascadeIndirect(m_Sections, m_States, m_Count, m_Source, m_Destination, m_Frames,
                                                   false);
        m_Source = m_Destination;
        m_Count = 0;
    }

    YBiquadDesign* m_Sections[kRoom];
    YBiquadState* m_States[kRoom];
    int32_t m_Count = 0;
    const float* m_Source;
    float* m_Destination;
    int32_t m_Frames;
};

void Copy(const float* source, float* destination, int32_t frames)
{
    if (source != destination)
        ippsCopy_32f(source, destination, frames);
}
}  // namespace

// ---- YCrossoverState ----

YCrossoverState::YCrossoverState() = default;
YCrossoverState::~YCrossoverState() = default;

void YCrossoverState::SetBandCount(int32_t n)
{
    if (n < 0)
        n = 0;
    if (n == bandCount)
        return;
    const int32_t count = 4 * n * n;
    if (count <= kInlineRecords)
    {
        records = m_Inline;
        m_Heap.reset();
        recordCapacity = kInlineRecords;
    }
    else
    {
        const int32_t capacity = DspCapacityFor(count, 0);
        if (!m_Heap || recordCapacity != capacity)
        {
            m_Heap = std::make_unique<Record[]>(size_t(capacity));
            recordCapacity = capacity;
        }
        records = m_Heap.get();
    }
    recordCount = count;
    bandCount = n;
    Reset();
}

void YCrossoverState::Reset()
{
    for (int32_t i = 0; i < recordCount; ++i)
        records[i].Clear();
}

void YCrossoverState::PrepareScratch(int32_t maxFrames)
{
    if (maxFrames > scratch.GetCount())
        scratch.SetCount(maxFrames);
}

float* YCrossoverState::GetScratch(int32_t frames)
{
    PrepareScratch(frames);
    return scratch.GetData();
}

void YCrossoverState::Free()
{
    m_Heap.reset();
    records = m_Inline;
    recordCapacity = kInlineRecords;
    recordCount = 0;
    bandCount = 0;
    scratch.Free();
}

// ---- YCrossoverDesign ----

YCrossoverDesign::YCrossoverDesign() = default;
YCrossoverDesign::~YCrossoverDesign() = default;

double YCrossoverDesign::ButterworthQ(int32_t order, int32_t k)
{
    // The poles of a Butterworth filter of order N = 2m lie at angles (2k - 1) pi / (4m) from the
    // imaginary axis; each conjugate pair is one section of Q = 1 / (2 sin(angle)).
    if (order < 2 || order > kMaxButterworthOrder || (order & 1) || k < 1 || k > order / 2)
        return 0.0;
    const int32_t m = order / 2;
    return 1.0 / (2.0 * std::sin(double(2 * k - 1) * std::numbers::pi / double(4 * m)));
}

void YCrossoverDesign::Design(int32_t n, const double* frequencies, double sampleRate, int32_t slope)
{
    if (n < 0)
        n = 0;
    slope = slope < 0 ? 0 : (slope >= kSlopeCount ? kSlopeCount - 1 : slope);
    bandCount = n;
    slopeIndex = slope;
    const size_t points = size_t(n > 1 ? n - 1 : 0);
    const size_t room = size_t(DspCapacityFor(int32_t(n), 3));
    for (auto* list : {&highPass, &lowPass, &allPass})
        list->reserve(room);
    highPass.resize(points);
    lowPass.resize(points);
    allPass.resize(size_t(n));
    for (size_t k = 0; k < points; ++k)
    {
        const double f = frequencies[k];
        YFilterCascade5& hp = highPass[k];
        YFilterCascade5& lp = lowPass[k];
        YFilterCascade5& ap = allPass[k];
        switch (slope)
        {
        case 0:
        case 1:
            hp.count = 1;
            lp.count = 1;
            ap.count = 0;
            hp.sections[0].SetFilter(slope == 0 ? YBiquadDesign::kLowPassBilinearComplement
                                                : YBiquadDesign::kLowPassZeroComplement,
                                     0.0, f, sampleRate, 0.0);
            lp.sections[0].SetFilter(slope == 0 ? YBiquadDesign::kLowPassBilinear : YBiquadDesign::kLowPassZero, 0.0,
                                     f, sampleRate, 0.0);
            break;
        case 2:
            hp.count = 1;
            lp.count = 1;
            ap.count = 1;
            hp.sections[0].SetFilter(YBiquadDesign::kHighPass, 0.0, f, sampleRate, 0.5);
            lp.sections[0].SetFilter(YBiquadDesign::kLowPass, 0.0, f, sampleRate, 0.5);
            ap.sections[0].SetFilter(YBiquadDesign::kAllPass1, 0.0, f, sampleRate, 0.0);
            break;
        default:
        {
            const int32_t m = slope - 2;
            hp.count = m;
            lp.count = m;
            ap.count = m;
            for (int32_t s = 0; s < m; ++s)
            {
                const double q = ButterworthQ(2 * m, s + 1);
                hp.sections[s].SetFilter(YBiquadDesign::kHighPass, 0.0, f, sampleRate, q);
                lp.sections[s].SetFilter(YBiquadDesign::kLowPass, 0.0, f, sampleRate, q);
                ap.sections[s].SetFilter(YBiquadDesign::kAllPass, 0.0, f, sampleRate, q);
            }
            break;
        }
        }
    }
}

void YCrossoverDesign::ProcessBand(YCrossoverState& state, int32_t b, const float* source, float* destination,
                                   int32_t frames)
{
    if (frames <= 0)
        return;
    const int32_t n = bandCount;
    if (n < 2 || b < 0 || b >= n)
    {
        Copy(source, destination, frames);
        return;
    }
    state.SetBandCount(n);
    using R = YCrossoverState;
    if (slopeIndex < 2)
    {
        // Serial tree: band b = LP[b] of what the high-passes of the points below left over.
        if (b == 0)
        {
            SectionChain chain(source, destination, frames);
            chain.Add(lowPass[0], state.GetRecord(0, R::kLowPassFirst, 0));
            chain.Finish();
            return;
        }
        float* remainder = state.GetScratch(frames);
        SectionChain rest(b == 1 ? source : remainder, remainder, frames);
        rest.Add(highPass[size_t(b - 1)], state.GetRecord(b, R::kHighPass, b - 1));
        rest.Finish();
        SectionChain chain(remainder, destination, frames);
        if (b < n - 1)
            chain.Add(lowPass[size_t(b)], state.GetRecord(b, R::kLowPassFirst, b));
        chain.Finish();
        return;
    }
    // Parallel tree: the all-passes of every point below the band's high-pass keep the band in
    // phase with the sum of the bands below it, then the band's high-pass and the low-passes of
    // every point above it.
    const bool twice = slopeIndex >= 3;
    SectionChain chain(source, destination, frames);
    for (int32_t k = 0; k + 2 <= b; ++k)
        chain.Add(allPass[size_t(k)], state.GetRecord(b, R::kAllPass, k));
    if (b >= 1)
    {
        chain.Add(highPass[size_t(b - 1)], state.GetRecord(b, R::kHighPass, b - 1));
        if (twice)
            chain.Add(highPass[size_t(b - 1)], state.GetRecord(b, R::kHighPass, b));
    }
    for (int32_t k = b; k <= n - 2; ++k)
    {
        chain.Add(lowPass[size_t(k)], state.GetRecord(b, R::kLowPassFirst, k));
        if (twice)
            chain.Add(lowPass[size_t(k)], state.GetRecord(b, R::kLowPassSecond, k));
    }
    chain.Finish();
    if (!twice && (b & 1))
        YSimdKernelTable::VecNegate(destination, frames);
}

void YCrossoverDesign::ProcessAllPass(YCrossoverState& state, int32_t slot, const float* source,
                                      float* destination, int32_t frames)
{
    if (frames <= 0)
        return;
    const int32_t n = bandCount;
    if (slopeIndex < 2 || n < 2)
    {
        Copy(source, destination, frames);
        return;
    }
    state.SetBandCount(n);
    // The caller passes its channel index; the state is per channel already, so any one band's
    // records serve, as long as the index stays inside the state.
    const int32_t band = slot < 0 ? 0 : slot % n;
    SectionChain chain(source, destination, frames);
    for (int32_t k = 0; k <= n - 2; ++k)
        chain.Add(allPass[size_t(k)], state.GetRecord(band, YCrossoverState::kAllPass, k));
    chain.Finish();
}

void YCrossoverDesign::ProcessBandResponse(YCrossoverState& state, int32_t b, const float* source,
                                           float* destination, int32_t length)
{
    if (length <= 0)
        return;
    const int32_t n = bandCount;
    if (n < 2 || b < 0 || b >= n)
    {
        Copy(source, destination, length);
        return;
    }
    state.SetBandCount(n);
    using R = YCrossoverState;
    SectionChain chain(source, destination, length);
    if (slopeIndex < 2)
    {
        // The serial tree's band as one path: the high-passes of every point below, then its own
        // low-pass.
        for (int32_t k = 0; k < b; ++k)
            chain.Add(highPass[size_t(k)], state.GetRecord(b, R::kHighPass, k));
        if (b < n - 1)
            chain.Add(lowPass[size_t(b)], state.GetRecord(b, R::kLowPassFirst, b));
        chain.Finish();
        return;
    }
    const bool twice = slopeIndex >= 3;
    if (b >= 1)
    {
        chain.Add(highPass[size_t(b - 1)], state.GetRecord(b, R::kHighPass, b - 1));
        if (twice)
            chain.Add(highPass[size_t(b - 1)], state.GetRecord(b, R::kHighPass, b));
    }
    for (int32_t k = b; k <= n - 2; ++k)
    {
        chain.Add(lowPass[size_t(k)], state.GetRecord(b, R::kLowPassFirst, k));
        if (twice)
            chain.Add(lowPass[size_t(k)], state.GetRecord(b, R::kLowPassSecond, k));
    }
    chain.Finish();
    if (!twice && (b & 1))
        YSimdKernelTable::VecNegate(destination, length);
}
