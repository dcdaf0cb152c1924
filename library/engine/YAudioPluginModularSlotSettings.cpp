// The stored form of one processor slot, the bank switch and the slot's rename reaction.
#include "engine/YAudioPluginModular.h"

#include "core/YStaticNameTable.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YMultiParameter.h"
#include "parameters/YStoreAttributes.h"

#include <algorithm>
#include <climits>
#include <vector>

const char* const YAudioPluginModular::kVelocityRuleNames[kVelocityRuleCount] = {"Note-on velocity", "Constant",
                                                                                  "Length"};

namespace
{
using namespace YStoreAttributes;

YHashedKey NumberedKey(const char* word, int32_t number)
{
    YString key = YString::FromCString(word);
    key.Append(YString::FromInteger(number));
    return YHashedKey::FromText(key);
}

void IntKey(const YStoreContext& context, const YHashedKey& key, int32_t& value, int32_t fallback)
{
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (value == fallback) return;
        YVariant v;
        v.SetInt(value);
        node.SetAttribute(key, v);
    }
    else
        value = node.HasAttribute(key) ? node.GetCachedAttribute().AsInt() : fallback;
}

void BoolKey(const YStoreContext& context, const YHashedKey& key, uint8_t& value, bool fallback)
{
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if ((value != 0) == fallback) return;
        YVariant v;
        v.SetBool(value != 0);
        node.SetAttribute(key, v);
    }
    else
        value = (node.HasAttribute(key) ? node.GetCachedAttribute().AsBool() : fallback) ? 1 : 0;
}

void Bool8(const YStoreContext& context, const char* key, uint8_t& value, bool fallback)
{
    BoolKey(context, Key(key), value, fallback);
}

void Int64Key(const YStoreContext& context, const char* key, uint64_t& value, uint64_t fallback)
{
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (value == fallback) return;
        YVariant v;
        v.SetInt64(int64_t(value));
        node.SetAttribute(Key(key), v);
    }
    else
        value = node.HasAttribute(Key(key)) ? uint64_t(node.GetCachedAttribute().AsInt64()) : fallback;
}

void IntKey(const YStoreContext& context, const char* key, int32_t& value, int32_t fallback)
{
    IntKey(context, Key(key), value, fallback);
}

// The comma-separated numbers of a bank update list: an empty item counts as 0; an item is an
// optional minus sign and decimal digits (what follows them is ignored).
std::vector<int32_t> ParseNumberList(const YString& text)
{
    std::vector<int32_t> numbers;
    int32_t i = 0;
    const int32_t n = text.GetLength();
    while (true)
    {
        bool negative = false;
        if (i < n && text[i] == u'-')
        {
            negative = true;
            ++i;
        }
        int64_t v = 0;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) v = std::min<int64_t>(v * 10 + (text[i] - u'0'), INT32_MAX);
        numbers.push_back(int32_t(negative ? -v : v));
        while (i < n && text[i] != u',') ++i;
        if (i >= n) break;
        ++i;
    }
    return numbers;
}
}  // namespace

void YAudioPluginModular::Processor::Store(const YStoreContext& context)
{
    YDataTreeNode& node = *context.m_Node;
    const bool storing = context.IsStoring();
    Routing& r = m_Routing;

    // 1. Names and switches.
    YString name = GetName();
    if (storing)
        WriteText(node, "Name", name);
    else if (node.HasAttribute(Key("Name")))
        node.GetCachedAttribute().ToString(name);
    SetId(name);
    YString fullName = GetFullName();
    if (storing)
        WriteText(node, "FullName", fullName);
    else if (node.HasAttribute(Key("FullName")))
    {
        node.GetCachedAttribute().ToString(fullName);
        SetFullName(fullName);
    }
    GetEnabled().StoreAttribute(context, YString("Enabled"), GetEnabled().GetDefault());
    Bool8(context, "Mute", r.Mute, false);
    Bool8(context, "DWB", r.DWB, false);

    // 2, 3. Banks and their update settings.
    int32_t bankCount = m_BankCount;
    IntKey(context, "BankCount", bankCount, 1);
    if (!storing) m_BankCount = bankCount < 2 ? 1 : std::min(bankCount, kMaxBankCount);
    IntKey(context, "CurrentBank", m_CurrentBank, 0);
    Text(context, "BankUpdateMP", m_BankUpdateMP, !m_BankUpdateMP.IsEmpty());
    IntKey(context, "BankUpdateLevel", m_BankUpdateLevel, 0);
    if (!storing && node.HasAttribute(Key("BankUpdateRoot")))
        m_BankUpdateLevel = node.GetCachedAttribute().AsBool() ? INT32_MAX : 0;

    // 4, 5. The bank list and the Bank parameter follow the count.
    EnsureBanks(true);
    m_Bank.StoreAttribute(context, YString("Bank"), 0);

    // 6. Bank nodes.
    for (int32_t i = 0; i < m_BankCount; ++i)
    {
        YString bankName = YString("Bank");
        bankName.Append(YString::FromInteger(i));
        if (storing)
        {
            YDataTreeNode* copy = node.AddSubItem(bankName);
            copy->Assign(*m_Banks[size_t(i)]);
            copy->m_Name = bankName;
        }
        else
            m_Banks[size_t(i)]->Assign(*node.GetOrAddSubItem(bankName));
    }

    // 7, 8. Inputs and outputs; the per-input lists hold one entry per bus of the owner.
    const int32_t buses = m_ModularOwner->GetBusCount();
    if (m_TypeInputCount < 0)
    {
        IntKey(context, "InputCount", r.InputCount, 2);
        // A stored count only sizes lists: one beyond any bus count means nothing.
        if (!storing) r.InputCount = std::clamp(r.InputCount, 0, kMaxBusCount);
    }
    Int64Key(context, "MaskIn", r.MaskIn, 1);
    Int64Key(context, "MaskInSteal", r.MaskInSteal, 0);
    for (int32_t i = 0; i < r.InputCount && i < buses && size_t(i) < r.InputIndex.size(); ++i)
    {
        IntKey(context, NumberedKey("InputIndex", i), r.InputIndex[size_t(i)], -1);
        BoolKey(context, NumberedKey("InputSteal", i), r.InputSteal[size_t(i)], false);
    }
    if (m_TypeOutputCount < 0)
    {
        IntKey(context, "OutputCount", r.OutputCount, 2);
        if (!storing) r.OutputCount = std::clamp(r.OutputCount, 0, kMaxBusCount);
    }
    Int64Key(context, "MaskOut", r.MaskOut, 1);
    for (int32_t k = 0; k < r.OutputCount && k < buses && size_t(k) < r.OutputIndex.size(); ++k)
        IntKey(context, NumberedKey("OutputIndex", k), r.OutputIndex[size_t(k)], 0);

    // 9. Feedback, MIDI input and notes.
    IntKey(context, "FeedbackChannel", r.FeedbackChannel, -1);
    Double(context, "FeedbackGain", r.FeedbackGain, 1.0);
    Bool8(context, "EnableMIDIInput", r.EnableMIDIInput, false);
    IntKey(context, "MIDIChannel", r.MIDIChannel, 0);
    IntKey(context, "NoteMin", r.NoteMin, 0);
    IntKey(context, "NoteMax", r.NoteMax, 127);
    IntKey(context, "SynchronizePhaseIndex", r.SynchronizePhaseIndex, -1);
    Text(context, "Notes", r.Notes, !r.Notes.IsEmpty());

    // 10. Note transforms.
    Bool8(context, "TNoteOn", r.TNoteOn, true);
    Bool8(context, "TNoteOff", r.TNoteOff, false);
    Bool8(context, "TSustainOn", r.TSustainOn, false);
    Bool8(context, "TSustainOff", r.TSustainOff, false);
    Bool8(context, "TCCOn", r.TCCOn, false);
    Bool8(context, "TCCOff", r.TCCOff, false);
    IntKey(context, "TCC", r.TCC, 66);
    Double(context, "TProbability", r.TProbability, 1.0);
    Double(context, "TVOIncPerSec", r.TVOIncPerSec, -0.1);
    Bool8(context, "TVOOverride", r.TVOOverride, false);
    if (storing)
    {
        if (r.TVOBy > 0 && r.TVOBy < kVelocityRuleCount) WriteText(node, "TVOBy", YString::FromCString(kVelocityRuleNames[r.TVOBy]));
    }
    else
    {
        static YStaticNameTable<kVelocityRuleCount> s_Rules(kVelocityRuleNames);
        const YString text = node.GetAttributeString(Key("TVOBy"), YString());
        const int32_t rule = text.IsEmpty() ? 0 : s_Rules.Find(text);
        r.TVOBy = rule < 1 ? 0 : rule;
    }

    // 11. "Renamed" and the hosted module's own settings.
    Effect::Store(context);

    // 12. The older form of the module's bypass.
    if (!storing && GetPlugin() && node.HasAttribute(Key("Bypass")))
    {
        const bool on = node.GetCachedAttribute().AsBool();
        YParameterSwitch& bypass = GetPlugin()->GetBypassParameter();
        if (bypass.Get() != on) bypass.Set(on);
    }
}

void YAudioPluginModular::Processor::SwitchBank()
{
    EnsureBanks(false);
    if (YAudioPlugin* hosted = GetPlugin())
        hosted->StoreNested(YStoreContext{0, m_Banks[size_t(m_CurrentBank)].get()});
    if (!m_BankUpdateMP.IsEmpty()) ReapplyBankMultiParameters();
}

void YAudioPluginModular::Processor::ReapplyBankMultiParameters()
{
    YAudioPlugin* target = m_ModularOwner;
    for (int32_t level = 0; level < m_BankUpdateLevel && target->GetOuter(); ++level) target = target->GetOuter();
    // The instance classes that hold multiparameters offer them through the link interface.
    auto* host = dynamic_cast<YParameterLinkHost*>(target);
    if (!host) return;
    for (int32_t k : ParseNumberList(m_BankUpdateMP))
    {
        if (k < 1 || k > host->GetMultiParameterCount()) continue;
        YMultiParameter* multiParameter = host->GetMultiParameter(k - 1);
        if (multiParameter && !multiParameter->m_ControlsMPs) multiParameter->Apply(true, true);
    }
}

void YAudioPluginModular::Processor::OnRenamed(const YEventArgs& args)
{
    Effect::OnRenamed(args);
    if (GetOwner()) GetOwner()->SetupGUI();
}
