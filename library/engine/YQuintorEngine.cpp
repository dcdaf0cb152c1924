#include "engine/YQuintorEngine.h"

#include "engine/YPassThroughModule.h"
#include "engine/YQuintorPlugin.h"

#include <array>
#include <cstring>
#include <utility>

namespace
{
// Parameter ids that the built-in settings address in the types without their module yet.
const char* const kEqualizerPaths[] = {"EQ 1 - Enable 1", "Shift", nullptr};
const char* const kConvolutionPaths[] = {"Dry/Wet", nullptr};
const char* const kHalvernPaths[] = {"Param 3", "Param 41", "Equalizer M/S - EQ 2 - Enable 2",
                                     "Equalizer M/S - EQ 4 - Enable 4", nullptr};
const char* const kDistortionPaths[] = {"Amp simulator - Drive", "Output gain", "Dry/Wet", nullptr};
const char* const kVelmoraPaths[] = {"Automatic tuning - Depth", "Automatic tuning - Speed", "Effects - Keep formants",
                                     "Effects - Formant shift", "Detector - Stabilization", "C", "C#", "D", "D#", "E",
                                     "F", "F#", "G", "G#", "A", "A#", "B", nullptr};
const char* const kNoPaths[] = {nullptr};

struct TypeRow
{
    YString shortId, name, displayName, category;
    int32_t inputs, outputs;
    const char* const* paths;  // stand-in parameters; null for the modular types
    YModuleTypeFactory factory;  // set for the types whose module is built
};

template <size_t Row>
std::unique_ptr<YAudioPlugin> CreateStandIn(const YAudioPluginDescriptor& descriptor);

// The registered types in order. A type whose module class is not built yet creates the
// pass-through stand-in.
const TypeRow kTypes[] = {
    {"Dynamics", "", "", "Dynamics", 2, 1, kNoPaths, nullptr},
    {"DynEx", "DynamicsEx", "", "Dynamics", 2, 1, kNoPaths, nullptr},
    {"DynMB", "DynamicsMB", "", "Dynamics", 2, 1, kNoPaths, nullptr},
    {"BandPass", "", "", "EQ & filters", 1, 1, kNoPaths, nullptr},
    {"Eq", "Equalizer", "", "EQ & filters", 2, 1, kEqualizerPaths, nullptr},
    {"Convo", "Convolution", "", "Reverb & delay", 1, 1, kConvolutionPaths, nullptr},
    {"Delay", "", "", "Reverb & delay", 1, 1, kNoPaths, nullptr},
    {"DelayMB", "", "", "Reverb & delay", 2, 1, kNoPaths, nullptr},
    {"DelayTap", "", "", "Reverb & delay", 1, 1, kNoPaths, nullptr},
    {"Halvn", "Halvern", "", "Reverb & delay", 2, 1, kHalvernPaths, nullptr},
    {"Distortion", "", "", "Distortion", 1, 1, kDistortionPaths, nullptr},
    {"DistoMB", "DistortionMB", "", "Distortion", 2, 1, kNoPaths, nullptr},
    {"Saturator", "", "", "Distortion", 1, 1, kNoPaths, nullptr},
    {"SatMB", "SaturatorMB", "", "Distortion", 2, 1, kNoPaths, nullptr},
    {"Brisvn", "Brisvane", "", "Stereo", 1, 1, kNoPaths, nullptr},
    {"Velmora", "", "", "Spectral", 1, 1, kVelmoraPaths, nullptr},
    {"Harmoni", "Harmonizer", "", "Spectral", 1, 1, kNoPaths, nullptr},
    {"HarmMB", "HarmonizerMB", "", "Spectral", 2, 1, kNoPaths, nullptr},
    {"Unison", "", "", "Spectral", 1, 1, kNoPaths, nullptr},
    {"UnisonEx", "", "", "Spectral", 1, 1, kNoPaths, nullptr},
    {"Vibrato", "", "", "Spectral", 1, 1, kNoPaths, nullptr},
    {"VibratoMB", "", "", "Spectral", 2, 1, kNoPaths, nullptr},
    {"Feedback", "", "", "Building blocks", 1, 1, kNoPaths, nullptr},
    {"Mixer", "", "", "Building blocks", -1, 1, kNoPaths, nullptr},
    {"Ratio", "", "", "Building blocks", 2, 1, kNoPaths, nullptr},
    {"RatioMB", "", "", "Building blocks", 2, 1, kNoPaths, nullptr},
    {"Modular", "", "", "Modular", 2, 1, nullptr, &YQuintorPlugin::CreateModularModule},
    {"Modular16", "", "", "Modular", 2, 1, nullptr, &YQuintorPlugin::CreateModular16Module},
    {"Modular32", "", "", "Modular", 2, 1, nullptr, &YQuintorPlugin::CreateModular32Module},
    {"ModularEx", "", "", "Modular", 2, 1, nullptr, &YQuintorPlugin::CreateModularExModule},
    {"VolPan", "", "Volume & Panorama", "Utility", 1, 1, kNoPaths, nullptr},
};
constexpr size_t kTypeCount = sizeof(kTypes) / sizeof(kTypes[0]);
static_assert(kTypeCount == 31);

template <size_t Row>
std::unique_ptr<YAudioPlugin> CreateStandIn(const YAudioPluginDescriptor& descriptor)
{
    const TypeRow& row = kTypes[Row];
    // The stand-in names itself after the type's name (its short id when none is given).
    char name[64] = {};
    const YString& text = row.name.IsEmpty() ? row.shortId : row.name;
    for (int32_t i = 0; i < text.GetLength() && i < 63; ++i) name[i] = char(text[i]);
    return std::make_unique<YPassThroughModule>(descriptor, name, row.paths);
}

template <size_t... Rows>
constexpr auto MakeStandInFactories(std::index_sequence<Rows...>)
{
    return std::array<YModuleTypeFactory, sizeof...(Rows)>{&CreateStandIn<Rows>...};
}
const auto kStandInFactories = MakeStandInFactories(std::make_index_sequence<kTypeCount>());

struct AliasRow
{
    YString legacy, current;
};
const AliasRow kAliases[] = {
    {"AutoDynamicEq", "DynamicEq"},       {"ChannelMatrix", "ChannelMtx"},
    {"FreeformAnalogEq", "FreeformAEq"},  {"NoiseGenerator", "NoiseGen"},
    {"EqualizerLinearPhase", "EqualizerLP"}, {"AutoEqualizer", "Equalizer"},
    {"AutoEq", "Equalizer"},              {"AutoEqualizerLinearPhase", "EqualizerLP"},
    {"AutoEqLP", "EqualizerLP"},          {"Limiter", "Saturator"},
};
const AliasRow kSettingsRootAliases[] = {{"Limiter", "Saturator"}, {"Filter", "Equalizer"}};
}  // namespace

YQuintorEngine::YQuintorEngine(const YAudioPluginDescriptor& descriptor) : YAudioPluginModular(descriptor)
{
    YModuleRegistry& registry = Registry();
    for (const AliasRow& a : kAliases) registry.AddAlias(a.legacy, a.current);
    for (const AliasRow& a : kSettingsRootAliases) registry.AddSettingsRootAlias(a.legacy, a.current);
    for (size_t i = 0; i < kTypeCount; ++i)
    {
        const TypeRow& row = kTypes[i];
        // A type whose module is built (registered from above the engine) replaces its stand-in.
        YModuleTypeFactory factory = row.factory;
        if (!factory) factory = YModuleRegistry::GetBuiltModuleFactory(row.shortId);
        if (!factory) factory = kStandInFactories[i];
        registry.AddType(row.shortId, row.name, row.displayName, row.category, factory, row.inputs, row.outputs,
                         false);
    }
}

const char* const* YQuintorEngine::GetStandInParameterPaths(const YString& shortId)
{
    for (const TypeRow& row : kTypes)
        if (row.shortId.CompareNoCase(shortId) == 0) return row.paths ? row.paths : kNoPaths;
    return kNoPaths;
}
