#include "runtime/YModule.h"

#include "core/YCriticalSection.h"
#include "runtime/YDataFolders.h"
#include "core/YException.h"
#include "io/YFile.h"
#include "runtime/YFontLibrary.h"
#include "runtime/YFrameworkGlobals.h"
#include "runtime/YGlobalResourceLibrary.h"
#include "core/YObjectMap.h"
#include "core/YScratchPool.h"
#include "runtime/YGlobalResources.h"
#include "io/YTextCodec.h"
#include "platform/ipp/IppCore.h"
#include "platform/win32/Win32Com.h"
#include "platform/win32/Win32MessageBox.h"
#include "platform/win32/Win32Sockets.h"
#include "platform/win32/Win32Sync.h"

#include <atomic>
#include <memory>
#include <string>

namespace
{
constexpr uint16_t kWinSockVersion = 0x0202;   // 2.2

using YModuleMap = YObjectMapT<YModule>;

// The module map. Built after the framework globals, so that at process exit it is emptied
// (and its modules deleted) before the globals are destroyed.
struct ModuleMapHolder
{
    YModuleMap m_Map;
    ~ModuleMapHolder() { m_Map.Clear(false, true); }
};

YModuleMap& Modules()
{
    YFrameworkGlobals::Get();
    static ModuleMapHolder holder;
    return holder.m_Map;
}

[[maybe_unused]] const bool s_ModuleBuilt = (Modules(), true);

YModule* MakePlainModule(const YString&) { return new YModule(); }

std::atomic<YModuleFactory> g_Factory{nullptr};
std::atomic<YModule::SocketStartup> g_SocketStartup{nullptr};
std::atomic<Win32::HMODULE> g_Instance{nullptr};
std::atomic<bool> g_MessageBoxOpen{false};

int StartSockets(uint16_t version, Win32::WSADATA* data)
{
    YModule::SocketStartup startup = g_SocketStartup.load();
    return startup ? startup(version, data) : Win32::WSAStartup(version, data);
}

// A copy that owns its characters: a key kept in the map must not be a view of the caller's
// memory.
YString OwnedCopy(const YString& text)
{
    if (text.IsNarrow()) return YString::FromCString(text.NarrowData(), text.GetLength());
    return text;
}

// The path of the file of the module that holds `handle`; throws when it cannot be read.
YString ReadModuleFileName(Win32::HMODULE handle)
{
    // Paths here may be longer than the 260 units of Windows: the buffer grows until it holds
    // the whole path.
    for (Win32::DWORD size = 520; size <= 32768; size *= 2)
    {
        std::u16string buffer(size, u'\0');
        const Win32::DWORD n = Win32::GetModuleFileNameW(handle, buffer.data(), size);
        if (n == 0) break;
        if (n < size) return YString::FromUTF16(buffer.data(), int32_t(n));
    }
    throw YException(YString("Could not read the library's file name."));
}
}  // namespace

// ---- construction and destruction ----

YModule::YModule()
{
    ippInit();
    Win32::WSADATA data;
    if (StartSockets(kWinSockVersion, &data) != 0)
        throw YException(YString("WinSock could not be initialized."), YException::kNetwork);
    try
    {
        // The globals load the built-in resource library into this one when they start.
        if (YFrameworkGlobals::Get().GetResourceLibrary() == nullptr)
            YFrameworkGlobals::Get().SetResourceLibrary(new YGlobalResources);
        YFrameworkGlobals::Get().Start();
    }
    catch (...)
    {
        Win32::WSACleanup();
        throw;
    }
    m_CreatingThread = Win32::GetCurrentThreadId();
    ippSetDenormAreZeros(1);
    ippSetFlushToZero(1, nullptr);
    YCatchConvention("InitYLibrarySubSystems", [] {
        Win32::CoInitialize(nullptr);
        AcquireFontLibrary();
    });
}

YModule::~YModule()
{
    YCatchConvention("YModule::YModule", [] {
        Win32::WSACleanup();
        ReleaseFontLibrary();
        YScratchPool::FreeCachedBlocks();
        YTextCodec::ClearNameMap();
        YTextCodec::ReleaseReverseMaps();
        Win32::CoUninitialize();
    });
}

void YModule::SetName(const YString& name) { m_Name = name; }

void YModule::Initialize()
{
    YCatchConvention("YModule::Initialize", [this] {
        Win32::HMODULE handle = g_Instance.load();
        if (handle == nullptr) handle = Win32::GetModuleHandleW(nullptr);
        m_LibraryPath = YFile::MakeAbsolutePath(ReadModuleFileName(handle));
        if (m_DataFolderName.IsEmpty()) m_DataFolderName = YFile::GetNameWithoutExtension(m_LibraryPath);

        // The built-in library, loaded when the globals started, takes precedence.
        YGlobalResourceLibrary* library = YFrameworkGlobals::Get().GetResourceLibrary();
        if (library == nullptr || library->HasIndex()) return;
        const YString path = YFile::ChangeExtension(m_LibraryPath, YString("yrf"));
        if (YFile::Exists(path)) library->LoadFile(path);
    });
}

// ---- the module map ----

YModule* YModule::FindOrCreate(const YString& name)
{
    YLock lock(YFrameworkGlobals::Get().GetModuleMapLock());
    YModuleMap& modules = Modules();
    if (YModule* module = modules.Find(name)) return module;
    if (modules.GetEntryCount() == 0) ippInit();

    const YString key = OwnedCopy(name);
    YModuleFactory factory = g_Factory.load();
    std::unique_ptr<YModule> made;
    try
    {
        made.reset((factory ? factory : &MakePlainModule)(key));
        if (!made) throw YException(YString("Could not create the module."));
        made->SetName(key);
        modules.Insert(key, made.get());
    }
    catch (...)
    {
        // A product module whose own construction failed after the framework had started for
        // it: with no module left, the framework stops again, as after the last release.
        made.reset();
        if (modules.GetEntryCount() == 0) YFrameworkGlobals::Get().Shutdown();
        throw;
    }
    YModule* module = made.release();
    module->Initialize();
    return module;
}

void YModule::GetByName(YString name) { FindOrCreate(name); }

YModule* YModule::Find(const YString& name)
{
    YLock lock(YFrameworkGlobals::Get().GetModuleMapLock());
    return Modules().Find(name);
}

YModuleFactory YModule::RegisterFactory(YModuleFactory factory) { return g_Factory.exchange(factory); }

void YModuleDecRef(YModule* module)
{
    if (module == nullptr) return;
    YCatchConvention("YModuleDecRef", [module] {
        if (module->m_RefCount.fetch_sub(1) - 1 > 0) return;
        YFrameworkGlobals& globals = YFrameworkGlobals::Get();
        YLock lock(globals.GetModuleMapLock());
        // Another thread may have found the module and taken a reference before the lock.
        if (module->GetRefCount() > 0) return;
        YModuleMap& modules = Modules();
        const YString name(module->GetName());
        // Only this module's own entry goes (deleting the module).
        if (modules.Find(name) == module) modules.Remove(name, false);
        if (modules.GetEntryCount() == 0) globals.Shutdown();
    });
}

// ---- data paths ----

YString YModule::GetDataPath_Global(const YString& name) { return YDataFolders::GetDataPath_Global(name); }

YString YModule::GetDataPath_User(const YString& name, bool fallBack)
{
    return YDataFolders::GetDataPath_User(name, fallBack);
}

YString YModule::GetDataPath_File_User(const YModule* module, const YString& fileName, bool copy)
{
    return YDataFolders::GetDataPath_File_User(module ? module->GetDataFolderName() : YString(), fileName, copy);
}

YString YModule::GetDataPath_File_User(const YString& fileName, bool copy)
{
    return YDataFolders::GetDataPath_File_User(YString(), fileName, copy);
}

YString YModule::GetDataPath_File_Global(const YModule* module, const YString& fileName)
{
    return YDataFolders::GetDataPath_File_Global(module ? module->GetDataFolderName() : YString(), fileName);
}

YString YModule::GetDataPath_File_Global(const YString& fileName)
{
    return YDataFolders::GetDataPath_File_Global(YString(), fileName);
}

YModule::SocketStartup YModule::SetSocketStartup(SocketStartup startup) { return g_SocketStartup.exchange(startup); }

// ---- library entry and warning box ----

Win32::BOOL DllMain(Win32::HMODULE instance, Win32::DWORD reason, void*)
{
    if (reason == Win32::DLL_PROCESS_ATTACH) g_Instance.store(instance);
    return 1;
}

void ShowWarningBox(const YString& text)
{
    struct OpenFlag
    {
        OpenFlag() { g_MessageBoxOpen.store(true); }
        ~OpenFlag() { g_MessageBoxOpen.store(false); }
    } open;
    std::u16string wide(size_t(text.GetLength()), u'\0');
    text.CopyChars(wide.data(), 0, text.GetLength());
    Win32::MessageBoxW(nullptr, wide.c_str(), nullptr, Win32::MB_ICONWARNING);
}

bool IsMessageBoxOpen() { return g_MessageBoxOpen.load(); }
