// The path texts, existence tests and folder creation of YFile.
#include "io/YFile.h"
#include "io/YFileSystemPath.h"

#include "io/YFileError.h"
#include "platform/win32/Win32File.h"

#include <string>

namespace
{
int32_t LastIndexOf(const YString& text, char16_t ch, int32_t from)
{
    for (int32_t i = from; i >= 0; --i)
        if (text[i] == ch) return i;
    return -1;
}

int32_t LastIndexOf(const YString& text, char16_t ch) { return LastIndexOf(text, ch, text.GetLength() - 1); }

// The last '\', else the last '/': where both occur, the backslash wins.
int32_t LastSeparator(const YString& text)
{
    const int32_t backslash = LastIndexOf(text, u'\\');
    return backslash >= 0 ? backslash : LastIndexOf(text, u'/');
}

bool IsSingleSeparator(const YString& text) { return text.GetLength() == 1 && (text[0] == u'/' || text[0] == u'\\'); }

bool StartsWithParent(const YString& text)
{
    const int32_t n = text.GetLength();
    return n >= 2 && text[0] == u'.' && text[1] == u'.' && (n == 2 || text[2] == u'/');
}

// Above the root is the root: drops the leading "../" parts of a path joined to "/".
void DropParentsAtRoot(YString& relative)
{
    while (StartsWithParent(relative)) relative.Delete(0, 3);
}

bool IsBareDrive(const YString& path) { return path.GetLength() == 2 && path[1] == u':'; }

YString CurrentFolder()
{
    std::u16string buffer(520, u'\0');
    uint32_t n = Win32::GetCurrentDirectoryW(uint32_t(buffer.size()), buffer.data());
    if (n >= buffer.size())
    {
        buffer.assign(n, u'\0');
        n = Win32::GetCurrentDirectoryW(uint32_t(buffer.size()), buffer.data());
        if (n >= buffer.size()) n = 0;
    }
    return YString::FromUTF16(buffer.data(), int32_t(n));
}
}  // namespace

YString YFile::MakeAbsolutePath(const YString& path)
{
    const int32_t n = path.GetLength();
    if (n == 0) return YString();
    const bool absolute = path[0] == u'/' || (n >= 2 && path[0] == u'\\' && path[1] == u'\\') || (n >= 2 && path[1] == u':');
    YString result;
    if (!absolute)
    {
        // Without a current folder (it was deleted) the path stays relative rather than being
        // taken from the root.
        const YString current = CurrentFolder();
        if (!current.IsEmpty())
        {
            result = MakeAbsolutePath(current);
            if (result.Last() != u'/') result.Append(u'/');
        }
    }
    result.Append(path);
    result.ReplaceChar(u'\\', u'/');
    int32_t end = result.GetLength();
    while (end > 1 && result[end - 1] == u'/') --end;
    if (end < result.GetLength()) result.Delete(end, result.GetLength() - end);
    return result;
}

YString YFile::JoinPath(const YString& folder, const YString& relative)
{
    if (folder.GetLength() == 1 && folder[0] == u'/')
    {
        YString rest = relative;
        if (!rest.IsEmpty() && rest[0] == u'/') rest.Delete(0, 1);
        DropParentsAtRoot(rest);
        YString result("/");
        result.Append(rest);
        return result;
    }
    if (folder.IsEmpty() || IsSingleSeparator(folder)) return relative;
    if (relative.IsEmpty() || IsSingleSeparator(relative)) return folder;

    YString base = folder;
    if (base.Last() != u'/') base.Append(u'/');
    YString rest = relative;
    if (rest[0] == u'/') rest.Delete(0, 1);
    while (base.GetLength() >= 2 && StartsWithParent(rest))
    {
        const int32_t n = base.GetLength();
        // A folder that itself ends in a "../" component cannot be shortened by another one.
        if (n >= 3 && base[n - 1] == u'/' && base[n - 2] == u'.' && base[n - 3] == u'.' && (n == 3 || base[n - 4] == u'/'))
            break;
        rest.Delete(0, 3);
        const int32_t cut = LastIndexOf(base, u'/', n - 2);
        if (cut < 0)
            base.Clear();
        else
            base.Delete(cut + 1, n - cut - 1);
    }
    if (base.GetLength() == 1 && base[0] == u'/') DropParentsAtRoot(rest);
    if (rest.IsEmpty()) return base;
    base.Append(rest);
    return base;
}

YString YFile::GetDirectory(const YString& path)
{
    const int32_t at = LastSeparator(path);
    if (at < 0) return YString();
    // The folder of "/a" is the root; the root has none.
    if (at == 0 && path[0] == u'/' && path.GetLength() > 1) return YString("/");
    return path.Left(at);
}

YString YFile::ResolveRelativePath(const YString& base, const YString& relative)
{
    return JoinPath(GetDirectory(base), relative);
}

YString YFile::GetFileName(const YString& path)
{
    const int32_t at = LastSeparator(path);
    if (at < 0) return path;
    return path.Mid(at + 1, path.GetLength() - at - 1);
}

YString YFile::GetExtension(const YString& path)
{
    const YString name = GetFileName(path);
    const int32_t dot = LastIndexOf(name, u'.');
    if (dot < 0) return YString();
    return name.Mid(dot + 1, name.GetLength() - dot - 1);
}

YString YFile::GetNameWithoutExtension(const YString& path)
{
    const YString name = GetFileName(path);
    const int32_t dot = LastIndexOf(name, u'.');
    if (dot < 0) return name;
    return name.Left(dot);
}

YString YFile::ChangeExtension(const YString& path, const YString& extension)
{
    const int32_t separator = LastSeparator(path);
    const int32_t dot = LastIndexOf(path, u'.');
    YString result;
    if (dot >= 0 && dot > separator)
        result = path.Left(dot + 1);
    else
    {
        result = path;
        result.Append(u'.');
    }
    result.Append(extension);
    return result;
}

bool YFile::Exists(const YString& path)
{
    if (path.IsEmpty()) return true;
    return YFileAttributesOf(path) != Win32::INVALID_FILE_ATTRIBUTES;
}

bool YFile::FileExists(const YString& path)
{
    if (path.IsEmpty() || IsBareDrive(path)) return false;
    const uint32_t attributes = YFileAttributesOf(path);
    return attributes != Win32::INVALID_FILE_ATTRIBUTES && (attributes & Win32::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool YFile::DirectoryExists(const YString& path)
{
    if (path.IsEmpty() || IsBareDrive(path)) return true;
    const uint32_t attributes = YFileAttributesOf(path);
    return attributes != Win32::INVALID_FILE_ATTRIBUTES && (attributes & Win32::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void YFile::CreateDirectory(const YString& path)
{
    if (DirectoryExists(path)) return;
    if (!Win32::CreateDirectoryW(YFileSystemPath(path).c_str(), nullptr)) ThrowFileError("Could not create path \"{0}\".", path);
}

void YFile::CreatePath(const YString& path)
{
    if (DirectoryExists(path)) return;
    for (int32_t i = 0; i < path.GetLength(); ++i)
        if (path[i] == u'/') CreateDirectory(path.Left(i));
    CreateDirectory(path);
    if (!DirectoryExists(path)) ThrowFileError("Could not create path \"{0}\".", path);
}
