// One entry of a directory listing, filled by the directory walk for each entry it finds.
#pragma once

#include "core/YString.h"

#include <cstdint>

class YFileListEntry
{
public:
    virtual ~YFileListEntry() = default;

    // Takes the entry's attribute bits as the system's directory search gives them: the entry
    // is a directory when the directory attribute (16) is set. Returns whether it is one; the
    // walk descends into directories and collects the other entries as files.
    virtual bool SetAttributes(uint32_t attributes);

    static constexpr uint32_t kDirectoryAttribute = 16;

    YString m_Name;
    bool m_IsDirectory = false;
};
