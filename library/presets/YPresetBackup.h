// Preset backups: every preset database (".presets" file) below the backup root in one archive
// file ("presetbackup", a large resource library written with the backup flags, index root
// "PresetBackup"), and the way back. One backup covers every product of the firm, since each keeps
// its databases below the firm's folder in the user's application-data folder.
//
// The presets window runs these on the editor thread behind its "Backup" and "Restore" buttons,
// with its file choosers, busy pointer and report dialog; everything here works without an editor.
//
// Restoring over a database that exists keeps a copy of it in the keep folder ("PRESETBACKUP"
// below the root, same relative path) and then writes the backup's copy in its place; merging the
// two preset by preset is left to the presets window's merge, which this system does not have yet.
// Stored paths come from outside: one that would land outside the root is refused.
#pragma once

#include "core/YString.h"
#include "core/YStringArray.h"

#include <cstdint>

class YWorkerPool;

struct YPresetBackupResult
{
    // Files written (backup: files stored; restore: databases written).
    int32_t m_FileCount = 0;
    // Every path handled, relative to the root, in archive order.
    YStringArray m_Paths;
    // The report the presets window shows ("Backup has been successful, ...").
    YString m_Report;
};

namespace YPresetBackup
{
inline constexpr char kExtension[] = "presetbackup";
inline constexpr char kIndexRootName[] = "PresetBackup";
inline constexpr char kKeepFolderName[] = "PRESETBACKUP";

// The root every product keeps its databases below: the user's application-data folder with the
// firm's folder.
YString GetBackupRoot();

// Writes every ".presets" file at any depth below root into the archive at outputPath (missing
// folders made, an existing file replaced), compressing on the pool's workers (null: one after
// another). Throws the file or archive error that stopped it; a partly written file then stays. An
// output path that names one of the databases is refused before anything is written.
YPresetBackupResult Backup(const YString& root, const YString& outputPath, YWorkerPool* pool);

// Puts every "file" entry of the archive at backupPath back below root (stored names ending in
// "presets.xml" become ".presets" databases), keeping a copy of each database it replaces. Throws
// on an archive that cannot be read, an unsafe stored path or a file that cannot be written; the
// entries handled before stay restored.
YPresetBackupResult Restore(const YString& root, const YString& backupPath);
}  // namespace YPresetBackup
