#include "plugin/YHostStateChunk.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YMemoryStream.h"
#include "io/YDataTreeNode.h"
#include "io/YDataTreeWholeLoad.h"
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

bool StoreLock(YAudioPlugin& plugin, YHostInstanceServices& services, const YStoreContext& context, YString* failure)
{
    const bool restore = !context.IsStoring();
    bool whole = false;
    const auto onError = [&](const YException& e) {
        if (failure) *failure = e.GetMessage();
    };
    const auto body = [&] {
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
        const auto storeState = [&] {
            services.StoreState(context);
            if (!restore) return;
            plugin.Reset();
            // A restored state starts a new undo history.
            plugin.ClearUndoHistory();
            // A host restore never shows the references it rewrote.
            plugin.WriteParameterReplacementLog(false);
            services.OnSettingsRestored();
        };
        whole = YCatchConvention("StoreLock", storeState, onError);
        for (YParamLock* lock : locks)
            if (lock) lock->EndRestore();
    };
    YCatchConvention("StoreLock", body, onError);
    return whole;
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
        // Read whole or refused: a damaged chunk taken for a smaller or empty tree would reset
        // everything it no longer holds.
        YMemoryStream memory;
        memory.Attach(const_cast<void*>(data), size);
        TreePointer root(YDataTreeNode::Create(YString()));
        YLoadDataTreeWhole(memory, *root, YString("The saved state"));
        // What the instance holds now, so that a restore that fails part-way can be undone.
        TreePointer before(YDataTreeNode::Create(GetSettingsRootName(plugin.GetName())));
        StoreLock(plugin, services, YStoreContext{YStoreContext::kStore, before.get()});
        YString failure("an unexpected error.");
        if (!StoreLock(plugin, services, YStoreContext{0, root.get()}, &failure))
        {
            StoreLock(plugin, services, YStoreContext{0, before.get()});
            YFormat text(YString("The saved state could not be restored: {0}"));
            text.AddString(failure);
            throw YException(text);
        }
        return true;
    }
    catch (const YException& e)
    {
        ShowError("Error loading plugin settings for {0}.\n\n{1}", plugin, e);
        return false;
    }
}
}  // namespace YHostStateChunk
