// The filter-section record shared by the filter designer and the filter kernels.
//
// A YBiquadDesign holds the design inputs of one first- or second-order recursive section, its
// five coefficients normalised to a0 = 1 with the feedback pair stored negated,
//   y = b0 x + b1 x1 + b2 x2 + a1n y1 + a2n y2,
// and the data the kernels keep beside them: a step table for the wider builds and, for the
// first section of a pair that a cascade runs as one fourth-order set, the pair's record.
// The designer (SetFilter, SetGain) lives in the DSP library (dsp/YBiquadDesign.cpp); the kernels
// of simd/YSimdFilterKernels.h only read the coefficients and keep their tables here.
#pragma once

#include <cstdint>
#include <memory>

struct YBiquadPairTable;

// The memory of one section on one channel; all zero is rest.
struct YBiquadState
{
    double y1 = 0.0;  // last output
    double x1 = 0.0;  // last input
    double y2 = 0.0;  // output before that
    double x2 = 0.0;  // input before that
};

// The memory of a fourth-order set, newest first.
struct YIIR4State
{
    double x1 = 0.0, x2 = 0.0, x3 = 0.0, x4 = 0.0;
    double y1 = 0.0, y2 = 0.0, y3 = 0.0, y4 = 0.0;
};

// Two sections in series as one fourth-order set: y = sum b[j] x[n-j] + sum c[j-1] y[n-j].
struct alignas(32) YBiquadPairTable
{
    double b[5] = {};
    double c[4] = {};
    uint8_t Changed = 0;  // set when the coefficients were recombined, cleared by the table builder
    alignas(32) double StepArea[48] = {};
    double* StepTable = nullptr;
};

class alignas(32) YBiquadDesign
{
public:
    // Section types; the same numbers everywhere a type is stored or passed.
    enum Type : int32_t
    {
        kPeak = 0,
        kPeakAnalog = 1,
        kLowShelf = 2,
        kHighShelf = 3,
        kLowPass = 4,
        kHighPass = 5,
        kLowPass6 = 6,
        kHighPass6 = 7,
        kBandPass = 8,
        kNotch = 9,
        kAllPass = 10,
        kAllPass1 = 11,
        kLowPassZero = 12,         // one pole with an extra zero, unity gain at DC
        kLowPassZeroComplement = 13,
        kLowPassBilinear = 14,
        kLowPassBilinearComplement = 15,
    };

    YBiquadDesign() = default;
    ~YBiquadDesign();
    // Copies carry the design and the coefficients; the copy builds its own kernel tables.
    YBiquadDesign(const YBiquadDesign& other);
    YBiquadDesign& operator=(const YBiquadDesign& other);

    // Designs the section from scratch (dsp/YBiquadDesign.cpp). Types 6, 7 and 11 to 15 are
    // first-order; every other number takes the second-order path through SetGain.
    void SetFilter(int32_t type, double gainDb, double frequency, double sampleRate, double q);
    // Recomputes a second-order section for the linear amplitude factor a = 10^(dB/40) from the
    // values the last SetFilter stored. Throws YException "Invalid filter type." for a type that
    // is not 0..5 or 8..10 (Changed is already set; the coefficients stay).
    void SetGain(double a);

    double GainDb = 0.0;
    double Frequency = 0.0;
    double SampleRate = 0.0;
    double Q = 0.0;
    double b0 = 1.0;
    double a1n = 0.0;
    double b1 = 0.0;
    double a2n = 0.0;
    double b2 = 0.0;
    uint8_t Changed = 1;   // set by every design call, cleared when the step table is rebuilt
    uint8_t Pairable = 0;  // on a cascade's first section: neighbours may run as fourth-order sets
    int32_t Type = kPeak;
    double CosOmega = 0.0;
    double Alpha = 0.0;
    double Omega = 0.0;

    // Kernel data: the step table (24 doubles, built on demand) and the pair record that this
    // section owns when it is the first of a pair (made by YKernelState::GetTransitionTable).
    alignas(32) double StepArea[24] = {};
    double* StepTable = nullptr;
    std::unique_ptr<YBiquadPairTable> PairTable;
};

namespace YKernelState
{
// The pair record of two neighbouring sections, made on first use (which clears the two states
// that are given, so the pair starts from silence) and recombined after either section changed.
// Allocates only on the first call for a pair; owners call it at set-up so that the audio path
// never does.
YBiquadPairTable* GetTransitionTable(YBiquadDesign* first, YBiquadDesign* second, YBiquadState* firstState,
                                     YBiquadState* secondState);
}  // namespace YKernelState
