// The search of the preset and list filters: groups of terms, each term a case- and
// accent-insensitive YStringSearch.
//
// A search text is cut at '|' into groups and each group at '&' into terms: "drum&kick|snare"
// matches a text that holds both "drum" and "kick", or that holds "snare". No groups match every
// text, and so does a group without terms. The groups own their terms.
#pragma once

#include "core/YArray.h"
#include "core/YString.h"

#include <cstdint>

class YStringSearch;

class YSearchTermGroups
{
public:
    using Group = YArrayT<YStringSearch*, 0, false>;

    YSearchTermGroups() = default;
    YSearchTermGroups(const YSearchTermGroups&) = delete;
    YSearchTermGroups& operator=(const YSearchTermGroups&) = delete;
    ~YSearchTermGroups() { Clear(false, true); }

    // Replaces the whole content by the groups of the search text. Empty pieces between '|' make
    // no group; empty terms between '&' are kept (they match everything).
    void Set(const YString& searchText);
    // Removes every group. Unless keepTerms is set the groups and their terms are deleted; with it
    // only the group pointers are dropped (the caller has taken the groups over). freeStorage
    // also frees the group array.
    void Clear(bool keepTerms, bool freeStorage);

    // True when there are no groups, or when some group has every one of its terms in the text.
    bool Matches(const YString& text) const;

    int32_t GetGroupCount() const { return m_Groups.GetCount(); }
    Group* GetGroup(int32_t index) const { return m_Groups[index]; }

private:
    YArrayT<Group*, 0, false> m_Groups;
};
