// The modulators of one instance: an ordered list fixed by the instance class (0 for the product
// itself, most processor modules 4), made at set-up and destroyed with the instance's MIDI layer.
// Each modulator's note restart settings join the instance's MIDI processor children, so they hear
// every note the instance receives.
//
// It answers the modulators' questions about their instance (its parameter links through the
// instance's link face, its block lock, input kind and sample rate) and keeps the instance's
// modulators-active flag: true while some modulator is enabled and has a target.
//
// Times run at the instance's processing rate (the host rate times the oversampling factor): the
// block pieces the modulators see count processing samples.
//
// Threads: Setup, SetupRun and RegisterParameters on the set-up thread; ProcessUpdate on the
// editor thread; the active flag is written by the enable handlers (host audio or GUI thread) and
// read by the per-block run on the audio thread. Process and the audio-thread answers (transport, phase groups) on the host audio thread
// inside the instance's block lock.
#pragma once

#include "midi/YLFO.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class YAudioPlugin;
class YParameterAutomationList;
class YParameterLinkHost;

class YInstanceModulators final : public YModulatorOwner
{
public:
    YInstanceModulators(YAudioPlugin& owner, YParameterLinkHost& links);
    ~YInstanceModulators();
    YInstanceModulators(const YInstanceModulators&) = delete;
    YInstanceModulators& operator=(const YInstanceModulators&) = delete;

    // Makes count modulators (replacing earlier ones), each with its owner, index, MIDI child entry
    // and bound parameter sets.
    void Setup(int32_t count, const YGeneratorAutomationOptions& options = {});
    int32_t GetCount() const { return int32_t(m_Modulators.size()); }
    YLFO& Get(int32_t index) { return *m_Modulators[size_t(index)]; }
    bool AreModulatorsActive() const { return m_Active.load(std::memory_order_relaxed); }

    // Publishes every modulator in list order; the rows they add are not host-automatable.
    void RegisterParameters(YParameterAutomationList& list);

    // The instance's locked set-up: every modulator's set-up (YLFO::Setup), then every enabled one
    // runs once without samples so that its targets hold a value before the first block.
    void SetupRun();
    // Editor thread, periodically while the editor is open: every modulator's editor side.
    void ProcessUpdate();
    // One block piece: every enabled modulator in list order, on the piece's inputs (null without
    // audio input). Nothing runs until Setup made the list.
    void Process(float** inputs, int32_t count);

    // ---- stored settings -------------------------------------------------------------------------
    // Modulation as a whole ("Enabled" of the instance's "LFOs"): while off no modulator runs.
    // Written by the thread that restores the state, read by the audio thread's run.
    bool IsModulationEnabled() const { return m_ModulationEnabled.load(std::memory_order_relaxed); }
    void SetModulationEnabled(bool on) { m_ModulationEnabled.store(on, std::memory_order_relaxed); }
    // The storing thread: a modulator with at least one enabled target (only those are written);
    // takes its target lock.
    bool IsInUse(int32_t index);
    // Set-up thread, when the MIDI layer is made.
    void SetHasArpeggiator(bool on) { m_HasArpeggiator = on; }

    // ---- YModulatorOwner -------------------------------------------------------------------------
    int32_t GetInputKind() const override;
    bool HasArpeggiator() const override { return m_HasArpeggiator; }
    void UpdateModulatorsActive() override;
    int32_t GetParameterCount() const override;
    YParameterBase* GetParameter(int32_t row) override;
    int32_t FindParameter(const YString& name, YString* update) override;
    int32_t GetMultiParameterCount() const override;
    YMultiParameter* GetMultiParameter(int32_t number) override;
    YLockable& GetBlockLock() override;
    double GetSampleRate() const override;
    bool IsSteppedContinuous() const override { return false; }
    bool GetSameRowDefault() const override { return false; }
    int32_t GetParameterSnapshotCounter() const override { return 0; }
    void SetMultiParametersNeedBlockWork(bool) override {}
    void GetXYPadWeights(double, double, double, double* weights, int32_t n) override;
    YTempoSync::Transport GetModulatorTransport() const override;
    void JoinPhaseGroup(int32_t index, double& phase, double& increment, int32_t n) override;
    int32_t GetSideChainChannelOffset() const override;
    int32_t GetAnalysedChannelCount() const override;
    YLockable* GetGraphLock() override;
    void ClearReplacementLog() override;
    void WriteReplacementLog() override;

private:
    void Clear();

    YAudioPlugin& m_Owner;
    YParameterLinkHost& m_Links;
    std::vector<std::unique_ptr<YLFO>> m_Modulators;
    std::atomic<bool> m_Active{false};
    std::atomic<bool> m_ModulationEnabled{true};
    bool m_HasArpeggiator = false;
    bool m_Running = false;  // the list was made: the block preparation runs it
    YCriticalSection m_FallbackLock;  // for an instance without a block lock
};
