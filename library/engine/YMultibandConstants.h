// Numbers the multiband container's files share: the crossover points' range (log10 of Hz), the
// normalised position, decibel conversions and the threshold of an unchanged parameter.
#pragma once

namespace YMultiband
{
inline constexpr double kLog10Of20 = 1.3010299956639813;
inline constexpr double kLog10Of20000 = 4.301029995663981;
inline constexpr double kLog10Of440 = 2.6434526764861874;
// x / 3 - this is the normalised position of a crossover point (0 at 20 Hz, 1 at 20 kHz).
inline constexpr double kPositionOffset = 0.4336766652213271;
// 20 / ln(10): dB of a linear gain through the natural logarithm; and the reverse.
inline constexpr double kNepersToDecibels = 8.685889638065037;
inline constexpr double kDecibelsToNepers = 0.11512925464970228;
// A parameter that moved by less than this since the last block holds still.
inline constexpr double kUnchanged = 1e-10;
}  // namespace YMultiband
