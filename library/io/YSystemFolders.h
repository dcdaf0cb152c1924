// The system folders: where this system keeps the user's home, documents, shared data, fonts,
// temporary files and the like, as normalised paths (io/YFile.h). The data folders of the
// framework's modules lie below two of them.
#pragma once

#include "core/YString.h"

#include <cstdint>

// The numbers of GetSystemFolderPath.
enum YSystemFolder : int32_t
{
    kSystemFolderGlobalData = 0,        // the shared data folder with the company folder
    kSystemFolderUserData = 1,          // the user's data folder with the company folder
    kSystemFolderHome = 2,              // the user's home folder
    kSystemFolderCommonDocuments = 3,   // shared documents; the user's documents where none
    kSystemFolderDocuments = 4,
    kSystemFolderProgramFiles = 5,
    kSystemFolderCommonProgramFiles = 6,
    kSystemFolderCommonStartMenu = 7,
    kSystemFolderStartMenu = 8,
    kSystemFolderCommonPrograms = 9,
    kSystemFolderPrograms = 10,
    kSystemFolderCommonDesktop = 11,
    kSystemFolderDesktop = 12,
    kSystemFolderWindows = 13,
    kSystemFolderGlobalLibrary = 14,    // the shared data folder's company folder, then "LIB"
    kSystemFolderFonts = 15,
    kSystemFolderDownloads = 16,
    kSystemFolderMusic = 17,
    kSystemFolderVideos = 18,
    kSystemFolderPictures = 19,
    kSystemFolderTemp = 20,
    kSystemFolderUserTemp = 21,         // the user data folder's "!temp", created on every request
    kSystemFolderCount = 22
};

// The folder of the number (see YSystemFolder), normalised; empty where the system has none,
// and for numbers outside the table. The table is filled once per process, on first use, from
// any thread. For kSystemFolderUserTemp the folder is created, and a failure to create it throws.
YString GetSystemFolderPath(int32_t number);
