// Windows shell services on POSIX: the shell folders, answered from the XDG base and user
// directories, and "open" through the desktop's opener (xdg-open).
#pragma once

#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Sync.h"

#include <cstdint>

namespace Win32
{
constexpr HRESULT E_FAIL = int32_t(0x80004005u);

// Shell folder ids (CSIDL). The ones without a counterpart here fail (see SHGetFolderPathW).
constexpr int CSIDL_PROGRAMS = 2;
constexpr int CSIDL_PERSONAL = 5;
constexpr int CSIDL_STARTMENU = 11;
constexpr int CSIDL_MYMUSIC = 13;
constexpr int CSIDL_MYVIDEO = 14;
constexpr int CSIDL_DESKTOPDIRECTORY = 16;
constexpr int CSIDL_FONTS = 20;
constexpr int CSIDL_COMMON_STARTMENU = 22;
constexpr int CSIDL_COMMON_PROGRAMS = 23;
constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 25;
constexpr int CSIDL_APPDATA = 26;
constexpr int CSIDL_COMMON_APPDATA = 35;
constexpr int CSIDL_WINDOWS = 36;
constexpr int CSIDL_PROGRAM_FILES = 38;
constexpr int CSIDL_MYPICTURES = 39;
constexpr int CSIDL_PROFILE = 40;
constexpr int CSIDL_PROGRAM_FILES_COMMON = 43;
constexpr int CSIDL_COMMON_DOCUMENTS = 46;
// Windows has no CSIDL for the downloads folder (only a known-folder id); this layer gives it
// one outside the Windows range so that it can be asked for the same way.
constexpr int CSIDL_DOWNLOADS_LAYER = 0x1000;
constexpr uint32_t SHGFP_TYPE_CURRENT = 0;

// Fills path (at least MAX_PATH units) with the folder, without a trailing '/'. The token must
// be null (there is no other user's token here). Fails (E_FAIL, path empty) for an id without a
// counterpart, when the home folder cannot be found, or when the result does not fit MAX_PATH.
// The mapping is the table in Win32Shell.cpp.
HRESULT SHGetFolderPathW(void* owner, int folder, HANDLE token, uint32_t flags, char16_t* path);

// ShellExecuteExW for the verb "open" (or none): hands lpFile, a file, folder or address, to the
// desktop's opener, the program "xdg-open" found along PATH, as its one argument. xdg-open takes
// no further arguments, so lpParameters is not passed on. A missing local file (a path that
// begins with '/') fails with ENOENT before anything starts, as Windows reports it. With
// SEE_MASK_NOCLOSEPROCESS, hProcess receives the opener's process handle.
constexpr uint32_t SEE_MASK_NOCLOSEPROCESS = 0x40;
constexpr uint32_t SEE_MASK_FLAG_NO_UI = 0x400;
constexpr int SW_SHOWNORMAL = 1;
struct SHELLEXECUTEINFOW
{
    uint32_t cbSize;
    uint32_t fMask;
    void* hwnd;
    const char16_t* lpVerb;
    const char16_t* lpFile;
    const char16_t* lpParameters;
    const char16_t* lpDirectory;
    int nShow;
    void* hInstApp;
    HANDLE hProcess;
};
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);
}  // namespace Win32
