// Every one of the tap loop's 1152 variants against a reference loop written here with the nine
// switches tested at run time: two delays brought to the same state (lines filled, a Tape glide
// or Modern crossfade running, offset lines filled, sections and Freeze part-way), then the
// compiled form on one and the reference on the other, in two calls so that the section,
// saturation and Freeze state carries over; outputs, every ring, the section states and the
// Freeze level must agree. Also the dispatch's choice of v and the shared Default twins.
#include "YDelayTestRig.h"

#include "dsp/YCrossfadeDelayLine.h"
#include "dsp/YFractionalDelayLine.h"
#include "modules/delay/YDelayTapChoice.h"
#include "modules/delay/YDelayTapForm.h"
#include "simd/YBiquadDesign.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>

namespace YDelayTapFormsTest
{
using namespace delay_test_rig;
using Form = YDelayTapForm;
using Tap = YDelay::TapEngine::Tap;

// A low rate keeps the reserved rings of the ~9000 delays this file makes small (each reserves
// 10 s of every line; making and clearing them was most of this file's time, far more under the
// address sanitizer).
constexpr double kRate = 2000.0;

// ---- the reference loop ------------------------------------------------------------------------
float RefRead(YFractionalDelayLine& line, bool modern)
{
    return modern ? YCrossfadeDelayLine::Read(line) : line.Read();
}
void RefWrite(YFractionalDelayLine& line, bool modern, float v)
{
    if (modern)
        YCrossfadeDelayLine::Write(line, v);
    else
        line.Write(v);
}

double RefSection(const YBiquadDesign& d, YBiquadState& s, double x)
{
    double y = d.b0 * x + d.b1 * s.x1 + d.b2 * s.x2 + d.a1n * s.y1 + d.a2n * s.y2;
    y = std::isnan(y) ? 10.0 : std::max(-10.0, std::min(10.0, y));
    s = YBiquadState{y, x, s.y1, s.x1};
    return y;
}

// The tanh saturation curve with even-harmonic weight 0.7 at mix m, in float.
float RefShape(float x, float m)
{
    const float a = std::fabs(x);
    const float s = a >= 1.0f ? 1.0f : std::tanh(a * 3.1415927f) / std::tanh(3.1415927f);
    const float d = std::copysign(s, x) - x;
    const float e = std::min(std::fabs(d), s);
    return (e * e * 0.7f + d) * m + x;
}

struct RefPass
{
    const Form f;
    YDelay::TapEngine& engine;
    double saturation;
    double saturationStep;
    float level;
    float levelStep;

    float Stage(double v, float own, YBiquadState& hp, YBiquadState& lp)
    {
        if (f.HighPass) v = RefSection(engine.m_HighPass, hp, v);
        if (f.LowPass) v = RefSection(engine.m_LowPass, lp, v);
        if (f.Saturation) v = RefShape(float(v), float(saturation));
        switch (f.Buffer)
        {
            case Form::BufferState::kSilence: return 0.0f;
            case Form::BufferState::kFreeze: return float(v * double(1.0f - level) + double(own * level));
            default: return float(v);
        }
    }
    void EndSample()
    {
        if (f.Saturation) saturation += saturationStep;
        if (f.Buffer == Form::BufferState::kFreeze) level = std::clamp(level + levelStep, 0.0f, 1.0f);
    }
};

double RefLineInput(Form::Mode mode, float x, float fed, double fb)
{
    return mode == Form::Mode::kDefault ? double(x + fed) * fb : double(x) + double(fed) * fb;
}

void ReferenceLoop(int32_t v, const YDelay::TapRamps& r, YDelay::TapEngine& engine, Tap& tap, int32_t channels,
                   float* const* in, float* const* out, int32_t count)
{
    const Form f = Form::Of(v);
    const bool modern = f.LineAlgorithm == Form::Algorithm::kModern;
    const bool shuffle = tap.m_ShuffleOn;
    const double k = f.Ramped ? 1.0 : 0.0;
    if (channels == 2)
    {
        RefPass pass{f, engine, r.SaturationValue, r.SaturationStep, tap.m_FreezeLevel, tap.m_FreezeStep};
        for (int32_t i = 0; i < count; ++i)
        {
            const double pan = r.Panorama + k * i * r.PanoramaStep, g2 = 2.0 * (r.GainSquared + k * i * r.GainSquaredStep);
            const double fb = r.FeedbackSquared + k * i * r.FeedbackSquaredStep;
            float ll = float(g2), rl = 0.0f, lr = 0.0f, rr = float(g2);
            if (pan >= 0.0)
                ll = float((1.0 - pan) * g2), lr = float(pan * g2);
            else
                rl = float(-pan * g2), rr = float((1.0 + pan) * g2);
            float xL = in[0][i], xR = in[1][i];
            if (f.LeftOffset)
            {
                const float o = tap.m_LeftOffsetLine.Read();
                tap.m_LeftOffsetLine.Write(xL);
                xL = o;
            }
            if (f.RightOffset)
            {
                const float o = tap.m_RightOffsetLine.Read();
                tap.m_RightOffsetLine.Write(xR);
                xR = o;
            }
            const float mL = RefRead(tap.m_MainLines[0], modern), mR = RefRead(tap.m_MainLines[1], modern);
            const float sL = shuffle ? RefRead(tap.m_ShuffleLines[0], modern) : 0.0f;
            const float sR = shuffle ? RefRead(tap.m_ShuffleLines[1], modern) : 0.0f;
            const bool pingPong = f.TapMode == Form::Mode::kPingPong;
            // What goes into each main line, and which read is fed back into it.
            const float inL = pingPong ? xR * rl + xL * ll : xL;
            const float inR = pingPong ? xR * rr + xL * lr : xR;
            const float fedL = pingPong ? (shuffle ? sR : mR) : (shuffle ? sL : mL);
            const float fedR = pingPong ? (shuffle ? sL : mL) : (shuffle ? sR : mR);
            RefWrite(tap.m_MainLines[0], modern,
                     pass.Stage(RefLineInput(f.TapMode, inL, fedL, fb), mL, tap.m_HighPassState[0], tap.m_LowPassState[0]));
            RefWrite(tap.m_MainLines[1], modern,
                     pass.Stage(RefLineInput(f.TapMode, inR, fedR, fb), mR, tap.m_HighPassState[1], tap.m_LowPassState[1]));
            if (shuffle)
            {
                RefWrite(tap.m_ShuffleLines[0], modern,
                         pass.Stage(double(pingPong ? mR : mL) * fb, sL, tap.m_ShuffleHighPassState[0],
                                    tap.m_ShuffleLowPassState[0]));
                RefWrite(tap.m_ShuffleLines[1], modern,
                         pass.Stage(double(pingPong ? mL : mR) * fb, sR, tap.m_ShuffleHighPassState[1],
                                    tap.m_ShuffleLowPassState[1]));
            }
            const float a = sL + mL, b = sR + mR;
            if (pingPong)
                out[0][i] += a, out[1][i] += b;
            else
                out[0][i] += b * rl + a * ll, out[1][i] += b * rr + a * lr;
            pass.EndSample();
        }
        tap.m_FreezeLevel = pass.level;
        return;
    }
    const Form::Mode lineMode = f.TapMode == Form::Mode::kDefault ? Form::Mode::kDefault : Form::Mode::kClassic;
    float level = tap.m_FreezeLevel;
    for (int32_t c = 0; c < channels; ++c)
    {
        RefPass pass{f, engine, r.SaturationValue, r.SaturationStep, tap.m_FreezeLevel, tap.m_FreezeStep};
        for (int32_t i = 0; i < count; ++i)
        {
            const double g2 = r.GainSquared + k * i * r.GainSquaredStep;
            const double fb = r.FeedbackSquared + k * i * r.FeedbackSquaredStep;
            const float d = RefRead(tap.m_MainLines[c], modern);
            const float s = shuffle ? RefRead(tap.m_ShuffleLines[c], modern) : 0.0f;
            RefWrite(tap.m_MainLines[c], modern,
                     pass.Stage(RefLineInput(lineMode, in[c][i], shuffle ? s : d, fb), d, tap.m_HighPassState[c],
                                tap.m_LowPassState[c]));
            if (shuffle)
                RefWrite(tap.m_ShuffleLines[c], modern,
                         pass.Stage(double(d) * fb, s, tap.m_ShuffleHighPassState[c], tap.m_ShuffleLowPassState[c]));
            out[c][i] += float(double(s + d) * g2);
            pass.EndSample();
        }
        level = pass.level;
    }
    tap.m_FreezeLevel = level;
}

// ---- two delays in the same state --------------------------------------------------------------
TapSettings SettingsFor(const Form& f, bool shuffle, int32_t delay)
{
    TapSettings t;
    t.mode = int32_t(f.TapMode);
    t.delay = delay;
    t.shuffle = shuffle ? 0.7 : 0.0;
    t.feedback = 0.8;
    t.gain = 0.6;
    t.panorama = -0.3;
    // 7 and 13 samples of offset at 48 kHz.
    t.leftOffset = f.LeftOffset ? 7.2 / kRate : 0.0;
    t.rightOffset = f.RightOffset ? 13.2 / kRate : 0.0;
    t.algorithm = f.LineAlgorithm == Form::Algorithm::kModern ? 1 : 0;
    return t;
}

// Lines filled through the block process with no feedback-path option, then a shorter delay
// starts a glide (Tape) or a crossfade (Modern, with a longer length pending) that is still running; the sections designed
// and switched on with state in them, the Freeze level part-way.
void Prepare(DelayRig& rig, const Form& f, bool shuffle)
{
    rig.Set(0, SettingsFor(f, shuffle, 120));
    const Signals warm = Noise(rig.channels, 400, 7);
    rig.Run(warm, 100);
    rig.Set(0, SettingsFor(f, shuffle, 90));
    rig.Run(Noise(rig.channels, 8, 8), 8);
    // A second change while the first runs: Modern keeps it pending.
    rig.Set(0, SettingsFor(f, shuffle, 150));
    rig.Run(Noise(rig.channels, 8, 9), 8);
    YDelay::TapEngine& e = rig.Engine();
    e.m_HighPass.SetFilter(YBiquadDesign::kHighPass, 0.0, 0.05 * kRate, kRate, 0.7);
    e.m_LowPass.SetFilter(YBiquadDesign::kLowPass, 0.0, 0.375 * kRate, kRate, 0.9);
    Tap& tap = e.m_Taps[0];
    for (int32_t c = 0; c < rig.channels; ++c)
    {
        const double s = 0.01 * (c + 1);
        tap.m_HighPassState[size_t(c)] = YBiquadState{s, -s, 0.5 * s, 0.2};
        tap.m_LowPassState[size_t(c)] = YBiquadState{-s, s, 0.1, -0.3 * s};
        tap.m_ShuffleHighPassState[size_t(c)] = YBiquadState{0.2, s, -s, 0.1};
        tap.m_ShuffleLowPassState[size_t(c)] = YBiquadState{s, 0.3, s, -s};
    }
    tap.m_FreezeLevel = 0.4f;
    tap.m_FreezeStep = 0.02f;  // reaches 1 within the run and stays there
}

YDelay::TapRamps RampsFor()
{
    YDelay::TapRamps r;
    r.Panorama = -0.3;
    r.PanoramaStep = 0.012;
    r.GainSquared = 0.36;
    r.GainSquaredStep = 0.004;
    r.FeedbackSquared = 0.64;
    r.FeedbackSquaredStep = -0.003;
    r.SaturationValue = 0.2;
    r.SaturationStep = 0.009;
    return r;
}

double Worst(const float* a, const float* b, int32_t n)
{
    double w = 0.0;
    for (int32_t i = 0; i < n; ++i) w = std::max(w, std::fabs(double(a[i]) - double(b[i])));
    return w;
}

std::string CompareLines(const YFractionalDelayLine& a, const YFractionalDelayLine& b, const char* name)
{
    if (a.GetCapacity() != b.GetCapacity() || a.GetWritePos() != b.GetWritePos() || a.GetReadPos() != b.GetReadPos())
        return std::string(name) + ": positions differ; ";
    // Most of a ring is the same bits in both; only rings that differ are compared sample by sample.
    const size_t bytes = size_t(a.GetCapacity()) * sizeof(float);
    if (bytes > 0 && std::memcmp(a.GetBuffer(), b.GetBuffer(), bytes) != 0 &&
        Worst(a.GetBuffer(), b.GetBuffer(), a.GetCapacity()) > 1e-6)
        return std::string(name) + ": ring differs; ";
    return {};
}

std::string CompareSection(const YBiquadState& a, const YBiquadState& b, const char* name)
{
    const double w = std::max({std::fabs(a.y1 - b.y1), std::fabs(a.x1 - b.x1), std::fabs(a.y2 - b.y2),
                               std::fabs(a.x2 - b.x2)});
    return w > 1e-6 ? std::string(name) + ": section state differs; " : std::string();
}

// The form of variant v against the reference: empty when they agree.
std::string CompareVariant(int32_t v, int32_t channels, bool shuffle)
{
    const Form f = Form::Of(v);
    DelayRig formRig(channels, kRate), refRig(channels, kRate);
    Prepare(formRig, f, shuffle);
    Prepare(refRig, f, shuffle);
    const YDelay::TapRamps ramps = RampsFor();
    const int32_t n = 40;
    const Signals in = Noise(channels, size_t(2 * n), uint32_t(v + 100));
    Signals outForm(size_t(channels), Signal(size_t(2 * n), 0.0f)), outRef = outForm;
    const YDelay::TapLoop loop = YDelay::GetTapLoop(v);
    if (!loop) return "no loop";
    for (int32_t half = 0; half < 2; ++half)
    {
        std::vector<float*> ip, fp, rp;
        for (int32_t c = 0; c < channels; ++c)
        {
            ip.push_back(const_cast<float*>(in[size_t(c)].data()) + half * n);
            fp.push_back(outForm[size_t(c)].data() + half * n);
            rp.push_back(outRef[size_t(c)].data() + half * n);
        }
        loop(formRig.module, ramps, formRig.Engine(), 0, ip.data(), fp.data(), 0, n);
        ReferenceLoop(v, ramps, refRig.Engine(), refRig.Engine().m_Taps[0], channels, ip.data(), rp.data(), n);
    }
    for (int32_t c = 0; c < channels; ++c)
        if (Worst(outForm[size_t(c)].data(), outRef[size_t(c)].data(), 2 * n) > 1e-6)
            return "output of channel " + std::to_string(c) + " differs";
    Tap& a = formRig.Engine().m_Taps[0];
    Tap& b = refRig.Engine().m_Taps[0];
    std::string why;
    for (int32_t c = 0; c < channels && why.empty(); ++c)
    {
        why += CompareLines(a.m_MainLines[c], b.m_MainLines[c], "main line");
        why += CompareLines(a.m_ShuffleLines[c], b.m_ShuffleLines[c], "shuffle line");
        why += CompareSection(a.m_HighPassState[size_t(c)], b.m_HighPassState[size_t(c)], "high-pass");
        why += CompareSection(a.m_LowPassState[size_t(c)], b.m_LowPassState[size_t(c)], "low-pass");
        why += CompareSection(a.m_ShuffleHighPassState[size_t(c)], b.m_ShuffleHighPassState[size_t(c)], "shuffle high-pass");
        why += CompareSection(a.m_ShuffleLowPassState[size_t(c)], b.m_ShuffleLowPassState[size_t(c)], "shuffle low-pass");
    }
    why += CompareLines(a.m_LeftOffsetLine, b.m_LeftOffsetLine, "left offset line");
    why += CompareLines(a.m_RightOffsetLine, b.m_RightOffsetLine, "right offset line");
    if (a.m_FreezeLevel != b.m_FreezeLevel) why += "Freeze level differs";
    return why;
}

// Every variant in one channel layout and Shuffle setting; the first failures are named.
void ExpectEveryVariantEqualsTheReference(int32_t channels, bool shuffle)
{
    int32_t failures = 0;
    for (int32_t v = 0; v < Form::kFormCount; ++v)
    {
        const std::string why = CompareVariant(v, channels, shuffle);
        if (!why.empty() && ++failures <= 20) ADD_FAILURE() << "v " << v << ": " << why;
    }
    EXPECT_EQ(failures, 0);
}

TEST(YDelayTapForms, EveryStereoVariantEqualsTheReferenceLoop) { ExpectEveryVariantEqualsTheReference(2, false); }
TEST(YDelayTapForms, EveryStereoVariantWithShuffleEqualsTheReferenceLoop) { ExpectEveryVariantEqualsTheReference(2, true); }
TEST(YDelayTapForms, EveryMonoVariantEqualsTheReferenceLoop) { ExpectEveryVariantEqualsTheReference(1, false); }
TEST(YDelayTapForms, EveryMonoVariantWithShuffleEqualsTheReferenceLoop) { ExpectEveryVariantEqualsTheReference(1, true); }

// ---- the table and the rule ------------------------------------------------------------------------
// 1144 distinct loops for 1152 variants: the eight Classic Silence Modern variants without a
// section or saturation run their Default twin's loop, every other variant its own.
TEST(YDelayTapForms, TheTableHoldsOneLoopPerVariantButTheEightTwins)
{
    std::set<YDelay::TapLoop> loops;
    std::vector<int32_t> twins;
    for (int32_t v = 0; v < Form::kFormCount; ++v)
    {
        const YDelay::TapLoop loop = YDelay::GetTapLoop(v);
        ASSERT_NE(loop, nullptr) << v;
        loops.insert(loop);
        if (Form::Of(v).IsSharedTwin())
        {
            twins.push_back(v);
            EXPECT_EQ(loop, YDelay::GetTapLoop(v - 192)) << v;
        }
    }
    EXPECT_EQ(loops.size(), 1144u);
    // Position 3 of blocks 4-7 and 16-19.
    EXPECT_EQ(twins, (std::vector<int32_t>{195, 243, 291, 339, 771, 819, 867, 915}));
    EXPECT_EQ(YDelay::GetTapLoop(-1), nullptr);
    EXPECT_EQ(YDelay::GetTapLoop(Form::kFormCount), nullptr);
}

// The block process's choice of variant from the module's and the tap's state.
TEST(YDelayTapForms, TheChoiceFollowsTheRule)
{
    struct Case
    {
        const char* name;
        YDelayTapChoice choice;
        int32_t variant;
    };
    auto with = [](auto edit) {
        YDelayTapChoice c;
        edit(c);
        return c;
    };
    const Case cases[] = {
        {"all off", {}, 0},
        {"worked example", with([](YDelayTapChoice& c) {
             c.Mode = 1, c.RightOffsetLength = 5, c.FeedbackFilter = c.LowPassOn = true, c.SaturationRuns = true;
             c.Algorithm = 1;
         }),
         259},
        {"Mode 3 runs nothing", with([](YDelayTapChoice& c) { c.Mode = 3; }), YDelayTapChoice::kNoForm},
        {"Mode -1 runs nothing", with([](YDelayTapChoice& c) { c.Mode = -1; }), YDelayTapChoice::kNoForm},
        {"Silence wins over Freeze", with([](YDelayTapChoice& c) { c.Silence = c.FreezeFading = true; }), 2},
        {"Freeze", with([](YDelayTapChoice& c) { c.FreezeFading = true; }), 4},
        {"input filter: no section", with([](YDelayTapChoice& c) { c.HighPassOn = c.LowPassOn = true; }), 0},
        {"both sections", with([](YDelayTapChoice& c) { c.FeedbackFilter = c.HighPassOn = c.LowPassOn = true; }), 36},
        {"high-pass only", with([](YDelayTapChoice& c) { c.FeedbackFilter = c.HighPassOn = true; }), 24},
        {"Algorithm 7 is Modern", with([](YDelayTapChoice& c) { c.Algorithm = 7; }), 1},
        {"offset of 1 sample", with([](YDelayTapChoice& c) { c.LeftOffsetLength = 1; }), 96},
        {"ramped PingPong", with([](YDelayTapChoice& c) { c.Ramped = true, c.Mode = 2; }), 960},
        {"Classic Silence Modern (a shared twin)", with([](YDelayTapChoice& c) {
             c.Mode = 1, c.Silence = true, c.Algorithm = 1;
         }),
         195},
    };
    for (const Case& c : cases) EXPECT_EQ(c.choice.Variant(), c.variant) << c.name;
    // The shared twin runs the Default loop.
    EXPECT_EQ(YDelay::GetTapLoop(195), YDelay::GetTapLoop(3));
}
}  // namespace YDelayTapFormsTest
