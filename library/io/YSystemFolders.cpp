#include "io/YSystemFolders.h"

#include "core/YCriticalSection.h"
#include "io/YFile.h"
#include "platform/win32/Win32File.h"
#include "platform/win32/Win32Shell.h"

namespace
{
const YString kCompanyFolder("Brackenfold");

// How each entry of the system folder table is made from a shell folder. The shell folders
// themselves come from the platform layer's one table of where each lies on this system.
enum class Derive
{
    kAsReturned,
    kCompany,         // joined with the company folder
    kCompanyLibrary,  // joined with the company folder and "LIB"
};

struct TableRow
{
    int shellFolder;  // -1: not a shell folder (entries 20 and 21)
    Derive derive;
};

// Entries 2 and 16 name the home and downloads folders directly: deriving them from the
// documents folder, as on Windows, fails where documents are the home folder itself.
const TableRow kTable[kSystemFolderCount] = {
    {Win32::CSIDL_COMMON_APPDATA, Derive::kCompany},
    {Win32::CSIDL_APPDATA, Derive::kCompany},
    {Win32::CSIDL_PROFILE, Derive::kAsReturned},
    {Win32::CSIDL_COMMON_DOCUMENTS, Derive::kAsReturned},
    {Win32::CSIDL_PERSONAL, Derive::kAsReturned},
    {Win32::CSIDL_PROGRAM_FILES, Derive::kAsReturned},
    {Win32::CSIDL_PROGRAM_FILES_COMMON, Derive::kAsReturned},
    {Win32::CSIDL_COMMON_STARTMENU, Derive::kAsReturned},
    {Win32::CSIDL_STARTMENU, Derive::kAsReturned},
    {Win32::CSIDL_COMMON_PROGRAMS, Derive::kAsReturned},
    {Win32::CSIDL_PROGRAMS, Derive::kAsReturned},
    {Win32::CSIDL_COMMON_DESKTOPDIRECTORY, Derive::kAsReturned},
    {Win32::CSIDL_DESKTOPDIRECTORY, Derive::kAsReturned},
    {Win32::CSIDL_WINDOWS, Derive::kAsReturned},
    {Win32::CSIDL_COMMON_APPDATA, Derive::kCompanyLibrary},
    {Win32::CSIDL_FONTS, Derive::kAsReturned},
    {Win32::CSIDL_DOWNLOADS_LAYER, Derive::kAsReturned},
    {Win32::CSIDL_MYMUSIC, Derive::kAsReturned},
    {Win32::CSIDL_MYVIDEO, Derive::kAsReturned},
    {Win32::CSIDL_MYPICTURES, Derive::kAsReturned},
    {-1, Derive::kAsReturned},
    {-1, Derive::kAsReturned},
};

struct SystemFolders
{
    YCriticalSection lock;
    bool filled = false;
    YString entries[kSystemFolderCount];
};

SystemFolders& TheSystemFolders()
{
    // Never destroyed: the entries may be asked for during static destruction.
    static SystemFolders* folders = new SystemFolders();
    return *folders;
}

void Fill(SystemFolders& folders)
{
    folders.filled = true;
    for (int32_t n = 0; n < kSystemFolderCount; ++n)
    {
        const TableRow& row = kTable[n];
        if (row.shellFolder < 0) continue;
        char16_t buffer[Win32::MAX_PATH];
        if (Win32::SHGetFolderPathW(nullptr, row.shellFolder, nullptr, Win32::SHGFP_TYPE_CURRENT, buffer) != Win32::S_OK)
            continue;
        const YString folder = YFile::MakeAbsolutePath(YString::FromUTF16(buffer));
        switch (row.derive)
        {
        case Derive::kAsReturned: folders.entries[n] = folder; break;
        case Derive::kCompany: folders.entries[n] = YFile::JoinPath(folder, kCompanyFolder); break;
        case Derive::kCompanyLibrary:
        {
            YString library = kCompanyFolder;
            library.Append(YString("/LIB"));
            folders.entries[n] = YFile::JoinPath(folder, library);
            break;
        }
        }
    }
    if (folders.entries[kSystemFolderCommonDocuments].IsEmpty())
        folders.entries[kSystemFolderCommonDocuments] = folders.entries[kSystemFolderDocuments];

    char16_t temp[Win32::MAX_PATH];
    const uint32_t n = Win32::GetTempPathW(Win32::MAX_PATH, temp);
    if (n > 0 && n < Win32::MAX_PATH)
        folders.entries[kSystemFolderTemp] = YFile::MakeAbsolutePath(YString::FromUTF16(temp, int32_t(n)));
    else
        folders.entries[kSystemFolderTemp] = YFile::JoinPath(folders.entries[kSystemFolderWindows], YString("temp"));

    folders.entries[kSystemFolderUserTemp] = YFile::JoinPath(GetSystemFolderPath(kSystemFolderUserData), YString("!temp"));
}
}  // namespace

YString GetSystemFolderPath(int32_t number)
{
    if (number < 0 || number >= kSystemFolderCount) return YString();
    SystemFolders& folders = TheSystemFolders();
    YString path;
    {
        YLock lock(folders.lock);
        if (!folders.filled) Fill(folders);
        path = folders.entries[number];
    }
    if (number == kSystemFolderUserTemp) YFile::CreatePath(path);
    return path;
}
