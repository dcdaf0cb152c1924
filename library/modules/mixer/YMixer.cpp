#include "modules/mixer/YMixer.h"

#include "dsp/YSignalMerger.h"
#include "engine/YAudioPluginModular.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YChannelHelpers.h"
#include "runtime/YFrameworkGlobals.h"

#include <algorithm>
#include <cmath>

namespace
{
YString MixerText(const char* text) { return YString::FromCString(text); }

// The display word followed directly by the input's number ("Mute2").
YString Numbered(const char* word, int32_t number)
{
    YString text = MixerText(word);
    text.Append(YString::FromInteger(number));
    return text;
}

constexpr double kMergeLengthSeconds = 0.01;  // the merger's delay span, 10 ms
constexpr double kMergeUnchanged = 1e-10;
constexpr double kDefaultDepth = 0.5;
constexpr uint32_t kPanoramaColour = 0xFF007F7Du;

// A merge amount's ramp over the block from the value of the previous block.
struct MergeRamp
{
    double start = 0.0, step = 0.0;
    bool changed = false;
};

MergeRamp TakeMergeRamp(YParameterDouble& p, int32_t count)
{
    const double current = p.GetTarget(), previous = p.GetPrevious();
    MergeRamp r;
    r.start = current;
    if (std::fabs(current - previous) >= kMergeUnchanged)
    {
        r.start = previous;
        r.step = (current - previous) / count;
        r.changed = true;
        p.SetPrevious(current);
    }
    return r;
}
}  // namespace

const char* const YMixer::kModeNames[kModeCount] = {
    "Mix",      "Frequency modulation", "Frequency modulation (abs)", "Ring modulation", "Frequency shift",
    "Maximization", "Convolution",      "Sync"};

YMixer::YMixer(const YAudioPluginDescriptor& descriptor) : YAudioPlugin(descriptor)
{
    SetIdentity(MixerText("YMixer"), MixerText("Tools"));
}

YMixer::~YMixer() = default;

std::unique_ptr<YAudioPlugin> YMixer::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YMixer>(descriptor);
}

void YMixer::RegisterInput(int32_t number)
{
    using YModuleParameter::SetRange;
    Input& in = *m_Inputs[size_t(number - 1)];
    YString panelName = MixerText("Input ");
    panelName.Append(YString::FromInteger(number));
    in.panel.Register(this, Numbered("Input", number), panelName,
                      MixerText("<name>Input panel</name> contains settings of a particular input."), false);
    in.mute.Register(this, Numbered("Mute", number), MixerText("Mute"),
                     MixerText("<name>Mute</name> button mutes this input."), false, 1, false);
    in.solo.Register(this, Numbered("Solo", number), MixerText("Solo"),
                     MixerText("<name>Solo</name> button solos this input."), false, 1, false);
    YParameterDouble& volume = m_ParameterModulation ? static_cast<YParameterDouble&>(in.modulatedVolume)
                                                     : static_cast<YParameterDouble&>(in.volume);
    SetRange(volume, 0.0, kVolumeMax, 1.0);
    volume.Register(this, Numbered("Volume", number), MixerText("Volume"),
                    MixerText("<name>Volume</name> defines the volume of the input."));
    SetRange(in.gain, -kGainRange, kGainRange, 0.0);
    in.gain.Register(this, Numbered("Gain", number), MixerText("Gain"),
                     MixerText("<name>Gain</name> defines the power amplification performed on the input."));
    in.panorama.Register(this, Numbered("Panorama", number), MixerText("Panorama"),
                         MixerText("<name>Panorama</name> defines the panorama applied to the input."));
    in.panorama.m_Colour = kPanoramaColour;
    if (m_ParameterModulation)
    {
        YModuleParameter::EnableModulation(*this, {&volume, &in.gain, &in.panorama});
        return;
    }
    if (number < 2) return;
    in.dryWet.SetRangeAndDefault(-2.0, 2.0, 1.0);
    in.dryWet.Register(this, Numbered("DryWet", number), MixerText("Dry/Wet"),
                       MixerText("<name>Dry/Wet</name> defines the mix ratio for this input."));
    SetRange(in.depth, 0.0, 1.0, kDefaultDepth);
    in.depth.Register(this, Numbered("Depth", number), MixerText("Depth"),
                      MixerText("<name>Depth</name> controls the amount of modulation. It is used in some modes only."));
    in.mode.Value().SetItems(kModeNames, kModeCount);
    YString modeHelp = MixerText("<name>Mode</name> defines the way the input is combined with the previous one. ");
    modeHelp.Append(GetResourceText(MixerText("P_SignalMergerMode")));
    in.mode.Register(this, Numbered("Mode", number), MixerText("Mode"), modeHelp, 0);
}

void YMixer::RegisterParameters()
{
    YAudioPlugin::RegisterParameters();
    // One panel per routing buffer of the engine this mixer runs in.
    const auto* engine = dynamic_cast<const YAudioPluginModular*>(GetOuter());
    const int32_t inputs = engine ? std::max(engine->GetBusCount(), 1) : kDefaultInputCount;
    m_Inputs.resize(size_t(inputs));
    for (auto& input : m_Inputs)
        if (!input) input = std::make_unique<Input>();
    for (int32_t n = 1; n <= inputs; ++n) RegisterInput(n);
    // Everything is read per block: no parameter asks for a parameter pass.
    for (int32_t i = 0; i < GetParameterCount(); ++i) GetParameter(i)->SetOption(YParameter::kOptionMarksOwner, false);
}

void YMixer::ResetProcessing()
{
    ResetBasic();
    const int32_t channels = std::max(GetChannelCountInUse(), 0);
    const double rate = GetProcessingSampleRate();
    const int32_t length = int32_t(std::ceil(kMergeLengthSeconds * rate));
    const bool sinc = YModuleParameter::UsesSinc(*this);
    // A merger for every input the slot can select, not only the active ones: the engine may
    // open further inputs without a reset.
    m_Mergers.resize(m_Inputs.size());
    for (auto& merger : m_Mergers)
    {
        if (!merger) merger = std::make_unique<YSignalMerger>();
        merger->Setup(channels, rate, YSignalMerger::kMix, length, sinc);
    }
    m_ScratchLength = std::max({GetMaxPieceLength(), GetEffectiveMaxBlockSize(), 1});
    m_Scratch.SetCount(channels * m_ScratchLength);
    m_ScratchChannels.assign(size_t(3 * channels), nullptr);
    for (auto& input : m_Inputs)
    {
        YModuleParameter::HoldRamps({&input->volume, &input->modulatedVolume, &input->gain, &input->panorama,
                                     &input->dryWet, &input->depth});
    }
}

int32_t YMixer::ActiveInputCount() const
{
    return std::min(GetInputBusCount(), int32_t(m_Inputs.size()));
}

bool YMixer::IsHeard(const Input& input, bool soloing) const
{
    return !input.mute.Get() && (!soloing || input.solo.Get());
}

YMixer::Piece YMixer::TakePiece(float** source, float** outputs, int32_t at, int32_t channels)
{
    Piece piece;
    piece.scratch = m_ScratchChannels.data();
    piece.source = piece.scratch + channels;
    piece.output = piece.source + channels;
    for (int32_t c = 0; c < channels; ++c)
    {
        piece.scratch[c] = m_Scratch.GetData() + size_t(c) * size_t(m_ScratchLength);
        piece.source[c] = source[c] + at;
        piece.output[c] = outputs[c] + at;
    }
    return piece;
}

void YMixer::MergeInput(int32_t number, float** source, float** outputs, int32_t count)
{
    Input& in = *m_Inputs[size_t(number - 1)];
    YSignalMerger& merger = *m_Mergers[size_t(number - 1)];
    YChannelHelpers& helpers = GetChannelHelpers();
    const int32_t channels = GetChannelCountInUse();
    const int32_t mode = std::clamp(int32_t(in.mode.Value().Get()), 0, kModeCount - 1);
    const MergeRamp amount = TakeMergeRamp(in.dryWet, count);
    const MergeRamp depth = TakeMergeRamp(in.depth, count);
    for (int32_t at = 0; at < count; at += m_ScratchLength)
    {
        const int32_t n = std::min(m_ScratchLength, count - at);
        const Piece piece = TakePiece(source, outputs, at, channels);
        // The input's volume, position and gain into the scratch.
        helpers.ApplyGainAndBalanceTo(in.volume, in.panorama, 0.0, piece.source, piece.scratch, n, false);
        helpers.ApplyGain(in.gain, piece.scratch, n);
        // A mode that changed sets the merger up again (its state only: nothing is allocated).
        if (merger.GetMode() != mode) merger.SetMode(mode);
        merger.Process(piece.scratch, piece.output, n, amount.start + at * amount.step, amount.step, amount.changed,
                       depth.start + at * depth.step, depth.step, depth.changed);
    }
}

void YMixer::JoinInput(int32_t number, float** source, float** outputs, int32_t count)
{
    Input& in = *m_Inputs[size_t(number - 1)];
    YChannelHelpers& helpers = GetChannelHelpers();
    const int32_t channels = GetChannelCountInUse();
    for (int32_t at = 0; at < count; at += m_ScratchLength)
    {
        const int32_t n = std::min(m_ScratchLength, count - at);
        const Piece piece = TakePiece(source, outputs, at, channels);
        if (m_ParameterModulation)
        {
            helpers.ApplyModulatedGain(in.gain, piece.source, piece.scratch, n, 1.0);
            helpers.ApplyModulatedGainAndBalanceTo(in.modulatedVolume, in.panorama, piece.scratch, piece.output, n, true);
        }
        else
        {
            helpers.ApplyGainTo(in.gain, piece.source, piece.scratch, n, false);
            helpers.ApplyGainAndBalanceTo(in.volume, in.panorama, 0.0, piece.scratch, piece.output, n, true);
        }
    }
}

void YMixer::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    const int32_t channels = GetChannelCountInUse();
    if (!outputs || count <= 0 || channels <= 0) return;
    YChannelHelpers& helpers = GetChannelHelpers();
    const int32_t active = inputs ? ActiveInputCount() : 0;
    // Not set up for these channels yet: nothing to mix into safely.
    if (active < 1 || int32_t(m_ScratchChannels.size()) < 3 * channels)
    {
        helpers.ClearChannels(outputs, count);
        return;
    }
    const int32_t stride = std::max(GetChannelStride(), channels);
    auto inputChannels = [&](int32_t number) -> float** {
        float** first = inputs + size_t(number - 1) * size_t(stride);
        for (int32_t c = 0; c < channels; ++c)
            if (!first[c]) return nullptr;
        return first;
    };
    bool soloing = false;
    for (int32_t n = 1; n <= active; ++n) soloing = soloing || m_Inputs[size_t(n - 1)]->solo.Get();

    // The first input sets the mix.
    Input& first = *m_Inputs[0];
    float** firstSource = inputChannels(1);
    if (!firstSource || !IsHeard(first, soloing))
        helpers.ClearChannels(outputs, count);
    else if (m_ParameterModulation)
    {
        helpers.ApplyModulatedGainAndBalanceTo(first.modulatedVolume, first.panorama, firstSource, outputs, count, false);
        helpers.ApplyModulatedGain(first.gain, outputs, outputs, count, 1.0);
    }
    else
    {
        helpers.ApplyGainAndBalanceTo(first.volume, first.panorama, 0.0, firstSource, outputs, count, false);
        helpers.ApplyGain(first.gain, outputs, count);
    }
    // Each further input joins the result of all earlier ones, in order.
    for (int32_t number = 2; number <= active; ++number)
    {
        Input& in = *m_Inputs[size_t(number - 1)];
        float** source = inputChannels(number);
        if (!source || !IsHeard(in, soloing)) continue;
        const bool merged = !m_ParameterModulation && int32_t(in.mode.Value().Get()) != YSignalMerger::kMix &&
                            size_t(number - 1) < m_Mergers.size();
        if (merged)
            MergeInput(number, source, outputs, count);
        else
            JoinInput(number, source, outputs, count);
    }
}
