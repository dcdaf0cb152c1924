// Shared pieces of the preset tests: the data folders below one temporary folder for the whole
// test program (the system folders are read once per process), texts, and a preset-able object
// that records what it is asked.
#pragma once

#include "TestText.h"
#include "core/YString.h"
#include "io/YDataTreeNode.h"
#include "presets/YPresetTarget.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace preset_test
{
// The temporary folder that HOME and the XDG folders point into, as the program started.
const std::string& TestRoot();
// Empties the user's data and documents folders (between tests).
void ClearUserFolders();
// The user's data folder of the company ("Brackenfold") and the documents folder.
std::string UserDataFolder();
std::string DocumentsFolder();

inline YString Y(const std::string& text) { return YString::FromCString(text.c_str()); }
inline std::string S(const YString& text) { return Utf8Of(U16(text)); }

// A unique database name for each use, so that tests never meet each other's files.
std::string FreshName(const char* stem);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// Text of an attribute, "<none>" when missing.
std::string Attribute(YDataTreeNode& node, const char* key);
void SetAttribute(YDataTreeNode& node, const char* key, const std::string& text);

// A preset-able object whose settings are one text ("Setting") and one sub-item ("Detail").
class RecordingTarget : public YPresetTarget
{
public:
    bool CreatePreset(YDataTreeNode& preset, int32_t number, YControl*, bool silent, const YString& name) override;
    bool LoadPreset(YDataTreeNode& preset, YControl*) override;

    std::string setting = "initial";
    std::string detail = "d0";
    // What CreatePreset does when not silent: the name the "user" types (empty: cancelled).
    std::string typedName = "Typed";
    // Settings seen by the last LoadPreset, and whether its tree carried the preset data mark.
    std::vector<std::string> loaded;
    bool lastMarked = false;
    std::vector<std::string> lastShared;
    int32_t lastNumber = -1;
    bool refuseLoad = false;
    std::function<void()> onCreate;
};
}  // namespace preset_test
