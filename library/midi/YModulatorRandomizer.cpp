#include "midi/YModulatorRandomizer.h"

#include "core/YRandom48.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace
{
constexpr uint64_t kHashMultiplier = 0x7F902C850237D73Dull;
constexpr double kHashScale = 1.0 / 65535.0;
constexpr double kDrawScale = 2.3283064370807974e-10;  // 2^-32
constexpr double kRandomizerTolerance = 1e-10;
// The own clock counts quarter notes at 120 beats per minute: two a second.
constexpr double kOwnClockQuartersPerSecond = 2.0;
// Successive targets read the hash this far apart (low 8 bits clear).
constexpr uint32_t kTargetStride = 256;
constexpr double kSeedScale = 2147483647.0;

uint64_t TargetOffset(int32_t k) { return uint64_t((uint32_t(k) * kTargetStride) & ~uint32_t(0xFF)); }

double DrawUnit() { return YRandom48::Next() * kDrawScale; }

uint64_t TruncateStep(double p)
{
    // A negative position counts as step 0; a position beyond the integer range stays at its end.
    if (!(p > 0.0)) return 0;
    if (p >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
    return uint64_t(p);
}
}  // namespace

uint32_t YModulatorRandomizer::Hash(uint64_t k)
{
    const uint64_t y = k * kHashMultiplier;
    return uint32_t((y ^ (y >> 19) ^ (y >> 37)) & 0xFFFF);
}

double YModulatorRandomizer::HashValue(uint64_t k) { return Hash(k) * kHashScale; }

void YModulatorRandomizer::Setup()
{
    m_OwnClock = 0.0;
    const uint64_t d = YRandom48::Next();
    std::fill(std::begin(m_Seeds), std::end(m_Seeds), d);
    m_Held = DrawUnit();
}

void YModulatorRandomizer::NoteOn() { m_Held = DrawUnit(); }

double YModulatorRandomizer::StepPosition(const Settings& settings, const Clock& clock)
{
    const double perQuarter = std::exp2(settings.m_Speed);
    if (settings.m_SyncToLFO) return 2.0 * perQuarter * clock.m_Phase;
    if (clock.m_PositionValid && clock.m_Position >= 0.0) return perQuarter * clock.m_Position;
    const double p = perQuarter * std::max(0.0, m_OwnClock);
    if (clock.m_Rate > 0.0) m_OwnClock += clock.m_Samples * kOwnClockQuartersPerSecond / clock.m_Rate;
    return p;
}

void YModulatorRandomizer::UpdateSeeds(uint64_t step, bool trueRandom)
{
    if (!trueRandom)
    {
        for (uint64_t k = 0; k < 4; ++k) m_Seeds[k] = step + k;
        return;
    }
    // One draw per change of step, however far the step moved.
    if (step == m_LastStep) return;
    m_LastStep = step;
    m_Seeds[0] = m_Seeds[1];
    m_Seeds[1] = m_Seeds[2];
    m_Seeds[2] = m_Seeds[3];
    m_Seeds[3] = YRandom48::Next();
}

double YModulatorRandomizer::StepValue(uint64_t seed, double smoothness)
{
    double v = HashValue(seed);
    if (std::fabs(smoothness - 1.0) < kRandomizerTolerance) return v;
    // Quantised to 1/q: q = 1 keeps only 0 and 1.
    const int64_t m = std::llround(smoothness * 100.0);
    const double q = m < 3 ? 1.0 : double(m - 1);
    return double(std::llround(v * q)) / q;
}

double YModulatorRandomizer::SmoothValue(uint64_t offset, double f, double smoothness) const
{
    const double a = HashValue(m_Seeds[0] + offset), b = HashValue(m_Seeds[1] + offset);
    const double c = HashValue(m_Seeds[2] + offset), d = HashValue(m_Seeds[3] + offset);
    const double linear = b + (c - b) * f;
    // Catmull-Rom through a, b, c, d between b and c.
    const double spline =
        b + f * (0.5 * (c - a) + f * ((a - 2.5 * b + 2.0 * c - 0.5 * d) + f * (1.5 * (b - c) + 0.5 * (d - a))));
    return std::max(linear + smoothness * (spline - linear), 0.0);
}

void YModulatorRandomizer::Run(const Settings& settings, const Clock& clock, double* values, int32_t count)
{
    count = std::clamp(count, 1, kValues);
    std::fill(values, values + kValues, m_Held);
    if (settings.m_Mode == kOnNote)
    {
        // Every further target gets a value derived from the held one, so all change together on
        // each note.
        const uint64_t seed = uint64_t(uint32_t(std::llround(m_Held * kSeedScale)));
        for (int32_t k = 1; k < count; ++k) values[k] = HashValue(seed + TargetOffset(k));
        return;
    }
    const double p = StepPosition(settings, clock);
    UpdateSeeds(TruncateStep(p), settings.m_TrueRandom);
    const double f = p - std::floor(p);
    for (int32_t k = 0; k < count; ++k)
    {
        const uint64_t o = TargetOffset(k);
        switch (settings.m_Mode)
        {
        case kSteps: values[k] = StepValue(m_Seeds[0] + o, settings.m_Smoothness); break;
        case kSmooth: values[k] = SmoothValue(o, f, settings.m_Smoothness); break;
        default: values[k] = 0.0; break;
        }
    }
}
