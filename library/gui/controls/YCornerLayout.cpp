#include "gui/controls/YCornerLayout.h"

#include "core/YException.h"
#include "core/YHashedKey.h"
#include "core/YKeywordTableT.h"
#include "core/YVariant.h"
#include "graphics/YStyle.h"
#include "gui/controls/YControl.h"
#include "io/YDataTreeNode.h"

#include <algorithm>

namespace
{
// Target indexes: the corners, then the bands.
constexpr int32_t kTargetLeft = 4;
constexpr int32_t kTargetTop = 5;
constexpr int32_t kTargetRight = 6;
constexpr int32_t kTargetBottom = 7;
const char* const kCornerTargets[] = {"corner0", "corner1", "corner2", "corner3", "left", "top", "right", "bottom"};
constexpr int32_t kCornerSpacingMetric = 4;

YKeywordTableT<8>& CornerTargets()
{
    static YKeywordTableT<8> table(kCornerTargets);
    return table;
}

YLayoutSizes BandMinimum(YStackLayout& band, YControl& container)
{
    YLayoutSizes sizes;
    band.ComputeMinimumSize(container, sizes);
    return sizes;
}
}  // namespace

YCornerLayout::YCornerLayout(YControl* owner)
    : YLayout(owner), m_Left(std::make_unique<YStackLayout>(nullptr, true)),
      m_Right(std::make_unique<YStackLayout>(nullptr, true)), m_Top(std::make_unique<YStackLayout>(nullptr, false)),
      m_Bottom(std::make_unique<YStackLayout>(nullptr, false))
{
}

YCornerLayout::~YCornerLayout()
{
    m_Bottom.reset();
    m_Top.reset();
    m_Right.reset();
    m_Left.reset();
}

void YCornerLayout::LoadControlAttributes(YControl& control, YDataTreeNode& node)
{
    YString target;
    node.GetAttribute(YHashedKey::FromLiteral("target")).ToString(target);
    const int32_t index = CornerTargets().Find(target);
    if (index < 0) throw YException(YString("Invalid target for corner layout."));
    if (index < kCorners)
    {
        if (YControl* previous = m_Corners[size_t(index)]) RemoveControl(*previous);
        AddControl(control);
        control.placement = 0;
        m_Corners[size_t(index)] = &control;
        return;
    }
    YStackLayout& band = index == kTargetLeft ? *m_Left : index == kTargetTop ? *m_Top : index == kTargetRight ? *m_Right : *m_Bottom;
    band.AddControl(control);
    control.space = 0;
    band.LoadControlAttributes(control, node);
}

int32_t YCornerLayout::RemoveControl(YControl& control)
{
    // A slot must not keep a control that left (or is being destroyed).
    for (YControl*& slot : m_Corners)
        if (slot == &control) slot = nullptr;
    return YLayout::RemoveControl(control);
}

bool YCornerLayout::IsCornerShown(int32_t index) const
{
    const YControl* c = m_Corners[size_t(index)];
    return c && c->flags.visible;
}

int32_t YCornerLayout::CornerGap() const
{
    // The style's spacing counts only around corner controls.
    bool anyCorner = false;
    for (YControl* c : m_Corners) anyCorner = anyCorner || c;
    if (!anyCorner) return std::max(0, layoutSpace);
    YStyle* style = GetControlsStyle();
    return std::max(0, (style ? style->GetMetric(kCornerSpacingMetric) : 0) + layoutSpace);
}

YCornerLayout::Sizes YCornerLayout::CornerSizes(YControl& container)
{
    Sizes s;
    const YLayoutSizes left = BandMinimum(*m_Left, container);
    const YLayoutSizes right = BandMinimum(*m_Right, container);
    const YLayoutSizes top = BandMinimum(*m_Top, container);
    const YLayoutSizes bottom = BandMinimum(*m_Bottom, container);
    s.left = left.consumedWidth;
    s.right = right.consumedWidth;
    s.top = top.consumedHeight;
    s.bottom = bottom.consumedHeight;
    s.bandHeight = std::max(left.neededHeight, right.neededHeight);
    s.bandWidth = std::max(top.neededWidth, bottom.neededWidth);
    // Each visible corner control widens its column and heightens its row.
    int32_t* const widths[kCorners] = {&s.left, &s.right, &s.left, &s.right};
    int32_t* const heights[kCorners] = {&s.top, &s.top, &s.bottom, &s.bottom};
    for (int32_t i = 0; i < kCorners; ++i)
    {
        if (!IsCornerShown(i)) continue;
        *widths[i] = std::max(*widths[i], m_Corners[size_t(i)]->minimumSize.x);
        *heights[i] = std::max(*heights[i], m_Corners[size_t(i)]->minimumSize.y);
    }
    return s;
}

YRect YCornerLayout::Arrange(YControl& container, YRect rect)
{
    const Sizes s = CornerSizes(container);
    const int32_t g = CornerGap();
    const int32_t l = rect.left + s.left, t = rect.top + s.top, r = rect.right - s.right, b = rect.bottom - s.bottom;
    const YRect cornerCells[kCorners] = {
        {rect.left, rect.top, l - 1, t - 1}, {r + 1, rect.top, rect.right, t - 1},
        {rect.left, b + 1, l - 1, rect.bottom}, {r + 1, b + 1, rect.right, rect.bottom}};
    int32_t gap[kCorners];
    for (int32_t i = 0; i < kCorners; ++i)
    {
        gap[i] = IsCornerShown(i) ? g : 0;
        if (IsCornerShown(i)) m_Corners[size_t(i)]->PlaceInRectangle(cornerCells[i]);
    }
    m_Left->Arrange(container, {rect.left, t + gap[0], l - 1, b - gap[2]});
    m_Top->Arrange(container, {l + gap[0], rect.top, r - gap[1], t - 1});
    m_Right->Arrange(container, {r + 1, t + gap[1], rect.right, b - gap[3]});
    m_Bottom->Arrange(container, {l + gap[2], b + 1, r - gap[3], rect.bottom});
    return {l + (s.left > 0 ? g : 0), t + (s.top > 0 ? g : 0), r - (s.right > 0 ? g : 0), b - (s.bottom > 0 ? g : 0)};
}

void YCornerLayout::ComputeSize(YControl& container, YLayoutSizes& sizes, YLayoutMeasure)
{
    const Sizes s = CornerSizes(container);
    const int32_t g = CornerGap();
    int32_t v[kCorners];
    for (int32_t i = 0; i < kCorners; ++i) v[i] = IsCornerShown(i) ? 1 : 0;
    const int32_t w = s.left + s.right + g * std::max(v[1] + v[3], v[0] + v[2]);
    const int32_t h = s.top + s.bottom + g * std::max(v[3] + v[2], v[0] + v[1]);
    sizes.consumedWidth += w;
    sizes.consumedHeight += h;
    sizes.neededWidth = std::max(std::max(0, sizes.neededWidth - w), s.bandWidth);
    sizes.neededHeight = std::max(std::max(0, sizes.neededHeight - h), s.bandHeight);
    sizes.trailingGapLeft = sizes.trailingGapTop = sizes.trailingGapRight = sizes.trailingGapBottom = 0;
}

int32_t YCornerLayout::GetResizeDirections()
{
    int32_t bits = 0;
    for (YStackLayout* band : {m_Left.get(), m_Top.get(), m_Right.get(), m_Bottom.get()})
        bits |= WeightedResizeDirections(band->GetControls(), true, true);
    return bits;
}
