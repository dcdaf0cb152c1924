// A processing object that keeps its parameters' values in a settings record of its own: a value
// block (what editors and presets set), a target block of the same layout (what automation sets
// and rendering reads) and a settings-changed flag. Its parameters (YOwnedParameters.h) point into
// both blocks; they tell the owner when automation moved a target, and a reset of one of them
// brings every target of the owner back to its value at once. The ADSR envelope is one.
#pragma once

#include "core/YEvent.h"

#include <cstdint>

class YSettingsOwner
{
public:
    // Setting k of the value block and of the target block.
    virtual double* SettingValue(int32_t k) = 0;
    virtual double* SettingTarget(int32_t k) = 0;
    // The event that announces a change of setting k made elsewhere (null: none).
    virtual YEventT<YEventArgs>* SettingEvent(int32_t) { return nullptr; }
    // The event that announces a change of any of the owner's settings through its parameters.
    virtual YEventT<YEventArgs>& SettingsChangedEvent() = 0;
    // Any thread that delivers automation: sets the settings-changed flag (a plain store).
    virtual void MarkSettingsChanged() = 0;
    // Copies the value block over the target block. Runs where the owner does not render at the
    // same time (state loading and reset under the instance's locks).
    virtual void CopyValuesToTargets() = 0;

protected:
    ~YSettingsOwner() = default;
};
