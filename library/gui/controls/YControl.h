// The base of every control and window of the editor. A window is a control that is its own
// window (made under a desktop object); every other control has one parent, which owns it, and
// belongs to its parent's window. Geometry is kept in style units; the size pass computes every
// control's minimum size bottom-up, placement turns sizes into positions and rectangles top-down,
// layout by layout (YLayout).
//
// Children are made with new (or Create) under their parent, which owns and deletes them:
//     YControl* window = YControl::Create<YControl>(&desktop, YString("Main"));
//     YControl* child = YControl::Create<YControl>(window, YString("Knob"));
//
// Threads: everything here runs on the GUI thread; only layoutGuard is atomic, because the window
// system may deliver a size notification from inside the native resize call.
#pragma once

#include "core/YColor.h"
#include "core/YEvent.h"
#include "core/YString.h"
#include "graphics/YGraphicsTypes.h"
#include "gui/controls/YInputEvent.h"
#include "gui/controls/YKeyEvent.h"
#include "gui/controls/YPaintSurface.h"
#include "gui/controls/YTaggedSlots.h"
#include "platform/win32/Win32Handles.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class YBitmap;
struct YCursorImage;
class YDataTreeNode;
struct YDocumentationContext;
class YDrawer;
class YFont;
class YImageRef;
class YInformationBox;
class YLayout;
class YPaintSurface;
class YCriticalSection;
class YStyle;
class YWin32WindowSystem;
struct YGUIContext;
struct YLayoutSizes;

// A control's collapse state as SetCollapsed takes it: either a pointer at another control's
// effective byte (share it), or a self-contained value; explicit marks a value that was set on
// purpose rather than a return to the control's own byte.
struct YCollapseState
{
    uint8_t value = 0;
    uint8_t* shared = nullptr;
    bool explicitValue = true;
};

class YControl : public YEventListener
{
public:
    static constexpr int32_t kUnlimited = std::numeric_limits<int32_t>::max();
    // Placement codes: bits 0-1 horizontal (0 centre, 1 left, 2 right), bits 2-3 vertical
    // (0 centre, 4 top, 8 bottom), 16 fill.
    static constexpr uint8_t kPlaceLeft = 1;
    static constexpr uint8_t kPlaceRight = 2;
    static constexpr uint8_t kPlaceTop = 4;
    static constexpr uint8_t kPlaceBottom = 8;
    static constexpr uint8_t kPlaceFill = 16;
    // Resize-direction bits.
    static constexpr int32_t kResizeX = 1;
    static constexpr int32_t kResizeY = 2;
    // Control types the window code tests.
    static constexpr int32_t kTypeWindow = 2;
    static constexpr int32_t kTypeControl = 4;
    // Bits of optionFlags.
    static constexpr uint8_t kOptionRestoreMaximized = 0x02;
    static constexpr uint8_t kOptionShowHelp = 0x08;
    static constexpr uint8_t kOptionCollapsing = 0x10;
    static constexpr uint8_t kDefaultOptions = 0x1F;
    // Modal results.
    static constexpr int32_t kModalAccepted = 1;
    static constexpr int32_t kModalCancelled = 2;

    // A control under parent (a desktop object makes it a window). Parent may be null only for a
    // desktop or root object, which then takes the context given.
    YControl(YControl* parent, const YString& name, YGUIContext* context = nullptr);
    ~YControl() override;
    YControl(const YControl&) = delete;
    YControl& operator=(const YControl&) = delete;

    template <class T, class... Args>
    static T* Create(YControl* parent, Args&&... args)
    {
        return new T(parent, std::forward<Args>(args)...);
    }

    // Every field back to its default (name "IDNotDefined", geometry 0, flags as documented).
    void Clear();

    // ---- flags ----
    struct Flags
    {
        bool isDesktop = false;
        bool enabled = true;
        bool showable = true;
        bool visible = true;
        bool placed = false;
        bool windowRealised = false;
        bool layingOut = false;
        bool hasNativeWindow = false;
        bool tabStop = true;
        bool collapsable = false;
        bool collapseKeepsWindowSize = false;
        bool expandGrewWidth = false;
        bool expandGrewHeight = false;
        bool managed = false;
        bool keepAspectX = false;
        bool keepAspectY = false;
        bool rectanglesValid = false;
        bool autoMinWidth = true;
        bool autoMinHeight = true;
        bool ratioFromMinimum = false;
        bool minimumFixed = false;
        bool sizesComputed = false;
        bool ignoreResizeDirections = false;
        bool widthIsMinimum = false;
        bool heightIsMinimum = false;
        bool applyComputedSize = true;
        bool freeChildrenExtend = true;
        bool useLayouts = true;
        bool managedIgnoresScroll = false;
        bool overlayControl = false;
        bool plastic = false;
        bool plasticAdaptSize = false;
        bool lendsMinimum = false;
        bool resizableX = true;
        bool resizableY = true;
        bool cacheResizeDirections = true;
        bool moveToScreenCenter = true;
        bool closeOnEscape = true;
        bool useParentHelp = false;
        bool acceptFiles = false;
        bool autoSaveState = true;
        bool saveWindowPos = true;
        bool saveWindowSize = true;
        bool enableSaveState = true;
        bool saveSubControlState = true;
        bool stateLoaded = false;
        bool positionRestored = false;
        // Input and window flags the base resets or reads (their meaning comes with input
        // dispatch and the window operations).
        bool passesInput = true;
        bool cancelOnDeactivate = false;
        bool modalRunning = false;
        bool asyncModal = false;
        bool shownWithOwner = false;
        // Pointer, press and activation state of input dispatch.
        bool hovered = false;
        bool dragging = false;
        bool partOfParent = false;
        bool repaintOnPress = false;
        bool pressable = false;
        bool windowActive = false;
        // Help: (windows) F1, Ctrl+F1 and Ctrl+H show the help of the control under the
        // pointer; the control's help lists its parts' help; its own help is listed in its
        // parent's; its parts are listed in the parent's list in its place.
        bool helpKeyEnabled = true;
        bool collectsHelp = true;
        bool helpInParent = true;
        bool mergeChildHelp = false;
        // Documentation pages: the control gets a section of its own when its parent is
        // documented (else only its press hook runs); its sub-controls and caption buttons are
        // documented; it gets a main section with a large picture though it is no container;
        // it is the plug-in's main editor control (its title is the product name).
        bool documented = true;
        bool documentSubControls = true;
        bool helpRoot = false;
        bool mainEditorControl = false;
        // Windows: moving and resizing by dragging.
        bool movableByDrag = true;
        bool styleDragArea = true;
        bool embedded = false;
        bool moving = false;
        // Windows: activation and closing.
        bool noActivate = false;
        bool activateOnHover = false;
        bool childOfOwner = false;
        bool saveOnlyWhenAccepted = false;
        bool askBeforeClose = false;
    };
    Flags flags;

    // ---- tree ----
    YControl* GetParent() const { return m_Parent; }
    YControl* GetWindow() const { return m_Window; }
    bool IsWindow() const { return m_Window == this; }
    const std::vector<std::unique_ptr<YControl>>& GetSubControls() const { return m_SubControls; }
    const YString& GetName() const { return m_Name; }
    YGUIContext* GetContext() const { return m_Context; }
    // The context's window system (null: none), the control's window (itself for a window), and
    // whether this window has a native window of a window system.
    YWin32WindowSystem* GetWindowSystem() const;
    YControl* GetWindowOrSelf() const { return m_Window ? m_Window : const_cast<YControl*>(this); }
    bool HasSystemWindow() const { return flags.hasNativeWindow && GetWindowSystem(); }
    // Moves the control under another parent (null: it becomes its own window).
    void SetParent(YControl* newParent);
    // Number of sub-controls, recursively.
    int32_t CountDescendants() const;
    // The control and every ancestor are visible.
    bool IsShownInWindow() const;
    // The first window-kind control type among the ancestors (not the control itself); 2 when none.
    int32_t GetWindowKind() const;
    // Makes child the client control, which fills what the layouts leave.
    void SetClientControl(YControl* child);
    YControl* GetClientControl() const { return m_ClientControl; }
    // Links the window and all its descendants, depth-first in creation order, into the tab
    // ring, closed back to the window.
    void BuildTabRing();
    YControl* GetTabNext() const { return m_TabNext; }
    YControl* GetTabPrevious() const { return m_TabPrevious; }
    // Sorts the children stably by their sort key (ascending).
    void SortSubControls();
    int8_t sortKey = 0;
    // Deletes the layouts and every child (each told first through BeforeDestroy); unless
    // keepPlacement the control's rectangles count as invalid. Returns whether the window's
    // focus was among the deleted; the window's focus is cleared either way.
    bool DestroyChildren(bool keepPlacement);
    // A label shown, hidden, enabled and disabled together with this control (not owned).
    void SetLinkedLabel(YControl* label) { m_LinkedLabel = label; }
    YControl* GetLinkedLabel() const { return m_LinkedLabel; }

    // ---- description ----
    // Reads the control attributes of a description node, then creates the node's child
    // elements through the element registry (children without a creator are skipped).
    virtual void LoadAttributes(YDataTreeNode& node);

    // ---- layouts ----
    // Called by the YLayout constructor: the container owns its layouts from then on.
    void AdoptLayout(std::unique_ptr<YLayout> layout);
    const std::vector<std::unique_ptr<YLayout>>& GetLayouts() const { return m_Layouts; }
    YLayout* GetOwnerLayout() const { return m_OwnerLayout; }
    void SetOwnerLayout(YLayout* layout) { m_OwnerLayout = layout; }

    // ---- style, colour ----
    // The window's style, or the context's default style; may be null.
    YStyle* GetStyle() const;
    // Sets the window's style and re-sizes it; nothing when the window already uses it.
    void SetStyle(YStyle* style);
    // The style is about to change: the window forgets its input chains, its placements with
    // the style, and the sizes it derived from the style; the next layout recomputes them.
    void StyleChanged();
    // Drops the control's placement with the style (the window's surface is told), and that of
    // every child; nothing while the rectangles are not valid.
    virtual void ReleaseStyle();
    // Clears the size of this control and of every descendant that is managed and takes its
    // computed size.
    void ClearManagedSizes();
    // The style changed: a laid-out window is laid out again whole, a visible control
    // invalidated and re-placed, anything else only re-sized.
    void RefreshStyle();
    uint32_t GetColorizeColour() const;
    // The style's font for fontIndex, and its colour number n, in the control's draw state.
    YFont* GetFont() const;
    YColor GetStyleColor(int32_t n) const;
    void SetFont(int32_t index) { fontIndex = index; }
    // The font index a style answers for a drawer's request: -1 stands for the control's own
    // index (0 without a control).
    static int32_t ResolveFontIndex(const YControl* control, int32_t index)
    {
        return index != -1 ? index : control ? control->fontIndex : 0;
    }
    // The control's draw-state bits: 1 enabled (the rest come with painting and input).
    virtual uint8_t GetDrawState() const;
    uint32_t colorizeColour = 0x808080;
    int32_t controlType = kTypeControl;
    uint8_t placement = kPlaceLeft;
    int32_t fontIndex = 0;
    uint8_t optionFlags = kDefaultOptions;
    YString help;

    // ---- caption ----
    // Stores text and type and re-lays out; nothing when the type is unchanged and the text
    // equal ignoring case and accents. A window with a native window gets the new title.
    void SetCaption(const YString& text, int32_t type);
    YString GetCaption() const { return m_Caption; }
    int32_t GetCaptionType() const { return m_CaptionType; }
    void SetCaptionType(int32_t type);
    // A new handle on the caption item when the control keeps one, otherwise a new item showing
    // the caption text on one line, centred vertically.
    YImageRef GetCaptionImage() const;
    // The caption item shown instead of the plain caption text; SetCaption drops it.
    void SetCaptionItem(const YImageRef& item);

    // ---- help (help texts are rich-text markup) ----
    // Replaces the help text; a non-empty one also stops using the parent's help and turns the
    // show-help option on.
    void SetHelp(const YString& text);
    // Fills a help node: the base sets the attribute "info" to the help text when there is one.
    virtual void GetHelp(YDataTreeNode& node);
    // Whether the control's GetHelp adds content of its own (false here).
    virtual bool HasOwnHelp() const { return false; }
    // The entries of the help of the control's parts ("<p><s/><left>" and the entry's text,
    // each); empty when the control does not collect its parts' help.
    YString BuildPartsHelp();
    // The whole help document of a control as markup: the help tag sets, the help text of the
    // control or of the ancestor whose help it uses, its parts' entries and, with entries, the
    // hint to point at one of them. Empty when there is nothing to show.
    static YString BuildHelpDocument(YControl* control);
    // Shows the control's help document in the context's information box, owned by the
    // control's window and titled "Help"; nothing without a document, a box or a control.
    static void ShowControlHelp(YGUIContext* context, YControl* control);
    // Shows target's help through the GUI context of this control's top window.
    void ShowHelpFrom(YControl* target);

    // ---- states ----
    // False (and nothing done) when unchanged, or when showing a control that is not showable.
    bool SetVisible(bool on);
    bool IsVisible() const { return flags.visible; }
    // Nothing when unchanged; the linked label follows; disabling the control that holds the
    // window's focus moves the focus on along the tab ring.
    void Enable(bool on);
    bool IsEnabled() const { return flags.enabled; }
    // collapsable and the collapsing option are both on.
    bool IsCollapseEnabled() const { return flags.collapsable && (optionFlags & kOptionCollapsing); }

    // ---- focus (the window keeps it) ----
    bool HasFocus() const { return m_Window->m_FocusControl == this; }
    YControl* GetFocusControl() const { return m_Window->m_FocusControl; }
    // Gives the window's focus to this control (null on the window: no focus).
    void SetFocus();
    // Visible in its window, enabled and a tab stop.
    bool CanFocus() const;
    // See YCollapseState. Shared bytes are linked into a ring of controls that follow each
    // other's changes.
    void SetCollapsed(const YCollapseState& state);
    bool IsCollapsed() const { return *m_CollapseByte != 0; }
    // The effective collapse byte, for another control to share.
    uint8_t* GetCollapseByte() const { return m_CollapseByte; }
    // Makes other follow this control's collapse changes.
    void LinkCollapseRing(YControl* other);
    // Fixed size: no size detection any more, this size is the minimum.
    void SetFixedSize(YPoint size);

    // ---- geometry (style units) ----
    YPoint position;
    YPoint size;
    YPoint minimumSize;
    YPoint maximumSize{kUnlimited, kUnlimited};
    YPoint minimumClientSize;
    YPoint collapsedSize;
    YPoint scrollOffset;
    YPoint absolutePosition;
    YRect frameRect, clientRect, fullClientRect, visibleRect;
    float plasticAspect = 1.0f;
    int32_t space = 0;
    // The cells a control spans in a grid layout (the grid keeps them within 1..32767).
    int32_t spanColumns = 1;
    int32_t spanRows = 1;
    YPoint cellRatio{100, 100};
    YPoint layoutBorder;
    YPoint effectiveBorder;
    std::atomic<int32_t> layoutGuard{0};

    // The size shown: while collapsed, the collapsed height and at least the collapsed width.
    YPoint GetDisplayedSize() const;

    // ---- virtual operations ----
    virtual void ComputeLayoutBorders();
    virtual void AdjustMinimumSize(YPoint& minimum);
    virtual YPoint GetContentSize();
    virtual int32_t GetResizeDirections();
    // The other dimension of a plastic control for a given one (fromHeight: height given).
    virtual int32_t ComputePlasticSize(bool fromHeight, int32_t extent);
    virtual void UpdateRectangles();
    virtual void OnWindowResized(YPoint newSize);
    virtual void Invalidate();
    virtual void OnCollapsedChanged();
    virtual YPoint ConstrainWindowSize(YPoint size) { return size; }
    // Called on each child before its parent destroys it.
    virtual void BeforeDestroy();
    // Expands, enables, lets input pass, stops saving state and ending on deactivation; then
    // the same on every child.
    virtual void ResetState();
    // The documentation hook, run while the documentation mode is on: a button fires its click
    // with the documentation context as the event's data, so that the window it opens documents
    // itself. Nothing here.
    virtual void Press(YDocumentationContext* context);
    // Whether a drag of text from source may be dropped at position: the parent is asked;
    // refused without a parent.
    virtual bool DragOver(YControl* source, const YString& text, YPoint position);
    virtual bool AcceptDrop(YControl* source, const YString& text, YPoint position);
    // Asks the window's style (or the context's default style) first; non-zero takes the event.
    int32_t AskStyleInputHook(YInputEvent& event);
    // The control's step value (24 after a reset; zooming controls scale it).
    virtual int32_t GetWindowMetric() const { return windowMetric; }
    // Hides the window (through the window system when it has a native window).
    virtual void HideWindow();
    // Fires the close event.
    virtual void OnClose();

    // ---- windows ----
    // Closes the owned windows, then hides this one when visible, activates its owner, ends the
    // message loop when this was the last visible window (and the context asks for it), and
    // calls OnClose.
    void Close();
    // Owned windows first; a window in a modal loop ends it with the cancel result instead.
    void CloseTree();
    // Takes the window out of the module's window list and its owner's owned windows and has
    // the window system destroy its native window.
    void Unregister();
    bool IsNativeWindowVisible() const;
    // Renders the window into bitmap under the busy pointer.
    void GetScreenShot(YBitmap& bitmap);
    void SetOwnerWindow(YControl* owner);
    YControl* GetOwnerWindow() const { return m_OwnerWindow; }
    const std::vector<YControl*>& GetOwnedWindows() const { return m_OwnedWindows; }
    int32_t modalResult = 0;
    int8_t windowMetric = 24;

    // ---- events ----
    // Fired after a change of the control's content or state (collapse changes of containers).
    YEventOfValue changeEvent;
    YKeyEvent keyShortcuts;
    YEventOfValue closeEvent;
    // The queue control events are delivered through (see YGUIContext::eventQueue).
    YEventQueue* GetEventQueue() const;

    // ---- size and placement passes ----
    void ComputeSizes();
    void SetSize(YPoint newSize);
    void RecomputeSize(bool keepLarger);
    void RequestResize();
    void Relayout();
    void UpdatePlacement();
    void PlaceInRectangle(const YRect& cell);
    void RelayoutWindow();
    void PushWindowRect();

    // Counts Invalidate calls (the paint pass that consumes them comes with painting).
    int32_t invalidations = 0;

    // ---- records other subsystems hang on the control (the window system's native window) ----
    YTaggedSlots<16> extensionSlots;

    // ---- painting and invalidation ----
    // Controls never paint on demand: they mark rectangles dirty, the window collects what it
    // must hand to the window system, and a paint walks the tree painting each control within
    // its dirty part through the window's surface. Dirty state may be marked from any thread:
    // every dirty and pending field below is guarded by the window lock (GetWindowLock).
    static YCriticalSection& GetWindowLock();
    // Marks rect (own coordinates, inclusive) for repainting. Any thread; never waits for a
    // paint and allocates nothing.
    void InvalidateRect(const YRect& rect);
    // Merges rect into the dirty areas through the window's surface; false when empty, when the
    // window repaints whole, or when it added nothing.
    bool MarkDirty(const YRect& rect);
    void MarkAllDirty();
    // Hands the window's pending rectangle (or the whole window) to the window system.
    void FlushInvalidRect();
    // Flushes and has the window system paint the window at once.
    void UpdateWindow();
    // Lets the style paint the background; true when the content is to be painted over it.
    virtual bool PaintBackground(YDrawer& drawer);
    // Draws the control in its own coordinates (0, 0 at its top-left corner); nothing here.
    virtual void Paint(YDrawer& drawer);
    // Entry of the window system when the window must paint. Never throws.
    void PerformPaintDispatch();
    // Marks every control of the window for painting.
    void InvalidateAll();
    // Own coordinates, inclusive; empty is {0, 0, -1, -1}.
    YRect dirtyRect{0, 0, -1, -1};
    uint8_t dirty = 0;
    YRect paintRect{0, 0, -1, -1};
    uint8_t paintPending = 0;
    bool paintedNow = false;
    bool paintedBefore = false;
    // Windows: what must still reach the window system (window pixels, exclusive right and
    // bottom), whether the window repaints whole at every paint, and its surface.
    YRect pendingInvalid{0, 0, -1, -1};
    uint8_t invalidPending = 0;
    bool fullRepaint = false;
    std::unique_ptr<YPaintSurface> surface;
    YPoint pendingWindowSize;
    bool windowSizePending = false;

    // ---- input (the window procedure hands events to the window control) ----
    // Mouse events go down the capture chain or to the deepest input-taking child under the
    // pointer, and come back up to each control on the way; key events follow the focus path.
    // A press captures the chain down to the pressed control, so the release reaches it; a
    // click is queued only when that release lands inside it. Returns non-zero when handled.
    int32_t DispatchEvent(YInputEvent& event);
    // Delivers to this control alone (bookkeeping, OnInputEvent, bookkeeping); with forward an
    // unhandled event goes on to the window's dispatch.
    int32_t SendEvent(YInputEvent& event, bool forward);
    // The first sub-control that is visible, not mouse-transparent and whose visible rectangle
    // at its place holds the point (window coordinates); with inputOnly it must also be
    // effectively enabled and take input.
    YControl* FindChildAt(YPoint point, bool inputOnly);
    // The deepest such control from here down (this control when none).
    YControl* FindControlAt(YPoint point, bool inputOnly = false);
    bool IsEffectivelyEnabled() const;
    // Positive displayed size, and the control and its ancestors visible.
    bool IsShownWithSize() const;
    // Focuses the next (previous) control of the tab ring that can take the focus.
    void FocusNext();
    void FocusPrevious();
    // The window's capture chain leads down to this control; the window captures the mouse.
    void SetCapturePath();
    YControl* GetCaptureChild() const { return m_CaptureChain; }
    // One control's handling of an event; 0: not handled. Here: Tab moves the focus.
    virtual int32_t OnInputEvent(YInputEvent& event);
    // A hook of the window (drags, moves) that sees every event first; 0 lets it pass.
    virtual int32_t HandleWindowEvent(YControl* child, YInputEvent& event);
    // Sees a copy of every mouse event that reaches the control; a handler that sets the copy's
    // type to YInputEvent::kStopped consumes it.
    YEventT<YInputEventArgs> inputEvent;
    // Queued on the GUI event queue, never run inside dispatch.
    YEventT<YClickArgs> leftClickSignal, rightClickSignal, middleClickSignal;
    YEventT<YClickArgs> leftDoubleClickSignal, rightDoubleClickSignal, middleDoubleClickSignal;
    // Input flags.
    bool acceptsInput = true;
    bool mouseTransparent = false;
    bool followsParent = false;
    bool noCaptureOnPress = false;
    bool leftPressed = false;
    bool middlePressed = false;
    bool rightPressed = false;
    // The event arrives from the window system (or a host adapter) for this window.
    int32_t ProcessWindowEvent(YInputEvent& event) { return DispatchEvent(event); }
    // Dispatches an event of this control at another window: pointer positions are converted
    // through the screen.
    int32_t DispatchEventFrom(YControl* target, YInputEvent& event);
    // The first later sibling that passes FindChildAt's test at the point.
    YControl* FindNextSiblingAt(YPoint point, bool inputOnly);
    // A window's answer to a left press nobody took: starts a resize or a move.
    virtual int32_t OnWindowMouseDown(YInputEvent& event);
    // The pointer shape at a point (relative to the control), -1 for no opinion; may hand out
    // its own image. Windows answer the resize shapes of their edges.
    virtual int32_t GetCursor(YPoint point, YCursorImage*& image);
    // Sets the pointer for a point relative to the control (drags, the forced shape, the
    // controls' shapes; an inactive window shows the arrow).
    void SetCursorForPoint(YPoint point);
    // Sets the pointer for where it is now in the window.
    void UpdateCursor();
    // The hover chain follows the pointer: child is the control under it (null: found here).
    void UpdateHover(YPoint point, YControl* child);
    void UpdateHover(YPoint point) { UpdateHover(point, FindChildAt(point, true)); }
    void MouseEnter();
    virtual void MouseLeave();
    // The window system lost the mouse capture.
    virtual void OnCaptureLost();
    // Leaves the hover chain and forgets the focus.
    void ResetInputState();
    // Leaves the hover chain only.
    void ResetHoverState();
    YControl* GetHoverChild() const { return m_HoverChild; }
    // The pointer's button and modifier byte (0 without a native window) and its position in the
    // window, on the screen and relative to the control.
    uint8_t GetMouseButtons() const;
    YPoint GetWindowCursorPos() const;
    YPoint GetCursorScreenPos() const;
    YPoint GetCursorPosInControl() const;
    // Moves the pointer to a point relative to the control; the fallback comes back when that is
    // forbidden or not possible.
    YPoint SetCursorPosition(YPoint point, YPoint fallback, bool forbid);
    // Windows: the controls whose default action takes the presses and keys nobody took.
    std::vector<YControl*> defaultButtons;
    // Queued when a pressable control is pressed.
    YEventT<YClickArgs> pressSignal;

    // ---- windows: realising, showing, modal loops, pop-ups ----
    // Turns the control into a hidden window with a native window. Size in style units.
    void InitWindow(YControl* owner, const YString& caption, bool applicationWindow, YPoint at, YPoint styleSize,
                    bool noActivateWindow);
    // The editor's main window: false when it already has a native window.
    bool RealiseEditorWindow(bool applicationWindow, bool noActivateWindow);
    void SetOwner(YControl* owner);
    // Embeds the window in a host's native window, or with null makes it a pop-up again.
    void SetParentWindow(Win32::HWND parent);
    void SetWindowPosition(YPoint screen);
    void Show();
    virtual int32_t ShowModal();
    virtual void ShowModalAsync();
    void EndModal(int32_t result);
    virtual bool QueryClose();
    YControl* FindRunningModalWindow();
    bool IsFreeTopLevel() const;
    void SetSizeAtLeastMinimum(YPoint size);
    // Places a pop-up below (or over) an anchor control, inside the anchor's work area.
    void PlacePopupNear(YControl* anchor, bool below);
    // Places the pop-up at the pointer and runs it modally; returns its result.
    int32_t PlaceAtCursor();
    void Maximize();
    void RestoreWindow();
    void ToggleMaximize();
    void Minimize();
    bool IsMaximized() const;
    void OnCloseButton();
    void ToggleCollapsed();
    // Repaints now (the window system captures the picture next).
    void RepaintNow();
    // Brings the window to the front with the keyboard focus (through the window system); a
    // running modal window of its owner tree is activated instead.
    virtual void ActivateWindow();
    // Whether the window takes input now (false while another window runs a modal loop).
    virtual bool IsInputAllowed();
    // Dropped files (absolute paths in drop order): the deepest control under the pointer that
    // accepts files takes them; true when taken.
    virtual bool OnDropFiles(const std::vector<YString>& paths);
    // A control that accepts files answers whether it takes them (here: the parent's answer).
    virtual bool AcceptFiles(const std::vector<YString>& paths);
    // The user asked to close the window (the system's close button or menu).
    virtual void RequestClose();

    // ---- drag and drop, moving and resizing windows ----
    // Starts dragging text from this control (the left button is down).
    void StartDragDrop(const YString& text);
    // Ends the drag at this control (the release's target).
    void FinishDragDrop(YInputEvent& event);
    // Told to the source when its drag ends.
    virtual void OnDragDropFinished(YControl* target, const YString& text, YPoint point, bool accepted);
    // Resize edge bits under a window point: 1 left, 2 right, 4 top, 8 bottom.
    static constexpr uint8_t kEdgeLeft = 1, kEdgeRight = 2, kEdgeTop = 4, kEdgeBottom = 8;
    uint8_t GetResizeEdgesAt(YPoint point);
    bool CanResize(bool both) const;
    virtual void StartMoveResize(YPoint point, uint8_t edges);
    void StartMove(YPoint point);
    bool MoveResizeStep(YPoint point);
    bool EndMoveResize(YPoint point);
    void ComputeDragRect(YPoint point);
    uint8_t resizeEdges = 0;
    // The window rectangle a resize drag would give (screen position and size); during a move
    // the position holds the press point.
    YPoint dragPosition;
    YPoint dragSize;

    // ---- state files ----
    virtual bool SaveState(YDataTreeNode& node);
    virtual void LoadState(YDataTreeNode& node);
    virtual void ResetToDefaults();
    // The state as a child node "state" of a preset or host-state node.
    bool Store(YDataTreeNode& node);
    bool Restore(YDataTreeNode& node);
    // 0 on success, 1 when writing (reading) failed or there was no file.
    int32_t SaveStateFile();
    int32_t LoadStateFile();
    YString GetStateFilePath() const;
    // The window's display scale changed from old to now (by at least 1e-10): the window
    // forgets its input chains and placements and takes its size times now / old, truncated.
    virtual void Rescale(double old, double now);
    // Asks for a window size that the next GUI tick applies (any thread).
    void RequestWindowSize(YPoint newSize);
    // Applies a window size asked for since the last GUI tick: the window takes it and hands
    // its rectangle to the window system.
    virtual void ApplyPendingWindowSize();

private:
    // Each layout releases its controls while it is whole, then the layouts are deleted.
    void DeleteLayouts();
    void PrepareDirtyRegions(const YRect* parentRect);
    void PreProcessEvent(YInputEvent& event);
    void PostProcessEvent(YInputEvent& event);
    int32_t DispatchMouseEvent(YInputEvent& event);
    // The child on the way to the window's focus control, or null.
    YControl* FocusPathChild() const;
    void FocusAlongRing(bool forward);
    // The ring walk of the arrow keys: the first control that can take the focus.
    void FocusNeighbour(bool forward);
    void ClearCaptureAbove();
    void ReleaseNativeCapture();
    int32_t DispatchTail(YInputEvent& event, int32_t result);
    void Repaint();
    void RepaintOnPress();
    void NotifyHidden();
    void ChangeMaximized(bool maximize);
    void BeginModal(bool async);
    // The size a resize drag gives for the pointer at point (the old outline erased).
    YPoint NextDragSize(YPoint point, bool live);
    // A resize drag's size (and position) applied to the window, or asked of the host window.
    void ApplyDragSize(YPoint wanted);
    // Restores the window's maximized state, or its position and size, from a state node.
    void LoadWindowPlacement(YDataTreeNode& node);
    YControl* m_CaptureChain = nullptr;
    YControl* m_HoverChild = nullptr;
    void PaintTree();
    void RemoveFromParentList();
    void RemoveFromWindowLists();
    void UnlinkTabRing();
    void UnlinkSubtreeFromTabRing();
    bool Contains(const YControl* other) const;
    void MoveFocusFrom(YControl* leaving);
    void SetWindowOfSubtree(YControl* window);
    void ApplyCollapseChange(const YCollapseState& state);
    bool ChangeCollapseByte(const YCollapseState& state);
    void AfterCollapseChange(YPoint expandedSize, bool wasCollapsed);
    void UpdateClientArea();
    void ComputeVisibleRect();
    void RecomputeAbsolutePosition();
    YPoint ClientSizeOfPlastic(YControl* client, YPoint start, bool fromHeight) const;
    // The size pass of a plasticAdaptSize control: a few rounds of search for a plastic size
    // whose aspect comes close to the monitor's; at least start.
    YPoint PlasticAdaptSize(YPoint start);

    YString m_Name;
    YGUIContext* m_Context = nullptr;
    YStyle* m_Style = nullptr;
    YControl* m_Parent = nullptr;
    YControl* m_Window = nullptr;
    std::vector<std::unique_ptr<YControl>> m_SubControls;
    std::vector<std::unique_ptr<YLayout>> m_Layouts;
    YControl* m_ClientControl = nullptr;
    YLayout* m_OwnerLayout = nullptr;
    uint8_t m_OwnCollapse = 0;
    uint8_t* m_CollapseByte = &m_OwnCollapse;
    bool m_CollapseExplicit = true;
    YControl* m_CollapseRingNext = this;
    YString m_Caption;
    std::unique_ptr<YImageRef> m_CaptionItem;
    int32_t m_CaptionType = 0;
    YControl* m_LinkedLabel = nullptr;
    YControl* m_TabNext = nullptr;
    YControl* m_TabPrevious = nullptr;
    YControl* m_FocusControl = nullptr;  // windows
    YControl* m_OwnerWindow = nullptr;   // windows
    std::vector<YControl*> m_OwnedWindows;
};

// The control of the container elements ("panel", "editor", "container"): whoever listens to its
// change event learns of collapse changes after the current event has finished.
class YContainerControl : public YControl
{
public:
    using YControl::YControl;
    // Queues the change event {0, this control, 0} on the GUI event queue (nothing when it has
    // no handler).
    void OnCollapsedChanged() override;
};

// The frameless pop-up window: made hidden under the desktop object, owned by a control's window,
// it is activated by the pointer and ends with the cancel result when it loses the activation
// (unless it owns a running modal window).
class YEditorWindow : public YControl
{
public:
    YEditorWindow(YControl* desktop, YControl* owner, const YString& name);
};
