// The lowest level of every plug-in instance: its locks, options record, module, names and
// identity texts.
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
#include "plugin/YPluginGlobalOptions.h"

#include <cstdint>
#include <memory>

class YModule;
class YReadWriteLock;
struct YAudioPluginDescriptor;

class YPluginObject : public YEventListener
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

    // Object flags A: bit 7 inner instance, bit 6 inherited from the outer, bit 0 registered as
    // inner. Object flags B: bit 0 give inner instances reader/writer locks, bit 1 an inner
    // instance shares the outer's options record.
    uint8_t m_ObjectFlagsA = 16;
    uint8_t m_ObjectFlagsB = 2;

private:
    struct ReadWriteLocks;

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
};
