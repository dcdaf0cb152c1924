// Snaps a detected pitch (a fractional MIDI note number) to the nearest enabled note of a
// twelve-class scale and glides the output towards it.
#pragma once

#include <cstdint>

class YPitchQuantizer
{
public:
    YPitchQuantizer();

    // Recomputes the attack rate and the glide time from speed, depth and the rate scale.
    void UpdateRates();
    // The nearest note whose pitch class is enabled, or -1 (negative input or no class enabled).
    int FindNearestNote(double x) const;
    // Takes one detected note and the number of samples since the previous call.
    void Process(double x, double steps);

    double speed = 0.5;       // 0..1: how fast a correction builds up after a target change
    double depth = 0.5;       // 0..1: how much of the slow deviation from the target is removed
    double rateScale = 0.0;   // the owner's sample rate
    int targetNote = -1;      // -1 when there is none
    double inputNote = -1.0;
    double outputNote = -1.0;
    double progress = 0.0;    // 0..1 since the last target change
    double attackRate = 0.0;  // progress gained per step
    double deviation = 0.0;   // smoothed input-minus-target, semitones
    double glideTime = 0.0;   // time constant of that smoothing, in steps
    uint8_t noteEnabled[12];  // pitch classes, C first; non-zero enables
};
