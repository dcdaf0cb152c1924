#include "hosts/YHostEditor.h"

#include "hosts/vst2/YVSTKeys.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"

namespace
{
// Hosts read a side this small as no editor size at all.
constexpr int32_t kSmallestReportedSide = 4;

class YEditorKeySink : public YVSTKeySink
{
public:
    explicit YEditorKeySink(YPluginEditor& editor) : m_Editor(editor) {}
    bool SendCharacter(int32_t character) override { return m_Editor.SendCharacterEvent(character); }
    bool SendKey(int32_t kind, int32_t keyCode) override { return m_Editor.SendKeyEvent(kind, keyCode); }

private:
    YPluginEditor& m_Editor;
};
}  // namespace

bool GetHostEditorSize(YAudioPluginInterface& adapter, YPluginEditorSize& size)
{
    YAudioPlugin* plugin = adapter.GetPlugin();
    YPluginEditor* editor = plugin ? plugin->CreateEditor() : nullptr;
    if (!editor) return false;
    size = editor->GetDisplayedSize();
    if (size.width <= kSmallestReportedSide) size.width = 0;
    if (size.height <= kSmallestReportedSide) size.height = 0;
    return true;
}

bool AttachHostEditor(YAudioPluginInterface& adapter, uintptr_t hostWindow)
{
    YAudioPlugin* plugin = adapter.GetPlugin();
    YPluginEditor* editor = plugin ? plugin->CreateEditor() : nullptr;
    if (!editor) return false;
    const bool guarded = adapter.TryTakeEditorSizeGuard();
    struct Release
    {
        YAudioPluginInterface& adapter;
        bool guarded;
        ~Release()
        {
            if (guarded) adapter.ReleaseEditorSizeGuard();
        }
    } release{adapter, guarded};
    editor->Realise();
    editor->SetHostWindow(hostWindow);
    plugin->SetEditorOpen(true);
    plugin->UpdateEditorSize(true);
    editor->Show();
    return true;
}

void DetachHostEditor(YAudioPluginInterface& adapter)
{
    YAudioPlugin* plugin = adapter.GetPlugin();
    if (plugin && plugin->GetEditor()) plugin->SetEditorOpen(false);
}

bool SendHostEditorKey(YAudioPluginInterface& adapter, int32_t character, int32_t virtualKey, bool keyDown)
{
    YAudioPlugin* plugin = adapter.GetPlugin();
    YPluginEditor* editor = plugin ? plugin->GetEditor() : nullptr;
    if (!editor) return false;
    YEditorKeySink sink(*editor);
    return ProcessVSTKeyDown(character, virtualKey, editor->IsShiftHeld(), keyDown, sink);
}
