// A panel that can leave its window for a window of its own and later come back to the same
// place: the parent, the layout and the position in that layout, or the client area, with its
// visibility and types. The record also keeps where the floating window was, so that a panel
// detached again opens there with the same size.
//
//     YDetachedPanel record;          // one per detachable panel, kept by its owner
//     record.Detach(*panel, owner, YString());
//     ...
//     record.Reattach();
//
// While detached the record owns the panel's window (dropping the record deletes it); the old
// parent and its layout must outlive the detached state. Threads: the GUI thread.
#pragma once

#include "core/YString.h"
#include "graphics/YGraphicsTypes.h"

#include <cstdint>
#include <memory>

class YControl;
class YLayout;

class YDetachedPanel
{
public:
    YDetachedPanel();
    ~YDetachedPanel();
    YDetachedPanel(const YDetachedPanel&) = delete;
    YDetachedPanel& operator=(const YDetachedPanel&) = delete;

    // Makes panel a window of its own owned by owner's window (none for a desktop object),
    // titled caption (the panel's caption when empty), and shows it. Nothing while the record
    // holds a panel already or when the panel has no parent. A window operation that fails
    // leaves the panel detached as far as it got.
    void Detach(YControl& panel, YControl* owner, const YString& caption);
    // Puts the detached panel back where it was; nothing while nothing is detached.
    void Reattach();

    // The detached panel, or null.
    YControl* GetPanel() const { return m_Panel.get(); }
    bool HasFloatRect() const { return m_HasFloatRect; }
    // Where the floating window was last (inclusive).
    const YRect& GetFloatRect() const { return m_FloatRect; }

private:
    std::unique_ptr<YControl> m_Panel;
    YControl* m_OldParent = nullptr;
    YLayout* m_OldLayout = nullptr;
    int32_t m_LayoutIndex = -1;
    bool m_WasClientControl = false;
    bool m_WasVisible = false;
    int32_t m_SavedCaptionType = 0;
    int32_t m_SavedControlType = 0;
    bool m_HasFloatRect = false;
    YRect m_FloatRect;
};
