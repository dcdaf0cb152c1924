#include "hosts/vst3/YVST3Editor.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "hosts/YHostCall.h"
#include "hosts/YHostEditor.h"
#include "platform/win32/Win32User.h"
#include "parameters/YParameter.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YHostInstanceServices.h"
#include "plugin/YHostParameterTable.h"
#include "plugin/YPluginGlobalOptions.h"

#include <algorithm>
#include <cstring>

using namespace Steinberg;

namespace
{
// Hosts on Windows pump our windows for free; a run-loop call handles what waits, briefly.
constexpr uint32_t kRunLoopPumpBudgetMs = 5;
}  // namespace

YAudioPluginVST3Adapter::YEditor::YEditor(YAudioPluginVST3Adapter* adapter) : m_Adapter(adapter)
{
    m_Adapter->addRef();
    m_Adapter->SetEditorView(this);
}

YAudioPluginVST3Adapter::YEditor::~YEditor()
{
    LeaveRunLoop();
    m_Adapter->SetEditorView(nullptr);
    m_Adapter->SetPlugFrame(nullptr);
    m_Adapter->release();
}

tresult YAudioPluginVST3Adapter::YEditor::queryInterface(const TUID iid, void** object)
{
    if (!object) return kInvalidArgument;
    *object = nullptr;
    if (IPlugView::iid.Equals(iid) || FUnknown::iid.Equals(iid))
        *object = static_cast<IPlugView*>(this);
    else if (Vst::IParameterFinder::iid.Equals(iid))
        *object = static_cast<Vst::IParameterFinder*>(this);
    else if (IPlugViewContentScaleSupport::iid.Equals(iid))
        *object = static_cast<IPlugViewContentScaleSupport*>(this);
    else if (Linux::IEventHandler::iid.Equals(iid))
        *object = static_cast<Linux::IEventHandler*>(this);
    else if (Linux::ITimerHandler::iid.Equals(iid))
        *object = static_cast<Linux::ITimerHandler*>(this);
    else
        return kNoInterface;
    addRef();
    return kResultOk;
}

uint32 YAudioPluginVST3Adapter::YEditor::addRef() { return m_RefCount.fetch_add(1) + 1; }

uint32 YAudioPluginVST3Adapter::YEditor::release()
{
    const uint32 count = m_RefCount.fetch_sub(1) - 1;
    // Made only on the heap by createView.
    if (count == 0) delete this;
    return count;
}

tresult YAudioPluginVST3Adapter::YEditor::isPlatformTypeSupported(FIDString type)
{
    return type && std::strcmp(type, kPlatformType) == 0 ? kResultTrue : kResultFalse;
}

tresult YAudioPluginVST3Adapter::YEditor::attached(void* parent, FIDString)
{
    bool done = false;
    YCatchConvention("YAudioPluginVST3Adapter::YEditor::attached", [&] {
        done = AttachHostEditor(*m_Adapter, reinterpret_cast<uintptr_t>(parent));
        if (done) JoinRunLoop();
    });
    return done ? kResultOk : kResultFalse;
}

tresult YAudioPluginVST3Adapter::YEditor::removed()
{
    YCatchConvention("YAudioPluginVST3Adapter::YEditor::removed", [&] {
        LeaveRunLoop();
        DetachHostEditor(*m_Adapter);
    });
    return kResultFalse;
}

tresult YAudioPluginVST3Adapter::YEditor::onWheel(float) { return kResultFalse; }
tresult YAudioPluginVST3Adapter::YEditor::onFocus(TBool) { return kResultFalse; }

tresult YAudioPluginVST3Adapter::YEditor::Key(char16 key, int16 keyCode, bool down, const char* label)
{
    bool handled = false;
    YCatchConvention(label, [&] { handled = SendHostEditorKey(*m_Adapter, int32_t(key), int32_t(keyCode), down); });
    return handled ? kResultTrue : kResultFalse;
}

tresult YAudioPluginVST3Adapter::YEditor::onKeyDown(char16 key, int16 keyCode, int16)
{
    return Key(key, keyCode, true, "YAudioPluginVST3Adapter::YEditor::onKeyDown");
}

tresult YAudioPluginVST3Adapter::YEditor::onKeyUp(char16 key, int16 keyCode, int16)
{
    return Key(key, keyCode, false, "YAudioPluginVST3Adapter::YEditor::onKeyUp");
}

tresult YAudioPluginVST3Adapter::YEditor::getSize(ViewRect* size)
{
    if (!size) return kInvalidArgument;
    YPluginEditorSize editorSize;
    bool made = false;
    YCatchConvention("YAudioPluginVST3Adapter::YEditor::getSize", [&] { made = GetHostEditorSize(*m_Adapter, editorSize); });
    if (!made) return kResultFalse;
    *size = {0, 0, editorSize.width, editorSize.height};
    return kResultOk;
}

tresult YAudioPluginVST3Adapter::YEditor::onSize(ViewRect* newSize)
{
    YCatchConvention("YAudioPluginVST3Adapter::YEditor::onSize", [&] {
        YAudioPlugin* plugin = m_Adapter->GetPlugin();
        YPluginEditor* editor = plugin ? plugin->GetEditor() : nullptr;
        if (!newSize || !editor || !plugin->IsEditorOpen()) return;
        // The host sizes us: our size change must not go back to it as a request.
        m_Adapter->SetResizeAllowed(false);
        struct Allow
        {
            YAudioPluginVST3Adapter* adapter;
            ~Allow() { adapter->SetResizeAllowed(true); }
        } allow{m_Adapter};
        editor->SetSize({newSize->getWidth(), newSize->getHeight()});
    });
    return kResultFalse;
}

tresult YAudioPluginVST3Adapter::YEditor::setFrame(IPlugFrame* frame)
{
    if (frame != m_Frame) LeaveRunLoop();
    m_Frame = frame;
    m_Adapter->SetPlugFrame(frame);
    return kResultFalse;
}

tresult YAudioPluginVST3Adapter::YEditor::canResize() { return kResultTrue; }

tresult YAudioPluginVST3Adapter::YEditor::checkSizeConstraint(ViewRect* rect)
{
    tresult result = kResultFalse;
    YCatchConvention("YAudioPluginVST3Adapter::YEditor::checkSizeConstraint", [&] {
        YAudioPlugin* plugin = m_Adapter->GetPlugin();
        YPluginEditor* editor = plugin ? plugin->GetEditor() : nullptr;
        if (!rect || !editor) return;
        const YPluginEditorSize minimum = editor->GetMinimumSize();
        const YPluginEditorSize proposed{std::max(rect->getWidth(), minimum.width), std::max(rect->getHeight(), minimum.height)};
        const YPluginEditorSize constrained = editor->ConstrainSize(proposed);
        rect->right = rect->left + constrained.width;
        rect->bottom = rect->top + constrained.height;
        result = kResultOk;
    });
    return result;
}

tresult YAudioPluginVST3Adapter::YEditor::findParameter(int32 xPos, int32 yPos, uint32& resultTag)
{
    tresult result = kResultFalse;
    YCatchConvention("YAudioPluginVST3Adapter::YEditor::findParameter", [&] {
        YAudioPlugin* plugin = m_Adapter->GetPlugin();
        YPluginEditor* editor = plugin ? plugin->GetEditor() : nullptr;
        const YParameter* parameter = editor ? editor->FindParameterAt(xPos, yPos) : nullptr;
        if (!parameter) return;
        YHostParameterTable& table = m_Adapter->GetServices().GetHostParameterTable();
        YLock guard(table.GetLock());
        const int32_t row = table.FindAutomationRow(parameter);
        // Rows past the host-visible ones are not the host's to automate.
        if (row < 0 || row >= table.GetHostParameterCount()) return;
        resultTag = uint32(row);
        result = kResultOk;
    });
    return result;
}

tresult YAudioPluginVST3Adapter::YEditor::setContentScaleFactor(ScaleFactor factor)
{
    YAudioPlugin* plugin = m_Adapter->GetPlugin();
    YPluginEditor* editor = plugin ? plugin->GetEditor() : nullptr;
    if (!editor || !m_Frame) return kResultFalse;
    m_Adapter->SetContentScale(factor);
    YPluginEditorSize size;
    if (!GetHostEditorSize(*m_Adapter, size)) return kResultFalse;
    ViewRect rect{0, 0, size.width, size.height};
    m_Adapter->SetResizing(true);
    YCatchConvention("YAudioPluginVST3Adapter::YEditor::setContentScaleFactor", [&] { m_Frame->resizeView(this, &rect); });
    m_Adapter->SetResizing(false);
    return kResultOk;
}

void YAudioPluginVST3Adapter::YEditor::onFDIsSet(Linux::FileDescriptor) { Win32::PlatformPumpMessages(kRunLoopPumpBudgetMs); }

void YAudioPluginVST3Adapter::YEditor::onTimer()
{
    YCatchConvention("YAudioPluginVST3Adapter::YEditor::onTimer", [&] {
        m_Adapter->GetPlugin()->UpdateEditorIfOpen();
        Win32::PlatformPumpMessages(kRunLoopPumpBudgetMs);
    });
}

void YAudioPluginVST3Adapter::YEditor::JoinRunLoop()
{
    if (m_RunLoop || !m_Frame) return;
    void* loop = nullptr;
    if (m_Frame->queryInterface(Linux::IRunLoop::iid.Data(), &loop) != kResultOk || !loop) return;
    m_RunLoop = static_cast<Linux::IRunLoop*>(loop);
    m_RunLoop->registerEventHandler(this, Win32::PlatformEventFd());
    m_RunLoop->registerTimer(this, kPumpIntervalMs);
}

void YAudioPluginVST3Adapter::YEditor::LeaveRunLoop()
{
    if (!m_RunLoop) return;
    m_RunLoop->unregisterEventHandler(this);
    m_RunLoop->unregisterTimer(this);
    m_RunLoop->release();
    m_RunLoop = nullptr;
}
