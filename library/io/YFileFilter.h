// File filters: a named kind of file with its extensions ("Audio files": wav, aiff, ...), and
// lists of them, which file listings and file dialogs test names against.
#pragma once

#include "core/YArray.h"
#include "core/YString.h"
#include "core/YStringArray.h"

class YFileFilter
{
public:
    // extensions: ';'-separated, without dots ("wav;mp3"); an empty text gives no extensions,
    // and a filter without extensions accepts every name.
    YFileFilter(const YString& description, const YString& extensions);

    // The index of extension among the sorted extensions (ignoring case and accents), or -1.
    int32_t FindExtension(const YString& extension) const;

    YString m_Description;
    YStringArray m_Extensions;  // sorted, so that they can be searched by halving
};

class YFileFilterList
{
public:
    YFileFilterList() = default;
    // A list with one filter.
    YFileFilterList(const YString& description, const YString& extensions) { Add(description, extensions); }
    virtual ~YFileFilterList() { Clear(false, true); }
    YFileFilterList(const YFileFilterList&) = delete;
    YFileFilterList& operator=(const YFileFilterList&) = delete;

    // Whether a file name passes: its extension (YFile::GetExtension) is one of some filter's,
    // or some filter has no extensions. An empty list accepts nothing.
    virtual bool Accepts(const YString& fileName);

    void Add(const YString& description, const YString& extensions);
    // keepObjects: only drops the pointers (another owner keeps the filters); otherwise deletes
    // them. freeArray: also frees the array's storage. The count becomes 0.
    void Clear(bool keepObjects, bool freeArray);

    int32_t GetCount() const { return m_Filters.GetCount(); }
    YFileFilter* GetFilter(int32_t index) const { return m_Filters[index]; }

    YArrayT<YFileFilter*> m_Filters;
};

// The standard lists, built when the library is loaded.
extern YFileFilterList AudioFileFilters;      // "Audio files": wav rf64 yaf aif aiff mp3 flac
extern YFileFilterList ImageFileFilters;      // "Image files": png jpg jpeg tga yimg
extern YFileFilterList TextFileFilters;       // "Text files": txt rtf doc pdf
extern YFileFilterList NeuralAmpFileFilters;  // "NeuralAmp files": nam
