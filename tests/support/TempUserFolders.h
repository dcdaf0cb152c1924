// The user's folders (HOME and the XDG data, shared-data and config folders, with a documents
// folder under HOME) moved into one temporary folder for a whole test program. It is set up during
// static initialisation, before any test runs, because the framework reads the system folders once
// per process.
#pragma once

#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace temp_user_folders
{
struct Environment
{
    TempFolder folder;
    std::string root;

    Environment()
    {
        namespace fs = std::filesystem;
        root = fs::canonical(folder.Path()).string();
        fs::create_directories(root + "/home");
        fs::create_directories(root + "/config");
        fs::create_directories(root + "/shared");
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root + "/shared").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        std::ofstream(root + "/config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
    }
};

inline Environment& Env()
{
    static Environment environment;
    return environment;
}
inline const bool g_Ready = (Env(), true);
}  // namespace temp_user_folders

// The temporary folder that stands for the user's folders.
inline const std::string& TempUserRoot() { return temp_user_folders::Env().root; }
