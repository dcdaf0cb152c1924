// The band filter designer of the dynamic equaliser: a band's designer kind, gain, frequency,
// quality and order become a cascade of second-order stages with a gain weight per stage (the
// factor by which a modulated band's momentary gain re-tunes that stage; 0 leaves it as
// designed). A second entry designs the detector filter through which a dynamic band listens.
//
// Designer kinds: 0 peak, 1 analog-matched peak, 2 and 3 band shelves, 4 and 5 low and high
// shelves of an order from the quality, 6 and 7 low and high slopes, 8 and 9 low- and high-pass
// runs, 10 band-pass pair, 11 and 12 single shelves, 13 and 14 resonant Butterworth low- and
// high-pass, 15 band-pass, 16 notch, 17 all-pass.
//
// Threads: the thread that updates the equaliser model; a record reuses its storage from design
// to design, so only growth allocates.
#pragma once

#include "simd/YBiquadDesign.h"

#include <cstdint>
#include <vector>

class EqDesignedFilter
{
public:
    static constexpr int32_t kKindCount = 18;

    // Empties the record and builds the stages of a kind (nothing for a kind outside 0..17);
    // a negative first weight becomes 1.
    void Design(int32_t kind, double gainDb, double frequency, double sampleRate, double q, double normalizedQ,
                double order);
    // The detector filter of a band of that kind; complement designs the complementary pass kind.
    void DesignDetector(int32_t kind, double gainDb, double frequency, double sampleRate, double q,
                        double normalizedQ, double order, bool complement);

    void AddStage(int32_t type, double gainDb, double frequency, double sampleRate, double q, double weight);
    // A run of a possibly fractional order: a gain-carrying type mixes the two neighbouring
    // Butterworth rows so that their decibel gains add up to the gain.
    void AddOrderRun(int32_t type, double gainDb, double frequency, double sampleRate, double order, double weight);
    void AddButterworthRun(int32_t type, double gainDb, double frequency, double sampleRate, int32_t row,
                           double weight);
    // The Butterworth row with its first stage's quality scaled by q / (1 / sqrt(2)).
    void AddResonantButterworth(int32_t type, double gainDb, double frequency, double sampleRate, double q,
                                int32_t row, double weight);
    // Replaces the stages by shelves one octave apart from f0, up to count and below fs / 2.
    void SetOctaveSeries(int32_t type, double gainPerStage, double weight, double f0, double sampleRate,
                         int32_t count);
    // The cascade's magnitude in dB at a frequency (double precision).
    double ResponseDb(double frequency, double sampleRate) const;
    // Copies kind, stage designs, count and weights (not the stages' processing state).
    void AssignFrom(const EqDesignedFilter& other);
    void Clear() { StageCount = 0; }

    YBiquadDesign& Stage(int32_t i) { return Stages[size_t(i)]; }
    const YBiquadDesign& Stage(int32_t i) const { return Stages[size_t(i)]; }
    double Weight(int32_t i) const { return Weights[size_t(i)]; }

    int32_t Kind = 0;
    std::vector<YBiquadDesign> Stages;
    int32_t StageCount = 0;
    std::vector<double> Weights;

private:
    // The stage slot at StageCount (made when the storage holds none) and its weight.
    YBiquadDesign& NextStage(double weight);
    void BandShelf(double gainDb, double frequency, double sampleRate, double normalizedQ, double order);
    void LowSlope(double gainDb, double frequency, double sampleRate);
    void HighSlope(double gainDb, double frequency, double sampleRate);
    void ScaleFirstNumerator(double factor);
};

namespace EqDesign
{
// Stage types that carry a gain (peak, analog peak, low and high shelf).
inline bool IsGainCarrying(int32_t type) { return type >= 0 && type <= 3; }
// A Butterworth row index held to the table (0..9).
int32_t ClampRow(double row);
}  // namespace EqDesign
