// One note controller: played notes move one parameter of the instance, by the key, by the
// note's frequency (linear or logarithmic, following pitch bend), as an on/off or switch bound to
// one key, or by velocity.
#pragma once

#include "core/YString.h"
#include "parameters/YParameterLink.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"

#include <cstdint>

class YMIDILearn;
struct YMIDINoteEvent;
struct YStoreContext;

class YMIDINoteController
{
public:
    enum Mode : int32_t
    {
        kKey = 0,
        kKeyInOctave = 1,
        kLinear = 2,
        kLogarithmic = 3,
        kOnOff = 4,
        kOnOffAllOctaves = 5,
        kSwitch = 6,
        kSwitchAllOctaves = 7,
        kVelocity = 8,
        kVelocityOn = 9,
        kVelocityOff = 10,
        kModeCount = 11,
    };

    YMIDINoteController(YMIDILearn& owner, int32_t position);
    YMIDINoteController(const YMIDINoteController&) = delete;
    YMIDINoteController& operator=(const YMIDINoteController&) = delete;

    void Reset();
    void Store(const YStoreContext& context);

    // The modes that follow the note's position or pitch (Key to Logarithmic): whether the note
    // is taken and, when it is, the target value for it. bend in semitones (-1..1).
    bool MapNote(int32_t note, double bend, double& result) const;
    // The reaction to one played note (the owner checked Enabled and the channel).
    void ProcessNote(const YMIDINoteEvent& event);
    // The frequency and key modes follow pitch bend while a note is held.
    bool FollowsPitch() const { return m_Mode >= kKey && m_Mode <= kLogarithmic; }

    // The stored mode names.
    static const char* GetModeName(int32_t mode);
    // The mode of a stored name (case and accents ignored); 0 for an unknown or empty name.
    static int32_t FindMode(const YString& name);

    int32_t GetPosition() const { return m_Position; }
    YParameterSwitch& GetEnabledParameter() { return m_Enabled; }
    YParameterTargetValue& GetValueParameter() { return m_Value; }
    YParameterTargetValue& GetMaxValueParameter() { return m_MaxValue; }
    YParameterInt& GetShiftParameter() { return m_Shift; }
    bool IsEnabled() const { return m_Enabled.Get(); }
    int32_t GetShift() const { return m_Shift.Value().Get(); }

    int32_t GetTargetIndex() const { return m_TargetIndex; }
    void SetTargetIndex(int32_t index) { m_TargetIndex = index; }
    const YString& GetTargetName() const { return m_TargetName; }
    void SetTargetName(const YString& name) { m_TargetName = name; }

    int32_t m_Mode = kLogarithmic;
    // 0: every channel; 1..16: that MIDI channel.
    int32_t m_Channel = 0;
    // The key of the on/off and switch modes.
    int32_t m_Note = 48;
    int32_t m_NoteMin = 0;
    int32_t m_NoteMax = 127;
    // The key and frequency modes also take notes outside NoteMin..NoteMax.
    bool m_FollowOutsideRange = false;

private:
    void Apply(double v);

    YMIDILearn& m_Owner;
    int32_t m_Position;
    YParameterSwitch m_Enabled;
    YParameterTargetValue m_Value{0.0};
    YParameterTargetValue m_MaxValue{1.0};
    YParameterInt m_Shift;
    int32_t m_TargetIndex = -1;
    YString m_TargetName;
};
