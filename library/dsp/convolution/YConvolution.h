// Zero-latency convolution of one channel with a long kernel (impulse response).
//
// The kernel is split into a direct head (its first 256 taps, convolved sample by sample) and
// tiers of uniformly partitioned frequency-domain parts whose block sizes grow by four from 128
// samples (128, 512, 2048, ...). The cheap small blocks cover the start of the kernel, the large
// blocks its tail; each tier starts exactly where its result can be ready, so the output is the
// full linear convolution with no added latency. The tiers above 128 samples run as tasks on a
// worker pool: a tier has one of its own block periods to finish, and the audio thread waits for
// it only when its result is due.
//
// One YConvolution holds the kernel of one channel; the running state of a channel is a separate
// YConvolution::State, so that a kernel can be rebuilt for a new state while another one plays.
#pragma once

#include "dsp/YAlignedArrayT.h"
#include "dsp/YOwnedArrayT.h"

#include <cstdint>

class YWorkerPool;

class YConvolution
{
public:
    static constexpr int32_t kMaxTiers = 6;
    static constexpr int32_t kNetworkTiers = 3;  // blocks 128, 512, 2048: the crossfading convolver
    static constexpr int32_t kModuleTiers = 6;   // blocks 128 .. 131072: the convolution module
    static constexpr int32_t kFirstBlock = 128;
    static constexpr int32_t kTierGrowth = 4;
    static constexpr int32_t kHeadTaps = 256;       // taps of the direct head
    static constexpr int32_t kHeadRounding = 16;    // the head's tap count is a multiple of this
    static constexpr int32_t kHistoryLength = kHeadTaps + kFirstBlock;

    // One kernel partition of a tier, or one spectrum slot of a stage: 2B floats, the forward
    // real FFT (permuted layout) of up to B taps zero-padded to 2B points.
    struct Partition
    {
        YAlignedArrayT<float> data;
        int32_t taps = 0;

        // Makes room for n floats (all zero).
        void Reset(int32_t n);
        void Swap(Partition& other);
    };

    class FFTStage;

    // The running state of one channel: input history and one FFT stage per tier. Built by
    // YConvolution::InitializeState after every Initialize of its engine.
    struct State
    {
        State();
        ~State();
        State(const State&) = delete;
        State& operator=(const State&) = delete;

        alignas(32) float history[kHistoryLength] = {};  // 256 older inputs, then the block being filled
        int32_t position = kHeadTaps;                    // fill position in history, 256 .. 384
        YOwnedArrayT<FFTStage> stages;
    };

    // tierCount: 1 .. kMaxTiers (clamped). pool: where the tiers above 128 samples run; null
    // runs every tier on the calling thread. The pool gets its threads (SetThreadCount(-1)) when
    // it has none. Set-up thread.
    YConvolution(int32_t tierCount, YWorkerPool* pool);
    ~YConvolution();
    YConvolution(const YConvolution&) = delete;
    YConvolution& operator=(const YConvolution&) = delete;

    // Partitions the kernel (length <= 0: no kernel, input passes unchanged). directHead false
    // would start tier 0 at tap 0 with a block of latency; nobody needs it, so the engine then
    // holds no kernel and passes input through. A YException ends it quietly, any other exception
    // is logged; what was built so far stays. Set-up thread, never while a state of this engine
    // is processed.
    void Initialize(const float* kernel, int32_t length, bool directHead);
    // Clears the state and rebuilds it for this engine's partitioning (FFT plans and buffers).
    // Set-up thread (or the crossfader's rebuild task).
    void InitializeState(State& state) const;
    // Stops every stage's job (waiting for a running one) and destroys the stages.
    static void ClearState(State& state);
    // Convolves count samples of in into out (distinct buffers), any block length. Audio thread:
    // allocates nothing and plans nothing; it waits for a tier's job only when its result is due.
    void ProcessChannel(State& state, const float* in, float* out, int32_t count) const;

    // Off: every tier runs on the calling thread (the output is the same).
    void SetMultithreaded(bool on) { m_Multithreaded = on && m_Pool; }
    bool IsMultithreaded() const { return m_Multithreaded; }

    int32_t GetTierCount() const { return m_TierCount; }
    int32_t GetStageCount() const { return m_StageCount; }
    int32_t GetBlockSize(int32_t stage) const { return m_BlockSize[stage]; }
    int32_t GetDelayBlocks(int32_t stage) const { return m_DelayBlocks[stage]; }
    int32_t GetPartitionCount(int32_t stage) const { return m_Partitions[stage].GetCount(); }
    const Partition& GetPartition(int32_t stage, int32_t i) const { return m_Partitions[stage][i]; }
    int32_t GetMaxBlockSize() const { return m_MaxBlockSize; }
    int32_t GetHeadLength() const { return m_HeadLength; }
    YWorkerPool* GetPool() const { return m_Pool; }

private:
    // The counts of every tier and the delays, from the kernel length (nothing allocated).
    void Plan(int32_t length, bool directHead, int32_t* counts);
    void ClearKernel();
    void BuildTier(int32_t s, int32_t count, const float*& kernel, int32_t& remaining);
    // The stage work of one completed 128-sample block: hand the blocks on and start the jobs.
    void CompleteBlock(State& state) const;

    int32_t m_TierCount;
    YWorkerPool* m_Pool;
    int32_t m_StageCount = 0;
    bool m_Multithreaded;
    int32_t m_BlockSize[kMaxTiers] = {};
    int32_t m_DelayBlocks[kMaxTiers] = {};
    int32_t m_MaxBlockSize = 0;
    alignas(32) float m_Head[kHeadTaps] = {};
    int32_t m_HeadLength = 0;
    YOwnedArrayT<Partition> m_Partitions[kMaxTiers];
};
