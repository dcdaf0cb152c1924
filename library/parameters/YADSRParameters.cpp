#include "parameters/YADSRParameters.h"

#include "parameters/YParameter.h"

namespace
{
constexpr double kLog10Of440 = 2.6434526764861874;
constexpr double kLogFrequencyFine = 0.00075;
constexpr double kLogFrequencyCoarse = 0.0075;
constexpr double kStageTimeMax = 10.0;
constexpr double kShapeMin = -1.0;
constexpr double kShapeMax = 1.0;

// How a member is bound: with a range of its own (min..max) or keeping its constructed one;
// whether it needs the tremolo flag; its readable and compact names.
struct ADSRMemberRow
{
    const char* first;
    const char* second;
    bool ranged;
    double min, max;
    bool tremolo;
};

const ADSRMemberRow kADSRMemberRows[YADSRParameters::kCount] = {
    {"Delay", "", true, 0.0, kStageTimeMax, false},
    {"Attack", "", true, 0.0, kStageTimeMax, false},
    {"Hold", "", true, 0.0, kStageTimeMax, false},
    {"Decay", "", true, 0.0, kStageTimeMax, false},
    {"Release", "", true, 0.0, kStageTimeMax, false},
    {"Tremolo fade-in", "TremoloFadeIn", true, 0.0, kStageTimeMax, true},
    {"Sustain", "", false, 0.0, 0.0, false},
    {"Smoothing", "", false, 0.0, 0.0, false},
    {"Hold level", "HoldLevel", false, 0.0, 0.0, true},
    {"Tremolo", "", false, 0.0, 0.0, true},
    {"Attack shape", "AttackShape", true, kShapeMin, kShapeMax, false},
    {"Decay shape", "DecayShape", true, kShapeMin, kShapeMax, false},
    {"Release shape", "ReleaseShape", true, kShapeMin, kShapeMax, false},
    {"Tremolo rate", "TremoloRate", true, YADSRParameters::kTremoloRateMin, YADSRParameters::kTremoloRateMax, true},
};

// The host order: a member (0..13) or a reserved place (100 + its number in "Reserved n").
constexpr int32_t kReservedBase = 100;
const int32_t kADSRHostOrder[] = {
    YADSRParameters::kDelay,       YADSRParameters::kAttack,      YADSRParameters::kHold,
    YADSRParameters::kDecay,       YADSRParameters::kRelease,     YADSRParameters::kTremoloFadeIn,
    kReservedBase + 6,             YADSRParameters::kSustain,     YADSRParameters::kSmoothing,
    YADSRParameters::kHoldLevel,   YADSRParameters::kTremolo,     kReservedBase + 11,
    kReservedBase + 12,            YADSRParameters::kAttackShape, YADSRParameters::kDecayShape,
    YADSRParameters::kReleaseShape, kReservedBase + 16,           kReservedBase + 17,
    YADSRParameters::kTremoloRate, kReservedBase + 19,            kReservedBase + 20,
};

YString ReservedName(int32_t number)
{
    YString name("Reserved ");
    name.Append(YString::FromInteger(number));
    return name;
}
}  // namespace

YADSRParameters::YADSRParameters()
    : m_Sustain(0.0, 1.0),
      m_HoldLevel(0.0, 1.0),
      m_Members{&m_Times[0], &m_Times[1], &m_Times[2], &m_Times[3], &m_Times[4], &m_Times[5],  &m_Sustain,
                &m_Smoothing, &m_HoldLevel, &m_Tremolo, &m_Shapes[0], &m_Shapes[1], &m_Shapes[2], &m_TremoloRate}
{
    StartLogFrequencyAt440(m_TremoloRate);
}

void StartLogFrequencyAt440(YParameterDouble& parameter)
{
    YValueDouble& v = parameter.Value();
    v.Set(kLog10Of440);
    v.SetDefault(kLog10Of440);
    v.m_Fine = kLogFrequencyFine;
    v.m_Coarse = kLogFrequencyCoarse;
    parameter.ResetTarget();
}

YADSRParameters::~YADSRParameters() { DisconnectAll(); }

YParameterDouble& YADSRParameters::Member(int32_t k) { return *m_Members[size_t(k)]; }

YOwnedParameter& YADSRParameters::Owned(int32_t k)
{
    YParameterDouble& p = Member(k);
    return dynamic_cast<YOwnedParameter&>(p);
}

bool YADSRParameters::IsBound(int32_t k) const
{
    return !kADSRMemberRows[k].tremolo || (Flags & kTremoloParameters) != 0;
}

void YADSRParameters::Initialize(YSettingsOwner& owner, const YString& name)
{
    SettingsOwner = &owner;
    m_Name = name;
    for (int32_t k = 0; k < kCount; ++k)
    {
        if (!IsBound(k)) continue;
        const ADSRMemberRow& row = kADSRMemberRows[k];
        YOwnedParameter& p = Owned(k);
        const YString first = YString::FromCString(row.first), second = YString::FromCString(row.second);
        if (row.ranged)
            YModulatorParameter::BindRanged(p, *this, first, second, row.min, row.max, owner.SettingValue(k),
                                            owner.SettingTarget(k), owner.SettingEvent(k));
        else
            YModulatorParameter::Bind(p, *this, first, second, owner.SettingValue(k), owner.SettingTarget(k),
                                      owner.SettingEvent(k));
        p.AsParameter().SetOption(YParameterBase::kOptionAutomatable, Automatable);
    }
    if ((Flags & kReservedParameters) == 0) return;
    const YString notStored("~");
    if ((Flags & kTremoloParameters) == 0)
    {
        YModulatorParameter::Register(m_Reserved[0], *this, YString("Reserved"), notStored);
        return;
    }
    int32_t r = 0;
    for (int32_t entry : kADSRHostOrder)
        if (entry >= kReservedBase)
            YModulatorParameter::Register(m_Reserved[size_t(r++)], *this, ReservedName(entry - kReservedBase), notStored);
}

void YADSRParameters::RegisterParameters(YParameterAutomationList& list)
{
    const bool tremolo = (Flags & kTremoloParameters) != 0, reserved = (Flags & kReservedParameters) != 0;
    int32_t r = 0;
    for (int32_t entry : kADSRHostOrder)
    {
        if (entry >= kReservedBase)
        {
            if (tremolo && reserved) m_Reserved[size_t(r++)].AddToAutomationList(list, m_Name);
            continue;
        }
        if (IsBound(entry)) Member(entry).AddToAutomationList(list, m_Name);
    }
    if (reserved && !tremolo) m_Reserved[0].AddToAutomationList(list, m_Name);
}

YSignedTripleParameters::YSignedTripleParameters() : m_Third(-12.0, 12.0)
{
    for (YParameterInt* p : {&m_First, &m_Second})
    {
        p->Value().SetRange(0, 1);
        p->Value().SetFormat(YString4("{+0}"));
    }
}
