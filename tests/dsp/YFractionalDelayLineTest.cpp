#include "dsp/YCrossfadeDelayLine.h"
#include "dsp/YFractionalDelayLine.h"

#include "PythonOracle.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fractional_delay_line_test
{
namespace
{
// An independent model of both line kinds, written from their description with numpy float32
// samples and double positions; its ring grows by reallocation (new samples zero), where the
// tested line grows within a reservation. Input: the samples on one line, then one command per
// line: "F n" / "X n" set a length as the fractional / crossfading kind, "P n" / "Q n" process
// the next n input samples by the fractional / crossfading block operation ("S n" / "T n" by
// the per-sample Read and Write), "R n" empties the line with crossfade length n. Output: per set "result size", per process the samples.
const char* const kModel = R"PY(
import sys, math
import numpy as np
f32 = np.float32

def ring_size(L):
    return 2 if L < 2 else 1 << L.bit_length()

class Line:
    def __init__(s):
        s.buf = np.zeros(0, f32); s.kind = 0; s.fade = 1024; s.clear()
    def clear(s):
        s.used = s.length = s.pending = s.size = s.w = s.r = s.nr = s.rem = 0
        s.pos = 0.0; s.step = 0.0
    def storage(s, n):
        if len(s.buf) < n:
            s.buf = np.concatenate([s.buf, np.zeros(n - len(s.buf), f32)])
    def discard(s):
        s.buf = np.zeros(0, f32); s.clear()
    def first(s, L):
        s.size = ring_size(L)
        if s.used < s.size:
            s.storage(s.size); s.used = s.size
        s.buf[:s.used] = 0
        s.rem = 0; s.pending = s.length = L; s.r = 0; s.w = L
    def unwrap(s, k):
        if s.length < 2 or s.w >= k:
            return
        need = s.size + k
        if s.used < need:
            s.storage(1 << (need - 1).bit_length()); s.used = need
        s.buf[s.size:s.size + k] = s.buf[0:k].copy()
        s.buf[0:s.size] = s.buf[k:k + s.size].copy()
        m = s.size - 1
        s.r = (s.r - k + s.size) & m
        s.pos = math.fmod(s.size - k + s.pos, s.size)
        s.w = (s.w - k + s.size) & m
    def grow(s, L, oldest):
        if L > s.length and ring_size(L) > s.size:
            s.unwrap(oldest)
            s.size = ring_size(L)
            if s.used < s.size:
                s.storage(s.size); s.used = s.size
            return True
        return False

    def frac_set(s, L):
        if L <= 0:
            s.clear(); return True
        if s.kind != 0:
            s.kind = 0
            if s.rem > 0: s.discard()
        if L == s.length: return False
        if s.length == 0:
            s.first(L); return True
        gl = s.rem > 0
        s.grow(L, int(s.pos) if gl else s.r)
        if gl:
            x = math.fmod(s.size - s.pos + s.w, s.size)
        else:
            x = float(s.length); s.pos = float(s.r)
        if x > 2.0:
            s.step = x / L; s.rem = L; s.length = L; return True
        s.rem = 0
        s.r = (s.w - L + s.size) & (s.size - 1)
        s.buf[:s.size] = s.buf[max(s.w, 1) - 1]
        s.length = L
        return True

    def frac_process(s, x):
        if s.length <= 0: return x
        out = x.copy(); m = s.size - 1; n = len(x); i = 0
        if s.rem > 0:
            k = min(s.rem, n)
            for i in range(k):
                p = s.pos; I = int(p)
                a = s.buf[I]; b = s.buf[(I + 1) & m]
                s.pos = math.fmod(p + s.step, s.size)
                if s.rem - i <= 1:
                    s.r = int(round(s.pos)) & m
                o = f32(p - I) * (b - a) + a
                s.buf[s.w] = x[i]; s.w = (s.w + 1) & m
                out[i] = o
            s.rem -= k; i = k
        else:
            i = 0
        for j in range(i, n):
            o = s.buf[s.r & m]; s.buf[s.w & m] = x[j]
            s.r = (s.r + 1) & m; s.w = (s.w + 1) & m; out[j] = o
        return out

    def xf_set(s, L):
        if L <= 0:
            s.clear(); return True
        if s.kind != 1:
            s.kind = 1
            if s.rem > 0: s.discard()
        if L == s.length: return False
        if s.length == 0:
            s.first(L); return True
        if s.rem > 0:
            s.pending = L; return True
        old = s.size
        if s.grow(L, s.r):
            s.buf[old:s.size] = 0
        s.nr = (s.w - L + s.size) % s.size
        if s.fade < 2: s.fade = 1
        s.rem = s.fade; s.pos = 1.0 / s.fade
        s.pending = s.length = L
        return True

    def xf_process(s, x):
        if s.length <= 0: return x
        out = x.copy(); n = len(x); i = 0
        while s.rem > 0 and i < n:
            m = s.size - 1
            a = s.buf[s.r & m]; b = s.buf[s.nr & m]; g = s.rem
            s.r = ((s.r & m) + 1) & m; s.nr = ((s.nr & m) + 1) & m
            s.buf[s.w & m] = x[i]; s.w = ((s.w & m) + 1) & m
            s.rem -= 1
            wgt = f32(g * s.pos)
            if g <= 1:
                s.r = s.nr
                if s.pending != s.length: s.xf_set(s.pending)
            out[i] = b + (a - b) * wgt
            i += 1
        m = s.size - 1
        for j in range(i, n):
            o = s.buf[s.r & m]; s.buf[s.w & m] = x[j]
            s.r = (s.r + 1) & m; s.w = (s.w + 1) & m; out[j] = o
        return out

lines = sys.stdin.read().split('\n')
data = np.array([float(v) for v in lines[0].split()], dtype=f32)
at = 0; line = Line(); res = []
for cmd in lines[1:]:
    if not cmd.strip(): continue
    op, n = cmd.split(); n = int(n)
    if op == 'F': res.append('%d %d' % (line.frac_set(n), line.size))
    elif op == 'X': res.append('%d %d' % (line.xf_set(n), line.size))
    elif op == 'R': line.clear(); line.fade = n
    else:
        block = data[at:at + n]; at += n
        out = line.frac_process(block) if op in 'PS' else line.xf_process(block)
        res.append(' '.join('%.9g' % v for v in out))
print('\n'.join(res))
)PY";

std::vector<float> Noise(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(static_cast<size_t>(n));
    for (float& x : v)
        x = d(rng);
    return v;
}

// Runs the commands on a line reserved for `longest` samples; the same trace format as the model.
std::vector<double> RunLine(const std::vector<std::string>& commands, const std::vector<float>& input, int longest)
{
    YFractionalDelayLine line;
    line.Reserve(longest);
    std::vector<double> trace;
    size_t at = 0;
    for (const std::string& command : commands)
    {
        char op = 0;
        int n = 0;
        std::sscanf(command.c_str(), "%c %d", &op, &n);
        if (op == 'F' || op == 'X')
        {
            const bool changed = op == 'F' ? line.SetLength(n) : YCrossfadeDelayLine::SetLength(line, n);
            trace.push_back(changed ? 1 : 0);
            trace.push_back(line.GetSize());
        }
        else if (op == 'R')
            line.Restart(n);
        else
        {
            std::vector<float> block(input.begin() + long(at), input.begin() + long(at) + n);
            at += size_t(n);
            if (op == 'P')
                line.ProcessBlock(block.data(), n);
            else if (op == 'Q')
                YCrossfadeDelayLine::ProcessBlock(line, block.data(), n);
            else if (line.GetLength() > 0)
                for (float& x : block)
                {
                    const float delayed = op == 'S' ? line.Read() : YCrossfadeDelayLine::Read(line);
                    if (op == 'S')
                        line.Write(x);
                    else
                        YCrossfadeDelayLine::Write(line, x);
                    x = delayed;
                }
            trace.insert(trace.end(), block.begin(), block.end());
        }
    }
    return trace;
}

std::vector<double> RunModel(const std::vector<std::string>& commands, const std::vector<float>& input)
{
    std::ostringstream text;
    char number[32];
    for (float x : input)
    {
        std::snprintf(number, sizeof number, "%.9g ", double(x));
        text << number;
    }
    text << '\n';
    for (const std::string& c : commands)
        text << c << '\n';
    const PythonResult r = RunPython(kModel, text.str());
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<double> flat;
    for (const auto& row : ParseRows(r.out))
        flat.insert(flat.end(), row.begin(), row.end());
    return flat;
}

// Line and model agree sample for sample (and on every set's result and ring size).
void ExpectSameAsModel(const std::vector<std::string>& commands, const std::vector<float>& input, int longest)
{
    const std::vector<double> got = RunLine(commands, input, longest);
    const std::vector<double> want = RunModel(commands, input);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(float(got[i]), float(want[i])) << "at trace entry " << i;
}

std::vector<std::string> Blocks(char op, int total, int block)
{
    std::vector<std::string> out;
    for (int at = 0; at < total; at += block)
        out.push_back(std::string(1, op) + " " + std::to_string(std::min(block, total - at)));
    return out;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

int Total(const std::vector<std::string>& commands)
{
    int n = 0;
    for (const std::string& c : commands)
        if (c[0] == 'P' || c[0] == 'Q' || c[0] == 'S' || c[0] == 'T')
            n += std::stoi(c.substr(2));
    return n;
}
}  // namespace

// ---- the fractional kind -------------------------------------------------------------------------

TEST(YFractionalDelayLine, FirstLengthsGiveTheRingAboveTheLength)
{
    struct Case
    {
        int length, size;
    } cases[] = {{1, 2}, {2, 4}, {3, 4}, {4, 8}, {1000, 1024}, {1024, 2048}};
    for (const Case& c : cases)
    {
        YFractionalDelayLine line;
        line.Reserve(4096);
        EXPECT_TRUE(line.SetLength(c.length));
        EXPECT_EQ(line.GetSize(), c.size) << c.length;
        EXPECT_EQ(line.GetReadPos(), 0);
        EXPECT_EQ(line.GetWritePos(), c.length);
        EXPECT_FALSE(line.SetLength(c.length)) << "the same length again changes nothing";
    }
    // A length of 1: each output is the previous input.
    YFractionalDelayLine line;
    line.Reserve(1);
    line.SetLength(1);
    float x[4] = {1, 2, 3, 4};
    line.ProcessBlock(x, 4);
    EXPECT_EQ(std::vector<float>(x, x + 4), (std::vector<float>{0, 1, 2, 3}));
}

TEST(YFractionalDelayLine, GlideFrom100To200ReadsAtHalfSpeedThenDelaysExactly200)
{
    const std::vector<float> in = Noise(2000, 7);
    std::vector<std::string> commands = {"F 100"};
    Append(commands, Blocks('P', 300, 64));
    commands.push_back("F 200");
    Append(commands, Blocks('P', 1000, 37));
    ExpectSameAsModel(commands, in, 1000);

    YFractionalDelayLine line;
    line.Reserve(1000);
    line.SetLength(100);
    std::vector<float> out(in);
    line.ProcessBlock(out.data(), 300);
    line.SetLength(200);
    EXPECT_EQ(line.GetStep(), 0.5);
    EXPECT_EQ(line.GetRemaining(), 200);
    line.ProcessBlock(out.data() + 300, 200);
    EXPECT_EQ(line.GetRemaining(), 0);
    line.ProcessBlock(out.data() + 500, 1500);
    for (size_t i = 500; i < out.size(); ++i)
        ASSERT_EQ(out[i], in[i - 200]) << i;
}

TEST(YFractionalDelayLine, FromTwoSamplesTheLengthJumpsAndTheRingHoldsTheLastSample)
{
    const std::vector<float> in = Noise(300, 3);
    YFractionalDelayLine line;
    line.Reserve(100);
    line.SetLength(2);
    std::vector<float> out(in);
    line.ProcessBlock(out.data(), 20);
    EXPECT_TRUE(line.SetLength(50));
    EXPECT_EQ(line.GetRemaining(), 0);
    for (int i = 0; i < line.GetSize(); ++i)
        ASSERT_EQ(line.GetBuffer()[i], in[19]);
    line.ProcessBlock(out.data() + 20, 280);
    for (size_t i = 20; i < 70; ++i)
        EXPECT_EQ(out[i], in[19]);
    for (size_t i = 70; i < out.size(); ++i)
        ASSERT_EQ(out[i], in[i - 50]);

    std::vector<std::string> commands = {"F 2", "P 20", "F 50", "P 280"};
    ExpectSameAsModel(commands, in, 100);
}

TEST(YFractionalDelayLine, GrowingFrom64To256KeepsWrappedSamplesInOrder)
{
    const std::vector<float> in = Noise(3000, 11);
    YFractionalDelayLine line;
    line.Reserve(255);
    line.SetLength(40);
    std::vector<float> out(in);
    line.ProcessBlock(out.data(), 100);  // the live samples now wrap the end of the 64 ring
    ASSERT_EQ(line.GetSize(), 64);
    ASSERT_LT(line.GetWritePos(), line.GetReadPos());
    const int oldest = line.GetReadPos();
    const float oldestSample = line.GetBuffer()[oldest];
    AllocationCounter counter;
    EXPECT_TRUE(line.SetLength(200));
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(line.GetSize(), 256);
    EXPECT_EQ(line.GetBuffer()[0], oldestSample);
    // Written 40 samples ago, in order up to the write position.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(line.GetBuffer()[i], in[size_t(60 + i)]) << i;
    EXPECT_EQ(line.GetWritePos(), 40);

    std::vector<std::string> commands = {"F 40", "P 100", "F 200"};
    Append(commands, Blocks('P', 2900, 128));
    ExpectSameAsModel(commands, in, 255);
}

TEST(YFractionalDelayLine, EmptyLinesPassSamplesAndZeroRestartsFromSilence)
{
    YFractionalDelayLine line;
    line.Reserve(200);
    float x[3] = {1, 2, 3};
    line.ProcessBlock(x, 3);
    EXPECT_EQ(x[2], 3.0f);
    line.SetLength(100);
    std::vector<float> block(300, 1.0f);
    line.ProcessBlock(block.data(), 300);
    EXPECT_TRUE(line.SetLength(0));
    EXPECT_EQ(line.GetLength(), 0);
    line.SetLength(100);
    EXPECT_EQ(line.GetRemaining(), 0) << "no glide from an emptied line";
    block.assign(100, 1.0f);
    line.ProcessBlock(block.data(), 100);
    EXPECT_EQ(block, std::vector<float>(100, 0.0f));
}

// ---- the crossfading kind ------------------------------------------------------------------------

TEST(YCrossfadeDelayLine, FirstLengthGivesZerosThenTheInput)
{
    const std::vector<float> in = Noise(1500, 5);
    for (int length : {1, 3, 700})
    {
        YFractionalDelayLine line;
        line.Reserve(length);
        EXPECT_TRUE(YCrossfadeDelayLine::SetLength(line, length));
        EXPECT_EQ(line.GetKind(), YFractionalDelayLine::kKindCrossfade);
        std::vector<float> out(in);
        for (size_t at = 0; at < out.size(); at += 100)
            YCrossfadeDelayLine::ProcessBlock(line, out.data() + at, 100);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], i < size_t(length) ? 0.0f : in[i - size_t(length)]) << length << " " << i;
    }
}

TEST(YCrossfadeDelayLine, LengtheningFrom1000To5000GrowsTheRingAndLosesNothing)
{
    const std::vector<float> in = Noise(16000, 9);
    YFractionalDelayLine line;
    line.Reserve(8000);
    line.Restart(1);  // the switch in one sample, so the new tap is heard alone at once
    YCrossfadeDelayLine::SetLength(line, 1000);
    std::vector<float> out(in);
    YCrossfadeDelayLine::ProcessBlock(line, out.data(), 3000);  // wrapped in the 1024 ring
    ASSERT_EQ(line.GetSize(), 1024);
    EXPECT_TRUE(YCrossfadeDelayLine::SetLength(line, 5000));
    EXPECT_EQ(line.GetSize(), 8192);
    YCrossfadeDelayLine::ProcessBlock(line, out.data() + 3000, 13000);
    // The first sample still reads the old tap; then zeros until the samples the line held when it
    // grew (written at 2000..2999) come round, each exactly 5000 samples after it was written.
    EXPECT_EQ(out[3000], in[2000]);
    for (size_t i = 3001; i < 7000; ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    for (size_t i = 7000; i < out.size(); ++i)
        ASSERT_EQ(out[i], in[i - 5000]) << i;

    std::vector<std::string> commands = {"X 1000"};
    Append(commands, Blocks('Q', 3000, 256));
    commands.push_back("X 5000");
    Append(commands, Blocks('Q', 13000, 500));
    ExpectSameAsModel(commands, in, 8000);
}

TEST(YCrossfadeDelayLine, RequestsDuringAFadeStartOneMoreFadeToTheLast)
{
    const std::vector<float> in = Noise(9000, 13);
    YFractionalDelayLine line;
    line.Reserve(2000);
    line.Restart(2400);
    YCrossfadeDelayLine::SetLength(line, 500);
    std::vector<float> out(in);
    YCrossfadeDelayLine::ProcessBlock(line, out.data(), 1000);
    YCrossfadeDelayLine::SetLength(line, 800);
    EXPECT_EQ(line.GetRemaining(), 2400);
    EXPECT_EQ(line.GetFadeStep(), 1.0 / 2400.0);
    YCrossfadeDelayLine::ProcessBlock(line, out.data() + 1000, 100);
    EXPECT_TRUE(YCrossfadeDelayLine::SetLength(line, 1200));
    EXPECT_TRUE(YCrossfadeDelayLine::SetLength(line, 1300));
    EXPECT_FALSE(YCrossfadeDelayLine::SetLength(line, 800)) << "the running length again changes nothing";
    EXPECT_EQ(line.GetPendingLength(), 1300);
    EXPECT_EQ(line.GetLength(), 800);
    YCrossfadeDelayLine::ProcessBlock(line, out.data() + 1100, 2300);
    EXPECT_EQ(line.GetLength(), 1300) << "the next fade starts right after the first ends";
    EXPECT_EQ(line.GetRemaining(), 2400);
    YCrossfadeDelayLine::ProcessBlock(line, out.data() + 3400, 5600);
    // The 2400 samples of the first fade are mixed: the old tap's weight falls by 1/2400. The
    // new tap reads silence until the 500 samples the line held come round (the ring grew).
    for (size_t i = 1000; i < 3400; ++i)
    {
        const float a = in[i - 500], b = i >= 1300 ? in[i - 800] : 0.0f;
        const float w = float(double(3400 - i) / 2400.0);
        ASSERT_EQ(out[i], (a - b) * w + b) << i;
    }
    for (size_t i = 5800; i < out.size(); ++i)
        ASSERT_EQ(out[i], in[i - 1300]) << i;

    std::vector<std::string> commands = {"R 2400", "X 500", "Q 1000", "X 800", "Q 100", "X 1200", "X 1300", "X 800"};
    Append(commands, Blocks('Q', 7900, 333));
    ExpectSameAsModel(commands, in, 2000);
}

TEST(YCrossfadeDelayLine, FadeLengthsOfZeroAndOneSwitchAfterOneSample)
{
    for (int fade : {0, 1})
    {
        const std::vector<float> in = Noise(200, 17);
        YFractionalDelayLine line;
        line.Reserve(100);
        line.Restart(fade);
        YCrossfadeDelayLine::SetLength(line, 10);
        std::vector<float> out(in);
        YCrossfadeDelayLine::ProcessBlock(line, out.data(), 50);
        YCrossfadeDelayLine::SetLength(line, 5);
        EXPECT_EQ(line.GetFadeLength(), 1);
        YCrossfadeDelayLine::ProcessBlock(line, out.data() + 50, 150);
        EXPECT_EQ(out[50], in[40]) << "the old position, once";
        for (size_t i = 51; i < out.size(); ++i)
            ASSERT_EQ(out[i], in[i - 5]) << fade << " " << i;
    }
}

TEST(YCrossfadeDelayLine, AKindChangeDuringAGlideRestartsEmptyOtherwiseTheSamplesStay)
{
    const std::vector<float> in = Noise(1000, 19);
    {
        YFractionalDelayLine line;
        line.Reserve(400);
        line.SetLength(100);
        std::vector<float> out(in);
        line.ProcessBlock(out.data(), 200);
        line.SetLength(300);
        line.ProcessBlock(out.data() + 200, 10);
        ASSERT_GT(line.GetRemaining(), 0);
        EXPECT_TRUE(YCrossfadeDelayLine::SetLength(line, 50));
        EXPECT_EQ(line.GetRemaining(), 0);
        YCrossfadeDelayLine::ProcessBlock(line, out.data() + 210, 790);
        for (size_t i = 210; i < 260; ++i)
            ASSERT_EQ(out[i], 0.0f) << i;
        for (size_t i = 260; i < out.size(); ++i)
            ASSERT_EQ(out[i], in[i - 50]) << i;
    }
    {
        // No glide running: the same length under the other kind keeps playing the stored samples.
        YFractionalDelayLine line;
        line.Reserve(400);
        line.SetLength(100);
        std::vector<float> out(in);
        line.ProcessBlock(out.data(), 300);
        EXPECT_FALSE(YCrossfadeDelayLine::SetLength(line, 100));
        EXPECT_EQ(line.GetKind(), YFractionalDelayLine::kKindCrossfade);
        YCrossfadeDelayLine::ProcessBlock(line, out.data() + 300, 700);
        for (size_t i = 100; i < out.size(); ++i)
            ASSERT_EQ(out[i], in[i - 100]) << i;
    }
    // A crossfade running when the fractional kind takes over empties the line as well.
    std::vector<std::string> commands = {"R 64", "X 100", "Q 300", "X 150", "Q 10", "F 80", "Q 0"};
    Append(commands, Blocks('P', 690, 100));
    ExpectSameAsModel(commands, in, 400);
}

// ---- both kinds against the model ----------------------------------------------------------------

TEST(YFractionalDelayLine, RandomLengthsKindsBlocksAndSingleSamplesMatchTheModel)
{
    for (unsigned seed : {1u, 2u, 3u})
    {
        std::mt19937 rng(seed);
        std::vector<std::string> commands = {"R " + std::to_string(int(rng() % 300))};
        bool crossfade = false;
        for (int step = 0; step < 60; ++step)
        {
            if (rng() % 5 == 0)
                crossfade = !crossfade;
            const int r = int(rng() % 10);
            const int length = r == 0 ? 0 : r < 3 ? int(rng() % 4) : int(rng() % 3000);
            commands.push_back(std::string(crossfade ? "X " : "F ") + std::to_string(length));
            const int blocks = 1 + int(rng() % 3);
            for (int b = 0; b < blocks; ++b)
            {
                // Now and then sample by sample, as a loop over several lines runs them.
                const bool perSample = rng() % 4 == 0;
                const char* op = crossfade ? (perSample ? "T " : "Q ") : (perSample ? "S " : "P ");
                commands.push_back(op + std::to_string(1 + rng() % 700));
            }
        }
        const std::vector<float> in = Noise(Total(commands), seed);
        ExpectSameAsModel(commands, in, 3000);
    }
}

// ---- the real-time rules --------------------------------------------------------------------------

TEST(YFractionalDelayLine, LengthsBeyondTheReservationAreLimitedAndNothingAllocates)
{
    YFractionalDelayLine line;
    line.Reserve(1000);
    EXPECT_EQ(line.GetCapacity(), 1024);
    EXPECT_EQ(line.GetLongestLength(), 1023);
    std::vector<float> block(512, 0.5f);
    AllocationCounter counter;
    line.SetLength(10);
    line.ProcessBlock(block.data(), 512);
    line.SetLength(5000);
    EXPECT_EQ(line.GetLength(), 1023);
    line.ProcessBlock(block.data(), 512);
    YCrossfadeDelayLine::SetLength(line, 1 << 30);
    EXPECT_EQ(line.GetLength(), 1023);
    YCrossfadeDelayLine::SetLength(line, 7);
    YCrossfadeDelayLine::ProcessBlock(line, block.data(), 512);
    line.SetLength(900);
    line.ProcessBlock(block.data(), 512);
    EXPECT_EQ(counter.Count(), 0);
    // A line that was never reserved holds no delay: it passes its samples.
    YFractionalDelayLine bare;
    EXPECT_TRUE(bare.SetLength(100));
    EXPECT_EQ(bare.GetLength(), 0);
}

TEST(YDelayLineArray, TwoRecordsLiveInsideTheArrayMoreMoveToAPowerOfTwoBlock)
{
    YDelayLineArray lines;
    lines.SetCount(2);
    EXPECT_TRUE(lines.IsInline());
    EXPECT_EQ(lines.GetCapacity(), 2);
    lines[1].Reserve(100);
    lines[1].SetLength(50);
    const float* buffer = lines[1].GetBuffer();
    lines.SetCount(3);
    EXPECT_FALSE(lines.IsInline());
    EXPECT_EQ(lines.GetCapacity(), 4);
    EXPECT_EQ(lines[1].GetLength(), 50) << "records move with their state";
    EXPECT_EQ(lines[1].GetBuffer(), buffer) << "and keep their sample buffers";
    EXPECT_EQ(lines[2].GetLength(), 0);
    EXPECT_EQ(lines[2].GetFadeLength(), YFractionalDelayLine::kDefaultFadeLength);
    lines.SetCount(5);
    EXPECT_EQ(lines.GetCapacity(), 8);
    lines.SetCount(2);
    EXPECT_TRUE(lines.IsInline());
    EXPECT_EQ(lines[1].GetBuffer(), buffer);
    ResizeDelayLineArray(lines, 1);
    EXPECT_EQ(lines.GetCount(), 1);
    ResizeDelayLineArray(lines, 0);
    EXPECT_EQ(lines.GetCount(), 0);
    EXPECT_EQ(lines.GetCapacity(), 0);
}
// Fading out from the next read: the faded samples fall from 1 to 1 / m, the rest of the ring is
// cleared; a fade as long as the ring or longer fades all of it, a fade of 0 clears it.
TEST(YFractionalDelayLine, FadeOutFromReadFadesThenClears)
{
    struct Case
    {
        int32_t fade;
        float expected[8];
    };
    const Case cases[] = {
        {4, {1.0f, 0.75f, 0.5f, 0.25f, 0, 0, 0, 0}},
        {20, {1.0f, 0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.125f}},
        {0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        YFractionalDelayLine line;
        line.Reserve(5);
        line.SetLength(5);  // ring of 8
        for (int32_t i = 0; i < 11; ++i)
        {
            line.Read();
            line.Write(2.0f);
        }
        const int32_t read = line.GetReadPos();
        line.FadeOutFromRead(c.fade);
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ(line.GetBuffer()[(read + i) & 7], 2.0f * c.expected[i]) << c.fade << " " << i;
    }
    YFractionalDelayLine empty;
    empty.FadeOutFromRead(4);  // nothing to fade
    EXPECT_EQ(empty.GetSize(), 0);
}
}  // namespace fractional_delay_line_test
