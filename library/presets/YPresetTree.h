// The shape of a preset database and the operations that every piece of preset code shares.
//
// A database is one data tree: the root (named after its manager, then "presets"), folders
// ("Directory" nodes named by their "Name" attribute) and presets ("preset" nodes) in any mix and
// in a meaningful order. A preset carries "name", optionally "info", "Favourite" and
// "ExchangeIndex", and its settings in clear form, until the packing pass replaces the settings
// by one compressed value that holds the YBX form of the whole former node (the packed preset:
// "name", "info" when not empty, "compressed" true, "Favourite" and "ExchangeIndex" 0 when the
// former node had them).
//
// Stored trees met here come from files the user keeps: every reader goes through
// LoadPresetTree, which takes a whole tree or nothing.
#pragma once

#include "core/YString.h"

#include <cstdint>
#include <set>
#include <string>

class YDataTreeNode;
class YStream;

// Names and keys of the database tree.
namespace YPresetTreeNames
{
inline constexpr const char* kPreset = "preset";
inline constexpr const char* kFolder = "Directory";
inline constexpr const char* kFolderName = "Name";
inline constexpr const char* kName = "name";
inline constexpr const char* kInfo = "info";
inline constexpr const char* kFavourite = "Favourite";
inline constexpr const char* kExchangeIndex = "ExchangeIndex";
inline constexpr const char* kCompressed = "compressed";
inline constexpr const char* kExchangeFolder = "ONLINE EXCHANGE";
inline constexpr const char* kRandomizerFolder = "Randomizer";
inline constexpr const char* kRandomizerMultiFolder = "Randomizer Multi";
}  // namespace YPresetTreeNames

// Whether the node's name is "preset" or "Directory" (any letter case).
bool IsPresetNode(const YDataTreeNode& node);
bool IsPresetFolder(const YDataTreeNode& node);

// The packing pass over a whole database (see above); first flattens the first-level "ONLINE
// EXCHANGE" folder so that it holds presets only. Returns the number of changes (1 for the
// flattening, 1 per packed preset); 0 when nothing changed, and 0 when the pass stopped at a
// "preset" without "name" that has attributes or sub-items (presets packed before it stay
// packed; the damaged one is left as it is). Empty "preset" nodes without name are removed.
int32_t PackPresets(YDataTreeNode& root);

// The "Name" attributes of the folder and its ancestors below the root, outermost first,
// joined by "~"; the root gives the empty text. A preset node gives its folder path and its own
// name (the keys are one, whatever their case).
YString GetFolderPath(const YDataTreeNode& folder);

// Reads a stored tree (compressed or plain YBX or XML, or the "$" text form of any of them) into
// `out`, all or nothing: bytes that are none of these forms, or only part of one, throw
// "{what} could not be read: the data is damaged or of another kind." and leave `out` unchanged.
// Errors of the stream itself pass as they are.
void LoadPresetTree(YStream& stream, YDataTreeNode& out, const YString& what);
// The same for a file; a file that cannot be opened throws the file stream's error.
void LoadPresetTreeFile(const YString& path, YDataTreeNode& out, const YString& what);

// The former preset node of a packed preset, read from its value (all or nothing, as above).
void UnpackPresetValue(const YDataTreeNode& packed, YDataTreeNode& out);

// Writes the bytes of a finished serialisation as the file at path without ever leaving a
// half-written file under that name: the bytes go to a sibling file first, which then takes the
// place of the old file. A failure leaves the old file as it was.
void ReplaceFileWith(const YString& path, YStream& bytes);

// The names of one preset listing, kept unique: names compare without regard to case and
// accents, and a name that is taken already is changed until it is free (at most 100 times): a
// last letter from A to Y is raised by one, any other name gets " A" appended, and the empty
// name becomes "X".
class YPresetNameSet
{
public:
    // Makes the name unique within the set and adds it; true when it was changed.
    bool MakeUnique(YString& name);
    void Clear() { m_Names.clear(); }

private:
    static std::u16string Folded(const YString& name);

    std::set<std::u16string> m_Names;
};
