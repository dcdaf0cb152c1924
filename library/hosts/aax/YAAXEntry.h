// The AAX entries the library exports (C linkage): the seven library entries a host calls while it
// loads, registers and unloads the plug-in, the dispatch functions and the process procedure; and
// the description procedures the registration runs. Host main thread, except the process
// procedure (host audio thread).
//
// Registration describes one effect "Sirelo" by Brackenfold with one component per channel
// configuration: (1,1), (1,2), (2,2) and (n,n) for n = 3..8 within the instance's channel range,
// numbered by the triangle index out × (out − 1) / 2 + in − 1; Native id 'Bkfd' + number,
// AudioSuite id 0x2B173C11 + number. Above 8 channels the ambisonic configurations of 4, 9 and 16
// channels follow, numbered from 36.
#pragma once

#include "platform/aax/AaxInterfaces.h"

#define YAAX_EXPORT extern "C" __attribute__((visibility("default")))

class YAAXCollection;
class YAAXEffectDescriptor;
class YAudioPluginAAXAdapter;

// What the description takes from a temporary instance.
struct YAAXPluginInformation
{
    int32_t m_InputBusCount;
    int32_t m_OutputBusCount;
    int32_t m_MinimumChannelCount;
    int32_t m_MaximumChannelCount;
    bool m_MIDIInput;
    bool m_MIDIOutput;
};

// ---- library entries: each answers kACFUnexpected for any exception --------------------------------
// Describes the plug-in (YAAXGetEffectDescriptions) and hands out its effect description, valid
// until ACFShutdown or the next registration.
YAAX_EXPORT Aax::Result ACFRegisterPlugin(void* host, const Aax::IEffectDescription** definition);
// The component description of a configuration of the registered effect.
YAAX_EXPORT Aax::Result ACFRegisterComponent(void* host, uint32_t index, const Aax::IComponentDescription** component);
// The plug-in makes its objects through its creation procedures: no class factories.
YAAX_EXPORT Aax::Result ACFGetClassFactory(void* host, const void* classId, const void* interfaceId, void** factory);
// kACFOk when no effect-parameters object is alive, else kACFFalse.
YAAX_EXPORT Aax::Result ACFCanUnloadNow(void* host);
YAAX_EXPORT Aax::Result ACFStartup(void* host);
YAAX_EXPORT Aax::Result ACFShutdown(void* host);
YAAX_EXPORT Aax::Result ACFGetSDKVersion(uint64_t* version);

// ---- dispatch ----------------------------------------------------------------------------------------
// A new adapter around the product's instance (reference count 1), or null.
YAAX_EXPORT YAudioPluginAAXAdapter* YAAXDispatchCreateInstance(const char* productName, const char* subName);
// The editor view; null until the editor exists.
YAAX_EXPORT void* YAAXDispatchCreateGUI(const char* productName);
// Makes, initialises and destroys a temporary instance and copies its channel and MIDI facts.
YAAX_EXPORT void YAAXDispatchGetPluginInformation(const char* productName, const char* subName,
                                                  YAAXPluginInformation* information);
// Host audio thread: one block of each context from first up to end.
YAAX_EXPORT void YAAXProcessCallback(Aax::ProcessContext* const* first, const void* end);

// ---- description procedures ---------------------------------------------------------------------------
Aax::Result YAAXGetEffectDescriptions(YAAXCollection* collection);
void YAAXDescribeEffect(YAAXEffectDescriptor* effect);
// One component per configuration within the information's channel range.
void YAAXDescribeConfigurations(YAAXEffectDescriptor* effect, const YAAXPluginInformation& information);
void YAAXDescribeConfiguration(YAAXEffectDescriptor* effect, const YAAXPluginInformation& information,
                               int32_t inputChannels, int32_t outputChannels, int32_t number, bool ambisonic);
Aax::IEffectParameters* YAAXCreateEffectParameters();
void* YAAXCreateEffectGUI();
// The stem format of a channel count in a plain or an ambisonic configuration (none when absent).
int32_t YAAXStemFormat(int32_t channels, bool ambisonic);
