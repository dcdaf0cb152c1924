// The file-system services of YFile: tests, times, listings, relative paths, deleting, renaming,
// copying and starting programs. The path texts are in core/YFilePath.cpp.
#include "io/YFile.h"
#include "io/YFileSystemPath.h"

#include "core/YBuffer.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "io/YFileError.h"
#include "core/YMergeSort.h"
#include "core/YStringArray.h"
#include "core/YStringCompare.h"
#include "io/YBufferArray.h"
#include "io/YFileFilter.h"
#include "io/YFileIterator.h"
#include "io/YFileStream.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32File.h"
#include "platform/win32/Win32Process.h"
#include "platform/win32/Win32Shell.h"

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A symbolic link (to a folder or not): the tree walk and the copy never follow it.
bool IsLink(uint32_t attributes)
{
    return attributes != Win32::INVALID_FILE_ATTRIBUTES && (attributes & Win32::FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The order of file lists: a run of digits compares by its value wherever it stands ("file9"
// before "file10", "Take 007" with "Take 7"), other characters ignoring case and accents. The
// core's natural comparisons start numbers only at the start or after a blank, which leaves
// "file10" before "file9".
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int32_t CompareDigitRuns(const YString& a, int32_t& i, const YString& b, int32_t& j)
{
    const int32_t na = a.GetLength(), nb = b.GetLength();
    while (i < na - 1 && a[i] == u'0' && IsDigit(a[i + 1])) ++i;  // leading zeros do not count
    while (j < nb - 1 && b[j] == u'0' && IsDigit(b[j + 1])) ++j;
    int32_t endA = i, endB = j;
    while (endA < na && IsDigit(a[endA])) ++endA;
    while (endB < nb && IsDigit(b[endB])) ++endB;
    // Compared as digit texts, so runs of any length cannot overflow.
    int32_t order = (endA - i) - (endB - j);
    for (int32_t k = 0; order == 0 && k < endA - i; ++k) order = int32_t(a[i + k]) - int32_t(b[j + k]);
    i = endA;
    j = endB;
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int32_t CompareFileNames(const YString& a, const YString& b)
{
    const int32_t na = a.GetLength(), nb = b.GetLength();
    int32_t i = 0, j = 0;
    while (i < na && j < nb)
    {
        if (IsDigit(a[i]) && IsDigit(b[j]))
        {
            if (const int32_t order = CompareDigitRuns(a, i, b, j)) return order;
            continue;
        }
        const char16_t ca = FoldCase(FoldDiacritic(a[i])), cb = FoldCase(FoldDiacritic(b[j]));
        if (ca != cb) return int32_t(ca) - int32_t(cb);
        ++i;
        ++j;
    }
    return (i < na) - (j < nb);
}

// Sorts with a stable merge whose scratch block lies on the stack below this many texts.
constexpr int32_t kSortStackLimit = 1600;

void FillDateTime(const Win32::FILETIME& time, YDateTime* out)
{
    if (out == nullptr) return;
    Win32::SYSTEMTIME calendar;
    if (!Win32::FileTimeToSystemTime(&time, &calendar)) return;
    out->m_Hour = int8_t(calendar.wHour);
    out->m_Minute = int8_t(calendar.wMinute);
    out->m_Second = int8_t(calendar.wSecond);
    out->m_Microsecond = 0;
    out->m_Year = int16_t(calendar.wYear);
    out->m_Month = uint8_t(calendar.wMonth);
    out->m_Day = int8_t(calendar.wDay);
}

void DeleteTreeEntry(const YString& path, void*, bool isFolder)
{
    if (isFolder)
        YFile::RemoveDirectory(path);
    else
        YFile::DeleteFile(path);
}

// A zero-terminated UTF-16 copy of text in a pooled buffer.
const char16_t* AddText(YBufferArray& buffers, const YString& text)
{
    std::u16string copy = YFileSystemPath(text);
    YBuffer* buffer = buffers.AddCopy(copy.c_str(), int64_t(copy.size() + 1) * 2);
    return reinterpret_cast<const char16_t*>(buffer->GetData());
}

// Waits for a started process when asked; returns its exit code, or its id when not waiting.
int32_t FinishStart(Win32::HANDLE process, bool wait)
{
    int32_t result = 0;
    if (wait)
    {
        Win32::WaitForSingleObject(process, Win32::INFINITE);
        Win32::DWORD code = 0;
        Win32::GetExitCodeProcess(process, &code);
        result = int32_t(code);
    }
    else
        result = int32_t(Win32::GetProcessId(process));
    Win32::CloseHandle(process);
    return result;
}
}  // namespace

bool YFile::IsAccessibleDirectory(const YString& path)
{
    if (path.IsEmpty()) return true;
    const std::u16string text = YFileSystemPath(path);
    Win32::DWORD flags = 0;
    if (!Win32::GetVolumeInformationW(text.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) return false;
    const uint32_t attributes = Win32::GetFileAttributesW(text.c_str());
    if (attributes == Win32::INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & Win32::FILE_ATTRIBUTE_DIRECTORY) == 0)
    {
        Win32::SetLastError(ENOTDIR);  // so that a failure message names the reason
        return false;
    }
    return true;
}

bool YFile::IsHiddenEntry(const YString& folder, const YString& name)
{
    // The root "/" is a folder like any other; shorter texts name no folder.
    if (folder.GetLength() < 2 && !(folder.GetLength() == 1 && folder[0] == u'/')) return false;
    if (name.IsEmpty() || name[0] == u'.') return true;
    const uint32_t attributes = YFileAttributesOf(JoinPath(folder, name));
    const uint32_t both = Win32::FILE_ATTRIBUTE_HIDDEN | Win32::FILE_ATTRIBUTE_SYSTEM;
    return attributes != Win32::INVALID_FILE_ATTRIBUTES && (attributes & both) == both;
}

int64_t YFile::GetFileSize(const YString& path)
{
    // A folder opens as a stream here, where Windows refuses it: it has no size either way.
    const uint32_t attributes = YFileAttributesOf(path);
    if (attributes != Win32::INVALID_FILE_ATTRIBUTES && (attributes & Win32::FILE_ATTRIBUTE_DIRECTORY)) return -1;
    try
    {
        YFileStream stream(path, YFileStream::kRead);
        return stream.GetSize();
    }
    catch (const YException&)
    {
        return -1;
    }
}

void YFile::GetFileTimes(const YString& path, YDateTime* creation, YDateTime* lastWrite, YDateTime* lastAccess)
{
    Win32::HANDLE file = Win32::CreateFileW(YFileSystemPath(path).c_str(), Win32::GENERIC_READ,
                                            Win32::FILE_SHARE_READ | Win32::FILE_SHARE_WRITE, nullptr,
                                            Win32::OPEN_EXISTING, Win32::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == Win32::INVALID_HANDLE_VALUE) ThrowFileError("Cannot retrieve file time of  \"{0}\".", path);
    Win32::FILETIME created, accessed, written;
    const bool read = Win32::GetFileTime(file, &created, &accessed, &written) != 0;
    const uint32_t error = Win32::GetLastError();
    Win32::CloseHandle(file);
    if (!read)
    {
        Win32::SetLastError(error);
        ThrowFileError("Could not set system times to {0}.", path);
    }
    FillDateTime(created, creation);
    FillDateTime(written, lastWrite);
    FillDateTime(accessed, lastAccess);
}

void YFile::SetHidden(const YString& path, bool hidden)
{
    const std::u16string text = YFileSystemPath(path);
    uint32_t attributes = Win32::GetFileAttributesW(text.c_str());
    if (attributes == Win32::INVALID_FILE_ATTRIBUTES) return;
    if (hidden)
        attributes |= Win32::FILE_ATTRIBUTE_HIDDEN;
    else
        attributes &= ~Win32::FILE_ATTRIBUTE_HIDDEN;
    Win32::SetFileAttributesW(text.c_str(), attributes);
}

YString YFile::MakeRelativePath(const YString& target, const YString& base)
{
    if (target.CompareNoCase(base) == 0) return YString();
    if (base.IsEmpty()) return target;
    YStringArray targetParts, baseParts;
    target.Split(u'/', targetParts, YString());
    base.Split(u'/', baseParts, YString());
    const int32_t shorter = targetParts.GetCount() < baseParts.GetCount() ? targetParts.GetCount() : baseParts.GetCount();
    int32_t shared = 0;
    while (shared < shorter && targetParts[shared].CompareNoCase(baseParts[shared]) == 0) ++shared;
    if (shared == 0) return target;  // nothing in common, such as another drive
    YString result;
    for (int32_t i = shared; i < baseParts.GetCount(); ++i) result = JoinPath(result, YString(".."));
    for (int32_t i = shared; i < targetParts.GetCount(); ++i) result = JoinPath(result, targetParts[i]);
    return result;
}

void YFile::GetFileList(bool includeDirectories, bool includeFiles, const YString& base, const YString& folder,
                        bool recurse, YStringArray& list, YFileFilterList* filter, YFileListVisitor* visitor)
{
    const YString absolute = MakeAbsolutePath(folder);
    const YString prefix = base.IsEmpty() ? absolute : MakeRelativePath(absolute, MakeAbsolutePath(base));
    if (DirectoryExists(absolute))
    {
        GetFileListRecursed(includeDirectories, includeFiles, absolute, prefix, recurse, list, filter, visitor);
        YMergeSortT(list.GetData(), list.GetCount(), kSortStackLimit,
                    [](const YString& left, const YString& right) { return CompareFileNames(left, right) > 0; });
    }
    else if (includeFiles && Exists(absolute) && (filter == nullptr || filter->Accepts(absolute)))
        list.Add(prefix);
}

void YFile::GetFileListRecursed(bool includeDirectories, bool includeFiles, const YString& folder,
                                const YString& prefix, bool recurse, YStringArray& list, YFileFilterList* filter,
                                YFileListVisitor* visitor)
{
    YCatchConvention("YFile::GetFileListRecursed", [&] {
        if (visitor != nullptr && !visitor->EnterFolder(folder)) return;
        YFileIterator iterator(folder, includeDirectories || recurse, includeFiles, filter);
        YFileIteratorEntry entry;
        while (iterator.Next(entry))
        {
            const YString relative = JoinPath(prefix, entry.m_Name);
            if (entry.m_IsDirectory)
            {
                if (includeDirectories) list.Add(relative);
                if (recurse)
                    GetFileListRecursed(includeDirectories, includeFiles, JoinPath(folder, entry.m_Name), relative,
                                        recurse, list, filter, visitor);
            }
            else
                list.Add(relative);
        }
    });
}

int32_t YFile::ExecuteFile(YString path, const YStringArray* arguments, const YString& workingFolder, bool wait,
                           bool useShell)
{
    // The working folder applies to the started process only: the caller's current folder,
    // which every thread's relative paths depend on, never changes. Paths keep their '/'.
    const std::u16string folder = YFileSystemPath(workingFolder);
    const char16_t* folderText = workingFolder.IsEmpty() ? nullptr : folder.c_str();
    const std::u16string file = YFileSystemPath(path);
    if (!useShell)
    {
        Win32::HANDLE process = nullptr;
        {
            YBufferArray buffers;
            std::vector<const char16_t*> argv;
            argv.push_back(AddText(buffers, path));
            if (arguments != nullptr)
                for (const YString& argument : *arguments) argv.push_back(AddText(buffers, argument));
            argv.push_back(nullptr);
            process = Win32::SpawnProcessW(file.c_str(), argv.data(), folderText);
        }
        // A program that started is never started again through the shell, whatever it returns.
        if (process != nullptr) return FinishStart(process, wait);
    }

    YString parameters;
    if (arguments != nullptr) arguments->Join(parameters, YString(" "));
    const std::u16string parameterText = YFileSystemPath(parameters);
    Win32::SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = Win32::SEE_MASK_NOCLOSEPROCESS | Win32::SEE_MASK_FLAG_NO_UI;
    info.lpVerb = u"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameterText.c_str();
    info.lpDirectory = folderText;
    info.nShow = Win32::SW_SHOWNORMAL;
    if (!Win32::ShellExecuteExW(&info)) ThrowFileError("Could not execute file \"{0}\".", path);
    if (info.hProcess == nullptr) return 0;
    if (wait) return FinishStart(info.hProcess, true);
    Win32::CloseHandle(info.hProcess);
    return 0;
}

void YFile::ExecuteWWW(const YString& address)
{
    if (address.IsEmpty()) return;
    YCatchConvention("YFile::ExecuteWWW", [&] { ExecuteFile(address, nullptr, YString(), false, false); });
}

void YFile::ExecuteMail(const YString& address, const YString& subject)
{
    YString text("mailto: ");
    text.Append(address);
    if (!subject.IsEmpty())
    {
        text.Append(YString("?subject="));
        text.Append(subject);
    }
    YCatchConvention("YFile::ExecuteMail", [&] { ExecuteFile(text, nullptr, YString(), false, false); });
}

void YFile::DeleteFile(const YString& path)
{
    // Windows needs the read-only, hidden and system attributes cleared first; here a file's own
    // permissions never stop its deletion, and changing them would reach through a link.
    if (!Win32::DeleteFileW(YFileSystemPath(path).c_str())) ThrowFileError("Could not delete file \"{0}\".", path);
}

void YFile::RenameFile(const YString& oldPath, const YString& newPath)
{
    // Only the very same text is a rename onto itself: a change of case or of an accent names
    // another file and goes to the system.
    if (oldPath == newPath) return;
    if (!Win32::MoveFileW(YFileSystemPath(oldPath).c_str(), YFileSystemPath(newPath).c_str()))
        ThrowFileError("Could not rename file \"{0}\" to \"{1}\".", oldPath, newPath);
}

void YFile::RemoveDirectory(const YString& path)
{
    if (!Win32::RemoveDirectoryW(YFileSystemPath(path).c_str())) ThrowFileError("Could not remove directory \"{0}\".", path);
}

void YFile::ForEachInTree(const YString& path, TreeFunction function, void* context, bool skipStart)
{
    // The empty path lists the roots and the user's folders: it is no tree to walk.
    if (path.IsEmpty()) return;
    if (DirectoryExists(path) && !IsLink(YFileAttributesOf(path)))
    {
        YFileIterator iterator(path, true, true, nullptr);
        YFileIteratorEntry entry;
        while (iterator.Next(entry))
        {
            const YString full = JoinPath(path, entry.m_Name);
            if (entry.m_IsDirectory)
                ForEachInTree(full, function, context, false);
            else
                function(full, context, false);
        }
        if (!skipStart) function(path, context, true);
    }
    else
        function(path, context, false);
}

void YFile::DeleteTree(const YString& path) { ForEachInTree(path, DeleteTreeEntry, nullptr, false); }

void YFile::CopyFile(const YString& source, const YString& destination)
{
    constexpr int64_t kBlock = 65536;
    YFileStream in(source, YFileStream::kRead);
    YFileStream out(destination, YFileStream::kWrite | YFileStream::kCreate);
    std::unique_ptr<uint8_t[]> block(new uint8_t[kBlock]);
    for (;;)
    {
        const int64_t got = in.Read(block.get(), kBlock);
        if (got > 0) out.Write(block.get(), got);
        if (got < kBlock) break;
    }
}

void YFile::CopyPath(const YString& source, const YString& destination)
{
    const uint32_t attributes = YFileAttributesOf(source);
    if (IsLink(attributes) && (attributes & Win32::FILE_ATTRIBUTE_DIRECTORY))
    {
        // A link to a folder is copied as a link with the same target, never followed.
        const std::u16string link = YFileSystemPath(source);
        const uint32_t size = Win32::GetSymbolicLinkTargetW(link.c_str(), nullptr, 0);
        std::u16string target(size, u'\0');
        if (size == 0 || Win32::GetSymbolicLinkTargetW(link.c_str(), target.data(), size) + 1 != size)
            ThrowFileError("Could not create path \"{0}\".", destination);
        target.resize(size - 1);
        if (!Win32::CreateSymbolicLinkW(YFileSystemPath(destination).c_str(), target.c_str(),
                                        Win32::SYMBOLIC_LINK_FLAG_DIRECTORY))
            ThrowFileError("Could not create path \"{0}\".", destination);
        return;
    }
    // The empty path would list the roots and the user's folders: it is taken as a file name,
    // which the file stream refuses.
    if (source.IsEmpty() || !DirectoryExists(source))
    {
        CopyFile(source, destination);
        return;
    }
    CreatePath(destination);
    YStringArray names;
    GetFileList(true, true, source, source, false, names, nullptr, nullptr);
    for (const YString& name : names) CopyPath(JoinPath(source, name), JoinPath(destination, name));
}
