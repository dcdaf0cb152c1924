// The instance's settings as a part of another instance's settings tree.
#include "plugin/YAudioPlugin.h"

#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

void YAudioPlugin::Store(const YStoreContext&) {}

void YAudioPlugin::StoreNested(const YStoreContext& context)
{
    if (!context.m_Node) return;
    YDataTreeNode* root = context.m_Node;
    while (root->m_Parent) root = root->m_Parent;
    // The root's flags belong to whoever stores the whole tree (its preset and pending marks).
    struct FlagsKeeper
    {
        YDataTreeNode& node;
        uint8_t flags;
        ~FlagsKeeper() { node.m_Flags = flags; }
    } keeper{*root, root->m_Flags};
    if (context.IsStoring())
    {
        StoreState(context);
        return;
    }
    YLock inlineLock(GetInlineLock(), true);
    YLock processing(GetProcessingLock(), true, kExclusive);
    YLock block(GetBlockLock(), true, kExclusive);
    StoreState(context);
}
