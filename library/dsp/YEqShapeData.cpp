#include "dsp/YEqShapeData.h"

#include "core/YFormat.h"
#include "core/YKeywordTableT.h"
#include "core/YString.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YStoreAttributes.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const kTypeNames[] = {"Peak",    "PeakAnalog", "LowShelf", "HighShelf", "LowPass", "HighPass",
                                  "LowPass6", "HighPass6", "BandPass", "Notch",    "AllPass", "AllPass"};
const char* const kBandTypeNames[YEqBandTypes::kCount] = {"Peak",    "PeakAnalog", "LowShelf",  "HighShelf",
                                                          "LowPass", "HighPass",   "LowPass6",  "HighPass6",
                                                          "BandPass", "Notch"};
YKeywordTableT<YEqBandTypes::kCount> s_BandTypes(kBandTypeNames);

constexpr double kDefaultQ = 0.7071067811865476;
// A stored width is written only when its Q differs from 1/sqrt 2 by more than this.
constexpr double kQTolerance = 1e-5;

// Sixteen switches under the keys prefix + number (first .. first + 15): written where they
// differ from the default; read from a sub-item's "value" attribute (required) before an
// attribute of that name. A text is on unless it is empty or begins with '0'.
void StoreIndexedFlags(const YStoreContext& context, bool* flags, const char* prefix, int32_t first, bool fallback)
{
    YDataTreeNode& node = *context.m_Node;
    for (int32_t i = 0; i < YEqShapeData::kHarmonics; ++i)
    {
        YString name = YString::FromCString(prefix);
        name.Append(YString::FromInteger(first + i));
        const YHashedKey key = YHashedKey::FromText(name);
        if (context.IsStoring())
        {
            if (flags[i] != fallback)
            {
                YVariant value;
                value.SetBool(flags[i]);
                node.SetAttribute(key, value);
            }
            continue;
        }
        YString text;
        if (YDataTreeNode* item = node.FindSubItem(name))
            item->GetAttribute(YStoreAttributes::Key("value")).ToString(text);
        else if (node.HasAttribute(key))
            node.GetCachedAttribute().ToString(text);
        else
        {
            flags[i] = fallback;
            continue;
        }
        flags[i] = !text.IsEmpty() && text[0] != '0';
    }
}
}  // namespace

const char* YEqBandTypes::NameOf(int32_t type)
{
    return type >= 0 && type < 12 ? kTypeNames[type] : kTypeNames[0];
}

int32_t YEqBandTypes::Find(const YString& text)
{
    return s_BandTypes.Find(text);
}

const char* const* YEqBandTypes::MenuItems()
{
    return kBandTypeNames;
}

double YEqWidth::QOf(double position)
{
    return 20.0 - 19.95 * std::pow(std::max(position, 0.0), 0.25);
}

double YEqWidth::PositionOf(double q)
{
    const double r = (q - 20.0) / 19.95;
    return std::clamp(r * r * r * r, 0.0, 1.0);
}

YEqShapeData::YEqShapeData()
{
    std::fill(std::begin(HarmonicsItems), std::end(HarmonicsItems), true);
    SnapApplied();
}

void YEqShapeData::SnapApplied()
{
    AppliedX = X;
    AppliedY = Y;
    AppliedQPosition = QPosition;
    AppliedDynamicGain = DynamicGain;
}

void YEqShapeData::ResetShape()
{
    QPosition = YEqWidth::kDefaultPosition;
    Type = 0;
    Order = 0;
    HarmonicsDepth = 0.0;
    HarmonicsMaxCount = 16;
    HarmonicsSemitones = 12.0;
    std::fill(std::begin(HarmonicsItems), std::end(HarmonicsItems), true);
    HarmonicsLinear = 0;
    Left = 1;
    Right = 1;
    Mute = 0;
}

void YEqShapeData::Store(const YStoreContext& context)
{
    using namespace YStoreAttributes;
    YDataTreeNode& node = *context.m_Node;
    Double(context, "X", X, 0.0);
    Double(context, "Y", Y, 0.0);
    bool enabled = Enabled != 0;
    Bool(context, "Enabled", enabled, true, !enabled);
    Enabled = enabled;

    if (context.IsStoring())
    {
        const double q = YEqWidth::QOf(QPosition);
        if (std::fabs(q - kDefaultQ) > kQTolerance) WriteDouble(node, "q", q);
    }
    else
        QPosition = node.HasAttribute(Key("q")) ? YEqWidth::PositionOf(node.GetCachedAttribute().AsDouble())
                                                : YEqWidth::kDefaultPosition;

    if (context.IsStoring())
    {
        if (Type != 0) WriteText(node, "type", YString::FromCString(YEqBandTypes::NameOf(Type)));
    }
    else
    {
        YString name;
        Text(context, "type", name, false);
        Type = std::max(YEqBandTypes::Find(name), 0);
    }
    Int(context, "Order", Order, 0, Order != 0);
    Double(context, "Harmonics.Depth", HarmonicsDepth, 0.0);
    Int(context, "Harmonics.MaxCount", HarmonicsMaxCount, 16, HarmonicsMaxCount != 16);
    Double(context, "Harmonics.Semitones", HarmonicsSemitones, 12.0);
    bool linear = HarmonicsLinear != 0, left = Left != 0, right = Right != 0, mute = Mute != 0;
    Bool(context, "Harmonics.Linear", linear, false, linear);
    Bool(context, "L", left, true, !left);
    Bool(context, "R", right, true, !right);
    Bool(context, "Mute", mute, false, mute);
    HarmonicsLinear = linear, Left = left, Right = right, Mute = mute;

    const YString harmonics("Harmonics");
    if (context.IsStoring())
    {
        YDataTreeNode* child = node.AddSubItem(harmonics);
        StoreIndexedFlags(context.On(child), HarmonicsItems, "Item", 0, true);
        if (!child->m_Attributes.m_First && !child->m_SubItems.m_First) child->Unlink();
    }
    else if (YDataTreeNode* child = node.FindSubItem(harmonics))
        StoreIndexedFlags(context.On(child), HarmonicsItems, "Item", 0, true);

    if (!context.IsStoring()) SnapApplied();
}

void YEqBandList::Shrink(int32_t n)
{
    if (n < GetCount()) m_Items.resize(size_t(std::max(n, 0)));
}

int32_t YEqBandList::StoreItems(const YStoreContext& context, const char* key)
{
    const YString name = YString::FromCString(key);
    if (context.IsStoring())
    {
        for (auto& band : m_Items) band->Store(context.On(context.m_Node->AddSubItem(name)));
        return GetCount();
    }
    YDataTreeSubItemIterator items;
    items.Begin(*context.m_Node, name);
    int32_t loaded = 0;
    while (loaded < GetCount() && items.Next()) m_Items[size_t(loaded++)]->Store(context.On(items.GetCurrent()));
    return loaded;
}

void YEqBandList::Store(const YStoreContext& context)
{
    if (context.IsStoring()) context.m_Node->ClearChildren();
    const int32_t n = StoreItems(context, "point");
    if (context.IsStoring()) return;
    for (int32_t i = n; i < GetCount(); ++i) m_Items[size_t(i)]->Enabled = 0;
    for (auto& band : m_Items)
    {
        band->X = std::max(std::min(band->X, MaxX), MinX);
        band->Y = std::max(std::min(band->Y, MaxY), MinY);
    }
}
