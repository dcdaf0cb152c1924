#include "gui/controls/YControl.h"

#include "core/YException.h"
#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "graphics/YImageRef.h"
#include "graphics/YStyle.h"
#include "gui/controls/YElementRegistry.h"
#include "gui/controls/YGUIContext.h"
#include "gui/controls/YLayout.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "io/YDataTreeNode.h"
#include "parameters/YParameter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
YPoint Max(YPoint a, YPoint b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }

// Control types above this one follow the colourise setting for controls, the others the one for
// containers.
constexpr int32_t kLastContainerType = 6;

// Coordinates are summed in 64 bits and kept within 32 bits: a control placed near the ends of
// the range stays at the end rather than wrapping round to the other side.
int32_t SaturatedCoordinate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// One axis of a placement inside the cell [low, high] with a border: the start, and the extent
// (in: the displayed extent; out: the cell minus the borders when the control fills the axis).
int32_t PlaceAlongAxis(int32_t low, int32_t high, int32_t border, bool fill, bool atStart, bool atEnd, int32_t& extent)
{
    const int64_t cell = int64_t(high) - low + 1;
    if (fill)
    {
        extent = SaturatedCoordinate(cell - 2 * int64_t(border));
        return SaturatedCoordinate(int64_t(low) + border);
    }
    if (atStart) return SaturatedCoordinate(int64_t(low) + border);
    if (atEnd) return SaturatedCoordinate(int64_t(high) + 1 - border - extent);
    return SaturatedCoordinate(low + (cell - extent) / 2);
}

// Control types that make a window kind: window, panel, control, display, editor, edit, menu.
bool IsWindowKind(int32_t type) { return (type >= 2 && type <= 5) || type == 17 || type == 23; }
}  // namespace

YControl::YControl(YControl* parent, const YString& name, YGUIContext* context)
{
    Clear();
    m_Name = name;
    m_Context = context;
    if (parent)
    {
        m_Context = parent->m_Context;
        colorizeColour = parent->colorizeColour;
    }
    if (!parent || parent->flags.isDesktop)
    {
        m_Window = this;
        return;
    }
    m_Parent = parent;
    m_Window = parent->m_Window;
    parent->m_SubControls.emplace_back(this);
}

YControl::~YControl()
{
    // Controls sharing this control's byte go back to their own bytes with the current value.
    for (YControl* c = m_CollapseRingNext; c != this;)
    {
        YControl* next = c->m_CollapseRingNext;
        if (c->m_CollapseByte == &m_OwnCollapse)
        {
            c->m_OwnCollapse = m_OwnCollapse;
            c->m_CollapseByte = &c->m_OwnCollapse;
        }
        if (next == this) c->m_CollapseRingNext = m_CollapseRingNext;
        c = next;
    }
    if (m_OwnerLayout) m_OwnerLayout->DetachControl(*this);
    // Layouts go first: they point at the children.
    DeleteLayouts();
    m_ClientControl = nullptr;
    m_SubControls.clear();
    if (m_Parent && m_Parent->m_ClientControl == this) m_Parent->m_ClientControl = nullptr;
    if (m_Parent && m_Parent->m_HoverChild == this) m_Parent->m_HoverChild = nullptr;
    if (m_Parent && m_Parent->m_CaptureChain == this) m_Parent->m_CaptureChain = nullptr;
    UnlinkTabRing();
    if (m_Window && m_Window != this && m_Window->m_FocusControl == this) m_Window->m_FocusControl = nullptr;
    SetOwnerWindow(nullptr);
    for (YControl* owned : m_OwnedWindows) owned->m_OwnerWindow = nullptr;
    RemoveFromWindowLists();
}

void YControl::RemoveFromWindowLists()
{
    if (m_Context)
    {
        auto& list = m_Context->windows;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (m_Context->inputOwner == this) m_Context->inputOwner = nullptr;
    }
    if (YWindows* windows = YWindows::Get())
    {
        auto& list = windows->GetWindowList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (windows->m_DragSource == this) windows->m_DragSource = nullptr;
    }
}

void YControl::Clear()
{
    flags = Flags();
    m_Name = YString("IDNotDefined");
    position = size = minimumSize = minimumClientSize = collapsedSize = scrollOffset = absolutePosition = {};
    maximumSize = {kUnlimited, kUnlimited};
    frameRect = clientRect = fullClientRect = visibleRect = YRect();
    plasticAspect = 1.0f;
    space = 0;
    spanColumns = spanRows = 1;
    cellRatio = {100, 100};
    layoutBorder = effectiveBorder = {};
    placement = kPlaceLeft;
    m_CollapseByte = &m_OwnCollapse;
    m_OwnCollapse = 0;
    m_CollapseExplicit = true;
    controlType = kTypeControl;
    colorizeColour = 0x808080;
    fontIndex = 0;
    optionFlags = kDefaultOptions;
    windowMetric = 24;
    modalResult = 0;
    m_FocusControl = nullptr;
    m_OwnerWindow = nullptr;
}

YWin32WindowSystem* YControl::GetWindowSystem() const { return m_Context ? m_Context->windowSystem : nullptr; }

// ---- tree ----

void YControl::RemoveFromParentList()
{
    if (!m_Parent) return;
    auto& list = m_Parent->m_SubControls;
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (it->get() == this)
        {
            it->release();
            list.erase(it);
            return;
        }
    }
}

void YControl::SetWindowOfSubtree(YControl* window)
{
    m_Window = window;
    for (auto& child : m_SubControls) child->SetWindowOfSubtree(window);
}

void YControl::SetParent(YControl* newParent)
{
    if (newParent == m_Parent) return;
    if (m_OwnerLayout) m_OwnerLayout->RemoveControl(*this);
    if (m_Parent && m_Parent->m_ClientControl == this) m_Parent->m_ClientControl = nullptr;
    if (m_Parent && m_Parent->m_HoverChild == this) m_Parent->m_HoverChild = nullptr;
    if (m_Parent && m_Parent->m_CaptureChain == this) m_Parent->m_CaptureChain = nullptr;
    flags.rectanglesValid = false;
    // The old window must not keep its focus or tab links inside the subtree that leaves.
    if (m_Window != this && m_Window->m_FocusControl && Contains(m_Window->m_FocusControl)) m_Window->m_FocusControl = nullptr;
    UnlinkSubtreeFromTabRing();
    RemoveFromParentList();
    m_Parent = newParent;
    if (newParent)
    {
        m_Window = newParent->m_Window;
        newParent->m_SubControls.emplace_back(this);
    }
    else
    {
        m_Window = this;
    }
    SetWindowOfSubtree(m_Window);
    // The new window starts without focus; its tab ring takes the newcomers.
    m_Window->m_FocusControl = nullptr;
    m_Window->scrollOffset = {};
    m_Window->BuildTabRing();
}

void YControl::UnlinkSubtreeFromTabRing()
{
    UnlinkTabRing();
    for (auto& child : m_SubControls) child->UnlinkSubtreeFromTabRing();
}

int32_t YControl::CountDescendants() const
{
    int32_t n = int32_t(m_SubControls.size());
    for (auto& child : m_SubControls) n += child->CountDescendants();
    return n;
}

bool YControl::IsShownInWindow() const
{
    for (const YControl* c = this; c; c = c->m_Parent)
        if (!c->flags.visible) return false;
    return true;
}

int32_t YControl::GetWindowKind() const
{
    for (const YControl* c = m_Parent; c; c = c->m_Parent)
        if (IsWindowKind(c->controlType)) return c->controlType;
    return kTypeWindow;
}

void YControl::SetClientControl(YControl* child)
{
    if (m_ClientControl) m_ClientControl->flags.managed = false;
    m_ClientControl = child;
    if (child) child->flags.managed = true;
}

void YControl::AdoptLayout(std::unique_ptr<YLayout> layout) { m_Layouts.push_back(std::move(layout)); }

void YControl::DeleteLayouts()
{
    for (auto& layout : m_Layouts) layout->ReleaseControls();
    m_Layouts.clear();
}

// ---- style, colour ----

YStyle* YControl::GetStyle() const
{
    if (m_Window && m_Window->m_Style) return m_Window->m_Style;
    return m_Context ? m_Context->defaultStyle : nullptr;
}

void YControl::SetStyle(YStyle* style)
{
    if (!style || m_Window->m_Style == style) return;
    flags.rectanglesValid = false;
    m_Window->m_Style = style;
    RequestResize();
}

uint32_t YControl::GetColorizeColour() const
{
    if (!m_Context) return colorizeColour;
    const bool on = controlType > kLastContainerType ? m_Context->colorizeControls : m_Context->colorizeContainers;
    return on ? colorizeColour : (colorizeColour & 0x00FFFFFF);
}

// ---- states ----

bool YControl::SetVisible(bool on)
{
    if (flags.visible == on) return false;
    if (on && !flags.showable) return false;
    flags.visible = on;
    if (m_LinkedLabel && m_LinkedLabel != this) m_LinkedLabel->SetVisible(on);
    if (!on && m_Window->flags.windowRealised) MoveFocusFrom(this);
    if (!m_Parent)
    {
        Invalidate();
        return true;
    }
    if (flags.managed)
    {
        if (m_Parent->IsShownInWindow() && m_Parent->size.x > 0 && m_Parent->size.y > 0) m_Parent->Relayout();
    }
    else
    {
        m_Parent->Invalidate();
    }
    return true;
}

void YControl::Enable(bool on)
{
    if (flags.enabled == on) return;
    flags.enabled = on;
    Invalidate();
    if (m_LinkedLabel && m_LinkedLabel != this) m_LinkedLabel->Enable(on);
    if (!on) MoveFocusFrom(this);
}

void YControl::LinkCollapseRing(YControl* other)
{
    if (!other || other == this) return;
    std::swap(m_CollapseRingNext, other->m_CollapseRingNext);
}

bool YControl::ChangeCollapseByte(const YCollapseState& state)
{
    const uint8_t* before = m_CollapseByte;
    const uint8_t oldValue = *m_CollapseByte;
    if (state.shared)
    {
        m_CollapseByte = state.shared;
        m_CollapseExplicit = true;
    }
    else if (state.explicitValue)
    {
        *m_CollapseByte = state.value;
        m_CollapseExplicit = true;
    }
    else
    {
        m_CollapseByte = &m_OwnCollapse;
        m_CollapseExplicit = false;
    }
    return m_CollapseByte != before || *m_CollapseByte != oldValue;
}

void YControl::SetCollapsed(const YCollapseState& state)
{
    const bool wasCollapsed = IsCollapsed();
    const YPoint expandedSize = GetDisplayedSize();
    if (!ChangeCollapseByte(state)) return;
    OnCollapsedChanged();
    AfterCollapseChange(expandedSize, wasCollapsed);
    for (YControl* c = m_CollapseRingNext; c != this; c = c->m_CollapseRingNext)
    {
        const bool otherWas = c->IsCollapsed();
        const YPoint otherSize = c->GetDisplayedSize();
        if (c->ChangeCollapseByte(state)) c->AfterCollapseChange(otherSize, otherWas);
    }
}

void YControl::AfterCollapseChange(YPoint expandedSize, bool wasCollapsed)
{
    YControl* window = m_Window;
    if (!window->flags.windowRealised) return;
    if (IsWindow())
    {
        RelayoutWindow();
        return;
    }
    const bool nowCollapsed = IsCollapsed();
    const YPoint windowBefore = window->size;
    if (nowCollapsed && !wasCollapsed)
    {
        if (YStyle* style = GetStyle()) collapsedSize = style->GetCollapsedSize(this);
        if (flags.collapseKeepsWindowSize) window->flags.saveWindowSize = false;
        const YPoint shown = GetDisplayedSize();
        if (flags.expandGrewWidth) window->size.x -= std::max(0, expandedSize.x - shown.x);
        if (flags.expandGrewHeight) window->size.y -= std::max(0, expandedSize.y - shown.y);
    }
    window->flags.sizesComputed = false;
    window->RelayoutWindow();
    if (!nowCollapsed && wasCollapsed)
    {
        flags.expandGrewWidth = window->size.x > windowBefore.x;
        flags.expandGrewHeight = window->size.y > windowBefore.y;
    }
}

void YControl::SetFixedSize(YPoint fixed)
{
    flags.autoMinWidth = flags.autoMinHeight = false;
    flags.resizableX = flags.resizableY = false;
    flags.cacheResizeDirections = false;
    flags.minimumFixed = true;
    SetSize(fixed);
    minimumSize = size;
}

YPoint YControl::GetDisplayedSize() const
{
    if (!IsCollapsed()) return size;
    return {std::max(size.x, collapsedSize.x), collapsedSize.y};
}

// ---- virtual operations with base answers ----

void YControl::ComputeLayoutBorders()
{
    effectiveBorder = layoutBorder;
    if (YStyle* style = GetStyle()) effectiveBorder = Max(effectiveBorder, style->GetLayoutBorder(this));
}

void YControl::AdjustMinimumSize(YPoint&) {}
YPoint YControl::GetContentSize() { return {}; }
void YControl::OnWindowResized(YPoint) {}
void YControl::Invalidate()
{
    ++invalidations;
    InvalidateRect(visibleRect);
}
void YControl::OnCollapsedChanged() {}

int32_t YControl::ComputePlasticSize(bool, int32_t)
{
    YException::ThrowNotImplemented("compute plastic control size");
}

int32_t YControl::GetResizeDirections()
{
    ComputeLayoutBorders();
    int32_t bits = 0;
    if (m_ClientControl && m_ClientControl->flags.visible)
    {
        bits = m_ClientControl->GetResizeDirections();
        if (bits == (kResizeX | kResizeY)) return bits;
    }
    for (auto& layout : m_Layouts) bits |= layout->GetResizeDirections();
    return bits;
}

// ---- the size pass ----

YPoint YControl::ClientSizeOfPlastic(YControl* client, YPoint start, bool fromHeight) const
{
    YStyle* style = GetStyle();
    auto inner = [&](bool vertical, int32_t outer) { return style ? style->WindowToClientSize(client, vertical, outer) : outer; };
    auto outer = [&](bool vertical, int32_t in) { return style ? style->ClientToWindowSize(client, vertical, in) : in; };
    if (fromHeight)
    {
        const int32_t h = std::max(start.y, client->minimumSize.y);
        const int32_t w = outer(false, client->ComputePlasticSize(true, inner(true, h)));
        return {std::max(w, start.x), h};
    }
    const int32_t w = std::max(start.x, client->minimumSize.x);
    const int32_t h = outer(true, client->ComputePlasticSize(false, inner(false, w)));
    return {w, std::max(h, start.y)};
}

void YControl::ComputeSizes()
{
    YStyle* style = GetStyle();
    ComputeLayoutBorders();
    if (style) style->BeforeSizing(this);
    for (auto& child : m_SubControls) child->ComputeSizes();

    YLayoutSizes sums;
    if (flags.useLayouts)
        for (auto& layout : m_Layouts) layout->ComputeMinimumSize(*this, sums);
    YPoint extent{sums.consumedWidth, sums.consumedHeight};
    YPoint content{sums.neededWidth, sums.neededHeight};
    bool noContentOwner = true;

    if (minimumClientSize.x != 0)
        content.x = std::max({0, content.x,
                              YLayoutSizeAdd(style ? style->ScaleX(minimumClientSize.x) : minimumClientSize.x, -int64_t(extent.x))});
    if (minimumClientSize.y != 0)
        content.y = std::max({0, content.y,
                              YLayoutSizeAdd(style ? style->ScaleY(minimumClientSize.y) : minimumClientSize.y, -int64_t(extent.y))});

    YControl* client = m_ClientControl;
    if (flags.useLayouts && client && client->flags.visible)
    {
        YPoint need;
        if (client->flags.plastic)
        {
            const YPoint a = ClientSizeOfPlastic(client, content, true);
            const YPoint b = ClientSizeOfPlastic(client, content, false);
            auto growth = [&](YPoint p) { return std::max(0, p.x - content.x) + std::max(0, p.y - content.y); };
            need = growth(a) < growth(b) ? a : b;
        }
        else if (client->IsCollapsed())
        {
            need = Max(content, client->collapsedSize);
        }
        else
        {
            need = Max(content, client->minimumSize);
        }
        content = {YLayoutSizeAdd(need.x, 2 * int64_t(client->effectiveBorder.x)),
                   YLayoutSizeAdd(need.y, 2 * int64_t(client->effectiveBorder.y))};
        noContentOwner = false;
    }

    YPoint lent;
    for (auto& child : m_SubControls)
        if (child->flags.visible && child->flags.lendsMinimum) lent = child->minimumSize;

    if (flags.freeChildrenExtend)
    {
        for (auto& child : m_SubControls)
        {
            if (!child->flags.visible || child->flags.managed || child->flags.overlayControl) continue;
            const YPoint shown = child->GetDisplayedSize();
            content = Max(content, {YLayoutSizeAdd(child->position.x, shown.x), YLayoutSizeAdd(child->position.y, shown.y)});
            noContentOwner = false;
        }
    }

    bool trimTrailingGaps = noContentOwner;
    if (flags.plasticAdaptSize)
    {
        content = Max(content, PlasticAdaptSize(content));
    }
    else
    {
        const YPoint own = GetContentSize();
        content = Max(content, own);
        trimTrailingGaps = noContentOwner && !(own.x != 0 && own.y != 0);
    }
    if (trimTrailingGaps)
    {
        extent.x = YLayoutSizeAdd(extent.x, -int64_t(sums.trailingGapLeft), -int64_t(sums.trailingGapRight));
        extent.y = YLayoutSizeAdd(extent.y, -int64_t(sums.trailingGapTop), -int64_t(sums.trailingGapBottom));
    }
    extent = {YLayoutSizeAdd(extent.x, content.x), YLayoutSizeAdd(extent.y, content.y)};
    if (style) extent = Max(extent, style->GetMinimumSize(this));

    YPoint result = style ? style->GetWholeSize(this, extent) : extent;
    if (IsCollapsed())
    {
        if (style) collapsedSize = style->GetCollapsedSize(this);
        result = Max(result, collapsedSize);
    }
    result = Max(result, lent);
    AdjustMinimumSize(result);
    if (maximumSize.x != kUnlimited) result.x = std::min(result.x, style ? style->ScaleX(maximumSize.x) : maximumSize.x);
    if (maximumSize.y != kUnlimited) result.y = std::min(result.y, style ? style->ScaleY(maximumSize.y) : maximumSize.y);

    if (flags.autoMinWidth && !flags.minimumFixed) minimumSize.x = result.x;
    else result.x = minimumSize.x;
    if (flags.autoMinHeight && !flags.minimumFixed) minimumSize.y = result.y;
    else result.y = minimumSize.y;
    if (flags.ratioFromMinimum) cellRatio = minimumSize;

    if (flags.applyComputedSize)
    {
        YPoint next{flags.widthIsMinimum ? result.x : std::max(size.x, result.x),
                    flags.heightIsMinimum ? result.y : std::max(size.y, result.y)};
        if (IsWindow() && !flags.ignoreResizeDirections && flags.cacheResizeDirections)
        {
            const int32_t bits = GetResizeDirections();
            if (!(bits & kResizeX)) next.x = result.x;
            if (!(bits & kResizeY)) next.y = result.y;
        }
        SetSize(next);
    }
}

void YControl::SetSize(YPoint newSize)
{
    if (newSize == size) return;
    size = newSize;
    if (IsWindow())
    {
        if (!flags.windowRealised) return;
        RelayoutWindow();
        return;
    }
    if (!m_Window->flags.windowRealised) return;
    if (flags.managed && m_Parent)
    {
        m_Parent->UpdatePlacement();
        m_Parent->Invalidate();
    }
    else
    {
        Invalidate();
    }
}

void YControl::RecomputeSize(bool keepLarger)
{
    const YPoint before = GetDisplayedSize();
    if (flags.applyComputedSize) size = {};
    m_Window->flags.sizesComputed = false;
    const bool realised = m_Window->flags.windowRealised;
    m_Window->flags.windowRealised = false;
    try
    {
        ComputeSizes();
    }
    catch (...)
    {
        m_Window->flags.windowRealised = realised;
        throw;
    }
    m_Window->flags.windowRealised = realised;
    if (keepLarger) SetSize(Max(before, GetDisplayedSize()));
}

void YControl::RequestResize()
{
    if (flags.applyComputedSize) size = {};
    if (!m_Window->flags.windowRealised)
    {
        ComputeSizes();
        return;
    }
    m_Window->flags.sizesComputed = false;
    Relayout();
}

void YControl::Relayout()
{
    if (!m_Window->flags.windowRealised) return;
    if (IsWindow())
    {
        RelayoutWindow();
        return;
    }
    if (!flags.visible) return;
    Invalidate();
    UpdatePlacement();
}

void YControl::UpdatePlacement()
{
    if (!m_Window->flags.windowRealised) return;
    UpdateRectangles();
    for (auto& child : m_SubControls)
        if (child->flags.visible) child->UpdatePlacement();
    flags.placed = true;
}

// ---- placement ----

void YControl::RecomputeAbsolutePosition()
{
    if (!m_Parent)
    {
        absolutePosition = {};
        return;
    }
    int64_t x = position.x, y = position.y;
    if (!flags.managed && !flags.overlayControl)
    {
        x += m_Parent->clientRect.left;
        y += m_Parent->clientRect.top;
    }
    if (!flags.overlayControl && !(flags.managed && flags.managedIgnoresScroll))
    {
        x -= m_Parent->scrollOffset.x;
        y -= m_Parent->scrollOffset.y;
    }
    absolutePosition = {SaturatedCoordinate(m_Parent->absolutePosition.x + x),
                        SaturatedCoordinate(m_Parent->absolutePosition.y + y)};
}

void YControl::UpdateClientArea()
{
    YStyle* style = GetStyle();
    const YPoint shown = GetDisplayedSize();
    if (style)
        style->GetControlRects(this, shown, frameRect, clientRect);
    else
        frameRect = clientRect = {0, 0, shown.x - 1, shown.y - 1};
    fullClientRect = clientRect;
    RecomputeAbsolutePosition();
    for (auto& child : m_SubControls)
        if (child->IsCollapsed() && style) child->collapsedSize = style->GetCollapsedSize(child.get());
    YRect rest = clientRect;
    for (auto& layout : m_Layouts) rest = layout->Arrange(*this, rest);
    clientRect = rest;
    frameRect = {std::max(frameRect.left, clientRect.left), std::max(frameRect.top, clientRect.top),
                 std::min(frameRect.right, clientRect.right), std::min(frameRect.bottom, clientRect.bottom)};
    if (m_ClientControl) m_ClientControl->PlaceInRectangle(clientRect);
}

void YControl::ComputeVisibleRect()
{
    const YPoint shown = GetDisplayedSize();
    if (!m_Parent)
    {
        visibleRect = {0, 0, shown.x - 1, shown.y - 1};
        return;
    }
    const YControl& p = *m_Parent;
    const int64_t ox = int64_t(absolutePosition.x) - p.absolutePosition.x;
    const int64_t oy = int64_t(absolutePosition.y) - p.absolutePosition.y;
    int64_t left = ox, top = oy, right = ox + shown.x - 1, bottom = oy + shown.y - 1;
    auto clip = [&](const YRect& c) {
        left = std::max<int64_t>(left, c.left);
        top = std::max<int64_t>(top, c.top);
        right = std::min<int64_t>(right, c.right);
        bottom = std::min<int64_t>(bottom, c.bottom);
    };
    if (!flags.overlayControl) clip(flags.managed ? p.fullClientRect : p.clientRect);
    clip(p.visibleRect);
    visibleRect = {SaturatedCoordinate(left - ox), SaturatedCoordinate(top - oy), SaturatedCoordinate(right - ox),
                   SaturatedCoordinate(bottom - oy)};
}

void YControl::UpdateRectangles()
{
    ComputeLayoutBorders();
    if (YStyle* style = GetStyle()) style->BeforeSizing(this);
    flags.rectanglesValid = true;
    if (flags.visible) UpdateClientArea();
    else RecomputeAbsolutePosition();
    ComputeVisibleRect();
}

void YControl::PlaceInRectangle(const YRect& cell)
{
    const int32_t bx = effectiveBorder.x, by = effectiveBorder.y;
    const int32_t cw = cell.Width(), ch = cell.Height();
    const bool keepAspect = flags.keepAspectX && flags.keepAspectY;
    const bool anyAspect = flags.keepAspectX || flags.keepAspectY;
    if (keepAspect && minimumSize.x > 0 && minimumSize.y > 0)
    {
        const int64_t aw = cw - 2 * bx, ah = ch - 2 * by;
        const int64_t v = std::min(aw * minimumSize.y, ah * minimumSize.x);
        size = {int32_t(v / minimumSize.y), int32_t(v / minimumSize.x)};
        position = {SaturatedCoordinate(std::max(int64_t(cell.left) + bx, (int64_t(cell.left) + cell.right) / 2 - (size.x + 1) / 2)),
                    SaturatedCoordinate(std::max(int64_t(cell.top) + by, (int64_t(cell.top) + cell.bottom) / 2 - (size.y + 1) / 2))};
    }
    else if (anyAspect || placement == kPlaceFill)
    {
        position = {cell.left + bx, cell.top + by};
        size = {cw - 2 * bx, ch - 2 * by};
    }
    else
    {
        const YPoint shown = GetDisplayedSize();
        const bool fills = flags.plastic;
        int32_t w = shown.x, h = shown.y;
        const int32_t x = PlaceAlongAxis(cell.left, cell.right, bx, cellRatio.x != 0 || fills,
                                         (placement & 3) == kPlaceLeft, (placement & 3) == kPlaceRight, w);
        const int32_t y = PlaceAlongAxis(cell.top, cell.bottom, by, cellRatio.y != 0 || fills,
                                         (placement & 12) == kPlaceTop, (placement & 12) == kPlaceBottom, h);
        position = {x, y};
        size.x = w;
        if (!IsCollapsed()) size.y = h;
    }
    RecomputeAbsolutePosition();
}

// ---- windows ----

void YControl::RelayoutWindow()
{
    if (flags.layingOut) return;
    flags.windowRealised = false;
    flags.layingOut = true;
    try
    {
        if (controlType != 1 && controlType != 2 && controlType != 23) controlType = kTypeWindow;
        YStyle* style = GetStyle();
        if (IsCollapsed() && style) collapsedSize = style->GetCollapsedSize(this);
        BuildTabRing();
        if ((flags.autoMinWidth || flags.autoMinHeight) && !flags.sizesComputed)
        {
            ComputeSizes();
            flags.sizesComputed = true;
            if (flags.cacheResizeDirections)
            {
                const int32_t bits = GetResizeDirections();
                flags.resizableX = (bits & kResizeX) != 0;
                flags.resizableY = (bits & kResizeY) != 0;
            }
        }
        flags.windowRealised = true;
        if (flags.autoSaveState && !flags.stateLoaded)
        {
            flags.stateLoaded = true;
            LoadStateFile();
        }
        if (flags.moveToScreenCenter)
        {
            if (!(flags.stateLoaded && flags.positionRestored))
            {
                YWin32WindowSystem* system = m_Context ? m_Context->windowSystem : nullptr;
                const YRect monitor = system ? system->GetMonitorWorkArea(nullptr) : YRect{0, 0, 1919, 1079};
                const YPoint shown = GetDisplayedSize();
                position = {std::max(0, (monitor.left + monitor.right) / 2 - shown.x / 2),
                            std::max(0, (monitor.top + monitor.bottom) / 2 - shown.y / 2)};
                if (system && flags.hasNativeWindow) system->MoveWindow(this, position);
            }
            flags.moveToScreenCenter = false;
        }
        UpdatePlacement();
    }
    catch (...)
    {
        flags.layingOut = false;
        throw;
    }
    flags.layingOut = false;
    Invalidate();
    if (flags.hasNativeWindow) PushWindowRect();
}

void YControl::PushWindowRect()
{
    const YPoint before = size;
    int32_t expected = 0;
    if (!layoutGuard.compare_exchange_strong(expected, 1)) return;
    struct Release
    {
        std::atomic<int32_t>& guard;
        ~Release() { guard = 0; }
    } release{layoutGuard};

    YWin32WindowSystem* system = m_Context ? m_Context->windowSystem : nullptr;
    if (!flags.hasNativeWindow || !system) return;
    int64_t left = position.x, top = position.y, right = left + size.x - 1, bottom = top + size.y - 1;
    if (!m_Context->allowOffscreen)
    {
        const YRect monitor = system->GetMonitorWorkArea(this);
        auto fit = [](int64_t& low, int64_t& high, int64_t monitorLow, int64_t monitorHigh) {
            if (high > monitorHigh)
            {
                low -= high - monitorHigh;
                high = monitorHigh;
            }
            if (low < monitorLow)
            {
                high += monitorLow - low;
                low = monitorLow;
            }
            high = std::min(high, monitorHigh);
        };
        fit(left, right, monitor.left, monitor.right);
        fit(top, bottom, monitor.top, monitor.bottom);
    }
    int64_t w = right - left + 1, h = bottom - top + 1;
    const int32_t step = m_Context->sizeStep;
    if (step >= 2)
    {
        w = (w + step - 1) / step * step;
        h = (h + step - 1) / step * step;
    }
    YRect rect{SaturatedCoordinate(left), SaturatedCoordinate(top), 0, 0};
    // The system takes the rectangle with an exclusive end, which must fit too.
    w = std::min<int64_t>(w, int64_t(INT32_MAX) - rect.left);
    h = std::min<int64_t>(h, int64_t(INT32_MAX) - rect.top);
    rect.right = SaturatedCoordinate(rect.left + w - 1);
    rect.bottom = SaturatedCoordinate(rect.top + h - 1);
    position = {rect.left, rect.top};
    size = {SaturatedCoordinate(w), SaturatedCoordinate(h)};
    system->SetWindowRect(this, rect);
    OnWindowResized(size);
    if (size != before) Relayout();
}

// ---- tab ring and focus ----

void YControl::UnlinkTabRing()
{
    if (m_TabPrevious && m_TabPrevious->m_TabNext == this) m_TabPrevious->m_TabNext = m_TabNext != this ? m_TabNext : nullptr;
    if (m_TabNext && m_TabNext->m_TabPrevious == this) m_TabNext->m_TabPrevious = m_TabPrevious != this ? m_TabPrevious : nullptr;
    m_TabNext = m_TabPrevious = nullptr;
}

void YControl::BuildTabRing()
{
    YControl* window = m_Window;
    YControl* last = window;
    // Depth-first in creation order, without recursion (descriptions may nest deeply).
    std::vector<std::pair<YControl*, size_t>> stack{{window, 0}};
    while (!stack.empty())
    {
        auto& [control, next] = stack.back();
        if (next == control->m_SubControls.size())
        {
            stack.pop_back();
            continue;
        }
        YControl* child = control->m_SubControls[next++].get();
        last->m_TabNext = child;
        child->m_TabPrevious = last;
        last = child;
        stack.emplace_back(child, 0);
    }
    last->m_TabNext = window;
    window->m_TabPrevious = last;
}

bool YControl::Contains(const YControl* other) const
{
    for (const YControl* c = other; c; c = c->m_Parent)
        if (c == this) return true;
    return false;
}

bool YControl::CanFocus() const { return flags.enabled && flags.tabStop && IsShownInWindow(); }


void YControl::MoveFocusFrom(YControl* leaving)
{
    YControl* focus = m_Window->m_FocusControl;
    if (!focus || !leaving->Contains(focus)) return;
    m_Window->m_FocusControl = nullptr;
    for (YControl* c = focus->m_TabNext; c && c != focus; c = c->m_TabNext)
        if (c != m_Window && !leaving->Contains(c) && c->CanFocus())
        {
            m_Window->m_FocusControl = c;
            return;
        }
}

void YControl::SortSubControls()
{
    std::stable_sort(m_SubControls.begin(), m_SubControls.end(),
                     [](const std::unique_ptr<YControl>& a, const std::unique_ptr<YControl>& b) { return a->sortKey < b->sortKey; });
}

bool YControl::DestroyChildren(bool keepPlacement)
{
    m_ClientControl = nullptr;
    DeleteLayouts();
    if (!keepPlacement) flags.rectanglesValid = false;
    YControl* focus = m_Window->m_FocusControl;
    const bool focusAmongDeleted = focus && focus != this && Contains(focus);
    for (auto& child : m_SubControls) child->BeforeDestroy();
    // The window's focus and this control's tab links may point into the subtree.
    m_Window->m_FocusControl = nullptr;
    // Each child left the tab ring as it went, so the ring stays closed around this control.
    m_SubControls.clear();
    scrollOffset = {};
    return focusAmongDeleted;
}

void YControl::BeforeDestroy() {}

void YControl::Press(YDocumentationContext* context) { (void)context; }

void YControl::ResetState()
{
    SetCollapsed({0, nullptr, true});
    Enable(true);
    flags.passesInput = true;
    flags.autoSaveState = false;
    flags.cancelOnDeactivate = false;
    for (auto& child : m_SubControls) child->ResetState();
}

// ---- style services, caption ----

uint8_t YControl::GetDrawState() const { return flags.enabled ? 1 : 0; }

YFont* YControl::GetFont() const
{
    YStyle* style = GetStyle();
    return style ? style->GetFont(this, GetDrawState(), fontIndex) : nullptr;
}

YColor YControl::GetStyleColor(int32_t n) const
{
    YStyle* style = GetStyle();
    return style ? style->GetColor(this, GetDrawState(), n) : YColor();
}

void YControl::SetCaption(const YString& text, int32_t type)
{
    m_CaptionItem.reset();
    if (type == m_CaptionType && text.CompareNoCase(m_Caption) == 0) return;
    m_Caption = text;
    m_CaptionType = type;
    if (IsWindow() && flags.hasNativeWindow && m_Context && m_Context->windowSystem)
        m_Context->windowSystem->SetWindowTitle(this);
    Relayout();
}

YImageRef YControl::GetCaptionImage() const
{
    if (m_CaptionItem && !m_CaptionItem->IsEmpty()) return *m_CaptionItem;
    return YImageRef(m_Caption, YImageRef::kSingleLineCentred);
}

void YControl::SetCaptionItem(const YImageRef& item) { m_CaptionItem = std::make_unique<YImageRef>(item); }

void YControl::SetCaptionType(int32_t type)
{
    m_CaptionType = type;
    Relayout();
}

// ---- drag and drop defaults ----

bool YControl::DragOver(YControl* source, const YString& text, YPoint position)
{
    return m_Parent ? m_Parent->DragOver(source, text, position) : false;
}

bool YControl::AcceptDrop(YControl* source, const YString& text, YPoint position)
{
    return m_Parent ? m_Parent->AcceptDrop(source, text, position) : false;
}

// ---- windows ----

YEventQueue* YControl::GetEventQueue() const
{
    if (m_Context && m_Context->eventQueue) return m_Context->eventQueue;
    return YParameterGUI::GetUpdateQueue();
}

void YControl::SetOwnerWindow(YControl* owner)
{
    if (owner == m_OwnerWindow) return;
    if (m_OwnerWindow)
    {
        auto& list = m_OwnerWindow->m_OwnedWindows;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    m_OwnerWindow = owner;
    if (owner) owner->m_OwnedWindows.push_back(this);
}

bool YControl::IsNativeWindowVisible() const
{
    if (!flags.hasNativeWindow || !m_Context || !m_Context->windowSystem) return false;
    return m_Context->windowSystem->IsWindowShown(const_cast<YControl*>(this));
}


void YControl::OnClose()
{
    YEventValue args;
    args.m_Sender = this;
    closeEvent.ExecuteImmediately(args);
}

void YControl::Close()
{
    // A copy: closing may change the owner's list.
    const std::vector<YControl*> owned = m_OwnedWindows;
    for (YControl* w : owned) w->Close();
    if (flags.visible)
    {
        HideWindow();
        flags.shownWithOwner = false;
        YWin32WindowSystem* system = m_Context ? m_Context->windowSystem : nullptr;
        if (system && m_OwnerWindow) system->ActivateWindow(m_OwnerWindow);
        if (system && m_Context->endWithLastWindow &&
            std::none_of(m_Context->windows.begin(), m_Context->windows.end(),
                         [](const YControl* w) { return w->IsNativeWindowVisible(); }))
            system->QuitMessageLoop();
    }
    OnClose();
}

void YControl::CloseTree()
{
    const std::vector<YControl*> owned = m_OwnedWindows;
    for (YControl* w : owned) w->CloseTree();
    if (!flags.modalRunning)
    {
        Close();
        return;
    }
    if (!flags.hasNativeWindow) return;
    if (flags.asyncModal)
    {
        modalResult = kModalCancelled;
        Close();
    }
    else if (m_Context && m_Context->windowSystem)
    {
        m_Context->windowSystem->EndModalLoop(this, kModalCancelled);
    }
}

void YControl::Unregister()
{
    if (!flags.hasNativeWindow) return;
    flags.hasNativeWindow = false;
    RemoveFromWindowLists();
    SetOwnerWindow(nullptr);
    if (m_Context && m_Context->windowSystem) m_Context->windowSystem->DestroyWindow(this);
}

void YControl::GetScreenShot(YBitmap& bitmap)
{
    YWin32WindowSystem* system = m_Context ? m_Context->windowSystem : nullptr;
    if (!system) return;
    system->BeginBusyPointer();
    struct EndBusy
    {
        YWin32WindowSystem* system;
        ~EndBusy() { system->EndBusyPointer(); }
    } end{system};
    system->RenderWindow(this, bitmap);
}

// ---- containers ----

void YContainerControl::OnCollapsedChanged()
{
    YEventValue args;
    args.m_Sender = this;
    changeEvent.ExecuteDelayed(GetEventQueue(), args);
}

// ---- plastic size search ----

YPoint YControl::PlasticAdaptSize(YPoint start)
{
    struct PlasticScope
    {
        YControl& control;
        bool was;
        ~PlasticScope() { control.flags.plastic = was; }
    } scope{*this, flags.plastic};
    flags.plastic = true;

    // The aspect the search aims at: the monitor's shorter side over its height, times the
    // control's own aspect.
    YWin32WindowSystem* system = m_Context ? m_Context->windowSystem : nullptr;
    const YRect monitor = system ? system->GetMonitorWorkArea(IsWindow() ? this : m_Window) : YRect{0, 0, 1919, 1079};
    YStyle* style = GetStyle();
    const double scale = system ? std::max(1.0, system->GetScaleFactor(IsWindow() ? this : m_Window)) : 1.0;
    const int32_t ws = int32_t(std::lround(monitor.Width() / scale));
    const int32_t hs = std::max(1, int32_t(std::lround(monitor.Height() / scale)));
    const double k = double(std::min(ws, hs)) * plasticAspect / hs;
    auto heightFor = [this](int32_t w) { return ComputePlasticSize(false, w); };
    auto widthFor = [this](int32_t h) { return ComputePlasticSize(true, h); };
    auto error = [k](YPoint p) {
        const double r = p.y * k / std::max(p.x, 1);
        if (r <= 0) return std::numeric_limits<double>::infinity();
        return r < 1 ? 1 / r : r;
    };

    YPoint a = Max({start.x, 0}, GetContentSize());
    a.y = heightFor(a.x);
    YPoint b;
    const int32_t widest = style ? style->WindowToClientSize(this, false, std::min(ws, hs)) : std::min(ws, hs);
    b.y = heightFor(widest);
    b.x = widthFor(b.y);
    for (int32_t round = 0; round < 4; ++round)
    {
        int32_t x = int32_t(std::lround((int64_t(a.y) + b.y) * k)) / 2;
        YPoint c;
        c.y = heightFor(x);
        c.x = widthFor(c.y);
        if (c.x == a.x || c.x == b.x)
        {
            x = int32_t((int64_t(a.x) + b.x) / 2);
            c.y = heightFor(x);
            c.x = widthFor(c.y);
        }
        if (error(a) > error(b)) a = c;
        else b = c;
    }
    return Max(start, b);
}
