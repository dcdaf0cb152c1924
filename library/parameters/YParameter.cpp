#include "parameters/YParameter.h"

#include "core/YLockWait.h"
#include "core/YValueText.h"
#include "parameters/YParameterModulation.h"
#include "parameters/YValue.h"
#include "simd/YSimdMixKernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
bool IsTilde(const YString& text) { return text.GetLength() == 1 && text[0] == u'~'; }

std::atomic<YEventQueue*> s_GUIQueue{nullptr};

bool IsBlankOrDigit(char16_t c) { return c <= 32 || (c >= u'0' && c <= u'9'); }
}  // namespace

void YParameterGUI::SetUpdateQueue(YEventQueue* queue) { s_GUIQueue.store(queue, std::memory_order_release); }

YEventQueue* YParameterGUI::GetUpdateQueue() { return s_GUIQueue.load(std::memory_order_acquire); }

// ---- YParameterBase -------------------------------------------------------------------------

YString YParameterBase::GetName(bool) const { return YString(); }

// ---- YParameter -----------------------------------------------------------------------------

YParameter::~YParameter()
{
    for (int32_t s = 0; s < kCallbackSlots; ++s) ClearCallback(s);
}

YString YParameter::GetName(bool shortForm) const
{
    if (shortForm && HasOption(kOptionHasShortName)) return YString(m_ShortName);
    return YString(m_DisplayName);
}

void YParameter::SetShortName(const YString& name)
{
    m_ShortName = YString4(name);
    SetOption(kOptionHasShortName, !name.IsEmpty());
}

void YParameter::UpdateControl()
{
    if (!m_Control) return;
    m_Control->Enable(HasOption(kOptionEnabled));
    m_Control->SetVisible((m_DisplayFlags & kDisplayVisible) != 0);
}

void YParameter::Register(YParameterOwner* owner, const YString& id, const YString& displayName,
                          const YString& helpText)
{
    if (IsTilde(displayName))
    {
        m_Id = YString4(id);
        SetOption(kOptionStored, false);
    }
    else if (IsTilde(id))
    {
        m_DisplayName = YString4(displayName);
        m_Id = YString4();
        SetOption(kOptionStored, false);
    }
    else if (!id.IsEmpty())
    {
        m_Id = YString4(id);
        m_DisplayName = YString4(displayName.IsEmpty() ? id : displayName);
    }
    m_HelpText = YString4(helpText);
    if (owner)
    {
        m_Owner = owner;
        owner->AddParameter(*this);
    }
}

bool YParameter::NotifyChanged()
{
    if (HasOption(kOptionMarksOwner) && m_Owner) m_Owner->SetPendingUpdate();
    YEventValue args;
    args.m_Sender = this;
    return m_ValueChangedEvent.ExecuteImmediately(args);
}

bool YParameter::PostGUIUpdate(double)
{
    // Without an editor's queue there is nothing to post. On the audio thread the event lock is
    // only tried: a missed update is made up by the control, which reads the current value.
    YEventQueue* queue = YParameterGUI::GetUpdateQueue();
    if (!queue) return true;
    YEventLockScope lock;
    if (!lock.IsHeld()) return true;
    // At most one update per parameter is pending: later changes before the GUI thread runs it
    // add nothing, since the control reads the current value then.
    if (m_GUIUpdateEvent.GetHandlerCount() > 0 && m_GUIUpdateEvent.GetPendingCount() == 0)
    {
        YEventValue args;
        args.m_Sender = this;
        m_GUIUpdateEvent.ExecuteDelayed(queue, args);
    }
    return true;
}

void YParameter::SetChanged(bool edited, bool force, bool postGUIUpdate)
{
    if (force || !HasOption(kOptionInHostTable) || HasOption(kOptionAppliedAtOnce))
        SetTargetNormalized(GetNormalized());
    else
    {
        YEventValue args;
        args.m_Sender = this;
        m_DirectChangeEvent.ExecuteImmediately(args);
    }
    if (edited)
    {
        YEventValue args;
        args.m_Sender = this;
        m_EditedEvent.ExecuteImmediately(args);
    }
    if (postGUIUpdate) PostGUIUpdate();
}

YString YParameter::GetReferenceText(bool storeFormat, bool generic) const
{
    YString key = storeFormat ? YString("#") : YString("parameter");
    const int32_t prefix = key.GetLength();
    key.Append(m_Id);
    if (!generic || (m_DisplayFlags & kDisplayGenericKeys) == 0) return key;

    // Only the id's part of the key is trimmed: the prefix stays.
    YString id(m_Id);
    const char16_t last = id.GetLength() >= 1 ? id[id.GetLength() - 1] : 0;
    const char16_t secondLast = id.GetLength() >= 2 ? id[id.GetLength() - 2] : 0;
    int32_t begin = 0, end = id.GetLength();
    while (begin < end && IsBlankOrDigit(id[begin])) ++begin;
    while (end > begin && IsBlankOrDigit(id[end - 1])) --end;
    YString result = key.Left(prefix);
    result.Append(id.Mid(begin, end - begin));
    if (HasOption(kOptionKeepSecondLast) && secondLast) result.Append(secondLast);
    if (HasOption(kOptionKeepLast) && last) result.Append(last);
    return result;
}

void YParameter::AddToAutomationList(YParameterAutomationList& list, const YString& group)
{
    list.AddAutomationParameter(*this, group);
    if (YParameterModulation* block = GetModulationBlock()) block->AddToAutomationList(list, group);
}

bool YParameter::MayStore(const YStoreContext& context) const
{
    if (!HasOption(kOptionStored)) return false;
    if (!HasOption(kOptionStoredInPresets) && context.IsPresetTree()) return false;
    return true;
}

void YParameter::SetCallback(int32_t slot, int32_t index, std::unique_ptr<YParameterCallback> callback)
{
    ClearCallback(slot);
    m_Callbacks[slot] = {index, 2, callback.release()};
}

void YParameter::SetCallback(int32_t slot, int32_t index, YParameterCallback* borrowed)
{
    ClearCallback(slot);
    m_Callbacks[slot] = {index, 0, borrowed};
}

void YParameter::ClearCallback(int32_t slot)
{
    CallbackSlot& s = m_Callbacks[slot];
    if (s.m_Index != -1 && s.m_Kind == 2) delete s.m_Pointer;
    s = CallbackSlot();
}

// ---- YParameterWithValue --------------------------------------------------------------------

void YParameterModulationDeleter::operator()(YParameterModulation* block) const { delete block; }

YParameterWithValue::~YParameterWithValue() = default;

bool YParameterWithValue::GetGainRamp(int32_t, double* start, double* step, double)
{
    *start = 0.0;
    *step = 0.0;
    return false;
}

void YParameterWithValue::EnableModulation(YModulationHost* host)
{
    if (m_Modulation) return;
    SetOption(kOptionModulatable, true);
    m_Modulation.reset(new YParameterModulation(host, *this, m_Owner));
}

void YParameterWithValue::RenderBlock(YModulationVoice* voice, int32_t n, float* out) const
{
    if (n <= 0) return;
    const YValue& value = GetValue();
    const double min = GetRangeMin(), max = GetRangeMax();
    const double range = max - min;
    auto normalize = [&](double v) {
        const double f = range != 0.0 ? std::clamp((v - min) / range, 0.0, 1.0) : 0.0;
        return value.InverseCurve(f);
    };
    const double a = normalize(m_RampStart), b = normalize(m_RampEnd);
    const double step = (b - a) / double(n);
    const bool ramp = std::fabs(step) >= 1e-10;
    if (m_ModulationPresent && m_Modulation)
    {
        if (m_RampEnabled && ramp)
            YSimdKernelTable::VecFillRamp(out, n, a, step);
        else
            std::fill(out, out + n, float(a));
        m_Modulation->ApplyBlock(voice, out, n);
    }
    else if (ramp)
        YSimdKernelTable::VecFillRamp(out, n, a, step);
    else
        std::fill(out, out + n, float(a));
    value.CurveArrayFloat(out, n);
    YSimdKernelTable::VecMultiplyAdd(out, out, n, float(range), float(min));
}

YString FormatLogFrequency(double x) { return FormatFrequency(std::exp(x * 2.302585092994046)); }
