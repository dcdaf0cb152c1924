#include "dsp/convolution/YConvolutionStage.h"

#include "core/YException.h"
#include "dsp/YFIRFilter.h"
#include "platform/ipp/IppSignal.h"

#include <climits>

YConvolution::FFTStage::~FFTStage() { StopThread(); }

void YConvolution::FFTStage::Prepare(const YConvolution& owner, int32_t stageIndex)
{
    StopThread();
    const int32_t b = owner.GetBlockSize(stageIndex);
    const int32_t n = owner.GetPartitionCount(stageIndex);
    blockSize = b;
    fft.SetSize(2 * b, true);
    inputBuffer.Reset(2 * b);
    inputFill = 0;
    accumulator.SetCount(2 * b);
    spectra.Resize(n);
    for (int32_t i = 0; i < n; ++i)
        spectra[i].Reset(2 * b);
    delayCount = stageIndex > 0 ? owner.GetDelayBlocks(stageIndex) : 0;
    delayLine.Resize(delayCount);
    for (int32_t i = 0; i < delayCount; ++i)
        delayLine[i].Reset(owner.GetBlockSize(stageIndex - 1));
    delayIndex = 0;
    outputRing.SetCount(3 * b);
    outputRing.Zero();
    readPosition = 0;
    writePosition = 2 * b;
    spectrumIndex = 0;
    engine = &owner;
    pool = owner.GetPool();
    index = stageIndex;
}

void YConvolution::FFTStage::Run(YWorkerPool*, YWorkerThread*) { Process(); }

int32_t YConvolution::FFTStage::Process()
{
    const int32_t b = blockSize, n = spectra.GetCount();
    const int32_t used = spectrumIndex;
    float* x = spectra[used].data.GetData();
    ippsZero_32f(x + b, b);
    fft.Forward(x);

    float* a = accumulator.GetData();
    ippsZero_32f(a, 2 * b);
    for (int32_t i = 0; i < n; ++i)
    {
        const float* y = spectra[(used + i) % n].data.GetData();
        AddPermSpectraProduct(a, y, engine->GetPartition(index, i).data.GetData(), 2 * b);
    }
    fft.Inverse(a);

    // Overlap-add: the first half lands in the third that is read two block periods after
    // the block began, the second half waits in the third after it.
    float* ring = outputRing.GetData();
    if (writePosition > b)
    {
        ippsCopy_32f(a + b, ring, b);
        ippsAdd_32f_I(a, ring + 2 * b, b);
        writePosition = 0;
    }
    else
    {
        ippsAdd_32f_I(a, ring + writePosition, b);
        ippsCopy_32f(a + b, ring + writePosition + b, b);
        writePosition += b;
    }
    spectrumIndex = (spectrumIndex > 0 ? spectrumIndex : n) - 1;
    return used;
}

void YConvolution::FFTStage::StopThread()
{
    YCatchConvention("YConvolution::FFTStage::StopThread", [&] {
        if (pool && GetState() != kIdle)
        {
            pool->CancelTask(this, INT_MAX);
            // The worker lets go of the task just before it turns idle.
            WaitUntilIdle(false);
        }
    });
}

void YConvolution::FFTStage::ReadOutput(float* out, int32_t n, bool add)
{
    const float* ring = outputRing.GetData() + readPosition;
    if (add)
        ippsAdd_32f_I(ring, out, n);
    else
        ippsCopy_32f(ring, out, n);
    readPosition += n;
    if (readPosition >= 3 * blockSize)
        readPosition = 0;
}

bool YConvolution::FFTStage::AppendInput(const float* source, int32_t n)
{
    ippsCopy_32f(source, inputBuffer.data.GetData() + inputFill, n);
    inputFill += n;
    return inputFill >= blockSize;
}

const float* YConvolution::FFTStage::DelayBlock(const float* block, int32_t n)
{
    if (delayCount == 0)
        return block;
    // The oldest block is appended to the input before its slot takes the new one, so it is
    // swapped out through the input buffer's tail (the half that Process zeroes anyway).
    float* oldest = delayLine[delayIndex].data.GetData();
    float* spare = inputBuffer.data.GetData() + blockSize;
    ippsCopy_32f(oldest, spare, n);
    ippsCopy_32f(block, oldest, n);
    delayIndex = (delayIndex + 1) % delayCount;
    return spare;
}

void YConvolution::FFTStage::TakeInput()
{
    spectra[spectrumIndex].Swap(inputBuffer);
    inputFill = 0;
}
