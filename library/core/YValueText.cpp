#include "core/YValueText.h"

#include "core/YFormat.h"
#include "core/YRounding.h"

#include <cmath>

namespace
{
const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Note numbers are shifted by this many octaves' worth of notes before they are split into name
// and octave, so that the division never sees a negative number down to note -1200.
constexpr int32_t kNoteShift = 1200;
constexpr int32_t kOctaveShift = kNoteShift / 12 + 1;

// The fractional note number of a frequency: A4 = 440 Hz = 69, twelve notes an octave.
double NoteNumber(double hertz) { return std::log(hertz * 0.0022727272727272726) * 17.31234049066756 + 69.0; }

// Name and octave of a shifted note number (0 is C-101).
YString ShiftedNoteName(int32_t shifted)
{
    YString text = YString::FromCString(kNoteNames[shifted % 12]);
    text.Append(YString::FromInteger(shifted / 12 - kOctaveShift));
    return text;
}

YString WithSuffix(YString text, const YString& suffix)
{
    text.Append(suffix);
    return text;
}

// 20 log10 of an amplitude of at least 1e-10, with 1 decimal from a magnitude of 10, else 2.
YString DecibelNumber(double amplitude)
{
    const double level = std::log(amplitude) * 8.685889638065037;
    return YString::FromDouble(level, std::fabs(level) >= 10.0 ? 1 : 2);
}

// The shifted note number nearest to a frequency and the cents from it to the frequency; false
// when the note lies below -1200 (frequencies at or below 0, NaN).
bool NearestNoteWithCents(double hertz, int32_t& shifted, int32_t& cents)
{
    const double a = NoteNumber(hertz) + kNoteShift;
    shifted = YRoundToInt32(a);  // INT32_MIN for NaN and beyond the 32-bit range
    if (shifted < 0) return false;
    cents = YRoundToInt32((a - shifted) * 100.0);
    return true;
}
}  // namespace

YString FormatTimeMs(double seconds)
{
    const double magnitude = std::fabs(seconds);
    if (magnitude < 1e-10) return YString("0 ms");
    const int8_t decimals = magnitude >= 0.01 ? 0 : magnitude >= 0.001 ? 1 : magnitude >= 0.0001 ? 2 : 3;
    return WithSuffix(YString::FromDouble(seconds * 1000.0, decimals), YString(" ms"));
}

YString FormatDurationMs(int32_t milliseconds, bool allowMilliseconds)
{
    if (milliseconds == 0) return YString("0 s");
    const int64_t count = milliseconds;
    const int64_t magnitude = count < 0 ? -count : count;
    const int64_t rest = magnitude % 1000;
    if (allowMilliseconds && rest != 0) return WithSuffix(YString::FromInteger(count), YString("ms"));
    YString text;
    if (count < 0) text.Append(u'-');
    text.Append(YString::FromInteger(magnitude / 1000));
    if (rest == 0) return WithSuffix(text, YString(" s"));
    // The remainder as a decimal fraction: three digits without their trailing zeros.
    char16_t digits[3] = {char16_t(u'0' + rest / 100), char16_t(u'0' + rest / 10 % 10), char16_t(u'0' + rest % 10)};
    int32_t used = 3;
    while (digits[used - 1] == u'0') --used;
    text.Append(u',');
    text.AppendUTF16(digits, used);
    return text;
}

YString FormatPercent(double fraction)
{
    return YFormat(std::fabs(fraction) >= 0.01 ? YString("{0.1}%") : YString("{0.2}%")).AddDouble(fraction * 100.0).GetText();
}

YString FormatPercentSigned(double fraction)
{
    return YFormat(std::fabs(fraction) >= 0.01 ? YString("{0+.1}%") : YString("{0+.2}%")).AddDouble(fraction * 100.0).GetText();
}

YString FormatDecibels(double amplitude)
{
    if (!(amplitude >= 1e-10)) return YString("silence");
    return WithSuffix(DecibelNumber(amplitude), YString(" dB"));
}

YString FormatDecibelsValue(double amplitude)
{
    if (!(amplitude >= 1e-10)) return YString("-inf");
    return DecibelNumber(amplitude);
}

YString FormatFrequency(double hertz)
{
    const double magnitude = std::fabs(hertz);
    if (!(magnitude >= 9.9999e-6)) return YString("0 Hz");
    if (magnitude >= 9999.9999999999) return WithSuffix(YString::FromDouble(hertz * 0.001, 1), YString(" kHz"));
    const int8_t decimals = magnitude >= 999.9999999999 ? 0
                            : magnitude >= 99.9999999999 ? 1
                            : magnitude >= 9.9999999999  ? 2
                            : magnitude >= 0.9999999999  ? 3
                                                         : 4;
    return WithSuffix(YString::FromDouble(hertz, decimals), YString(" Hz"));
}

double ParseFrequencyText(const YString& text)
{
    const double value = text.ToDouble();
    return text.FindNoCase(YString("kHz")) >= 0 ? value * 1000.0 : value;
}

YString NoteNameFromMidi(int32_t note)
{
    // Floor division, so that negative numbers continue the scale downwards.
    const int64_t n = note;
    const int64_t octave = n >= 0 ? n / 12 : -((11 - n) / 12);
    YString text = YString::FromCString(kNoteNames[n - octave * 12]);
    text.Append(YString::FromInteger(octave - 1));
    return text;
}

YString NoteNameFromFrequency(double hertz)
{
    const int32_t note = YRoundToInt32(NoteNumber(hertz));  // INT32_MIN for NaN
    if (note < -kNoteShift) return YString();
    return ShiftedNoteName(note + kNoteShift);
}

YString FormatCents(double hertz)
{
    int32_t shifted, cents;
    if (!NearestNoteWithCents(hertz, shifted, cents)) return YString();
    return YFormat(YString("{0+} cents")).AddInteger(cents).GetText();
}

YString NoteNameWithCents(double hertz)
{
    int32_t shifted, cents;
    if (!NearestNoteWithCents(hertz, shifted, cents)) return YString();
    return YFormat(YString("{0}{1} ({2+} cents)"))
        .AddString(YString::FromCString(kNoteNames[shifted % 12]))
        .AddInteger(shifted / 12 - kOctaveShift)
        .AddInteger(cents)
        .GetText();
}

YString FormatPanorama(double position)
{
    if (std::fabs(position) < 1e-10) return YString("center");
    if (position > 0) return WithSuffix(YString::FromInteger(YRoundToInt32(position * 100.0)), YString("% right"));
    return WithSuffix(YString::FromInteger(YRoundToInt32(-position * 100.0)), YString("% left"));
}

YString FormatPhase(double fraction)
{
    const YString degree("\xB0");  // U+00B0 as an 8-bit character
    if (std::fabs(fraction) < 1e-10) return YFormat(YString("0{0} (0%)")).AddString(degree).GetText();
    return YFormat(YString("{0}{1} ({2.1}%)"))
        .AddInteger(YRoundToInt32(360.0 * fraction))
        .AddString(degree)
        .AddDouble(fraction * 100.0)
        .GetText();
}
