// One MIDI-learn assignment: a MIDI source (a controller number, aftertouch, pitch bend or a
// property of played notes) that moves one parameter of the instance, with its own small set of
// parameters (on/off, inversion, value range, source menu) and its mapping mode.
#pragma once

#include "core/YString.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterLink.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"

#include <cstdint>

class YMIDILearn;
struct YStoreContext;

class YMIDIController
{
public:
    // Items of the source menu beyond the 128 controller numbers.
    enum Source : int32_t
    {
        kAftertouch = 128,
        kPitchBend = 129,
        kVelocityOnOff = 130,
        kVelocityOn = 131,
        kNoteOnOff = 132,
        kNoteIndex = 133,
        kNoteIndexOn = 134,
        kMain1 = 135,
        kSourceCount = 151,
    };
    // Mapping modes (FullRange).
    enum Mode : int32_t { kSymmetric = 0, kFitted = 1, kUpwards = 2, kDownwards = 3, kValueToMax = 4 };

    // position: 0-based place in the owner's list; the parameter ids start with position + 1.
    YMIDIController(YMIDILearn& owner, int32_t position);
    YMIDIController(const YMIDIController&) = delete;
    YMIDIController& operator=(const YMIDIController&) = delete;

    // Back to the defaults, without a target. The toggle press memory is kept.
    void Reset();
    // One stored item (the context names the item's node), both directions.
    void Store(const YStoreContext& context);

    // The mapped target value for a direction e (-1..1), limited to 0..1.
    double Shape(double e) const;

    static const char* const* GetSourceItems();

    int32_t GetPosition() const { return m_Position; }
    YParameterSwitch& GetEnabledParameter() { return m_Enabled; }
    YParameterSwitch& GetInvertParameter() { return m_Invert; }
    YParameterTargetValue& GetValueParameter() { return m_Value; }
    YParameterTargetValue& GetMaxValueParameter() { return m_MaxValue; }
    YParameterPercent& GetRangeParameter() { return m_Range; }
    YParameterMenu& GetControllerParameter() { return m_Controller; }

    bool IsEnabled() const { return m_Enabled.Get(); }
    bool IsInverted() const { return m_Invert.Get(); }
    int32_t GetController() const { return m_Controller.Value().Get(); }
    void SetController(int32_t index) { m_Controller.Value().Set(index); }

    int32_t GetTargetIndex() const { return m_TargetIndex; }
    void SetTargetIndex(int32_t index) { m_TargetIndex = index; }
    const YString& GetTargetName() const { return m_TargetName; }
    void SetTargetName(const YString& name) { m_TargetName = name; }

    int32_t m_FullRange = kValueToMax;
    bool m_Interpolated = true;
    bool m_Trigger = false;
    bool m_Toggle = false;
    // Whether the last input was a press (0.5 or above): how Toggle without Trigger finds presses.
    bool m_ToggleState = false;
    // 0: every channel; 1..16: that MIDI channel.
    int32_t m_Channel = 0;

private:
    YMIDILearn& m_Owner;
    int32_t m_Position;
    YParameterSwitch m_Enabled;
    YParameterSwitch m_Invert;
    YParameterTargetValue m_Value{0.0};
    YParameterTargetValue m_MaxValue{1.0};
    YParameterPercent m_Range;
    int32_t m_TargetIndex = -1;
    YString m_TargetName;
    YParameterMenu m_Controller;
};
