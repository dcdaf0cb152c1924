// The GUI-system object: one per process, shared by every GUI module (YWindowsModule) through a
// reference count. It owns the window system, keeps the list of realised windows and the style
// registry, holds the global GUI settings file and runs the GUI timer, whose period follows the
// "FPS" setting.
#pragma once

#include "core/YEvent.h"
#include "core/YString.h"
#include "gui/controls/YTimer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class YControl;
class YCriticalSection;
class YDataTreeNode;
class YStyle;
class YWin32WindowSystem;
class YWindowsModule;

class YWindows : public YEventListener, public YTimer
{
public:
    // Reads the global GUI settings file and starts the timer. The reference count starts at 0:
    // the attaching module raises it.
    YWindows();
    // Deletes the window system, then lets the OpenGL drawer release its shared resources.
    ~YWindows() override;
    YWindows(const YWindows&) = delete;
    YWindows& operator=(const YWindows&) = delete;

    // Makes sure the window system exists and is initialised: the one passed in (owned from now
    // on), else the one made earlier, else a new one. The calling thread becomes the GUI thread.
    // When its initialisation throws, the window system is deleted and forgotten and the
    // exception passes on.
    void EnsureWindowSystem(YWin32WindowSystem* windowSystem);
    YWin32WindowSystem* GetWindowSystem() const { return m_WindowSystem.get(); }

    // One GUI tick (GUI thread; never throws): unless a warning box is open, under the GUI
    // message lock, fires the tick event, runs the queued events, applies the window sizes the
    // windows asked for (windows added meanwhile included) and hands their pending invalid
    // rectangles to the window system.
    void OnTimer() override;

    // True when some entry of the window list is a realised window that the window system
    // reports shown.
    bool AnyWindowVisible();

    // -1, or the pointer shape that replaces every control's own (1: the wait pointer).
    int32_t GetCursorOverride() const { return m_CursorOverride; }
    void SetCursorOverride(int32_t shape) { m_CursorOverride = shape; }

    // Writes the global GUI settings file (keeping what else it holds) and restarts the timer
    // with the current rate. A failure to write throws.
    void SaveGPUSettings();

    std::vector<YControl*>& GetWindowList() { return m_Windows; }
    std::vector<YStyle*>& GetStyles() { return m_Styles; }

    // ---- the style registry (under the GUI-system lock; counts change atomically) ----
    // Styles are made through the factory the style package registers (the textured style).
    using StyleFactory = std::unique_ptr<YStyle> (*)();
    static StyleFactory SetStyleFactory(StyleFactory factory);
    // A new style from the factory; throws when none is registered.
    static std::unique_ptr<YStyle> MakeStyle();
    // One more holder: the count rises and the style is appended to the registry.
    void AddStyle(YStyle* style);
    // One holder less: at 0 the style leaves the registry and is deleted.
    void ReleaseStyle(YStyle* style);
    // The first registered style whose settings match (one more count), else a new one prepared
    // for the module from the settings (count 1; released again when that throws).
    YStyle* FindOrCreateStyle(YWindowsModule* module, const YDataTreeNode& settings);
    // The style the caller holds from now on: the same when nobody else holds it, else a
    // private copy with the same settings. Windows using it let go of what they derived.
    YStyle* MakeStyleUnique(YStyle* style);
    // Applies a changed style: windows using it are refreshed, the others re-laid out. GUI
    // thread.
    void UpdateStyle(YStyle* style);
    int32_t GetSizeGranularity() const { return m_SizeGranularity; }

    // Executed at once, with the window's control as sender, when a documentation export brings
    // a window up to date for its screenshot: handlers put the window's content in its shown
    // state.
    YEventOfValue windowPrepareEvent;

    // The input suppression interval after a window was hidden (millisecond clock; 0: none).
    std::atomic<uint64_t> m_SuppressFrom{0};
    std::atomic<uint64_t> m_SuppressUntil{0};
    // The running drag-and-drop operation.
    YControl* m_DragSource = nullptr;
    YString m_DragText;

    // ---- the process's GUI system ----
    // The GUI-system object, or null while no GUI module exists.
    static YWindows* Get();
    // Guards the GUI-system pointer, the reference count and the style registry; re-entrant.
    static YCriticalSection& GetLock();
    // Used by the GUI module under the lock.
    static void Set(YWindows* windows);
    std::atomic<int32_t> m_RefCount{0};

private:
    void ReadGlobalGUISettings();

    std::unique_ptr<YWin32WindowSystem> m_WindowSystem;
    std::vector<YControl*> m_Windows;
    int32_t m_CursorOverride = -1;
    std::vector<YStyle*> m_Styles;
    YWin32WindowSystem* m_CreatedWindowSystem = nullptr;
    int32_t m_SizeGranularity = 1;
};

// While it lives the wait pointer replaces every control's pointer shape.
class YWaitCursor
{
public:
    YWaitCursor();
    ~YWaitCursor();
    YWaitCursor(const YWaitCursor&) = delete;
    YWaitCursor& operator=(const YWaitCursor&) = delete;
};
