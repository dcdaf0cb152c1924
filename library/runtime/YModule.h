// The module object: one per product, shared by every plug-in instance of that product.
//
// Modules live in a process-wide map from product name to module, names compared without regard
// to case and accents. YModule::FindOrCreate makes the module of a name on first use (through
// the registered factory, by default a plain YModule); the first module of the process, or the
// first after all were gone, also starts the framework globals (YFrameworkGlobals). The module
// counts the plug-in instances that use it: each holds one reference (AddRef) and drops it with
// YModuleDecRef; the drop that reaches 0 removes and deletes the module, and when no module is
// left the framework globals shut down. A module that was made but never referenced stays until
// process exit, when the map is emptied and every module deleted.
//
// Creation, removal, the framework start and shut-down all run under the module-map lock of the
// globals, which is recursive: a factory and Initialize run under it too.
#pragma once

#include "core/YEvent.h"
#include "core/YString.h"
#include "io/YStandardStream.h"
#include "platform/win32/Win32Module.h"

#include <atomic>
#include <cstdint>

namespace Win32
{
struct WSADATA;
}

class YModule;
void YModuleDecRef(YModule* module);

// Constructs the module of a product name (FindOrCreate names it afterwards). May throw.
using YModuleFactory = YModule* (*)(const YString& name);

class YModule : public YEventListener
{
public:
    // Starts the framework for this module: processor detection of the performance primitives,
    // WinSock 2.2 ("WinSock could not be initialized.", code 512, when it fails: the module is
    // not made), the framework globals, the creating thread's record, denormals-are-zero and
    // flush-to-zero for the calling thread, COM and the font library (failures of the last two
    // are passed over).
    YModule();
    // Stops what the constructor started for this module (WinSock, the font library use, COM)
    // and drops the process's caches: the scratch pool's free blocks and the text codecs' name
    // lookup and reverse maps. Failures are passed over.
    ~YModule() override;
    YModule(const YModule&) = delete;
    YModule& operator=(const YModule&) = delete;

    // Replaces the module's name (the key it is registered under).
    virtual void SetName(const YString& name);
    // Records the path of the library that holds the module and, unless already set, the
    // data-folder name (that file's name without extension). When the global resource library
    // holds no index, loads the ".yrf" file beside the library when there is one. Never throws.
    virtual void Initialize();

    // One more user. Needs no lock.
    void AddRef() { m_RefCount.fetch_add(1); }
    int32_t GetRefCount() const { return m_RefCount.load(); }

    const YString& GetName() const { return m_Name; }
    const YString& GetLibraryPath() const { return m_LibraryPath; }
    const YString& GetDataFolderName() const { return m_DataFolderName; }
    // The id of the thread that constructed the module.
    uint64_t GetCreatingThread() const { return m_CreatingThread; }
    // The process's standard input and output.
    YStandardStream& GetStandardStream() { return m_StandardStream; }

    // ---- the module map ----

    // The module of the name, made, registered and initialised when there is none. Exceptions of
    // the making pass to the caller and leave no module registered. The reference count is not
    // changed.
    static YModule* FindOrCreate(const YString& name);
    // Makes sure the module of the name exists.
    static void GetByName(YString name);
    // The module of the name, or null; makes nothing.
    static YModule* Find(const YString& name);
    // Sets the factory that FindOrCreate makes modules with (null: plain YModule objects) and
    // returns the previous one (null for the default).
    static YModuleFactory RegisterFactory(YModuleFactory factory);

    // ---- data paths (see core/YDataFolders.h) ----
    // `name` is a data-folder name; the File forms without a module use the company folder.

    static YString GetDataPath_Global(const YString& name);
    static YString GetDataPath_User(const YString& name, bool fallBack);
    static YString GetDataPath_File_User(const YModule* module, const YString& fileName, bool copy);
    static YString GetDataPath_File_User(const YString& fileName, bool copy);
    static YString GetDataPath_File_Global(const YModule* module, const YString& fileName);
    static YString GetDataPath_File_Global(const YString& fileName);

    // ---- platform seam ----
    // The WinSock start-up call (Win32::WSAStartup unless replaced; null restores it). Returns
    // the previous one. Tests replace it to reach the failure path.
    using SocketStartup = int (*)(uint16_t version, Win32::WSADATA* data);
    static SocketStartup SetSocketStartup(SocketStartup startup);

protected:
    // For derived classes that keep their data under another folder name than the library's;
    // set before Initialize runs.
    void SetDataFolderName(const YString& name) { m_DataFolderName = name; }

private:
    friend void YModuleDecRef(YModule* module);

    std::atomic<int32_t> m_RefCount{0};
    YString m_Name;
    YString m_LibraryPath;
    YString m_DataFolderName;
    uint64_t m_CreatingThread = 0;
    YStandardStream m_StandardStream;
};

// Drops one reference. The drop to 0 removes the module from the map and deletes it, unless
// another reference was taken meanwhile; when no module is left, the framework globals shut
// down. Never throws; null is ignored.
void YModuleDecRef(YModule* module);

// The library's entry function: on process attach it records the instance handle (any address
// inside the library), from which Initialize takes the library's path; null until then, when
// the library holding this code is taken. Returns true for every reason.
Win32::BOOL DllMain(Win32::HMODULE instance, Win32::DWORD reason, void* reserved);

// Shows the text in a warning message box (platform/win32/Win32MessageBox.h: on this
// system it never blocks). IsMessageBoxOpen is true while the box is shown; the window system's
// timer does none of its periodic work then.
void ShowWarningBox(const YString& text);
bool IsMessageBoxOpen();
