// The Quintor engine in its configurations: the product's edition-1 engine and the nested
// modular module types ("Modular", "Modular16", "Modular32", "ModularEx"), which put a complete
// engine into a processor slot of another.
//
// The counts an edition sets (macro controls, modulators, MIDI-learn controllers) are kept in
// the engine's edition settings; the instance core creates the objects from them once it has
// them.
#pragma once

#include "engine/YQuintorEngine.h"

#include <climits>
#include <memory>

struct YEngineEditionSettings
{
    int32_t MultiParameterCount = 4;
    // When above 0, RegisterParameters makes it the multiparameter count.
    int32_t MultiParameterCountOverride = 0;
    int32_t LFOCount = 0;
    int32_t MIDILearnCount = 32;
    // How many multiparameters register as automatable.
    int32_t AutomatableMultiParameterLimit = 0;
    bool MultiParametersReplaceHostParameters = false;
    // No multiparameters, LFOs or MIDI-learn controllers of its own.
    bool NoOwnModulation = false;
    // The stored instance options "Sinc" and "SynchronizePhase".
    bool OffersSincAndSynchronizePhase = false;
};

class YQuintorPlugin : public YQuintorEngine
{
public:
    // The general constructor: identity "Quintor", the given bus count.
    YQuintorPlugin(const YAudioPluginDescriptor& descriptor, int32_t busCount);
    // The edition-1 constructor of the product.
    explicit YQuintorPlugin(const YAudioPluginDescriptor& descriptor);
    ~YQuintorPlugin() override;

    // A hosted engine takes its modulator and macro-control counts from the root's feature
    // record ("ModularExMods", "ModularExMPs"); then the modular registration runs.
    void RegisterParameters() override;
    // Names the input buses ("Input", and the side-chain name when there are two), then the
    // base set-up of the channels.
    void SetupChannels() override;

    // The parameter-id offset of the arpeggiator's host rows: 91100 for an instance named
    // "Quintor", 0 for any other.
    int32_t GetArpeggiatorTagBase();

    const YString& GetSideChainName() const { return m_SideChainName; }
    // The edition text: "Quintor", or "Quintor1" for the edition-1 engine.
    const YString& GetEditionText() const { return GetIdentityText(kEditionText); }
    const YEngineEditionSettings& GetEditionSettings() const { return m_Edition; }
    YEngineEditionSettings& EditionSettings() { return m_Edition; }
    // The counts in force after registration (0 without own modulation).
    int32_t GetMultiParameterCount() const { return m_Edition.NoOwnModulation ? 0 : m_Edition.MultiParameterCount; }
    int32_t GetLFOCount() const { return m_Edition.NoOwnModulation ? 0 : m_Edition.LFOCount; }
    int32_t GetMIDILearnCount() const { return m_Edition.NoOwnModulation ? 0 : m_Edition.MIDILearnCount; }

    // The factories of the four modular module types.
    static std::unique_ptr<YAudioPlugin> CreateModularModule(const YAudioPluginDescriptor& descriptor);
    static std::unique_ptr<YAudioPlugin> CreateModular16Module(const YAudioPluginDescriptor& descriptor);
    static std::unique_ptr<YAudioPlugin> CreateModular32Module(const YAudioPluginDescriptor& descriptor);
    static std::unique_ptr<YAudioPlugin> CreateModularExModule(const YAudioPluginDescriptor& descriptor);

private:
    // The identity text that holds the edition: the one SetIdentity leaves alone, so that the
    // product's own identity does not replace it.
    static constexpr int32_t kEditionText = 5;
    // Second feature byte: the instance has an arpeggiator.
    static constexpr uint8_t kArpeggiatorFeature = 0x20;

    YString m_SideChainName;
    YEngineEditionSettings m_Edition;
};
