#include "platform/win32/Win32Shell.h"

#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32File.h"
#include "platform/win32/Win32Path.h"
#include "platform/win32/Win32Process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Win32
{
namespace
{
// Where each shell folder is found on this system. Every folder that the framework asks for is
// in this one table.
enum class Source
{
    kDataHome,    // $XDG_DATA_HOME, else ~/.local/share
    kDataDirs,    // the first entry of $XDG_DATA_DIRS, else /usr/share
    kUserDir,     // a key of the XDG user directories (user-dirs.dirs), else the home folder
    kHome,        // the home folder
    kFixed,       // a fixed folder
    kDataHomeSub, // below $XDG_DATA_HOME
    kDataDirsSub, // below the first entry of $XDG_DATA_DIRS
};

struct FolderRule
{
    int id;
    Source source;
    const char* text;  // the user-dirs key, the fixed folder, or the sub-folder
};

const FolderRule kFolders[] = {
    {CSIDL_APPDATA, Source::kDataHome, nullptr},
    {CSIDL_COMMON_APPDATA, Source::kDataDirs, nullptr},
    {CSIDL_PROFILE, Source::kHome, nullptr},
    {CSIDL_PERSONAL, Source::kUserDir, "XDG_DOCUMENTS_DIR"},
    {CSIDL_DESKTOPDIRECTORY, Source::kUserDir, "XDG_DESKTOP_DIR"},
    {CSIDL_DOWNLOADS_LAYER, Source::kUserDir, "XDG_DOWNLOAD_DIR"},
    {CSIDL_MYMUSIC, Source::kUserDir, "XDG_MUSIC_DIR"},
    {CSIDL_MYVIDEO, Source::kUserDir, "XDG_VIDEOS_DIR"},
    {CSIDL_MYPICTURES, Source::kUserDir, "XDG_PICTURES_DIR"},
    {CSIDL_PROGRAM_FILES, Source::kFixed, "/usr/lib"},
    {CSIDL_PROGRAM_FILES_COMMON, Source::kFixed, "/usr/lib"},
    {CSIDL_FONTS, Source::kFixed, "/usr/share/fonts"},
    {CSIDL_STARTMENU, Source::kDataHomeSub, "applications"},
    {CSIDL_PROGRAMS, Source::kDataHomeSub, "applications"},
    {CSIDL_COMMON_STARTMENU, Source::kDataDirsSub, "applications"},
    {CSIDL_COMMON_PROGRAMS, Source::kDataDirsSub, "applications"},
    // No counterpart: CSIDL_COMMON_DOCUMENTS, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_WINDOWS.
};

bool IsAbsolute(const char* text) { return text != nullptr && text[0] == '/'; }

std::string Home()
{
    if (const char* home = std::getenv("HOME"); IsAbsolute(home)) return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && IsAbsolute(found->pw_dir))
        return found->pw_dir;
    return std::string();
}

// A base directory variable; relative values are invalid and ignored, as the XDG rules say.
std::string DataHome()
{
    if (const char* value = std::getenv("XDG_DATA_HOME"); IsAbsolute(value)) return value;
    const std::string home = Home();
    return home.empty() ? home : home + "/.local/share";
}

std::string FirstDataDir()
{
    if (const char* value = std::getenv("XDG_DATA_DIRS"))
    {
        const std::string dirs = value;
        size_t start = 0;
        while (start <= dirs.size())
        {
            const size_t end = std::min(dirs.find(':', start), dirs.size());
            const std::string entry = dirs.substr(start, end - start);
            if (IsAbsolute(entry.c_str())) return entry;
            start = end + 1;
        }
    }
    return "/usr/share";
}

std::string ConfigHome()
{
    if (const char* value = std::getenv("XDG_CONFIG_HOME"); IsAbsolute(value)) return value;
    const std::string home = Home();
    return home.empty() ? home : home + "/.config";
}

// The value of `key` in user-dirs.dirs: lines of the form KEY="$HOME/Folder" or KEY="/folder",
// with '\' escaping the next character. The file is read, never run. Empty when the key is
// missing or its value has another form.
std::string UserDir(const char* key, const std::string& home)
{
    const std::string config = ConfigHome();
    if (config.empty()) return std::string();
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    std::string found;
    const size_t keyLength = std::strlen(key);
    while (std::getline(file, line))
    {
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] == '#') continue;
        if (line.compare(i, keyLength, key) != 0) continue;
        i += keyLength;
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        if (i >= line.size() || line[i] != '"') continue;
        std::string value;
        bool closed = false;
        for (++i; i < line.size(); ++i)
        {
            if (line[i] == '\\' && i + 1 < line.size())
                value += line[++i];
            else if (line[i] == '"')
            {
                closed = true;
                break;
            }
            else
                value += line[i];
        }
        if (!closed) continue;
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
        {
            if (home.empty()) continue;
            value = home + value.substr(5);
        }
        else if (!IsAbsolute(value.c_str()))
            continue;
        found = value;  // the last assignment counts, as when the file is sourced
    }
    return found;
}

std::string FolderFor(const FolderRule& rule)
{
    switch (rule.source)
    {
    case Source::kDataHome: return DataHome();
    case Source::kDataDirs: return FirstDataDir();
    case Source::kHome: return Home();
    case Source::kFixed: return rule.text;
    case Source::kDataHomeSub:
    {
        const std::string base = DataHome();
        return base.empty() ? base : base + "/" + rule.text;
    }
    case Source::kDataDirsSub: return FirstDataDir() + "/" + rule.text;
    case Source::kUserDir:
    {
        const std::string home = Home();
        const std::string dir = UserDir(rule.text, home);
        return dir.empty() ? home : dir;
    }
    }
    return std::string();
}
}  // namespace

HRESULT SHGetFolderPathW(void*, int folder, HANDLE token, uint32_t, char16_t* path)
{
    if (path == nullptr) return E_FAIL;
    path[0] = 0;
    if (token != nullptr) return E_FAIL;
    for (const FolderRule& rule : kFolders)
    {
        if (rule.id != folder) continue;
        std::string found = FolderFor(rule);
        while (found.size() > 1 && found.back() == '/') found.pop_back();
        if (found.empty()) return E_FAIL;
        const std::u16string text = PathFromBytes(found);
        if (CopyToBuffer(text, path, MAX_PATH) > text.size()) return E_FAIL;
        return S_OK;
    }
    return E_FAIL;
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info)
{
    if (info == nullptr || info->lpFile == nullptr || info->lpFile[0] == 0)
    {
        SetLastError(EINVAL);
        return 0;
    }
    info->hProcess = nullptr;
    if (info->lpVerb != nullptr && PathToBytes(info->lpVerb) != "open")
    {
        SetLastError(EINVAL);
        return 0;
    }
    const std::string target = PathToBytes(info->lpFile);
    struct stat existing;
    if (target[0] == '/' && ::stat(target.c_str(), &existing) != 0)
    {
        SetLastError(uint32_t(errno));
        return 0;
    }
    const char16_t* arguments[] = {u"xdg-open", info->lpFile, nullptr};
    HANDLE process = SpawnProcessW(u"xdg-open", arguments, info->lpDirectory);
    if (process == nullptr) return 0;
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
        info->hProcess = process;
    else
        CloseHandle(process);
    return 1;
}
}  // namespace Win32
