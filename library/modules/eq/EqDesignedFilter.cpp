#include "modules/eq/EqDesignedFilter.h"

#include "modules/eq/YButterworthTable.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr double kEqSqrtHalf = 0.7071067811865476;
constexpr double kEqResonanceScale = 1.41421356234619;
constexpr double kLn8 = 2.0794415416798357;
constexpr double kDbToGain = 0.11512925464970228;  // ln(10) / 20
constexpr double kTwoPi = 6.283185307179586;

// Band-shelf and band-pass edge spread: 8^q + 0.1.
double EdgeSpread(double normalizedQ) { return std::exp(normalizedQ * kLn8) + 0.1; }

// The order of the shelf and pass runs that take it from the quality: 10 (1 - q)^2.
double OrderOfQuality(double normalizedQ) { return 10.0 * (1.0 - normalizedQ) * (1.0 - normalizedQ); }
}  // namespace

int32_t EqDesign::ClampRow(double row)
{
    if (!(row >= 0.0)) return 0;  // also a NaN
    return int32_t(std::min(row, double(YButterworthTable::kRows - 1)));
}

YBiquadDesign& EqDesignedFilter::NextStage(double weight)
{
    const size_t at = size_t(StageCount);
    if (Stages.size() <= at) Stages.emplace_back();
    if (Weights.size() <= at)
        Weights.push_back(weight);
    else
        Weights[at] = weight;
    ++StageCount;
    return Stages[at];
}

void EqDesignedFilter::AddStage(int32_t type, double gainDb, double frequency, double sampleRate, double q,
                                double weight)
{
    NextStage(weight).SetFilter(type, gainDb, frequency, sampleRate, q);
}

void EqDesignedFilter::AddButterworthRun(int32_t type, double gainDb, double frequency, double sampleRate,
                                         int32_t row, double weight)
{
    row = EqDesign::ClampRow(row);
    const int32_t k = YButterworthTable::SectionCount(row);
    const bool gain = EqDesign::IsGainCarrying(type);
    for (int32_t i = 0; i < k; ++i)
        AddStage(type, gain ? gainDb / k : 0.0, frequency, sampleRate, YButterworthTable::Q(row, i),
                 gain && i == 0 ? weight / k : 0.0);
}

void EqDesignedFilter::AddResonantButterworth(int32_t type, double gainDb, double frequency, double sampleRate,
                                              double q, int32_t row, double weight)
{
    row = EqDesign::ClampRow(row);
    const int32_t k = YButterworthTable::SectionCount(row);
    for (int32_t i = 0; i < k; ++i)
    {
        const double quality = i == 0 ? q * kEqResonanceScale * YButterworthTable::Q(row, 0) : YButterworthTable::Q(row, i);
        AddStage(type, gainDb, frequency, sampleRate, quality, i == 0 ? weight : 0.0);
    }
}

void EqDesignedFilter::AddOrderRun(int32_t type, double gainDb, double frequency, double sampleRate, double order,
                                   double weight)
{
    const double whole = std::trunc(order);
    const int32_t n = whole > 100.0 ? 100 : int32_t(whole);
    const double p = order - whole;
    if (n <= 0)
    {
        AddStage(type, gainDb, frequency, sampleRate, 0.38 + 0.32710678118654757 * p, weight);
        return;
    }
    if (n <= 9 && EqDesign::IsGainCarrying(type) && std::fabs(order - std::rint(order)) > 1e-5)
    {
        AddButterworthRun(type, gainDb * (1.0 - p), frequency, sampleRate, n - 1, weight * (1.0 - p));
        AddButterworthRun(type, gainDb * p, frequency, sampleRate, n, weight * p);
        return;
    }
    AddButterworthRun(type, gainDb, frequency, sampleRate, n - 1, weight);
}

void EqDesignedFilter::SetOctaveSeries(int32_t type, double gainPerStage, double weight, double f0, double sampleRate,
                                       int32_t count)
{
    StageCount = 0;
    double f = f0;
    for (int32_t j = 0; j < count; ++j)
    {
        if (j > 0 && f >= sampleRate / 2.0) break;
        AddStage(type, gainPerStage, f, sampleRate, kEqSqrtHalf, j == 0 ? weight : 0.0);
        f *= 2.0;
    }
}

double EqDesignedFilter::ResponseDb(double frequency, double sampleRate) const
{
    const std::complex<double> z1 = std::polar(1.0, -kTwoPi * frequency / sampleRate);
    std::complex<double> h = 1.0;
    for (int32_t i = 0; i < StageCount; ++i)
    {
        const YBiquadDesign& s = Stages[size_t(i)];
        h *= (s.b0 + s.b1 * z1 + s.b2 * z1 * z1) / (1.0 - s.a1n * z1 - s.a2n * z1 * z1);
    }
    return 20.0 * std::log10(std::max(std::abs(h), 1e-300));
}

void EqDesignedFilter::BandShelf(double gainDb, double frequency, double sampleRate, double normalizedQ, double order)
{
    const double m = EdgeSpread(normalizedQ);
    const double edge = sampleRate / 2.0 - 1.0;
    AddOrderRun(YBiquadDesign::kHighShelf, gainDb, std::min(frequency / m, edge), sampleRate, order, 1.0);
    AddOrderRun(YBiquadDesign::kHighShelf, -gainDb, std::min(frequency * m, edge), sampleRate, order, -1.0);
}

void EqDesignedFilter::LowSlope(double gainDb, double frequency, double sampleRate)
{
    double f0 = frequency;
    int32_t c = 1;
    while (f0 > 10.0 && c < 64)
    {
        f0 /= 2.0;
        ++c;
    }
    const double s = 1.0 / (std::log2(frequency) - 3.8219280948873626);
    SetOctaveSeries(YBiquadDesign::kLowShelf, gainDb * s, s, f0, sampleRate, c);
    if (frequency < 40.0)
    {
        const double v = ResponseDb(20.0, sampleRate);
        if (std::fabs(v) >= 1e-10)
        {
            const double corrected = gainDb * s / v;
            SetOctaveSeries(YBiquadDesign::kLowShelf, gainDb * corrected, corrected, f0, sampleRate, c);
        }
    }
}

void EqDesignedFilter::HighSlope(double gainDb, double frequency, double sampleRate)
{
    const double limit = std::min(sampleRate / 2.0, 44000.0);
    int32_t c = 0;
    for (double f = frequency; f < limit && c < 64; f *= 2.0) ++c;
    c = std::max(c, 1);
    if (c == 1)
    {
        AddStage(YBiquadDesign::kHighShelf, gainDb, frequency, sampleRate, kEqSqrtHalf, 1.0);
        return;
    }
    const double s = 1.0 / (14.787712379549449 - std::log2(frequency));
    SetOctaveSeries(YBiquadDesign::kHighShelf, gainDb * s, s, frequency, sampleRate, c);
    if (frequency > 10000.0)
    {
        const double v = ResponseDb(20000.0, sampleRate);
        if (std::fabs(v) >= 1e-10)
        {
            const double corrected = gainDb * s / v;
            SetOctaveSeries(YBiquadDesign::kHighShelf, gainDb * corrected, corrected, frequency, sampleRate, c);
        }
    }
}

void EqDesignedFilter::Design(int32_t kind, double gainDb, double frequency, double sampleRate, double q,
                              double normalizedQ, double order)
{
    StageCount = 0;
    Kind = kind;
    const double edge = sampleRate / 2.0 - 1.0;
    switch (kind)
    {
    case 0: AddStage(YBiquadDesign::kPeak, gainDb, frequency, sampleRate, q, 1.0); break;
    case 1: AddStage(YBiquadDesign::kPeakAnalog, gainDb, frequency, sampleRate, q, 1.0); break;
    case 2:
    {
        const double r = 1.0 - 0.7 * std::sqrt(std::max(normalizedQ, 0.0));
        BandShelf(gainDb, frequency, sampleRate, normalizedQ, 10.0 * r * r);
        break;
    }
    case 3: BandShelf(gainDb, frequency, sampleRate, normalizedQ, order); break;
    case 4:
        AddOrderRun(YBiquadDesign::kLowShelf, gainDb, frequency, sampleRate, OrderOfQuality(normalizedQ), 1.0);
        break;
    case 5:
        AddOrderRun(YBiquadDesign::kHighShelf, gainDb, frequency, sampleRate, OrderOfQuality(normalizedQ), 1.0);
        break;
    case 6: LowSlope(gainDb, frequency, sampleRate); break;
    case 7: HighSlope(gainDb, frequency, sampleRate); break;
    case 8: AddOrderRun(YBiquadDesign::kLowPass, 0.0, frequency, sampleRate, OrderOfQuality(normalizedQ), 1.0); break;
    case 9: AddOrderRun(YBiquadDesign::kHighPass, 0.0, frequency, sampleRate, OrderOfQuality(normalizedQ), 1.0); break;
    case 10:
    {
        const double m = EdgeSpread(normalizedQ);
        AddOrderRun(YBiquadDesign::kHighPass, 0.0, std::min(frequency / m, edge), sampleRate, order, 1.0);
        AddOrderRun(YBiquadDesign::kLowPass, 0.0, std::min(frequency * m, edge), sampleRate, order, 1.0);
        break;
    }
    case 11: AddStage(YBiquadDesign::kLowShelf, gainDb, frequency, sampleRate, q, 1.0); break;
    case 12: AddStage(YBiquadDesign::kHighShelf, gainDb, frequency, sampleRate, q, 1.0); break;
    case 13:
        AddResonantButterworth(YBiquadDesign::kLowPass, gainDb, frequency, sampleRate, q, EqDesign::ClampRow(std::rint(order)), 1.0);
        break;
    case 14:
        AddResonantButterworth(YBiquadDesign::kHighPass, gainDb, frequency, sampleRate, q, EqDesign::ClampRow(std::rint(order)), 1.0);
        break;
    case 15: AddStage(YBiquadDesign::kBandPass, gainDb, frequency, sampleRate, q, 1.0); break;
    case 16: AddStage(YBiquadDesign::kNotch, gainDb, frequency, sampleRate, q, 1.0); break;
    case 17:
        AddResonantButterworth(YBiquadDesign::kAllPass, gainDb, frequency, sampleRate, q, EqDesign::ClampRow(std::rint(order)), 1.0);
        break;
    default: break;
    }
    if (StageCount > 0 && Weights[0] < 0.0) Weights[0] = 1.0;
}

void EqDesignedFilter::ScaleFirstNumerator(double factor)
{
    if (StageCount <= 0) return;
    YBiquadDesign& s = Stages[0];
    s.b0 *= factor;
    s.b1 *= factor;
    s.b2 *= factor;
    s.Changed = 1;
}

void EqDesignedFilter::DesignDetector(int32_t kind, double gainDb, double frequency, double sampleRate, double q,
                                      double normalizedQ, double order, bool complement)
{
    StageCount = 0;
    Kind = kind;
    const double edge = sampleRate / 2.0 - 1.0;
    const double scale = std::exp(gainDb * kDbToGain);
    switch (kind)
    {
    case 0:
    case 1:
    case 11:
    case 12:
    {
        const int32_t type = kind == 0 ? YBiquadDesign::kPeak
                             : kind == 1 ? YBiquadDesign::kPeakAnalog
                             : kind == 11 ? YBiquadDesign::kLowShelf
                                          : YBiquadDesign::kHighShelf;
        const double level = std::fabs(gainDb) < 1e-10 ? 6.02059991327 : 20.0 * std::log10(scale + 1.0);
        AddStage(type, level, frequency, sampleRate, q, 1.0);
        // H - 1: what the band adds to the signal.
        YBiquadDesign& s = Stages[0];
        s.b0 -= 1.0;
        s.b1 += s.a1n;
        s.b2 += s.a2n;
        break;
    }
    case 2:
    case 3:
    {
        const double m = EdgeSpread(normalizedQ);
        const double runOrder = kind == 2 ? OrderOfQuality(normalizedQ) : order;
        AddOrderRun(YBiquadDesign::kHighPass, 0.0, std::min(frequency / m, edge), sampleRate, runOrder, 1.0);
        AddOrderRun(YBiquadDesign::kLowPass, 0.0, std::min(frequency * m, edge), sampleRate, runOrder, 1.0);
        ScaleFirstNumerator(scale);
        break;
    }
    case 4:
    case 5:
        AddOrderRun(kind == 4 ? YBiquadDesign::kLowPass : YBiquadDesign::kHighPass, 0.0, frequency, sampleRate,
                    OrderOfQuality(normalizedQ), 1.0);
        ScaleFirstNumerator(scale);
        break;
    case 6: AddStage(YBiquadDesign::kLowPass, 0.0, frequency, sampleRate, kEqSqrtHalf, 1.0); break;
    case 7: AddStage(YBiquadDesign::kHighPass, 0.0, frequency, sampleRate, kEqSqrtHalf, 1.0); break;
    case 8: Design(complement ? 9 : 8, 0.0, frequency, sampleRate, q, normalizedQ, order); break;
    case 9: Design(complement ? 8 : 9, 0.0, frequency, sampleRate, q, normalizedQ, order); break;
    case 13: Design(complement ? 14 : 13, 0.0, frequency, sampleRate, q, normalizedQ, order); break;
    case 14: Design(complement ? 13 : 14, 0.0, frequency, sampleRate, q, normalizedQ, order); break;
    case 10:
    case 15:
    case 16:
    case 17: Design(kind, 0.0, frequency, sampleRate, q, normalizedQ, order); break;
    default: break;
    }
}

void EqDesignedFilter::AssignFrom(const EqDesignedFilter& other)
{
    if (&other == this) return;
    Kind = other.Kind;
    StageCount = 0;
    for (int32_t i = 0; i < other.StageCount; ++i)
    {
        YBiquadDesign& s = NextStage(other.Weights[size_t(i)]);
        s = other.Stages[size_t(i)];
        s.Changed = 1;
    }
}
