// Window-state files and control state: where a window was, its size, whether it was maximized,
// what was collapsed and the state of sub-controls, kept in a data-tree node per control and one
// file per window ("Window_<name>.winstate" in the module's user data folder).
#include "gui/controls/YControl.h"

#include "core/YException.h"
#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "graphics/YStyle.h"
#include "gui/controls/YGUIContext.h"
#include "gui/window/YWin32WindowSystem.h"
#include "io/YDataTreeNode.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "runtime/YModule.h"

#include <algorithm>
#include <cmath>

namespace
{
const YHashedKey kCollapsedKey = YHashedKey::FromLiteral("collapsed");
const YHashedKey kWindowPosKey = YHashedKey::FromLiteral("WindowPos");
const YHashedKey kWindowSizeKey = YHashedKey::FromLiteral("WindowSize");
const YHashedKey kMaximizedKey = YHashedKey::FromLiteral("maximized");
// Stored positions and sizes beyond this are not a window's: the file is damaged or hostile.
constexpr int64_t kLargestStoredCoordinate = 1000000;


double StyleScale(const YControl& c)
{
    const YStyle* style = c.GetStyle();
    return style ? style->GetZoom() : 1.0;
}

// Reads one signed decimal integer from text at i, in 64 bits and saturating; false when there
// are no digits.
bool ReadNumber(const YString& text, int32_t& i, int64_t& value)
{
    const int32_t n = text.GetLength();
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t v = 0;
    const int32_t start = i;
    while (i < n && text[i] >= '0' && text[i] <= '9')
    {
        v = std::min<int64_t>(v * 10 + (text[i] - '0'), INT64_MAX / 16);
        ++i;
    }
    if (i == start) return false;
    value = negative ? -v : v;
    while (i < n && text[i] == ' ') ++i;
    return true;
}

// "x,y" (or "x;y"): two integers within the stored range, the whole text used.
bool ParsePair(const YString& text, int64_t& a, int64_t& b)
{
    for (char16_t separator : {u',', u';'})
    {
        int32_t i = 0;
        if (!ReadNumber(text, i, a) || i >= text.GetLength() || text[i] != separator) continue;
        ++i;
        if (!ReadNumber(text, i, b) || i != text.GetLength()) continue;
        return std::llabs(a) <= kLargestStoredCoordinate && std::llabs(b) <= kLargestStoredCoordinate;
    }
    return false;
}

YString PairText(int64_t a, int64_t b)
{
    YString text = YString::FromInteger(a);
    text.Append(YString(","));
    text.Append(YString::FromInteger(b));
    return text;
}

// One axis of a window fitted into [low, high]: moved back by what passes the end, then
// forward to the start; at most the area's extent. Returns the start, extent is changed.
int64_t FitAxis(int64_t start, int64_t& extent, int64_t low, int64_t high)
{
    extent = std::min(extent, high - low + 1);
    if (start + extent - 1 > high) start = high - extent + 1;
    return std::max(start, low);
}

bool Eligible(const YControl& c) { return c.flags.enableSaveState && !c.GetName().IsEmpty(); }
}  // namespace

// ---- the state node ----

bool YControl::SaveState(YDataTreeNode& node)
{
    bool wrote = false;
    if (flags.collapsable)
    {
        YVariant v;
        v.SetInt8(int8_t(IsCollapsed() ? 1 : 0));
        node.SetAttribute(kCollapsedKey, v);
        wrote = true;
    }
    if (IsWindow())
    {
        if (flags.saveWindowPos)
        {
            YVariant v;
            v.SetText(PairText(position.x, position.y));
            node.SetAttribute(kWindowPosKey, v);
            wrote = true;
        }
        if (flags.saveWindowSize)
        {
            const YPoint shown = GetDisplayedSize();
            const double scale = StyleScale(*this);
            YVariant v;
            v.SetText(PairText(std::llround(shown.x / scale), std::llround(shown.y / scale)));
            node.SetAttribute(kWindowSizeKey, v);
            if (IsMaximized())
            {
                YVariant m;
                m.SetInt(1);
                node.SetAttribute(kMaximizedKey, m);
            }
            else
            {
                node.RemoveAttribute(kMaximizedKey);
            }
        }
    }
    if (flags.saveSubControlState)
    {
        for (const auto& child : m_SubControls)
        {
            if (!Eligible(*child)) continue;
            YDataTreeNode* sub = node.GetOrAddSubItem(child->GetName());
            if (child->SaveState(*sub))
                wrote = true;
            else
                sub->Destroy();
        }
    }
    return wrote;
}

void YControl::LoadState(YDataTreeNode& node)
{
    if (flags.collapsable)
    {
        YCollapseState state;
        state.value = node.HasAttribute(kCollapsedKey) && node.GetAttribute(kCollapsedKey).AsInt64() != 0 ? 1 : 0;
        SetCollapsed(state);
    }
    if (IsWindow() && (flags.saveWindowPos || flags.saveWindowSize)) LoadWindowPlacement(node);
    if (flags.saveSubControlState)
    {
        for (const auto& child : m_SubControls)
        {
            if (!Eligible(*child)) continue;
            if (YDataTreeNode* sub = node.FindSubItem(child->GetName()))
                child->LoadState(*sub);
            else
                child->ResetToDefaults();
        }
    }
}

void YControl::LoadWindowPlacement(YDataTreeNode& node)
{
    YWin32WindowSystem* system = GetWindowSystem();
    if ((optionFlags & kOptionRestoreMaximized) && !IsCollapsed() && flags.resizableX && flags.resizableY &&
        node.HasAttribute(kMaximizedKey) && node.GetAttribute(kMaximizedKey).AsInt64() != 0)
    {
        if (flags.hasNativeWindow && system)
        {
            system->SetMouseCapture(this, false);
            system->MaximizeWindow(this);
            resizeEdges = 0;
            flags.moving = false;
        }
        flags.positionRestored = true;
        return;
    }
    if (!node.HasAttribute(kWindowPosKey)) return;
    YString text;
    node.GetAttribute(kWindowPosKey).ToString(text);
    int64_t x = 0, y = 0;
    if (!ParsePair(text, x, y)) return;
    if (!flags.sizesComputed) ComputeSizes();
    const YPoint shown = GetDisplayedSize();
    int64_t width = shown.x, height = shown.y;
    if (node.HasAttribute(kWindowSizeKey))
    {
        node.GetAttribute(kWindowSizeKey).ToString(text);
        int64_t w = 0, h = 0;
        if (!ParsePair(text, w, h) || w <= 0 || h <= 0) return;
        const double scale = StyleScale(*this);
        width = std::llround(double(w) * scale);
        height = std::llround(double(h) * scale);
    }
    if (system)
    {
        const YPoint at{int32_t(x), int32_t(y)};
        const YRect area = system->GetWorkAreaAt(&at);
        x = FitAxis(x, width, area.left, area.right);
        y = FitAxis(y, height, area.top, area.bottom);
    }
    YPoint wanted{int32_t(width), int32_t(height)};
    if (IsCollapsed())
    {
        if (YStyle* style = GetStyle()) collapsedSize = style->GetCollapsedSize(this);
        wanted = {std::max(wanted.x, collapsedSize.x), collapsedSize.y};
    }
    position = {int32_t(x), int32_t(y)};
    SetSizeAtLeastMinimum(wanted);
    if (flags.hasNativeWindow) PushWindowRect();
    flags.positionRestored = true;
}

void YControl::ResetToDefaults()
{
    for (const auto& child : m_SubControls)
        if (Eligible(*child)) child->ResetToDefaults();
}

bool YControl::Store(YDataTreeNode& node)
{
    const bool was = flags.saveSubControlState;
    flags.saveSubControlState = true;
    try
    {
        SaveState(*node.GetOrAddSubItem(YString("state")));
    }
    catch (...)
    {
        flags.saveSubControlState = was;
        throw;
    }
    flags.saveSubControlState = was;
    return true;
}

bool YControl::Restore(YDataTreeNode& node)
{
    struct Saved
    {
        YControl& c;
        Flags before;
        ~Saved()
        {
            c.flags.windowRealised = before.windowRealised;
            c.flags.saveWindowPos = before.saveWindowPos;
            c.flags.saveWindowSize = before.saveWindowSize;
            c.flags.saveSubControlState = before.saveSubControlState;
        }
    } saved{*this, flags};
    YCollapseState collapse;
    collapse.value = IsCollapsed() ? 1 : 0;
    flags.windowRealised = false;
    flags.saveWindowPos = flags.saveWindowSize = false;
    flags.saveSubControlState = true;
    LoadState(*node.GetOrAddSubItem(YString("state")));
    SetCollapsed(collapse);
    return true;
}

// ---- the file ----

YString YControl::GetStateFilePath() const
{
    // The name becomes part of a file name: nothing in it may lead out of the folder.
    YString name = GetName();
    YString safe;
    for (int32_t i = 0; i < name.GetLength(); ++i)
    {
        const char16_t c = name[i];
        const bool bad = c < 32 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                         c == '>' || c == '|';
        safe.Append(bad ? u'_' : c);
    }
    YString file("Window_");
    file.Append(safe);
    file.Append(YString(".winstate"));
    return YModule::GetDataPath_File_User(m_Context ? m_Context->module : nullptr, file, false);
}

int32_t YControl::SaveStateFile()
{
    try
    {
        YDataTreeNode root(YString("ControlState"));
        SaveState(root);
        const YString path = GetStateFilePath();
        YFile::CreatePath(YFile::GetDirectory(path));
        if (YDataTreeNode::IsYBXDisabled())
            root.SaveXMLFile(path, false);
        else
            root.SaveYBXFile(path, true);
        return 0;
    }
    catch (const YException&)
    {
        return 1;
    }
}

int32_t YControl::LoadStateFile()
{
    const YString path = GetStateFilePath();
    if (!YFile::Exists(path)) return 1;
    try
    {
        YDataTreeNode root;
        root.LoadFile(path);
        LoadState(root);
        return 0;
    }
    catch (const YException&)
    {
        return 1;
    }
}
