// The framework's file-system services on paths held in YString. All operations are static.
//
// Paths are held in a normalised form (MakeAbsolutePath): absolute, '/' as the only separator,
// no trailing separator, except the root "/" itself. A leading '/' makes a path absolute; so do a
// drive letter ("C:") and a leading "\\", which stored paths from Windows may carry. The text
// operations that look for separators accept '\' as well, and where both occur the last '\' wins
// over a later '/'. Listing and relative-path operations split and join at '/' only, so they
// expect normalised input.
//
// A failing operation throws YException (code 0) whose message names the path, followed by one
// blank and the system's text for the last error.
//
// The path texts, existence tests and folder creation live in the core; listing, copying,
// deleting, renaming and starting programs are the io area's (io/YFileIterator.h for the
// enumeration, io/YFileFilter.h for the filters).
#pragma once

#include "core/YString.h"

#include <cstdint>

class YStringArray;
class YFileFilterList;
class YFileListVisitor;
struct YDateTime;

class YFile
{
public:
    // ---- path texts (pure text unless stated) ----

    // The absolute, normalised path; a relative path is taken from the process's current folder.
    // An empty path gives an empty result.
    static YString MakeAbsolutePath(const YString& path);
    // folder and relative joined with one '/', leading "../" parts of relative resolved against
    // folder ("/a/b" and "../../c" give "/c"; above the root stays at the root).
    static YString JoinPath(const YString& folder, const YString& relative);
    // The text before the last separator ("/a/b" gives "/a", "/a" gives the root "/"); empty
    // when there is none, and for the root itself.
    static YString GetDirectory(const YString& path);
    // relative taken from the folder of base: JoinPath(GetDirectory(base), relative), as a link
    // or a redirection inside a document is resolved ("/x/a.php" and "b.php" give "/x/b.php").
    static YString ResolveRelativePath(const YString& base, const YString& relative);
    // The text after the last separator; the whole path when there is none.
    static YString GetFileName(const YString& path);
    // The text after the last '.' of the file name; empty when it has none.
    static YString GetExtension(const YString& path);
    // The file name without the text from its last '.'.
    static YString GetNameWithoutExtension(const YString& path);
    // The path with its extension replaced (a '.' is added when the name has none).
    static YString ChangeExtension(const YString& path, const YString& extension);
    // target relative to the folder base, such as "../../Presets/User"; target unchanged when
    // the two share no component; empty when they are equal ignoring case.
    static YString MakeRelativePath(const YString& target, const YString& base);

    // ---- tests ----

    // True when the path names an existing file or folder; true for an empty path.
    static bool Exists(const YString& path);
    // True when the path names an existing entry that is not a folder.
    static bool FileExists(const YString& path);
    // True when the path names a folder (or a link to one); true for an empty path and for a
    // bare drive such as "C:".
    static bool DirectoryExists(const YString& path);
    // DirectoryExists, asked only when the volume holding the path answers.
    static bool IsAccessibleDirectory(const YString& path);
    // True for names that the browser hides: an empty name, a name that begins with '.', or an
    // entry with both the hidden and the system attribute. False when folder is empty.
    static bool IsHiddenEntry(const YString& folder, const YString& name);
    // The size in bytes; -1 when the path cannot be opened as a file.
    static int64_t GetFileSize(const YString& path);
    // The creation, last write and last access times in UTC (microsecond 0); null outputs are
    // skipped. Throws when the file cannot be opened or its times read.
    static void GetFileTimes(const YString& path, YDateTime* creation, YDateTime* lastWrite, YDateTime* lastAccess);
    // Sets or clears the hidden attribute where the system keeps one; reports nothing.
    static void SetHidden(const YString& path, bool hidden);

    // ---- folders and files ----

    // Creates one folder (its parent must exist); nothing when it exists.
    static void CreateDirectory(const YString& path);
    // Creates every missing folder along the path.
    static void CreatePath(const YString& path);
    // Removes an empty folder.
    static void RemoveDirectory(const YString& path);
    // Deletes a file (read-only files too) or a symbolic link.
    static void DeleteFile(const YString& path);
    // Moves a file or folder; an existing destination is never replaced. Nothing when the two
    // texts are equal.
    static void RenameFile(const YString& oldPath, const YString& newPath);
    // Copies a file's bytes in 64 KiB blocks; an existing destination is replaced.
    static void CopyFile(const YString& source, const YString& destination);
    // Copies a file, or a folder with everything in it. A symbolic link to a folder is copied as
    // a link, never followed.
    static void CopyPath(const YString& source, const YString& destination);

    // Calls function for every file below path and for every folder after its contents, the
    // start folder last unless skipStart is set; a path that is no folder is passed as a file.
    // Symbolic links are passed as files: the walk never follows a link into a folder.
    using TreeFunction = void (*)(const YString& path, void* context, bool isFolder);
    static void ForEachInTree(const YString& path, TreeFunction function, void* context, bool skipStart);
    // Deletes a file, or a folder with everything in it; links are removed, not followed.
    static void DeleteTree(const YString& path);

    // ---- listings ----

    // Appends the folders and/or files found in folder (recursively when asked) to list and
    // sorts the whole list in natural order ("file9" before "file10"). Paths are relative to
    // base, or absolute when base is empty. A folder that names a file lists that file.
    static void GetFileList(bool includeDirectories, bool includeFiles, const YString& base, const YString& folder,
                            bool recurse, YStringArray& list, YFileFilterList* filter, YFileListVisitor* visitor);
    // The unsorted recursive step of GetFileList over an absolute folder; paths are joined to
    // prefix. Failures end a folder's listing quietly.
    static void GetFileListRecursed(bool includeDirectories, bool includeFiles, const YString& folder,
                                    const YString& prefix, bool recurse, YStringArray& list, YFileFilterList* filter,
                                    YFileListVisitor* visitor);

    // ---- programs, documents and addresses ----

    // Starts the program at path with the arguments (may be null) in workingFolder (empty: the
    // current one), unless useShell is set; when that start is not possible, or with useShell,
    // opens path with the desktop's program for it. With wait, returns the exit code once the
    // process ends; otherwise 0 or more for success. Throws "Could not execute file "{0}"."
    // when nothing could be started.
    static int32_t ExecuteFile(YString path, const YStringArray* arguments, const YString& workingFolder, bool wait,
                               bool useShell);
    // Opens a web address with the desktop's browser; failures are swallowed.
    static void ExecuteWWW(const YString& address);
    // Opens a new mail to address with an optional subject; failures are swallowed.
    static void ExecuteMail(const YString& address, const YString& subject);
};

// Decides, for GetFileList, whether a folder is listed and descended into.
class YFileListVisitor
{
public:
    virtual bool EnterFolder(const YString& folder) = 0;

protected:
    ~YFileListVisitor() = default;
};
