#include "modules/ratio/YRatioLaws.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2.0;

// sin(min(a, pi/2)): a quarter sine that stays at 1 once it gets there.
double RisingSine(double a) { return std::sin(std::min(a, kHalfPi)); }
// 0.5 + 0.5 sin(min(a, pi/2)): the smooth half-cosine form.
double RisingSmooth(double a) { return 0.5 + 0.5 * std::sin(std::min(a, kHalfPi)); }

using LawFunction = YRatioLaw::Weights (*)(double x);

YRatioLaw::Weights Squared(double x) { return {x * x, (1.0 - x) * (1.0 - x)}; }
YRatioLaw::Weights Linear(double x) { return {x, 1.0 - x}; }
YRatioLaw::Weights ConstantPower(double x) { return {std::sin(x * kHalfPi), std::cos(x * kHalfPi)}; }
YRatioLaw::Weights Transition(double x) { return {std::min(2.0 * x, 1.0), std::min(2.0 - 2.0 * x, 1.0)}; }
YRatioLaw::Weights Fade(double x) { return {RisingSine(x * kPi), RisingSine(kPi - x * kPi)}; }
YRatioLaw::Weights FadeSmooth(double x)
{
    return {RisingSmooth(2.0 * kPi * x - kHalfPi), RisingSmooth(3.0 * kHalfPi - 2.0 * kPi * x)};
}
YRatioLaw::Weights Cut(double x) { return {RisingSine(2.0 * kPi * x), RisingSine(2.0 * kPi - 2.0 * kPi * x)}; }
YRatioLaw::Weights CutSmooth(double x)
{
    return {RisingSmooth(4.0 * kPi * x - kHalfPi), RisingSmooth(7.0 * kHalfPi - 4.0 * kPi * x)};
}

const LawFunction kLaws[YRatioLaw::kLawCount] = {Squared, Linear, ConstantPower, Transition,
                                                 Fade,    FadeSmooth, Cut,        CutSmooth};
}  // namespace

const char* const YRatioLaw::kLawNames[kLawCount] = {"Squared", "Linear", "Constant power", "Transition",
                                                     "Fade",    "Fade smooth", "Cut",      "Cut smooth"};

YRatioLaw::Weights YRatioLaw::Evaluate(int32_t law, double x) { return kLaws[std::clamp(law, 0, kLawCount - 1)](x); }

void YRatioLaw::Fill(int32_t law, double start, double step, int32_t n, float* side, float* main)
{
    const LawFunction f = kLaws[std::clamp(law, 0, kLawCount - 1)];
    for (int32_t i = 0; i < n; ++i)
    {
        const Weights w = f(start + i * step);
        side[i] = float(w.side);
        main[i] = float(w.main);
    }
}
