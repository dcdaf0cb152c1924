// An editor that shows nothing: with it an instance has an open editor, whose tick on the host's
// UI thread delivers what the instance leaves for that thread.
#pragma once

#include "plugin/YPluginEditor.h"

class IdleEditor final : public YPluginEditor
{
public:
    YPluginEditorSize GetDisplayedSize() override { return {100, 100}; }
    YPluginEditorSize GetMinimumSize() override { return {100, 100}; }
    YPluginEditorSize ConstrainSize(YPluginEditorSize proposed) override { return proposed; }
    void SetSize(YPluginEditorSize) override {}
    bool Realise() override { return true; }
    void SetHostWindow(uintptr_t) override {}
    void Show() override {}
    void Detach() override {}
    double GetScaleFactor() override { return 1.0; }
    YPluginEditorSize GetWindowSize() override { return {100, 100}; }
    YPluginWorkArea GetWorkArea() override { return {0, 0, 1919, 1079}; }
    void ApplyWindowSize(YPluginEditorSize) override {}
    uintptr_t GetNativeWindowId() override { return 0; }
    bool IsShiftHeld() override { return false; }
    bool SendCharacterEvent(int32_t) override { return false; }
    bool SendKeyEvent(int32_t, int32_t) override { return false; }
    YParameter* FindParameterAt(int32_t, int32_t) override { return nullptr; }
};
