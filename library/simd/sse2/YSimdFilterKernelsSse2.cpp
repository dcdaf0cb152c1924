// SSE2-level builds of the recursive filter kernels. The recursions run one sample at a time in
// double (scalar SSE2 arithmetic): every output feeds the next, so the order of operations is
// that of the per-sample definition and the results are exact to it.
#include "simd/YSimdFilterKernels.h"

#include <cmath>

namespace YSimdSse2
{
namespace
{
constexpr double kLimit = 100000.0;

inline double Limit(double y)
{
    return y > kLimit ? kLimit : (y < -kLimit ? -kLimit : y);
}

template <class Sample>
void RunSection(const YBiquadDesign* s, YBiquadState* state, const Sample* source, Sample* destination,
                int32_t count)
{
    if (count <= 0)
        return;
    const double b0 = s->b0, b1 = s->b1, b2 = s->b2, a1 = s->a1n, a2 = s->a2n;
    double y1 = state->y1, x1 = state->x1, y2 = state->y2, x2 = state->x2;
    for (int32_t i = 0; i < count; ++i)
    {
        const double x = double(source[i]);
        const double y = Limit(b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2);
        destination[i] = Sample(y);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
    state->y1 = y1;
    state->x1 = x1;
    state->y2 = y2;
    state->x2 = x2;
}

// A tanh-like soft clip of t >= 0: a sixth-degree fit up to 2.65, a slow straight rise above.
inline double SoftClip(double t)
{
    if (t < 2.65)
        return t * (0.9987566805102688 +
                    t * (0.04239076087833382 +
                         t * (-0.5168815521901706 +
                              t * (0.3059115174837643 + t * (-0.07531478194505326 + t * 0.006991251452063807)))));
    return 0.016643047382363805 * t + 0.9461024711289657;
}
}  // namespace

void VecBiquadFilterDouble(YBiquadDesign* section, YBiquadState* state, const double* source, double* destination,
                           int32_t count)
{
    RunSection(section, state, source, destination, count);
}

void VecBiquadFilterDoubleScratch(YBiquadDesign* section, YBiquadState* state, const double* source,
                                  double* destination, int32_t count)
{
    RunSection(section, state, source, destination, count);
}

void VecBiquadFilter(YBiquadDesign* section, YBiquadState* state, const float* source, float* destination,
                     int32_t count)
{
    RunSection(section, state, source, destination, count);
}

void VecBiquadFilterSaturated(YBiquadDesign* section, YBiquadState* state, const float* source, float* destination,
                              int32_t count, double drive)
{
    if (count <= 0)
        return;
    const double b0 = section->b0, b1 = section->b1, b2 = section->b2, a1 = section->a1n, a2 = section->a2n;
    double m1 = state->y1, x1 = state->x1, m2 = state->y2, x2 = state->x2;
    for (int32_t i = 0; i < count; ++i)
    {
        const double x = double(source[i]);
        const double y = Limit(b0 * x + b1 * x1 + b2 * x2 + a1 * m1 + a2 * m2);
        destination[i] = float(y);
        const double s = std::copysign(SoftClip(std::fabs(y)), y);
        m2 = m1;
        m1 = y + (s - y) * drive;
        x2 = x1;
        x1 = x;
    }
    state->y1 = m1;
    state->x1 = x1;
    state->y2 = m2;
    state->x2 = x2;
}

double VecOnePoleFilter(float* destination, const float* source, int32_t count, double gain, double feedback,
                        double state)
{
    double y = state;
    for (int32_t i = 0; i < count; ++i)
    {
        y = feedback * y + gain * double(source[i]);
        destination[i] = float(y);
    }
    return y;
}

void VecIIR4FilterDouble(YBiquadPairTable* table, YIIR4State* state, double* samples, int32_t count)
{
    if (count <= 0)
        return;
    const double* b = table->b;
    const double* c = table->c;
    double x1 = state->x1, x2 = state->x2, x3 = state->x3, x4 = state->x4;
    double y1 = state->y1, y2 = state->y2, y3 = state->y3, y4 = state->y4;
    for (int32_t i = 0; i < count; ++i)
    {
        const double x = samples[i];
        const double y = Limit(b[0] * x + b[1] * x1 + b[2] * x2 + b[3] * x3 + b[4] * x4 + c[0] * y1 + c[1] * y2 +
                               c[2] * y3 + c[3] * y4);
        samples[i] = y;
        x4 = x3;
        x3 = x2;
        x2 = x1;
        x1 = x;
        y4 = y3;
        y3 = y2;
        y2 = y1;
        y1 = y;
    }
    *state = YIIR4State{x1, x2, x3, x4, y1, y2, y3, y4};
}

void CombineBiquadPair(YBiquadPairTable* table, const YBiquadDesign* a, const YBiquadDesign* b)
{
    table->b[0] = a->b0 * b->b0;
    table->b[1] = a->b0 * b->b1 + a->b1 * b->b0;
    table->b[2] = a->b0 * b->b2 + a->b1 * b->b1 + a->b2 * b->b0;
    table->b[3] = a->b1 * b->b2 + a->b2 * b->b1;
    table->b[4] = a->b2 * b->b2;
    table->c[0] = a->a1n + b->a1n;
    table->c[1] = a->a2n + b->a2n - a->a1n * b->a1n;
    table->c[2] = -(a->a1n * b->a2n + a->a2n * b->a1n);
    table->c[3] = -(a->a2n * b->a2n);
    table->Changed = 1;
}

void BuildBiquadStepTable(YBiquadDesign* section)
{
    // g: the impulse response of the recursion alone.
    const double a = section->a1n, b = section->a2n;
    double g[5];
    g[0] = 1.0;
    g[1] = a;
    for (int k = 2; k < 5; ++k)
        g[k] = a * g[k - 1] + b * g[k - 2];
    double* t = section->StepArea;
    for (int k = 0; k < 4; ++k)
    {
        t[k] = b * g[k];      // weight of y[n-2] on y[n+k]
        t[4 + k] = g[k + 1];  // weight of y[n-1]
        for (int j = 0; j < 4; ++j)
            t[8 + 4 * j + k] = k >= j ? g[k - j] : 0.0;  // weight of the feed-forward sum v[n+j]
    }
    section->StepTable = t;
    section->Changed = 0;
}

void BuildIIR4StepTable(YBiquadPairTable* table)
{
    const double* b = table->b;
    const double* c = table->c;
    double g[8];
    for (int k = 0; k < 8; ++k)
    {
        double v = k == 0 ? 1.0 : 0.0;
        for (int j = 1; j <= 4 && j <= k; ++j)
            v += c[j - 1] * g[k - j];
        g[k] = v;
    }
    double h[4];
    for (int k = 0; k < 4; ++k)
    {
        double v = 0.0;
        for (int j = 0; j <= k && j <= 4; ++j)
            v += b[j] * g[k - j];
        h[k] = v;
    }
    double* t = table->StepArea;
    for (int k = 0; k < 4; ++k)
    {
        for (int r = 0; r < 4; ++r)
        {
            double wx = 0.0, wy = 0.0;
            for (int j = r + 1; j <= 4; ++j)
            {
                const int at = k + r + 1 - j;  // g of a negative index is 0
                if (at < 0)
                    continue;
                wx += b[j] * g[at];
                wy += c[j - 1] * g[at];
            }
            t[4 * r + k] = wx;                                // past input x[n-1-r]
            t[16 + 4 * r + k] = k >= r ? h[k - r] : 0.0;      // new input x[n+r]
            t[32 + 4 * r + k] = wy;                           // past output y[n-1-r]
        }
    }
    table->StepTable = t;
    table->Changed = 0;
}
}  // namespace YSimdSse2
