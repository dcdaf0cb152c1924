// The analog (recursive) crossover: per crossover point a high-pass, a low-pass and an all-pass
// cascade of up to five sections, designed for one of eight slopes, and the per-channel filter
// memory that runs them.
//
// Slopes (index: "6dB/oct A", "6dB/oct B", "12dB/oct", "24dB/oct" ... "120dB/oct"):
// - 0 and 1: a complementary first-order pair per point (bilinear form, or the form with an
//   extra zero). The bands are split in series (low-pass of the point, the rest goes on through
//   the high-pass), so they sum exactly to the input.
// - 2: one second-order section of Q 0.5 per cascade, run once (a second-order Linkwitz-Riley
//   pair); every band above the first comes out inverted so that neighbours sum in phase, and a
//   first-order all-pass per point keeps the higher bands in phase with the lower ones.
// - 3 to 7: m = index - 2 Butterworth sections of order 2m per cascade, each cascade run twice
//   (Linkwitz-Riley 24 ... 120 dB/oct); second-order all-passes of the same poles compensate.
// With slopes 2 to 7 the bands sum to an all-pass: flat magnitude, the phase of the all-passes.
//
// Set-up (Design, SetBandCount, PrepareScratch) may allocate; the Process calls never do once
// the state was sized for the band count and prepared for the largest block.
#pragma once

#include "dsp/YDspStorage.h"
#include "dsp/YOwnedArrayT.h"

#include <cstdint>
#include <memory>
#include <vector>

// One channel's memory of a crossover: a record of up to five section memories for every band,
// role and crossover point, and the scratch buffer that carries the serial split from one band
// to the next within a block.
class YCrossoverState
{
public:
    using Record = YCascadeStateT<5>;
    // Enough records for six bands (4 x 6 x 6) live inside the object.
    static constexpr int32_t kInlineRecords = 144;

    enum Role : int32_t
    {
        kHighPass = 0,    // both passes of the band's one high-pass cascade
        kAllPass = 1,
        kLowPassFirst = 2,
        kLowPassSecond = 3,
    };

    YCrossoverState();
    ~YCrossoverState();
    YCrossoverState(const YCrossoverState&) = delete;
    YCrossoverState& operator=(const YCrossoverState&) = delete;

    // Sizes the state for n bands (4 n^2 records) and zeroes every record; nothing when n is the
    // band count it already has. Above 144 records they move to a heap block (the next power of
    // two), at or below back inside the object.
    void SetBandCount(int32_t n);
    // Zeroes every section memory; sizes stay.
    void Reset();
    // Grows the scratch buffer for blocks of up to maxFrames, so that processing never does.
    void PrepareScratch(int32_t maxFrames);
    // Releases the heap records and the scratch buffer; the band count becomes 0.
    void Free();

    // The record of a band, role and crossover point (each below the band count).
    Record& GetRecord(int32_t band, int32_t role, int32_t point)
    {
        return records[(band * 4 + role) * bandCount + point];
    }
    // The scratch buffer, grown to at least frames samples (on the audio path only when it was
    // not prepared for such a block).
    float* GetScratch(int32_t frames);

    int32_t GetBandCount() const { return bandCount; }
    int32_t GetRecordCount() const { return recordCount; }
    int32_t GetRecordCapacity() const { return recordCapacity; }
    bool RecordsInline() const { return records == m_Inline; }

private:
    Record m_Inline[kInlineRecords];
    std::unique_ptr<Record[]> m_Heap;
    Record* records = m_Inline;
    int32_t recordCount = 0;
    int32_t recordCapacity = kInlineRecords;
    int32_t bandCount = 0;
    YAlignedBuffer scratch;
};

using YCrossoverStateArray = YOwnedArrayT<YCrossoverState>;

class YCrossoverDesign
{
public:
    static constexpr int32_t kSlopeCount = 8;
    static constexpr int32_t kMaxButterworthOrder = 18;

    YCrossoverDesign();
    ~YCrossoverDesign();
    YCrossoverDesign(const YCrossoverDesign&) = delete;
    YCrossoverDesign& operator=(const YCrossoverDesign&) = delete;

    // Designs n bands split at the n - 1 frequencies (Hz, rising) for the slope index (clamped
    // to 0..7).
    void Design(int32_t bandCount, const double* frequencies, double sampleRate, int32_t slopeIndex);

    // Band b of one channel from source to destination (which may be the same buffer). The state
    // is first sized for the band count. With slopes 0 and 1 the bands of a block must be asked
    // for in increasing order on each channel (each band leaves the rest for the next).
    void ProcessBand(YCrossoverState& state, int32_t band, const float* source, float* destination,
                     int32_t frames);
    // The phase that the bands' sum has, without splitting: all the all-pass cascades in order,
    // with the all-pass records of band `slot` (taken modulo the band count). Slopes 0 and 1 have
    // none and only copy.
    void ProcessAllPass(YCrossoverState& state, int32_t slot, const float* source, float* destination,
                        int32_t frames);
    // Band b's magnitude-shaping filters alone (no all-pass), for deriving FIR kernels.
    void ProcessBandResponse(YCrossoverState& state, int32_t band, const float* source, float* destination,
                             int32_t length);

    int32_t GetBandCount() const { return bandCount; }
    int32_t GetSlopeIndex() const { return slopeIndex; }
    YFilterCascade5& GetHighPass(int32_t point) { return highPass[size_t(point)]; }
    YFilterCascade5& GetLowPass(int32_t point) { return lowPass[size_t(point)]; }
    YFilterCascade5& GetAllPass(int32_t point) { return allPass[size_t(point)]; }

    // Q of section k (1 .. order / 2) of an even Butterworth order 2 .. 18, largest first.
    static double ButterworthQ(int32_t order, int32_t k);

private:
    int32_t bandCount = 0;
    std::vector<YFilterCascade5> highPass;  // one per crossover point
    std::vector<YFilterCascade5> lowPass;   // one per crossover point
    std::vector<YFilterCascade5> allPass;   // one per band; the last is never designed
    int32_t slopeIndex = 0;
};
