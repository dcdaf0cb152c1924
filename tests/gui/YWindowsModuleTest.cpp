// The GUI module, the shared GUI system and the global GUI settings file. The settings are
// process-wide values and the system folders are looked up once per process, so every case runs
// in a child process of its own (a death test in the "threadsafe" style starts the test program
// afresh) with HOME and the XDG folders in a temporary folder and no display.
#include "gui/controls/YTimer.h"
#include "gui/window/YGUIServices.h"
#include "gui/window/YGlobalGUISettings.h"
#include "gui/window/YStoreContext.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "gui/window/YWindowsModule.h"

#include "core/YException.h"
#include "io/YDataTreeNode.h"
#include "io/YFile.h"
#include "platform/headless/HeadlessScreen.h"
#include "platform/win32/Win32MessageBox.h"
#include "platform/win32/Win32User.h"
#include "runtime/YModule.h"

#include "TestText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace windows_module_test
{
namespace
{
namespace fs = std::filesystem;

struct ChildChecks
{
    int failures = 0;
    template <class A, class B>
    void Equal(const A& actual, const B& expected, const char* what)
    {
        if (actual == expected) return;
        std::ostringstream s;
        s << what << ": got " << actual << ", expected " << expected << "\n";
        std::fputs(s.str().c_str(), stderr);
        ++failures;
    }
    void True(bool value, const char* what)
    {
        if (value) return;
        std::fprintf(stderr, "%s: false\n", what);
        ++failures;
    }
};

std::string s_Root;

// Runs body with the folders in a fresh temporary folder and ends the child process.
[[noreturn]] void RunChild(void (*body)(ChildChecks& check))
{
    ChildChecks check;
    {
        TempFolder dir;
        s_Root = dir.Path();
        setenv("HOME", dir.Path().c_str(), 1);
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (dir / "shared").c_str(), 1);
        setenv("SIRELO_HEADLESS", "1", 1);
        try
        {
            body(check);
        }
        catch (const YException& e)
        {
            std::fprintf(stderr, "YException: %s\n", Utf8(e.GetMessage()).c_str());
            ++check.failures;
        }
    }
    std::_Exit(check.failures == 0 ? 0 : 1);
}

#define IN_CHILD(...)                                                                       \
    do                                                                                      \
    {                                                                                       \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                     \
        EXPECT_EXIT(RunChild(__VA_ARGS__), ::testing::ExitedWithCode(0), "");               \
    } while (false)

std::string SettingsPath() { return Utf8(GetGlobalGUISettingsPath()); }

void WriteSettings(const std::string& xml)
{
    std::ofstream out(SettingsPath(), std::ios::binary);
    out << xml;
}

// The root node's attributes as the file holds them, read by Python's XML parser.
std::map<std::string, std::string> FileAttributes()
{
    const std::string command = "python3 -c \"import sys,xml.etree.ElementTree as E; r=E.parse(sys.argv[1]).getroot(); "
                                "print(r.tag); [print(k+'='+v) for k,v in sorted(r.attrib.items())]\" '" +
                                SettingsPath() + "'";
    std::map<std::string, std::string> attributes;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return attributes;
    char line[4096];
    bool first = true;
    while (std::fgets(line, sizeof line, p))
    {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        if (first)
        {
            attributes["<root>"] = s;
            first = false;
            continue;
        }
        const size_t eq = s.find('=');
        if (eq != std::string::npos) attributes[s.substr(0, eq)] = s.substr(eq + 1);
    }
    pclose(p);
    return attributes;
}

// The number of GUI timer ticks dispatched after the fake clock moved by ms.
int TicksAfter(uint64_t ms)
{
    Headless::AdvanceClock(ms);
    int ticks = 0;
    Win32::MSG msg;
    while (Win32::PeekMessageW(&msg, nullptr, 0, 0, Win32::PM_REMOVE))
    {
        if (msg.message == Win32::WM_TIMER) ++ticks;
        Win32::DispatchMessageW(&msg);
    }
    return ticks;
}
}  // namespace

TEST(GlobalGUISettingsTest, WithoutAFileTheInitialValuesHold)
{
    IN_CHILD([](ChildChecks& check) {
        YWindowsModule module;
        check.True(!fs::exists(SettingsPath()), "no file is written by reading");
        check.Equal(g_GPUAcceleration.load(), 2, "Enable");
        check.Equal(g_EnablePluginKeyboardInput.load(), false, "EnablePluginKeyboardInput");
        check.Equal(g_ForwardPluginKeyboardInput.load(), true, "ForwardPluginKeyboardInput");
        check.Equal(g_SampleMaxMemory.load(), 10000, "SampleMaxMemory");
        check.Equal(g_GUIFramesPerSecond.load(), 40, "FPS");
        check.Equal(GetGUITimerPeriod(), 25u, "timer period");
        check.Equal(Utf8(GetSampleRoot()), Utf8(GetDefaultSampleRoot()), "SampleRoot");
        check.True(GetDefaultSampleRoot().GetLength() > 0 && Utf8(GetDefaultSampleRoot()).find("/Samples") != std::string::npos,
                   "the default sample root ends in Samples");
    });
}

TEST(GlobalGUISettingsTest, AFileWithOnlyTheRootGivesTheDefaults)
{
    IN_CHILD([](ChildChecks& check) {
        WriteSettings("<GPU/>");
        YWindowsModule module;
        check.Equal(g_GPUAcceleration.load(), 1, "Enable");
        check.Equal(g_EnablePluginKeyboardInput.load(), true, "EnablePluginKeyboardInput");
        check.Equal(g_SampleMaxMemory.load(), 4000, "SampleMaxMemory");
        check.Equal(g_TabletMode.load(), false, "TabletMode");
    });
}

TEST(GlobalGUISettingsTest, TheFilesValuesAreLoaded)
{
    IN_CHILD([](ChildChecks& check) {
        fs::create_directories(s_Root + "/My Samples");
        WriteSettings("<GPU Enable=\"0\" HDPI=\"0\" FPS=\"50\" EnablePluginKeyboardInput=\"0\" ForwardPluginKeyboardInput=\"0\" "
                      "PluginSleepOnSilence=\"0\" CheckForUpdates=\"0\" SaturationAntialiasing=\"0\" "
                      "SamplePreloadingLength=\"7\" SampleMaxMemory=\"1234\" SampleMinimizeSize=\"0\" DisableYBX=\"1\" "
                      "ParallelLoadingThreads=\"2\" SampleRoot=\"" +
                      s_Root + "/My Samples/\" TabletMode=\"1\"/>");
        YWindowsModule module;
        check.Equal(g_GPUAcceleration.load(), 0, "Enable");
        check.Equal(g_HighDPI.load(), false, "HDPI");
        check.Equal(g_GUIFramesPerSecond.load(), 50, "FPS");
        check.Equal(GetGUITimerPeriod(), 20u, "50 frames a second: 20 ms");
        check.Equal(g_EnablePluginKeyboardInput.load(), false, "EnablePluginKeyboardInput");
        check.Equal(g_ForwardPluginKeyboardInput.load(), false, "ForwardPluginKeyboardInput");
        check.Equal(g_PluginSleepOnSilence.load(), false, "PluginSleepOnSilence");
        check.Equal(g_CheckForUpdates.load(), false, "CheckForUpdates");
        check.Equal(g_SaturationAntialiasing.load(), false, "SaturationAntialiasing");
        check.Equal(g_SamplePreloadingLength.load(), 7, "SamplePreloadingLength");
        check.Equal(g_SampleMaxMemory.load(), 1234, "SampleMaxMemory");
        check.Equal(g_SampleMinimizeSize.load(), false, "SampleMinimizeSize");
        check.Equal(g_DisableYBX.load(), true, "DisableYBX");
        check.True(YDataTreeNode::IsYBXDisabled(), "the data tree saves XML instead of YBX");
        check.Equal(g_ParallelLoadingThreads.load(), 2, "ParallelLoadingThreads");
        check.Equal(Utf8(GetSampleRoot()), s_Root + "/My Samples", "SampleRoot, without the trailing separator");
        check.Equal(g_TabletMode.load(), true, "TabletMode");
    });
}

// A file that cannot be read (here: empty) changes nothing. (What the data tree makes of damaged
// content is the data tree's business: what it reads is loaded.)
TEST(GlobalGUISettingsTest, AnUnreadableFileChangesNothing)
{
    IN_CHILD([](ChildChecks& check) {
        WriteSettings("");
        YWindowsModule module;
        check.Equal(g_GPUAcceleration.load(), 2, "Enable keeps its initial value");
        check.Equal(g_GUIFramesPerSecond.load(), 40, "FPS keeps its initial value");
    });
}

TEST(GlobalGUISettingsTest, SampleRootIsMadeAbsoluteAndFallsBackWhenMissing)
{
    IN_CHILD([](ChildChecks& check) {
        fs::create_directories(s_Root + "/work/here");
        fs::current_path(s_Root + "/work");
        WriteSettings("<GPU SampleRoot=\"here\"/>");
        {
            YWindowsModule module;
            check.Equal(Utf8(GetSampleRoot()), fs::canonical(s_Root).string() + "/work/here", "relative root made absolute");
        }
        WriteSettings("<GPU SampleRoot=\"not/there\"/>");
        YWindowsModule module;
        check.Equal(Utf8(GetSampleRoot()), Utf8(GetDefaultSampleRoot()), "a missing folder gives the default root");
    });
}

// Storing leaves defaults out, keeps what else the file holds, and writes what differs.
TEST(GlobalGUISettingsTest, SavingWritesOnlyWhatDiffersFromTheDefaults)
{
    IN_CHILD([](ChildChecks& check) {
        WriteSettings("<GPU Enable=\"1\" FPS=\"40\" Theme=\"dark\"><Extra a=\"1\"/></GPU>");
        YWindowsModule module;
        g_SampleMaxMemory = 4000;  // the initial 10000 stays out of the file only at its default
        YWindows::Get()->SaveGPUSettings();
        std::map<std::string, std::string> a = FileAttributes();
        check.Equal(a["<root>"], std::string("GPU"), "root name");
        check.Equal(a.size(), size_t(2), "only the root and the foreign attribute");
        check.Equal(a["Theme"], std::string("dark"), "foreign attribute kept");
        std::ifstream in(SettingsPath());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        check.True(text.find("Extra") != std::string::npos, "foreign child node kept");

        g_GPUAcceleration = 2;
        g_EnablePluginKeyboardInput = false;
        g_DisableYBX = true;
        std::string upper = Utf8(GetDefaultSampleRoot());
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        GetSampleRoot() = YString::FromCString(upper.c_str());  // differs only in case: not written
        YWindows::Get()->SaveGPUSettings();
        a = FileAttributes();
        check.Equal(a["Enable"], std::string("2"), "Enable");
        check.Equal(a["EnablePluginKeyboardInput"], std::string("0"), "EnablePluginKeyboardInput");
        check.Equal(a["DisableYBX"], std::string("1"), "DisableYBX");
        check.True(a.count("SampleRoot") == 0, "a root equal but for case is not written");
        check.True(a.count("FPS") == 0 && a.count("HDPI") == 0, "defaults are not written");
    });
}

TEST(GlobalGUISettingsTest, WithoutAFileSavingWritesTheSettingsOnly)
{
    IN_CHILD([](ChildChecks& check) {
        YWindowsModule module;  // initial values: Enable 2, keyboard input off, 10000 samples
        YWindows::Get()->SaveGPUSettings();
        const std::map<std::string, std::string> a = FileAttributes();
        check.Equal(a.at("<root>"), std::string("GPU"), "root name");
        check.Equal(a.at("Enable"), std::string("2"), "Enable");
        check.Equal(a.at("EnablePluginKeyboardInput"), std::string("0"), "EnablePluginKeyboardInput");
        check.Equal(a.at("SampleMaxMemory"), std::string("10000"), "SampleMaxMemory");
        check.Equal(a.size(), size_t(4), "nothing else");
    });
}

// The GUI timer ticks every 1000 / FPS ms; an FPS below 1 is taken as 1, never a division by 0.
TEST(GlobalGUISettingsTest, TheTimerFollowsTheFrameRateAndAFrameRateBelowOneIsClamped)
{
    IN_CHILD([](ChildChecks& check) {
        Headless::UseFakeClock(100000);
        WriteSettings("<GPU FPS=\"3\"/>");
        {
            YWindowsModule module;
            check.Equal(GetGUITimerPeriod(), 333u, "FPS 3");
            check.Equal(TicksAfter(332), 0, "before 333 ms");
            check.Equal(TicksAfter(1), 1, "at 333 ms");
            // Saving restarts the timer with the current rate.
            g_GUIFramesPerSecond = 50;
            YWindows::Get()->SaveGPUSettings();
            check.Equal(TicksAfter(19), 0, "before 20 ms");
            check.Equal(TicksAfter(1), 1, "at 20 ms");
        }
        for (const char* fps : {"0", "-5"})
        {
            WriteSettings(std::string("<GPU FPS=\"") + fps + "\"/>");
            YWindowsModule module;
            check.Equal(g_GUIFramesPerSecond.load(), std::atoi(fps), "the setting keeps its value");
            check.Equal(GetGUITimerPeriod(), 1000u, "taken as 1 frame a second");
            check.Equal(TicksAfter(999), 0, "before a second");
            check.Equal(TicksAfter(1), 1, "after a second");
        }
    });
}

// Two modules share one GUI system; the last one deletes it, and the next one reads the file
// again.
TEST(WindowsModuleTest, ModulesShareOneGuiSystemAndTheNextOneReadsTheFileAgain)
{
    IN_CHILD([](ChildChecks& check) {
        WriteSettings("<GPU Enable=\"0\"/>");
        check.True(YWindows::Get() == nullptr, "no GUI system before a module");
        auto* first = new YWindowsModule();
        YWindows* shared = YWindows::Get();
        check.True(shared != nullptr, "made by the first module");
        check.Equal(shared->m_RefCount.load(), 1, "count after one");
        WriteSettings("<GPU Enable=\"1\"/>");
        auto* second = new YWindowsModule();
        check.True(YWindows::Get() == shared, "the second module shares it");
        check.Equal(shared->m_RefCount.load(), 2, "count after two");
        check.Equal(g_GPUAcceleration.load(), 0, "the file is read once");
        first->InitGUI(nullptr, nullptr, nullptr);
        check.True(shared->GetWindowSystem() != nullptr, "window system made");
        delete first;
        check.True(YWindows::Get() == shared, "one module left: the GUI system stays");
        check.True(shared->GetWindowSystem() != nullptr, "and so does its window system");
        check.Equal(shared->m_RefCount.load(), 1, "count after one left");
        delete second;
        check.True(YWindows::Get() == nullptr, "the last module deletes it");
        check.True(YTimer::GetSharedWindow() == nullptr, "with the timers' hidden window");
        YWindowsModule third;
        check.True(YWindows::Get() != nullptr, "a new GUI system");
        check.Equal(g_GPUAcceleration.load(), 1, "which read the file again");
        check.True(!YWindows::Get()->AnyWindowVisible(), "no window is visible in an empty list");
    });
}

namespace
{
int s_Made = 0;
int s_Initialised = 0;
bool s_Fail = false;
class FakeWindowSystem : public YWin32WindowSystem
{
public:
    FakeWindowSystem() { ++s_Made; }
    void Initialize(YWindows* owner) override
    {
        ++s_Initialised;
        if (s_Fail) throw YException(YString("no window class"));
        YWin32WindowSystem::Initialize(owner);
    }
};

std::u16string s_Box;
void CaptureBox(const char16_t* text, const char16_t*, uint32_t) { s_Box = text; }

int s_Roots = 0, s_RootsDeleted = 0, s_Adopted = 0, s_Created = 0, s_Released = 0;
YControl* MakeRoot(YWindowsModule*)
{
    ++s_Roots;
    return reinterpret_cast<YControl*>(uintptr_t(0x1000 + s_Roots));
}
void DeleteRoot(YControl*) { ++s_RootsDeleted; }
void Adopt(YWindowsModule*, YStyle*) { ++s_Adopted; }
void Create(YWindowsModule* module, YDataTreeNode*)
{
    ++s_Created;
    if (s_Fail) throw YException(YString("no style file"));
    module->SetStyle(reinterpret_cast<YStyle*>(uintptr_t(0x2000)));
}
void Release(YStyle*) { ++s_Released; }
}  // namespace

TEST(WindowsModuleTest, InitGuiStartsTheWindowSystemRootControlAndStyleOnce)
{
    IN_CHILD([](ChildChecks& check) {
        YGUIServices services;
        services.CreateRootControl = &MakeRoot;
        services.DeleteControl = &DeleteRoot;
        services.AdoptStyle = &Adopt;
        services.CreateStyle = &Create;
        services.ReleaseStyle = &Release;
        SetGUIServices(services);
        YStyle* ready = reinterpret_cast<YStyle*>(uintptr_t(0x3000));
        {
            YWindowsModule module;
            module.InitGUI(nullptr, ready, new FakeWindowSystem());
            check.Equal(s_Made, 1, "the window system passed in");
            check.Equal(s_Adopted, 1, "the ready style taken");
            check.Equal(s_Created, 0, "no style made from settings");
            check.True(module.GetStyle() == ready, "the module's style");
            check.True(module.GetRootControl() != nullptr, "root control");
            check.True(YWindows::Get()->GetWindowSystem()->GetOwner() == YWindows::Get(), "initialised with the GUI system");
            // Again: the module already has its style; the window system and root stay.
            module.InitGUI(nullptr, nullptr, nullptr);
            check.Equal(s_Roots, 1, "one root control");
            check.Equal(s_Adopted + s_Created, 1, "no second style");
            check.Equal(s_Made, 1, "no second window system");
            module.CloseYWindows();
            check.Equal(s_RootsDeleted, 1, "root deleted");
            check.Equal(s_Released, 1, "style released");
            check.True(module.GetStyle() == nullptr && module.GetRootControl() == nullptr, "fields cleared");
            module.InitGUI(nullptr, nullptr, nullptr);
            check.Equal(s_Created, 1, "a style made from the settings");
        }
        check.Equal(s_RootsDeleted, 2, "the destructor closes the GUI");
        check.Equal(s_Released, 2, "and releases the style");
    });
}

// A window system that fails to start is deleted and forgotten; the user is told, the parts made
// so far go, and the error reaches the caller. A later InitGUI makes a new one.
TEST(WindowsModuleTest, AFailingStartTellsTheUserAndLeavesNothingBehind)
{
    IN_CHILD([](ChildChecks& check) {
        YGUIServices services;
        services.CreateRootControl = &MakeRoot;
        services.DeleteControl = &DeleteRoot;
        services.CreateStyle = &Create;
        services.ReleaseStyle = &Release;
        SetGUIServices(services);
        Win32::SetMessageBoxObserver(&CaptureBox);
        YWindowsModule module;
        s_Fail = true;
        bool thrown = false;
        try
        {
            module.InitGUI(nullptr, nullptr, new FakeWindowSystem());
        }
        catch (const YException& e)
        {
            thrown = Utf8(e.GetMessage()) == "no window class";
        }
        check.True(thrown, "the window system's exception passes on");
        check.Equal(Utf8Of(s_Box), std::string("Could not initialize the GUI subsystem.\n\nError: no window class"), "box");
        check.True(YWindows::Get()->GetWindowSystem() == nullptr, "the failed window system is forgotten");

        // The style fails next: the root control made before it goes again.
        s_Fail = false;
        module.InitGUI(nullptr, nullptr, new FakeWindowSystem());
        check.Equal(s_Made, 2, "a new window system");
        check.True(YWindows::Get()->GetWindowSystem() != nullptr, "kept this time");
        module.CloseYWindows();
        s_Fail = true;
        thrown = false;
        try
        {
            module.InitGUI(nullptr, nullptr, nullptr);
        }
        catch (const YException&)
        {
            thrown = true;
        }
        check.True(thrown, "the style's exception passes on");
        check.Equal(Utf8Of(s_Box), std::string("Could not initialize the GUI subsystem.\n\nError: no style file"), "box");
        check.True(module.GetRootControl() == nullptr, "root control let go");
        check.Equal(s_Roots, s_RootsDeleted, "every root control deleted");
        s_Fail = false;
    });
}

TEST(WindowsModuleTest, WaitCursorScopesEndTheOverrideAtTheInnerEnd)
{
    IN_CHILD([](ChildChecks& check) {
        YWindowsModule module;
        check.Equal(YWindows::Get()->GetCursorOverride(), -1, "no override");
        {
            YWaitCursor outer;
            check.Equal(YWindows::Get()->GetCursorOverride(), 1, "wait pointer");
            {
                YWaitCursor inner;
            }
            check.Equal(YWindows::Get()->GetCursorOverride(), -1, "the inner scope already ends it");
        }
        check.Equal(YWindows::Get()->GetCursorOverride(), -1, "still none");
    });
}

// The settings routine on its own: both directions through one table.
TEST(WindowsModuleTest, SerializeRoundTripsThroughANode)
{
    IN_CHILD([](ChildChecks& check) {
        fs::create_directories(s_Root + "/lib");
        YDataTreeNode node(YString("GPU"));
        YStoreContext store;
        store.m_Flags = YStoreContext::kStore;
        store.m_Node = &node;
        g_GPUAcceleration = 0;
        g_GUIFramesPerSecond = 60;
        g_TabletMode = true;
        GetSampleRoot() = YFile::MakeAbsolutePath(YString::FromCString((s_Root + "/lib").c_str()));
        SerializeGlobalGUISettings(store);
        g_GPUAcceleration = 2;
        g_GUIFramesPerSecond = 40;
        g_TabletMode = false;
        GetSampleRoot() = GetDefaultSampleRoot();
        YStoreContext load;
        load.m_Node = &node;
        SerializeGlobalGUISettings(load);
        check.Equal(g_GPUAcceleration.load(), 0, "Enable");
        check.Equal(g_GUIFramesPerSecond.load(), 60, "FPS");
        check.Equal(g_TabletMode.load(), true, "TabletMode");
        check.Equal(Utf8(GetSampleRoot()), s_Root + "/lib", "SampleRoot");
        check.Equal(g_SampleMaxMemory.load(), 10000, "stored and loaded back");
    });
}

namespace
{
YModule* MakeGuiModule(const YString&) { return new YWindowsModule(); }
}  // namespace

// A host that ends the process while a product module still holds the GUI system: the module
// map's static destruction deletes the module, its GUI system and the GUI timer after the
// thread's message queue has gone at thread end. The ending must touch no freed memory (the
// sanitizer build reports it and the child exits with an error) and must end with code 0.
TEST(WindowsModuleTest, AProcessEndingWithAGuiModuleHeldEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                TempFolder dir;
                setenv("HOME", dir.Path().c_str(), 1);
                setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
                setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
                setenv("XDG_DATA_DIRS", (dir / "shared").c_str(), 1);
                setenv("SIRELO_HEADLESS", "1", 1);
                Headless::UseFakeClock(100000);
                YModule::RegisterFactory(&MakeGuiModule);
                auto* module = static_cast<YWindowsModule*>(YModule::FindOrCreate(YString("Held")));
                module->AddRef();
                module->InitGUI(nullptr, nullptr, nullptr);
                // The GUI timer is set and has ticked once: its record is in the thread's queue.
                if (TicksAfter(GetGUITimerPeriod()) != 1) std::_Exit(2);
            }
            std::exit(0);  // the reference is never given back; static destruction deletes it
        },
        ::testing::ExitedWithCode(0), "");
}
}  // namespace windows_module_test
