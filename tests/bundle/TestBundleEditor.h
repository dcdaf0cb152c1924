// The test bundle's GUI: the bundle's module is a GUI module that keeps the desktop its editors
// live under and the test style they paint with, and the bundle's instance builds an editor of
// colour blocks (probesupport/EditorBlocks.h), each block a control carrying a parameter. The
// probes open it in their X windows as hosts do.
//
// Threads: the host's GUI thread (the editor thread) for the GUI parts.
#pragma once

#include "../hosts/VST3TestInstance.h"

#include "gui/controls/YGUIContext.h"
#include "gui/window/YWindowsModule.h"
#include "support/TestStyle.h"

#include <memory>

class YControl;

class TestBundleModule final : public YWindowsModule
{
public:
    static YModule* Create(const YString& name);
    ~TestBundleModule() override;

    // Starts the module's GUI on the calling thread on first use: the window system, the style
    // (the test style with the blocks' colours) and the desktop.
    YControl* GetDesktop();

private:
    TestStyle m_Style;
    YGUIContext m_Context;
    std::unique_ptr<YControl> m_Desktop;
};

class TestBundleInstance final : public vst3_test::TestInstance
{
public:
    explicit TestBundleInstance(const YAudioPluginDescriptor& descriptor);
    std::unique_ptr<YPluginEditor> BuildEditor() override;
};
