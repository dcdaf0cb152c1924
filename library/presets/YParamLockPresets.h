// The instance's lock list as a preset-able object: its links saved into a preset node of their
// own (the preset's "name" and one "Parameter" sub-item per link) and recalled from one. The list's
// Enabled switch is not part of such a preset.
//
// Creating a preset asks for its name first (unless silent) through a narrow query that the editor
// provides; without one, or when the question is cancelled, nothing is written and the answer is
// false. Loading holds the instance's inline lock while the links are replaced, and shows the
// parameter replacement log of that load alone afterwards.
//
// Threads: the GUI thread (the presets window or menu), never while the instance restores its state
// on another thread (the inline lock keeps them apart).
#pragma once

#include "presets/YPresetTarget.h"

class YAudioPlugin;
class YParamLock;

// Asks the user for a preset's name; false when cancelled.
class YPresetNameQuery
{
public:
    virtual bool QueryPresetName(YControl* owner, YString& name) = 0;

protected:
    ~YPresetNameQuery() = default;
};

class YParamLockPresets final : public YPresetTarget
{
public:
    // names may be null (no editor): only silent creation then works.
    YParamLockPresets(YAudioPlugin& owner, YParamLock& lock, YPresetNameQuery* names);

    // Silent: the links alone (the caller names the preset). Otherwise the name is asked for and
    // written as "name" before the links; false and nothing written when it is not given.
    bool CreatePreset(YDataTreeNode& preset, int32_t number, YControl* owner, bool silent,
                      const YString& name) override;
    // Replaces the links from the node under the instance's inline lock; a failing load leaves the
    // links read before the failure and is logged. Always true.
    bool LoadPreset(YDataTreeNode& preset, YControl* sender) override;

private:
    YAudioPlugin& m_Owner;
    YParamLock& m_Lock;
    YPresetNameQuery* m_Names;
};
