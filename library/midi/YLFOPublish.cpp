// The modulator's publication: its parameters into the instance's automation list under
// "Modulators - Mod <n>" and its kind groups, each with its version tag. A tag of at least N keeps a
// larger tag the parameter already has (the base B, 0 in this product, raises every minimum).
#include "midi/YLFO.h"

#include "parameters/YParameterRangeForward.h"

#include <algorithm>

namespace
{
// Bit 7 of the option flags: cleared on the switch and range parameters that hosts list first.
constexpr uint32_t kModulatorOptionBit7 = 1u << 7;

constexpr int32_t kRangeMaxValueTag = 3;
constexpr int32_t kLaterRangeTag = 71;
constexpr int32_t kSyncSwitchTag = 110000;
constexpr int32_t kSyncMenuTag = 75;
constexpr int32_t kSyncCountTag = 100200;
constexpr int32_t kLateSwitchTag = 120000;
constexpr int32_t kEnvelopeTriggerTag = 140000;
constexpr int32_t kDetectorTag = 90000;
constexpr int32_t kFFTSizeTag = 150000;
constexpr int32_t kDelayTag = 100300;

class Publisher
{
public:
    Publisher(YParameterAutomationList& list, int32_t base) : m_List(list), m_Base(base) {}
    // Tag at least n (a larger one stays), then listed under group.
    void AtLeast(YParameter& p, int32_t n, const YString& group)
    {
        p.SetTag(std::max({p.GetTag(), m_Base, n}));
        m_List.AddAutomationParameter(p, group);
    }
    // Bit 7 cleared and the tag set directly: to exactly `tag`, or to at least it (a larger one
    // stays) with keepLarger.
    void Direct(YParameter& p, int32_t tag, bool keepLarger, const YString& group)
    {
        p.SetOption(kModulatorOptionBit7, false);
        p.SetTag(keepLarger ? std::max(p.GetTag(), tag) : tag);
        m_List.AddAutomationParameter(p, group);
    }
    int32_t Base() const { return m_Base; }

private:
    YParameterAutomationList& m_List;
    int32_t m_Base;
};

YString SubGroup(const YString& group, const char* name) { return JoinWithDash(group, YString::FromCString(name)); }
}  // namespace

void YLFO::RegisterParameters(YParameterAutomationList& list)
{
    const int32_t inputKind = m_ModulatorOwner.GetInputKind();
    const int32_t b = m_VersionBase;
    Publisher publish(list, b);
    // 1.
    YString mod("Mod ");
    mod.Append(YString::FromInteger(m_Index + 1));
    const YString g = JoinWithDash(YString("Modulators"), mod);
    // 2.
    publish.Direct(m_Enabled, b, false, g);
    // 3.
    if (m_RangeRecords)
        for (int32_t e = 0; e < YParameterRangeRecord::kRecordCount; ++e)
            for (int32_t i = 0; i < YParameterRangeRecord::kPartCount; ++i)
            {
                YParameterRangeForward& part = m_RangeRecords[e].m_Parts[i];
                if (e > 0)
                    publish.Direct(part, std::max(b, kLaterRangeTag), true, g);
                else
                    publish.Direct(part, i == YParameterRangeForward::kMaxValue ? std::max(b, kRangeMaxValueTag) : b,
                                   false, g);
            }
    // 4.
    publish.AtLeast(m_Frequency, b, g);
    publish.AtLeast(m_TempoSync.Switch(), kSyncSwitchTag, g);
    publish.AtLeast(m_TempoSync.Length(), kSyncMenuTag, g);
    publish.AtLeast(m_TempoSync.Type(), kSyncMenuTag, g);
    publish.AtLeast(m_TempoSync.Phase(), kSyncMenuTag, g);
    YParameterInt& count = m_TempoSync.Count();
    count.SetOption(YParameterBase::kOptionAutomatable, true);
    count.SetTag(std::max(b, kSyncCountTag));
    list.AddAutomationParameter(count, g);
    publish.AtLeast(m_MIDIReset, kLateSwitchTag, g);
    // 5.
    m_ShapeParameters.SetName(SubGroup(g, "Shape"));
    m_ShapeParameters.RegisterAutomation(list);
    // 6.
    if (inputKind != 0)
    {
        publish.AtLeast(m_SideChain, kLateSwitchTag, g);
        const YString fg = SubGroup(g, "Follower");
        YLFOFollowerParameters& f = m_Follower;
        publish.AtLeast(f.m_LFOModulation, 10, fg);
        publish.AtLeast(f.m_Attack, 5, fg);
        publish.AtLeast(f.m_Release, 5, fg);
        publish.AtLeast(f.m_Hold, 62, fg);
        publish.AtLeast(f.m_RMSLength, 62, fg);
        publish.AtLeast(f.m_Delay, kDelayTag, fg);
        publish.AtLeast(f.m_Window.m_Phase, 5, fg);
        publish.AtLeast(f.m_Window.m_IntervalSize, 5, fg);
        publish.AtLeast(f.m_Threshold, 5, fg);
        publish.AtLeast(f.m_LevelMin, 9, fg);
        publish.AtLeast(f.m_LevelMax, 9, fg);
        publish.AtLeast(f.m_Bandpass.m_Min, 6, fg);
        publish.AtLeast(f.m_Bandpass.m_Max, 6, fg);
        publish.AtLeast(f.m_Bandpass.m_Q, 6, fg);
        publish.AtLeast(m_PitchModulation, kDetectorTag, g);
        publish.AtLeast(m_TransientModulation, kDetectorTag, g);
    }
    // 7.
    const YString eg = SubGroup(g, "Envelope");
    YLFOEnvelopeParameters& e = m_Envelope;
    publish.AtLeast(e.m_LFOModulation, 10, eg);
    publish.AtLeast(e.m_Trigger, kEnvelopeTriggerTag, eg);
    if (inputKind != 0)
    {
        publish.AtLeast(e.m_ThresholdOn, 5, eg);
        publish.AtLeast(e.m_ThresholdOff, 5, eg);
        publish.AtLeast(e.m_DetectorAttack, kDetectorTag, eg);
        publish.AtLeast(e.m_DetectorRelease, kDetectorTag, eg);
        publish.AtLeast(e.m_DetectorHold, kDetectorTag, eg);
        publish.AtLeast(e.m_RMSLength, 5, eg);
        publish.AtLeast(e.m_Bandpass.m_Min, kDetectorTag, eg);
        publish.AtLeast(e.m_Bandpass.m_Max, kDetectorTag, eg);
        publish.AtLeast(e.m_Bandpass.m_Q, kDetectorTag, eg);
    }
    publish.AtLeast(e.m_Window.m_Phase, 5, eg);
    publish.AtLeast(e.m_Window.m_IntervalSize, 5, eg);
    // 8. The envelope's own parameters keep the set's tag.
    e.m_ADSRParameters.SetName(eg);
    e.m_ADSRParameters.RegisterParameters(list);
    // 9.
    const YString rg = SubGroup(g, "Randomizer");
    YLFORandomParameters& r = m_Random;
    for (YParameter* p : {static_cast<YParameter*>(&r.m_LFOModulation), static_cast<YParameter*>(&r.m_Speed),
                          static_cast<YParameter*>(&r.m_Smoothness), static_cast<YParameter*>(&r.m_Window.m_Phase),
                          static_cast<YParameter*>(&r.m_Window.m_IntervalSize)})
        publish.AtLeast(*p, 10, rg);
    // 10.
    if (inputKind == 0) return;
    const YString pg = SubGroup(g, "Pitch");
    YLFOPitchParameters& p = m_Pitch;
    publish.AtLeast(p.m_LFOModulation, 50, pg);
    publish.AtLeast(p.m_Shift.m_First, 50, pg);
    publish.AtLeast(p.m_Shift.m_Second, 50, pg);
    publish.AtLeast(p.m_Shift.m_Third, 50, pg);
    publish.AtLeast(p.m_MinFrequency, 50, pg);
    publish.AtLeast(p.m_MaxFrequency, 50, pg);
    publish.AtLeast(p.m_MinRecognized, 54, pg);
    publish.AtLeast(p.m_MaxRecognized, 54, pg);
    publish.AtLeast(p.m_DetectionMode, kPitchDetectionModeTag, pg);
    publish.AtLeast(p.m_Stabilization, 55, pg);
    publish.AtLeast(p.m_Speed, 74, pg);
    publish.AtLeast(p.m_Threshold, 51, pg);
    publish.AtLeast(p.m_DetectionAccuracy, 51, pg);
    publish.AtLeast(p.m_FFTSize, kFFTSizeTag, pg);
    publish.AtLeast(p.m_AutoTuneSpeed, 50, pg);
    publish.AtLeast(p.m_AutoTuneDepth, 50, pg);
}
