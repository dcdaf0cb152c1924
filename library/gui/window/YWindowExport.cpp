#include "gui/window/YWindowExport.h"

#include "core/YException.h"
#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "graphics/YBitmap.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YGUIContext.h"
#include "gui/controls/YInputEvent.h"
#include "gui/controls/YLayout.h"
#include "gui/controls/YMessageBox.h"
#include "gui/window/YWin32WindowSystem.h"
#include "io/YDataTreeNode.h"
#include "io/YFile.h"
#include "io/YSystemFolders.h"
#include "runtime/YModule.h"

#include <cstdio>
#include <string>

namespace
{
// The pointer shows the wait shape while an export runs, on every way out.
class YBusyPointerScope
{
public:
    explicit YBusyPointerScope(YControl& window) : m_System(window.GetWindowSystem())
    {
        if (m_System) m_System->BeginBusyPointer();
    }
    ~YBusyPointerScope()
    {
        if (m_System) m_System->EndBusyPointer();
    }
    YBusyPointerScope(const YBusyPointerScope&) = delete;
    YBusyPointerScope& operator=(const YBusyPointerScope&) = delete;

private:
    YWin32WindowSystem* m_System;
};

constexpr int32_t kMaxScreenshots = 100;

YString IntegerPair(YPoint p)
{
    YString text = YString::FromInteger(p.x);
    text.Append(u',');
    text.Append(YString::FromInteger(p.y));
    return text;
}

void SetText(YDataTreeNode& node, const char* key, const YString& text)
{
    node.SetAttribute(YHashedKey::FromLiteral(key), YVariant()).SetText(text);
}

void SetFlag(YDataTreeNode& node, const char* key, bool value)
{
    node.SetAttribute(YHashedKey::FromLiteral(key), YVariant()).SetBool(value);
}

const YString& ProductName(const YControl& window)
{
    static const YString none;
    const YGUIContext* context = window.GetContext();
    return context && context->module ? context->module->GetName() : none;
}
}  // namespace

void YWindowExport::ShowError(YControl& window, const YString& message)
{
    YGUIContext* context = window.GetContext();
    if (context && context->messageBox)
    {
        context->messageBox->Error(&window, message);
        return;
    }
    std::string text;
    for (int32_t i = 0; i < message.GetLength(); ++i) text.push_back(message[i] < 128 ? char(message[i]) : '?');
    std::fprintf(stderr, "%s\n", text.c_str());
}

void YWindowExport::RunExportCommand(YControl& window)
{
    if (!window.flags.hasNativeWindow) return;
    const uint8_t buttons = window.GetMouseButtons();
    const uint8_t both = YInputEvent::kModifierCtrl | YInputEvent::kModifierShift;
    if ((buttons & both) != both) return;
    if (buttons & YInputEvent::kModifierAlt)
        ExportControlStructure(window);
    else
        SaveWindowScreenshot(window);
}

YString YWindowExport::ScreenshotBaseName(const YString& productName)
{
    static const YString kMaker("Talvaro ");
    YString name = productName;
    for (int32_t at = name.FindNoCase(kMaker, 0); at >= 0; at = name.FindNoCase(kMaker, at))
        name.Delete(at, kMaker.GetLength());
    return name;
}

void YWindowExport::SaveWindowScreenshot(YControl& window)
{
    YBusyPointerScope busy(window);
    try
    {
        const YGUIContext* context = window.GetContext();
        const YString folder = YModule::GetDataPath_File_User(context ? context->module : nullptr, YString("SCREENSHOTS"), false);
        YBitmap picture;
        if (YWin32WindowSystem* system = window.GetWindowSystem()) system->RenderWindow(&window, picture);
        const YString base = ScreenshotBaseName(ProductName(window));
        const YString subFolder = YFile::JoinPath(folder, base);
        YFile::CreatePath(subFolder);
        const YString stem = YFile::JoinPath(subFolder, base);
        YString path;
        for (int32_t i = 0; i < kMaxScreenshots; ++i)
        {
            path = stem;
            if (i < 10) path.Append(u'0');
            path.Append(YString::FromInteger(i));
            path.Append(YString(".png"));
            if (!YFile::Exists(path)) break;
        }
        picture.SaveToPNGFile(path);
    }
    catch (const YException& e)
    {
        ShowError(window, e.GetMessage());
    }
}

YString YWindowExport::GetControlStructurePath(const YControl& window)
{
    YString name("ControlStructure_");
    name.Append(window.GetName());
    name.Append(YString(".xml"));
    return YFile::JoinPath(GetSystemFolderPath(kSystemFolderUserTemp), name);
}

void YWindowExport::ExportControlStructure(YControl& window)
{
    YBusyPointerScope busy(window);
    try
    {
        const YString path = GetControlStructurePath(window);
        YDataTreeNode root(YString("ControlStructure"));
        WriteControlStructure(window, root);
        root.SaveXMLFile(path, false);
    }
    catch (const YException& e)
    {
        ShowError(window, e.GetMessage());
    }
}

void YWindowExport::WriteControlStructure(YControl& control, YDataTreeNode& node)
{
    const YPoint shownSize = control.GetDisplayedSize();
    const bool shown = shownSize.x > 0 && shownSize.y > 0 && control.IsShownInWindow();
    const int32_t directions = control.GetResizeDirections();
    SetText(node, "ID", control.GetName());
    node.SetAttribute(YHashedKey::FromLiteral("SUBCONTROLS"), YVariant()).SetInt(control.CountDescendants());
    const struct
    {
        const char* key;
        bool written;
        bool value;
    } flagRows[] = {
        {"Visible", !shown, false},
        {"VisibleControl", !control.flags.visible, false},
        {"Enabled", !control.IsEffectivelyEnabled(), false},
        {"Plastic", control.flags.plastic, true},
        {"UseParentHelp", control.flags.useParentHelp, true},
        {"HelpRoot", control.flags.helpRoot, true},
        {"ShowSubControlHelp", !control.flags.collectsHelp, false},
        {"EnabledSubControls", !control.flags.passesInput, false},
        {"Collapsed", control.IsCollapsed(), true},
        {"ResizableX", (directions & YControl::kResizeX) == 0, false},
        {"ResizableY", (directions & YControl::kResizeY) == 0, false},
    };
    for (const auto& row : flagRows)
        if (row.written) SetFlag(node, row.key, row.value);
    SetText(node, "Pos", IntegerPair(control.position));
    SetText(node, "MinSize", IntegerPair(control.minimumSize));
    SetText(node, "Size", IntegerPair(shownSize));
    SetText(node, "TotalPos", IntegerPair(control.absolutePosition));
    SetText(node, "LayoutRatio", IntegerPair(control.cellRatio));
    if (const YControl* client = control.GetClientControl()) SetText(node, "ClientLayout", client->GetName());

    for (const auto& layout : control.GetLayouts())
    {
        YString names;
        for (const YControl* placed : layout->GetControls())
        {
            names.Append(placed->GetName());
            names.Append(YString(", "));
        }
        node.AddSubItem(YString("layout"))->m_Value.SetText(names);
    }
    for (const auto& child : control.GetSubControls())
        WriteControlStructure(*child, *node.AddSubItem(YString("control")));
}
