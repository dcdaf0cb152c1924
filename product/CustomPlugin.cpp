#include "CustomPlugin.h"

#include "CustomPluginControls.h"
#include "CustomPluginModule.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YMemoryStream.h"
#include "engine/YCustomPluginState.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <atomic>

extern const unsigned char g_SireloDescription[];
extern const int32_t g_SireloDescriptionSize;
extern const unsigned char g_SireloModularSettings[];
extern const int32_t g_SireloModularSettingsSize;

namespace
{
std::atomic<const void*> g_DescriptionData{nullptr};
std::atomic<int32_t> g_DescriptionSize{-1};
}  // namespace

CustomPlugin::DescriptionBytes CustomPlugin::GetBuiltInDescription()
{
    if (g_DescriptionSize.load() < 0) return {g_SireloDescription, g_SireloDescriptionSize};
    return {g_DescriptionData.load(), g_DescriptionSize.load()};
}

CustomPlugin::DescriptionBytes CustomPlugin::SetBuiltInDescription(DescriptionBytes bytes)
{
    const DescriptionBytes previous = GetBuiltInDescription();
    g_DescriptionData.store(bytes.data);
    g_DescriptionSize.store(bytes.data ? bytes.size : 0);
    return previous;
}

CustomPlugin::DescriptionBytes CustomPlugin::GetBuiltInModularSettings()
{
    return {g_SireloModularSettings, g_SireloModularSettingsSize};
}

CustomPlugin::CustomPlugin(const YAudioPluginDescriptor& descriptor)
    : YQuintorPlugin(descriptor),
      YPresetInstance(DefinitionKeptElsewhere{}),
      m_Controls(std::make_unique<CustomPluginControls>(*this))
{
    SetIdentity(YString("Sirelo"), YString());
    // Hosts address the rows of the macro controls' table; host automation reads it too.
    SetHostParameterTable(&m_Controls->GetTable());
    SetCustomState(std::make_unique<YCustomPluginState>());
    YCustomPluginState& state = *GetCustomState();
    UseDefinition(state);
    UpdateABSwitches();

    // The description is read where it lies in the library, without a copy.
    const DescriptionBytes bytes = GetBuiltInDescription();
    YMemoryStream stream;
    stream.Attach(const_cast<void*>(bytes.data), bytes.size);
    state.Load(stream);
    // The loader takes data it cannot read for an empty document; the product cannot run
    // without its description, so that is a failure here.
    if (state.m_Name.CompareNoCase(YString("plugin")) != 0)
        throw YException(YString("The built-in description could not be read."));
    GetOwnFeatures().Read(state);
}

CustomPlugin::~CustomPlugin()
{
    // The worker's rebuild fires the macro controls' events: it stops before they go.
    StopDeferredWorker();
    // The macro targets point into the chain's parameters, and the table too: both go before
    // the chain.
    m_Controls.reset();
}

std::unique_ptr<YAudioPlugin> CreatePluginInstance(const YAudioPluginDescriptor& descriptor)
{
    try
    {
        return std::make_unique<CustomPlugin>(descriptor);
    }
    catch (const YException& e)
    {
        YFormat text(YString("Could not create plugin {0}.\n\nError: {1}"));
        text.AddString(descriptor.m_Name).AddString(e.GetMessage());
        ShowWarningBox(text.GetText());
        throw;
    }
}
