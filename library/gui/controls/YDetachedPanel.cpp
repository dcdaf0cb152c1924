#include "gui/controls/YDetachedPanel.h"

#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YLayout.h"

#include <algorithm>

YDetachedPanel::YDetachedPanel() = default;
YDetachedPanel::~YDetachedPanel() = default;

void YDetachedPanel::Detach(YControl& panel, YControl* owner, const YString& caption)
{
    if (m_Panel || !panel.GetParent() || panel.IsWindow()) return;
    YControl* parent = panel.GetParent();
    m_OldParent = parent;
    m_SavedCaptionType = panel.GetCaptionType();
    m_SavedControlType = panel.controlType;
    m_OldLayout = panel.GetOwnerLayout();
    m_LayoutIndex = -1;
    if (m_OldLayout)
    {
        const auto& list = m_OldLayout->GetControls();
        const auto it = std::find(list.begin(), list.end(), &panel);
        if (it != list.end()) m_LayoutIndex = int32_t(it - list.begin());
    }
    m_WasVisible = panel.IsVisible();
    m_WasClientControl = parent->GetClientControl() == &panel;
    if (m_WasClientControl) parent->SetClientControl(nullptr);

    // From here the panel is a top-level control that nobody else owns.
    YControl* oldWindow = parent->GetWindowOrSelf();
    panel.SetParent(nullptr);
    m_Panel.reset(&panel);
    try
    {
        panel.flags.visible = true;
        YControl* ownerWindow = owner ? owner->GetWindowOrSelf() : nullptr;
        if (ownerWindow && ownerWindow->flags.isDesktop) ownerWindow = nullptr;
        panel.InitWindow(ownerWindow, caption.IsEmpty() ? panel.GetCaption() : caption, true, {0, 0}, {1, 1}, false);
        oldWindow->ResetInputState();
        panel.ResetInputState();
        if (m_HasFloatRect)
        {
            panel.position = {m_FloatRect.left, m_FloatRect.top};
            panel.SetSizeAtLeastMinimum({m_FloatRect.right - m_FloatRect.left + 1, m_FloatRect.bottom - m_FloatRect.top + 1});
            panel.PushWindowRect();
        }
        panel.flags.sizesComputed = false;
        panel.flags.mergeChildHelp = true;
        panel.flags.saveSubControlState = false;
        panel.Show();
        oldWindow->flags.sizesComputed = false;
        oldWindow->Relayout();
    }
    catch (const YException&)
    {
        // The panel stays detached as far as it got; Reattach brings it back.
    }
}

void YDetachedPanel::Reattach()
{
    if (!m_Panel) return;
    YControl& panel = *m_Panel;
    YControl* parent = m_OldParent;
    m_FloatRect = {panel.position.x, panel.position.y, panel.position.x + panel.size.x - 1,
                   panel.position.y + panel.size.y - 1};
    m_HasFloatRect = true;
    try
    {
        panel.HideWindow();
        panel.Unregister();
        parent->GetWindowOrSelf()->ResetHoverState();
        panel.ResetHoverState();
    }
    catch (const YException&)
    {
        // The window system failed to let the window go; the panel comes back all the same.
    }
    // The old parent owns the panel again.
    panel.SetParent(parent);
    m_Panel.release();
    m_OldParent = nullptr;
    try
    {
        panel.SetCaptionType(m_SavedCaptionType);
        panel.controlType = m_SavedControlType;
        if (m_OldLayout)
        {
            m_OldLayout->AddControl(panel);
            m_OldLayout->MoveControl(panel, m_LayoutIndex);
        }
        else if (m_WasClientControl)
        {
            parent->SetClientControl(&panel);
        }
        panel.flags.visible = m_WasVisible;
        YControl* window = parent->GetWindowOrSelf();
        window->flags.sizesComputed = false;
        window->Relayout();
    }
    catch (const YException&)
    {
        // Placed back as far as it got; the next layout of the window places it.
    }
    m_OldLayout = nullptr;
}
