// The stored form of a modulation block: the block's switches and controls, one sub-item per
// row ("R0" ...), the slots' keys numbered by slot, and the curves as envelope sub-items. Every
// key is written only when it differs from its default, so an untouched block writes nothing;
// loading sets every field, to the loaded value or its default.
#include "parameters/YParameterModulation.h"

#include "core/YStaticNameTable.h"
#include "core/YVariant.h"
#include "envelope/YEnvelope.h"
#include "io/YDataTreeNode.h"
#include "parameters/YModulator.h"
#include "parameters/YModulatorList.h"
#include "parameters/YStoreAttributes.h"

#include <algorithm>

namespace
{
YString Literal(const char* text) { return YString::FromCString(text); }

const char* const kOperatorNames[] = {"Mul", "Add", "Sub", "Max", "Min"};
const char* const kDomainNames[] = {"Off", "Linear frequency"};
YStaticNameTable<5> s_Operators(kOperatorNames);
YStaticNameTable<2> s_Domains(kDomainNames);

YString Numbered(const char* key, int32_t index)
{
    YString name = Literal(key);
    name.Append(YString::FromInteger(index));
    return name;
}

// A choice stored as its name: written unless it is the first; read without regard to case, a
// name that matches nothing giving the first.
template <class Table>
void Choice(const YStoreContext& context, const YHashedKey& key, int32_t& value, Table& table,
            const char* const* names, int32_t count)
{
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (value > 0 && value < count) YStoreAttributes::WriteText(node, key, Literal(names[value]));
        return;
    }
    YString text;
    if (node.HasAttribute(key)) node.GetCachedAttribute().ToString(text);
    value = text.IsEmpty() ? 0 : std::max(table.Find(text), 0);
}

void BoolKey(const YStoreContext& context, const YHashedKey& key, bool& value, bool fallback, bool write)
{
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (write)
        {
            YVariant v;
            v.SetBool(value);
            node.SetAttribute(key, v);
        }
    }
    else
        value = node.HasAttribute(key) ? node.GetCachedAttribute().AsBool() : fallback;
}
}  // namespace

void YParameterModulation::Store(const YStoreContext& context)
{
    using namespace YStoreAttributes;
    YDataTreeNode& node = *context.m_Node;
    const bool storing = context.IsStoring();

    Bool(context, "Enabled", m_Enabled, true, !m_Enabled);
    Bool(context, "Circular", m_Circular, false, m_Circular);
    Choice(context, Key("Domain"), m_Domain, s_Domains, kDomainNames, 2);
    m_Matrix->m_Depth.StoreAttribute(context, Literal("Depth"), m_Matrix->m_Depth.Value().GetDefault());
    m_Matrix->m_AnalogDrift.StoreAttribute(context, Literal("Analog"), m_Matrix->m_AnalogDrift.Value().GetDefault());
    int32_t rows = m_RowCount;
    Int(context, "Count", rows, 0, rows != 0);
    // Counts outside the block's four rows of four slots are limited to them.
    SetRowCount(rows);

    YModulatorList* list = GetList();
    for (int32_t r = 0; r < m_RowCount; ++r)
    {
        const YString rowName = Numbered("R", r);
        YDataTreeNode* rowNode = storing ? node.GetOrAddSubItem(rowName) : node.FindSubItem(rowName);
        // A missing row node reads as an empty one.
        YDataTreeNode empty;
        const YStoreContext row = context.On(rowNode ? rowNode : &empty);
        int32_t slots = m_SlotCounts[r];
        Int(row, "Count", slots, 0, slots != 0);
        SetSlotCount(r, slots);
        Bool(row, "UpAndDown", m_Matrix->m_UpAndDown[r], false, m_Matrix->m_UpAndDown[r]);
        for (int32_t j = 0; j < m_SlotCounts[r]; ++j)
        {
            YModulationSlot& slot = m_Matrix->Slot(r, j);
            const YHashedKey sourceKey = YHashedKey::FromText(Numbered("src", j));
            if (storing)
            {
                const YModulator* source = list ? list->Get(slot.m_Source) : nullptr;
                WriteText(*row.m_Node, sourceKey, source ? source->GetName() : YString());
            }
            else
            {
                YString name = Literal("Env 1");
                if (row.m_Node->HasAttribute(sourceKey)) row.m_Node->GetCachedAttribute().ToString(name);
                const int32_t found = list ? list->FindByName(name) : -1;
                slot.m_Source = found < 0 ? 0 : found;
            }

            const YString curveName = Numbered("Transformation", j);
            if (storing)
            {
                YLock lock(slot.m_Lock, true, 0);
                if (slot.m_Curve)
                {
                    const YStoreContext curve = row.On(row.m_Node->GetOrAddSubItem(curveName));
                    bool on = slot.m_CurveEnabled;
                    Bool(curve, "Enabled", on, false, on);
                    slot.m_Curve->Store(curve, false);
                }
            }
            else if (YDataTreeNode* curveNode = row.m_Node->FindSubItem(curveName))
            {
                const YStoreContext curve = row.On(curveNode);
                bool on = false;
                Bool(curve, "Enabled", on, false, false);
                slot.CreateCurve();
                YLock lock(slot.m_Lock, true, 1);
                slot.m_CurveEnabled = on;
                slot.m_Curve->Store(curve, false);
            }
            else
            {
                YLock lock(slot.m_Lock, true, 1);
                slot.m_CurveEnabled = false;
                slot.DeleteCurve();
            }

            slot.m_Amount.StoreAttribute(row, Numbered("x", j), 1.0);
            Choice(row, YHashedKey::FromText(Numbered("op", j)), slot.m_Operator, s_Operators, kOperatorNames, 5);
            BoolKey(row, YHashedKey::FromText(Numbered("invert", j)), slot.m_Invert, false, slot.m_Invert);
        }
        if (!storing)
            for (int32_t j = m_SlotCounts[r]; j < YModulationMatrix::kSlots; ++j) m_Matrix->Slot(r, j).Reset();
    }

    Bool(context, "TransformationEnabled", m_TransformationEnabled, false, m_TransformationEnabled);
    if (m_TransformationEnabled)
    {
        YDataTreeNode* curveNode = storing ? node.GetOrAddSubItem(Literal("Transformation")) : node.FindSubItem(Literal("Transformation"));
        // A missing curve node loads as an empty one: the identity line below.
        YDataTreeNode empty;
        m_OutputCurve->Store(context.On(curveNode ? curveNode : &empty), false);
        if (m_OutputCurve->GetPointCount() == 0)
        {
            YLock lock(m_Lock, true, 1);
            m_OutputCurve->ResetToLine(0.0, 1.0);
        }
    }
    else if (!storing)
    {
        YLock lock(m_Lock, true, 1);
        m_OutputCurve->ResetToLine(0.0, 1.0);
    }

    if (storing) return;
    for (int32_t r = m_RowCount; r < YModulationMatrix::kRows; ++r)
    {
        m_SlotCounts[r] = 0;
        for (int32_t j = 0; j < YModulationMatrix::kSlots; ++j) m_Matrix->Slot(r, j).Reset();
    }
}
