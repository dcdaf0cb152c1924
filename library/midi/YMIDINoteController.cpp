#include "midi/YMIDINoteController.h"

#include "core/YKeywordTableT.h"
#include "dsp/YMIDIProcessorBase.h"
#include "io/YStoreContext.h"
#include "midi/YMIDIControllerParameters.h"
#include "midi/YMIDILearn.h"
#include "parameters/YStoreAttributes.h"

#include <cmath>

namespace
{
const char* const kModeNames[YMIDINoteController::kModeCount] = {
    "Key",    "Key (in octave)",      "Linear",   "Logarithmic",   "On/Off",         "On/Off (all octaves)",
    "Switch", "Switch (all octaves)", "Velocity", "Velocity (on)", "Velocity (off)",
};

YKeywordTableT<YMIDINoteController::kModeCount>& ModeTable()
{
    static YKeywordTableT<YMIDINoteController::kModeCount> table(kModeNames);
    return table;
}

using YMIDIControllerParameters::ParameterId;

using YMIDIControllerParameters::Clamp01;

// A zero-width range: 0/0 and a positive number over zero count as the top, a negative one as
// the bottom.
double Quotient(double a, double b)
{
    if (b == 0.0) return a < 0.0 ? 0.0 : 1.0;
    return a / b;
}

double NoteFrequency(double note) { return 440.0 * std::pow(2.0, note / 12.0 - 5.75); }

// log10(20): 20 Hz is the bottom of the full-range logarithmic mapping, 20 kHz its top.
constexpr double kLogOf20Over3 = 0.4336766652213271;

using YMIDIControllerParameters::SetValueAndTarget;
}  // namespace

const char* YMIDINoteController::GetModeName(int32_t mode)
{
    return mode >= 0 && mode < kModeCount ? kModeNames[mode] : kModeNames[kKey];
}

int32_t YMIDINoteController::FindMode(const YString& name)
{
    const int32_t mode = ModeTable().Find(name);
    return mode < 0 ? kKey : mode;
}

YMIDINoteController::YMIDINoteController(YMIDILearn& owner, int32_t position)
    : m_Owner(owner),
      m_Position(position),
      m_Shift(std::make_unique<YValueInt>(YValueBindingT<int32_t>{}, -48, 48))
{
    const YString hidden("~");
    const YString noHelp;
    m_Enabled.Register(nullptr, ParameterId(position, "Enabled"), hidden, noHelp, false, 0, false);
    m_Value.Register(nullptr, ParameterId(position, "Value"), hidden, noHelp);
    m_MaxValue.Register(nullptr, ParameterId(position, "MaxValue"), hidden, noHelp);
    m_Shift.Register(nullptr, ParameterId(position, "Shift"), hidden, noHelp, 0);
    m_Value.PointAt(owner.GetHostAddress(), &m_TargetIndex);
    m_MaxValue.PointAt(owner.GetHostAddress(), &m_TargetIndex);
}

void YMIDINoteController::Reset()
{
    m_TargetIndex = -1;
    m_TargetName.Clear();
    m_Enabled.Set(false);
    SetValueAndTarget(m_Value, 0.0);
    SetValueAndTarget(m_MaxValue, 1.0);
    m_Shift.Value().Set(0);
    m_Shift.Clamp();
    m_Mode = kLogarithmic;
    m_Channel = 0;
    m_Note = 48;
    m_NoteMin = 0;
    m_NoteMax = 127;
    m_FollowOutsideRange = false;
}

bool YMIDINoteController::MapNote(int32_t note, double bend, double& result) const
{
    if (!m_FollowOutsideRange && (note < m_NoteMin || note > m_NoteMax)) return false;
    double d;
    switch (m_Mode)
    {
    case kKeyInOctave:
        d = Clamp01((note % 12) / 11.0);
        break;
    case kKey:
        d = Clamp01(Quotient(double(note - m_NoteMin), double(m_NoteMax - m_NoteMin)));
        break;
    case kLinear:
    case kLogarithmic:
    {
        const double f = NoteFrequency(note + GetShift() + bend);
        if (m_NoteMin == 0 && m_NoteMax == 127)
            // The audible range, not clamped: the final limit to 0..1 follows.
            d = m_Mode == kLogarithmic ? std::log10(f) / 3.0 - kLogOf20Over3 : (f - 20.0) / 19980.0;
        else
        {
            const double fl = NoteFrequency(m_NoteMin), fh = NoteFrequency(m_NoteMax);
            d = m_Mode == kLogarithmic
                    ? Quotient(std::log10(f) - std::log10(fl), std::log10(fh) - std::log10(fl))
                    : Quotient(f - fl, fh - fl);
            d = Clamp01(d);
        }
        break;
    }
    default:
        return false;
    }
    const double low = m_Value.Value().Get();
    result = Clamp01(low + (m_MaxValue.Value().Get() - low) * d);
    return true;
}

void YMIDINoteController::Apply(double v)
{
    m_Owner.ApplyNoteValue(m_TargetIndex, v);
}

void YMIDINoteController::ProcessNote(const YMIDINoteEvent& event)
{
    const bool on = event.m_Kind == YMIDINoteEvent::kNoteOn;
    const int32_t note = event.m_Note;
    const double low = m_Value.Value().Get(), high = m_MaxValue.Value().Get();
    const bool sameKey = note == m_Note;
    const bool samePitchClass = note % 12 == m_Note % 12;
    switch (m_Mode)
    {
    case kOnOff:
    case kOnOffAllOctaves:
        if (m_Mode == kOnOff ? sameKey : samePitchClass) Apply(on ? high : low);
        break;
    case kSwitch:
    case kSwitchAllOctaves:
        if (on && (m_Mode == kSwitch ? sameKey : samePitchClass))
        {
            YParameterBase* target = m_Owner.GetParameter(m_TargetIndex);
            Apply(target && target->GetNormalized() >= 0.5 ? low : high);
        }
        break;
    case kKey:
    case kKeyInOctave:
    case kLinear:
    case kLogarithmic:
        if (on)
        {
            double v;
            if (MapNote(note, m_Owner.GetPitchBend(), v)) Apply(v);
            m_Owner.m_LastNote = int8_t(note);
        }
        break;
    case kVelocity:
    case kVelocityOn:
    case kVelocityOff:
        if (note < m_NoteMin || note > m_NoteMax) break;
        if ((m_Mode == kVelocityOn && !on) || (m_Mode == kVelocityOff && on)) break;
        Apply(low + (high - low) * event.m_Velocity);
        break;
    default:
        break;
    }
}

void YMIDINoteController::Store(const YStoreContext& context)
{
    using namespace YStoreAttributes;
    if (!m_Owner.StoreTargetSettings(context, m_Enabled, m_TargetName, m_TargetIndex, m_Value, m_MaxValue))
    {
        if (!context.IsStoring()) Reset();
        return;
    }
    m_Shift.StoreAttribute(context, YString("Shift"), 0);
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
        WriteText(node, "Mode", YString::FromCString(GetModeName(m_Mode)));
    else
    {
        const YHashedKey mode = Key("Mode");
        if (node.HasAttribute(mode))
        {
            YString name;
            node.GetCachedAttribute().ToString(name);
            m_Mode = FindMode(name);
        }
        else
            m_Mode = kLogarithmic;
        // The older form's switch between the two frequency modes.
        const YHashedKey logarithmic = Key("Logarithmic");
        if (node.HasAttribute(logarithmic)) m_Mode = node.GetCachedAttribute().AsBool() ? kLogarithmic : kLinear;
    }
    Int(context, "Channel", m_Channel, 0, m_Channel != 0);
    Int(context, "Note", m_Note, 48, m_Note != 48);
    Int(context, "NoteMin", m_NoteMin, 0, m_NoteMin != 0);
    Int(context, "NoteMax", m_NoteMax, 127, m_NoteMax != 127);
    Bool(context, "FONR", m_FollowOutsideRange, false, m_FollowOutsideRange);
}
