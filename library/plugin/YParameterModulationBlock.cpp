#include "plugin/YParameterModulationBlock.h"

#include <algorithm>
#include <cmath>

namespace
{
// ln 1000 and ln 20: normalized frequency values span 20 Hz × 1000^v.
constexpr double kLn1000 = 6.907755278982137;
constexpr double kLn20 = 2.995732273553991;
// 1 / ln 1000 and ln 20 / ln 1000: back to normalized values.
constexpr double kInverseLn1000 = 0.14476482730108395;
constexpr double kLn20OverLn1000 = 0.4336766652213271;
// The modulation of a frequency: 10 kHz per unit, within 20 Hz to 20 kHz.
constexpr double kHertzPerUnit = 10000.0;
constexpr double kLowestHertz = 20.0;
constexpr double kHighestHertz = 20000.0;
// The modulation signal is made in pieces of this many samples on the stack.
constexpr int32_t kPiece = 512;
}  // namespace

void YParameterModulationBlock::ModulateBlock(void* context, float* values, int32_t n)
{
    if (!m_Enabled || n <= 0) return;
    if (m_SourceCount < 1 && !IsActive(context)) return;
    float modulation[kPiece];
    for (int32_t start = 0; start < n; start += kPiece)
    {
        const int32_t count = std::min(kPiece, n - start);
        float* v = values + start;
        ProcessBlock(context, modulation, count);
        if (m_Mode == kModeLogFrequency)
            for (int32_t i = 0; i < count; ++i)
            {
                double f = std::exp(double(v[i]) * kLn1000 + kLn20);
                f = std::max(std::min(f + double(modulation[i]) * kHertzPerUnit, kHighestHertz), kLowestHertz);
                v[i] = float(std::log(f) * kInverseLn1000 - kLn20OverLn1000);
            }
        else
            for (int32_t i = 0; i < count; ++i) v[i] += modulation[i];
        if (m_Wrap)
            for (int32_t i = 0; i < count; ++i)
            {
                // Shifted first, so that values down to -10 wrap the same way as positive ones.
                const float x = v[i] + 10.0f;
                v[i] = x - std::floor(x);
            }
        else
            for (int32_t i = 0; i < count; ++i) v[i] = std::clamp(v[i], 0.0f, 1.0f);
    }
}
