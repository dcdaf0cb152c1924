// One frequency-domain tier of a channel's convolution state: it collects input in blocks of its
// size B, keeps the spectra of its latest blocks, multiplies them with the kernel partitions of
// its tier and overlap-adds the result into a three-block output ring that the audio thread
// reads. Processing one block is a job: run directly on the audio thread for small blocks, or
// as a task on the engine's worker pool.
//
// Threads: the audio thread hands a block over only after WaitUntilIdle, and reads only the
// third of the ring that no job writes; the job is the only writer of the slots' spectra (after
// the hand-over), the accumulator and the ring. The stage takes no lock itself.
#pragma once

#include "core/YWorkerPool.h"
#include "dsp/YFFT.h"
#include "dsp/convolution/YConvolution.h"

class YConvolution::FFTStage final : public YTask
{
public:
    FFTStage() = default;
    // Stops the job first (waiting for a running one).
    ~FFTStage() override;

    // The initial values for stage `index` of the engine: FFT of 2B points, zeroed slots,
    // delay line and ring, write position 2B. Set-up thread (allocates and plans).
    void Prepare(const YConvolution& engine, int32_t index);

    void Run(YWorkerPool* pool, YWorkerThread* worker) override;
    // The job: transform the current slot, multiply-accumulate with the tier's partitions,
    // inverse transform, overlap-add into the ring. Returns the slot it used.
    int32_t Process();
    // Cancels a queued job or waits until a running one has finished. Catches everything.
    void StopThread();

    // ---- the audio thread's side (YConvolution::ProcessChannel) ----
    // Copies n samples of the ring from the read position into out (add: adds them).
    void ReadOutput(float* out, int32_t n, bool add);
    // The slot that receives the next block.
    Partition& CurrentSlot() { return spectra[spectrumIndex]; }
    // Appends n samples to the input buffer; true when a whole block is in.
    bool AppendInput(const float* source, int32_t n);
    // Passes a block of the previous tier through the delay line: returns the oldest block and
    // stores `block` (n samples) in its place. Without a delay line it returns `block`.
    const float* DelayBlock(const float* block, int32_t n);
    // Hands the full input buffer over as the current slot (no copy) and empties it.
    void TakeInput();

    int32_t GetReadPosition() const { return readPosition; }
    int32_t GetWritePosition() const { return writePosition; }
    int32_t GetSpectrumIndex() const { return spectrumIndex; }

private:
    Partition inputBuffer;
    int32_t inputFill = 0;
    YAlignedArrayT<float> accumulator;
    YOwnedArrayT<Partition> spectra;
    YFFT fft;
    int32_t spectrumIndex = 0;
    YOwnedArrayT<Partition> delayLine;
    int32_t delayCount = 0;
    int32_t delayIndex = 0;
    YAlignedArrayT<float> outputRing;
    int32_t readPosition = 0;
    int32_t writePosition = 0;
    const YConvolution* engine = nullptr;
    YWorkerPool* pool = nullptr;  // the engine's, kept so that a state can stop its jobs alone
    int32_t index = 0;
    int32_t blockSize = 0;
};
