#include "modules/eq/EqBand.h"

#include "core/YException.h"
#include "core/YStaticNameTable.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YStoreAttributes.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace YStoreAttributes;

YString EqBandText(const char* text) { return YString::FromCString(text); }

// Keys built from a prefix and numbers ("Item3", "LinkGrid10").
YHashedKey NumberedKey(const char* prefix, int32_t a, int32_t b = -1)
{
    YString text = EqBandText(prefix);
    text.Append(YString::FromInteger(a));
    if (b >= 0) text.Append(YString::FromInteger(b));
    return YHashedKey::FromText(text);
}

// Writes an 8-bit boolean when it differs from the value a missing key loads.
void EqBool(const YStoreContext& context, const char* key, bool& value, bool fallback)
{
    Bool(context, key, value, fallback, value != fallback);
}

void EqInt(const YStoreContext& context, const char* key, int32_t& value, int32_t fallback)
{
    Int(context, key, value, fallback, value != fallback);
}

// An enumeration stored as its name: written when it differs from `written`; a missing key loads
// `missing`, an empty or foreign name `foreign`.
template <class Find>
void EqName(const YStoreContext& context, const char* key, int32_t& value, const char* const* names, int32_t count,
            int32_t written, int32_t missing, int32_t foreign, Find find)
{
    NamedItem(
        context, key, value, count, [&](int32_t i) { return names[i]; }, find, value != written, missing, foreign);
}
}  // namespace

// ---- names and qualities ----------------------------------------------------------------------

const char* const EqBandNames::kTypes[kTypeCount] = {
    "Peak",       "PeakAnalog", "BandShelfHO", "BandShelfOrderHO", "LowShelfHO", "HighShelfHO", "LowShelf", "HighShelf",
    "LowSlope",   "HighSlope",  "BandPass",    "Notch",            "LowPass",    "HighPass",    "AllPass"};
const int32_t EqBandNames::kDesignerKinds[kTypeCount] = {0, 1, 2, 3, 4, 5, 11, 12, 6, 7, 15, 16, 13, 14, 17};
const char* const EqBandNames::kModes[kModeCount] = {"Filtered compensated", "Filtered", "Entire spectrum"};
const char* const EqBandNames::kShapes[kShapeCount] = {"Linear", "Squared", "Logarithmic"};

int32_t EqBandNames::FindType(const YString& text)
{
    static YStaticNameTable<kTypeCount> table(kTypes);
    return table.Find(text);
}

int32_t EqBandNames::FindMode(const YString& text)
{
    static YStaticNameTable<kModeCount> table(kModes);
    return table.Find(text);
}

int32_t EqBandNames::FindShape(const YString& text)
{
    static YStaticNameTable<kShapeCount> table(kShapes);
    return table.Find(text);
}

int32_t EqBandNames::DesignerKindOf(int32_t type)
{
    return type >= 0 && type < kTypeCount ? kDesignerKinds[type] : 0;
}

double EqQuality::FactorOf(double normalized) { return 20.0 - 19.95 * std::pow(std::max(normalized, 0.0), 0.25); }

double EqQuality::NormalizedOf(double factor)
{
    const double r = factor * 0.050125313283208024 - 1.0025062656641606;
    return std::clamp((r * r) * (r * r), 0.0, 1.0);
}

// ---- the link grid ----------------------------------------------------------------------------

void YSmallMatrix::Resize(int32_t rows, int32_t columns)
{
    m_Rows.resize(size_t(std::max(rows, 0)));
    for (std::vector<float>& row : m_Rows) row.resize(size_t(std::max(columns, 0)), 1.0f);
}

void YSmallMatrix::Fill(float value)
{
    for (std::vector<float>& row : m_Rows) std::fill(row.begin(), row.end(), value);
}

// ---- dynamics ---------------------------------------------------------------------------------

EqBandDynamics::EqBandDynamics() { Reset(EqQuality::kDefault); }

void EqBandDynamics::ResetGainShape()
{
    GainShape.BumpChangeCounter();
    GainShape.ResetToLine(0.0, 1.0);
}

void EqBandDynamics::Reset(double defaultQuality)
{
    Enabled = true;
    Band = nullptr;
    Depth = Attack = Release = 0.0;
    RMSLength = PeakHold = 0.002;
    Threshold = LevelGain = 0.0;
    LinkChannels = 1.0;
    DetectorDelay = Transient = 0.0;
    LinkGrid.Resize(2, 2);
    LinkGrid.Fill(1.0f);
    LinkGridEnabled = false;
    Mode = 0;
    Shape = 1;
    InputMeasurement = SideChain = false;
    HighPass = kMinLogFrequency;
    HighPassQ = defaultQuality;
    LowPass = kMaxLogFrequency;
    LowPassQ = defaultQuality;
    BandPassEnabled = false;
    ResetGainShape();
    GainShapeEnabled = false;
    GainShapeShift = 0.0;
    GainShapeScale = 1.0;
    HarmonicsByFundamental = false;
}

void EqBandDynamics::Store(const YStoreContext& context, double defaultQuality)
{
    EqBool(context, "Dynamics.Enabled", Enabled, true);
    Double(context, "Dynamics.Depth", Depth, 0.0);
    Double(context, "Dynamics.Attack", Attack, 0.0);
    Double(context, "Dynamics.Release", Release, 0.0);
    Double(context, "Dynamics.RMSLength", RMSLength, 0.002);
    Double(context, "Dynamics.PeakHold", PeakHold, 0.002);
    Double(context, "Dynamics.Threshold", Threshold, 0.0);
    Double(context, "Dynamics.LevelGain", LevelGain, 0.0);
    Double(context, "Dynamics.LinkChannels", LinkChannels, 1.0);
    Double(context, "Dynamics.DetectorDelay", DetectorDelay, 0.0);
    Double(context, "Dynamics.Transient", Transient, 0.0);
    EqName(context, "Dynamics.Mode", Mode, EqBandNames::kModes, EqBandNames::kModeCount, 0, 0, 0,
           &EqBandNames::FindMode);
    // The reset value of the shape is "Squared", but an omitted key stands for "Linear".
    EqName(context, "Dynamics.Shape", Shape, EqBandNames::kShapes, EqBandNames::kShapeCount, 0, 0, 1,
           &EqBandNames::FindShape);
    EqBool(context, "Dynamics.InputMeasurement", InputMeasurement, false);
    EqBool(context, "Dynamics.SideChain", SideChain, false);
    EqBool(context, "Dynamics.BandPassEnabled", BandPassEnabled, false);
    Double(context, "Dynamics.HighPass", HighPass, kMinLogFrequency);
    Double(context, "Dynamics.HighPassQ", HighPassQ, defaultQuality);
    Double(context, "Dynamics.LowPass", LowPass, kMaxLogFrequency);
    Double(context, "Dynamics.LowPassQ", LowPassQ, defaultQuality);
    EqBool(context, "Dynamics.GainShapeEnabled", GainShapeEnabled, false);
    if (GainShapeEnabled)
    {
        Double(context, "Dynamics.GainShapeShift", GainShapeShift, 0.0);
        Double(context, "Dynamics.GainShapeScale", GainShapeScale, 1.0);
        YDataTreeNode* shape = context.m_Node->GetOrAddSubItem(EqBandText("DynamicGainShape"));
        GainShape.Store(context.On(shape), true);
        if (!context.IsStoring() && GainShape.GetPointCount() == 0) ResetGainShape();
    }
    EqBool(context, "Dynamics.LinkGridEnabled", LinkGridEnabled, false);
    if (LinkGridEnabled)
    {
        YDataTreeNode& node = *context.m_Node;
        for (int32_t i = 0; i < LinkGrid.GetRows(); ++i)
            for (int32_t j = 0; j < LinkGrid.GetColumns(i); ++j)
            {
                const YHashedKey key = NumberedKey("LinkGrid", i, j);
                float& value = LinkGrid.At(i, j);
                if (context.IsStoring())
                {
                    if (std::fabs(value - 1.0f) >= 1e-10f)
                    {
                        YVariant v;
                        v.SetFloat(value);
                        node.SetAttribute(key, v);
                    }
                }
                else
                    value = node.HasAttribute(key) ? node.GetCachedAttribute().AsFloat() : 1.0f;
            }
    }
    EqBool(context, "Dynamics.HarmonicsByFundamental", HarmonicsByFundamental, false);
}

// ---- the band ---------------------------------------------------------------------------------

EqShapeGraphDynamic::EqShapeGraphDynamic(double x, double y) : X(x), Y(y) { ResetToDefaults(); }

void EqShapeGraphDynamic::CopyApplied()
{
    AppliedFrequency = X;
    AppliedGain = Y;
    AppliedQuality = Quality;
    AppliedDynamicsDepth = Dynamics.Depth;
}

void EqShapeGraphDynamic::ResetToDefaults()
{
    Quality = EqQuality::kDefault;
    Type = 0;
    Order = kDefaultOrder;
    L = R = true;
    Mute = false;
    HarmonicsDepth = 0.0;
    HarmonicsMaxCount = 16;
    HarmonicsSemitones = 12.0;
    std::fill(std::begin(HarmonicSwitches), std::end(HarmonicSwitches), true);
    HarmonicsLinear = false;
    Dynamics.Reset(EqQuality::kDefault);
    CopyApplied();
}

void EqShapeGraphDynamic::StoreHarmonicSwitches(const YStoreContext& context)
{
    YDataTreeNode& node = *context.m_Node;
    const YString name = EqBandText("Harmonics");
    if (context.IsStoring())
    {
        YDataTreeNode* harmonics = node.GetOrAddSubItem(name);
        for (int32_t i = 0; i < kHarmonicSwitches; ++i)
            if (!HarmonicSwitches[i])
            {
                YVariant off;
                off.SetBool(false);
                harmonics->SetAttribute(NumberedKey("Item", i), off);
            }
        if (!harmonics->m_Attributes.m_First && !harmonics->m_SubItems.m_First) node.RemoveSubItems(name);
        return;
    }
    YDataTreeNode* harmonics = node.FindSubItem(name);
    if (!harmonics) return;
    for (int32_t i = 0; i < kHarmonicSwitches; ++i)
    {
        YString item = EqBandText("Item");
        item.Append(YString::FromInteger(i));
        YString text;
        if (YDataTreeNode* sub = harmonics->FindSubItem(item))
            // A sub-item without "value" is a content error: the data tree's own exception.
            sub->GetAttribute(Key("value")).ToString(text);
        else if (harmonics->HasAttribute(YHashedKey::FromText(item)))
            harmonics->GetCachedAttribute().ToString(text);
        else
        {
            HarmonicSwitches[i] = true;
            continue;
        }
        HarmonicSwitches[i] = !(text.IsEmpty() || text[0] == u'0');
    }
}

void EqShapeGraphDynamic::Store(const YStoreContext& context)
{
    if (!context.m_Node) return;
    YDataTreeNode& node = *context.m_Node;
    Double(context, "X", X, 0.0);
    Double(context, "Y", Y, 0.0);
    EqBool(context, "Enabled", Enabled, true);
    if (context.IsStoring())
    {
        const double a = 19.95 * std::pow(std::max(Quality, 0.0), 0.25);
        if (std::fabs(19.292893218813454 - a) > 1e-5) WriteDouble(node, "q", 20.0 - a);
    }
    else
        Quality = node.HasAttribute(Key("q")) ? EqQuality::NormalizedOf(node.GetCachedAttribute().AsDouble())
                                              : EqQuality::kDefault;
    EqName(context, "type", Type, EqBandNames::kTypes, EqBandNames::kTypeCount, 0, 0, 0, &EqBandNames::FindType);
    EqInt(context, "Order", Order, kDefaultOrder);
    // The designer's table covers orders 0..10: a stored order outside them would index past it.
    if (!context.IsStoring()) Order = std::clamp(Order, kMinOrder, kMaxOrder);
    Double(context, "Harmonics.Depth", HarmonicsDepth, 0.0);
    EqInt(context, "Harmonics.MaxCount", HarmonicsMaxCount, 16);
    Double(context, "Harmonics.Semitones", HarmonicsSemitones, 12.0);
    EqBool(context, "Harmonics.Linear", HarmonicsLinear, false);
    EqBool(context, "L", L, true);
    EqBool(context, "R", R, true);
    EqBool(context, "Mute", Mute, false);
    StoreHarmonicSwitches(context);
    Dynamics.Store(context, EqQuality::kDefault);
    if (!context.IsStoring()) CopyApplied();
}

// ---- the list ---------------------------------------------------------------------------------

EqShapeGraphDynamic& EqBandList::Append(std::unique_ptr<EqShapeGraphDynamic> band)
{
    m_Bands.push_back(std::move(band));
    return *m_Bands.back();
}

void EqBandList::Store(const YStoreContext& context)
{
    if (!context.m_Node) return;
    YDataTreeNode& node = *context.m_Node;
    const YString item = EqBandText("point");
    if (context.IsStoring())
    {
        for (const std::unique_ptr<EqShapeGraphDynamic>& band : m_Bands) band->Store(context.On(node.AddSubItem(item)));
        return;
    }
    m_Bands.clear();
    for (YDataTreeNode* child = node.m_SubItems.m_First; child; child = child->m_Next)
    {
        if (child->m_Name.CompareNoCase(item) != 0) continue;
        auto band = std::make_unique<EqShapeGraphDynamic>();
        try
        {
            band->Store(context.On(child));
        }
        catch (const YException&)
        {
            // A band with broken content (a harmonic switch without its value) is dropped alone:
            // the bands before and after it still load.
            continue;
        }
        m_Bands.push_back(std::move(band));
    }
    for (const std::unique_ptr<EqShapeGraphDynamic>& band : m_Bands)
    {
        band->X = std::clamp(band->X, MinX, MaxX);
        band->Y = std::clamp(band->Y, MinY, MaxY);
        // The design reads the applied values: they follow the clamped position.
        band->AppliedFrequency = band->X;
        band->AppliedGain = band->Y;
    }
}
