#include "gui/window/YWindows.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "gui/window/YGUIServices.h"
#include "gui/window/YGlobalGUISettings.h"
#include "gui/window/YStoreContext.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/controls/YControl.h"
#include "gui/draw/YDrawerOpenGL.h"
#include "io/YDataTreeNode.h"
#include "parameters/YParameter.h"
#include "platform/ipp/IppCore.h"
#include "runtime/YModule.h"

namespace
{
YWindows* g_GUISystem = nullptr;
YGUIServices g_Services;

void RefreshPointer()
{
    YWindows* windows = YWindows::Get();
    if (!windows || !windows->GetWindowSystem()) return;
    YControl* control = windows->GetWindowSystem()->GetForegroundControl();
    if (control && GetGUIServices().UpdateCursor) GetGUIServices().UpdateCursor(control);
}
}  // namespace

YGUIServices SetGUIServices(const YGUIServices& services)
{
    const YGUIServices previous = g_Services;
    g_Services = services;
    return previous;
}

const YGUIServices& GetGUIServices() { return g_Services; }

YWindows* YWindows::Get() { return g_GUISystem; }

void YWindows::Set(YWindows* windows) { g_GUISystem = windows; }

YCriticalSection& YWindows::GetLock()
{
    // Never destroyed: modules may still go while the process ends.
    static YCriticalSection* lock = new YCriticalSection();
    return *lock;
}

YWindows::YWindows() { ReadGlobalGUISettings(); }

YWindows::~YWindows()
{
    m_WindowSystem.reset();
    m_CreatedWindowSystem = nullptr;
    YDrawerOpenGL::Shutdown();
    if (g_Services.ShutdownOpenGL) g_Services.ShutdownOpenGL();
}

void YWindows::ReadGlobalGUISettings()
{
    // A missing or damaged file leaves every setting as it is; a damaged value leaves the
    // settings loaded before it.
    try
    {
        YDataTreeNode tree;
        tree.LoadFile(GetGlobalGUISettingsPath());
        try
        {
            YStoreContext context;
            context.m_Node = &tree;
            SerializeGlobalGUISettings(context);
        }
        catch (const YException&)
        {
        }
    }
    catch (const YException&)
    {
    }
    Start(GetGUITimerPeriod());
}

void YWindows::EnsureWindowSystem(YWin32WindowSystem* windowSystem)
{
    if (m_WindowSystem)
    {
        // The one we have stays; one handed over besides it is ours to free.
        if (windowSystem && windowSystem != m_WindowSystem.get()) delete windowSystem;
        return;
    }
    YWin32WindowSystem* chosen = windowSystem;
    if (!chosen) chosen = m_CreatedWindowSystem;
    if (!chosen) chosen = m_CreatedWindowSystem = new YWin32WindowSystem();
    m_WindowSystem.reset(chosen);
    try
    {
        chosen->Initialize(this);
    }
    catch (...)
    {
        if (m_CreatedWindowSystem == chosen) m_CreatedWindowSystem = nullptr;
        m_WindowSystem.reset();
        throw;
    }
}

void YWindows::OnTimer()
{
    // A warning box runs its own loop: event handlers wait until it is closed.
    if (IsMessageBoxOpen()) return;
    YLock lock(GetGUIMessageLock());
    unsigned int mask = 0;
    ippSetFlushToZero(1, &mask);
    ippSetDenormAreZeros(1);
    try
    {
        YTimer::OnTimer();
        if (YEventQueue* queue = YParameterGUI::GetUpdateQueue()) queue->ExecutePending();
        // The count is read at every step: windows realised by the handlers above are included.
        for (size_t i = 0; i < m_Windows.size(); ++i) m_Windows[i]->ApplyPendingWindowSize();
        for (size_t i = 0; i < m_Windows.size(); ++i) m_Windows[i]->FlushInvalidRect();
    }
    catch (const YException&)
    {
    }
    catch (...)
    {
        YLogForeignException("YWindows::OnTimer");
    }
}

bool YWindows::AnyWindowVisible()
{
    if (!m_WindowSystem) return false;
    for (YControl* control : m_Windows)
    {
        const bool realised = g_Services.IsRealizedWindow && g_Services.IsRealizedWindow(control);
        if (realised && m_WindowSystem->IsWindowShown(control)) return true;
    }
    return false;
}

void YWindows::SaveGPUSettings()
{
    const YString path = GetGlobalGUISettingsPath();
    auto tree = std::make_unique<YDataTreeNode>(YString("GPU"));
    try
    {
        tree->LoadFile(path);
    }
    catch (const YException&)
    {
        // A missing or damaged file is replaced by one with the settings only.
        tree = std::make_unique<YDataTreeNode>(YString("GPU"));
    }
    YStoreContext context;
    context.m_Flags = YStoreContext::kStore;
    context.m_Node = tree.get();
    SerializeGlobalGUISettings(context);
    tree->SaveXMLFile(path, false);
    Start(GetGUITimerPeriod());
}

YWaitCursor::YWaitCursor()
{
    if (YWindows* windows = YWindows::Get()) windows->SetCursorOverride(1);
    RefreshPointer();
}

YWaitCursor::~YWaitCursor()
{
    if (YWindows* windows = YWindows::Get()) windows->SetCursorOverride(-1);
    RefreshPointer();
}
