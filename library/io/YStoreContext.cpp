#include "io/YStoreContext.h"

bool YStoreContext::IsPreset() const
{
    const YDataTreeNode* root = m_Node;
    if (!root) return false;
    while (root->m_Parent) root = root->m_Parent;
    return (root->m_Flags & 0x01) != 0;
}
