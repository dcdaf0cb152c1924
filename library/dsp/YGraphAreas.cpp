#include "dsp/YGraphAreas.h"

#include "core/YColor.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YStoreAttributes.h"

namespace
{
constexpr double kMinLogFrequency = 1.3010299956639813;
constexpr double kMaxLogFrequency = 4.301029995663981;

void SetUpFrequency(YValueDouble& value)
{
    value.SetRange(kMinLogFrequency, kMaxLogFrequency);
    value.m_Fine = 0.00075;
    value.m_Coarse = 0.0075;
    value.SetDefault(YGraphArea::kNewFrequency);
    value.Set(YGraphArea::kNewFrequency);
}
}  // namespace

YGraphArea::YGraphArea()
{
    SetUpFrequency(Lower);
    SetUpFrequency(Upper);
}

void YGraphArea::Store(const YStoreContext& context)
{
    using namespace YStoreAttributes;
    YDataTreeNode& node = *context.m_Node;
    Lower.Store(context.On(node.GetOrAddSubItem(YString("Min"))));
    Lower.Clamp();
    Upper.Store(context.On(node.GetOrAddSubItem(YString("Max"))));
    Upper.Clamp();
    if (context.IsStoring())
    {
        WriteText(node, "Color", YColor::FromARGB(Colour).ToHexText());
        WriteInt(node, "Enabled", Enabled);
    }
    else
    {
        YString text;
        Text(context, "Color", text, false);
        Colour = YColor::FromHexText(text).ToARGB();
        int32_t enabled = 1;
        Int(context, "Enabled", enabled, 1, false);
        Enabled = uint8_t(enabled);
    }
    Int(context, "Row", Row, Row, true);
    Int(context, "Height", Height, Height, true);
    if (context.IsStoring())
        WriteText(node, "Name", Name);
    else if (node.HasAttribute(Key("Name")))
        node.GetCachedAttribute().ToString(Name);
}

void YGraphAreas::StoreItems(const YStoreContext& context, const char* key, bool clear)
{
    const YString name = YString::FromCString(key);
    if (context.IsStoring())
    {
        for (auto& area : m_Areas) area->Store(context.On(context.m_Node->AddSubItem(name)));
        return;
    }
    if (clear) m_Areas.clear();
    YDataTreeSubItemIterator items;
    items.Begin(*context.m_Node, name);
    while (items.Next())
    {
        auto area = std::make_unique<YGraphArea>();
        area->Store(context.On(items.GetCurrent()));
        m_Areas.push_back(std::move(area));
    }
}

void YGraphAreas::Store(const YStoreContext& context)
{
    using namespace YStoreAttributes;
    YLock lock(m_Lock);
    StoreItems(context, "Item", true);
    Int(context, "RowHeight", RowHeight, 20, RowHeight != 20);
    Bool(context, "FromTop", FromTop, false, FromTop);
    Bool(context, "InvertRows", InvertRows, false, InvertRows);
    Bool(context, "MaximizeRows", MaximizeRows, false, MaximizeRows);
    Double(context, "Alpha", Alpha, 0.5);
    Double(context, "BorderAlpha", BorderAlpha, 1.0);
}
