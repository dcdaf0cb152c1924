#include "parameters/YParameterMenu.h"

#include "core/YRandom48.h"
#include "core/YRounding.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <algorithm>

// ---- YParameterMenu -------------------------------------------------------------------------

bool YParameterMenu::SetNormalized(double x)
{
    const int32_t i = m_Value.IndexOf(x);
    if (i == m_Value.Get()) return false;
    m_Value.Set(i);
    m_Value.Clamp();
    PostGUIUpdate(x);
    return true;
}

void YParameterMenu::Store(const YStoreContext& context, bool generic)
{
    if (!MayStore(context)) return;
    YDataTreeNode& node = *context.m_Node;
    const bool storeText = (m_Value.m_Options & YValueMenu::kOptionStoreText) != 0;
    if (context.IsStoring())
    {
        m_Value.Clamp();
        if (!generic && m_Value.Get() == m_Value.GetDefault()) return;
        const YHashedKey key = YHashedKey::FromText(GetReferenceText(true, generic));
        YVariant value;
        if (storeText)
            value.SetText(m_Value.GetItemText(m_Value.Get()));
        else
            value.SetInt(m_Value.Get());
        node.SetAttribute(key, value);
        return;
    }
    const YString keyText = GetReferenceText(context.IsCurrentFormat(), generic);
    const YHashedKey key = YHashedKey::FromText(keyText);
    auto readText = [&](const YHashedKey& k) {
        YString text;
        node.GetAttribute(k).ToString(text);
        return m_Value.FindItem(text);
    };
    auto readIndex = [&] {
        const int32_t i = node.HasAttribute(key) ? node.GetAttribute(key).AsInt() : m_Value.GetDefault();
        return i < 1 ? 0 : std::min(i, m_Value.GetCount() - 1);
    };
    int32_t index;
    if (storeText && context.IsCurrentFormat())
        index = node.HasAttribute(key) ? readText(key) : m_Value.GetDefault();
    else if (storeText)
    {
        YString enumKey(keyText);
        enumKey.Append(YString("Enum"));
        const YHashedKey hashedEnum = YHashedKey::FromText(enumKey);
        index = node.HasAttribute(hashedEnum) ? readText(hashedEnum) : readIndex();
    }
    else
        index = readIndex();
    m_Value.Set(index);
    m_Value.Clamp();
}

void YParameterMenu::Register(YParameterOwner* owner, const YString& id, const YString& displayName,
                              const YString& helpText, int32_t index)
{
    YParameter::Register(owner, id, displayName, helpText);
    SetOption(kOptionAppliedAtOnce, true);
    if (m_Value.Get() != index) *m_Value.m_Index = index;
    m_Value.m_Changed = 1;
    m_Value.Clamp();
    m_Value.SetDefault(index);
    m_MenuOptions = uint8_t((m_MenuOptions & 0xE0) | 0x15);
    m_Reserved32 = 0;
}

void YParameterMenu::StoreAttribute(const YStoreContext& context, const YString& key)
{
    YDataTreeNode& node = *context.m_Node;
    const YHashedKey hashed = YHashedKey::FromText(key);
    const bool text = StoresText();
    if (context.IsStoring())
    {
        if (m_Value.Get() == m_Value.GetDefault()) return;
        YVariant value;
        if (text)
            value.SetText(m_Value.GetItemText(m_Value.Get()));
        else
            value.SetInt(m_Value.Get());
        node.SetAttribute(hashed, value);
        return;
    }
    int32_t index = m_Value.GetDefault();
    if (node.HasAttribute(hashed))
    {
        const YVariant& stored = node.GetCachedAttribute();
        if (text)
        {
            YString name;
            stored.ToString(name);
            index = m_Value.FindItem(name);
        }
        else
            index = stored.AsInt();
    }
    if (!text) index = std::max(0, std::min(m_Value.GetCount() - 1, index));
    m_Value.m_Changed = 1;
    if (index != m_Value.Get()) *m_Value.m_Index = index;
    m_Value.Clamp();
}

// ---- YParameterInt --------------------------------------------------------------------------

YParameterInt::YParameterInt() : m_Value(std::make_unique<YValueInt>()) { m_Value->m_EditorFlag = 1; }

YParameterInt::YParameterInt(std::unique_ptr<YValueInt> value) : m_Value(std::move(value)) {}

YParameterInt::~YParameterInt() = default;

double YParameterInt::NormalizedOf(int32_t v) const
{
    const int32_t min = m_Value->m_Min, max = m_Value->m_Max;
    if (max == min) return 0.0;
    return std::clamp((double(v) - min) / (double(max) - min), 0.0, 1.0);
}

int32_t YParameterInt::ValueOf(double x) const
{
    const double min = m_Value->m_Min, max = std::max(m_Value->m_Min, m_Value->m_Max);
    return YRoundToInt32(std::clamp(min + (max - min) * x, min, max));
}

bool YParameterInt::SetNormalized(double x)
{
    const int32_t v = ValueOf(x);
    if (v == m_Value->Get()) return false;
    m_Value->Set(v);
    PostGUIUpdate(x);
    return true;
}

void YParameterInt::Randomize()
{
    if ((m_Value->m_Options & YValueInt::kOptionRandomizable) == 0) return;
    m_Value->Set(int32_t(YRandom48::NextInRange(uint32_t(m_Value->m_Min), uint32_t(m_Value->m_Max))));
}

void YParameterInt::Store(const YStoreContext& context, bool generic)
{
    if (!MayStore(context)) return;
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (!generic && m_Value->Get() == m_Value->m_Default) return;
        YVariant value;
        value.SetInt(m_Value->Get());
        node.SetAttribute(YHashedKey::FromText(GetReferenceText(true, generic)), value);
        return;
    }
    const YHashedKey key = YHashedKey::FromText(GetReferenceText(context.IsCurrentFormat(), generic));
    const int32_t v = node.HasAttribute(key) ? node.GetAttribute(key).AsInt() : m_Value->m_Default;
    *m_Value->m_Value = std::clamp(v, m_Value->m_Min, std::max(m_Value->m_Min, m_Value->m_Max));
    m_Value->m_Changed = 1;
}

void YParameterInt::Register(YParameterOwner* owner, const YString& id, const YString& displayName,
                             const YString& helpText, int32_t value)
{
    YParameter::Register(owner, id, displayName, helpText);
    m_Value->Set(value);
    m_Value->m_Default = value;
}

void YParameterInt::StoreAttribute(const YStoreContext& context, const YString& key, int32_t defaultValue)
{
    const YHashedKey hashed = YHashedKey::FromText(key);
    if (context.IsStoring())
    {
        if (m_Value->Get() == defaultValue) return;
        YVariant value;
        value.SetInt(m_Value->Get());
        context.m_Node->SetAttribute(hashed, value);
        return;
    }
    *m_Value->m_Value =
        context.m_Node->HasAttribute(hashed) ? context.m_Node->GetAttribute(hashed).AsInt() : defaultValue;
}
