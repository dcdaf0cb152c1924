// File-type filters: a filter names a kind of file and lists its extensions ("Audio files" with
// "wav;rf64;yaf;aif;aiff;mp3;flac"); a filter list groups filters. The file browser and the file
// dialogs show a list as their file types, and directory listings keep the files it accepts.
#pragma once

#include "core/YArray.h"
#include "core/YString.h"
#include "core/YStringArray.h"

class YFileFilter
{
public:
    // Splits the extension text at every ';' (extensions without the dot) and sorts the pieces in
    // no-case order; an empty text leaves the filter without extensions, and such a filter
    // accepts every file.
    YFileFilter(const YString& description, const YString& extensions);

    // The index of ext among the sorted extensions first..last (inclusive), compared as whole
    // texts ignoring case and accents, found by halving; -1 when it is not there.
    int32_t FindExtension(int32_t first, int32_t last, const YString& ext) const;

    YString m_Description;
    YStringArray m_Extensions;
};

class YFileFilterList
{
public:
    YFileFilterList() = default;
    // The list owns its filters, so it is not copied.
    YFileFilterList(const YFileFilterList&) = delete;
    YFileFilterList& operator=(const YFileFilterList&) = delete;
    virtual ~YFileFilterList() { Clear(false, true); }

    // Whether some filter accepts the file name: a filter without extensions accepts every name,
    // another one a name whose extension (the text after the last '.'; empty without one) it
    // lists. A list without filters accepts nothing.
    virtual bool Accepts(const YString& fileName) const;

    // Appends a filter made from the two texts.
    void Add(const YString& description, const YString& extensions);

    // Empties the list. keepObjects: the filters stay alive for another owner that holds their
    // pointers; otherwise they are deleted. freeArray: the pointer array's memory is released too.
    void Clear(bool keepObjects, bool freeArray) noexcept;

    int32_t GetCount() const { return m_Filters.GetCount(); }
    const YFileFilter* GetFilter(int32_t index) const { return m_Filters[index]; }

    // In the order of Add; the array grows by one slot when full.
    YArrayT<YFileFilter*> m_Filters;
};
