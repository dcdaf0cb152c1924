// The host chunk: the instance's settings tree as YBX inside a zlib stream (level 9), root named
// after the instance ("Sirelo" writes "Sirelosettings"). A restore accepts every stored form of
// the data tree (compressed or plain YBX or XML, "$" and Base64), read whole: bytes that are none
// of them, or only part of one, or a tree past the data tree's bounds, are refused with the
// instance left as it was, and so is a restore that fails part-way (the state from before it is
// put back).
//
// Every store and restore passes through StoreLock: a restore holds the processing lock and the
// block lock for its whole length (the audio thread passes blocks through meanwhile), and both
// directions raise the host-automation mute so that host automation is dropped while they run.
// Locked parameters keep the values they had before (the instance's locked-parameter set, and
// the outermost instance's), and a restore empties the undo history.
#pragma once

#include "core/YString.h"

#include <cstdint>

class YAudioPlugin;
class YHostInstanceServices;
class YStream;
struct YStoreContext;

namespace YHostStateChunk
{
// The instance's name without blanks, control characters and everything but ASCII letters and
// digits, then "settings".
YString GetSettingsRootName(const YString& instanceName);
// Writes the chunk into the stream; a failure is shown to the user and leaves what was written.
void SaveSettings(YAudioPlugin& plugin, YHostInstanceServices& services, YStream& stream);
// Restores from the host's bytes (borrowed, not copied); false after a reported failure, the
// instance keeping its state. Host main thread.
bool LoadSettings(YAudioPlugin& plugin, YHostInstanceServices& services, const void* data, int64_t size);
// Stores into or restores from the context's node under the instance's locks. An exception of the
// store or restore is caught (the locks, mute and locked parameters are still put right): false
// then, with its message in `failure` when given. Host main thread or the editor's.
bool StoreLock(YAudioPlugin& plugin, YHostInstanceServices& services, const YStoreContext& context,
               YString* failure = nullptr);
}  // namespace YHostStateChunk
