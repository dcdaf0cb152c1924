#include "parameters/YTempoSync.h"

#include "parameters/YStoreAttributes.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// Periods per whole note by note type: triplets, dotted and tuplets shorten the period.
constexpr double kNoteTypeFactors[YTempoSync::kNoteTypes] = {1.0, 1.5, 1.3333333333333333, 1.25};
// One whole note lasts 240 / tempo seconds (four quarter notes of 60 / tempo).
constexpr double kSecondsPerWholeNoteAtOneBpm = 240.0;
constexpr double kQuartersToWholeNotes = 0.25;
constexpr uint32_t kPanelColour = 0xFF4F6C7Fu;
// Editor and version hints the registration leaves on modify and count (integer tags read by
// the editor side): the modulators' form, and the time-based modules' form of the count.
constexpr int32_t kTagModulatorSync = 110300;
constexpr int32_t kTagModuleSync = 160900;
// Ramp-state bit 0 of the phase and modify parameters.
constexpr uint8_t kRampFirstBit = 1u << 0;

const char* const kLengthTexts[YTempoSync::kLengths] = {
    "128", "64", "32", "16", "8", "4", "2", "1", "1 / 2", "1 / 4", "1 / 8", "1 / 16", "1 / 32", "1 / 64", "1 / 128"};
const char* const kLongLengthTexts[YTempoSync::kLengths] = {
    "64", "32", "16", "8", "4", "2", "1", "1 / 2", "1 / 4", "1 / 8", "1 / 16", "1 / 32", "1 / 64", "1 / 128", "1 / 256"};
const char* const kTypeTexts[YTempoSync::kNoteTypes] = {"Straight", "Triplets", "Dotted", "Tuplets"};

// A percent value whose normalized position x gives x^2 of the range.
class YValuePercentSquared : public YValuePercent
{
public:
    using YValuePercent::YValuePercent;
    double Curve(double x) const override { return x * x; }
    double InverseCurve(double fraction) const override { return std::sqrt(std::max(fraction, 0.0)); }
    void CurveArray(double* p, int32_t n) const override
    {
        for (int32_t i = 0; i < n; ++i) p[i] *= p[i];
    }
    void CurveArrayFloat(float* p, int32_t n) const override
    {
        for (int32_t i = 0; i < n; ++i) p[i] *= p[i];
    }
};

double LimitedModify(double modify)
{
    return std::isnan(modify) ? 1.0 : std::clamp(modify, YTempoSync::kModifyMin, YTempoSync::kModifyMax);
}

bool IsPositive(double x) { return x > 0.0 && std::isfinite(x); }

// A stored whole number read as a double (so that huge or fractional stored values limit to the
// nearer end instead of wrapping), limited to min..max; missing or not a number: fallback.
int32_t LoadLimitedInt(const YStoreContext& context, const char* key, int32_t fallback, int32_t min, int32_t max)
{
    YDataTreeNode& node = *context.m_Node;
    if (!node.HasAttribute(YStoreAttributes::Key(key))) return fallback;
    const double v = node.GetCachedAttribute().AsDouble();
    if (std::isnan(v)) return fallback;
    return int32_t(std::lround(std::clamp(v, double(min), double(max))));
}

// A stored real limited to min..max; not a number: fallback (missing is handled by the caller).
double Limited(double v, double min, double max, double fallback)
{
    return std::isnan(v) ? fallback : std::clamp(v, min, max);
}
}  // namespace

YTempoSync::YTempoSync() : m_Modify(std::make_unique<YValuePercentSquared>(YValueBinding{}, 0.0, 1.0, YString4())) {}

YTempoSync::~YTempoSync() = default;

void YTempoSync::RegisterParameters(YParameterOwner* owner)
{
    auto id = [this](YString prefix) {
        prefix.Append(m_Name);
        return prefix;
    };

    YString display("Synchronization");
    if (!m_Name.IsEmpty())
    {
        display.Append(u' ');
        display.Append(m_Name);
    }
    m_Switch.RegisterWithValue(owner, id("sync"), display,
        "<name>Synchronization panel</name> contains parameters for the to-host synchronization.", false, false);
    m_Switch.SetShortName("Sync");
    m_Switch.m_Colour = kPanelColour;
    // Two columns for an even number of parameters in the panel (length and type plus 0 or 2
    // optional ones), three for an odd number.
    const int32_t optional = (HasCount() ? 1 : 0) + ((m_Options & kOptionPhase) ? 1 : 0) +
                             ((m_Options & kOptionModify) ? 1 : 0);
    m_Switch.SetPanelColumns(optional % 2 == 0 ? 2 : 3);

    m_Length.Value().SetItems((m_Options & kOptionLongLengths) ? kLongLengthTexts : kLengthTexts, kLengths);
    m_Length.Register(owner, id("synclength__"), "Length", "<name>Length</name> defines the note length to be used.",
                      kRegisteredLengthIndex);
    m_Type.Value().SetItems(kTypeTexts, kNoteTypes);
    m_Type.Register(owner, id("synctype"), "Type",
        "<name>Type</name> defines the note type, such as straight notes or triplets, to be used. Together the "
        "<reference>Length</reference> and <reference>Type</reference> determine the actual time/delay. "
        "<p><example>Example: '1/4 Straight' at 120 bpm = a delay of 500 ms, '1/4 Triplet' at 160 bpm = a delay "
        "of 281.25 ms.</example>",
        kStraight);

    if (m_Options & kOptionPhase)
    {
        YValueDouble& v = m_Phase.Value();
        v.SetRange(0.0, 1.0);
        v.SetDefault(kDefaultPhase);
        v.Set(kDefaultPhase);
        m_Phase.Register(owner, id("syncphase"), "Phase",
                         "<name>Phase</name> defines the phase offset of the to-host synchronization.");
        m_Phase.SetRampBits(uint8_t(m_Phase.GetRampBits() | kRampFirstBit));
    }
    if (m_Options & kOptionModify)
    {
        YValueDouble& v = m_Modify.Value();
        v.SetRange(kModifyMin, kModifyMax);
        v.SetDefault(1.0);
        v.Set(1.0);
        m_Modify.Register(owner, id("syncmodify"), "Modify",
            "<name>Modify</name> lets you change the sync time, so that it may not be accurate anymore. This can be "
            "very musical, since a little inaccuracy is generally quite natural.");
        v.m_Origin = 1.0;  // the centre of the range is where the display starts
        m_Modify.SetTag(kTagModulatorSync);
        m_Modify.SetRampBits(uint8_t(m_Modify.GetRampBits() | kRampFirstBit));
    }
    if (HasCount())
    {
        m_Count.Value().SetRange(kCountMin, kCountMax);
        m_Count.Register(owner, id("synccount"), "Count",
            "<name>Count</name> defines the number of the units, hence multiplies of the sync length.", kCountMin);
        m_Count.SetTag((m_Options & kOptionCount) ? kTagModulatorSync : kTagModuleSync);
    }
}

void YTempoSync::UpdateLength()
{
    const int32_t index = std::clamp(m_Length.Value().Get(), 0, kLengths - 1);
    double x = std::ldexp(1.0, index - kWholeNoteIndex);
    const int32_t type = m_Type.Value().Get();
    if (type >= 0 && type < kNoteTypes) x *= kNoteTypeFactors[type];
    if (HasCount()) x /= double(std::clamp(m_Count.Value().Get(), kCountMin, kCountMax));
    if (m_Options & kOptionModify) x /= LimitedModify(m_Modify.Value().Get());
    m_LengthInNotes.store(x, std::memory_order_relaxed);
}

int32_t YTempoSync::GetPeriodSamples(double tempo, double sampleRate) const
{
    const double length = GetLengthInNotes();
    if (!m_Switch.Get() || !IsPositive(tempo) || !IsPositive(sampleRate) || !IsPositive(length)) return 0;
    const double period = sampleRate * kSecondsPerWholeNoteAtOneBpm / (tempo * length);
    return period < double(INT32_MAX) ? int32_t(period) : INT32_MAX;
}

void YTempoSync::Compute(const Transport& transport, double& phase, double& increment, double sampleRate) const
{
    const double rate = GetLengthInNotes();
    if (!m_Switch.Get()) return;
    if (!IsPositive(transport.m_Tempo) || !IsPositive(sampleRate) || !IsPositive(rate)) return;
    increment = transport.m_Tempo * rate / (sampleRate * kSecondsPerWholeNoteAtOneBpm);
    if (!transport.m_PositionValid || !(transport.m_Position >= 0.0) || !std::isfinite(transport.m_Position)) return;
    phase = transport.m_Position * kQuartersToWholeNotes * rate + GetPhaseOffset();
}

double YTempoSync::GetPhaseOffset() const { return (m_Options & kOptionPhase) ? m_Phase.Value().Get() : 0.0; }

void YTempoSync::StoreLength(const YStoreContext& context)
{
    constexpr int32_t kStoredMin = -kWholeNoteIndex, kStoredMax = kLengths - 1 - kWholeNoteIndex;
    const int32_t index = m_Length.Value().Get();
    if (context.IsStoring())
    {
        if (index != kWholeNoteIndex) YStoreAttributes::WriteInt(*context.m_Node, "Length", index - kWholeNoteIndex);
        return;
    }
    m_Length.Value().Set(LoadLimitedInt(context, "Length", 0, kStoredMin, kStoredMax) + kWholeNoteIndex);
}

void YTempoSync::Store(const YStoreContext& context)
{
    const bool storing = context.IsStoring();
    YDataTreeNode& node = *context.m_Node;

    bool enabled = m_Switch.Get();
    YStoreAttributes::Bool(context, "Enabled", enabled, false, enabled);
    if (!storing) m_Switch.Set(enabled);

    StoreLength(context);

    if (storing)
    {
        if (m_Type.Value().Get() != kStraight) YStoreAttributes::WriteInt(node, "Type", m_Type.Value().Get());
    }
    else
        m_Type.Value().Set(LoadLimitedInt(context, "Type", kStraight, 0, kNoteTypes - 1));

    if (m_Options & kOptionPhase)
    {
        double phase = m_Phase.Value().Get();
        YStoreAttributes::Double(context, "Phase", phase, kDefaultPhase);
        if (!storing)
        {
            phase = Limited(phase, 0.0, 1.0, kDefaultPhase);
            m_Phase.Value().Set(phase);
            m_Phase.SetTarget(phase);
        }
    }
    if (HasCount())
    {
        if (storing)
        {
            if (m_Count.Value().Get() != kCountMin) YStoreAttributes::WriteInt(node, "Count", m_Count.Value().Get());
        }
        else
            m_Count.Value().Set(LoadLimitedInt(context, "Count", kCountMin, kCountMin, kCountMax));
    }
    if (m_Options & kOptionModify)
    {
        double modify = m_Modify.Value().Get();
        YStoreAttributes::Double(context, "Modify", modify, 1.0);
        if (!storing)
        {
            modify = LimitedModify(modify);
            m_Modify.Value().Set(modify);
            m_Modify.SetTarget(modify);
        }
    }
    if (!storing) UpdateLength();
}
