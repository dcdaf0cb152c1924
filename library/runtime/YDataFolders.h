// The system folders and the data folders of the framework's modules.
//
// Everything that the framework or a product keeps for the user lies in one of two data folders:
// a per-user folder and one shared by all users, each with a sub-folder for the company
// ("Brackenfold") and below it one sub-folder per module, named by the module's data-folder name
// (by default its library's file name without extension). The module object calls the data-path
// operations with its data-folder name; every path returned is normalised (io/YFile.h).
#pragma once

#include "core/YString.h"
#include "io/YSystemFolders.h"

// The data paths. `name` is a module's data-folder name; empty means the company folder itself.
class YDataFolders
{
public:
    // The shared data folder joined with name; the folder is created when missing (a failure is
    // only noticed when something is written there).
    static YString GetDataPath_Global(const YString& name);
    // The user's data folder joined with name when that exists. Otherwise, with fallBack, the
    // shared one (GetDataPath_Global); without, the user's one after creating it.
    static YString GetDataPath_User(const YString& name, bool fallBack);
    // GetDataPath_User(dataFolderName, no fall-back) joined with fileName. With copy, a missing
    // file or folder is first copied there from GetDataPath_File_Global.
    static YString GetDataPath_File_User(const YString& dataFolderName, const YString& fileName, bool copy);
    // GetDataPath_Global(dataFolderName) joined with fileName.
    static YString GetDataPath_File_Global(const YString& dataFolderName, const YString& fileName);
};
