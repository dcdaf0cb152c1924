// The stored forms of a multiparameter: its definition (attributes of its node), its targets
// ("Parameter" sub-items) and one target's bank values.
#include "parameters/YMultiParameter.h"

#include "core/YColor.h"
#include "core/YKeywordTableT.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "parameters/YStoreAttributes.h"
#include "parameters/YStoredLinkList.h"

#include <cmath>
#include <cstring>

namespace
{
const char* const kModeNames[] = {"Normal", "Switch", "Trigger", "Banks", "Meter"};
const char* const kValueModeNames[] = {"Percents",
                                       "Percents (-100% to 100%)",
                                       "By first parameter",
                                       "By bank name",
                                       "By bank names with percents",
                                       "By bank name interpolated",
                                       "By bank name interpolated log",
                                       "By bank number",
                                       "By bank number and name",
                                       "Expression"};
const char* const kEditorModeNames[] = {"Normal",
                                        "Big",
                                        "Button",
                                        "Button (label next to it)",
                                        "Button (label aligned)",
                                        "Slider",
                                        "Slider (label next to it)",
                                        "Slider (label aligned)",
                                        "Check-box",
                                        "Check-boxes",
                                        "Check-boxes horiz",
                                        "Check-boxes horiz below",
                                        "Switcher",
                                        "Switcher (no arrows)",
                                        "Selector",
                                        "Selector (big)",
                                        "Title button",
                                        "Title enable button",
                                        "XY-pad 1",
                                        "XY-pad 2",
                                        "XY-pad 3",
                                        "XY-pad 4",
                                        "Spacer",
                                        "Delimiter",
                                        "Meter up horizontal",
                                        "Meter down horizontal",
                                        "Meter up",
                                        "Meter down",
                                        "Bars start",
                                        "Bars start horizontal",
                                        "Bars end",
                                        "Order",
                                        "Order big"};
const char* const kPanelTypeNames[] = {"Panel 1",   "Panel 2",   "Panel 3",   "Panel no title",   "Control 1",
                                       "Control 2", "Control 3", "Control no title", "Display 1", "Display 2",
                                       "Display 3", "Display no title", "Edit 1", "Edit 2",    "Edit 3",
                                       "Edit no title", "Color",  "Rectangle", "None"};

YKeywordTableT<5> s_Modes(kModeNames);
YKeywordTableT<10> s_ValueModes(kValueModeNames);
YKeywordTableT<33> s_EditorModes(kEditorModeNames);
YKeywordTableT<19> s_PanelTypes(kPanelTypeNames);

using namespace YStoreAttributes;

// An enumeration stored as its keyword; an empty text or one not in the table reads as 0.
template <int N>
void Enumeration(const YStoreContext& context, const char* key, int32_t& value, YKeywordTableT<N>& table, bool write)
{
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (write) WriteText(node, key, YString::FromCString(table.GetKeyword(value)));
        return;
    }
    value = 0;
    if (!node.HasAttribute(Key(key))) return;
    YString text;
    node.GetCachedAttribute().ToString(text);
    const int32_t found = table.Find(text);
    value = found < 0 ? 0 : found;
}

void Colour(const YStoreContext& context, const char* key, uint32_t& value)
{
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (value != 0x808080) WriteText(node, key, YColor::FromARGB(value).ToHexText());
        return;
    }
    if (!node.HasAttribute(Key(key)))
    {
        value = 0x808080;
        return;
    }
    YString text;
    node.GetCachedAttribute().ToString(text);
    value = YColor::FromHexText(text).ToARGB();
}

YString Numbered(const char* prefix, int32_t i)
{
    YString key = YString::FromCString(prefix);
    key.Append(YString::FromInteger(i));
    return key;
}
}  // namespace

// ---- one target ----

void YMultiParameterTarget::Store(const YStoreContext& context, const YMultiParameter& multiParameter)
{
    YParameterLink::Store(context);
    const int32_t mode = multiParameter.m_Mode;
    if (mode != YMultiParameter::kBanks && mode != YMultiParameter::kMeter)
    {
        for (double& v : m_BankValues) v = 0.5;
        m_Interpolate = true;
        return;
    }
    YDataTreeNode& node = *context.m_Node;
    const bool storing = context.IsStoring();
    if (storing)
    {
        if (!m_Interpolate) WriteBool(node, "Interpolate", false);
    }
    else
        m_Interpolate = node.HasAttribute(Key("Interpolate")) ? node.GetCachedAttribute().AsBool() : true;

    // The definition loader keeps the count within the bank values.
    int32_t n = multiParameter.m_BankCount;
    if (n < 1) n = 1;
    if (n > kMaxBanks) n = kMaxBanks;
    bool extended = true;
    Bool(context, "ExtRes", extended, false, true);
    if (storing)
    {
        node.SetValueData(m_BankValues, int64_t(n) * 8, false);
        return;
    }
    if (extended)
        node.GetValueData(m_BankValues, int64_t(n) * 8, false, 0);
    else
    {
        // Older data: 32-bit floats.
        float narrow[kMaxBanks];
        for (int32_t i = 0; i < n; ++i) narrow[i] = float(m_BankValues[i]);
        node.GetValueData(narrow, int64_t(n) * 4, false, 0);
        for (int32_t i = 0; i < n; ++i) m_BankValues[i] = narrow[i];
    }
    for (int32_t i = 0; i < n; ++i) m_BankValues[i] = Clamp01(m_BankValues[i]);
}

// ---- the target list ----

void YMultiParameter::StoreTargets(const YStoreContext& context)
{
    const auto create = [this] { return std::make_unique<YMultiParameterTarget>(m_Owner); };
    const auto store = [this](YMultiParameterTarget& target, const YStoreContext& child) { target.Store(child, *this); };
    if (context.IsStoring())
    {
        YStoredLinkList::StoreList(context, m_Targets, YString("Parameter"), false, create, store);
        return;
    }
    // The new list is built outside the target lock (expressions compile, shapes load) and
    // replaces the old one under it. A failing target keeps the ones loaded before it, as a
    // failing list load does.
    YObjectArrayT<YMultiParameterTarget> loaded;
    try
    {
        YStoredLinkList::StoreList(context, loaded, YString("Parameter"), false, create, store);
    }
    catch (...)
    {
        ReplaceTargets(loaded);
        ConnectTargets();
        throw;
    }
    ReplaceTargets(loaded);
    ConnectTargets();
}

void YMultiParameter::StoreTargetsAndRefresh(const YStoreContext& context)
{
    StoreTargets(context);
    if (!context.IsStoring()) Refresh();
}

// ---- the definition ----

void YMultiParameter::Store(const YStoreContext& context)
{
    YDataTreeNode& node = *context.m_Node;
    const bool storing = context.IsStoring();

    Text(context, "Name", m_Name, !m_Name.IsEmpty());
    m_Name.TrimLeft();
    m_Name.TrimRight();
    m_Enabled.StoreAttribute(context, YString("GUIEnabled"), true);
    Text(context, "Group", m_Group, !m_Group.IsEmpty());
    m_Group.TrimLeft();
    m_Group.TrimRight();
    Text(context, "Info", m_Info, !m_Info.IsEmpty());
    m_Info.TrimLeft();
    m_Info.TrimRight();

    Enumeration(context, "Mode", m_Mode, s_Modes, true);
    if (m_Mode == kTrigger)
    {
        Bool(context, "Randomizer", m_Randomizer, false, m_Randomizer);
        Bool(context, "ActLikeRandomizer", m_ActLikeRandomizer, false, m_ActLikeRandomizer);
    }
    else
        m_Randomizer = m_ActLikeRandomizer = false;
    if (m_Mode == kBanks)
    {
        Bool(context, "XYPad4Banks", m_XYPad4Banks, false, m_XYPad4Banks);
        Double(context, "BankValuePower", m_BankValuePower, 1.0);
        Double(context, "XYRatioPower", m_XYRatioPower, 3.0);
    }
    else
    {
        m_XYPad4Banks = false;
        m_XYRatioPower = 3.0;
        m_BankValuePower = 1.0;
    }

    Enumeration(context, "ValueMode", m_ValueMode, s_ValueModes, true);
    Bool(context, "MinIsOff", m_MinIsOff, false, m_MinIsOff);
    Bool(context, "MaxIsOff", m_MaxIsOff, false, m_MaxIsOff);
    Bool(context, "OriginIsOff", m_OriginIsOff, false, m_OriginIsOff);
    if (m_ValueMode == kValueModeExpression)
    {
        Text(context, "VMExpression", m_VMExpression, !m_VMExpression.IsEmpty());
        Text(context, "VMExpressionToValue", m_VMExpressionToValue, !m_VMExpressionToValue.IsEmpty());
    }
    else
    {
        m_VMExpression.Clear();
        m_VMExpressionToValue.Clear();
    }

    // The own parameters' attribute stores (loading limits the continuous ones to their ranges
    // and sets value and target).
    m_SwitchTime.StoreAttribute(context, YString("SwitchTime"), 0.0);
    m_StepCount.StoreAttribute(context, YString("StepCount"), 1);
    m_Speed.StoreAttribute(context, YString("Speed"), 0.2);
    YValueMultiParameter& value = m_Value.MultiValue();
    Double(context, "DefaultValue", value.m_Default, 0.5);
    Double(context, "Origin", value.m_Origin, 0.0);
    m_Value.StoreAttribute(context, YString("Value"), value.GetDefault());

    // Editor mode: the current key, else the legacy text key, else the legacy booleans.
    if (storing)
        WriteText(node, "GUIEditorMode2", YString::FromCString(kEditorModeNames[m_GUIEditorMode]));
    else if (node.HasAttribute(Key("GUIEditorMode2")))
        Enumeration(context, "GUIEditorMode2", m_GUIEditorMode, s_EditorModes, false);
    else if (node.HasAttribute(Key("GUIEditorMode")))
    {
        YString text;
        node.GetCachedAttribute().ToString(text);
        if (text.IsEmpty())
            m_GUIEditorMode = 0;
        else if (text.GetLength() >= 2 && text[0] == u'X' && text[1] == u'Y')
        {
            const int32_t n = text.GetLength() < 10 ? text.GetLength() : 10;
            m_GUIEditorMode = text.CompareNoCase(0, YString("XY-pad big"), 0, n) == 0 ? 20 : 18;
        }
        else
        {
            const int32_t found = s_EditorModes.Find(text);
            m_GUIEditorMode = found < 0 ? 0 : found;
        }
    }
    else
    {
        bool size = !m_Owner->GetSameRowDefault(), checkBoxes = false;
        Bool(context, "GUISize", size, !m_Owner->GetSameRowDefault(), false);
        Bool(context, "GUICheckBoxes", checkBoxes, false, false);
        m_GUIEditorMode = checkBoxes ? 9 : (size ? 1 : 0);
    }

    Bool(context, "GUISameRow", m_GUISameRow, m_Owner->GetSameRowDefault(), true);
    Bool(context, "GUISeparateCollapse", m_GUISeparateCollapse, false, m_GUISeparateCollapse);
    m_Visible.StoreAttribute(context, YString("GUIVisible"), true);
    Bool(context, "GUICollapsed", m_GUICollapsed, false, m_GUICollapsed);
    Bool(context, "GUIResizable", m_GUIResizable, true, !m_GUIResizable);
    Bool(context, "GUIResizableY", m_GUIResizableY, false, m_GUIResizableY);
    Bool(context, "GUIShowName", m_GUIShowName, true, !m_GUIShowName);
    Bool(context, "GUIAllowSteppedContinous", m_GUIAllowSteppedContinous, false, m_GUIAllowSteppedContinous);
    Bool(context, "GUIFineControl", m_GUIFineControl, false, m_GUIFineControl);
    Bool(context, "GUIAdvanced", m_GUIAdvanced, false, m_GUIAdvanced);
    DeriveSteps();
    Bool(context, "GUIRandomizable", m_GUIRandomizable, true, !m_GUIRandomizable);
    Bool(context, "GUIFuncDisabled", m_GUIFuncDisabled, false, m_GUIFuncDisabled);
    Bool(context, "MachineLearningEnable", m_MachineLearningEnable, true, !m_MachineLearningEnable);
    Bool(context, "Storable", m_Storable, true, !m_Storable);
    Bool(context, "StorableInPresets", m_StorableInPresets, true, !m_StorableInPresets);
    Bool(context, "ControlsMPs", m_ControlsMPs, false, m_ControlsMPs);
    Bool(context, "GenerateDoc", m_GenerateDoc, true, !m_GenerateDoc);

    if (storing)
    {
        if ((m_GUIColor >> 24) == 0) m_GUIColor = 0x808080;
        if ((m_GUIGroupColor >> 24) == 0) m_GUIGroupColor = 0x808080;
    }
    Colour(context, "GUIColor", m_GUIColor);
    Colour(context, "GUIGroupColor", m_GUIGroupColor);

    const int32_t hash = m_Group.FindChar(u'#');
    if (hash >= 1) Int(context, "GUISelectedTab", m_GUISelectedTab, 0, m_GUISelectedTab != 0);
    {
        Enumeration(context, "GUIPanelType", m_GUIPanelType, s_PanelTypes, m_GUIPanelType != 0);
    }

    if (m_Mode == kBanks || m_Mode == kMeter)
    {
        Int(context, "BankCount", m_BankCount, 4, m_BankCount != 4);
        // Stored counts outside the bank values' room are brought inside.
        if (m_BankCount < 1) m_BankCount = 1;
        if (m_BankCount > YMultiParameterTarget::kMaxBanks) m_BankCount = YMultiParameterTarget::kMaxBanks;
        ResizeBanks();
        Bool(context, "CyclicMode", m_CyclicMode, false, m_CyclicMode);
        for (int32_t i = 0; i < m_BankCount; ++i)
        {
            Text(context, YHashedKey::FromText(Numbered("BankName", i)), m_BankNames[i], !m_BankNames[i].IsEmpty());
            Text(context, YHashedKey::FromText(Numbered("BankNameCheck", i)), m_BankCheckNames[i],
                 !m_BankCheckNames[i].IsEmpty());
        }
    }
    else if (!storing)
        ResetBanks();

    Bool(context, "ParameterRangesEnabled", m_ParameterRangesEnabled, true, !m_ParameterRangesEnabled);
    if (!storing && m_ParameterRangesEnabled && !node.HasSubItem(YString("Parameter"))) m_ParameterRangesEnabled = false;
}
