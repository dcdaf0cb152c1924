// The corner layout ("corner"): frames the remaining rectangle with up to four corner controls
// and four side bands and returns the centre. Each child names its place with the required
// attribute "target": "corner0" to "corner3" (top-left, top-right, bottom-left, bottom-right) or
// "left", "top", "right", "bottom" (a band, a stack of controls along that side). Scroll bars
// around a scrolled area and zoomers around a graph are framed this way.
//
// Threads: GUI thread only.
#pragma once

#include "gui/controls/YLayout.h"

#include <array>
#include <cstdint>
#include <memory>

class YCornerLayout : public YLayout
{
public:
    static constexpr int32_t kCorners = 4;

    explicit YCornerLayout(YControl* owner);
    ~YCornerLayout() override;

    // Places the control by its "target" (a missing one throws the data tree's required-attribute
    // error, an unknown one "Invalid target for corner layout."; the control is then in no part).
    void LoadControlAttributes(YControl& control, YDataTreeNode& node) override;
    // A control is placed only by its target.
    void AddControlNoSpace(YControl&) override {}
    // Also empties the control's corner slot.
    int32_t RemoveControl(YControl& control) override;
    void SetControlSpan(YControl&, int32_t, bool) override {}
    YRect Arrange(YControl& container, YRect rect) override;
    void ComputeSize(YControl& container, YLayoutSizes& sizes, YLayoutMeasure measure) override;
    int32_t GetResizeDirections() override;

    // Corner 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; null when empty.
    YControl* GetCorner(int32_t index) const { return m_Corners[size_t(index)]; }
    YStackLayout& GetLeftBand() { return *m_Left; }
    YStackLayout& GetTopBand() { return *m_Top; }
    YStackLayout& GetRightBand() { return *m_Right; }
    YStackLayout& GetBottomBand() { return *m_Bottom; }

private:
    struct Sizes
    {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        int32_t bandWidth = 0, bandHeight = 0;
    };
    Sizes CornerSizes(YControl& container);
    int32_t CornerGap() const;
    bool IsCornerShown(int32_t index) const;

    std::unique_ptr<YStackLayout> m_Left, m_Right, m_Top, m_Bottom;
    std::array<YControl*, kCorners> m_Corners{};
};
