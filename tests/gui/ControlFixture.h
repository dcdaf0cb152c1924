// What the control tests share: a desktop with the fixed layout style and a window system that
// records what the passes hand it, and Place, which builds a small GUI description in a window
// and describes every visible control's rectangle ("name x,y wxh; ...").
#pragma once

#include "gui/controls/YControl.h"
#include "gui/controls/YElementRegistry.h"
#include "gui/controls/YGUIContext.h"
#include "gui/window/YWin32WindowSystem.h"

#include "core/YException.h"

#include "io/YDataTreeNode.h"

#include "support/TestStyle.h"
#include "support/TreeText.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ControlFixture
{
// The test style with no control frame and a spacing of 4 between controls.
class LayoutStyle : public TestStyle
{
public:
    LayoutStyle() { frame = 0; }
    // 4 between controls and grid rows, 2 between grid columns.
    int32_t GetMetric(int32_t index) override { return index == 4 ? 4 : index == 5 ? 2 : 0; }
};

// A window system that records what the passes and window operations hand it, on a 1920 x 1080
// monitor; a window counts as shown while it is listed in `shown`.
class RecordingWindowSystem : public YWin32WindowSystem
{
public:
    YRect GetMonitorWorkArea(YControl*) override { return {0, 0, 1919, 1079}; }
    void MoveWindow(YControl*, YPoint p) override { moves.push_back(p); }
    void SetWindowRect(YControl*, const YRect& rect) override { rects.push_back(rect); }
    bool IsWindowShown(YControl* w) override { return std::find(shown.begin(), shown.end(), w) != shown.end(); }
    void HideWindow(YControl* w) override
    {
        shown.erase(std::remove(shown.begin(), shown.end(), w), shown.end());
        Log("hide", w);
    }
    void SetWindowTitle(YControl* w) override { Log("title", w); }
    void ActivateWindow(YControl* w) override { Log("activate", w); }
    void DestroyWindow(YControl* w) override { Log("destroy", w); }
    void EndModalLoop(YControl* w, int32_t result) override { Log("end " + std::to_string(result), w); }
    void QuitMessageLoop() override { log.push_back("quit"); }
    void RenderWindow(YControl* w, YBitmap&) override
    {
        Log("render", w);
        if (renderThrows) throw YException(YString("render failed"));
    }
    void BeginBusyPointer() override { ++busy; }
    void EndBusyPointer() override { --busy; }

    void Log(const std::string& what, YControl* w);
    std::vector<YPoint> moves;
    std::vector<YRect> rects;
    std::vector<YControl*> shown;
    std::vector<std::string> log;
    int busy = 0;
    bool renderThrows = false;
};

struct Desktop
{
    Desktop()
    {
        context.defaultStyle = &style;
        context.windowSystem = &system;
        desktop.flags.isDesktop = true;
    }
    YControl* NewWindow(YPoint size, const char* name = "Window")
    {
        windows.emplace_back(YControl::Create<YControl>(&desktop, YString::FromCString(name)));
        YControl* w = windows.back().get();
        w->size = size;
        w->flags.ignoreResizeDirections = true;
        return w;
    }
    LayoutStyle style;
    RecordingWindowSystem system;
    YGUIContext context;
    YControl desktop{nullptr, YString("Desktop"), &context};
    std::vector<std::unique_ptr<YControl>> windows;
};

inline std::string Text(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out.push_back(char(s[i]));
    return out;
}

inline void RecordingWindowSystem::Log(const std::string& what, YControl* w) { log.push_back(what + " " + Text(w->GetName())); }

// "name x,y wxh" for every visible descendant, in tree order.
inline void Describe(const YControl& control, std::string& out)
{
    for (const auto& child : control.GetSubControls())
    {
        if (child->IsVisible())
        {
            if (!out.empty()) out += "; ";
            out += Text(child->GetName()) + " " + std::to_string(child->position.x) + "," +
                   std::to_string(child->position.y) + " " + std::to_string(child->size.x) + "x" +
                   std::to_string(child->size.y);
        }
        Describe(*child, out);
    }
}

inline std::string Place(const std::string& xml, YPoint windowSize = {100, 100})
{
    Desktop desk;
    YControl* window = desk.NewWindow(windowSize);
    window->flags.applyComputedSize = false;  // the window keeps the size the case gives it
    YDataTreeNode description;
    LoadXML(description, "<window>" + xml + "</window>");
    CreateChildElements(*window, description);
    window->RelayoutWindow();
    std::string out;
    Describe(*window, out);
    return out;
}
}  // namespace ControlFixture
