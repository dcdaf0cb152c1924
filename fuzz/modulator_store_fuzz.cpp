// libFuzzer target: a modulator's settings node loaded from arbitrary bytes, as a host's state chunk
// or a preset hands it over. Every input must give a tree or a YException; the first byte chooses
// the instance's input kind (none, main, main and side-chain). A modulator loaded from a tree must
// then prepare and run blocks (and a note restart) without reading outside its or the instance's
// tables, and its stored form must be settled after one load: loading what it saved and saving
// again gives the same text.
#include "FuzzStoreHelpers.h"
#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "midi/YLFO.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
// The instance facts a modulator asks: no parameters to target, two feedback channels, an
// arpeggiator, the input kind of the input.
class FuzzOwner final : public YModulatorOwner
{
public:
    explicit FuzzOwner(int32_t inputKind) : m_InputKind(inputKind)
    {
        for (int32_t k = 0; k < 2; ++k)
        {
            m_Channels[k].m_Channels = m_Pointers;
            m_Channels[k].m_ChannelCount = 2;
            m_Channels[k].m_Pending = kBlock;
        }
    }
    static constexpr int32_t kBlock = 64;

    int32_t GetParameterCount() const override { return 0; }
    YParameterBase* GetParameter(int32_t) override { return nullptr; }
    int32_t FindParameter(const YString&, YString*) override { return -1; }
    int32_t GetMultiParameterCount() const override { return 0; }
    YMultiParameter* GetMultiParameter(int32_t) override { return nullptr; }
    YLockable& GetBlockLock() override { return m_Lock; }
    double GetSampleRate() const override { return 48000.0; }
    bool IsSteppedContinuous() const override { return false; }
    bool GetSameRowDefault() const override { return false; }
    int32_t GetParameterSnapshotCounter() const override { return 0; }
    void SetMultiParametersNeedBlockWork(bool) override {}
    void GetXYPadWeights(double, double, double, double* weights, int32_t n) override
    {
        for (int32_t i = 0; i < n; ++i) weights[i] = 1.0 / n;
    }
    int32_t GetInputKind() const override { return m_InputKind; }
    void UpdateModulatorsActive() override {}
    bool HasArpeggiator() const override { return true; }
    bool HasFeedbackOption() const override { return true; }
    YModulatorFeedbackChannel* GetFeedbackChannel(int32_t index) override
    {
        return index >= 0 && index < 2 ? &m_Channels[index] : nullptr;
    }
    int32_t GetAnalysedChannelCount() const override { return 2; }

    float m_Audio[4][kBlock] = {};
    float* m_Pointers[4] = {m_Audio[0], m_Audio[1], m_Audio[2], m_Audio[3]};

private:
    int32_t m_InputKind;
    YModulatorFeedbackChannel m_Channels[2];
    YCriticalSection m_Lock;
};

std::unique_ptr<YLFO> MakeModulator(FuzzOwner& owner)
{
    auto lfo = std::make_unique<YLFO>(owner);
    lfo->Initialize({});
    return lfo;
}

// Both passes the instance runs over a modulator's node: the settings, then "Enabled" and the
// targets.
void StoreBoth(YLFO& lfo, const YStoreContext& context)
{
    lfo.Store(context);
    lfo.StoreParameters(context);
}

YString SavedText(YLFO& lfo)
{
    YDataTreeNode node(YString::FromCString("LFO0"));
    StoreBoth(lfo, YStoreContext{YStoreContext::kModeBits, &node});
    YMemoryStream out;
    node.SaveXML(out, false, true);
    return YString::FromCString(reinterpret_cast<const char*>(out.GetData()), int32_t(out.GetSize()));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    YDataTreeNode node;
    if (!fuzz_store::LoadTree(data + 1, size - 1, node)) return 0;
    FuzzOwner owner(int32_t(data[0] % 3));
    std::unique_ptr<YLFO> lfo = MakeModulator(owner);
    try
    {
        StoreBoth(*lfo, YStoreContext{YStoreContext::kCurrentKeys, &node});
    }
    catch (const YException&)
    {
        return 0;
    }
    lfo->m_Generator.Update();
    lfo->PrepareAnalysis();
    for (int32_t i = 0; i < FuzzOwner::kBlock; ++i) owner.m_Audio[0][i] = owner.m_Audio[1][i] = float(i % 16) / 16.0f;
    for (int32_t block = 0; block < 3; ++block) lfo->Process(owner.m_Pointers, FuzzOwner::kBlock, 2);
    // A note restart moves the phase to the stored one.
    lfo->m_Enabled.Set(true);
    lfo->Trigger();
    lfo->Process(owner.m_Pointers, FuzzOwner::kBlock, 2);

    // Settled after one load: save, load fresh, save again.
    const YString first = SavedText(*lfo);
    YDataTreeNode saved(YString::FromCString("LFO0"));
    StoreBoth(*lfo, YStoreContext{YStoreContext::kModeBits, &saved});
    std::unique_ptr<YLFO> copy = MakeModulator(owner);
    StoreBoth(*copy, YStoreContext{YStoreContext::kCurrentKeys, &saved});
    if (!(SavedText(*copy) == first)) std::abort();
    return 0;
}
