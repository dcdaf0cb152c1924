#include "platform/win32/Win32File.h"

#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Path.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Win32
{
namespace
{
BOOL FailFile(int error)
{
    SetLastError(uint32_t(error));
    return 0;
}

// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDifference = 11644473600;

FILETIME ToFileTime(int64_t seconds, int64_t nanoseconds)
{
    int64_t ticks = (seconds + kEpochDifference) * 10000000 + nanoseconds / 100;
    if (ticks < 0) ticks = 0;
    return FILETIME{DWORD(uint64_t(ticks) & 0xFFFFFFFFu), DWORD(uint64_t(ticks) >> 32)};
}

// The last component of a path (bytes).
const char* LastComponent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1;
}

bool IsHiddenName(const char* name)
{
    return name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// own: the entry itself (not followed); leadsToFolder: a link whose target is a folder.
DWORD Attributes(const struct stat& own, bool leadsToFolder, const char* name)
{
    DWORD attributes = 0;
    if (S_ISLNK(own.st_mode))
    {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        if (leadsToFolder) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    }
    else if (S_ISDIR(own.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if ((own.st_mode & S_IWUSR) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (IsHiddenName(name)) attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

// Windows wildcard match of a whole name: '*' any run, '?' one character (UTF-8 bytes here, so
// '?' matches one byte; only "*" is used by the framework).
bool MatchesPattern(const char* pattern, const char* name)
{
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name)
    {
        if (*pattern == '*')
        {
            star = pattern++;
            resume = name;
        }
        else if (*pattern == '?' || *pattern == *name)
        {
            ++pattern;
            ++name;
        }
        else if (star)
        {
            pattern = star + 1;
            name = ++resume;
        }
        else
            return false;
    }
    while (*pattern == '*') ++pattern;
    return *pattern == 0;
}

class FileObject : public KernelObject
{
public:
    explicit FileObject(int fd) : m_Fd(fd) {}
    ~FileObject() override { ::close(m_Fd); }
    DWORD Wait(DWORD) override { return WAIT_OBJECT_0; }  // no overlapped operations here
    int m_Fd;
};

class FindObject : public KernelObject
{
public:
    FindObject(DIR* dir, std::string pattern) : m_Dir(dir), m_Pattern(std::move(pattern)) {}
    ~FindObject() override { ::closedir(m_Dir); }
    DWORD Wait(DWORD) override
    {
        SetLastError(EBADF);
        return WAIT_FAILED;
    }
    // Fills data with the next matching entry; false at the end.
    bool Next(WIN32_FIND_DATAW* data)
    {
        for (;;)
        {
            errno = 0;
            const dirent* entry = ::readdir(m_Dir);
            if (entry == nullptr)
            {
                SetLastError(errno != 0 ? uint32_t(errno) : uint32_t(ENOENT));
                return false;
            }
            if (!MatchesPattern(m_Pattern.c_str(), entry->d_name)) continue;
            const std::u16string name = PathFromBytes(entry->d_name, std::strlen(entry->d_name));
            if (name.size() >= MAX_PATH) continue;  // cannot be delivered in the record
            struct stat own;
            if (::fstatat(::dirfd(m_Dir), entry->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
            bool leadsToFolder = false;
            if (S_ISLNK(own.st_mode))
            {
                struct stat target;
                leadsToFolder = ::fstatat(::dirfd(m_Dir), entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
            }
            data->dwFileAttributes = Attributes(own, leadsToFolder, entry->d_name);
            data->ftCreationTime = ToFileTime(own.st_mtim.tv_sec, own.st_mtim.tv_nsec);
            data->ftLastAccessTime = ToFileTime(own.st_atim.tv_sec, own.st_atim.tv_nsec);
            data->ftLastWriteTime = ToFileTime(own.st_mtim.tv_sec, own.st_mtim.tv_nsec);
            const uint64_t size = S_ISREG(own.st_mode) ? uint64_t(own.st_size) : 0;
            data->nFileSizeHigh = DWORD(size >> 32);
            data->nFileSizeLow = DWORD(size & 0xFFFFFFFFu);
            for (size_t i = 0; i < name.size(); ++i) data->cFileName[i] = name[i];
            data->cFileName[name.size()] = 0;
            return true;
        }
    }

private:
    DIR* m_Dir;
    std::string m_Pattern;
};
}  // namespace

DWORD GetFileAttributesW(const char16_t* path)
{
    const std::string bytes = PathToBytes(path);
    struct stat own;
    if (bytes.empty() || ::lstat(bytes.c_str(), &own) != 0)
    {
        SetLastError(bytes.empty() ? ENOENT : uint32_t(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    bool leadsToFolder = false;
    if (S_ISLNK(own.st_mode))
    {
        struct stat target;
        leadsToFolder = ::stat(bytes.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    }
    return Attributes(own, leadsToFolder, LastComponent(bytes));
}

BOOL SetFileAttributesW(const char16_t* path, DWORD attributes)
{
    const std::string bytes = PathToBytes(path);
    struct stat own;
    if (bytes.empty() || ::lstat(bytes.c_str(), &own) != 0) return FailFile(bytes.empty() ? ENOENT : errno);
    if (S_ISLNK(own.st_mode) || S_ISDIR(own.st_mode)) return 1;
    mode_t mode = own.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= mode_t(~(S_IWUSR | S_IWGRP | S_IWOTH));
    else
        mode |= S_IWUSR;
    if (mode != (own.st_mode & 07777) && ::chmod(bytes.c_str(), mode) != 0) return FailFile(errno);
    return 1;
}

BOOL GetVolumeInformationW(const char16_t* rootPath, char16_t* volumeName, DWORD volumeNameSize, DWORD* serialNumber,
                           DWORD* maximumComponentLength, DWORD* fileSystemFlags, char16_t* fileSystemName,
                           DWORD fileSystemNameSize)
{
    const std::string bytes = PathToBytes(rootPath);
    struct statvfs volume;
    struct stat info;
    if (bytes.empty() || ::statvfs(bytes.c_str(), &volume) != 0 || ::stat(bytes.c_str(), &info) != 0)
        return FailFile(bytes.empty() ? ENOENT : errno);
    if (volumeName && volumeNameSize > 0) volumeName[0] = 0;
    if (serialNumber) *serialNumber = DWORD(info.st_dev);
    if (maximumComponentLength) *maximumComponentLength = DWORD(volume.f_namemax);
    // FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK, and
    // FILE_READ_ONLY_VOLUME for a read-only mount.
    if (fileSystemFlags) *fileSystemFlags = 0x7 | ((volume.f_flag & ST_RDONLY) ? 0x80000u : 0u);
    if (fileSystemName && fileSystemNameSize > 0) fileSystemName[0] = 0;
    return 1;
}

HANDLE FindFirstFileW(const char16_t* pattern, WIN32_FIND_DATAW* data)
{
    const std::string bytes = PathToBytes(pattern);
    const size_t slash = bytes.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string(".") : bytes.substr(0, slash);
    if (folder.empty()) folder = "/";
    const std::string names = slash == std::string::npos ? bytes : bytes.substr(slash + 1);
    if (names.empty())
    {
        FailFile(ENOENT);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
    {
        FailFile(errno);
        return INVALID_HANDLE_VALUE;
    }
    FindObject* find = new FindObject(dir, names);
    if (!find->Next(data))
    {
        const DWORD error = GetLastError();
        delete find;
        FailFile(int(error));
        return INVALID_HANDLE_VALUE;
    }
    return find;
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data)
{
    FindObject* object = dynamic_cast<FindObject*>(find);
    if (object == nullptr) return FailFile(EBADF);
    return object->Next(data) ? 1 : 0;
}

BOOL FindClose(HANDLE find)
{
    FindObject* object = dynamic_cast<FindObject*>(find);
    if (object == nullptr) return FailFile(EBADF);
    delete object;
    return 1;
}

BOOL DeleteFileW(const char16_t* path)
{
    const std::string bytes = PathToBytes(path);
    if (bytes.empty()) return FailFile(ENOENT);
    return ::unlink(bytes.c_str()) == 0 ? 1 : FailFile(errno);
}

BOOL CreateDirectoryW(const char16_t* path, void* securityAttributes)
{
    if (securityAttributes != nullptr) return FailFile(EINVAL);
    const std::string bytes = PathToBytes(path);
    if (bytes.empty()) return FailFile(ENOENT);
    return ::mkdir(bytes.c_str(), 0777) == 0 ? 1 : FailFile(errno);
}

BOOL RemoveDirectoryW(const char16_t* path)
{
    const std::string bytes = PathToBytes(path);
    if (bytes.empty()) return FailFile(ENOENT);
    return ::rmdir(bytes.c_str()) == 0 ? 1 : FailFile(errno);
}

BOOL MoveFileW(const char16_t* existingPath, const char16_t* newPath)
{
    const std::string from = PathToBytes(existingPath);
    const std::string to = PathToBytes(newPath);
    if (from.empty() || to.empty()) return FailFile(ENOENT);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 1;
    if (errno != EINVAL && errno != ENOSYS) return FailFile(errno);
    // The file system cannot refuse replacing by itself: test first (a narrow race remains).
    struct stat existing;
    if (::lstat(to.c_str(), &existing) == 0) return FailFile(EEXIST);
    return ::rename(from.c_str(), to.c_str()) == 0 ? 1 : FailFile(errno);
}

BOOL CreateSymbolicLinkW(const char16_t* linkPath, const char16_t* target, DWORD)
{
    const std::string link = PathToBytes(linkPath);
    const std::string to = PathToBytes(target);
    if (link.empty() || to.empty()) return FailFile(ENOENT);
    return ::symlink(to.c_str(), link.c_str()) == 0 ? 1 : FailFile(errno);
}

DWORD GetSymbolicLinkTargetW(const char16_t* linkPath, char16_t* buffer, DWORD size)
{
    const std::string link = PathToBytes(linkPath);
    std::string target(256, '\0');
    for (;;)
    {
        const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
        if (n < 0) return FailFile(errno);
        if (size_t(n) < target.size())
        {
            target.resize(size_t(n));
            break;
        }
        target.resize(target.size() * 2);
    }
    return CopyToBuffer(PathFromBytes(target), buffer, size);
}

DWORD GetCurrentDirectoryW(DWORD size, char16_t* buffer)
{
    std::string folder(512, '\0');
    while (::getcwd(folder.data(), folder.size()) == nullptr)
    {
        if (errno != ERANGE) return FailFile(errno);
        folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    return CopyToBuffer(PathFromBytes(folder), buffer, size);
}

DWORD GetTempPathW(DWORD size, char16_t* buffer)
{
    std::string folder = "/tmp";
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] == '/')
    {
        struct stat info;
        if (::stat(tmp, &info) == 0 && S_ISDIR(info.st_mode)) folder = tmp;
    }
    if (folder.back() != '/') folder += '/';
    return CopyToBuffer(PathFromBytes(folder), buffer, size);
}

HANDLE CreateFileW(const char16_t* path, DWORD access, DWORD, void* securityAttributes, DWORD disposition,
                   DWORD flags, HANDLE)
{
    const std::string bytes = PathToBytes(path);
    int mode = O_CLOEXEC;
    if ((access & GENERIC_READ) && (access & GENERIC_WRITE))
        mode |= O_RDWR;
    else if (access & GENERIC_WRITE)
        mode |= O_WRONLY;
    else
        mode |= O_RDONLY;
    switch (disposition)
    {
    case CREATE_NEW: mode |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: mode |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: mode |= O_CREAT; break;
    case TRUNCATE_EXISTING: mode |= O_TRUNC; break;
    default: FailFile(EINVAL); return INVALID_HANDLE_VALUE;
    }
    if (securityAttributes != nullptr || bytes.empty())
    {
        FailFile(bytes.empty() ? ENOENT : EINVAL);
        return INVALID_HANDLE_VALUE;
    }
    const int fd = ::open(bytes.c_str(), mode, 0666);
    if (fd < 0)
    {
        FailFile(errno);
        return INVALID_HANDLE_VALUE;
    }
    struct stat info;
    if ((flags & FILE_FLAG_BACKUP_SEMANTICS) == 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
    {
        ::close(fd);
        FailFile(EISDIR);
        return INVALID_HANDLE_VALUE;
    }
    return new FileObject(fd);
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite)
{
    FileObject* object = dynamic_cast<FileObject*>(file);
    if (object == nullptr) return FailFile(EBADF);
    struct statx info;
    if (::statx(object->m_Fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return FailFile(errno);
    const statx_timestamp born = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
    if (creation) *creation = ToFileTime(born.tv_sec, born.tv_nsec);
    if (lastAccess) *lastAccess = ToFileTime(info.stx_atime.tv_sec, info.stx_atime.tv_nsec);
    if (lastWrite) *lastWrite = ToFileTime(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    return 1;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime)
{
    const uint64_t ticks = (uint64_t(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime;
    if (ticks > 0x7FFFFFFFFFFFFFFFull) return FailFile(EINVAL);
    const uint64_t milliseconds = ticks / 10000;
    const uint64_t seconds = milliseconds / 1000;
    const int64_t days1601 = int64_t(seconds / 86400);
    const uint64_t secondOfDay = seconds % 86400;
    // Civil date from a day count (proleptic Gregorian), counted from 0000-03-01.
    const int64_t z = days1601 - 134774 + 719468;  // days since 1970-01-01, then since 0000-03-01
    const int64_t era = z / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    if (year > 30827) return FailFile(EINVAL);
    systemTime->wYear = uint16_t(year);
    systemTime->wMonth = uint16_t(month);
    systemTime->wDayOfWeek = uint16_t((days1601 + 1) % 7);  // 1601-01-01 was a Monday
    systemTime->wDay = uint16_t(day);
    systemTime->wHour = uint16_t(secondOfDay / 3600);
    systemTime->wMinute = uint16_t(secondOfDay / 60 % 60);
    systemTime->wSecond = uint16_t(secondOfDay % 60);
    systemTime->wMilliseconds = uint16_t(milliseconds % 1000);
    return 1;
}
}  // namespace Win32
