// A small fixed style for drawer and control tests: every query answers from plain tables the
// test fills, and the last control and draw state asked are kept, so a test sees what a drawer
// forwarded. Painting and settings do nothing. Concrete styles come with the skins; this one only
// stands in for them.
//
//     TestStyle style;
//     style.colors[1] = YColor(10, 20, 30);
//     YDrawerToYBitmap drawer(&bitmap, {control, drawState, &style});
//     drawer.GetColor(1);   // YColor(10, 20, 30); style.lastDrawState == drawState
#pragma once

#include "graphics/YStyle.h"

#include <map>
#include <memory>

class TestStyle : public YStyle
{
public:
    std::map<int32_t, YAlphaMask*> masks;
    std::map<int32_t, YBitmap*> bitmaps;
    std::map<int32_t, YFont*> fonts;
    std::map<int32_t, YColor> colors;
    double zoom = 1.0;
    int32_t frame = 2;  // the control frame of the size conversions
    const YControl* lastControl = nullptr;
    uint8_t lastDrawState = 0;

    YAlphaMask* GetMask(const YControl* control, uint8_t drawState, int32_t index) override
    {
        return Find(masks, control, drawState, index, static_cast<YAlphaMask*>(nullptr));
    }
    YBitmap* GetBitmap(const YControl* control, uint8_t drawState, int32_t index) override
    {
        return Find(bitmaps, control, drawState, index, static_cast<YBitmap*>(nullptr));
    }
    YFont* GetFont(const YControl* control, uint8_t drawState, int32_t index) override
    {
        return Find(fonts, control, drawState, index, static_cast<YFont*>(nullptr));
    }
    YColor GetColor(const YControl* control, uint8_t drawState, int32_t index) override
    {
        return Find(colors, control, drawState, index, YColor());
    }
    // Metric n is 10 * n, so a forwarded index is visible in the answer.
    int32_t GetMetric(int32_t index) override { return 10 * index; }
    double GetZoom() const override { return zoom; }
    int32_t ClientToWindowSize(const YControl*, bool, int32_t extent) override { return extent + 2 * frame; }
    int32_t WindowToClientSize(const YControl*, bool, int32_t extent) override { return extent - 2 * frame; }
    YStylePainter* GetPainter(const YControl*) override { return nullptr; }
    void PaintCheckBox(YStylePainter*, const YControl*, YDrawer&, int32_t, YRect) override {}
    void PaintExpandBox(YStylePainter*, const YControl*, YDrawer&, YRect, bool) override {}
    void PaintListRow(YStylePainter*, const YControl*, YDrawer&, YRect, uint32_t, bool) override {}
    void PaintTreeLine(YStylePainter*, const YControl*, YDrawer&, int32_t, int32_t, int32_t, int32_t) override {}
    void Initialize(YWindowsModule* module) override { m_Module = module; }
    void SetResources(std::unique_ptr<YResourceLibrary>) override {}
    void LoadSettings(const YDataTreeNode&) override {}
    void StoreSettings(YDataTreeNode&) override {}
    bool MatchesSettings(const YDataTreeNode&) override { return false; }

private:
    template <class Map, class T>
    T Find(const Map& map, const YControl* control, uint8_t drawState, int32_t index, T none)
    {
        lastControl = control;
        lastDrawState = drawState;
        const auto it = map.find(index);
        return it == map.end() ? none : it->second;
    }
};
