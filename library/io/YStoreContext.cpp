#include "io/YStoreContext.h"

#include "io/YDataTreeNode.h"

bool YStoreContext::IsPresetTree() const
{
    const YDataTreeNode* root = m_Node;
    if (!root) return false;
    while (root->m_Parent) root = root->m_Parent;
    return (root->m_Flags & kPresetTreeFlag) != 0;
}
