#include "dsp/YFIRFilter.h"

#include "platform/ipp/IppSignal.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr double kTransitionTaps = 14.357078426905355;  // 4.57 pi
}  // namespace

void MultiplyPermSpectra(float* a, const float* b, int32_t n)
{
    if (n <= 0)
        return;
    a[0] *= b[0];
    if (n < 2)
        return;
    a[1] *= b[1];
    for (int32_t k = 2; k + 1 < n; k += 2)
    {
        const float re = a[k] * b[k] - a[k + 1] * b[k + 1];
        const float im = a[k] * b[k + 1] + a[k + 1] * b[k];
        a[k] = re;
        a[k + 1] = im;
    }
}

void AddPermSpectraProduct(float* acc, const float* a, const float* b, int32_t n)
{
    if (n <= 0)
        return;
    acc[0] += a[0] * b[0];
    if (n < 2)
        return;
    acc[1] += a[1] * b[1];
    for (int32_t k = 2; k + 1 < n; k += 2)
    {
        acc[k] += a[k] * b[k] - a[k + 1] * b[k + 1];
        acc[k + 1] += a[k] * b[k + 1] + a[k + 1] * b[k];
    }
}

void YFIRBandState::Prepare(int32_t fftSize, int32_t maxFrames)
{
    const int32_t h = fftSize / 2;
    if (overlap.GetCount() < h)
        overlap.SetCount(h);
    // At most h - 1 + frames samples wait for input and h + frames for output.
    input.Reserve(h + maxFrames);
    output.Reserve(h + maxFrames + h);
}

void YFIRBandState::Reset()
{
    overlap.Zero();
    input.Clear();
    output.Clear();
    reset = true;
}

void YFIRBandState::Free()
{
    overlap.Free();
    input.Free();
    output.Free();
    reset = true;
}

void YFIRConvolverState::Resize(int32_t n, bool allowShrink)
{
    if (n > GetCount())
    {
        states.reserve(size_t(n));
        while (GetCount() < n)
            states.push_back(std::make_unique<YFIRBandState>());
    }
    else if (n < GetCount() && allowShrink)
        Truncate(n, false);
}

std::vector<std::unique_ptr<YFIRBandState>> YFIRConvolverState::Truncate(int32_t n, bool keep)
{
    const size_t from = size_t(n > 0 ? n : 0);
    std::vector<std::unique_ptr<YFIRBandState>> removed;
    for (size_t i = from; i < states.size(); ++i)
    {
        if (!keep)
            states[i]->Free();
        removed.push_back(std::move(states[i]));
    }
    if (from < states.size())
        states.resize(from);
    if (from == 0)
        states.shrink_to_fit();
    return removed;
}

void YFIRConvolverState::Clear(bool deleteStates, bool freeStorage)
{
    for (auto& s : states)
        s->Free();
    if (deleteStates)
        states.clear();
    if (freeStorage && deleteStates)
        states.shrink_to_fit();
}

YFIRFilter::YFIRFilter()
{
    window.type = YSignalWindow::kHann;
    window.kaiserAttenuation = 170.0;
}

YFIRFilter::~YFIRFilter() = default;

YFFT& YFIRFilter::PlanFor(int32_t n)
{
    if (m_Plans[m_Plan].GetSize() != n)
    {
        m_Plan ^= 1;
        m_Plans[m_Plan].SetSize(n);  // nothing when the kept plan has the size
    }
    return m_Plans[m_Plan];
}

void YFIRFilter::SetLength(int32_t len)
{
    kernel.SetCountKeepingStorage(len);
    if (effectiveLength > kernel.GetCount())
        effectiveLength = kernel.GetCount();
}

void YFIRFilter::DesignLowPass(double cutoff, double sampleRate, int32_t len, double transitionWidth, bool applyWindow)
{
    len |= 1;
    SetLength(len);
    kernel.Zero();
    int32_t e = len;
    if (transitionWidth > 0.0)
    {
        const int32_t limited = int32_t(180.0 * sampleRate / (transitionWidth * kTransitionTaps)) | 1;
        e = limited < len ? limited : len;
    }
    effectiveLength = e;
    const int32_t c = len / 2;
    const double f = cutoff / sampleRate;
    float* h = kernel.GetData();
    h[c] = float(2.0 * f);
    for (int32_t k = 1; k <= e / 2; ++k)
    {
        const float v = float(std::sin(2.0 * std::numbers::pi * f * k) / (std::numbers::pi * k));
        h[c - k] = v;
        h[c + k] = v;
    }
    if (applyWindow)
        ApplyWindow(YSignalWindow::kKaiser);
    PrepareSpectrum();
}

void YFIRFilter::ApplyWindow(int32_t windowType)
{
    const int32_t e = effectiveLength;
    if (e <= 0)
        return;
    if (window.size != e || window.type != windowType)
    {
        // Room for the longest window this kernel can take, so that a later design whose
        // effective length grows (a Hybrid point moved down) allocates nothing.
        if (window.GetCapacity() < kernel.GetCount()) window.Create(kernel.GetCount(), windowType, false);
        window.CreateKeepingStorage(e, windowType, false);
    }
    ippsMul_32f_I(window.GetTable(), kernel.GetData() + (kernel.GetCount() - e) / 2, e);
}

void YFIRFilter::InvertToHighPass()
{
    const int32_t e = effectiveLength, len = kernel.GetCount();
    float* first = kernel.GetData() + (len - e) / 2;
    for (int32_t i = 0; i < e; ++i)
        first[i] = -first[i];
    kernel.GetData()[len / 2] += 1.0f;
    PrepareSpectrum();
}

void YFIRFilter::PrepareSpectrum()
{
    const int32_t len = kernel.GetCount();
    int32_t n = 2 * len - 2;
    n = DspCapacityFor(n < 2 ? 2 : n, 0);
    if (n < 2)
        n = 2;
    fftSize = n;
    spectrum.SetCountKeepingStorage(n);
    spectrum.Zero();
    ippsCopy_32f(kernel.GetData(), spectrum.GetData(), len < n ? len : n);
    PlanFor(n).Forward(spectrum.GetData());
    work.SetCountKeepingStorage(n);
}

void YFIRFilter::MultiplyByComplement(const YFIRFilter& other)
{
    const int32_t n = fftSize;
    const int32_t len = other.kernel.GetCount() < n ? other.kernel.GetCount() : n;
    float* block = work.GetData();
    ippsMulC_32f(other.kernel.GetData(), -1.0f, block, len);
    block[other.kernel.GetCount() / 2] += 1.0f;
    if (n > len)
        ippsZero_32f(block + len, n - len);
    PlanFor(n).Forward(block);
    MultiplyPermSpectra(spectrum.GetData(), block, n);
}

void YFIRFilter::CopyFrom(const YFIRFilter& other)
{
    kernel.SetCountKeepingStorage(other.kernel.GetCount());
    if (kernel.GetCount() > 0)
        ippsCopy_32f(other.kernel.GetData(), kernel.GetData(), kernel.GetCount());
    effectiveLength = other.effectiveLength;
    window.kaiserAttenuation = other.window.kaiserAttenuation;
    if (other.window.size > 0)
        window.CreateKeepingStorage(other.window.size, other.window.type, false);
    fftSize = other.fftSize;
    spectrum.SetCountKeepingStorage(other.spectrum.GetCount());
    if (spectrum.GetCount() > 0)
        ippsCopy_32f(other.spectrum.GetData(), spectrum.GetData(), spectrum.GetCount());
    PlanFor(fftSize);
    work.SetCountKeepingStorage(fftSize);
}

void YFIRFilter::Free()
{
    kernel.Free();
    spectrum.Free();
    work.Free();
    m_Plans[0].Free();
    m_Plans[1].Free();
    effectiveLength = 0;
    fftSize = 0;
}

void YFIRFilter::Process(YFIRBandState& state, const float* source, float* destination, int32_t frames)
{
    if (frames <= 0 || fftSize < 2)
        return;
    const int32_t n = fftSize, h = n / 2;
    if (state.overlap.GetCount() < h)
        state.overlap.SetCount(h);
    if (state.reset)
    {
        state.reset = false;
        state.output.PushValue(0.0f, h);
    }
    state.input.Push(source, frames);
    YFFT& fft = PlanFor(n);
    float* block = work.GetData();
    while (state.input.GetCount() >= h)
    {
        state.input.Pop(block, h);
        ippsZero_32f(block + h, h);
        fft.Forward(block);
        MultiplyPermSpectra(block, spectrum.GetData(), n);
        fft.Inverse(block);
        ippsAdd_32f_I(state.overlap.GetData(), block, h);
        state.output.Push(block, h);
        ippsCopy_32f(block + h, state.overlap.GetData(), h);
    }
    state.output.Pop(destination, frames);
}
