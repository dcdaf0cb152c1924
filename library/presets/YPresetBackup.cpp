#include "presets/YPresetBackup.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YFile.h"
#include "io/YFileFilter.h"
#include "io/YFileStream.h"
#include "io/YLargeResourceLibrary.h"
#include "io/YSystemFolders.h"

#include <memory>

namespace
{
constexpr char kDatabaseExtension[] = "presets";
constexpr char kOlderDatabaseName[] = "presets.xml";
constexpr char kDatabaseSuffix[] = ".presets";
constexpr char kListSeparator[] = ", ";
constexpr int64_t kCopyBlock = 65536;

YHashedKey BackupPathKey() { return YHashedKey::FromLiteral("path"); }

YString JoinedPaths(const YStringArray& paths)
{
    YString joined;
    paths.Join(joined, YString(kListSeparator));
    return joined;
}

// The tree's nodes are released, never deleted.
struct TreeRelease
{
    void operator()(YDataTreeNode* node) const { YDataTreeNode::Release(node); }
};

void CopyStream(YStream& from, const YString& target)
{
    YFileStream out(target, YFileStream::kWrite | YFileStream::kCreate);
    std::unique_ptr<uint8_t[]> block(new uint8_t[kCopyBlock]);
    for (int64_t got; (got = from.Read(block.get(), kCopyBlock)) > 0;) out.Write(block.get(), got);
}

// Databases older products stored as "<name>presets.xml" come back as "<name>.presets".
YString RenamedDatabasePath(const YString& stored)
{
    const int32_t at = stored.FindNoCase(YString(kOlderDatabaseName), 0);
    if (at <= 0) return stored;
    YString renamed = stored.Left(at);
    renamed.Append(YString(kDatabaseSuffix));
    return renamed;
}
}  // namespace

YString YPresetBackup::GetBackupRoot() { return GetSystemFolderPath(kSystemFolderUserData); }

YPresetBackupResult YPresetBackup::Backup(const YString& root, const YString& outputPath, YWorkerPool* pool)
{
    YPresetBackupResult result;
    YFileFilterList filter(YString("Preset files"), YString(kDatabaseExtension));
    YFile::GetFileList(false, true, root, root, true, result.m_Paths, &filter, nullptr);

    // Creating the output empties it first: were it one of the databases, that database would be
    // lost and stored empty.
    const YString output = YFile::MakeAbsolutePath(outputPath);
    for (int32_t i = 0; i < result.m_Paths.GetCount(); ++i)
        if (YFile::MakeAbsolutePath(YFile::JoinPath(root, result.m_Paths[i])) == output)
            throw YException(YFormat(YString("The backup cannot be written over the preset file it backs up ({0}).")).AddString(result.m_Paths[i]));

    std::unique_ptr<YDataTreeNode, TreeRelease> tree(YDataTreeNode::Create(YString(kIndexRootName)));
    for (int32_t i = 0; i < result.m_Paths.GetCount(); ++i)
    {
        YVariant path;
        path.SetText(result.m_Paths[i]);
        tree->AddSubItem(YString("file"))->SetAttribute(BackupPathKey(), path);
    }

    const YString folder = YFile::GetDirectory(output);
    if (!folder.IsEmpty()) YFile::CreatePath(folder);
    {
        YFileStream out(outputPath, YFileStream::kWrite | YFileStream::kCreate);
        YLargeResourceFileOpener opener;
        YLargeResourceLibrary::Write(root, *tree, out, opener, YLargeResourceLibrary::kBackupFlags, pool);
    }
    result.m_FileCount = result.m_Paths.GetCount();
    result.m_Report = YFormat(YString("Backup has been successful, processed {0} preset files:\n\n{1}"))
                          .AddInteger(result.m_FileCount)
                          .AddString(JoinedPaths(result.m_Paths))
                          .GetText();
    return result;
}

YPresetBackupResult YPresetBackup::Restore(const YString& root, const YString& backupPath)
{
    YPresetBackupResult result;
    const YString keepFolder = YFile::JoinPath(root, YString(kKeepFolderName));
    YLargeResourceLibrary library;
    library.Open(backupPath);
    for (YDataTreeNode* item = library.m_SubItems.m_First; item; item = item->m_Next)
    {
        if (item->m_Name.CompareNoCase(YString("file")) != 0) continue;
        std::unique_ptr<YLargeResourceStream> entry = library.OpenResource(*item);
        YString stored;
        item->GetAttribute(BackupPathKey()).ToString(stored);
        stored = RenamedDatabasePath(stored);
        // The renamed path is checked as the stored one would be: it must stay below the root.
        YVariant renamed;
        renamed.SetText(stored);
        item->SetAttribute(BackupPathKey(), renamed);
        const YString target = YLargeResourceLibrary::GetExtractionPath(root, *item);
        YFile::CreatePath(YFile::GetDirectory(target));
        if (YFile::FileExists(target))
        {
            const YString kept = YLargeResourceLibrary::GetExtractionPath(keepFolder, *item);
            YFile::CreatePath(YFile::GetDirectory(kept));
            YFile::CopyFile(target, kept);
        }
        CopyStream(*entry, target);
        ++result.m_FileCount;
        result.m_Paths.Add(stored);
    }
    result.m_Report = YFormat(YString("Restore has been successful, processed {0} preset files:\n\n{1}"))
                          .AddInteger(result.m_FileCount)
                          .AddString(JoinedPaths(result.m_Paths))
                          .GetText();
    return result;
}
