// A list of named values in the order they were added, such as the header fields and form fields
// of an HTTP request or reply. Its nodes come from the process-wide node pool.
//
// Sort orders the entries by name without regard to case and accents (stable), the order in which
// FindByName searches.
#pragma once

#include "core/YArray.h"
#include "core/YString.h"

class YNamedValueList
{
public:
    struct Node
    {
        YString24 m_Name;
        YString24 m_Value;
    };

    YNamedValueList() = default;
    YNamedValueList(const YNamedValueList&) = delete;
    YNamedValueList& operator=(const YNamedValueList&) = delete;
    ~YNamedValueList() { DeleteAll(true); }

    // Appends an entry; returns its index.
    int32_t Add(const YString& name, const YString& value);

    int32_t GetCount() const { return m_Nodes.GetCount(); }
    const Node& operator[](int32_t i) const { return *m_Nodes[i]; }

    // Stable bottom-up merge sort by name (YString::CompareNoCase).
    void Sort();
    // Binary search of the sorted entries first..last; the index of an entry with that name or -1.
    int32_t FindByName(int32_t first, int32_t last, const YString& name) const;

    // Returns every node to the pool; freeArray also frees the array (count and capacity 0).
    void DeleteAll(bool freeArray);
    void Clear() { DeleteAll(true); }

private:
    YArrayT<Node*> m_Nodes;
};
