// Value texts: the fixed unit formats in which parameter values, analyser readouts, axis labels
// and tuner displays are shown (times, percentages, decibels, frequencies, notes, cents,
// panorama and phase).
//
// Numbers are written with a decimal point whatever the process locale; thresholds compare the
// magnitude of the input unless a function says otherwise.
#pragma once

#include "core/YString.h"

#include <cstdint>

// Seconds written in milliseconds: '250 ms', '5.0 ms', '0.50 ms', '0.050 ms'; "0 ms" below 1e-10.
YString FormatTimeMs(double seconds);
// A count of milliseconds as on time rulers: "0 s", '2 s', '1,5' (seconds with a decimal comma,
// no unit), or with allowMilliseconds '1500ms' for a count that is not whole seconds.
YString FormatDurationMs(int32_t milliseconds, bool allowMilliseconds);
// The fraction in percent: '50.0%', '0.50%' below 0.01.
YString FormatPercent(double fraction);
// The same with a '+' before values above 1e-10: '+50.0%'.
YString FormatPercentSigned(double fraction);
// 20 log10 of the amplitude: '-6.02 dB', '-20.0 dB'; "silence" below 1e-10 (and for NaN).
YString FormatDecibels(double amplitude);
// The same number without the unit; "-inf" for silence.
YString FormatDecibelsValue(double amplitude);
// '440.0 Hz', '1000 Hz', '12.0 kHz', '50.00 Hz', '0.5000 Hz'; "0 Hz" below 9.9999e-6.
YString FormatFrequency(double hertz);
// The leading number of the text, times 1000 when the text holds "kHz" in any case.
double ParseFrequencyText(const YString& text);

// 'C4' for 60, 'A4' for 69, 'C-1' for 0; negative numbers continue downwards ('B-2' for -1).
YString NoteNameFromMidi(int32_t note);
// The name of the nearest note; empty for frequencies at or below 0 and below note -1200.
YString NoteNameFromFrequency(double hertz);
// The deviation from the nearest note: '0 cents', '+20 cents', '-13 cents'; empty as above.
YString FormatCents(double hertz);
// 'A4 (+20 cents)'; empty as above.
YString NoteNameWithCents(double hertz);

// "center", '50% right', '100% left'.
YString FormatPanorama(double position);
// A fraction of a cycle in degrees and percent: '90° (25.0%)'.
YString FormatPhase(double fraction);
