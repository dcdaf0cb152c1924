// The root control of an instance's editor: the window a host embeds. It is the editor as the
// instance and the host adapters see it (YPluginEditor), reports its size changes to the host,
// and drives the instance's periodic editor update from the GUI tick.
//
// Threads: the host's GUI thread (the editor thread) for everything.
#pragma once

#include "gui/controls/YControl.h"
#include "plugin/YPluginEditor.h"

class YAudioPlugin;

class YMainEditorControl : public YControl, public YPluginEditor
{
public:
    // A window under desktop for instance. The editor is marked as a plug-in editor root; a host
    // whose product is "Reason" turns plug-in keyboard input off; the GUI tick updates the
    // instance's editor while it is open.
    YMainEditorControl(YControl* desktop, const YString& name, YAudioPlugin* instance);
    // Leaves the GUI tick first: no tick reaches a half-destroyed editor.
    ~YMainEditorControl() override;

    // YPluginEditor
    YPluginEditorSize GetDisplayedSize() override;
    YPluginEditorSize GetMinimumSize() override;
    YPluginEditorSize ConstrainSize(YPluginEditorSize proposed) override;
    void SetSize(YPluginEditorSize size) override;
    bool Realise() override;
    void SetHostWindow(uintptr_t hostWindow) override;
    void Show() override;
    void Detach() override;
    double GetScaleFactor() override;
    YPluginEditorSize GetWindowSize() override;
    YPluginWorkArea GetWorkArea() override;
    void ApplyWindowSize(YPluginEditorSize size) override;
    uintptr_t GetNativeWindowId() override;
    bool IsShiftHeld() override;
    bool SendCharacterEvent(int32_t character) override;
    bool SendKeyEvent(int32_t kind, int32_t keyCode) override;
    YParameter* FindParameterAt(int32_t x, int32_t y) override;
    using YControl::SetSize;

    // A new window size reaches the host (once per change) through the instance's host
    // interface.
    void OnWindowResized(YPoint newSize) override;

    // Whether a host of this product name takes the plug-in's keys from it: "Reason" (any letter
    // case and accents) over all six letters does not.
    static bool IsHostWithoutPluginKeys(const YString& hostName);

    bool pluginEditorRoot = true;

private:
    bool SendHostInput(YInputEvent& event);
    // An embedded editor fills the host's window from its top-left corner.
    void PlaceAtHostOrigin();
    void OnGUITick(const YEventArgs&);

    YAudioPlugin* m_Instance;
    YPluginEditorSize m_ReportedSize;
};
