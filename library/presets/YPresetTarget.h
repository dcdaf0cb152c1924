// The preset-able object as the preset manager sees it: the first virtual operations that every
// preset-able object (editor controls, graph objects, generator and envelope settings ...) shares,
// in this order after the destructor.
#pragma once

#include "core/YString.h"

#include <cstdint>

class YControl;
class YDataTreeNode;

class YPresetTarget
{
public:
    virtual ~YPresetTarget();

    // True when captions must be made from the unpacked preset; the base says false.
    virtual bool NeedsUnpackedPresetForCaption() { return false; }
    // The caption of a preset: its "name", "Unnamed preset" for an empty one. False, and the
    // caption left as it was, for a preset without "name".
    virtual bool GetPresetCaption(YDataTreeNode& preset, YString& caption);
    // Stores the object's current settings into the node; without silent the object first asks
    // the user for a name and writes "name" itself. False: refused or cancelled.
    virtual bool CreatePreset(YDataTreeNode& preset, int32_t number, YControl* owner, bool silent,
                              const YString& name) = 0;
    // Restores the object's settings from the node. False: nothing was applied.
    virtual bool LoadPreset(YDataTreeNode& preset, YControl* sender) = 0;
};
