// Windows file and folder services on POSIX, with Windows semantics where the system allows.
//
// Paths are zero-terminated UTF-16 and go to the system as bytes (Win32Path.h). Failures return
// false, INVALID_FILE_ATTRIBUTES, INVALID_HANDLE_VALUE or 0 and set the calling thread's last
// error (an errno value).
//
// Attributes. This system keeps none of the Windows attribute bits, so they are derived:
// DIRECTORY for folders, READONLY when the owner may not write, HIDDEN for names that begin with
// '.', NORMAL when nothing else applies. SYSTEM is never set. A symbolic link carries
// REPARSE_POINT, plus DIRECTORY when it leads to a folder, as a Windows directory link does:
// callers that must not follow links into folders test REPARSE_POINT.
#pragma once

#include "platform/win32/Win32Sync.h"

#include <cstdint>

namespace Win32
{
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD MAX_PATH = 260;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000u;

constexpr DWORD SYMBOLIC_LINK_FLAG_DIRECTORY = 0x1;

// The handle value that CreateFileW and FindFirstFileW return on failure.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~uintptr_t(0));

// 100-nanosecond intervals since 1 January 1601 (UTC).
struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
struct SYSTEMTIME
{
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

struct WIN32_FIND_DATAW
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    char16_t cFileName[MAX_PATH];
};

DWORD GetFileAttributesW(const char16_t* path);
// Only READONLY can be kept: setting it takes the write permissions away, clearing it gives the
// owner write permission back. The other bits cannot be stored and are ignored. Never follows a
// symbolic link (its own permissions do not count on this system).
BOOL SetFileAttributesW(const char16_t* path, DWORD attributes);

// Answers for the volume that holds rootPath (any path on it will do here). Buffers may be
// null; the volume name is empty, the serial number is the device number.
BOOL GetVolumeInformationW(const char16_t* rootPath, char16_t* volumeName, DWORD volumeNameSize, DWORD* serialNumber,
                           DWORD* maximumComponentLength, DWORD* fileSystemFlags, char16_t* fileSystemName,
                           DWORD fileSystemNameSize);

// Lists the folder named by the pattern's folder part, delivering the entries whose names match
// its last component ('*' and '?' as wildcards), "." and ".." included, in the system's order.
// Fails with ENOENT when nothing matches, as Windows does.
HANDLE FindFirstFileW(const char16_t* pattern, WIN32_FIND_DATAW* data);
// False (last error ENOENT, "no more files") after the last entry.
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE find);

// Removes a file or a symbolic link (never what the link leads to); a folder fails (EISDIR).
// The file's own permissions do not matter here, so read-only files are deleted too.
BOOL DeleteFileW(const char16_t* path);
// Creates one folder; its parent must exist. securityAttributes must be null.
BOOL CreateDirectoryW(const char16_t* path, void* securityAttributes);
// Removes an empty folder (not a link to one).
BOOL RemoveDirectoryW(const char16_t* path);
// Renames a file or folder within one volume. An existing destination is never replaced
// (EEXIST), as on Windows.
BOOL MoveFileW(const char16_t* existingPath, const char16_t* newPath);

// Creates a symbolic link at linkPath that leads to target (taken as it is, relative or not).
BOOL CreateSymbolicLinkW(const char16_t* linkPath, const char16_t* target, DWORD flags);
// The target text of a symbolic link, with the buffer rule of GetCurrentDirectoryW. Windows
// needs a device control request for this; the call is this layer's own.
DWORD GetSymbolicLinkTargetW(const char16_t* linkPath, char16_t* buffer, DWORD size);

// The process's current folder: its length, or the size needed (with terminator) when the
// buffer is too small.
DWORD GetCurrentDirectoryW(DWORD size, char16_t* buffer);
// The temporary folder ($TMPDIR when it names a folder, else /tmp) with a trailing '/', with the
// same result rule.
DWORD GetTempPathW(DWORD size, char16_t* buffer);

// Opens a file. Access GENERIC_READ and/or GENERIC_WRITE; the sharing mode is accepted and not
// enforced (this system has no sharing locks). A folder opens only with FILE_FLAG_BACKUP_SEMANTICS,
// as on Windows; other flags and the template are ignored. The handle is closed with CloseHandle.
HANDLE CreateFileW(const char16_t* path, DWORD access, DWORD shareMode, void* securityAttributes, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
// Any of the outputs may be null. The creation time is the birth time where the file system
// records one, else the last write time.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
// UTC calendar date and time; fails for times beyond the year 30827.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
}  // namespace Win32
