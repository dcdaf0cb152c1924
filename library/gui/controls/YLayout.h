// Layouts: a container places its children through an ordered list of layouts. Arrangement hands
// the container's client rectangle to the first layout, which places its controls in part of it
// and returns the rest for the next; the size pass lets each layout in the same order add what it
// needs to one YLayoutSizes record. A layout does not own its controls; each control names the
// layout that places it, and the container owns its layouts.
//
// Threads: GUI thread only.
#pragma once

#include "graphics/YGraphicsTypes.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

class YControl;
class YDataTreeNode;
class YStyle;

// The shared record of the size pass (all zero when a container starts).
// Sizes from a description may be anything in the int32 range: the size passes form their sums
// in 64 bits and hold them at the int32 limits instead of wrapping round.
inline int32_t YLayoutSizeAdd(int64_t a, int64_t b, int64_t c = 0)
{
    const int64_t sum = a + b + c;
    return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

struct YLayoutSizes
{
    int32_t consumedWidth = 0;
    int32_t consumedHeight = 0;
    int32_t neededWidth = 0;
    int32_t neededHeight = 0;
    int32_t trailingGapLeft = 0;
    int32_t trailingGapTop = 0;
    int32_t trailingGapRight = 0;
    int32_t trailingGapBottom = 0;
};

// How a layout measures one control; both add twice the effective border.
enum class YLayoutMeasure
{
    kMinimum,    // the size pass
    kPlacement,  // arrangement
};
int32_t MeasureWidth(const YControl& control, YLayoutMeasure measure);
// Reads an integer attribute of a description node into field when the node has it.
void ReadIntAttribute(YDataTreeNode& node, const char* name, int32_t& field);
int32_t MeasureHeight(const YControl& control, YLayoutMeasure measure);

class YLayout
{
public:
    // A layout registered at the end of owner's layouts (owner owns it); null owner: unregistered
    // (a layout inside another layout, owned by that one).
    explicit YLayout(YControl* owner);
    // Removes every control left (through the base's removal: a destructor cannot reach the
    // derived one); never throws. Owners call ReleaseControls first.
    virtual ~YLayout();
    // Removes the controls one by one, always the first, through RemoveControl, so that a derived
    // layout sees every removal. The owning control calls it before it deletes the layout.
    void ReleaseControls();
    YLayout(const YLayout&) = delete;
    YLayout& operator=(const YLayout&) = delete;

    // Reads "layoutspace", "deflayoutborderx", "deflayoutbordery" when present.
    virtual void LoadAttributes(YDataTreeNode& node);
    // Per-control attributes of a child element. Base: nothing.
    virtual void LoadControlAttributes(YControl& control, YDataTreeNode& node);
    // Marks the control managed, gives it the default borders and appends it.
    virtual void AddControl(YControl& control);
    // Removes the control when listed; clears its managed mark and layout link either way.
    virtual int32_t RemoveControl(YControl& control);
    // AddControl, then the control's space is 0.
    virtual void AddControlNoSpace(YControl& control);
    virtual void DetachControl(YControl& control) { RemoveControl(control); }
    // Moves a listed control to index (clamped to the list); the others keep their order.
    void MoveControl(YControl& control, int32_t index);
    // Grid only: the control spans that many columns; with advance the cursor skips them.
    virtual void SetControlSpan(YControl& control, int32_t span, bool advance);
    // Places the controls in part of rect; returns what is left. Base: rect unchanged.
    virtual YRect Arrange(YControl& container, YRect rect);
    virtual void ComputeSize(YControl& container, YLayoutSizes& sizes, YLayoutMeasure measure);
    virtual void ComputeMinimumSize(YControl& container, YLayoutSizes& sizes);
    void ComputePlacementSize(YControl& container, YLayoutSizes& sizes);
    // Resize-direction bits (1 horizontal, 2 vertical). Base: 0.
    virtual int32_t GetResizeDirections();

    // Shows the given control of the list and hides the others (null: hides all).
    void ShowOnly(YControl* control, bool relayout);

    const std::vector<YControl*>& GetControls() const { return m_Controls; }
    int32_t layoutSpace = 0;
    int32_t defaultBorderX = -1;
    int32_t defaultBorderY = -1;

protected:
    // max(0, style spacing + layoutSpace) from the first control's style; 0 for an empty list.
    int32_t GetGap() const;
    YStyle* GetControlsStyle() const;

    std::vector<YControl*> m_Controls;
};

// The outer size of a plastic control along one axis for a given outer extent along the other.
int32_t PlasticExtent(YControl& control, bool fromHeight, int32_t outerGiven);
// The resize directions that weighted visible controls lend their layout: bit 1 from a control
// with a horizontal weight whose own directions have it (when horizontal), bit 2 likewise.
int32_t WeightedResizeDirections(const std::vector<YControl*>& controls, bool horizontal, bool vertical);

// A strip on one side of the remaining rectangle (left 0, right 1, top 2, bottom 3).
class YSideLayout : public YLayout
{
public:
    static constexpr int32_t kLeft = 0;
    static constexpr int32_t kRight = 1;
    static constexpr int32_t kTop = 2;
    static constexpr int32_t kBottom = 3;
    YSideLayout(YControl* owner, int32_t side) : YLayout(owner), m_Side(side) {}

    void LoadControlAttributes(YControl& control, YDataTreeNode& node) override;
    YRect Arrange(YControl& container, YRect rect) override;
    void ComputeSize(YControl& container, YLayoutSizes& sizes, YLayoutMeasure measure) override;
    void ComputeMinimumSize(YControl& container, YLayoutSizes& sizes) override;
    int32_t GetResizeDirections() override;

    bool reverse = false;

private:
    void DerivePlasticMinimum(YControl& container, const YRect* rect);
    int32_t m_Side;
};

// The whole remaining rectangle as one column (vertical) or row; leaves nothing.
class YStackLayout : public YLayout
{
public:
    YStackLayout(YControl* owner, bool vertical) : YLayout(owner), m_Vertical(vertical) {}

    void LoadControlAttributes(YControl& control, YDataTreeNode& node) override;
    YRect Arrange(YControl& container, YRect rect) override;
    void ComputeSize(YControl& container, YLayoutSizes& sizes, YLayoutMeasure measure) override;
    int32_t GetResizeDirections() override;

    bool reverse = false;
    // When no control is visible and expanded, the other orientation is used.
    bool flipWhenCollapsed = false;

private:
    bool IsVertical() const;
    bool m_Vertical;
};

// Controls on top of each other: only the first visible one is placed, over the whole rectangle.
class YOverlayLayout : public YLayout
{
public:
    YOverlayLayout(YControl* owner, bool includeHidden) : YLayout(owner), m_IncludeHidden(includeHidden) {}
    YRect Arrange(YControl& container, YRect rect) override;
    void ComputeSize(YControl& container, YLayoutSizes& sizes, YLayoutMeasure measure) override;
    int32_t GetResizeDirections() override;

private:
    bool m_IncludeHidden;
};

// Fixed margins taken from the remaining rectangle ("x1", "y1", "x2", "y2"); places no controls.
class YOccupyBorderLayout : public YLayout
{
public:
    YOccupyBorderLayout(YControl* owner, int32_t x1 = 0, int32_t y1 = 0, int32_t x2 = 0, int32_t y2 = 0)
        : YLayout(owner), m_Left(x1), m_Top(y1), m_Right(x2), m_Bottom(y2)
    {
    }
    void LoadAttributes(YDataTreeNode& node) override;
    void AddControlNoSpace(YControl&) override {}
    YRect Arrange(YControl& container, YRect rect) override;
    void ComputeSize(YControl& container, YLayoutSizes& sizes, YLayoutMeasure measure) override;

private:
    int32_t m_Left, m_Top, m_Right, m_Bottom;
};
