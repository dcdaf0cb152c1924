// The module object: finding and making modules by name, framework start-up and shut-down with
// the first and the last module, the library path and data folders, the warning box.
#include "runtime/YModule.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "runtime/YFontLibrary.h"
#include "runtime/YFrameworkGlobals.h"
#include "core/YScratchPool.h"
#include "platform/win32/Win32MessageBox.h"
#include "platform/win32/Win32Sync.h"

#include "FakeResourceLibrary.h"
#include "TestText.h"
#include "support/TestPaths.h"
#include "support/TestWatchdog.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <xmmintrin.h>

namespace module_test
{
namespace
{
namespace fs = std::filesystem;

constexpr uint32_t kDenormalsAreZero = 1u << 6;
constexpr uint32_t kFlushToZero = 1u << 15;

int s_Made = 0;
int s_Deleted = 0;

class CountingModule : public YModule
{
public:
    CountingModule() { ++s_Made; }
    ~CountingModule() override { ++s_Deleted; }
};
YModule* MakeCounting(const YString&) { return new CountingModule(); }

// A product module that keeps its data under its own folder name.
class NamedDataModule : public YModule
{
public:
    NamedDataModule() { SetDataFolderName(YString("Sirelo Data")); }
};
YModule* MakeNamedData(const YString&) { return new NamedDataModule(); }

class FailingModule : public YModule
{
public:
    FailingModule() { throw YException(YString("product set-up failed")); }
};

YString Name(const char* text) { return YString::FromCString(text); }

// Drops a module whatever its count, so that every test leaves the map as it found it.
void Drop(const char* name)
{
    YModule* module = YModule::Find(Name(name));
    if (!module) return;
    int32_t n = module->GetRefCount();
    if (n <= 0)
    {
        module->AddRef();
        n = 1;
    }
    for (int32_t i = 0; i < n; ++i) YModuleDecRef(module);
}

std::string RealPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

class Module : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Globals.IsStarted()) << "no module is left from before";
        m_Mxcsr = _mm_getcsr();
        m_Globals.SetResourceLibrary(new FakeResourceLibrary(m_Log));
        s_Made = 0;
        s_Deleted = 0;
    }
    void TearDown() override
    {
        for (const char* name : {"Sirelo", "Other"}) Drop(name);
        EXPECT_FALSE(m_Globals.IsStarted());
        YModule::RegisterFactory(nullptr);
        YModule::SetSocketStartup(nullptr);
        DllMain(nullptr, Win32::DLL_PROCESS_ATTACH, nullptr);
        delete m_Globals.SetResourceLibrary(nullptr);
        YFrameworkGlobals::RegisterBuiltInResourceLibrary(nullptr, 0);
        _mm_setcsr(m_Mxcsr);
    }

    YFrameworkGlobals& m_Globals = YFrameworkGlobals::Get();
    FakeResourceLog m_Log;
    uint32_t m_Mxcsr = 0;
};
}  // namespace

TEST_F(Module, NamesThatDifferOnlyInCaseFindOneModule)
{
    YModule::RegisterFactory(&MakeCounting);
    YModule* module = YModule::FindOrCreate(Name("Sirelo"));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(YModule::FindOrCreate(Name("SIRELO")), module);
    EXPECT_EQ(YModule::FindOrCreate(YString("sirelo")), module);
    EXPECT_EQ(YModule::Find(Name("SiReLo")), module);
    EXPECT_EQ(s_Made, 1);
    EXPECT_EQ(Utf8(module->GetName()), "Sirelo");
    EXPECT_EQ(module->GetRefCount(), 0) << "finding takes no reference";
    EXPECT_EQ(YModule::Find(Name("Other")), nullptr);
}

TEST_F(Module, TheNameIsKeptAsItsOwnCopy)
{
    // A name given as a view of the caller's memory: the module and the map keep their own text.
    char buffer[] = "Sirelo";
    YString view;
    view.SetLiteral(buffer);
    YModule* module = YModule::FindOrCreate(view);
    buffer[0] = 'X';
    EXPECT_EQ(Utf8(module->GetName()), "Sirelo");
    EXPECT_EQ(YModule::Find(Name("Sirelo")), module);
}

TEST_F(Module, GetByNameLeavesAnUnreferencedModuleInTheMap)
{
    YModule::GetByName(Name("Sirelo"));
    YModule* module = YModule::Find(Name("Sirelo"));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetRefCount(), 0);
    EXPECT_TRUE(m_Globals.IsStarted());
}

TEST_F(Module, TheLastReleaseShutsTheGlobalsDownAndTheNextCreationStartsThemAgain)
{
    const std::vector<uint8_t> image = MakeLibraryImage(3, 4, "idx", "data");
    YFrameworkGlobals::RegisterBuiltInResourceLibrary(image.data(), int32_t(image.size()));
    YModule::RegisterFactory(&MakeCounting);

    YModule* module = YModule::FindOrCreate(Name("Sirelo"));
    EXPECT_TRUE(m_Globals.IsStarted());
    EXPECT_TRUE(YGlobalLock::IsStarted());
    EXPECT_EQ(m_Log.loadsFromMemory, 1);
    EXPECT_EQ(YFontLibrary::GetUseCount(), 1);

    module->AddRef();
    YModuleDecRef(module);
    EXPECT_EQ(s_Deleted, 1);
    EXPECT_EQ(YModule::Find(Name("Sirelo")), nullptr);
    EXPECT_FALSE(m_Globals.IsStarted());
    EXPECT_FALSE(YGlobalLock::IsStarted());
    EXPECT_EQ(m_Log.clears, 1) << "the shut-down empties the resource library";
    EXPECT_EQ(YFontLibrary::GetUseCount(), 0);

    YModule* again = YModule::FindOrCreate(Name("Sirelo"));
    EXPECT_EQ(s_Made, 2) << "a new module";
    EXPECT_TRUE(m_Globals.IsStarted());
    EXPECT_TRUE(YGlobalLock::IsStarted());
    EXPECT_EQ(m_Log.loadsFromMemory, 2);
    EXPECT_EQ(YModule::Find(Name("Sirelo")), again);
}

TEST_F(Module, ReleasesAboveZeroOnlyLowerTheCount)
{
    YModule::RegisterFactory(&MakeCounting);
    YModule* module = YModule::FindOrCreate(Name("Sirelo"));
    module->AddRef();
    module->AddRef();
    YModuleDecRef(module);
    EXPECT_EQ(module->GetRefCount(), 1);
    EXPECT_EQ(s_Deleted, 0);
    EXPECT_EQ(YModule::Find(Name("Sirelo")), module);
    EXPECT_TRUE(m_Globals.IsStarted());
    YModuleDecRef(module);
    EXPECT_EQ(s_Deleted, 1);
    YModuleDecRef(nullptr);  // ignored
}

TEST_F(Module, TheGlobalsRunUntilTheLastOfSeveralModulesGoes)
{
    const std::vector<uint8_t> image = MakeLibraryImage(3, 4, "idx", "data");
    YFrameworkGlobals::RegisterBuiltInResourceLibrary(image.data(), int32_t(image.size()));
    YModule* first = YModule::FindOrCreate(Name("Sirelo"));
    YModule* second = YModule::FindOrCreate(Name("Other"));
    EXPECT_NE(first, second);
    EXPECT_EQ(m_Log.loadsFromMemory, 1) << "only the first module starts the globals";
    EXPECT_EQ(YFontLibrary::GetUseCount(), 2);
    first->AddRef();
    YModuleDecRef(first);
    EXPECT_TRUE(m_Globals.IsStarted());
    EXPECT_EQ(YModule::Find(Name("Other")), second);
    second->AddRef();
    YModuleDecRef(second);
    EXPECT_FALSE(m_Globals.IsStarted());
}

TEST_F(Module, StartUpSwitchesDenormalsOffForTheCreatingThreadOnly)
{
    TestWatchdog watchdog;
    YModule* module = nullptr;
    uint32_t csr = 0;
    float product = 1.0f;
    uint64_t threadId = 0;
    std::thread creator([&] {
        _mm_setcsr(_mm_getcsr() & ~(kDenormalsAreZero | kFlushToZero));
        threadId = Win32::GetCurrentThreadId();
        module = YModule::FindOrCreate(Name("Sirelo"));
        csr = _mm_getcsr();
        volatile float tiny = 1e-39f;   // a denormal
        volatile float one = 1.0f;
        product = tiny * one;
    });
    creator.join();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(csr & kDenormalsAreZero, kDenormalsAreZero);
    EXPECT_EQ(csr & kFlushToZero, kFlushToZero);
    EXPECT_EQ(product, 0.0f) << "a denormal input counts as zero";
    EXPECT_EQ(module->GetCreatingThread(), threadId);
    EXPECT_NE(module->GetCreatingThread(), uint64_t(Win32::GetCurrentThreadId()));
    EXPECT_EQ(_mm_getcsr(), m_Mxcsr) << "other threads keep their settings";
    EXPECT_TRUE(YGlobalLock::IsStarted());
    EXPECT_NE(YFontLibrary::GetLibrary(), nullptr) << "the font rasteriser runs";
}

TEST_F(Module, AWinSockFailureEndsTheCreation)
{
    YModule::RegisterFactory(&MakeCounting);
    YModule::SetSocketStartup([](uint16_t version, Win32::WSADATA*) { return version == 0x0202 ? 10091 : 0; });
    try
    {
        YModule::FindOrCreate(Name("Sirelo"));
        FAIL() << "the creation must fail";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Utf8(e.GetMessage()), "WinSock could not be initialized.");
        EXPECT_EQ(e.GetCode(), 512);
    }
    EXPECT_EQ(YModule::Find(Name("Sirelo")), nullptr);
    EXPECT_EQ(s_Made, 0);
    EXPECT_FALSE(m_Globals.IsStarted());
    EXPECT_EQ(YFontLibrary::GetUseCount(), 0);

    YModule::SetSocketStartup(nullptr);
    EXPECT_NE(YModule::FindOrCreate(Name("Sirelo")), nullptr) << "the next creation may succeed";
}

TEST_F(Module, AFactoryFailurePassesToTheCallerAndRegistersNothing)
{
    YModule::RegisterFactory([](const YString&) -> YModule* { throw YException(YString("no product")); });
    EXPECT_THROW(YModule::FindOrCreate(Name("Sirelo")), YException);
    EXPECT_EQ(YModule::Find(Name("Sirelo")), nullptr);

    YModule::RegisterFactory([](const YString&) -> YModule* { return nullptr; });
    EXPECT_THROW(YModule::FindOrCreate(Name("Sirelo")), YException);
    EXPECT_EQ(YModule::Find(Name("Sirelo")), nullptr);
    EXPECT_FALSE(m_Globals.IsStarted());

    // A product module whose own constructor fails after the framework started for it.
    YModule::RegisterFactory([](const YString&) -> YModule* { return new FailingModule(); });
    EXPECT_THROW(YModule::FindOrCreate(Name("Sirelo")), YException);
    EXPECT_EQ(YModule::Find(Name("Sirelo")), nullptr);
    EXPECT_FALSE(m_Globals.IsStarted()) << "no module: the framework is stopped again";
    EXPECT_EQ(YFontLibrary::GetUseCount(), 0);

    // The factory sees the name it is asked for.
    static std::string s_Asked;
    YModule::RegisterFactory([](const YString& name) -> YModule* {
        s_Asked = Utf8(name);
        return new YModule();
    });
    YModule::FindOrCreate(Name("Sirelo"));
    EXPECT_EQ(s_Asked, "Sirelo");
}

TEST_F(Module, InitializeRecordsTheLibraryPathAndItsNameAsTheDataFolder)
{
    YModule* module = YModule::FindOrCreate(Name("Sirelo"));
    // In this test program the framework is linked into the program itself.
    EXPECT_EQ(Utf8(module->GetLibraryPath()), RealPath("/proc/self/exe"));
    EXPECT_EQ(Utf8(module->GetDataFolderName()), "runtime_tests");
}

TEST_F(Module, ADataFolderNameSetByTheProductModuleStays)
{
    YModule::RegisterFactory(&MakeNamedData);
    YModule* module = YModule::FindOrCreate(Name("Sirelo"));
    EXPECT_EQ(Utf8(module->GetDataFolderName()), "Sirelo Data");
    EXPECT_FALSE(module->GetLibraryPath().IsEmpty());
}

TEST_F(Module, AResourceFileBesideTheLibraryIsReadOnlyWithoutABuiltInLibrary)
{
    // A copy of a small library in a folder of this test's own stands for the framework's
    // library: the entry function records an address inside it.
    TempFolder dir;
    const std::string library = dir / "Probe.so";
    fs::copy_file(PathFromEnvironment("SIRELO_ADDRESS_MODULE"), library);
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    void* address = dlsym(handle, "SireloAddressProbe");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(DllMain(address, Win32::DLL_PROCESS_ATTACH, nullptr), 1);
    EXPECT_EQ(DllMain(nullptr, Win32::DLL_THREAD_ATTACH, nullptr), 1) << "other reasons change nothing";
    const std::string resources = RealPath(dir.Path()) + "/Probe.yrf";

    // No file beside the library: nothing is read.
    YModule* module = YModule::FindOrCreate(Name("Sirelo"));
    EXPECT_EQ(Utf8(module->GetLibraryPath()), RealPath(library));
    EXPECT_EQ(Utf8(module->GetDataFolderName()), "Probe");
    EXPECT_EQ(m_Log.loadFiles, 0);
    Drop("Sirelo");

    // A file and no built-in library: the file is loaded.
    std::ofstream(resources) << "resources";
    YModule::FindOrCreate(Name("Sirelo"));
    ASSERT_EQ(m_Log.loadFiles, 1);
    EXPECT_EQ(m_Log.files[0], resources);
    // A second module finds the library filled and reads nothing.
    YModule::FindOrCreate(Name("Other"));
    EXPECT_EQ(m_Log.loadFiles, 1);
    Drop("Sirelo");
    Drop("Other");

    // A built-in library: the file is never read.
    const std::vector<uint8_t> image = MakeLibraryImage(3, 4, "idx", "data");
    YFrameworkGlobals::RegisterBuiltInResourceLibrary(image.data(), int32_t(image.size()));
    YModule::FindOrCreate(Name("Sirelo"));
    EXPECT_EQ(m_Log.loadsFromMemory, 1);
    EXPECT_EQ(m_Log.loadFiles, 1);
    Drop("Sirelo");

    DllMain(nullptr, Win32::DLL_PROCESS_ATTACH, nullptr);
    dlclose(handle);
}

TEST_F(Module, AReferenceTakenWhileTheLastIsDroppedKeepsTheModule)
{
    // One thread drops the last reference while another holds the module-map lock; before the
    // lock is free, the other takes a new reference. The module must survive.
    TestWatchdog watchdog;
    YModule::RegisterFactory(&MakeCounting);
    YModule* module = YModule::FindOrCreate(Name("Sirelo"));
    module->AddRef();
    YCriticalSection& lock = m_Globals.GetModuleMapLock();
    lock.Lock(true);
    std::thread dropper([module] { YModuleDecRef(module); });
    while (module->GetRefCount() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    module->AddRef();
    lock.Unlock();
    dropper.join();
    EXPECT_EQ(s_Deleted, 0);
    EXPECT_EQ(YModule::Find(Name("Sirelo")), module);
    EXPECT_EQ(module->GetRefCount(), 1);
    EXPECT_TRUE(m_Globals.IsStarted());
}

TEST_F(Module, TheDestructorFreesTheCachedScratchBlocks)
{
    YModule* module = YModule::FindOrCreate(Name("Sirelo"));
    {
        YScratchHolder small(100);
        YScratchHolder big(1 << 20);
    }
    EXPECT_GE(YScratchPool::GetFreeCount(0), 1);
    EXPECT_GE(YScratchPool::GetFreeCount(-1), 1);
    module->AddRef();
    YModuleDecRef(module);
    for (int32_t sizeClass = -1; sizeClass < YScratchPool::kClassCount; ++sizeClass)
        EXPECT_EQ(YScratchPool::GetFreeCount(sizeClass), 0) << sizeClass;
}

namespace
{
struct SeenBox
{
    std::u16string text;
    std::u16string caption;
    uint32_t type = 0;
    bool openFlag = false;
    int count = 0;
};
SeenBox s_Box;

void SeeBox(const char16_t* text, const char16_t* caption, uint32_t type)
{
    s_Box.text = text;
    s_Box.caption = caption;
    s_Box.type = type;
    s_Box.openFlag = IsMessageBoxOpen();
    ++s_Box.count;
}
}  // namespace

TEST(ShowWarningBox, ShowsTheTextWithTheWarningIconAndReturns)
{
    Win32::MessageBoxObserver previous = Win32::SetMessageBoxObserver(&SeeBox);
    for (const std::u16string& text : {std::u16string(u"Could not create plugin."), std::u16string(u"Gr\u00FC\u00DFe"),
                                       std::u16string()})
    {
        s_Box = SeenBox();
        ShowWarningBox(YString::FromUTF16(text.data(), int32_t(text.size())));
        EXPECT_EQ(s_Box.count, 1) << "an empty text still shows the box";
        EXPECT_EQ(s_Box.text, text);
        EXPECT_EQ(s_Box.caption, u"Error") << "the system's default caption";
        EXPECT_EQ(s_Box.type, Win32::MB_ICONWARNING);
        EXPECT_TRUE(s_Box.openFlag);
        EXPECT_FALSE(IsMessageBoxOpen());
    }
    // An 8-bit literal view.
    ShowWarningBox(YString("plain"));
    EXPECT_EQ(s_Box.text, u"plain");
    Win32::SetMessageBoxObserver(previous);
}

namespace
{
class LoudModule : public YModule
{
public:
    ~LoudModule() override
    {
        std::fputs("module deleted at exit\n", stderr);
        std::fflush(stderr);
    }
};
}  // namespace

TEST(ModuleAtExit, ModulesLeftInTheMapAreDeletedWhenTheProcessEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            YModule::RegisterFactory([](const YString&) -> YModule* { return new LoudModule(); });
            YModule::GetByName(YString("Sirelo"));
            std::exit(0);
        },
        testing::ExitedWithCode(0), "module deleted at exit");
}

namespace
{
// In a child process (the folder table is filled once per process): the module's data paths
// below the data folders that the environment names.
[[noreturn]] void DataPathsChild()
{
    int failures = 0;
    auto check = [&failures](const std::string& actual, const std::string& expected) {
        if (actual == expected) return;
        std::fprintf(stderr, "got \"%s\", expected \"%s\"\n", actual.c_str(), expected.c_str());
        ++failures;
    };
    {
        TempFolder dir;
        const std::string root = RealPath(dir.Path());
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root + "/shared").c_str(), 1);
        fs::create_directories(root + "/shared");
        YModule::RegisterFactory(&MakeNamedData);
        YModule* module = YModule::FindOrCreate(YString("Sirelo"));
        check(Utf8(YModule::GetDataPath_File_User(module, YString("Window.winstate"), false)),
              root + "/data/Brackenfold/Sirelo Data/Window.winstate");
        if (!fs::is_directory(root + "/data/Brackenfold/Sirelo Data")) check("no user folder", "user folder made");
        check(Utf8(YModule::GetDataPath_File_Global(module, YString("GPU.xml"))),
              root + "/shared/Brackenfold/Sirelo Data/GPU.xml");
        check(Utf8(YModule::GetDataPath_File_User(YString("FavoriteDirectories.xml"), false)),
              root + "/data/Brackenfold/FavoriteDirectories.xml");
        check(Utf8(YModule::GetDataPath_File_Global(YString("GlobalConfiguration.xml"))),
              root + "/shared/Brackenfold/GlobalConfiguration.xml");
        check(Utf8(YModule::GetDataPath_User(YString("Other"), true)), root + "/shared/Brackenfold/Other");
        check(Utf8(YModule::GetDataPath_Global(YString("Talvaro IR"))), root + "/shared/Brackenfold/Talvaro IR");
        module->AddRef();
        YModuleDecRef(module);
    }
    std::_Exit(failures == 0 ? 0 : 1);
}
}  // namespace

TEST(ModuleDataPaths, LieBelowTheUserAndSharedDataFolders)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DataPathsChild(), testing::ExitedWithCode(0), "");
}
}  // namespace module_test
