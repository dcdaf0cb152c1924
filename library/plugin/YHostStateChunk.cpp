#include "plugin/YHostStateChunk.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YMemoryStream.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YHostInstanceServices.h"
#include "plugin/YMuteScope.h"
#include "plugin/YParamLock.h"
#include "runtime/YModule.h"

#include <memory>
#include <optional>

namespace
{
struct TreeRelease
{
    void operator()(YDataTreeNode* node) const { YDataTreeNode::Release(node); }
};
using TreePointer = std::unique_ptr<YDataTreeNode, TreeRelease>;

void ShowError(const char* format, const YAudioPlugin& plugin, const YException& e)
{
    YFormat text{YString::FromCString(format)};
    text.AddString(plugin.GetName()).AddString(e.GetMessage());
    ShowWarningBox(text.GetText());
}
}  // namespace

namespace YHostStateChunk
{
YString GetSettingsRootName(const YString& instanceName)
{
    YString name;
    for (int32_t i = 0; i < instanceName.GetLength(); ++i)
    {
        const char16_t c = instanceName[i];
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) name.Append(c);
    }
    name.Append(YString("settings"));
    return name;
}

void StoreLock(YAudioPlugin& plugin, YHostInstanceServices& services, const YStoreContext& context)
{
    const bool restore = !context.IsStoring();
    YCatchConvention("StoreLock", [&] {
        // A store reads while blocks run; a restore waits for the block in progress and then keeps
        // the audio thread out (its gate passes blocks through while the processing lock is held).
        std::unique_ptr<YLock> processing, block;
        std::optional<YMuteScope> mute;
        if (restore)
        {
            processing = std::make_unique<YLock>(plugin.GetProcessingLock(), true, YPluginObject::kExclusive);
            block = std::make_unique<YLock>(plugin.GetBlockLock(), true, YPluginObject::kExclusive);
            // Automation the host sent before the restore comes first; the restored values win.
            plugin.ApplyQueuedHostAutomation();
            // Only a restore mutes host automation (the host's echo of the restored values): a
            // save never loses a change.
            mute.emplace(services.GetHostAutomationMute());
        }
        // The locked parameters keep their values whatever the tree says: remembered before,
        // put back after (the outermost instance's set too, for a module inside it).
        YParamLock* locks[2] = {plugin.GetParamLock(), nullptr};
        if (plugin.GetOutermost() != &plugin) locks[1] = plugin.GetOutermost()->GetParamLock();
        for (YParamLock* lock : locks)
            if (lock) lock->BeginRestore();
        plugin.RequestParameterUpdate();
        YCatchConvention("StoreLock", [&] {
            services.StoreState(context);
            if (!restore) return;
            plugin.Reset();
            // A restored state starts a new undo history.
            plugin.ClearUndoHistory();
            services.OnSettingsRestored();
        });
        for (YParamLock* lock : locks)
            if (lock) lock->EndRestore();
    });
}

void SaveSettings(YAudioPlugin& plugin, YHostInstanceServices& services, YStream& stream)
{
    try
    {
        TreePointer root(YDataTreeNode::Create(GetSettingsRootName(plugin.GetName())));
        StoreLock(plugin, services, YStoreContext{YStoreContext::kStore, root.get()});
        root->SaveYBX(stream, true);
    }
    catch (const YException& e)
    {
        ShowError("Error saving plugin settings for {0}.\n\n{1}", plugin, e);
    }
}

bool LoadSettings(YAudioPlugin& plugin, YHostInstanceServices& services, const void* data, int64_t size)
{
    try
    {
        YMemoryStream memory;
        memory.Attach(const_cast<void*>(data), size);
        TreePointer root(YDataTreeNode::Create(YString()));
        root->Load(memory);
        StoreLock(plugin, services, YStoreContext{0, root.get()});
        return true;
    }
    catch (const YException& e)
    {
        ShowError("Error loading plugin settings for {0}.\n\n{1}", plugin, e);
        return false;
    }
}
}  // namespace YHostStateChunk
