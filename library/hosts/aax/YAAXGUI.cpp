#include "hosts/aax/YAAXGUI.h"

#include "core/YException.h"
#include "hosts/YHostCall.h"
#include "hosts/YHostEditor.h"
#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "platform/win32/Win32User.h"
#include "plugin/YAudioPlugin.h"

namespace
{
// How long one timer call may spend on our windows' events.
constexpr uint32_t kTimerPumpBudgetMs = 5;
}  // namespace

int32_t YAAXGUI::AddRef() { return m_RefCount.fetch_add(1) + 1; }

int32_t YAAXGUI::Release()
{
    const int32_t count = m_RefCount.fetch_sub(1) - 1;
    // Made only on the heap by the GUI creation export.
    if (count == 0) delete this;
    return count;
}

YAAXGUI::~YAAXGUI()
{
    if (!m_Adapter) return;
    YCatchConvention("YAAXGUI::~YAAXGUI", [&] {
        m_Adapter->SetViewContainer(nullptr);
        m_Adapter->GetPlugin()->DestroyPluginWindow();
    });
}

Aax::Result YAAXGUI::Initialize(Aax::IEffectParameters* parameters, Aax::IViewContainer* container)
{
    m_Parameters = parameters;
    m_Container = container;
    return Aax::kSuccess;
}

void YAAXGUI::CreateViewContents()
{
    if (m_Adapter) return;
    // The effect parameters the host binds are always our adapter.
    m_Adapter = dynamic_cast<YAudioPluginAAXAdapter*>(m_Parameters);
    if (!m_Adapter) return;
    m_Adapter->SetViewContainer(m_Container);
    m_Adapter->GetPlugin()->CreateEditor();
}

Aax::Result YAAXGUI::GetViewSize(Aax::ViewSize* size)
{
    if (!m_Adapter || !size) return Aax::kErrorNullObject;
    YAudioPlugin* plugin = m_Adapter->GetPlugin();
    YPluginEditor* editor = plugin ? plugin->GetEditor() : nullptr;
    if (!editor) return Aax::kErrorNullObject;
    const YPluginEditorSize shown = editor->GetDisplayedSize();
    *size = {float(shown.height), float(shown.width)};
    return Aax::kSuccess;
}

Aax::Result YAAXGUI::CreateViewContainer(int32_t type, void* nativeView)
{
    YCatchConvention("YAAXGUI::CreateViewContainer", [&] {
        CreateViewContents();
        if (!m_Adapter || !nativeView || type != Aax::kViewContainerTypeNative) return;
        AttachHostEditor(*m_Adapter, reinterpret_cast<uintptr_t>(nativeView));
    });
    return Aax::kSuccess;
}

Aax::Result YAAXGUI::DeleteViewContainer()
{
    YCatchConvention("YAAXGUI::DeleteViewContainer", [&] {
        if (m_Adapter) DetachHostEditor(*m_Adapter);
    });
    return Aax::kSuccess;
}

Aax::Result YAAXGUI::TimerWakeup()
{
    YCatchConvention("YAAXGUI::TimerWakeup", [&] {
        if (!m_Adapter) return;
        m_Adapter->GetPlugin()->UpdateEditorIfOpen();
        Win32::PlatformPumpMessages(kTimerPumpBudgetMs);
    });
    return Aax::kSuccess;
}
