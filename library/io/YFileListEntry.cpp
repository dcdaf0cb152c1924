#include "io/YFileListEntry.h"

bool YFileListEntry::SetAttributes(uint32_t attributes)
{
    m_IsDirectory = (attributes & kDirectoryAttribute) != 0;
    return m_IsDirectory;
}
