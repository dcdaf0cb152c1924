#include "modules/unison/YUnisonHarmonizer.h"

#include "modules/unison/YUnisonValues.h"

#include "core/YVariant.h"
#include "dsp/YMIDIProcessorBase.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "plugin/YAudioPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
YString HarmonizerText(const char* text) { return YString::FromCString(text); }

YString HarmonizerNumbered(const YString& prefix, int32_t number)
{
    YString text(prefix);
    text.Append(YString::FromInteger(number));
    return text;
}

const char* const kUnisonChannelItems[] = {
    "None", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "All Channels"};
const char* const kUnisonRootItems[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const char* const kUnisonTypeItems[] = {"Chromatic", "Major", "Minor", "Custom"};

constexpr uint8_t kUnisonAllNotes[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr uint8_t kUnisonMajorScale[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
constexpr uint8_t kUnisonMinorScale[12] = {1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0};

// The voicing tables: sets 1 to 8 use the first n entries of A, 9 and 10 of B, 11 and 12 of C.
constexpr int32_t kUnisonVoicingA[8] = {0, 3, -5, 7, -9, -12, 12, 2};
constexpr int32_t kUnisonVoicingB[8] = {0, 7, -5, 2, -10, 12, -12, 5};
constexpr int32_t kUnisonVoicingC[8] = {0, 12, -12, 7, -5, 3, -3, 3};
struct UnisonSetDefaults
{
    int32_t count;
    const int32_t* intervals;
};
constexpr UnisonSetDefaults kUnisonSetDefaults[YUnisonHarmonizer::kSetCount] = {{1, kUnisonVoicingA},
    {2, kUnisonVoicingA}, {3, kUnisonVoicingA}, {4, kUnisonVoicingA}, {5, kUnisonVoicingA}, {6, kUnisonVoicingA},
    {7, kUnisonVoicingA}, {8, kUnisonVoicingA}, {3, kUnisonVoicingB}, {5, kUnisonVoicingB}, {5, kUnisonVoicingC},
    {8, kUnisonVoicingC}};

// MIDI control: notes below these select the custom scale, then the voicing set, then the root.
constexpr int32_t kUnisonScaleNotesEnd = 12;
constexpr int32_t kUnisonVoicingNotesEnd = 24;

constexpr uint32_t kUnisonHarmonizerCaption = 0xFF7F0032u;
constexpr uint8_t kUnisonMenuDisplayStyle = 2;

// The stored forms of the lists: attributes name + index, or the "value" of a sub-item so named.
YString UnisonStoredListText(const YStoreContext& context, const YString& key)
{
    YDataTreeNode& node = *context.m_Node;
    if (YDataTreeNode* item = node.FindSubItem(key))
        return item->GetAttributeString(YHashedKey::FromText(HarmonizerText("value")), YString());
    return node.GetAttributeString(YHashedKey::FromText(key), YString());
}

// An optional '-' and the decimal digits up to the first other character (none: 0).
int32_t UnisonLeadingInteger(const YString& text)
{
    int32_t i = 0;
    const bool negative = text.GetLength() > 0 && text[0] == u'-';
    if (negative) ++i;
    int64_t n = 0;
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        n = std::min<int64_t>(n * 10 + (text[i] - u'0'), int64_t(INT32_MAX));
    return int32_t(negative ? -n : n);
}
}  // namespace

void StoreFlagList(const YStoreContext& context, uint8_t* flags, const YString& name, int32_t first)
{
    for (int32_t i = 0; i < YUnisonHarmonizer::kNoteClassCount; ++i)
    {
        const YString key = HarmonizerNumbered(name, first + i);
        if (context.IsStoring())
        {
            YVariant value;
            value.SetBool(flags[i] != 0);
            context.m_Node->SetAttribute(YHashedKey::FromText(key), value);
            continue;
        }
        const YString text = UnisonStoredListText(context, key);
        flags[i] = (text.IsEmpty() || text[0] == u'0') ? 0 : 1;
    }
}

void StoreIntList(const YStoreContext& context, int32_t* values, const YString& name, int32_t first)
{
    for (int32_t i = 0; i < YUnisonHarmonizer::kEntryCount; ++i)
    {
        const YString key = HarmonizerNumbered(name, first + i);
        if (context.IsStoring())
        {
            YVariant value;
            value.SetInt(values[i]);
            context.m_Node->SetAttribute(YHashedKey::FromText(key), value);
            continue;
        }
        values[i] = UnisonLeadingInteger(UnisonStoredListText(context, key));
    }
}

YUnisonHarmonizer::YUnisonHarmonizer()
{
    m_VoiceCount.SetRange(0, 1);
    m_VoiceCount.Set(0);
}

YUnisonHarmonizer::~YUnisonHarmonizer() { DisconnectAll(); }

void YUnisonHarmonizer::RegisterParameters(YAudioPlugin* owner, const YString& panelName, const YString& helpText,
    int32_t defaultMIDIChannel, int32_t switchVersion, int32_t channelVersion)
{
    m_Owner = owner;
    std::memcpy(m_ActiveScale, kUnisonMajorScale, sizeof m_ActiveScale);
    m_ScaleChanged = 0;
    m_UseOwnTuning = owner && owner->GetEnvironment().m_TuningReference != 0 ? 0 : 1;

    m_VoiceCount.SetRange(1, kEntryCount);
    m_VoiceCount.UpdateSteps();
    m_VoiceCount.SetDefault(1);
    m_VoiceCount.Set(1);
    m_VoiceCount.Clamp();

    YString enableId(panelName);
    enableId.Append(HarmonizerText("Enable"));
    m_Panel.RegisterWithValue(owner, enableId, panelName, helpText, false, false);
    m_Panel.SetPanelOptions(uint8_t(
        m_Panel.GetPanelOptions() | YParameterGroup::kPanelStoreCollapsed | YParameterGroup::kPanelCollapsedByDefault));
    m_Panel.SetCollapsed(1);
    m_Panel.m_Colour = kUnisonHarmonizerCaption;

    auto id = [&](const char* suffix) {
        YString text(panelName);
        text.Append(HarmonizerText(suffix));
        return text;
    };
    auto menu = [&](YParameterMenu& m, const char* const* items, int32_t count, const char* suffix, const char* name,
                    const char* help, int32_t index) {
        m.Value().SetItems(items, count);
        m.Register(owner, id(suffix), HarmonizerText(name), YUnisonHelp(name, help), index);
        m.m_EditorKind = kUnisonMenuDisplayStyle;
    };
    menu(m_MIDIChannel, kUnisonChannelItems, 18, "MIDIChannel", "MIDI Channel",
        "selects the channel used to control the harmonizer features.<value>None</value> disables the MIDI Control.",
        defaultMIDIChannel);
    if (channelVersion >= 0) m_MIDIChannel.SetTag(channelVersion);
    menu(m_Scale, kUnisonRootItems, kNoteClassCount, "Scale", "Scale", "defines the root note of the scale.", 0);
    menu(m_Type, kUnisonTypeItems, 4, "ScaleType", "Type",
        "defines the scale the voices are snapped to; <value>Custom</value> keeps the scale edited over MIDI.", kMajor);
    m_Type.m_GUIUpdateEvent.Connect(this, &YUnisonHarmonizer::OnScaleTypeChanged);
    m_Voicing.Value().SetRange(1, kSetCount);
    m_Voicing.Value().UpdateSteps();
    m_Voicing.Value().SetFormat(YString4(HarmonizerText("Set {0}")));
    m_Voicing.Register(owner, id("Voicing"), HarmonizerText("Voicing"),
        YUnisonHelp("Voicing", "selects the voicing set whose intervals the voices take."), 5);
    m_Voicing.m_EditorKind = kUnisonMenuDisplayStyle;
    m_Voicing.m_GUIUpdateEvent.Connect(this, &YUnisonHarmonizer::OnVoicingChanged);
    m_SelectLower.Register(owner, id("SelectLower"), HarmonizerText("Select lower"),
        YUnisonHelp("Select lower", "prefers the lower neighbour when a target note is not in the scale."), false, 0,
        false);
    m_ToggleVoices.Register(owner, id("ToggleVoices"), HarmonizerText("Toggle voices"),
        YUnisonHelp("Toggle voices",
            "makes each key of the lowest octave toggle its scale note; off, a note "
            "is in the scale while its key is held."),
        true, 0, false);
    for (YParameterSwitch* s : {&m_SelectLower, &m_ToggleVoices})
    {
        s->SetTag(switchVersion);
        s->SetOption(YParameterBase::kOptionAutomatable, false);
    }
    for (YParameter* p :
        {static_cast<YParameter*>(&m_Panel), static_cast<YParameter*>(&m_MIDIChannel),
            static_cast<YParameter*>(&m_Scale), static_cast<YParameter*>(&m_Type), static_cast<YParameter*>(&m_Voicing),
            static_cast<YParameter*>(&m_SelectLower), static_cast<YParameter*>(&m_ToggleVoices)})
        p->SetOption(YParameterBase::kOptionMarksOwner, false);
}

void YUnisonHarmonizer::RegisterVoicingSets(YAudioPlugin* owner, const YString& levelName, int32_t version)
{
    for (int32_t s = 0; s < kSetCount; ++s)
        RegisterVoicingSet(
            m_Sets[s], owner, s, kUnisonSetDefaults[s].count, kUnisonSetDefaults[s].intervals, levelName, version);
}

void YUnisonHarmonizer::RegisterVoicingSet(VoicingSet& set, YAudioPlugin* owner, int32_t index, int32_t count,
    const int32_t* intervals, const YString& levelName, int32_t version)
{
    const YString label = HarmonizerNumbered(HarmonizerText("Voicing "), index + 1);
    const YString prefix = HarmonizerNumbered(HarmonizerText("V"), index + 1);
    const YString entry = levelName.IsEmpty() ? HarmonizerText("Weight") : levelName;
    YString entryWithBlank(entry);
    entryWithBlank.Append(HarmonizerText(" "));
    YString intervalId(prefix);
    intervalId.Append(HarmonizerText("Int"));
    YString levelId(prefix);
    levelId.Append(entry);
    for (int32_t n = 1; n <= kEntryCount; ++n)
    {
        YParameterInt& interval = set.intervals[n - 1];
        interval.Value().SetRange(-kIntervalRange, kIntervalRange);
        interval.Value().UpdateSteps();
        interval.Register(owner, HarmonizerNumbered(intervalId, n),
            JoinWithDash(label, HarmonizerNumbered(HarmonizerText("Interval "), n)), YString(), intervals[n - 1]);
        interval.m_EditorKind = 0;
        YParameterVolume& level = set.levels[n - 1];
        level.Value().SetRange(0.0, 1.0);
        level.Value().SetDefault(1.0);
        level.Value().Set(1.0);
        level.ResetTarget();
        level.Register(owner, HarmonizerNumbered(levelId, n),
            JoinWithDash(label, HarmonizerNumbered(entryWithBlank, n)), YString());
        for (YParameter* p : {static_cast<YParameter*>(&interval), static_cast<YParameter*>(&level)})
        {
            p->SetOption(YParameterBase::kOptionMarksOwner, false);
            p->m_GUIUpdateEvent.Connect(this, &YUnisonHarmonizer::RefreshEntryControls);
            if (version >= 0) p->SetTag(version);
        }
    }
    set.count = count;
}

int32_t YUnisonHarmonizer::GetRoot() const
{
    return std::clamp(m_Scale.Value().Get(), int32_t(0), kNoteClassCount - 1);
}

const YUnisonHarmonizer::VoicingSet& YUnisonHarmonizer::GetSelectedSet() const
{
    return m_Sets[std::clamp(m_Voicing.Value().Get(), int32_t(1), kSetCount) - 1];
}

int32_t YUnisonHarmonizer::SnapToScale(int32_t note, int32_t root, bool selectLower) const
{
    auto inScale = [&](int32_t candidate) {
        const int32_t pitchClass = ((candidate - root) % kNoteClassCount + kNoteClassCount) % kNoteClassCount;
        return m_ActiveScale[pitchClass] != 0;
    };
    if (inScale(note)) return note;
    const int32_t first = selectLower ? -1 : 1;
    for (int32_t distance = 1; distance <= 5; ++distance)
    {
        if (inScale(note + first * distance)) return note + first * distance;
        if (inScale(note - first * distance)) return note - first * distance;
    }
    const int32_t six = note + first * 6;
    return inScale(six) ? six : kNoNote;
}

bool YUnisonHarmonizer::ProcessNote(const YMIDINoteEvent& event)
{
    if (event.m_Kind == YMIDINoteEvent::kPressure) return false;
    const int32_t channel = m_MIDIChannel.Value().Get();
    if (channel == kMIDIChannelNone) return false;
    if (channel != kMIDIChannelAll && int32_t(event.m_Channel) + 1 != channel) return false;
    const bool noteOff = event.m_Kind == YMIDINoteEvent::kNoteOff || !(event.m_Velocity > 0.0);
    const int32_t note = event.m_Note;
    const int32_t k = note % kNoteClassCount;
    if (note < kUnisonScaleNotesEnd)
    {
        if (m_ToggleVoices.Get())
        {
            if (!noteOff) m_ActiveScale[k] = m_ActiveScale[k] ? 0 : 1;
        }
        else
        {
            // The flag holds the velocity byte (at least 1 while held).
            const int32_t velocity = int32_t(std::lround(std::clamp(event.m_Velocity, 0.0, 1.0) * 127.0));
            m_ActiveScale[k] = noteOff ? 0 : uint8_t(std::max(velocity, 1));
        }
        m_ScaleChanged = 1;
        return true;
    }
    if (noteOff) return false;
    if (note < kUnisonVoicingNotesEnd)
    {
        const YValueInt& range = m_Voicing.Value();
        m_Voicing.Value().Set(std::clamp(k + 1, range.m_Min, range.m_Max));
        m_Voicing.SetChanged(false, false, true);
        return true;
    }
    m_Scale.Value().Set(k);
    m_Scale.SetChanged(false, false, true);
    return true;
}

// ---- the editor side -------------------------------------------------------------------------

void YUnisonHarmonizer::SetEntryControl(int32_t entry, YParameterControl* interval, YParameterControl* level)
{
    if (entry < 0 || entry >= kEntryCount) return;
    m_IntervalControls[entry] = interval;
    m_LevelControls[entry] = level;
}

void YUnisonHarmonizer::UpdateEntryControls()
{
    VoicingSet& set = m_Sets[std::clamp(m_Voicing.Value().Get(), int32_t(1), kSetCount) - 1];
    m_VoiceCount.m_Value = &set.count;
    m_VoiceCount.m_Changed = 1;
    for (int32_t j = 0; j < kEntryCount; ++j)
    {
        set.intervals[j].BindControl(m_IntervalControls[j]);
        set.levels[j].BindControl(m_LevelControls[j]);
        const bool used = j < set.count;
        if (m_IntervalControls[j]) m_IntervalControls[j]->Enable(used);
        if (m_LevelControls[j]) m_LevelControls[j]->Enable(used);
    }
    if (m_Owner) m_Owner->RequestEditorRefresh();
}

void YUnisonHarmonizer::ApplyScaleType()
{
    switch (m_Type.Value().Get())
    {
    case kChromatic:
        std::memcpy(m_ActiveScale, kUnisonAllNotes, sizeof m_ActiveScale);
        break;
    case kMajor:
        std::memcpy(m_ActiveScale, kUnisonMajorScale, sizeof m_ActiveScale);
        break;
    case kMinor:
        std::memcpy(m_ActiveScale, kUnisonMinorScale, sizeof m_ActiveScale);
        break;
    default:
        break;  // Custom keeps the scale last edited
    }
    UpdateCustomScaleControl();
}

void YUnisonHarmonizer::UpdateCustomScaleControl()
{
    if (!m_CustomScaleControl) return;
    m_CustomScaleControl->Enable(m_Type.Value().Get() == kCustom);
    if (m_Owner) m_Owner->RequestEditorRefresh();
}

void YUnisonHarmonizer::OnScaleTypeChanged(const YEventValue&) { ApplyScaleType(); }

void YUnisonHarmonizer::OnVoicingChanged(const YEventValue&) { UpdateEntryControls(); }

void YUnisonHarmonizer::RefreshEntryControls(const YEventValue&)
{
    if (m_Owner) m_Owner->RequestEditorRefresh();
}

// ---- stored settings -------------------------------------------------------------------------

void YUnisonHarmonizer::Store(const YStoreContext& context)
{
    if (!context.m_Node) return;
    YDataTreeNode& node = *context.m_Node;
    StoreFlagList(context, m_ActiveScale, HarmonizerText("CustomScale"), 0);
    for (int32_t i = 1; i <= kSetCount; ++i)
    {
        const YHashedKey key = YHashedKey::FromText(HarmonizerNumbered(HarmonizerText("VSCount"), i));
        int32_t& count = m_Sets[i - 1].count;
        if (context.IsStoring())
        {
            if (count == kEntryCount) continue;
            YVariant value;
            value.SetInt(count);
            node.SetAttribute(key, value);
            continue;
        }
        // The frame process divides by the count: a stored count outside 1..8 is clamped.
        const int32_t stored = node.HasAttribute(key) ? node.GetAttribute(key).AsInt() : kEntryCount;
        count = std::clamp(stored, int32_t(1), kEntryCount);
    }
    if (!context.IsStoring() && node.HasSubItem(HarmonizerText("Voice1"))) LoadOlderVoicings(context);
    m_Tuning.Store(context.On(node.GetOrAddSubItem(HarmonizerText("Tuning"))));
}

void YUnisonHarmonizer::LoadOlderVoicings(const YStoreContext& context)
{
    YDataTreeNode& node = *context.m_Node;
    for (int32_t j = 1; j <= kSetCount; ++j)
    {
        YDataTreeNode* item = node.GetOrAddSubItem(HarmonizerNumbered(HarmonizerText("Voice"), j));
        int32_t values[kEntryCount] = {};
        StoreIntList(context.On(item), values, HarmonizerText("V"), 0);
        VoicingSet& set = m_Sets[j - 1];
        for (int32_t k = 0; k < kEntryCount; ++k)
        {
            set.intervals[k].Value().Set(std::clamp(values[k], -kIntervalRange, kIntervalRange));
            set.levels[k].Value().Set(1.0);
            set.levels[k].ResetTarget();
        }
    }
}
