// The nine compile-time switches of the delay's tap loop and the variant number v that orders
// its forms: v = 576 Ramped + 192 Mode + 96 LeftOffset + 48 RightOffset + 24 HighPass
// + 12 LowPass + 6 Saturation + 2 BufferState + Algorithm (0 .. 1151). The forms are compiled in
// six units, one per (Ramped, Mode) pair, each holding 192 consecutive variants.
//
// HighPass, LowPass, Saturation and the Silence and Freeze buffer states make up the feedback
// path's options; their forms are not built yet: IsBuiltForm says which are, and the table
// answers the form without feedback-path options for the others.
#pragma once

#include "modules/delay/YDelay.h"

#include <cstdint>

struct YDelayTapForm
{
    enum class Mode : int32_t { kDefault = 0, kClassic = 1, kPingPong = 2 };
    enum class BufferState : int32_t { kNormal = 0, kSilence = 1, kFreeze = 2 };
    enum class Algorithm : int32_t { kTape = 0, kModern = 1 };

    // Weights of the switches in v.
    static constexpr int32_t kRampedWeight = 576;
    static constexpr int32_t kModeWeight = 192;
    static constexpr int32_t kLeftOffsetWeight = 96;
    static constexpr int32_t kRightOffsetWeight = 48;
    static constexpr int32_t kHighPassWeight = 24;
    static constexpr int32_t kLowPassWeight = 12;
    static constexpr int32_t kSaturationWeight = 6;
    static constexpr int32_t kBufferStateWeight = 2;
    static constexpr int32_t kFormCount = 1152;
    // A form unit holds the variants of one (Ramped, Mode) pair.
    static constexpr int32_t kFormsPerUnit = kModeWeight;
    static constexpr int32_t kUnitCount = kFormCount / kFormsPerUnit;

    bool Ramped = false;
    Mode TapMode = Mode::kDefault;
    bool LeftOffset = false;
    bool RightOffset = false;
    bool HighPass = false;
    bool LowPass = false;
    bool Saturation = false;
    BufferState Buffer = BufferState::kNormal;
    Algorithm LineAlgorithm = Algorithm::kTape;

    constexpr int32_t Variant() const
    {
        return kRampedWeight * int32_t(Ramped) + kModeWeight * int32_t(TapMode) + kLeftOffsetWeight * int32_t(LeftOffset) +
               kRightOffsetWeight * int32_t(RightOffset) + kHighPassWeight * int32_t(HighPass) +
               kLowPassWeight * int32_t(LowPass) + kSaturationWeight * int32_t(Saturation) +
               kBufferStateWeight * int32_t(Buffer) + int32_t(LineAlgorithm);
    }

    static constexpr YDelayTapForm Of(int32_t v)
    {
        YDelayTapForm f;
        f.Ramped = v / kRampedWeight != 0;
        f.TapMode = Mode(v / kModeWeight % 3);
        f.LeftOffset = v / kLeftOffsetWeight % 2 != 0;
        f.RightOffset = v / kRightOffsetWeight % 2 != 0;
        f.HighPass = v / kHighPassWeight % 2 != 0;
        f.LowPass = v / kLowPassWeight % 2 != 0;
        f.Saturation = v / kSaturationWeight % 2 != 0;
        f.Buffer = BufferState(v / kBufferStateWeight % 3);
        f.LineAlgorithm = Algorithm(v % 2);
        return f;
    }

    // Whether the form uses an option of the feedback path (sections, saturation, Silence, Freeze).
    constexpr bool HasFeedbackPathOption() const
    {
        return HighPass || LowPass || Saturation || Buffer != BufferState::kNormal;
    }
    // The same form without the feedback path's options.
    constexpr YDelayTapForm WithoutFeedbackPathOptions() const
    {
        YDelayTapForm f = *this;
        f.HighPass = f.LowPass = f.Saturation = false;
        f.Buffer = BufferState::kNormal;
        return f;
    }

    // The forms compiled so far: those without feedback-path options.
    static constexpr bool IsBuiltForm(int32_t v) { return !Of(v).HasFeedbackPathOption(); }
    // The compiled form that serves variant v.
    static constexpr int32_t ServingForm(int32_t v)
    {
        return IsBuiltForm(v) ? v : Of(v).WithoutFeedbackPathOptions().Variant();
    }
};

// The loops of one form unit's 192 variants, in variant order.
struct YDelayTapFormTable
{
    YDelay::TapLoop Loops[YDelayTapForm::kFormsPerUnit];
};

// The six units' tables, one per (Ramped, Mode) pair in variant order, each constant-initialised
// in its unit YDelayTapForms<unit>.cpp (so the dispatch reads them without any start-up guard).
extern const YDelayTapFormTable kDelayTapForms0;
extern const YDelayTapFormTable kDelayTapForms1;
extern const YDelayTapFormTable kDelayTapForms2;
extern const YDelayTapFormTable kDelayTapForms3;
extern const YDelayTapFormTable kDelayTapForms4;
extern const YDelayTapFormTable kDelayTapForms5;
