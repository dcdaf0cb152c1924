// Preset backups: every database below the root goes into one archive and comes back byte for
// byte; a restore keeps what it replaces and refuses stored paths that leave the root.
#include "TestText.h"
#include "support/TempFolder.h"
#include "support/TestUtil.h"

#include "core/YException.h"
#include "core/YHashedKey.h"
#include "core/YMemoryStream.h"
#include "core/YVariant.h"
#include "core/YWorkerPool.h"
#include "io/YDataTreeNode.h"
#include "io/YLargeResourceLibrary.h"
#include "presets/YPresetBackup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>

namespace YPresetBackupTest
{
namespace
{
YString P(const std::string& path) { return YString::FromCString(path.c_str()); }

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Databases of two products, one large and incompressible, and files a backup leaves out.
std::map<std::string, std::string> MakeDatabases(const TempFolder& root)
{
    std::mt19937 rng(3);
    std::string noise(200000, '\0');
    for (char& c : noise) c = char(rng());
    const std::map<std::string, std::string> databases = {
        {"Sirelo/Sirelo.presets", std::string(5000, 'a') + "<Preset Name=\"Bright\"/>"},
        {"Sirelo/Velmora.presets", noise},
        {"Halvern/Deep/Halvern.presets", ""},
    };
    for (const auto& [path, bytes] : databases) WriteBytes(root / path, bytes);
    WriteBytes(root / "Sirelo/Settings.xml", "<Settings/>");
    WriteBytes(root / "Sirelo/Sirelo.presets.old", "old");
    return databases;
}

uint32_t TrailerFlags(const std::string& archive)
{
    uint32_t flags = 0;
    for (int i = 0; i < 4; ++i) flags |= uint32_t(uint8_t(archive[archive.size() - 4 + size_t(i)])) << (8 * i);
    return flags;
}
}  // namespace

TEST(PresetBackup, EveryDatabaseGoesIntoOneArchiveAndComesBackIdentical)
{
    TempFolder source, target, out;
    const auto databases = MakeDatabases(source);
    YWorkerPool pool;
    const std::string archivePath = out / "deep/folder/All.presetbackup";
    const YPresetBackupResult backup = YPresetBackup::Backup(P(source.Path()), P(archivePath), &pool);
    EXPECT_EQ(backup.m_FileCount, 3);
    const std::string archive = ReadBytes(archivePath);
    ASSERT_GT(archive.size(), YLargeResourceLibrary::kTrailerSize);
    EXPECT_EQ(TrailerFlags(archive), 3u);
    EXPECT_EQ(Utf8(backup.m_Report).rfind("Backup has been successful, processed 3 preset files:\n\n", 0), 0u)
        << Utf8(backup.m_Report);
    EXPECT_NE(Utf8(backup.m_Report).find("Sirelo/Velmora.presets"), std::string::npos);

    // The index names the databases under its own root name.
    YLargeResourceLibrary library;
    library.Open(P(archivePath));
    EXPECT_EQ(Utf8(library.m_Name), "PresetBackup");

    const YPresetBackupResult restore = YPresetBackup::Restore(P(target.Path()), P(archivePath));
    EXPECT_EQ(restore.m_FileCount, 3);
    for (const auto& [path, bytes] : databases) EXPECT_EQ(ReadBytes(target / path), bytes) << path;
    EXPECT_FALSE(std::filesystem::exists(target / "Sirelo/Settings.xml"));
    EXPECT_FALSE(std::filesystem::exists(target / "PRESETBACKUP"));
    EXPECT_EQ(Utf8(restore.m_Report).rfind("Restore has been successful, processed 3 preset files:\n\n", 0), 0u);

    // Without a pool the same databases are written one after another.
    const std::string sequentialPath = out / "Sequential.presetbackup";
    EXPECT_EQ(YPresetBackup::Backup(P(source.Path()), P(sequentialPath), nullptr).m_FileCount, 3);
    EXPECT_EQ(TrailerFlags(ReadBytes(sequentialPath)), 3u);
    TempFolder again;
    YPresetBackup::Restore(P(again.Path()), P(sequentialPath));
    for (const auto& [path, bytes] : databases) EXPECT_EQ(ReadBytes(again / path), bytes) << path;
}

// An archive written by hand: paths as an older product or a damaged file would store them.
std::string HandMadeArchive(const TempFolder& files, const std::map<std::string, std::string>& entries)
{
    YDataTreeNode* tree = YDataTreeNode::Create(YString("PresetBackup"));
    int counter = 0;
    for (const auto& [path, bytes] : entries)
    {
        const std::string name = "src" + std::to_string(counter++);
        WriteBytes(files / name, bytes);
        YVariant stored, source;
        stored.SetText(P(path));
        source.SetText(P(name));
        YDataTreeNode* item = tree->AddSubItem(YString("file"));
        item->SetAttribute(YHashedKey::FromLiteral("path"), stored);
        item->SetAttribute(YHashedKey::FromLiteral("srcpath"), source);
    }
    YMemoryStream out;
    YLargeResourceFileOpener opener;
    YLargeResourceLibrary::Write(P(files.Path()), *tree, out, opener,
                                 YLargeResourceLibrary::kBackupFlags | YLargeResourceLibrary::kSequential, nullptr);
    YDataTreeNode::Release(tree);
    const std::string path = files / "made.presetbackup";
    WriteBytes(path, std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize())));
    return path;
}

TEST(PresetBackup, ARestoreKeepsWhatItReplacesAndRenamesOlderDatabases)
{
    TempFolder files, root;
    WriteBytes(root / "Sirelo/Sirelo.presets", "mine");
    const std::string archive =
        HandMadeArchive(files, {{"Sirelo/Sirelo.presets", "backed up"}, {"Halvern/Halvernpresets.xml", "older"}});
    const YPresetBackupResult result = YPresetBackup::Restore(P(root.Path()), P(archive));
    EXPECT_EQ(result.m_FileCount, 2);
    EXPECT_EQ(ReadBytes(root / "Sirelo/Sirelo.presets"), "backed up");
    EXPECT_EQ(ReadBytes(root / "PRESETBACKUP/Sirelo/Sirelo.presets"), "mine");
    EXPECT_EQ(ReadBytes(root / "Halvern/Halvern.presets"), "older");
    EXPECT_FALSE(std::filesystem::exists(root / "Halvern/Halvernpresets.xml"));
    EXPECT_NE(Utf8(result.m_Report).find("Halvern/Halvern.presets"), std::string::npos) << Utf8(result.m_Report);
}

TEST(PresetBackup, StoredPathsThatLeaveTheRootAreRefused)
{
    for (const char* path : {"../outside.presets", "/tmp/absolute.presets", "Sirelo/../../up.presets", "C:/drive.presets"})
    {
        TempFolder files, parent;
        const std::string root = parent / "root";
        std::filesystem::create_directories(root);
        const std::string archive = HandMadeArchive(files, {{path, "evil"}});
        try
        {
            YPresetBackup::Restore(P(root), P(archive));
            ADD_FAILURE() << "restored " << path;
        }
        catch (const YException& e)
        {
            EXPECT_EQ(MessageOf(e).rfind("Resource library entry has an unsafe path", 0), 0u) << MessageOf(e);
        }
        EXPECT_FALSE(std::filesystem::exists(parent / "outside.presets")) << path;
        EXPECT_FALSE(std::filesystem::exists(parent / "up.presets")) << path;
    }
}

TEST(PresetBackup, ADamagedBackupRestoresNothing)
{
    TempFolder source, out, root;
    MakeDatabases(source);
    const std::string archivePath = out / "All.presetbackup";
    YPresetBackup::Backup(P(source.Path()), P(archivePath), nullptr);
    std::string bytes = ReadBytes(archivePath);
    bytes[bytes.size() - YLargeResourceLibrary::kTrailerSize - 10] ^= 0x20;  // inside the index block
    WriteBytes(archivePath, bytes);
    try
    {
        YPresetBackup::Restore(P(root.Path()), P(archivePath));
        ADD_FAILURE() << "restored a damaged backup";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(MessageOf(e), "Resource library file is corrupt.");
    }
    EXPECT_TRUE(std::filesystem::is_empty(root.Path()));
}

TEST(PresetBackup, ABackupIsNeverWrittenOverADatabaseItBacksUp)
{
    TempFolder root;
    const auto databases = MakeDatabases(root);
    try
    {
        YPresetBackup::Backup(P(root.Path()), P(root / "Sirelo/Sirelo.presets"), nullptr);
        ADD_FAILURE() << "wrote over a database";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(MessageOf(e),
                  "The backup cannot be written over the preset file it backs up (Sirelo/Sirelo.presets).");
    }
    EXPECT_EQ(ReadBytes(root / "Sirelo/Sirelo.presets"), databases.at("Sirelo/Sirelo.presets"));
}
}  // namespace YPresetBackupTest
