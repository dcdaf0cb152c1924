// What the product answers to its presets and A/B comparison: its macro controls, the modules of
// its chain by name and the host's view of its parameters.
#include "CustomPlugin.h"
#include "CustomPluginControls.h"

#include "plugin/YAudioPluginInterface.h"

YMultiParameter* CustomPlugin::GetMacroControl(int32_t index) { return &GetMultiParameterAt(index); }

YAudioPlugin* CustomPlugin::FindModule(const YString& id) { return FindProcessor(id).GetPlugin(); }

void CustomPlugin::SendAllAutomation() { YAudioPluginInterface::SendAllAutomation(*this); }
