#include "TestBundleEditor.h"

#include "gui/controls/YControl.h"
#include "gui/controls/YControlParameter.h"
#include "gui/controls/YMainEditorControl.h"
#include "gui/window/YGlobalGUISettings.h"
#include "gui/window/YWindows.h"
#include "graphics/YDrawer.h"
#include "probesupport/EditorBlocks.h"

namespace
{
// Style colour numbers: the background, then one per block.
constexpr int32_t kBackgroundColour = 0;
constexpr int32_t kFirstBlockColour = 1;

YColor Opaque(uint32_t rgb) { return YColor::FromARGB(0xFF000000u | rgb); }

// The module the bundle's entry points make for the product name.
const bool g_ModuleFactoryRegistered = (YModule::RegisterFactory(&TestBundleModule::Create), true);

class ColourBlock final : public YControl
{
public:
    ColourBlock(YControl* parent, const YString& name, int32_t colour) : YControl(parent, name), m_Colour(colour) {}
    void Paint(YDrawer& drawer) override
    {
        drawer.FillRectangle({0, 0, size.x - 1, size.y - 1}, GetStyleColor(m_Colour), kBlendCopy);
    }

private:
    int32_t m_Colour;
};

class BlockEditor final : public YMainEditorControl
{
public:
    using YMainEditorControl::YMainEditorControl;
    void Paint(YDrawer& drawer) override
    {
        drawer.FillRectangle({0, 0, size.x - 1, size.y - 1}, GetStyleColor(kBackgroundColour), kBlendCopy);
    }
};
}  // namespace

YModule* TestBundleModule::Create(const YString& name)
{
    auto* module = new TestBundleModule;
    module->SetName(name);
    return module;
}

TestBundleModule::~TestBundleModule()
{
    // The editors have gone with their instances, which the module outlives.
    m_Desktop.reset();
    CloseYWindows();
}

YControl* TestBundleModule::GetDesktop()
{
    if (m_Desktop) return m_Desktop.get();
    // Software painting: the probes compare the host window's pixels exactly.
    g_GPUAcceleration = 0;
    m_Style.frame = 0;
    m_Style.colors[kBackgroundColour] = Opaque(probe::kEditorBackground);
    int32_t colour = kFirstBlockColour;
    for (const probe::EditorBlock& block : probe::kEditorBlocks) m_Style.colors[colour++] = Opaque(block.rgb);
    InitGUI(nullptr, &m_Style, nullptr);
    m_Context.windowSystem = YWindows::Get()->GetWindowSystem();
    m_Context.defaultStyle = &m_Style;
    m_Context.module = this;
    // The editor sits in the host's window: the screen does not bound it.
    m_Context.allowOffscreen = true;
    m_Desktop = std::make_unique<YControl>(nullptr, YString("Desktop"), &m_Context);
    m_Desktop->flags.isDesktop = true;
    return m_Desktop.get();
}

TestBundleInstance::TestBundleInstance(const YAudioPluginDescriptor& descriptor) : TestInstance(descriptor)
{
    editor = true;
}

std::unique_ptr<YPluginEditor> TestBundleInstance::BuildEditor()
{
    auto* module = dynamic_cast<TestBundleModule*>(GetModule());
    if (!module) return nullptr;
    auto window = std::make_unique<BlockEditor>(module->GetDesktop(), YString("Editor"), this);
    const YPoint size{probe::kEditorWidth, probe::kEditorHeight};
    window->SetFixedSize(size);
    window->size = size;
    window->visibleRect = {0, 0, size.x - 1, size.y - 1};
    window->flags.windowRealised = true;
    int32_t colour = kFirstBlockColour;
    for (const probe::EditorBlock& b : probe::kEditorBlocks)
    {
        const YString name = YString::FromCString(b.parameter);
        auto* block = YControl::Create<ColourBlock>(window.get(), name, colour++);
        block->position = {b.left, b.top};
        block->SetFixedSize({b.width, b.height});
        block->size = {b.width, b.height};
        for (int32_t i = 0; i < GetParameterCount(); ++i)
            if (GetParameter(i)->GetName(false) == name) SetControlParameter(*block, GetParameter(i));
    }
    return window;
}
