// The locked entry of the second process entry, for modules whose parameters are modulated per
// sample.
#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "plugin/YAudioPlugin.h"
#include "platform/ipp/IppSignal.h"

#include <algorithm>

int32_t YAudioPlugin::ProcessModulated(int32_t, int32_t, int32_t, const double*, float**, int32_t, bool) { return 0; }

int32_t YAudioPlugin::ProcessModulatedLocked(int32_t a, int32_t b, int32_t c, const double* values, float** outputs,
                                             int32_t count, bool countUse)
{
    // The processing lock is only tried: the audio thread never waits for the editor or a load.
    YLockable* processing = GetProcessingLock();
    if (processing && !processing->Lock(false, kShared, false))
    {
        if (outputs && count > 0)
        {
            const int32_t stride = std::max(GetChannelStride(), 1);
            for (int32_t g = 0; g < GetOutputBusCount(); ++g)
                for (int32_t k = 0; k < GetProcessingChannelCount() && k < stride; ++k)
                    if (float* out = outputs[g * stride + k]) ippsZero_32f(out, count);
        }
        return 0;
    }
    struct Release
    {
        YLockable* lock;
        ~Release()
        {
            if (lock) lock->Unlock(kShared);
        }
    } releaseProcessing{processing};
    struct Count
    {
        std::atomic<int32_t>* calls;
        ~Count()
        {
            if (calls) calls->fetch_sub(1);
        }
    } counted{countUse ? &m_ModulatedCalls : nullptr};
    if (countUse) m_ModulatedCalls.fetch_add(1);
    YLock block(GetBlockLock(), true, kShared);
    int32_t result = 0;
    try
    {
        result = ProcessModulated(a, b, c, values, outputs, count, countUse);
    }
    catch (const YException&)
    {
        result = 0;
    }
    return result;
}
