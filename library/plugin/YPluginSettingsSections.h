// The sections of an instance's settings tree whose objects are built above the instance core:
// multiparameters, LFOs, MIDI-learn and note controllers and the arpeggiator. The settings tree
// keeps their order, guards and section nodes; the classes that own the objects implement this
// face and hand it to their instance (YAudioPlugin::SetSettingsSections).
#pragma once

#include <cstdint>

struct YStoreContext;

class YPluginSettingsSections
{
public:
    // The two numbered sections: "MultiParameters" ("MultiParameter" + k) and "LFOs" ("LFO" + k).
    enum Kind : int32_t
    {
        kMultiParameters = 0,
        kLFOs = 1,
    };

    virtual int32_t GetItemCount(int32_t /*kind*/) { return 0; }
    // A multiparameter with a target, a trigger or meter kind or an active bank; an LFO with at
    // least one enabled target link. Only such items are written.
    virtual bool IsItemInUse(int32_t /*kind*/, int32_t /*index*/) { return false; }
    // The definition store of a multiparameter, the settings store of an LFO.
    virtual void StoreItemSettings(int32_t /*kind*/, int32_t /*index*/, const YStoreContext& /*context*/) {}
    // The parameter store of either; a restored multiparameter also takes over its value at once.
    virtual void StoreItemParameters(int32_t /*kind*/, int32_t /*index*/, const YStoreContext& /*context*/) {}
    // Back to the item's initial state, targets removed (its node is missing from the tree).
    virtual void ResetItem(int32_t /*kind*/, int32_t /*index*/) {}
    // Before a restore reads anything: every multiparameter and LFO loses its targets, every
    // MIDI-learn controller is emptied (not from a preset tree when the controllers ask to keep
    // theirs), every note controller is reset.
    virtual void ResetBeforeRestore(bool /*presetTree*/) {}
    // After the multiparameters' parameters: each forgets its controlling multiparameters and
    // registers the links of its targets that are multiparameter controls again.
    virtual void RefreshMultiParameterLinks() {}
    // The LFOs' on/off switch ("Enabled" of "LFOs", written only when off).
    virtual bool AreLFOsEnabled() { return true; }
    virtual void SetLFOsEnabled(bool /*on*/) {}
    // The MIDI-learn controllers (attributes and sub-items of the instance's node).
    virtual void StoreControllers(const YStoreContext& /*context*/) {}
    virtual bool HasArpeggiator() { return false; }
    virtual void StoreArpeggiator(const YStoreContext& /*context*/) {}
    // Drops modulator links whose targets are gone; true when the parameter set changed.
    virtual bool ClearAndCheckModulators() { return false; }

protected:
    ~YPluginSettingsSections() = default;
};
