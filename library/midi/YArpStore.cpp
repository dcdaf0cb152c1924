// The arpeggiator's stored settings: its parameters, the switches that are not parameters, and
// the matrices of every bank. Keys at their defaults are left out.
#include "core/YString.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "midi/YArp.h"
#include "parameters/YStoreAttributes.h"

#include <algorithm>

namespace
{
YString BankItemName(int32_t number)
{
    YString name("Bank");
    name.Append(YString::FromInteger(number));
    return name;
}
}  // namespace

void YArp::Store(const YStoreContext& context, bool includeEnabled)
{
    using namespace YStoreAttributes;
    YDataTreeNode& node = *context.m_Node;
    const bool storing = context.IsStoring();
    // 1.
    if (includeEnabled)
    {
        m_Enabled.StoreAttribute(context, YString("Enabled"), false);
        m_PreviousEnabled = m_Enabled.Get();
    }
    // 2. The stored defaults are the format's own: Rate's is item 4, whatever the parameter says.
    m_Steps.StoreAttribute(context, YString("Steps"), 8);
    int32_t rate = m_Rate.Value().Get();
    Int(context, "Rate", rate, kStoredDefaultRate, rate != kStoredDefaultRate);
    if (!storing) m_Rate.Value().Set(std::clamp(rate, 0, kRateCount - 1));
    m_Octaves.StoreAttribute(context, YString("Octaves"), 1);
    m_NoteLength.StoreAttribute(context, YString("NoteLength"), 1.0);
    Bool(context, "NoteLength8", m_NoteLength8, false, m_NoteLength8);
    m_Shuffle.StoreAttribute(context, YString("Shuffle"), 0.0);
    m_SequenceLength.StoreAttribute(context, YString("SequenceLength"), 32);
    m_Channel.StoreAttribute(context, YString("Channel"), 0);
    m_Bank.StoreAttribute(context, YString("Bank"), 1);
    m_Tempo.StoreAttribute(context, YString("Tempo"), 10.0);
    m_Hold.StoreAttribute(context, YString("Hold"), false);
    Bool(context, "Monophonic", m_Monophonic, false, m_Monophonic);
    Bool(context, "IgnoreVelocity", m_IgnoreVelocity, true, !m_IgnoreVelocity);
    Bool(context, "AutoReset", m_AutoReset, true, !m_AutoReset);
    if (!storing)
    {
        // A stored number outside a range would index past the matrices or the banks.
        m_Steps.Clamp();
        m_Octaves.Clamp();
        m_SequenceLength.Clamp();
        m_Channel.Clamp();
        m_Bank.Clamp();
    }
    // 3. Bank 1, in place.
    YArpBank::Store(EnsureBank(1), context);
    // 4, 5. The other banks as sub-items.
    if (storing)
    {
        for (int32_t b = 2; b <= kBankCount; ++b)
            if (YArpBank* bank = GetBank(b)) YArpBank::Store(*bank, context.On(node.GetOrAddSubItem(BankItemName(b))));
        return;
    }
    for (int32_t b = 2; b <= kBankCount; ++b) DeleteBank(b);
    for (int32_t b = 2; b <= kBankCount; ++b)
        if (YDataTreeNode* item = node.FindSubItem(BankItemName(b))) YArpBank::Store(EnsureBank(b), context.On(item));
    // A selected bank that was not stored appears at the next block (marking it present there
    // allocates nothing), so that storing again gives the same tree.
}
