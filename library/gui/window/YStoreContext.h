// The context of a settings routine that both stores and loads: one routine per group of
// settings serves both directions.
#pragma once

#include <cstdint>

class YDataTreeNode;

struct YStoreContext
{
    static constexpr uint8_t kStore = 1;

    uint8_t m_Flags = 0;  // bit 0 set: store into the node; clear: load from it
    YDataTreeNode* m_Node = nullptr;

    bool IsStoring() const { return (m_Flags & kStore) != 0; }
};
