#include "gui/controls/YMainEditorControl.h"

#include "gui/controls/YControlParameter.h"
#include "gui/controls/YInputEvent.h"
#include "gui/window/YGlobalGUISettings.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"
#include "platform/win32/Win32User.h"

YMainEditorControl::YMainEditorControl(YControl* desktop, const YString& name, YAudioPlugin* instance)
    : YControl(desktop, name), m_Instance(instance)
{
    if (m_Instance && m_Instance->GetHostInterface() &&
        IsHostWithoutPluginKeys(m_Instance->GetHostInterface()->GetHostApplicationName()))
        g_EnablePluginKeyboardInput = false;
    if (YWindows* windows = YWindows::Get()) windows->m_Tick.Connect(this, &YMainEditorControl::OnGUITick);
}

YMainEditorControl::~YMainEditorControl()
{
    DisconnectAll();
    Unregister();
}

bool YMainEditorControl::IsHostWithoutPluginKeys(const YString& hostName)
{
    static const YString reason("Reason");
    if (hostName.GetLength() < reason.GetLength()) return false;
    return hostName.CompareNoCase(0, reason, 0, reason.GetLength()) == 0;
}

void YMainEditorControl::OnGUITick(const YEventArgs&)
{
    if (m_Instance) m_Instance->UpdateEditorIfOpen();
}

YPluginEditorSize YMainEditorControl::GetDisplayedSize()
{
    const YPoint shown = YControl::GetDisplayedSize();
    return {shown.x, shown.y};
}

YPluginEditorSize YMainEditorControl::GetMinimumSize() { return {minimumSize.x, minimumSize.y}; }

YPluginEditorSize YMainEditorControl::ConstrainSize(YPluginEditorSize proposed)
{
    const YPoint constrained = ConstrainWindowSize({proposed.width, proposed.height});
    return {constrained.x, constrained.y};
}

void YMainEditorControl::SetSize(YPluginEditorSize newSize)
{
    YControl::SetSize({newSize.width, newSize.height});
    Invalidate();
}

bool YMainEditorControl::Realise() { return RealiseEditorWindow(false, true); }

void YMainEditorControl::SetHostWindow(uintptr_t hostWindow)
{
    SetParentWindow(hostWindow ? Win32::HwndFromX11Window(static_cast<unsigned long>(hostWindow)) : nullptr);
    PlaceAtHostOrigin();
}

void YMainEditorControl::Show()
{
    YControl::Show();
    // Showing lays the window out as a pop-up would (placed on the screen): embedded, it goes
    // back to the host's corner.
    PlaceAtHostOrigin();
}

void YMainEditorControl::PlaceAtHostOrigin()
{
    YWin32WindowSystem* system = GetWindowSystem();
    if (!flags.embedded || !system || !flags.hasNativeWindow) return;
    position = {0, 0};
    Win32::SetWindowPos(system->GetNativeHandle(this), nullptr, 0, 0, 0, 0,
                        Win32::SWP_NOSIZE | Win32::SWP_NOZORDER | Win32::SWP_NOACTIVATE);
}

void YMainEditorControl::Detach()
{
    if (!flags.hasNativeWindow) return;
    HideWindow();
    SetParentWindow(nullptr);
    Unregister();
}

double YMainEditorControl::GetScaleFactor()
{
    YWin32WindowSystem* system = GetWindowSystem();
    return system ? system->GetScaleFactor(this) : 1.0;
}

YPluginEditorSize YMainEditorControl::GetWindowSize() { return {size.x, size.y}; }

YPluginWorkArea YMainEditorControl::GetWorkArea()
{
    YWin32WindowSystem* system = GetWindowSystem();
    if (!system) return {0, 0, kUnlimited - 1, kUnlimited - 1};
    const YRect area = system->GetMonitorWorkArea(this);
    return {area.left, area.top, area.right, area.bottom};
}

void YMainEditorControl::ApplyWindowSize(YPluginEditorSize newSize) { YControl::SetSize({newSize.width, newSize.height}); }

uintptr_t YMainEditorControl::GetNativeWindowId()
{
    YWin32WindowSystem* system = GetWindowSystem();
    if (!system || !flags.hasNativeWindow) return 0;
    return Win32::X11WindowFromHwnd(system->GetNativeHandle(this));
}

void YMainEditorControl::OnWindowResized(YPoint newSize)
{
    YControl::OnWindowResized(newSize);
    const YPluginEditorSize now{newSize.x, newSize.y};
    if (now == m_ReportedSize) return;
    if (m_Instance && m_Instance->GetHostInterface()) m_Instance->GetHostInterface()->ChangeEditorSize(now.width, now.height);
    m_ReportedSize = now;
}

bool YMainEditorControl::IsShiftHeld() { return (GetMouseButtons() & YInputEvent::kModifierShift) != 0; }

bool YMainEditorControl::SendHostInput(YInputEvent& event)
{
    event.window = this;
    event.buttons = GetMouseButtons();
    event.position = GetWindowCursorPos();
    return ProcessWindowEvent(event) != 0;
}

bool YMainEditorControl::SendCharacterEvent(int32_t character)
{
    YInputEvent event;
    event.type = YInputEvent::kCharacter;
    event.character = char16_t(character);
    return SendHostInput(event);
}

bool YMainEditorControl::SendKeyEvent(int32_t kind, int32_t keyCode)
{
    YInputEvent event;
    event.type = kind;
    event.keyCode = keyCode;
    return SendHostInput(event);
}

YParameter* YMainEditorControl::FindParameterAt(int32_t x, int32_t y)
{
    // The editor is its own window: a point of the window is a point of the control.
    return GetControlParameter(*FindControlAt({x, y}));
}
