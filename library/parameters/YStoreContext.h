// The store context that every Store operation of parameters and values receives: one
// operation serves both directions with one key order.
#pragma once

#include <cstdint>

class YDataTreeNode;

struct YStoreContext
{
    enum : uint8_t
    {
        kStore = 0x01,        // set: save into the node; clear: load from it
        kCurrentKeys = 0x02,  // when loading: "#" keys; clear: the older "parameter" keys
    };
    // The root flag that marks a preset tree (bit 0 of the topmost node's flags).
    static constexpr uint8_t kPresetTreeFlag = 0x01;

    uint8_t m_Flags = 0;
    YDataTreeNode* m_Node = nullptr;

    bool IsStoring() const { return (m_Flags & kStore) != 0; }
    bool IsCurrentFormat() const { return (m_Flags & kCurrentKeys) != 0; }
    // Whether the topmost node of the context's tree carries the preset-tree flag: such a store
    // is restricted to the parameters that take part in presets.
    bool IsPresetTree() const;
};
