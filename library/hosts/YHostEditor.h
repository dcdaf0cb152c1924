// What the VST 2, VST 3 and AAX editor objects share: the editor's size as hosts read it, the
// attach to a host's native window, the detach, and the host's keys handed to the editor.
// Host GUI thread for all.
#pragma once

#include "plugin/YPluginEditor.h"

#include <cstdint>

class YAudioPluginInterface;

// The editor's displayed size with every side of 4 or less reading 0; false without an editor
// (the instance makes its editor on first use).
bool GetHostEditorSize(YAudioPluginInterface& adapter, YPluginEditorSize& size);

// Makes the editor when needed, gives it its native window, embeds it in the host's window (an X
// window id), marks it open, sizes it (never smaller than it is) and shows it. The size guard is
// held meanwhile when free, so that the editor's own size changes do not reach the host. False
// when the instance has no editor.
bool AttachHostEditor(YAudioPluginInterface& adapter, uintptr_t hostWindow);

// Marks the editor closed: hidden, off the host's window, its controls kept.
void DetachHostEditor(YAudioPluginInterface& adapter);

// A host key record (character, host virtual key) to the editor; false without an editor or when
// no control took it.
bool SendHostEditorKey(YAudioPluginInterface& adapter, int32_t character, int32_t virtualKey, bool keyDown);
