// Enumeration of a folder's entries, one at a time, for the listings, the tree walk and the file
// browser. An empty path lists the file-system roots and then the user's home, desktop,
// documents and downloads folders.
#pragma once

#include "core/YString.h"
#include "platform/win32/Win32File.h"

#include <cstdint>

class YFileFilterList;

// One entry of an enumeration. The caller constructs it with all flags 0 and hands it to every
// step; each step overwrites the name and sets the flags that apply.
class YFileIteratorEntry
{
public:
    virtual ~YFileIteratorEntry() = default;
    // Takes the directory flag from the listing record's attributes; returns it.
    virtual bool SetFromFindData(const Win32::WIN32_FIND_DATAW& data);

    YString m_Name;
    uint8_t m_IsDirectory = 0;
    uint8_t m_IsSpecialFolder = 0;
    uint8_t m_Priority = 0;  // 1 for the special folders
};

class YFileIterator
{
public:
    // A non-empty path that is not an accessible folder throws "Could not access path "{0}" to
    // get file list." (with the system's text). Folders are delivered when includeDirectories
    // is set and never filtered; files when includeFiles is set and the filter (may be null)
    // accepts them. Hidden entries are delivered like any other; "." and ".." never are.
    YFileIterator(const YString& path, bool includeDirectories, bool includeFiles, YFileFilterList* filter);
    ~YFileIterator();
    YFileIterator(const YFileIterator&) = delete;
    YFileIterator& operator=(const YFileIterator&) = delete;

    // Fills entry with the next entry; false when there is none.
    bool Next(YFileIteratorEntry& entry);

private:
    void CloseListing();

    YString m_Path;
    bool m_IncludeDirectories;
    bool m_IncludeFiles;
    YFileFilterList* m_Filter;
    int32_t m_SpecialFolder = -1;        // the next special folder to deliver; -1 none left
    Win32::HANDLE m_Find = nullptr;      // the open listing
    Win32::WIN32_FIND_DATAW m_Data{};    // the record fetched ahead
    char16_t m_Drives[260]{};
    const char16_t* m_Cursor = nullptr;  // the next root string while roots are listed
};

// An entry of the file browser's lists, made from an enumeration entry.
struct YFileListItem
{
    explicit YFileListItem(const YFileIteratorEntry& entry);

    YString m_Path;
    YString m_DisplayName;  // the folder's own name for a special folder ("Desktop")
    uint8_t m_IsDirectory;
    uint8_t m_IsSpecialFolder;
    uint8_t m_Priority;
    // Owned by the file browser, which fills them.
    int32_t m_Kind = 0;
    void* m_Object = nullptr;
    int32_t m_Value = 0;
};
