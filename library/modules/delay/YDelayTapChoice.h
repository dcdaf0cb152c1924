// The choice of a tap's loop form for a block: what the block process knows about the module and
// the tap, turned into the variant number of YDelayTapForm.h. Any thread (a pure function).
#pragma once

#include <cstdint>

struct YDelayTapChoice
{
    bool Ramped = false;         // Panorama, Gain or Feedback starts a ramp in this block
    int32_t Mode = 0;            // the tap's "Mode" value
    int32_t LeftOffsetLength = 0;   // the offset lines' lengths in samples
    int32_t RightOffsetLength = 0;
    bool FeedbackFilter = false;  // "FilterMode" is "Feedback filter" with a section in use
    bool HighPassOn = false;
    bool LowPassOn = false;
    bool SaturationRuns = false;  // YDelayFeedback::SaturationStageRuns
    bool Silence = false;         // the tap's "Silence" switch
    bool FreezeFading = false;    // the tap's Freeze crossfade is in force
    int32_t Algorithm = 0;        // the tap's "Algorithm" value

    // The variant to run, or kNoForm for a Mode outside 0 .. 2 (the tap adds nothing). Silence
    // wins over Freeze; any Algorithm but 0 is Modern; the sections count only as a feedback filter.
    static constexpr int32_t kNoForm = -1;
    int32_t Variant() const;
};
