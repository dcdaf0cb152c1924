#include "presets/YParamLockPresets.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YParamLock.h"

YParamLockPresets::YParamLockPresets(YAudioPlugin& owner, YParamLock& lock, YPresetNameQuery* names)
    : m_Owner(owner), m_Lock(lock), m_Names(names)
{
}

bool YParamLockPresets::CreatePreset(YDataTreeNode& preset, int32_t, YControl* owner, bool silent, const YString&)
{
    if (!silent)
    {
        YString name;
        if (!m_Names || !m_Names->QueryPresetName(owner, name)) return false;
        YVariant text;
        text.SetText(name);
        preset.SetAttribute(YHashedKey::FromLiteral("name"), text);
    }
    m_Lock.StoreLinks(YStoreContext{YStoreContext::kModeBits, &preset});
    return true;
}

bool YParamLockPresets::LoadPreset(YDataTreeNode& preset, YControl*)
{
    YCatchConvention("LoadPreset", [&] {
        YLock lock(m_Owner.GetInlineLock());
        m_Owner.ClearParameterReplacementLog();
        m_Lock.StoreLinks(YStoreContext{YStoreContext::kCurrentKeys, &preset});
    });
    m_Owner.WriteParameterReplacementLog(true);
    return true;
}
