// The plug-in that hosts other plug-in instances as effects, the base of the modular engine.
//
// It owns the effect slots (Effects, in creation order); each slot owns the instance it hosts.
// Whatever concerns the instance as a whole also reaches every hosted instance: set-up, reset,
// uninitialisation, sleep, latency-check cancelling. Slots are deleted by this level's
// destructor, which runs after the levels above it (the module-type registry, the modular grid)
// have already gone: a slot's destructor never reaches back into its owner.
//
// The level also keeps, for every instance of the engine, the product state object (built from
// a description) and the automation feature record, which inner instances read from the root.
#pragma once

#include "core/YCriticalSection.h"
#include "engine/YFeatureFlags.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterSwitch.h"
#include "plugin/YAudioPlugin.h"

#include <atomic>
#include <memory>
#include <vector>

class YCustomPluginState;

// Where a slot publishes its parameters to the host: the owner's automation list.
class YAutomationList
{
public:
    virtual void AddAutomationParameter(YParameter& parameter, const YString& prefix) = 0;

protected:
    ~YAutomationList() = default;
};

class YAudioPluginWithFX : public YAudioPlugin
{
public:
    // Bits of the effect flag byte.
    static constexpr uint8_t kInnerAutomationFlag = 0x01;
    static constexpr uint8_t kConnectInnerLatency = 0x02;
    static constexpr uint8_t kMetersEnabled = 0x04;

    class Effect : public YEventListener
    {
    public:
        enum Meter : int32_t
        {
            kMeterIn,
            kMeterInDecibels,
            kMeterOut,
            kMeterOutDecibels,
            kMeterGainReduction,
            kMeterLevelDetector,
            kMeterCount
        };

        ~Effect() override;
        Effect(const Effect&) = delete;
        Effect& operator=(const Effect&) = delete;

        // Hands the owner's set-up to the hosted instance and runs its set-up.
        virtual void Setup();
        // Publishes the meters under the prefix (nothing while the owner's meters are off).
        virtual void RegisterParameters(YAutomationList& list, const YString& prefix);
        virtual bool IsActive() const { return true; }
        // The hosted instance reported a new name.
        virtual void OnRenamed(const YEventArgs& args);
        // The hosted instance's name-change and latency events.
        void OnHostedNameChanged(const YEventValue& args) { OnRenamed(args); }
        void OnHostedLatencyChanged(const YEventValue& args);
        // The effect part of the slot's settings, both directions: "Renamed", then the hosted
        // instance's own settings in the child "PluginSettings" (left out when they are empty).
        virtual void Store(const YStoreContext& context);

        YAudioPluginWithFX* GetOwner() const { return m_Owner; }
        YAudioPlugin* GetPlugin() const { return m_Plugin.get(); }
        const YString& GetId() const { return m_Id; }
        const YString& GetFullName() const { return m_FullName; }
        const YString& GetName() const { return m_Name; }
        bool IsRenamed() const { return m_Renamed != 0; }
        YParameterSwitch& GetEnabled() { return m_Enabled; }
        const YParameterSwitch& GetEnabled() const { return m_Enabled; }
        YParameterDouble& GetMeter(Meter meter) { return m_Meters[meter]; }
        // The slot's position in the owner's list, given at every set-up.
        int32_t GetPosition() const { return m_Position; }
        void SetFullName(const YString& fullName) { m_FullName = fullName; }

    protected:
        // The effect part's members with their starting values (meters, "Enabled").
        Effect();
        // Records owner and names, takes the hosted instance that the type's factory made,
        // attaches it to the owner, then registers the meters by id. The owner appends the slot
        // to its list once the slot is complete, so a slot that fails half way is never listed.
        void Initialize(YAudioPluginWithFX& owner, const YString& id, const YString& fullName, const YString& name,
                        std::unique_ptr<YAudioPlugin> plugin);
        void SetId(const YString& id) { m_Id = id; }

    private:
        friend class YAudioPluginWithFX;

        // Declared first: deleted after the names and parameters, as the slot's tear-down asks.
        std::unique_ptr<YAudioPlugin> m_Plugin;
        YAudioPluginWithFX* m_Owner = nullptr;
        YString m_Id;
        YString m_FullName;
        YString m_Name;
        uint8_t m_Renamed = 0;
        int32_t m_Position = -1;
        YParameterSwitch m_Enabled;
        YParameterDouble m_Meters[kMeterCount];
    };

    explicit YAudioPluginWithFX(const YAudioPluginDescriptor& descriptor);
    ~YAudioPluginWithFX() override;

    // ---- the slots --------------------------------------------------------------------------
    int32_t GetEffectCount() const { return int32_t(m_Effects.size()); }
    Effect& GetEffect(int32_t index) const { return *m_Effects[size_t(index)]; }
    // Removes the slot from the list and deletes it (with its hosted instance).
    void DeleteEffect(Effect* effect);
    // Deletes every slot, in list order.
    void DeleteEffects();
    uint8_t GetEffectFlags() const { return m_EffectFlags; }
    void SetEffectFlag(uint8_t bit, bool on) { m_EffectFlags = uint8_t(on ? m_EffectFlags | bit : m_EffectFlags & ~bit); }
    bool AreMetersEnabled() const { return (m_EffectFlags & kMetersEnabled) != 0; }

    // ---- whole-instance operations that reach every hosted instance ----------------------------
    void Uninitialize() override;
    void Setup_Locked() override;
    void ResetBasic() override;
    bool CanSleep() override;
    int32_t GetSleepTail() override;
    void CancelLatencyCheck() override;
    // The block limit: the base's, lowered to the least that a hosted instance accepts (at
    // least 1). A failure of a hosted instance leaves the base's limit.
    int32_t UpdateMaxBlockSize() override;
    // A hosted instance's gain signal: the smallest sample of its channels (1 without any) goes
    // to its slot's "Meters - Gain reduction". Audio thread; no allocation.
    void ReportGainReduction(YAudioPlugin* reporter, float** channels, int32_t count, int32_t channelCount) override;
    // A hosted instance's level-detector signal: the largest magnitude of its channels (0 without
    // samples) goes to its slot's "Meters - Level detector". Audio thread; no allocation.
    void ReportLevelDetector(YAudioPlugin* reporter, float** channels, int32_t count, int32_t channelCount) override;
    // Appends this instance, then the hosted instance of every slot (one level).
    void CollectInstances(std::vector<YAudioPlugin*>& list) override;
    // Each slot's meters under its full name.
    void BuildEffectAutomation(YAutomationList& list);
    // The slot that hosts the instance, or null.
    Effect* FindEffect(const YAudioPlugin* hosted) const;

    // ---- the state object and the feature record --------------------------------------------
    YCustomPluginState* GetCustomState() const { return m_CustomState.get(); }
    // The feature record in force: the root's (the outermost plug-in with an effect chain).
    const YFeatureFlags& GetFeatures() const;
    YFeatureFlags& GetOwnFeatures() { return m_Features; }

    // ---- locks of the instance tree ---------------------------------------------------------
    // The automation lock and counter that chain edits hold on the root.
    YCriticalSection& GetAutomationLock() { return m_AutomationLock; }
    std::atomic<int32_t>& GetAutomationCounter() { return m_AutomationCounter; }
    // The outermost instance, found through the outer pointers.
    YAudioPlugin* GetRoot();

protected:
    // Runs after every slot's set-up; nothing by default.
    virtual void AfterEffectsSetup() {}
    // Appends a complete slot to the list, which owns it from then on.
    Effect* AppendEffect(std::unique_ptr<Effect> effect);
    // Takes the state object over, deleting any held before. Only the instance class sets it, while
    // it is built: parts of the instance keep references to the object it holds.
    void SetCustomState(std::unique_ptr<YCustomPluginState> state);

private:
    friend class Effect;

    // Destroyed after the slots: the slots' hosted instances may read the state or features.
    std::unique_ptr<YCustomPluginState> m_CustomState;
    YFeatureFlags m_Features;
    YCriticalSection m_AutomationLock;
    std::atomic<int32_t> m_AutomationCounter{0};
    uint8_t m_EffectFlags = kInnerAutomationFlag;
    // Declared last, so that the slots go first among this level's members.
    std::vector<std::unique_ptr<Effect>> m_Effects;
};
