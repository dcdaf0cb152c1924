// The lowest level of every plug-in instance: its parameter list, locks, options record, module,
// names, identity texts and change event.
//
// Lock order of an instance: inline lock, processing lock, block lock. Set-up, editor and
// restore code take them waiting and exclusive; the audio thread only tries the processing lock
// (shared) and then waits for the block lock (shared). The block and processing locks are
// critical sections, or reader/writer locks in an inner instance whose outer asks for them, so
// that audio-thread holders of a shared instance do not exclude each other.
#pragma once

#include "core/YCriticalSection.h"
#include "core/YEvent.h"
#include "core/YString.h"
#include "parameters/YParameter.h"
#include "plugin/YPluginGlobalOptions.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class YModule;
class YReadWriteLock;
struct YAudioPluginDescriptor;

class YPluginObject : public YEventListener, public YParameterOwner
{
public:
    static constexpr int32_t kIdentityTextCount = 7;
    // Lock modes of the lockables.
    static constexpr int32_t kShared = 0;
    static constexpr int32_t kExclusive = 1;

    explicit YPluginObject(const YAudioPluginDescriptor& descriptor);
    ~YPluginObject() override;
    YPluginObject(const YPluginObject&) = delete;
    YPluginObject& operator=(const YPluginObject&) = delete;

    YLockable* GetBlockLock() const { return m_BlockLock; }
    YLockable* GetProcessingLock() const { return m_ProcessingLock; }
    YCriticalSection& GetInlineLock() { return m_InlineLock; }
    bool HasReadWriteLocks() const { return m_ReadWriteLocks != nullptr; }

    // ---- the parameter list ------------------------------------------------------------------
    // The instance's parameters in registration order (registration runs at initialisation, on
    // the control thread; the list is not changed while blocks run).
    void AddParameter(YParameter& parameter) override { m_Parameters.push_back(&parameter); }
    int32_t GetParameterCount() const { return int32_t(m_Parameters.size()); }
    YParameter* GetParameter(int32_t index) const { return m_Parameters[size_t(index)]; }
    // A parameter that marks its owner asks for ApplyParameterChanges before the next piece
    // (object flags B bit 2); safe from any thread.
    void SetPendingUpdate() override { m_ParameterUpdatePending.store(true, std::memory_order_release); }
    bool IsParameterUpdatePending() const { return m_ParameterUpdatePending.load(std::memory_order_acquire); }

    YEventOfValue& GetChangeEvent() { return m_ChangeEvent; }

    YModule* GetModule() const { return m_Module; }
    const YString& GetName() const { return m_Name; }
    const YString& GetSubName() const { return m_SubName; }
    // Identity texts 1 to 7.
    const YString& GetIdentityText(int32_t number) const { return m_IdentityTexts[number - 1]; }

    YPluginGlobalOptions& GetOptions() { return m_Options; }
    YPluginGlobalOptions* GetEditorOptions() const { return m_EditorOptions; }
    YPluginGlobalOptions* GetProcessingOptions() const { return m_ProcessingOptions; }

protected:
    // Replaces the block and processing locks by reader/writer locks (no-op when done before).
    // The caller holds neither.
    void UseReadWriteLocks();
    void SetIdentityText(int32_t number, const YString& text) { m_IdentityTexts[number - 1] = text; }
    void SetEditorOptions(YPluginGlobalOptions* options) { m_EditorOptions = options; }
    void SetProcessingOptions(YPluginGlobalOptions* options) { m_ProcessingOptions = options; }
    // Takes the pending-update request: true when one was pending.
    bool TakeParameterUpdate() { return m_ParameterUpdatePending.exchange(false, std::memory_order_acq_rel); }
    // Forgets the registered parameters (they belong to the derived classes' members) and frees
    // the list's own memory.
    void FreeParameterList() { std::vector<YParameter*>().swap(m_Parameters); }

    // Object flags A: bit 7 inner instance, bit 6 inherited from the outer, bit 0 registered as
    // inner. Object flags B: bit 0 give inner instances reader/writer locks, bit 1 an inner
    // instance shares the outer's options record.
    uint8_t m_ObjectFlagsA = 16;
    uint8_t m_ObjectFlagsB = 2;

private:
    struct ReadWriteLocks;

    std::vector<YParameter*> m_Parameters;
    std::atomic<bool> m_ParameterUpdatePending{false};
    YPluginGlobalOptions m_Options;
    YCriticalSection m_InlineLock;
    YCriticalSection m_BlockSection;
    YCriticalSection m_ProcessingSection;
    std::unique_ptr<ReadWriteLocks> m_ReadWriteLocks;
    YLockable* m_BlockLock = nullptr;
    YLockable* m_ProcessingLock = nullptr;
    YPluginGlobalOptions* m_EditorOptions = nullptr;
    YPluginGlobalOptions* m_ProcessingOptions = nullptr;
    YModule* m_Module = nullptr;
    YString m_Name;
    YString m_SubName;
    YString m_IdentityTexts[kIdentityTextCount];
    YEventOfValue m_ChangeEvent;
};
