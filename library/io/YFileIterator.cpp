#include "io/YFileIterator.h"

#include "io/YSystemFolders.h"
#include "io/YFile.h"
#include "io/YFileError.h"
#include "io/YFileFilter.h"
#include "platform/win32/Win32Drives.h"

#include <string>

namespace
{
// The special folders after the roots: home, desktop, documents, downloads.
const int32_t kSpecialFolders[] = {kSystemFolderHome, kSystemFolderDesktop, kSystemFolderDocuments,
                                   kSystemFolderDownloads};

bool IsDotEntry(const char16_t* name)
{
    return name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0));
}
}  // namespace

bool YFileIteratorEntry::SetFromFindData(const Win32::WIN32_FIND_DATAW& data)
{
    m_IsDirectory = (data.dwFileAttributes & Win32::FILE_ATTRIBUTE_DIRECTORY) != 0;
    return m_IsDirectory != 0;
}

YFileIterator::YFileIterator(const YString& path, bool includeDirectories, bool includeFiles, YFileFilterList* filter)
    : m_Path(path), m_IncludeDirectories(includeDirectories), m_IncludeFiles(includeFiles), m_Filter(filter)
{
    if (path.IsEmpty())
    {
        if (!includeDirectories) return;
        const uint32_t n = Win32::GetLogicalDriveStringsW(260, m_Drives);
        if (n > 0 && n < 260)
        {
            m_Cursor = m_Drives;
            m_SpecialFolder = 0;
        }
        return;
    }
    if (!YFile::IsAccessibleDirectory(path)) ThrowFileError("Could not access path \"{0}\" to get file list.", path);
    const YString pattern = YFile::JoinPath(path, YString("*"));
    std::u16string text(size_t(pattern.GetLength()), u'\0');
    pattern.CopyChars(text.data(), 0, pattern.GetLength());
    Win32::HANDLE find = Win32::FindFirstFileW(text.c_str(), &m_Data);
    if (find != Win32::INVALID_HANDLE_VALUE) m_Find = find;  // else the folder simply yields nothing
}

YFileIterator::~YFileIterator() { CloseListing(); }

void YFileIterator::CloseListing()
{
    if (m_Find != nullptr) Win32::FindClose(m_Find);
    m_Find = nullptr;
}

bool YFileIterator::Next(YFileIteratorEntry& entry)
{
    if (m_Cursor != nullptr)
    {
        if (*m_Cursor != 0)
        {
            int32_t length = 0;
            while (m_Cursor[length] != 0) ++length;
            // "C:\" is listed as C:, the root "/" as itself.
            int32_t shown = length;
            if (shown > 1 && (m_Cursor[shown - 1] == u'\\' || m_Cursor[shown - 1] == u'/')) --shown;
            entry.m_Name = YString::FromUTF16(m_Cursor, shown);
            entry.m_IsDirectory = 1;
            m_Cursor += length + 1;
            return true;
        }
        if (m_SpecialFolder >= 0 && m_SpecialFolder < 4)
        {
            entry.m_Name = GetSystemFolderPath(kSpecialFolders[m_SpecialFolder]);
            entry.m_IsDirectory = 1;
            entry.m_IsSpecialFolder = 1;
            entry.m_Priority = 1;
            ++m_SpecialFolder;
            return true;
        }
        m_SpecialFolder = -1;
        return false;
    }

    if (m_Find == nullptr) return false;
    for (;;)
    {
        if (!IsDotEntry(m_Data.cFileName))
        {
            const YString name = YString::FromUTF16(m_Data.cFileName);
            entry.m_Name = name;
            entry.SetFromFindData(m_Data);
            const bool accepted = entry.m_IsDirectory
                                      ? m_IncludeDirectories
                                      : m_IncludeFiles && (m_Filter == nullptr || m_Filter->Accepts(name));
            if (accepted)
            {
                // Fetch ahead, so that the end of the folder is known with its last entry.
                if (!Win32::FindNextFileW(m_Find, &m_Data)) CloseListing();
                return true;
            }
        }
        if (!Win32::FindNextFileW(m_Find, &m_Data))
        {
            CloseListing();
            return false;
        }
    }
}

YFileListItem::YFileListItem(const YFileIteratorEntry& entry)
    : m_Path(entry.m_Name),
      m_DisplayName(entry.m_IsSpecialFolder ? YFile::GetFileName(entry.m_Name) : entry.m_Name),
      m_IsDirectory(entry.m_IsDirectory),
      m_IsSpecialFolder(entry.m_IsSpecialFolder),
      m_Priority(entry.m_Priority)
{
}
