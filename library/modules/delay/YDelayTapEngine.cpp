#include "modules/delay/YDelayTapEngine.h"

#include "dsp/YCrossfadeDelayLine.h"

#include <algorithm>
#include <cmath>

namespace
{
// The Shuffle split's polynomial, main-line share = (a1 s + a0) + (a3 s + a2) s^2.
constexpr double kShuffleSplit0 = 0.49810248175;
constexpr double kShuffleSplit1 = 0.184239104497;
constexpr double kShuffleSplit2 = 0.000395986136018;
constexpr double kShuffleSplit3 = -0.0148099425142;
// The Shuffle range's ends, where the pair's lines are longest.
constexpr double kDelayShuffleEnd = 2.0;
// The saturator: tanh curve, with this even-harmonic weight; the constructed curve before a reset.
constexpr int32_t kDelaySaturatorCurve = 4;
constexpr int32_t kDelayConstructedCurve = 0;
constexpr float kDelaySaturatorEven = 0.7f;
// Floats per scratch channel are rounded up to this many (32 bytes), so every channel starts aligned.
constexpr int32_t kDelayScratchAlign = 8;

// A tap or shuffle line's length: lengths below 2 become 1.
int32_t DelayTapLineLength(int32_t length) { return length < 2 ? 1 : length; }

void SetDelayLineLength(YFractionalDelayLine& line, int32_t length, bool modern)
{
    if (modern)
        YCrossfadeDelayLine::SetLength(line, length);
    else
        line.SetLength(length);
}

// An offset line emptied and reserved for the longest offset (keeping its crossfade length).
void PrepareDelayOffsetLine(YFractionalDelayLine& line, int32_t longest)
{
    if (line.GetCapacity() > YFractionalDelayLine::RingSizeFor(longest)) line.Release();
    line.Reserve(longest);
    line.Restart(line.GetFadeLength());
}

// Empties a switched-off tap's lines; their rings stay reserved for when it comes back.
void EmptyDelayLines(YDelayLineArray& lines)
{
    for (int32_t c = 0; c < lines.GetCount(); ++c) lines[c].Restart(lines[c].GetFadeLength());
}
}  // namespace

YDelay::TapEngine::TapEngine()
{
    m_Saturator.curve.Mix = 1.0f;
    m_Saturator.curve.Knee = 0.0f;
    m_Saturator.curve.Even = 0.0f;
    m_Saturator.SetCurve(kDelayConstructedCurve, 0.0, true, false);
}

YDelay::TapEngine::~TapEngine() = default;

double YDelay::TapEngine::ShuffleSplit(double s) { return (kShuffleSplit1 * s + kShuffleSplit0) + (kShuffleSplit3 * s + kShuffleSplit2) * (s * s); }

void YDelay::TapEngine::ShuffleLengths(int32_t length, double shuffle, int32_t& mainLength, int32_t& shuffleLength)
{
    const double total = 2.0 * double(length);
    const double first = std::nearbyint(ShuffleSplit(shuffle) * total);
    mainLength = first < 2.0 ? 1 : int32_t(first);
    const double second = total - double(mainLength);
    shuffleLength = second < 2.0 ? 1 : int32_t(second);
}

void YDelay::TapEngine::OffsetLengths(double left, double right, double sampleRate, int32_t& leftLength,
                                      int32_t& rightLength)
{
    // The offsets' range bounds these; a value that is no number counts as 0.
    auto samples = [sampleRate](double seconds) {
        const double v = std::nearbyint(seconds * sampleRate);
        return std::isfinite(v) ? int32_t(std::clamp(v, -1e9, 1e9)) : 0;
    };
    const int32_t lo = samples(left);
    const int32_t ro = samples(right);
    leftLength = std::max(0, lo + std::max(0, -ro));
    rightLength = std::max(0, ro + std::max(0, -lo));
}

int32_t YDelay::TapEngine::ChannelsOf(const YDelay& module) const
{
    return std::max(std::min({module.GetChannelCountInUse(), module.GetChannelStride(), m_Taps[0].m_MainLines.GetCount(),
                              int32_t(m_TapInputs.size())}),
                    int32_t(0));
}

void YDelay::TapEngine::Reset(const YDelay& module)
{
    const int32_t n = std::max(std::min(module.GetProcessingChannelCount(), module.GetChannelStride()), int32_t(0));
    const double fs = module.GetProcessingSampleRate();
    const int32_t longest = YDelay::GetLongestLength(fs);
    // The pair's lines are longest at the Shuffle range's ends (the split rises monotonically).
    int32_t longMain = 0, shortShuffle = 0, shortMain = 0, longShuffle = 0;
    ShuffleLengths(longest, kDelayShuffleEnd, longMain, shortShuffle);
    ShuffleLengths(longest, -kDelayShuffleEnd, shortMain, longShuffle);
    const int32_t longestLine = std::max({longest, longMain, longShuffle});
    // An offset line is longest with its own offset at the top and the other one at the bottom.
    int32_t longestOffset = 0, otherOffset = 0;
    OffsetLengths(YDelay::kOffsetSeconds, -YDelay::kOffsetSeconds, fs, longestOffset, otherOffset);
    const int32_t fade = (fs > 0.0 && std::isfinite(fs)) ? int32_t(std::nearbyint(kFadeSeconds * fs)) : 1;

    m_Saturator.curve.Even = kDelaySaturatorEven;
    m_Saturator.SetCurve(kDelaySaturatorCurve, 0.0, true, false);
    m_InputHighPassState.assign(size_t(n), YBiquadState());
    m_InputLowPassState.assign(size_t(n), YBiquadState());
    for (Tap& tap : m_Taps)
    {
        tap.m_TapOn = false;
        PrepareDelayOffsetLine(tap.m_LeftOffsetLine, std::max(longestOffset, 1));
        PrepareDelayOffsetLine(tap.m_RightOffsetLine, std::max(longestOffset, 1));
        tap.m_MainLines.Prepare(n, fade, longestLine);
        tap.m_ShuffleLines.Prepare(n, fade, longestLine);
        tap.m_ShuffleSaturatorState.assign(size_t(n), YShaperChannelState());
        tap.m_SaturatorState.assign(size_t(n), YShaperChannelState());
        tap.m_HighPassState.assign(size_t(n), YBiquadState());
        tap.m_LowPassState.assign(size_t(n), YBiquadState());
        tap.m_ShuffleHighPassState.assign(size_t(n), YBiquadState());
        tap.m_ShuffleLowPassState.assign(size_t(n), YBiquadState());
        tap.m_FreezeFading = false;
        tap.m_SilencePrevious = false;
    }
    // The block process's scratch: a pointer per channel and the input filter's copies.
    m_TapInputs.assign(size_t(n), nullptr);
    m_PieceInputs.assign(size_t(n), nullptr);
    m_PieceOutputs.assign(size_t(n), nullptr);
    const int32_t block = std::max(module.GetEffectiveMaxBlockSize(), int32_t(1));
    m_FilterScratchLength = (block + kDelayScratchAlign - 1) / kDelayScratchAlign * kDelayScratchAlign;
    m_FilterScratch.SetCount(std::max(n, int32_t(1)) * m_FilterScratchLength);
}

void YDelay::TapEngine::SetTapLineLengths(const YDelay& module, int32_t algorithm, int32_t tap, int32_t length)
{
    Tap& t = m_Taps[tap];
    const double shuffle = module.m_Taps[tap].m_Shuffle.GetTarget();
    const bool modern = algorithm != 0;
    const int32_t n = ChannelsOf(module);
    t.m_ShuffleOn = std::fabs(shuffle) >= kShuffleThreshold;
    if (t.m_ShuffleOn)
    {
        int32_t mainLength = 0, shuffleLength = 0;
        ShuffleLengths(length, shuffle, mainLength, shuffleLength);
        for (int32_t c = 0; c < n; ++c)
        {
            SetDelayLineLength(t.m_MainLines[c], mainLength, modern);
            SetDelayLineLength(t.m_ShuffleLines[c], shuffleLength, modern);
        }
        return;
    }
    // Without Shuffle the shuffle lines keep their lengths and contents.
    for (int32_t c = 0; c < n; ++c) SetDelayLineLength(t.m_MainLines[c], DelayTapLineLength(length), modern);
}

void YDelay::TapEngine::SetOffsetLineLengths(const YDelay& module)
{
    const int32_t n = ChannelsOf(module);
    const double fs = module.GetProcessingSampleRate();
    for (int32_t i = 0; i < kTapCount; ++i)
    {
        Tap& t = m_Taps[i];
        const TapParameters& p = module.m_Taps[i];
        t.m_TapOn = p.m_TapSwitch.Get();
        if (!t.m_TapOn)
        {
            EmptyDelayLines(t.m_MainLines);
            EmptyDelayLines(t.m_ShuffleLines);
        }
        // Offsets act on stereo signals only.
        if (n != 2) continue;
        int32_t left = 0, right = 0;
        OffsetLengths(p.m_LeftOffset.GetTarget(), p.m_RightOffset.GetTarget(), fs, left, right);
        t.m_LeftOffsetLine.SetLength(left);
        t.m_RightOffsetLine.SetLength(right);
    }
}
