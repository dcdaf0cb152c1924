// The style interface: what a style answers for a control and its draw state (masks, bitmaps,
// fonts, colours, metrics, zoom), how it paints the few standard pieces of lists and trees, and
// its settings. Concrete styles (the textured skin style and its base) come with the skins; the
// drawers only ask through this interface. The operations that have a default answer here keep
// it unless a style replaces them.
//
// Threads: styles are built, asked and painted with on the GUI thread; the reference count is
// atomic because style sharing counts under the GUI-system lock from module threads.
#pragma once

#include "core/YColor.h"
#include "core/YString.h"
#include "graphics/YAttachmentSlots.h"
#include "graphics/YGraphicsTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>

class YAlphaMask;
class YBitmap;
class YControl;
struct YCursorImage;
struct YInputEvent;
class YDataTreeNode;
class YDrawer;
class YFont;
class YResourceLibrary;
class YStylePainter;
class YWindowsModule;

class YStyle
{
public:
    // Attachment records a style keeps for windows: the caption-button panels hang under this
    // tag ("CSBC" in memory order), owned, through a YOwnedObjectHolder.
    static constexpr int32_t kCaptionButtonsTag = 0x43425343;

    YStyle() = default;
    YStyle(const YStyle&) = delete;
    YStyle& operator=(const YStyle&) = delete;
    virtual ~YStyle();

    // ---- queries for a control (may be null) and its draw state ----
    // The style's alpha mask number index, loaded from its resources on first use.
    virtual YAlphaMask* GetMask(const YControl* control, uint8_t drawState, int32_t index) = 0;
    virtual YBitmap* GetBitmap(const YControl* control, uint8_t drawState, int32_t index) = 0;
    // Font number index; -1 means the control's own font index (0 without a control).
    virtual YFont* GetFont(const YControl* control, uint8_t drawState, int32_t index) = 0;
    // Colour number index (0 text, 1 shape, 2 red, 3 green, 4 blue, ...), alpha scaled by the state.
    virtual YColor GetColor(const YControl* control, uint8_t drawState, int32_t index) = 0;
    // A colour adjusted for the control and state. Default: unchanged.
    virtual YColor AdjustColor(YColor color, const YControl* control, uint8_t drawState);
    // Integer metric number index, unscaled (4: spacing between controls, 5: grid column spacing,
    // 10 and 11: list row height and check-box size, 16 and 150: touch tap distances).
    virtual int32_t GetMetric(int32_t index) = 0;
    // The style's resize factor; ScaleX and ScaleY multiply by it and round to nearest, and leave
    // the length unchanged when it is within 0.01 of 1.
    virtual double GetZoom() const = 0;
    int32_t ScaleX(int32_t length) const;
    int32_t ScaleY(int32_t length) const;
    // A byte per control type (the drawers' text shadow strength). Default: 255.
    virtual uint8_t GetControlTypeValue(const YControl* control);
    // Extra colours of some controls. Default: transparent black.
    virtual YColor GetControlColorA(const YControl* control);
    virtual YColor GetControlColorB(const YControl* control);
    virtual YColor GetControlColorC(const YControl* control);
    // The overlay over inactive windows. Default: transparent black.
    virtual YColor GetInactiveOverlayColor();
    // The folder where the style looks for style files: its own when set, else "YStyles" in the
    // common application-data folder (created when missing).
    virtual YString GetStylesFolder();

    // ---- sizes ----
    // The extent plus (minus) twice the control's frame along that axis.
    virtual int32_t ClientToWindowSize(const YControl* control, bool vertical, int32_t extent) = 0;
    virtual int32_t WindowToClientSize(const YControl* control, bool vertical, int32_t extent) = 0;

    // ---- control sizing (the size and placement passes ask these) ----
    // The smallest layout border the style gives a control of its type. Default: none (0, 0).
    virtual YPoint GetLayoutBorder(const YControl* control);
    // The style's own minimum size for the control. Default: 0 x 0.
    virtual YPoint GetMinimumSize(const YControl* control);
    // The size a collapsed control shows. Default: its width with no height (0 x 0).
    virtual YPoint GetCollapsedSize(const YControl* control);
    // The whole size around a client size. Default: the client size plus the frame on each side
    // (ClientToWindowSize along both axes).
    virtual YPoint GetWholeSize(const YControl* control, YPoint clientSize);
    // The frame and client rectangles of a control of the given size, in its own coordinates.
    // Default: the frame is the whole control, the client the frame minus the frame width on each
    // side (WindowToClientSize).
    virtual void GetControlRects(const YControl* control, YPoint size, YRect& frame, YRect& client);
    // Told before a control is sized or placed. Default: nothing.
    virtual void BeforeSizing(YControl* control);

    // ---- input hooks of the editor's windows ----
    // Sees every event a window dispatches before the controls do; non-zero takes it. Default: 0.
    virtual int32_t HandleInput(YControl* control, YInputEvent& event);
    // The picture of a pointer shape for a control in a draw state, or null. Default: null.
    virtual YCursorImage* GetCursorImage(int32_t shape, const YControl* control, uint8_t drawState);
    // Whether a press at a point of a window (its own coordinates) starts a move. Default: true.
    virtual bool IsDragArea(const YControl* window, YPoint point);

    // ---- standard pieces ----
    virtual YStylePainter* GetPainter(const YControl* window) = 0;
    // Check state 0, 1 or 2.
    virtual void PaintCheckBox(YStylePainter* painter, const YControl* control, YDrawer& drawer, int32_t state,
                               YRect rect) = 0;
    virtual void PaintExpandBox(YStylePainter* painter, const YControl* control, YDrawer& drawer, YRect box,
                                bool open) = 0;
    // Row flags: bit 2 enabled, bit 3 selected.
    virtual void PaintListRow(YStylePainter* painter, const YControl* control, YDrawer& drawer, YRect row,
                              uint32_t rowFlags, bool selected) = 0;
    virtual void PaintTreeLine(YStylePainter* painter, const YControl* control, YDrawer& drawer, int32_t x1,
                               int32_t y1, int32_t x2, int32_t y2) = 0;

    // ---- life and settings ----
    // A new style of the same kind. Default: throws "Service "Clone style" is not implemented.".
    virtual std::unique_ptr<YStyle> Clone();
    // Prepares the style for a module: reads its definition, builds its resources.
    virtual void Initialize(YWindowsModule* module) = 0;
    // The style's definition package, owned from then on.
    virtual void SetResources(std::unique_ptr<YResourceLibrary> resources) = 0;
    virtual void LoadSettings(const YDataTreeNode& settings) = 0;
    virtual void StoreSettings(YDataTreeNode& settings) = 0;
    virtual bool MatchesSettings(const YDataTreeNode& settings) = 0;

    void SetStylesFolder(const YString& folder) { m_StylesFolder = folder; }
    YWindowsModule* GetModule() const { return m_Module; }
    // Any thread: sharing counts.
    int32_t AddReference() { return ++m_ReferenceCount; }
    int32_t ReleaseReference() { return --m_ReferenceCount; }
    int32_t GetReferenceCount() const { return m_ReferenceCount; }

protected:
    YWindowsModule* m_Module = nullptr;  // the module the style was prepared for

private:
    std::atomic<int32_t> m_ReferenceCount{0};
    YString m_StylesFolder;
};

// Eight attachment slots a style keeps per window (the style base keeps sixteen such records).
class YStyleAttachments : public YAttachedObject
{
public:
    YAttachmentSlotsT<8> m_Slots;
};

// The style a drawer answers its queries from: a control (may be null), its draw state and the
// style (may be null: masks, bitmaps and fonts are then null, colours transparent, metrics 0 and
// lengths unscaled). The software drawer and the styled offset drawer share it.
struct YStyleContext
{
    const YControl* control = nullptr;
    uint8_t drawState = 0;
    YStyle* style = nullptr;

    YAlphaMask* GetMask(int32_t index) const;
    YBitmap* GetBitmap(int32_t index) const;
    YFont* GetFont(int32_t index) const;
    YColor GetColor(int32_t index) const;
    YColor AdjustColor(YColor color) const;
    int32_t GetMetric(int32_t index) const;
    int32_t ScaleX(int32_t length) const;
    int32_t ScaleY(int32_t length) const;
};
