// The argument of every store routine: the data-tree node to write into or read from and the mode
// byte that says which. One routine serves both directions.
#pragma once

#include "io/YDataTreeNode.h"

#include <cstdint>
#include <memory>

struct YStoreContext
{
    // Bit 0 set: write into the node; clear: read from it. Bit 1 is a second mode bit that store
    // routines pass on unchanged; the other bits stay as the caller set them.
    static constexpr uint8_t kStore = 0x01;
    static constexpr uint8_t kModeBits = 0x03;

    uint8_t m_Flags = 0;
    YDataTreeNode* m_Node = nullptr;

    bool IsStoring() const { return (m_Flags & kStore) != 0; }
    // A context on another node (a sub-item) with the same two mode bits.
    YStoreContext On(YDataTreeNode* node) const { return YStoreContext{uint8_t(m_Flags & kModeBits), node}; }

    // Bit 0 of the root's flags: the tree is a preset. Preset loaders set it on the root before
    // they load settings; store routines walk up to the root to test it.
    bool IsPreset() const;

    // Writes the records of an owning array as sub-items named key, in order, each appended as the
    // node's last child; or reads them back: with clear the array is emptied first, then every
    // sub-item whose name equals key (ignoring case) is read, in document order, into a new
    // default record that is appended. Other sub-items are ignored. The records store themselves
    // through Store(const YStoreContext&).
    template <class Array>
    void StoreArray(Array& array, const YString& key, bool clear) const
    {
        using Element = typename Array::Element;
        if (IsStoring())
        {
            for (int32_t i = 0; i < array.GetCount(); ++i) array[i]->Store(On(m_Node->AddSubItem(key)));
            return;
        }
        if (clear) array.Clear();
        YDataTreeSubItemIterator items;
        items.Begin(*m_Node, key);
        while (items.Next())
        {
            auto element = std::make_unique<Element>();
            element->Store(On(items.GetCurrent()));
            array.Append(std::move(element));
        }
    }
};
