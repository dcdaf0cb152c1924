// The editor's main control: the size it takes from the instance's stored size, the size changes
// it reports to the host, and the hosts that do not get the plug-in's keys.
#include "gui/controls/YControlParameter.h"
#include "gui/controls/YMainEditorControl.h"
#include "gui/window/YGlobalGUISettings.h"

#include "parameters/YParameterDouble.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YAudioPluginInterface.h"

#include "ControlFixture.h"
#include "QuietHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace YMainEditorControlTest
{
using namespace ControlFixture;

class ScaledWindowSystem : public RecordingWindowSystem
{
public:
    double GetScaleFactor(YControl*) override { return scale; }
    YRect GetMonitorWorkArea(YControl*) override { return area; }
    double scale = 1.5;
    YRect area{0, 0, 1919, 1079};
};

struct EditorDesktop
{
    EditorDesktop()
    {
        context.defaultStyle = &style;
        context.windowSystem = &system;
        context.allowOffscreen = true;
        desktop.flags.isDesktop = true;
    }
    LayoutStyle style;
    ScaledWindowSystem system;
    YGUIContext context;
    YControl desktop{nullptr, YString("Desktop"), &context};
};

class EditorInstance : public YAudioPlugin
{
public:
    EditorInstance(const YAudioPluginDescriptor& d, YControl* desktop) : YAudioPlugin(d), m_Desktop(desktop) {}
    std::unique_ptr<YPluginEditor> BuildEditor() override
    {
        auto editor = std::make_unique<YMainEditorControl>(m_Desktop, YString("Editor"), this);
        // As if realised: the size passes reach the (recording) window system.
        editor->flags.hasNativeWindow = true;
        editor->flags.windowRealised = true;
        editor->flags.applyComputedSize = false;
        editor->flags.ignoreResizeDirections = true;
        editor->size = {100, 80};
        return editor;
    }

private:
    YControl* m_Desktop;
};

class SizeHost : public QuietHost
{
public:
    int32_t ChangeEditorSize(int32_t w, int32_t h) override
    {
        asked.push_back({w, h});
        return 1;
    }
    std::vector<YPluginEditorSize> asked;
};

struct Rig
{
    explicit Rig(const char* hostName = "Host")
    {
        YAudioPluginDescriptor d;
        d.m_Name = YString("Editor");
        auto p = std::make_unique<EditorInstance>(d, &desk.desktop);
        instance = p.get();
        host.SetHostApplicationName(YString::FromCString(hostName));
        host.AttachPlugin(std::move(p), YString("Test"));
    }
    YMainEditorControl* Editor() { return static_cast<YMainEditorControl*>(instance->CreateEditor()); }
    EditorDesktop desk;
    SizeHost host;
    EditorInstance* instance = nullptr;
};

TEST(MainEditorControl, StoredSizeIsScaledAndKeptInsideTheWorkArea)
{
    struct Case
    {
        YRect area;
        YPluginEditorSize stored;
        YPoint expected;
    };
    const Case cases[] = {
        {{0, 0, 1919, 1079}, {800, 600}, {1200, 900}},
        {{0, 0, 1023, 767}, {800, 600}, {1024, 768}},
        {{0, 0, 1919, 1079}, {0, 300}, {100, 80}},  // no stored size: unchanged
    };
    for (const Case& c : cases)
    {
        Rig rig;
        rig.desk.system.area = c.area;
        rig.instance->SetStoredEditorSize(c.stored);
        YMainEditorControl* editor = rig.Editor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->size, c.expected) << c.stored.width << "x" << c.stored.height;
    }
}

TEST(MainEditorControl, KeepLargerKeepsAWiderWindow)
{
    Rig rig;
    YMainEditorControl* editor = rig.Editor();
    editor->YControl::SetSize({1300, 200});
    rig.instance->SetStoredEditorSize({800, 600});
    rig.instance->UpdateEditorSize(true);
    EXPECT_EQ(editor->size, (YPoint{1300, 900}));
}

TEST(MainEditorControl, ARestoredSizeReachesTheOpenEditorOnce)
{
    Rig rig;
    YMainEditorControl* editor = rig.Editor();
    rig.instance->SetStoredEditorSize({200, 100});
    rig.instance->RefreshEditor();  // closed: the mark is dropped, nothing applied
    EXPECT_EQ(editor->size, (YPoint{100, 80}));
    rig.instance->SetEditorOpen(true);
    rig.instance->SetStoredEditorSize({200, 100});
    rig.instance->RefreshEditor();
    EXPECT_EQ(editor->size, (YPoint{300, 150}));
    editor->YControl::SetSize({400, 400});
    rig.instance->RefreshEditor();
    EXPECT_EQ(editor->size, (YPoint{400, 400}));
}

TEST(MainEditorControl, TheSameSizeTwiceTellsTheHostOnce)
{
    Rig rig;
    YMainEditorControl* editor = rig.Editor();
    rig.host.asked.clear();
    editor->OnWindowResized({640, 480});
    editor->OnWindowResized({640, 480});
    editor->OnWindowResized({641, 480});
    ASSERT_EQ(rig.host.asked.size(), 2u);
    EXPECT_EQ(rig.host.asked[0], (YPluginEditorSize{640, 480}));
    EXPECT_EQ(rig.host.asked[1], (YPluginEditorSize{641, 480}));
}

TEST(MainEditorControl, HostsWithoutPluginKeysNeedAllSixLetters)
{
    struct Case
    {
        const char16_t* name;
        bool without;
    };
    const Case cases[] = {
        {u"Reason", true}, {u"REASON 12", true}, {u"r\u00E9ason", true}, {u"Reaso", false},
        {u"", false},      {u"Cubase", false},   {u"Reasom", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YMainEditorControl::IsHostWithoutPluginKeys(YString::FromUTF16(c.name)), c.without) << int(c.without);
}

TEST(MainEditorControl, AnEditorInReasonTurnsPluginKeysOff)
{
    for (const char* name : {"Cubase", "", "reason"})
    {
        g_EnablePluginKeyboardInput = true;
        Rig rig(name);
        rig.Editor();
        EXPECT_EQ(g_EnablePluginKeyboardInput.load(), std::string(name) != "reason") << name;
    }
    g_EnablePluginKeyboardInput = false;
}

TEST(MainEditorControl, ClosingKeepsTheEditorForTheNextOpen)
{
    Rig rig;
    YPluginEditor* first = rig.instance->CreateEditor();
    rig.instance->SetEditorOpen(true);
    EXPECT_TRUE(rig.instance->IsEditorOpen());
    rig.instance->SetEditorOpen(false);
    EXPECT_FALSE(rig.instance->IsEditorOpen());
    EXPECT_EQ(rig.instance->CreateEditor(), first);
}

// What a host asks for the point under its pointer: the parameter of the deepest control there,
// never one of an ancestor's.
TEST(MainEditorControl, FindParameterAtAnswersTheDeepestControlsOwnParameter)
{
    Rig rig;
    YMainEditorControl* editor = rig.Editor();
    auto place = [](YControl* c, YPoint at, YPoint size) {
        c->absolutePosition = at;
        c->size = size;
        c->visibleRect = {0, 0, size.x - 1, size.y - 1};
    };
    YParameterDouble gain, mix;
    auto* panel = YControl::Create<YControl>(editor, YString("Panel"));
    place(panel, {10, 10}, {60, 40});
    auto* knob = YControl::Create<YControl>(panel, YString("Knob"));
    place(knob, {15, 15}, {20, 20});
    auto* label = YControl::Create<YControl>(panel, YString("Label"));
    place(label, {40, 15}, {20, 10});
    SetControlParameter(*panel, &mix);
    SetControlParameter(*knob, &gain);
    EXPECT_EQ(GetControlParameter(*knob), &gain);
    struct Case
    {
        int32_t x, y;
        YParameter* expected;
    };
    const Case cases[] = {
        {20, 20, &gain}, {34, 34, &gain},   // the knob, to its last pixel
        {12, 45, &mix},                     // the panel beside its children
        {45, 20, nullptr},                  // the label carries none: not the panel's either
        {90, 70, nullptr}, {-5, 20, nullptr},  // the editor's own area, and outside it
    };
    for (const Case& c : cases) EXPECT_EQ(editor->FindParameterAt(c.x, c.y), c.expected) << c.x << "," << c.y;

    // Rebinding replaces, null unbinds.
    SetControlParameter(*knob, &mix);
    EXPECT_EQ(editor->FindParameterAt(20, 20), &mix);
    SetControlParameter(*knob, nullptr);
    EXPECT_EQ(GetControlParameter(*knob), nullptr);
    EXPECT_EQ(editor->FindParameterAt(20, 20), nullptr);
}
}  // namespace YMainEditorControlTest
