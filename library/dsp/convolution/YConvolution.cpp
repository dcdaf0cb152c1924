#include "dsp/convolution/YConvolution.h"

#include "core/YException.h"
#include "core/YWorkerPool.h"
#include "dsp/YFFT.h"
#include "dsp/convolution/YConvolutionStage.h"
#include "platform/ipp/IppSignal.h"
#include "simd/YSimdLayoutKernels.h"

#include <algorithm>

namespace
{
// Queues of the worker pool for the tiers run there: the first pooled tier goes to the queue
// served first, the next one below it, every further one to the lowest tier queue.
constexpr int32_t kFirstTierQueue = 4;
constexpr int32_t kLowestTierQueue = 2;

int32_t TierBlock(int32_t s) { return YConvolution::kFirstBlock << (2 * s); }
}  // namespace

// ---- Partition ---------------------------------------------------------------------------

void YConvolution::Partition::Reset(int32_t n)
{
    data.SetCount(n);
    data.Zero();
    taps = 0;
}

void YConvolution::Partition::Swap(Partition& other)
{
    data.Swap(other.data);
    std::swap(taps, other.taps);
}

// ---- State -------------------------------------------------------------------------------

YConvolution::State::State() = default;

YConvolution::State::~State() { YConvolution::ClearState(*this); }

// ---- engine ------------------------------------------------------------------------------

YConvolution::YConvolution(int32_t tierCount, YWorkerPool* pool)
    : m_TierCount(std::clamp(tierCount, 1, kMaxTiers)), m_Pool(pool), m_Multithreaded(pool != nullptr)
{
    if (m_Pool && m_Pool->GetThreadCount() == 0)
        m_Pool->SetThreadCount(-1);
}

YConvolution::~YConvolution() = default;

void YConvolution::ClearKernel()
{
    m_HeadLength = 0;
    m_StageCount = 0;
    m_MaxBlockSize = 0;
    std::fill(std::begin(m_DelayBlocks), std::end(m_DelayBlocks), 0);
    for (auto& list : m_Partitions)
        list.Clear();
}

void YConvolution::Plan(int32_t length, bool directHead, int32_t* counts)
{
    const int32_t head = directHead ? kHeadTaps : 0;
    for (int32_t s = 0; s < kMaxTiers; ++s)
    {
        m_BlockSize[s] = TierBlock(s);
        m_DelayBlocks[s] = 0;
        counts[s] = 0;
    }
    const int32_t blocks = int32_t((uint32_t(length) + (kFirstBlock - 1)) >> 7);
    counts[0] = directHead ? blocks - head / kFirstBlock : blocks;
    m_StageCount = counts[0] > 0 ? 1 : 0;
    m_MaxBlockSize = kFirstBlock * m_StageCount;
    for (int32_t s = 1; s < m_TierCount; ++s)
    {
        const int32_t b = m_BlockSize[s], previous = m_BlockSize[s - 1];
        if (length < 3 * b)
            break;
        counts[s] = (length - 2 * b) / b;
        counts[s - 1] -= kTierGrowth * counts[s];
        m_StageCount = s + 1;
        m_MaxBlockSize = b;
        // The tap where this tier begins; its input is delayed by whole blocks of the tier
        // before it so that its result is due exactly when it is read.
        int32_t start = head;
        for (int32_t j = 0; j < s; ++j)
            start += counts[j] * m_BlockSize[j];
        m_DelayBlocks[s] = (start - 2 * b) / previous;
        // A delay of four whole blocks is one more block of this tier instead.
        if ((start & ~(previous - 1)) == 3 * b)
        {
            m_DelayBlocks[s] = 0;
            counts[s - 1] -= kTierGrowth;
            counts[s] += 1;
        }
    }
}

void YConvolution::BuildTier(int32_t s, int32_t count, const float*& kernel, int32_t& remaining)
{
    const int32_t b = m_BlockSize[s];
    YOwnedArrayT<Partition>& list = m_Partitions[s];
    list.Resize(count);
    YFFT fft;
    fft.SetSize(2 * b, true);
    for (int32_t i = 0; i < count; ++i)
    {
        Partition& p = list[i];
        p.data.SetCount(2 * b);
        const int32_t taps = std::min(b, std::max(remaining, 0));
        float* d = p.data.GetData();
        if (taps > 0)
            ippsCopy_32f(kernel, d, taps);
        ippsZero_32f(d + taps, 2 * b - taps);
        p.taps = taps;
        fft.Forward(d);
        kernel += taps;
        remaining -= taps;
    }
}

void YConvolution::Initialize(const float* kernel, int32_t length, bool directHead)
{
    YCatchConvention("YConvolution::Initialize", [&] {
        if (length <= 0 || !kernel || !directHead)
        {
            ClearKernel();
            return;
        }
        int32_t counts[kMaxTiers];
        Plan(length, directHead, counts);
        const int32_t h = std::min(length, kHeadTaps);
        std::fill(std::begin(m_Head), std::end(m_Head), 0.0f);
        std::copy(kernel, kernel + h, m_Head);
        m_HeadLength = std::min((h + kHeadRounding - 1) / kHeadRounding * kHeadRounding, kHeadTaps);
        kernel += h;
        int32_t remaining = length - h;
        for (int32_t s = 0; s < m_StageCount; ++s)
            BuildTier(s, counts[s], kernel, remaining);
        for (int32_t s = m_StageCount; s < kMaxTiers; ++s)
            m_Partitions[s].Clear();
    });
}

void YConvolution::InitializeState(State& state) const
{
    YCatchConvention("YConvolution::InitializeState", [&] {
        ClearState(state);
        std::fill(std::begin(state.history), std::end(state.history), 0.0f);
        state.position = kHeadTaps;
        state.stages.Resize(m_StageCount);
        for (int32_t s = 0; s < m_StageCount; ++s)
            state.stages[s].Prepare(*this, s);
    });
}

void YConvolution::ClearState(State& state)
{
    YCatchConvention("YConvolution::ClearState", [&] {
        for (int32_t s = 0; s < state.stages.GetCount(); ++s)
            state.stages[s].StopThread();
        state.stages.Clear();
    });
}

void YConvolution::CompleteBlock(State& state) const
{
    FFTStage& first = state.stages[0];
    first.WaitUntilIdle(true);
    ippsCopy_32f(state.history + kHeadTaps, first.CurrentSlot().data.GetData(), kFirstBlock);

    // Hand the block on through the tiers; a tier takes a block once four of the tier below
    // (after its delay line) are in.
    int32_t last = 0;
    for (int32_t i = 0; i + 1 < m_StageCount; ++i)
    {
        FFTStage& current = state.stages[i];
        FFTStage& next = state.stages[i + 1];
        const float* block = next.DelayBlock(current.CurrentSlot().data.GetData(), m_BlockSize[i]);
        if (!next.AppendInput(block, m_BlockSize[i]))
            break;
        next.WaitUntilIdle(true);
        next.TakeInput();
        last = i + 1;
    }

    int32_t queue = kFirstTierQueue + 1;
    for (int32_t s = 0; s <= last; ++s)
    {
        FFTStage& stage = state.stages[s];
        if (!m_Multithreaded || m_BlockSize[s] <= kFirstBlock)
        {
            stage.Process();
            continue;
        }
        queue = std::max(queue, kLowestTierQueue + 1) - 1;
        m_Pool->AddTask(&stage, queue, true);
    }
}

void YConvolution::ProcessChannel(State& state, const float* in, float* out, int32_t count) const
{
    if (m_HeadLength == 0)
    {
        if (count > 0 && in != out)
            ippsCopy_32f(in, out, count);
        return;
    }
    while (count > 0)
    {
        const int32_t m = std::min(count, kHistoryLength - state.position);
        float* fresh = state.history + state.position;
        ippsCopy_32f(in, fresh, m);
        state.position += m;

        if (m_StageCount > 0)
        {
            state.stages[0].ReadOutput(out, m, false);
            for (int32_t s = 1; s < m_StageCount; ++s)
                state.stages[s].ReadOutput(out, m, true);
        }
        else
        {
            ippsZero_32f(out, m);
        }
        YSimdKernelTable::VecConvolveDirect(fresh, out, m, m_Head, m_HeadLength);

        if (state.position == kHistoryLength)
        {
            if (m_StageCount > 0)
                CompleteBlock(state);
            ippsMove_32f(state.history + kFirstBlock, state.history, kHeadTaps);
            state.position = kHeadTaps;
        }
        in += m;
        out += m;
        count -= m;
    }
}
