// The argument of every store routine: the data-tree node to write into or read from and the mode
// byte that says which. One routine serves both directions with one key order. It lives with the
// data tree so that every area that stores settings, from io upward, shares the one record.
#pragma once

#include <cstdint>

class YDataTreeNode;
template <int N>
class YStringT;
using YString = YStringT<60>;

struct YStoreContext
{
    enum : uint8_t
    {
        kStore = 0x01,        // set: save into the node; clear: load from it
        kCurrentKeys = 0x02,  // when loading: "#" keys; clear: the older "parameter" keys
    };
    // The two mode bits that a routine passes on to the contexts of sub-items.
    static constexpr uint8_t kModeBits = kStore | kCurrentKeys;
    // The root flag that marks a preset tree (bit 0 of the topmost node's flags). Preset loaders
    // set it before they load settings from a tree.
    static constexpr uint8_t kPresetTreeFlag = 0x01;

    uint8_t m_Flags = 0;
    YDataTreeNode* m_Node = nullptr;

    bool IsStoring() const { return (m_Flags & kStore) != 0; }
    bool IsCurrentFormat() const { return (m_Flags & kCurrentKeys) != 0; }
    // A context on another node (a sub-item) with the same two mode bits.
    YStoreContext On(YDataTreeNode* node) const { return YStoreContext{uint8_t(m_Flags & kModeBits), node}; }

    // The parameter marker: writing sets the attribute "#" = true; reading sets or clears
    // kCurrentKeys by the attribute (clear when missing), so parameters read the key form the
    // node was written with.
    void StoreParameterMarker();

    // Whether the topmost node of the context's tree carries the preset-tree flag.
    bool IsPresetTree() const;

    // Stores or restores count doubles as attributes named prefix + decimal(first + i): a store
    // writes a value that differs from fallback by 1e-10 or more; a restore reads a sub-item of
    // that name (its required "value" attribute) before an attribute of that name, parses the text
    // as a number (a decimal comma counts as a point) and gives fallback when both are missing.
    void StoreNumberedDoubles(double* values, int32_t count, const YString& prefix, int32_t first,
                              double fallback) const;

    // The same for 32-bit integers: a store writes a value that differs from fallback; a restore
    // reads a sub-item of that name (its required "value" attribute) before an attribute of that
    // name, as an integer, and gives fallback when both are missing.
    void StoreNumberedInts(int32_t* values, int32_t count, const YString& prefix, int32_t first,
                           int32_t fallback) const;

    // Writes the records of an owning array as sub-items named key, in order, each appended as the
    // node's last child; or reads them back: with clear the array is emptied first, then every
    // sub-item whose name equals key (ignoring case) is read, in document order, into a new
    // default record that is appended. Other sub-items are ignored. The records store themselves
    // through Store(const YStoreContext&). Defined in io/YStoreContextArray.h.
    template <class Array>
    void StoreArray(Array& array, const YString& key, bool clear) const;
};
