// Not a stand-alone header: included by the vector-math builds (see below); needs <cstring>.
// The loops of the vector-math builds, written once over a build's traits. Each build's
// translation unit includes this inside an anonymous namespace after defining its traits
// (FloatOps, DoubleOps), so every build gets its own internal copy compiled with its own
// target flags and the linker never folds one build's code into another's.
//
// FloatOps: V, kWidth, Load, Store, Mul, Atan2, SinCos(x, sin, cos), LoadPairs(p, re, im)
// (kWidth interleaved pairs), StorePairs(p, re, im). DoubleOps: V, kWidth, Load, Store, SinCos.
//
// A tail shorter than one vector goes through a zero-padded block on the stack, so no routine
// reads or writes outside the caller's elements.

template <class Ops>
void PhaseLoop(const Ipp32fc* src, Ipp32f* dst, int len)
{
    constexpr int W = Ops::kWidth;
    const float* s = &src->re;
    int i = 0;
    for (; i + W <= len; i += W)
    {
        typename Ops::V re, im;
        Ops::LoadPairs(s + 2 * i, re, im);
        Ops::Store(dst + i, Ops::Atan2(im, re));
    }
    if (i < len)
    {
        const int rest = len - i;
        alignas(64) float in[2 * W] = {};
        alignas(64) float out[W];
        std::memcpy(in, s + 2 * i, size_t(rest) * 2 * sizeof(float));
        typename Ops::V re, im;
        Ops::LoadPairs(in, re, im);
        Ops::Store(out, Ops::Atan2(im, re));
        std::memcpy(dst + i, out, size_t(rest) * sizeof(float));
    }
}

template <class Ops>
void PolarToCartLoop(const Ipp32f* magn, const Ipp32f* phase, Ipp32fc* dst, int len)
{
    constexpr int W = Ops::kWidth;
    float* d = &dst->re;
    int i = 0;
    const auto block = [](const float* m, const float* p, float* out) {
        typename Ops::V sin, cos;
        Ops::SinCos(Ops::Load(p), sin, cos);
        const typename Ops::V mv = Ops::Load(m);
        Ops::StorePairs(out, Ops::Mul(mv, cos), Ops::Mul(mv, sin));
    };
    for (; i + W <= len; i += W)
        block(magn + i, phase + i, d + 2 * i);
    if (i < len)
    {
        const int rest = len - i;
        alignas(64) float m[W] = {};
        alignas(64) float p[W] = {};
        alignas(64) float out[2 * W];
        std::memcpy(m, magn + i, size_t(rest) * sizeof(float));
        std::memcpy(p, phase + i, size_t(rest) * sizeof(float));
        block(m, p, out);
        std::memcpy(d + 2 * i, out, size_t(rest) * 2 * sizeof(float));
    }
}

template <class Ops>
void SinCos64Loop(const Ipp64f* src, Ipp64f* dstSin, Ipp64f* dstCos, int len)
{
    constexpr int W = Ops::kWidth;
    int i = 0;
    for (; i + W <= len; i += W)
    {
        typename Ops::V sin, cos;
        Ops::SinCos(Ops::Load(src + i), sin, cos);
        Ops::Store(dstSin + i, sin);
        Ops::Store(dstCos + i, cos);
    }
    if (i < len)
    {
        const int rest = len - i;
        alignas(64) double x[W] = {};
        alignas(64) double sinOut[W];
        alignas(64) double cosOut[W];
        std::memcpy(x, src + i, size_t(rest) * sizeof(double));
        typename Ops::V sin, cos;
        Ops::SinCos(Ops::Load(x), sin, cos);
        Ops::Store(sinOut, sin);
        Ops::Store(cosOut, cos);
        std::memcpy(dstSin + i, sinOut, size_t(rest) * sizeof(double));
        std::memcpy(dstCos + i, cosOut, size_t(rest) * sizeof(double));
    }
}
