// The dynamics module's construction, factories and parameter registration.
#include "modules/YDynamics.h"

#include "modules/YModuleParameters.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "runtime/YFrameworkGlobals.h"

#include <algorithm>
#include <cmath>

namespace
{
YString DynText(const char* text) { return YString::FromCString(text); }
YString DynResource(const char* name) { return GetResourceText(YString::FromCString(name)); }

constexpr double kDynGainRange = 24.0;
constexpr double kMinLevel = 0.01;  // -80 dB as a level (square root of the amplitude)
constexpr double kGateBottomMax = 0.01;
constexpr double kGateSizeMax = 24.0;
constexpr double kRangeMin = 1.0;
constexpr double kRangeUnlimited = 96.0;
constexpr double kRatioMin = -1.0;
constexpr double kFrequencyMin = 20.0;
constexpr double kFrequencyMax = 20000.0;

const char* const kShapeModes[] = {"Linear", "Squared", "Logarithmic"};
const char* const kReleaseModes[] = {"Manual", "Automatic", "Automatic fast", "Linear 1", "Linear 2", "Opto"};
constexpr int32_t kSquaredShape = 1;

// Processor defaults: threshold levels (square roots of the amplitude), panel state.
constexpr double kProcessorThreshold[2] = {0.5, 0.25};
constexpr bool kProcessorOn[2] = {true, false};
}  // namespace

YDynamics::Processor::Processor()
    : threshold(kMinLevel, 1.0), ratio(kRatioMin, YDynamics::kInfiniteRatioValue), knee(0.0, 1.0),
      range(kRangeMin, kRangeUnlimited, YString("Off"))
{
}

YDynamics::YDynamics(const YAudioPluginDescriptor& descriptor)
    : YAudioPlugin(descriptor),
      m_InputGain(-kDynGainRange, kDynGainRange),
      m_OutputGain(-kDynGainRange, kDynGainRange),
      m_TempGain(-kDynGainRange, kDynGainRange),
      m_DryWet(0.0, 1.0),
      m_LinkChannels(0.0, 1.0),
      m_Maximize(0.0, 1.0),
      m_Attack(0.0, 1.0),
      m_Release(0.0, 1.0),
      m_AutoSpeed(0.0, 1.0),
      m_PeakHold(0.0, 1.0),
      m_LookAhead(0.0, kMaxLookAheadSeconds),
      m_SideChainHighPass(kFrequencyMin, kFrequencyMax, kFrequencyMin),
      m_SideChainLowPass(kFrequencyMin, kFrequencyMax, kFrequencyMax),
      m_Resonance(0.0, 1.0),
      m_SideChainGain(-kDynGainRange, kDynGainRange),
      m_GateThreshold(kMinLevel, 1.0),
      m_GateSize(0.0, kGateSizeMax),
      m_GateKnee(0.0, 1.0),
      m_GateBottom(0.0, kGateBottomMax)
{
    m_Core.SetDefaults();
    m_Shape.SetRangeX(0.0, 1.0);
    m_Shape.SetRangeY(0.0, 1.0);
    SetIdentity(DynText("YDynamics"), DynText("Dynamics"));
    // Main input and side chain, unless a band of the multiband dynamics.
    m_InputBusesAvailable = IsInnerOf("YDynamicsMB") ? 1 : 2;
    SetBusCounts(m_InputBusesAvailable, GetOutputBusCount());
}

YDynamics::~YDynamics()
{
    // A top-level instance's worker asks for the latency, which reads the members: it stops first.
    StopDeferredWorker();
}

std::unique_ptr<YAudioPlugin> YDynamics::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YDynamics>(descriptor);
}

std::unique_ptr<YAudioPlugin> YDynamics::CreateEx(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YDynamics>(descriptor);
}

double YDynamics::HandedRatio(double value)
{
    if (std::fabs(value - kInfiniteRatioValue) < 1e-10) return kInfiniteRatio;
    if (value >= 1.0 - 1e-10) return value;
    return 1.0 / (2.0 - value);
}

bool YDynamics::IsInnerOf(const char* identifier) const { return YModuleParameter::IsInnerOf(*this, identifier); }

void YDynamics::RegisterProcessor(int32_t index)
{
    using YModuleParameter::SetRange;
    Processor& p = m_Processor[index];
    const char* const groups[2] = {"Processor1", "Processor2"};
    const char* const groupNames[2] = {"Processor 1", "Processor 2"};
    const char* const thresholds[2] = {"threshold1", "threshold2"};
    const char* const ratios[2] = {"ratio1", "ratio2"};
    const char* const knees[2] = {"kneesize1", "kneesize2"};
    const char* const ranges[2] = {"range1", "range2"};
    p.group.RegisterWithValue(this, DynText(groups[index]), DynText(groupNames[index]),
                              index == 0 ? DynText("<name>Processor 1 panel</name> contains parameters of the primary "
                                                   "processor, which can behave like a compressor or expander.")
                                         : DynText("<name>Processor 2 panel</name> contains parameters of the "
                                                   "secondary processor, which can behave like a compressor or expander."),
                              false, kProcessorOn[index]);
    SetRange(p.threshold, kMinLevel, 1.0, kProcessorThreshold[index]);
    p.threshold.Register(this, DynText(thresholds[index]), DynText("Threshold"), DynResource("D_Threshold"));
    SetRange(p.ratio, kRatioMin, kInfiniteRatioValue, 1.0);
    p.ratio.Register(this, DynText(ratios[index]), DynText("Ratio"), DynResource("D_Ratio"));
    SetRange(p.knee, 0.0, 1.0, 0.25);
    p.knee.Register(this, DynText(knees[index]), DynText("Knee size"), DynText("<name>Knee size</name> defines size of the knee."));
    SetRange(p.range, kRangeMin, kRangeUnlimited, kRangeUnlimited);
    p.range.Register(this, DynText(ranges[index]), DynText("Range"),
                     DynText("<name>Range</name> defines size of the interval above the threshold after which the "
                             "original signal ratio is restored."));
}

void YDynamics::RegisterParameters()
{
    YAudioPlugin::RegisterParameters();
    using YModuleParameter::SetRange;

    // 1. The options and curve kinds of a fresh module.
    Expander1 = Expander2 = EnabledCustomShape = false;
    TrueHold = true;
    m_AttackMode = m_ReleaseMode = YLevelDetectorModes::kFast;
    // 2. Edits of the shape mark the instance; the block lock guards it.
    m_Shape.SetOwnerLock(GetBlockLock());
    // 5. The core's defaults and the default shape.
    m_Core.SetDefaults();
    ResetShape();

    // 6. The parameters in table order.
    m_General.Register(this, DynText("General"), DynText("General parameters"),
                       DynText("<name>General parameters panel</name> contains the parameters related to dynamic processing."),
                       false);
    SetRange(m_InputGain, -kDynGainRange, kDynGainRange, 0.0);
    m_InputGain.Register(this, DynText("gain"), DynText("Input gain"),
                         DynText("<name>Input gain</name> defines gain applied to the incoming signal. If you set ratio to "
                                 "1:1 and custom shape is disabled, then the plugin works simply as a fast gain processor."));
    m_InputGain.SetShortName(DynText("Input"));
    SetRange(m_OutputGain, -kDynGainRange, kDynGainRange, 0.0);
    m_OutputGain.Register(this, DynText("outputgain"), DynText("Output gain"),
                          DynText("<name>Output gain</name> defines the gain applied to the output signal. If you set ratio "
                                  "to 1:1 and custom shape is disabled, then the plugin works simply as a fast gain processor."));
    m_OutputGain.SetShortName(DynText("Output"));
    SetRange(m_TempGain, -kDynGainRange, kDynGainRange, 0.0);
    m_TempGain.Register(this, DynText("subgain"), DynText("Temp gain"), DynResource("D_TempGain"));
    SetRange(m_DryWet, 0.0, 1.0, 1.0);
    m_DryWet.Register(this, DynText("depth"), DynText("Dry/Wet"), DynResource("D_DryWet"));
    m_ShapeMode.Value().SetItems(kShapeModes, 3);
    m_ShapeMode.Register(this, DynText("ShapeMode"), DynText("Mode"), DynResource("D_ShapeMode"), kSquaredShape);
    m_Invert.Register(this, DynText("Invert"), DynText("Invert"),
                      DynText("<name>Invert</name> reverts the polarity of the compressed signal, so the "
                              "<reference>Dry/Wet</reference> can then be used to invert the transfer shape. It can be used "
                              "to convert a gate into a ducker for example, dry/wet can then serve as amount of ducking."),
                      false, 0, false);
    SetRange(m_LinkChannels, 0.0, 1.0, 1.0);
    m_LinkChannels.Register(this, DynText("LinkChannels"), DynText("Link channels"), DynResource("D_LinkChannels"));
    SetRange(m_Maximize, 0.0, 1.0, 0.0);
    m_Maximize.Register(this, DynText("Maximize"), DynText("Maximize"),
                        DynText("<name>Maximize</name> controls the automatic output gain according to current processing "
                                "shape. In most cases it is better to use the AGC feature and let the processor set the "
                                "output gain automatically."));

    m_Detector.Register(this, DynText("Detector"), DynText("Dynamic detection"),
                        DynText("<name>Dynamic detection panel</name> contains the parameters defining how the plugin "
                                "determines the level of the source signal."),
                        false);
    SetRange(m_Attack, 0.0, 1.0, 0.01);
    m_Attack.Register(this, DynText("Attack"), DynText("Attack"), DynResource("D_Attack"));
    SetRange(m_Release, 0.001, 5.0, 0.1);
    m_Release.Register(this, DynText("Release"), DynText("Release"), DynResource("D_Release"));
    m_ReleaseTimeMode.Value().SetItems(kReleaseModes, 6);
    m_ReleaseTimeMode.Register(this, DynText("ReleaseMode"), DynText("Release mode"), DynResource("D_ReleaseMode"), 0);
    SetRange(m_AutoSpeed, 0.001, 10.0, 1.0);
    m_AutoSpeed.Register(this, DynText("Speed"), DynText("Auto speed"), DynResource("D_AutoReleaseSpeed"));
    SetRange(m_PeakHold, 0.0, kMaxPeakHoldSeconds, 0.0);
    m_PeakHold.Register(this, DynText("PeakHold"), DynText("Peak hold"), DynResource("D_PeakHold"));
    SetRange(m_RMSLength, 0.0, kMaxRMSSeconds, 0.001);
    m_RMSLength.Register(this, DynText("RMSLength"), DynText("RMS length"), DynResource("D_RMSLength"));
    SetRange(m_LookAhead, 0.0, kMaxLookAheadSeconds, 0.0);
    m_LookAhead.Register(this, DynText("LookAhead"), DynText("Look-ahead"), DynResource("D_LookAhead"));

    // 7. The side-chain panel, except in the multiband dynamics product.
    if (!(GetName() == YString("YDynamicsMB")))
    {
        m_SideChain.RegisterWithValue(this, DynText("SideChain"), DynText("Side-chain"), DynResource("D_SideChainPanel"),
                                      false, false);
        SetRange(m_SideChainHighPass, kFrequencyMin, kFrequencyMax, kFrequencyMin);
        m_SideChainHighPass.Register(this, DynText("sidechainhighpass"), DynText("Minimal"),
                                     DynText("<name>Minimal frequency</name> defines the side-chain cut-off frequency for "
                                             "the high pass filter - minimal frequency."));
        m_SideChainHighPass.SetShortName(DynText("Min freq"));
        SetRange(m_SideChainLowPass, kFrequencyMin, kFrequencyMax, kFrequencyMax);
        m_SideChainLowPass.Register(this, DynText("sidechainlowpass"), DynText("Maximal"),
                                    DynText("<name>Maximal frequency</name> defines the side-chain cut-off frequency for the "
                                            "low pass filter - maximal frequency."));
        m_SideChainLowPass.SetShortName(DynText("Max freq"));
        SetRange(m_Resonance, 0.0, 1.0, 0.5);
        m_Resonance.Register(this, DynText("resonance"), DynText("Resonance"),
                             DynText("<name>Resonance</name> defines the resonance of side-chain lowpass filter. Higher "
                                     "resonance makes the filter response steeper, therefore removes more of the frequency "
                                     "content outside of desired range. The resonance of the high-pass (bottom of the "
                                     "frequency range) filter is kept to 0.5 for convenience."));
        if (m_InputBusesAvailable >= 2)
        {
            SetRange(m_SideChainGain, -kDynGainRange, kDynGainRange, 0.0);
            m_SideChainGain.Register(this, DynText("sidechaingain"), DynText("Side-chain gain"),
                                     DynText("<name>Side-chain gain</name> defines gain applied to the metering signal, "
                                             "whether it is prefiltered or not, and whichever input channel it comes from."));
            m_UseSecondary.Register(this, DynText("usesecondarychannel"), DynText("Use secondary input channel"),
                                    DynText("<name>Use side-chain input</name> enables the secondary input channel to be "
                                            "used for the level detector. If you want to drive the processor with a signal "
                                            "other than the main input, you need to route it to the plugin and enable this "
                                            "switch. If disabled the first channel is used as an audio input and its "
                                            "filtered version as the side-chain."),
                                    false, 0, false);
            m_UseSecondary.SetShortName(DynText("Use side-chain input"));
        }
    }

    m_Gate.RegisterWithValue(this, DynText("Gate"), DynText("Gate"),
                             DynText("<name>Gate panel</name> contains parameters for the noise-gate."), false, false);
    SetRange(m_GateThreshold, kMinLevel, 1.0, 0.2);
    m_GateThreshold.Register(this, DynText("gatethreshold"), DynText("Threshold"), DynResource("D_GateThreshold"));
    SetRange(m_GateSize, 0.0, kGateSizeMax, 6.0);
    m_GateSize.Register(this, DynText("gatesize"), DynText("Size"),
                        DynText("<name>Size</name> defines size of the interval between the gate threshold and point when "
                                "the output signal level reaches zero."));
    SetRange(m_GateKnee, 0.0, 1.0, 0.25);
    m_GateKnee.Register(this, DynText("gateknee"), DynText("Knee"), DynText("<name>Knee</name> defines the size of the smoothing knee."));
    SetRange(m_GateBottom, 0.0, kGateBottomMax, 0.0);
    m_GateBottom.Register(this, DynText("gatebottom"), DynText("Bottom"),
                          DynText("<name>Bottom</name> defines the volume reached when the gate is fully closed, hence the "
                                  "Threshold minus Size. In most cases you can leave this set to <value>silence</value>."));
    RegisterProcessor(0);
    RegisterProcessor(1);

    // 8. Processor 2 is hidden in the products that show one processor.
    const YString& product = GetName();
    if (product == YString("YSpectralDynamicsMini") || product == YString("YDynamicsMB"))
    {
        Processor& p = m_Processor[1];
        for (YParameter* hidden : {static_cast<YParameter*>(&p.group), static_cast<YParameter*>(&p.threshold),
                                   static_cast<YParameter*>(&p.ratio), static_cast<YParameter*>(&p.knee),
                                   static_cast<YParameter*>(&p.range)})
            hidden->SetDisplayFlag(YParameterBase::kDisplayHiddenGroup, true);
    }
    DoNotLimitAbove0dB = false;
}
