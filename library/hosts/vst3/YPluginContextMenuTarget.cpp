#include "hosts/vst3/YPluginContextMenuTarget.h"

#include "core/YException.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "plugin/YAudioPlugin.h"

using namespace Steinberg;

tresult YPluginContextMenuTarget::queryInterface(const TUID iid, void** object)
{
    if (!object) return kInvalidArgument;
    *object = nullptr;
    if (!Vst::IContextMenuTarget::iid.Equals(iid) && !FUnknown::iid.Equals(iid)) return kNoInterface;
    addRef();
    *object = static_cast<Vst::IContextMenuTarget*>(this);
    return kResultOk;
}

uint32 YPluginContextMenuTarget::addRef() { return m_RefCount.fetch_add(1) + 1; }

uint32 YPluginContextMenuTarget::release()
{
    const uint32 count = m_RefCount.fetch_sub(1) - 1;
    // Made only on the heap by the adapter's context menu.
    if (count == 0) delete this;
    return count;
}

tresult YPluginContextMenuTarget::executeMenuItem(int32 tag)
{
    YCatchConvention("YPluginContextMenuTarget::executeMenuItem",
                     [&] { m_Adapter->GetPlugin()->ExecuteParameterMenuItem(m_Parameter, tag, 0); });
    return kResultOk;
}
