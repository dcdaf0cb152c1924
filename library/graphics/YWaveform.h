// The waveform picture of the sample displays: every channel of a sample range drawn over a
// bitmap, as one vertical stroke per pixel column (the span of the samples behind it) when there
// are at least as many samples as pixels, otherwise as smooth lines from sample to sample.
//
// Threads: whoever owns the bitmap (the editor, or a worker drawing an off-screen picture).
#pragma once

#include "core/YColor.h"

#include <cstdint>

class YBitmap;
class YSampleBuffer;

// Value scales of the display.
enum YWaveformScale : int32_t
{
    kWaveformLinear = 0,
    kWaveformAbsolute = 1,
    kWaveformSquare = 2,
    kWaveformDecibel80 = 3,   // dB / 80 + 1, 0 below -80 dB
    kWaveformDecibel120 = 4,  // dB / 120 + 1, 0 below -120 dB
};

// The value of a sample on a scale; an unknown scale is linear.
double YScaleWaveformValue(double x, int32_t scale);

// Draws samples first..last (inclusive) of every channel into the whole bitmap: horizontal (time
// left to right, high values at the top) or vertical (time from the bottom row up, high values
// at the left). Even channels in evenColor, odd ones in oddColor, each over the previous. Samples
// outside the buffer count as silence. Equal low and high have no value axis: nothing is drawn.
// Throws YException "Bitmap is not initialized." for a bitmap without pixels.
void DrawWaveform(const YSampleBuffer& buffer, YBitmap& bitmap, bool vertical, int32_t first, int32_t last, double low,
                  double high, YColor evenColor, YColor oddColor, int32_t scale);
