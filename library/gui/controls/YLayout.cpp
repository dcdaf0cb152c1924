#include "gui/controls/YLayout.h"

#include "core/YException.h"
#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "graphics/YStyle.h"
#include "gui/controls/YControl.h"
#include "io/YDataTreeNode.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{
// The style metric that gives the spacing between neighbouring controls.
constexpr int32_t kSpacingMetric = 4;
constexpr YRect kEmptyRect{0, 0, -1, -1};


int32_t ScaleX(YStyle* style, int32_t v) { return style ? style->ScaleX(v) : v; }
int32_t ScaleY(YStyle* style, int32_t v) { return style ? style->ScaleY(v) : v; }

// The height (width) limit of a weighted control: its maximum, or its minimum once fixed.
int32_t Limit(const YControl& c, bool vertical)
{
    if (c.flags.minimumFixed) return vertical ? c.minimumSize.y : c.minimumSize.x;
    return vertical ? c.maximumSize.y : c.maximumSize.x;
}
}  // namespace

void ReadIntAttribute(YDataTreeNode& node, const char* name, int32_t& field)
{
    const YHashedKey key = YHashedKey::FromLiteral(name);
    if (node.HasAttribute(key)) field = node.GetCachedAttribute().AsInt();
}

int32_t MeasureWidth(const YControl& c, YLayoutMeasure measure)
{
    int32_t w;
    if (measure == YLayoutMeasure::kMinimum)
    {
        if (c.IsCollapsed()) w = c.collapsedSize.x;
        else if (c.cellRatio.x != 0 || c.flags.plastic) w = c.minimumSize.x;
        else w = std::max(c.minimumSize.x, c.size.x);
    }
    else if (c.flags.plastic) w = c.minimumSize.x;
    else if (c.IsCollapsed()) w = std::max({c.minimumSize.x, c.size.x, c.collapsedSize.x});
    else w = std::max(c.minimumSize.x, c.size.x);
    return YLayoutSizeAdd(w, 2 * int64_t(c.effectiveBorder.x));
}

int32_t MeasureHeight(const YControl& c, YLayoutMeasure measure)
{
    int32_t h;
    const bool collapsed = c.IsCollapsed();
    if (measure == YLayoutMeasure::kMinimum)
    {
        if (collapsed) h = c.collapsedSize.y;
        else if (c.cellRatio.y != 0 || c.flags.plastic) h = c.minimumSize.y;
        else h = std::max(c.minimumSize.y, c.size.y);
    }
    else if (c.flags.plastic) h = collapsed ? 0 : c.minimumSize.y;
    else h = std::max(collapsed ? 0 : c.minimumSize.y, collapsed ? c.collapsedSize.y : c.size.y);
    return YLayoutSizeAdd(h, 2 * int64_t(c.effectiveBorder.y));
}

int32_t PlasticExtent(YControl& control, bool fromHeight, int32_t outerGiven)
{
    YStyle* style = control.GetStyle();
    const int32_t inner = style ? style->WindowToClientSize(&control, fromHeight, outerGiven) : outerGiven;
    const int32_t other = control.ComputePlasticSize(fromHeight, inner);
    return style ? style->ClientToWindowSize(&control, !fromHeight, other) : other;
}

// ---- base ----

YLayout::YLayout(YControl* owner)
{
    if (owner) owner->AdoptLayout(std::unique_ptr<YLayout>(this));
}

YLayout::~YLayout()
{
    try
    {
        while (!m_Controls.empty()) RemoveControl(*m_Controls.front());
    }
    catch (...)
    {
        // A control left pointing at a freed layout would fail later and far away.
        std::abort();
    }
}

void YLayout::LoadAttributes(YDataTreeNode& node)
{
    ReadIntAttribute(node, "layoutspace", layoutSpace);
    ReadIntAttribute(node, "deflayoutborderx", defaultBorderX);
    ReadIntAttribute(node, "deflayoutbordery", defaultBorderY);
}

void YLayout::LoadControlAttributes(YControl&, YDataTreeNode&) {}

void YLayout::AddControl(YControl& control)
{
    control.flags.managed = true;
    if (defaultBorderX >= 0) control.layoutBorder.x = defaultBorderX;
    if (defaultBorderY >= 0) control.layoutBorder.y = defaultBorderY;
    control.SetOwnerLayout(this);
    m_Controls.push_back(&control);
}

void YLayout::ReleaseControls()
{
    while (!m_Controls.empty())
    {
        const size_t before = m_Controls.size();
        RemoveControl(*m_Controls.front());
        // An override that kept the control must not keep this loop going.
        if (m_Controls.size() >= before) YLayout::RemoveControl(*m_Controls.front());
    }
}

int32_t YLayout::RemoveControl(YControl& control)
{
    const auto it = std::find(m_Controls.begin(), m_Controls.end(), &control);
    if (it != m_Controls.end()) m_Controls.erase(it);
    control.flags.managed = false;
    control.SetOwnerLayout(nullptr);
    return int32_t(m_Controls.size());
}

void YLayout::MoveControl(YControl& control, int32_t index)
{
    const auto it = std::find(m_Controls.begin(), m_Controls.end(), &control);
    if (it == m_Controls.end()) return;
    m_Controls.erase(it);
    const auto at = std::clamp<int64_t>(index, 0, int64_t(m_Controls.size()));
    m_Controls.insert(m_Controls.begin() + at, &control);
}

void YLayout::AddControlNoSpace(YControl& control)
{
    AddControl(control);
    control.space = 0;
}

void YLayout::SetControlSpan(YControl&, int32_t, bool) {}
YRect YLayout::Arrange(YControl&, YRect rect) { return rect; }
void YLayout::ComputeSize(YControl&, YLayoutSizes&, YLayoutMeasure) {}
void YLayout::ComputeMinimumSize(YControl& container, YLayoutSizes& sizes)
{
    ComputeSize(container, sizes, YLayoutMeasure::kMinimum);
}
void YLayout::ComputePlacementSize(YControl& container, YLayoutSizes& sizes)
{
    ComputeSize(container, sizes, YLayoutMeasure::kPlacement);
}
int32_t YLayout::GetResizeDirections() { return 0; }

YStyle* YLayout::GetControlsStyle() const { return m_Controls.empty() ? nullptr : m_Controls.front()->GetStyle(); }

int32_t YLayout::GetGap() const
{
    if (m_Controls.empty()) return 0;
    YStyle* style = GetControlsStyle();
    return std::max(0, (style ? style->GetMetric(kSpacingMetric) : 0) + layoutSpace);
}

void YLayout::ShowOnly(YControl* control, bool relayout)
{
    if (m_Controls.empty()) return;
    YControl* container = (control ? control : m_Controls.front())->GetParent();
    if (!container) return;
    YControl* window = container->GetWindow();
    const bool realised = window->flags.windowRealised;
    window->flags.windowRealised = false;
    try
    {
        for (YControl* c : m_Controls) c->SetVisible(c == control);
    }
    catch (...)
    {
        window->flags.windowRealised = realised;
        throw;
    }
    window->flags.windowRealised = realised;
    if (!relayout || !realised) return;
    if (container == window) container->RelayoutWindow();
    else if (container->IsVisible())
    {
        container->Invalidate();
        container->UpdatePlacement();
    }
}

// ---- line filling shared by the side and stack layouts ----

namespace
{
struct LineSums
{
    int32_t weights = 0;
    int32_t fixed = 0;
    int32_t weightedPlastic = 0;
    int32_t plainPlastic = 0;
    int32_t count = 0;
};

// Sums one line of controls. vertical: a column of the given width; else a row of that height.
LineSums SumLine(const std::vector<YControl*>& controls, bool vertical, int32_t across, int32_t gap,
                 YLayoutMeasure measure)
{
    LineSums s;
    for (YControl* c : controls)
    {
        if (!c->flags.visible) continue;
        const int32_t ratio = vertical ? c->cellRatio.y : c->cellRatio.x;
        if (c->flags.plastic)
        {
            const int32_t border = vertical ? c->effectiveBorder.x : c->effectiveBorder.y;
            const int32_t along = PlasticExtent(*c, !vertical, across - 2 * border);
            (vertical ? c->size.y : c->size.x) = along;
            int32_t& plastic = ratio != 0 ? s.weightedPlastic : s.plainPlastic;
            plastic = YLayoutSizeAdd(plastic, along);
            s.weights = YLayoutSizeAdd(s.weights, ratio);
        }
        else if (ratio == 0 || (vertical && c->IsCollapsed()))
        {
            s.fixed = YLayoutSizeAdd(s.fixed, vertical ? MeasureHeight(*c, measure) : MeasureWidth(*c, measure));
        }
        else
        {
            s.weights = YLayoutSizeAdd(s.weights, ratio);
        }
        s.fixed = YLayoutSizeAdd(s.fixed, gap, c->space);
        ++s.count;
    }
    return s;
}

bool HasAspect(const YControl& c) { return c.flags.keepAspectX || c.flags.keepAspectY; }

// Places the controls of a column (vertical) or row inside rect.
void FillLine(const std::vector<YControl*>& controls, bool vertical, bool reverse, const YRect& rect,
              int32_t reserved, int32_t weights, int32_t gap, YStyle* style)
{
    int32_t visible = 0;
    bool anyAspect = false;
    YControl* only = nullptr;
    for (YControl* c : controls)
    {
        if (!c->flags.visible) continue;
        ++visible;
        only = c;
        anyAspect = anyAspect || HasAspect(*c);
    }
    if (visible == 0) return;
    if (visible == 1)
    {
        only->PlaceInRectangle(rect);
        return;
    }
    const int32_t length = vertical ? rect.Height() : rect.Width();
    int32_t free = std::max(0, length - (anyAspect ? gap : reserved - gap));
    const int32_t n = int32_t(controls.size());
    int32_t pos = vertical ? (reverse ? rect.bottom : rect.top) : (reverse ? rect.right : rect.left);
    for (int32_t k = 0; k < n; ++k)
    {
        const int32_t index = reverse ? n - 1 - k : k;
        YControl* c = controls[size_t(index)];
        if (!c->flags.visible) continue;
        const int32_t ratio = vertical ? c->cellRatio.y : c->cellRatio.x;
        int32_t extent;
        if (!vertical && HasAspect(*c) && c->minimumSize.x > 0 && c->minimumSize.y > 0)
        {
            int64_t later = 0;
            for (int32_t j = index + 1; j < n; ++j) later += controls[size_t(j)]->minimumSize.x;
            const int64_t g = free - later;
            extent = int32_t(std::min(g * c->minimumSize.y,
                                      int64_t(c->minimumSize.x) * (rect.Height() - 2 * c->effectiveBorder.y)) /
                             c->minimumSize.y);
            free = YLayoutSizeAdd(free, -int64_t(extent));
            weights -= ratio;
        }
        else if (ratio == 0 || (vertical && c->IsCollapsed()))
        {
            if (vertical)
                extent = YLayoutSizeAdd(2 * int64_t(c->effectiveBorder.y), c->IsCollapsed() ? c->collapsedSize.y : c->size.y);
            else
                extent = YLayoutSizeAdd(2 * int64_t(c->effectiveBorder.x),
                                        c->IsCollapsed() ? std::max(c->size.x, c->collapsedSize.x) : c->size.x);
        }
        else
        {
            extent = weights > 0 ? int32_t(int64_t(free) * ratio / weights) : 0;
            const int32_t limit = Limit(*c, vertical);
            if (limit != YControl::kUnlimited) extent = std::min(extent, vertical ? ScaleY(style, limit) : ScaleX(style, limit));
            free = YLayoutSizeAdd(free, -int64_t(extent));
            weights -= ratio;
        }
        const int32_t first = reverse ? YLayoutSizeAdd(pos, -int64_t(extent), 1) : pos;
        const int32_t last = reverse ? pos : YLayoutSizeAdd(pos, extent, -1);
        c->PlaceInRectangle(vertical ? YRect{rect.left, first, rect.right, last} : YRect{first, rect.top, last, rect.bottom});
        const int32_t step = YLayoutSizeAdd(extent, gap, c->space);
        pos = YLayoutSizeAdd(pos, reverse ? -int64_t(step) : int64_t(step));
    }
}

// The length at which the weighted shares reach every weighted control's measured length.
int32_t LineExtra(const std::vector<YControl*>& controls, bool vertical, int32_t reservedTotal, int32_t weights,
                  int32_t gap, YLayoutMeasure measure)
{
    int32_t extra = 0;
    if (weights >= 1)
    {
        for (YControl* c : controls)
        {
            const int32_t ratio = vertical ? c->cellRatio.y : c->cellRatio.x;
            if (!c->flags.visible || ratio < 1 || c->flags.plastic || (vertical && c->IsCollapsed())) continue;
            const int64_t need = int64_t(weights) * (vertical ? MeasureHeight(*c, measure) : MeasureWidth(*c, measure)) / ratio;
            extra = int32_t(std::max<int64_t>(extra, need));
        }
    }
    return std::max(0, YLayoutSizeAdd(extra, reservedTotal, -int64_t(gap)));
}

// The largest measured width (height) over the visible controls; -1 when none is visible.
int32_t LargestAcross(const std::vector<YControl*>& controls, bool widths, YLayoutMeasure measure)
{
    int32_t best = -1;
    for (YControl* c : controls)
        if (c->flags.visible) best = std::max(best, widths ? MeasureWidth(*c, measure) : MeasureHeight(*c, measure));
    return best;
}

}  // namespace

int32_t WeightedResizeDirections(const std::vector<YControl*>& controls, bool horizontal, bool vertical)
{
    int32_t bits = 0;
    for (YControl* c : controls)
    {
        const bool wantX = horizontal && c->cellRatio.x > 0;
        const bool wantY = vertical && c->cellRatio.y > 0;
        if (!c->flags.visible || !(wantX || wantY)) continue;
        // Asked once per control: asking per axis would double the work at every nesting level.
        const int32_t own = c->GetResizeDirections();
        if (wantX) bits |= own & YControl::kResizeX;
        if (wantY) bits |= own & YControl::kResizeY;
    }
    return bits;
}

namespace
{
void ReadSpace(YControl& control, YDataTreeNode& node) { ReadIntAttribute(node, "space", control.space); }

[[noreturn]] void ThrowInvalidSide() { throw YException(YString("Invalid side-layout direction.")); }
}  // namespace

// ---- side ----

void YSideLayout::LoadControlAttributes(YControl& control, YDataTreeNode& node) { ReadSpace(control, node); }

void YSideLayout::DerivePlasticMinimum(YControl& container, const YRect* rect)
{
    if (m_Controls.size() != 1) return;
    YControl& c = *m_Controls.front();
    if (!c.flags.plastic || !c.flags.visible) return;
    YStyle* style = container.GetStyle();
    const bool sideways = m_Side == kLeft || m_Side == kRight;
    if (sideways)
        c.minimumSize.x = PlasticExtent(c, true, rect ? rect->Height() : ScaleY(style, container.minimumClientSize.y));
    else
        c.minimumSize.y = PlasticExtent(c, false, rect ? rect->Width() : ScaleX(style, container.minimumClientSize.x));
}

YRect YSideLayout::Arrange(YControl& container, YRect rect)
{
    if (m_Side < kLeft || m_Side > kBottom) ThrowInvalidSide();
    if (m_Controls.empty()) return rect;
    DerivePlasticMinimum(container, &rect);
    const int32_t gap = GetGap();
    YStyle* style = GetControlsStyle();
    const bool sideways = m_Side == kLeft || m_Side == kRight;
    const int32_t strip = LargestAcross(m_Controls, sideways, YLayoutMeasure::kPlacement);
    if (strip < 1) return rect;
    const LineSums s = SumLine(m_Controls, sideways, strip, gap, YLayoutMeasure::kPlacement);
    YRect area;
    switch (m_Side)
    {
    case kLeft: area = {rect.left, rect.top, rect.left + strip - 1, rect.bottom}; rect.left += strip + gap; break;
    case kRight: area = {rect.right - strip + 1, rect.top, rect.right, rect.bottom}; rect.right -= strip + gap; break;
    case kTop: area = {rect.left, rect.top, rect.right, rect.top + strip - 1}; rect.top += strip + gap; break;
    default: area = {rect.left, rect.bottom - strip + 1, rect.right, rect.bottom}; rect.bottom -= strip + gap; break;
    }
    FillLine(m_Controls, sideways, reverse, area, s.fixed + s.plainPlastic, s.weights, gap, style);
    return rect;
}

void YSideLayout::ComputeSize(YControl&, YLayoutSizes& sizes, YLayoutMeasure measure)
{
    if (m_Side < kLeft || m_Side > kBottom) ThrowInvalidSide();
    const bool sideways = m_Side == kLeft || m_Side == kRight;
    const int32_t strip = LargestAcross(m_Controls, sideways, measure);
    if (strip < 0) return;
    const int32_t gap = GetGap();
    const LineSums s = SumLine(m_Controls, sideways, strip, gap, measure);
    if (strip < 1) return;
    if (sideways)
    {
        const int32_t e = LineExtra(m_Controls, true, YLayoutSizeAdd(s.plainPlastic, s.fixed), s.weights, gap, measure);
        sizes.consumedWidth = YLayoutSizeAdd(sizes.consumedWidth, strip, gap);
        sizes.neededWidth = YLayoutSizeAdd(sizes.neededWidth, -int64_t(strip), -int64_t(gap));
        const int32_t trailing = std::max(0, std::min(-sizes.neededWidth, gap));
        (m_Side == kLeft ? sizes.trailingGapLeft : sizes.trailingGapRight) = trailing;
        sizes.trailingGapTop = sizes.trailingGapBottom = 0;
        sizes.neededWidth = std::max(0, sizes.neededWidth);
        sizes.neededHeight = std::max(sizes.neededHeight, e);
    }
    else
    {
        const int32_t e = YLayoutSizeAdd(s.plainPlastic, s.fixed);
        const int32_t g = LineExtra(m_Controls, false, 0, s.weights, 0, measure);
        sizes.consumedHeight = YLayoutSizeAdd(sizes.consumedHeight, strip, gap);
        sizes.neededHeight = YLayoutSizeAdd(sizes.neededHeight, -int64_t(strip), -int64_t(gap));
        sizes.trailingGapLeft = sizes.trailingGapRight = 0;
        const int32_t trailing = std::max(0, std::min(-sizes.neededHeight, gap));
        (m_Side == kTop ? sizes.trailingGapTop : sizes.trailingGapBottom) = trailing;
        sizes.neededHeight = std::max(0, sizes.neededHeight);
        sizes.neededWidth = std::max({0, sizes.neededWidth, YLayoutSizeAdd(g, e, -int64_t(gap))});
    }
}

void YSideLayout::ComputeMinimumSize(YControl& container, YLayoutSizes& sizes)
{
    DerivePlasticMinimum(container, nullptr);
    ComputeSize(container, sizes, YLayoutMeasure::kMinimum);
}

int32_t YSideLayout::GetResizeDirections()
{
    if (m_Side == kTop || m_Side == kBottom) return WeightedResizeDirections(m_Controls, true, false);
    return WeightedResizeDirections(m_Controls, false, true);
}

// ---- stack ----

void YStackLayout::LoadControlAttributes(YControl& control, YDataTreeNode& node) { ReadSpace(control, node); }

bool YStackLayout::IsVertical() const
{
    if (!flipWhenCollapsed) return m_Vertical;
    for (YControl* c : m_Controls)
        if (c->flags.visible && !c->IsCollapsed()) return m_Vertical;
    return !m_Vertical;
}

YRect YStackLayout::Arrange(YControl&, YRect rect)
{
    if (m_Controls.empty()) return kEmptyRect;
    const bool vertical = IsVertical();
    const int32_t gap = GetGap();
    const LineSums s = SumLine(m_Controls, vertical, vertical ? rect.Width() : rect.Height(), gap, YLayoutMeasure::kPlacement);
    if (s.count > 0)
        FillLine(m_Controls, vertical, reverse, rect, YLayoutSizeAdd(s.fixed, s.plainPlastic), s.weights, gap,
                 GetControlsStyle());
    return kEmptyRect;
}

void YStackLayout::ComputeSize(YControl&, YLayoutSizes& sizes, YLayoutMeasure measure)
{
    if (m_Controls.empty()) return;
    const bool vertical = IsVertical();
    const int32_t across = LargestAcross(m_Controls, vertical, measure);
    if (across >= 0)
    {
        const int32_t gap = GetGap();
        const LineSums s = SumLine(m_Controls, vertical, across, gap, measure);
        const int32_t e = YLayoutSizeAdd(s.weightedPlastic, s.fixed, s.plainPlastic);
        if (vertical)
        {
            const int32_t extra = LineExtra(m_Controls, true, e, s.weights, gap, measure);
            sizes.consumedWidth = YLayoutSizeAdd(sizes.consumedWidth, gap, across);
            sizes.neededWidth = std::max(0, YLayoutSizeAdd(sizes.neededWidth, -int64_t(gap), -int64_t(across)));
            sizes.neededHeight = std::max(sizes.neededHeight, extra);
        }
        else
        {
            const int32_t g = LineExtra(m_Controls, false, 0, s.weights, 0, measure);
            sizes.consumedHeight = YLayoutSizeAdd(sizes.consumedHeight, gap, across);
            sizes.neededHeight = std::max(0, YLayoutSizeAdd(sizes.neededHeight, -int64_t(gap), -int64_t(across)));
            sizes.neededWidth = std::max({0, sizes.neededWidth, YLayoutSizeAdd(g, e, -int64_t(gap))});
        }
    }
    sizes.trailingGapLeft = sizes.trailingGapTop = sizes.trailingGapRight = sizes.trailingGapBottom = 0;
}

int32_t YStackLayout::GetResizeDirections() { return WeightedResizeDirections(m_Controls, true, true); }

// ---- overlay ----

YRect YOverlayLayout::Arrange(YControl&, YRect rect)
{
    for (YControl* c : m_Controls)
    {
        if (!c->flags.visible) continue;
        c->PlaceInRectangle(rect);
        return kEmptyRect;
    }
    return rect;
}

void YOverlayLayout::ComputeSize(YControl&, YLayoutSizes& sizes, YLayoutMeasure measure)
{
    int32_t h = 0;
    for (YControl* c : m_Controls)
        if (m_IncludeHidden || c->flags.visible) h = std::max(h, MeasureHeight(*c, measure));
    int32_t w = 0;
    for (YControl* c : m_Controls)
    {
        if (!m_IncludeHidden && !c->flags.visible) continue;
        w = std::max(w, c->flags.plastic ? PlasticExtent(*c, true, h) : MeasureWidth(*c, measure));
    }
    sizes.neededWidth = std::max(sizes.neededWidth, w);
    sizes.neededHeight = std::max(sizes.neededHeight, h);
    sizes.trailingGapLeft = sizes.trailingGapTop = sizes.trailingGapRight = sizes.trailingGapBottom = 0;
}

int32_t YOverlayLayout::GetResizeDirections()
{
    int32_t bits = 0;
    for (YControl* c : m_Controls) bits |= c->GetResizeDirections();
    return bits;
}

// ---- occupy border ----

void YOccupyBorderLayout::LoadAttributes(YDataTreeNode& node)
{
    YLayout::LoadAttributes(node);
    ReadIntAttribute(node, "x1", m_Left);
    ReadIntAttribute(node, "y1", m_Top);
    ReadIntAttribute(node, "x2", m_Right);
    ReadIntAttribute(node, "y2", m_Bottom);
}

YRect YOccupyBorderLayout::Arrange(YControl& container, YRect rect)
{
    YStyle* style = container.GetStyle();
    rect.left += ScaleX(style, m_Left);
    rect.top += ScaleY(style, m_Top);
    rect.right = std::max(rect.left, rect.right - ScaleX(style, m_Right));
    rect.bottom = std::max(rect.top, rect.bottom - ScaleY(style, m_Bottom));
    return rect;
}

void YOccupyBorderLayout::ComputeSize(YControl& container, YLayoutSizes& sizes, YLayoutMeasure)
{
    YStyle* style = container.GetStyle();
    const int32_t g = GetGap();
    const int32_t wx = ScaleX(style, YLayoutSizeAdd(m_Left, m_Right));
    const int32_t hy = ScaleY(style, YLayoutSizeAdd(m_Top, m_Bottom));
    sizes.consumedHeight = YLayoutSizeAdd(sizes.consumedHeight, hy, g);
    sizes.neededHeight = std::max(0, YLayoutSizeAdd(sizes.neededHeight, -int64_t(hy), -int64_t(g)));
    sizes.neededWidth = std::max(sizes.neededWidth, wx);
    sizes.consumedWidth = YLayoutSizeAdd(sizes.consumedWidth, wx, g);
    sizes.neededWidth = std::max(0, YLayoutSizeAdd(sizes.neededWidth, -int64_t(wx), -int64_t(g)));
    sizes.neededHeight = std::max(sizes.neededHeight, hy);
    sizes.trailingGapLeft = sizes.trailingGapTop = sizes.trailingGapRight = sizes.trailingGapBottom = 0;
}
