// The framework module of a product that has an editor. Besides what the framework module does,
// it owns the module's root control and current style, and shares the process's one GUI-system
// object (YWindows) with every other GUI module: the first module makes it, each one counts it,
// the last one to go deletes it.
#pragma once

#include "core/YString.h"
#include "runtime/YModule.h"

#include <cstdint>

class YControl;
class YDataTreeNode;
class YStyle;
class YWin32WindowSystem;

class YWindowsModule : public YModule
{
public:
    // Starts the framework (the base), then attaches to the GUI system, making it when the
    // module is the first. A failure to make it passes to the caller.
    YWindowsModule();
    // Closes the module's GUI, then detaches; the last module deletes the GUI system.
    ~YWindowsModule() override;

    // Starts the GUI for the module on the calling thread, which becomes the GUI thread: the
    // window system (the one passed in, owned from now on, or the GUI system's), the root
    // control, and the style: the one passed in, or one made from the settings tree. On failure
    // the user is told "Could not initialize the GUI subsystem.\n\nError: " with the reason, the
    // root control and style are let go, and the exception passes on.
    void InitGUI(YDataTreeNode* settings, YStyle* style, YWin32WindowSystem* windowSystem);
    // Deletes the root control and releases the style. Never throws.
    void CloseYWindows();

    YControl* GetRootControl() const { return m_RootControl; }
    YStyle* GetStyle() const { return m_Style; }
    // The style registry sets the module's style when it makes or changes it.
    void SetStyle(YStyle* style) { m_Style = style; }
    int32_t GetStyleSettingsOrigin() const { return m_StyleSettingsOrigin; }
    void SetStyleSettingsOrigin(int32_t origin) { m_StyleSettingsOrigin = origin; }
    YControl* GetModalWindow() const { return m_ModalWindow; }
    void SetModalWindow(YControl* window) { m_ModalWindow = window; }
    // Gives the module a style: its own one made unique and reloaded, else one from the style
    // settings file (with the passed settings over the shared file's until the product has its
    // own file), else from the passed settings. Throws when no style can be made.
    void CreateStyle(YDataTreeNode* settings);
    // Reads the style settings file into tree; true when the shared file was read although the
    // module keeps its own (which did not exist yet). Throws when the file cannot be read.
    bool LoadStyleSettings(YDataTreeNode& tree);
    // The style's settings in a tree named "StyleConfiguration", and that tree written to the
    // module's (or the shared) style settings file.
    void StoreStyleConfiguration(YDataTreeNode& tree);
    void SaveStyleSettings();
    YString GetStyleSettingsPath(bool perProduct) const;
    // Shrinks the style (the "Resize" factor in steps of 0.2, then the plain style "Duvu" with
    // default colours) until the window's minimum size plus the extra fits the primary work
    // area; false when even that does not fit. GUI thread.
    bool EnsureWindowFitsTheScreen(YControl* window, bool save, int32_t extraWidth, int32_t extraHeight);
    // Installs the style registry's entries in the GUI services.
    static void UseStyleRegistry();
    bool HasPerProductStyleSettings() const { return m_PerProductStyleSettings; }
    void SetPerProductStyleSettings(bool perProduct) { m_PerProductStyleSettings = perProduct; }

private:
    void DropGUIParts();

    YControl* m_RootControl = nullptr;  // owned
    YStyle* m_Style = nullptr;  // one counted reference in the style registry
    int32_t m_StyleSettingsOrigin = 0;
    YControl* m_ModalWindow = nullptr;
    bool m_PerProductStyleSettings = true;
};
