// The nine compile-time switches of the delay's tap loop and the variant number v that orders
// its forms: v = 576 Ramped + 192 Mode + 96 LeftOffset + 48 RightOffset + 24 HighPass
// + 12 LowPass + 6 Saturation + 2 BufferState + Algorithm (0 .. 1151). The forms are compiled in
// 24 units, one per block b = v / 48 (a Ramped, Mode and offset-lines combination), each holding
// 48 consecutive variants, so that no unit takes long to compile.
//
// Shared twins: a Classic form with no section, no saturation, Silence and Modern writes nothing
// but zeros through the Modern access, exactly as its Default form does, so the eight such
// variants run the Default loop (v - 192) and 1144 distinct loops serve the 1152 variants.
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
    // A form unit holds the variants of one block: one (Ramped, Mode, LeftOffset, RightOffset).
    static constexpr int32_t kFormsPerUnit = kRightOffsetWeight;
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

    // Whether variant v runs the loop of its Default twin: Classic, no section, no saturation,
    // Silence, Modern (whatever Ramped and the offset lines).
    constexpr bool IsSharedTwin() const
    {
        return TapMode == Mode::kClassic && !HighPass && !LowPass && !Saturation && Buffer == BufferState::kSilence &&
               LineAlgorithm == Algorithm::kModern;
    }
    // The variant whose loop serves variant v: the Default twin for the eight shared ones, else v.
    static constexpr int32_t ServingForm(int32_t v) { return Of(v).IsSharedTwin() ? v - kModeWeight : v; }
    // The position within its unit of the variant a shared twin stands for (Silence, Modern, no
    // section, no saturation).
    static constexpr int32_t kSharedTwinPosition = kBufferStateWeight * int32_t(BufferState::kSilence) +
                                                   int32_t(Algorithm::kModern);
};

// The loops of one form unit's 48 variants, in variant order.
struct YDelayTapFormTable
{
    YDelay::TapLoop Loops[YDelayTapForm::kFormsPerUnit];
};

// The 24 units' tables, one per block in variant order, each constant-initialised in its unit
// YDelayTapForms<block>.cpp (so the dispatch reads them without any start-up guard).
extern const YDelayTapFormTable kDelayTapForms0;
extern const YDelayTapFormTable kDelayTapForms1;
extern const YDelayTapFormTable kDelayTapForms2;
extern const YDelayTapFormTable kDelayTapForms3;
extern const YDelayTapFormTable kDelayTapForms4;
extern const YDelayTapFormTable kDelayTapForms5;
extern const YDelayTapFormTable kDelayTapForms6;
extern const YDelayTapFormTable kDelayTapForms7;
extern const YDelayTapFormTable kDelayTapForms8;
extern const YDelayTapFormTable kDelayTapForms9;
extern const YDelayTapFormTable kDelayTapForms10;
extern const YDelayTapFormTable kDelayTapForms11;
extern const YDelayTapFormTable kDelayTapForms12;
extern const YDelayTapFormTable kDelayTapForms13;
extern const YDelayTapFormTable kDelayTapForms14;
extern const YDelayTapFormTable kDelayTapForms15;
extern const YDelayTapFormTable kDelayTapForms16;
extern const YDelayTapFormTable kDelayTapForms17;
extern const YDelayTapFormTable kDelayTapForms18;
extern const YDelayTapFormTable kDelayTapForms19;
extern const YDelayTapFormTable kDelayTapForms20;
extern const YDelayTapFormTable kDelayTapForms21;
extern const YDelayTapFormTable kDelayTapForms22;
extern const YDelayTapFormTable kDelayTapForms23;
