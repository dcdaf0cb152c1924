#include "gui/window/YWindowsModule.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "gui/window/YGUIServices.h"
#include "gui/window/YWindows.h"

YWindowsModule::YWindowsModule()
{
    YLock lock(YWindows::GetLock());
    if (YWindows* windows = YWindows::Get())
    {
        windows->m_RefCount.fetch_add(1);
    }
    else
    {
        auto* made = new YWindows();
        YWindows::Set(made);
        made->m_RefCount.store(1);
    }
}

YWindowsModule::~YWindowsModule()
{
    CloseYWindows();
    {
        YLock lock(YWindows::GetLock());
        if (YWindows* windows = YWindows::Get(); windows && windows->m_RefCount.fetch_sub(1) - 1 <= 0)
        {
            YWindows::Set(nullptr);
            delete windows;
        }
    }
    DropGUIParts();  // a root control that CloseYWindows could not delete
}

void YWindowsModule::InitGUI(YDataTreeNode* settings, YStyle* style, YWin32WindowSystem* windowSystem)
{
    const YGUIServices& services = GetGUIServices();
    try
    {
        YWindows::Get()->EnsureWindowSystem(windowSystem);
        if (!m_RootControl && services.CreateRootControl) m_RootControl = services.CreateRootControl(this);
        if (m_Style) return;
        if (style)
        {
            m_Style = style;
            if (services.AdoptStyle) services.AdoptStyle(this, style);
        }
        else if (services.CreateStyle)
        {
            services.CreateStyle(this, settings);
        }
    }
    catch (const YException& e)
    {
        YString text("Could not initialize the GUI subsystem.\n\nError: ");
        text.Append(e.GetMessage());
        ShowWarningBox(text);
        DropGUIParts();
        throw;
    }
}

void YWindowsModule::CloseYWindows()
{
    YCatchConvention(
        "YWindowsModule::CloseYWindows", [&] { DropGUIParts(); }, [](const YException&) {});
}

void YWindowsModule::DropGUIParts()
{
    const YGUIServices& services = GetGUIServices();
    YControl* root = m_RootControl;
    m_RootControl = nullptr;
    if (root && services.DeleteControl) services.DeleteControl(root);
    YStyle* style = m_Style;
    m_Style = nullptr;
    if (style && services.ReleaseStyle) services.ReleaseStyle(style);
}
