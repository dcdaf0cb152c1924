// Recursive filter kernels and cascades against plain double-precision references that take one
// sample at a time through one section at a time.
#include "simd/YSimdFilterKernels.h"

#include "SimdTestBuilds.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace simd_filter_kernels_test
{
namespace
{
using VF = std::vector<float>;
using VD = std::vector<double>;

double Limit(double y)
{
    return std::clamp(y, -100000.0, 100000.0);
}

// A stable section with poles at radius r and angle theta and the given zeros' weights.
void SetSection(YBiquadDesign& s, double r, double theta, double b0, double b1, double b2)
{
    s.b0 = b0;
    s.b1 = b1;
    s.b2 = b2;
    s.a1n = 2.0 * r * std::cos(theta);
    s.a2n = -r * r;
    s.Changed = 1;
}

std::vector<YBiquadDesign> RandomSections(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> radius(0.3, 0.97), angle(0.05, 3.0), weight(-1.0, 1.0);
    std::vector<YBiquadDesign> sections(size_t(std::max(n, 0)));
    for (auto& s : sections)
        SetSection(s, radius(rng), angle(rng), 0.5 + 0.5 * std::fabs(weight(rng)), weight(rng), weight(rng));
    return sections;
}

VF Noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    VF v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

// One sample through one section, as the definition states.
double RefStep(const YBiquadDesign& s, YBiquadState& m, double x)
{
    const double y = Limit(s.b0 * x + s.b1 * m.x1 + s.b2 * m.x2 + s.a1n * m.y1 + s.a2n * m.y2);
    m.x2 = m.x1;
    m.x1 = x;
    m.y2 = m.y1;
    m.y1 = y;
    return y;
}

// The cascade in double, section after section per sample (the unpaired meaning of the states).
// `peak` receives the largest value between sections: the float paths round there.
VD RefCascade(const std::vector<YBiquadDesign>& sections, std::vector<YBiquadState>& states, const VD& input,
              double* peak = nullptr)
{
    VD out(input.size());
    double largest = 1.0;
    for (size_t i = 0; i < input.size(); ++i)
    {
        double y = input[i];
        for (size_t k = 0; k < sections.size(); ++k)
        {
            y = RefStep(sections[k], states[k], y);
            largest = std::max(largest, std::fabs(y));
        }
        out[i] = y;
    }
    if (peak)
        *peak = largest;
    return out;
}

void ExpectNearRel(double got, double want, double rel, const std::string& where)
{
    EXPECT_NEAR(got, want, rel * std::max(1.0, std::fabs(want))) << where;
}
}  // namespace

TEST(YSimdFilterKernels, SectionsMatchTheReferenceForEveryLengthAndSplit)
{
    auto sections = RandomSections(1, 7);
    YBiquadDesign& s = sections[0];
    for (const auto& b : RunnableBuilds(YSimdKernelTable::VecBiquadFilter))
    {
        for (int n : {0, 1, 2, 3, 7, 8, 17, 1000})
        {
            const VF in = Noise(size_t(n), 11 + unsigned(n));
            YBiquadState ref{0.1, 0.2, -0.3, 0.4}, got = ref;
            VF out(size_t(n) + 2, 777.0f);
            b.function(&s, &got, in.data(), out.data() + 1, n);
            EXPECT_EQ(out[0], 777.0f);
            EXPECT_EQ(out[size_t(n) + 1], 777.0f);
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(out[size_t(i) + 1], float(RefStep(s, ref, in[size_t(i)]))) << b.name << " n=" << n;
            EXPECT_EQ(got.y1, ref.y1);
            EXPECT_EQ(got.x1, ref.x1);
            EXPECT_EQ(got.y2, ref.y2);
            EXPECT_EQ(got.x2, ref.x2);
        }
    }
    for (auto* entry : {&YSimdKernelTable::VecBiquadFilterDouble, &YSimdKernelTable::VecBiquadFilterDoubleScratch})
    {
        for (const auto& b : RunnableBuilds(*entry))
        {
            const VF noise = Noise(1001, 3);
            VD in(noise.begin(), noise.end());
            // In place, in odd pieces: the same as one sample at a time.
            YBiquadState ref, got;
            VD want(in.size());
            for (size_t i = 0; i < in.size(); ++i)
                want[i] = RefStep(s, ref, in[i]);
            VD buffer(in.size() + 2);
            std::copy(in.begin(), in.end(), buffer.begin() + 2);
            int at = 0;
            for (int piece : {1, 17, 2, 600, 381})
            {
                b.function(&s, &got, buffer.data() + 2 + at, buffer.data() + 2 + at, piece);
                at += piece;
            }
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_EQ(buffer[i + 2], want[i]) << b.name << " i=" << i;
            EXPECT_EQ(got.y1, ref.y1);
            EXPECT_EQ(got.y2, ref.y2);
        }
    }
}

TEST(YSimdFilterKernels, PassThroughSectionCopiesExactly)
{
    YBiquadDesign s;  // b0 = 1, the rest 0
    YBiquadState m;
    const VF in = Noise(33, 5);
    VF out(in.size());
    YSimdKernelTable::VecBiquadFilter(&s, &m, in.data(), out.data(), int32_t(in.size()));
    EXPECT_EQ(out, in);
}

TEST(YSimdFilterKernels, UnstableSectionStaysWithinTheLimit)
{
    YBiquadDesign s;
    s.b0 = 1.0;
    s.a1n = 1.9;
    s.a2n = -0.9;  // a pole at 1: a step input grows without end
    YBiquadState m;
    VF in(20000, 1.0f), out(in.size());
    YSimdKernelTable::VecBiquadFilter(&s, &m, in.data(), out.data(), int32_t(in.size()));
    for (float y : out)
        ASSERT_LE(std::fabs(y), 100000.0f);
    EXPECT_EQ(out.back(), 100000.0f);
    EXPECT_EQ(m.y1, 100000.0);

    // The cascades and the fourth-order set keep the same limit.
    std::vector<YBiquadDesign> two(2, s);
    two[0].Pairable = 1;
    for (bool pairing : {false, true})
    {
        std::vector<YBiquadState> states(2);
        VF o(in.size());
        YSimdKernelTable::VecBiquadCascade(two.data(), states.data(), 2, in.data(), o.data(), int32_t(in.size()),
                                           pairing);
        for (float y : o)
            ASSERT_LE(std::fabs(y), 100000.0f) << pairing;
    }
}

TEST(YSimdFilterKernels, SaturatedSectionWithoutDriveIsThePlainSection)
{
    auto sections = RandomSections(1, 9);
    const VF in = Noise(257, 2);
    YBiquadState a{0.5, 0.25, -0.5, 0.125}, b = a;
    VF plain(in.size()), saturated(in.size());
    YSimdKernelTable::VecBiquadFilter(&sections[0], &a, in.data(), plain.data(), int32_t(in.size()));
    YSimdKernelTable::VecBiquadFilterSaturated(&sections[0], &b, in.data(), saturated.data(), int32_t(in.size()), 0.0);
    EXPECT_EQ(plain, saturated);
    EXPECT_EQ(a.y1, b.y1);

    // Full drive and a large input: the destination gets the linear output, the state the bent one.
    YBiquadDesign gain;
    gain.b0 = 5.0;
    YBiquadState m;
    const float big = 1.0f;
    float y = 0.0f;
    YSimdKernelTable::VecBiquadFilterSaturated(&gain, &m, &big, &y, 1, 1.0);
    EXPECT_EQ(y, 5.0f);
    EXPECT_NEAR(m.y1, 0.016643047382363805 * 5.0 + 0.9461024711289657, 1e-15);
    // Below 2.65 the curve follows tanh closely.
    const float small = -0.3f;
    YBiquadState m2;
    YSimdKernelTable::VecBiquadFilterSaturated(&gain, &m2, &small, &y, 1, 1.0);
    EXPECT_NEAR(m2.y1, std::tanh(-1.5), 0.0005);
}

TEST(YSimdFilterKernels, OnePoleSmoother)
{
    const VF in = Noise(19, 4);
    VF out(in.size());
    double y = 0.25;
    const double got = YSimdKernelTable::VecOnePoleFilter(out.data(), in.data(), int32_t(in.size()), 0.1, 0.9, 0.25);
    for (size_t i = 0; i < in.size(); ++i)
    {
        y = 0.9 * y + 0.1 * double(in[i]);
        EXPECT_EQ(out[i], float(y));
    }
    EXPECT_EQ(got, y);
    EXPECT_EQ(YSimdKernelTable::VecOnePoleFilter(out.data(), in.data(), 0, 0.1, 0.9, 0.75), 0.75);
    EXPECT_EQ(YSimdKernelTable::VecOnePoleFilter(out.data(), in.data(), -4, 0.1, 0.9, 0.75), 0.75);
}

TEST(YSimdFilterKernels, CombinedPairIsTheSeriesOfItsSections)
{
    auto sections = RandomSections(2, 21);
    YBiquadPairTable table;
    YSimdKernelTable::CombineBiquadPair(&table, &sections[0], &sections[1]);
    EXPECT_EQ(table.Changed, 1);
    const VF noise = Noise(500, 8);
    VD in(noise.begin(), noise.end()), samples = in;
    YIIR4State state;
    YSimdKernelTable::VecIIR4FilterDouble(&table, &state, samples.data(), 300);
    YSimdKernelTable::VecIIR4FilterDouble(&table, &state, samples.data() + 300, 200);
    std::vector<YBiquadState> states(2);
    const VD want = RefCascade(sections, states, in);
    for (size_t i = 0; i < in.size(); ++i)
        ExpectNearRel(samples[i], want[i], 1e-11, "i=" + std::to_string(i));
    // The newest memory first.
    EXPECT_EQ(state.x1, in[499]);
    EXPECT_EQ(state.x4, in[496]);
    EXPECT_EQ(state.y1, samples[499]);
    EXPECT_EQ(state.y3, samples[497]);

    // With a pass-through second section the pair is the first section itself.
    YBiquadDesign unit;
    YSimdKernelTable::CombineBiquadPair(&table, &sections[0], &unit);
    EXPECT_EQ(table.b[0], sections[0].b0);
    EXPECT_EQ(table.b[1], sections[0].b1);
    EXPECT_EQ(table.b[2], sections[0].b2);
    EXPECT_EQ(table.b[3], 0.0);
    EXPECT_EQ(table.b[4], 0.0);
    EXPECT_EQ(table.c[0], sections[0].a1n);
    EXPECT_EQ(table.c[1], sections[0].a2n);
    EXPECT_EQ(table.c[2], 0.0);
    EXPECT_EQ(table.c[3], 0.0);
}

TEST(YSimdFilterKernels, SectionStepTableReadsAsItsRecursion)
{
    YBiquadDesign s;
    const double a = 0.7, b = -0.2;
    s.a1n = a;
    s.a2n = b;
    YSimdKernelTable::BuildBiquadStepTable(&s);
    EXPECT_EQ(s.Changed, 0);
    ASSERT_EQ(s.StepTable, s.StepArea);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s.StepTable) % 32, 0u);
    const double want[24] = {b, a * b, b * (a * a + b), b * (a * a * a + 2 * a * b), a, a * a + b, a * a * a + 2 * a * b,
                             a * a * a * a + 3 * a * a * b + b * b, 1, a, a * a + b, a * a * a + 2 * a * b, 0, 1, a,
                             a * a + b, 0, 0, 1, a, 0, 0, 0, 1};
    for (int i = 0; i < 24; ++i)
        EXPECT_NEAR(s.StepTable[i], want[i], 1e-15) << i;
}

TEST(YSimdFilterKernels, FourthOrderStepTablePredictsFourOutputs)
{
    auto sections = RandomSections(2, 31);
    YBiquadPairTable table;
    YSimdKernelTable::CombineBiquadPair(&table, &sections[0], &sections[1]);
    YSimdKernelTable::BuildIIR4StepTable(&table);
    EXPECT_EQ(table.Changed, 0);
    ASSERT_EQ(table.StepTable, table.StepArea);
    // Run 8 samples; predict outputs 4..7 from the memory after sample 3 and the new inputs.
    const VF noise = Noise(8, 12);
    VD x(noise.begin(), noise.end()), y = x;
    YIIR4State st;
    YSimdKernelTable::VecIIR4FilterDouble(&table, &st, y.data(), 8);
    for (int k = 0; k < 4; ++k)
    {
        double p = 0.0;
        for (int r = 0; r < 4; ++r)
        {
            p += table.StepTable[4 * r + k] * x[size_t(3 - r)];
            p += table.StepTable[16 + 4 * r + k] * x[size_t(4 + r)];
            p += table.StepTable[32 + 4 * r + k] * y[size_t(3 - r)];
        }
        EXPECT_NEAR(p, y[size_t(4 + k)], 1e-12) << k;
    }
}

TEST(YSimdFilterKernels, TransitionTableIsMadeOnceAndRecombinedAfterChanges)
{
    auto sections = RandomSections(2, 41);
    YBiquadState s0{1, 2, 3, 4}, s1{5, 6, 7, 8};
    YBiquadPairTable* t = YKernelState::GetTransitionTable(&sections[0], &sections[1], &s0, &s1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, sections[0].PairTable.get());
    EXPECT_EQ(s0.y1, 0.0);
    EXPECT_EQ(s1.x2, 0.0);
    EXPECT_EQ(sections[0].Changed, 0);
    EXPECT_EQ(sections[1].Changed, 0);
    EXPECT_EQ(t->Changed, 1);

    // Unchanged: the same record, nothing touched.
    t->Changed = 0;
    s0 = {1, 2, 3, 4};
    {
        AllocationCounter counter;
        EXPECT_EQ(YKernelState::GetTransitionTable(&sections[0], &sections[1], &s0, &s1), t);
        EXPECT_EQ(counter.Count(), 0);
    }
    EXPECT_EQ(t->Changed, 0);
    EXPECT_EQ(s0.y1, 1.0);

    // The second section changes: only its step table is rebuilt, the pair recombined, the
    // memory kept.
    sections[0].StepArea[0] = 123.0;  // a marker that a rebuild would overwrite
    sections[1].b0 = 2.0;
    sections[1].Changed = 1;
    EXPECT_EQ(YKernelState::GetTransitionTable(&sections[0], &sections[1], &s0, &s1), t);
    EXPECT_EQ(sections[0].StepArea[0], 123.0);
    EXPECT_EQ(sections[1].Changed, 0);
    EXPECT_EQ(t->Changed, 1);
    EXPECT_EQ(t->b[0], sections[0].b0 * 2.0);
    EXPECT_EQ(s0.y1, 1.0);

    // Null states on first use: made, nothing cleared.
    auto more = RandomSections(2, 42);
    EXPECT_NE(YKernelState::GetTransitionTable(&more[0], &more[1], nullptr, nullptr), nullptr);
}

namespace
{
struct CascadeCase
{
    int sections;
    int samples;
    bool pairing;
};

// Runs the float cascade kernel over `in` in the given pieces.
VF RunCascade(std::vector<YBiquadDesign>& sections, std::vector<YBiquadState>& states, const VF& in,
              const std::vector<int>& pieces, bool pairing, bool indirect)
{
    VF out(in.size());
    std::vector<YBiquadDesign*> sp;
    std::vector<YBiquadState*> stp;
    for (size_t i = 0; i < sections.size(); ++i)
    {
        sp.push_back(&sections[i]);
        stp.push_back(&states[i]);
    }
    int at = 0;
    for (int piece : pieces)
    {
        if (indirect)
            YSimdKernelTable::VecBiquadCascadeIndirect(sp.data(), stp.data(), int32_t(sections.size()),
                                                       in.data() + at, out.data() + at, piece, pairing);
        else
            YSimdKernelTable::VecBiquadCascade(sections.data(), states.data(), int32_t(sections.size()),
                                               in.data() + at, out.data() + at, piece, pairing);
        at += piece;
    }
    return out;
}
}  // namespace

TEST(YSimdFilterKernels, CascadesMatchTheSampleBySampleReference)
{
    std::vector<CascadeCase> cases;
    for (int n = 1; n <= 9; ++n)
        for (bool pairing : {false, true})
            cases.push_back({n, 1000, pairing});
    cases.push_back({40, 3000, false});
    cases.push_back({40, 3000, true});
    for (const auto& c : cases)
    {
        for (bool indirect : {false, true})
        {
            const std::string where = "sections=" + std::to_string(c.sections) + " pairing=" +
                                      std::to_string(c.pairing) + " indirect=" + std::to_string(indirect);
            auto sections = RandomSections(c.sections, 100 + unsigned(c.sections));
            sections[0].Pairable = 1;
            const VF in = Noise(size_t(c.samples), 200 + unsigned(c.sections));
            std::vector<YBiquadState> refStates(sections.size());
            double scale = 1.0;
            const VD want = RefCascade(sections, refStates, VD(in.begin(), in.end()), &scale);

            // One call; then the same in calls of one sample; then mixed pieces.
            std::vector<int> mixed;
            for (int left = c.samples, k = 0; left > 0; ++k)
            {
                const int piece = std::min(left, std::vector<int>{1, 7, 9, 601, 3, 256, 257}[size_t(k % 7)]);
                mixed.push_back(piece);
                left -= piece;
            }
            for (const auto& pieces : {std::vector<int>{c.samples}, std::vector<int>(size_t(c.samples), 1), mixed})
            {
                auto copy = sections;
                std::vector<YBiquadState> states(sections.size());
                const VF got = RunCascade(copy, states, in, pieces, c.pairing, indirect);
                for (size_t i = 0; i < in.size(); ++i)
                    ASSERT_NEAR(got[i], want[i], 2e-6 * scale) << where << " pieces=" << pieces.size() << " i=" << i;
                if (!c.pairing)
                {
                    // Unpaired states mean what the reference's do.
                    for (size_t k = 0; k < sections.size(); ++k)
                        EXPECT_NEAR(states[k].y1, refStates[k].y1, 1e-5 * scale) << where;
                }
            }
        }
    }
}

TEST(YSimdFilterKernels, DoubleCascadesMatchTheReferenceClosely)
{
    for (int n : {1, 2, 3, 5, 9, 40})
    {
        for (bool pairing : {false, true})
        {
            auto sections = RandomSections(n, 300 + unsigned(n));
            sections[0].Pairable = 1;
            const VF noise = Noise(1000, 400 + unsigned(n));
            const VD in(noise.begin(), noise.end());
            std::vector<YBiquadState> refStates(sections.size()), states(sections.size()), states1(sections.size());
            const VD want = RefCascade(sections, refStates, in);
            auto copy = sections, copy1 = sections;
            VD out(in.size()), out1(in.size());
            YSimdKernelTable::VecBiquadCascadeDouble(copy.data(), states.data(), n, in.data(), out.data(), 1000, pairing);
            std::vector<YBiquadDesign*> sp;
            std::vector<YBiquadState*> stp;
            for (int k = 0; k < n; ++k)
            {
                sp.push_back(&copy1[size_t(k)]);
                stp.push_back(&states1[size_t(k)]);
            }
            for (int i = 0; i < 1000; ++i)
                YSimdKernelTable::VecBiquadCascadeIndirectDouble(sp.data(), stp.data(), n, in.data() + i,
                                                                 out1.data() + i, 1, pairing);
            for (size_t i = 0; i < in.size(); ++i)
            {
                ExpectNearRel(out[i], want[i], 1e-10, "chunked n=" + std::to_string(n));
                ExpectNearRel(out1[i], want[i], 1e-10, "single n=" + std::to_string(n));
            }
            if (!pairing)
                for (int k = 0; k < n; ++k)
                {
                    EXPECT_EQ(states[size_t(k)].x1, refStates[size_t(k)].x1);
                    ExpectNearRel(states[size_t(k)].y2, refStates[size_t(k)].y2, 1e-10, "state");
                }
        }
    }
}

TEST(YSimdFilterKernels, PairedStatesHoldTheFourthOrderMemory)
{
    // Three sections, pairing on: (0, 1) paired, section 2 plain, in both paths.
    auto sections = RandomSections(3, 55);
    sections[0].Pairable = 1;
    const VF in = Noise(64, 56);
    std::vector<YBiquadState> states(3);
    auto copy = sections;
    VF out(in.size());
    YSimdKernelTable::VecBiquadCascade(copy.data(), states.data(), 3, in.data(), out.data(), 64, true);
    // First section's x1, x2 are the pair's last inputs; the second's x1, x2 the two before.
    EXPECT_EQ(states[0].x1, double(in[63]));
    EXPECT_EQ(states[0].x2, double(in[62]));
    EXPECT_EQ(states[1].x1, double(in[61]));
    EXPECT_EQ(states[1].x2, double(in[60]));
    // The plain third section saw the pair's output as its input.
    std::vector<YBiquadState> ref(3);
    const VD want = RefCascade(sections, ref, VD(in.begin(), in.end()));
    EXPECT_NEAR(states[2].y1, ref[2].y1, 1e-9);
    EXPECT_NEAR(states[2].x1, ref[1].y1, 1e-9);

    // First use zeroes the pair's memory once; later calls keep it.
    auto fresh = sections;
    std::vector<YBiquadState> dirty(3, YBiquadState{9, 9, 9, 9});
    VF o(4);
    YSimdKernelTable::VecBiquadCascade(fresh.data(), dirty.data(), 3, in.data(), o.data(), 4, true);
    EXPECT_EQ(dirty[0].x2, double(in[2]));
    EXPECT_EQ(dirty[1].x1, double(in[1]));
    EXPECT_EQ(dirty[1].x2, double(in[0]));  // was 9: cleared when the pair record was made
}

TEST(YSimdFilterKernels, CascadeWithoutSectionsCopies)
{
    const VF in = Noise(13, 3);
    VF out(in.size(), 0.0f);
    YSimdKernelTable::VecBiquadCascade(nullptr, nullptr, 0, in.data(), out.data(), 13, true);
    EXPECT_EQ(out, in);
    VF same = in;
    YSimdKernelTable::VecBiquadCascade(nullptr, nullptr, 0, same.data(), same.data(), 13, true);
    EXPECT_EQ(same, in);
    VF untouched(4, 5.0f);
    YSimdKernelTable::VecBiquadCascade(nullptr, nullptr, 0, in.data(), untouched.data(), 0, true);
    EXPECT_EQ(untouched, VF(4, 5.0f));
}

TEST(YSimdFilterKernels, SteadyCascadesDoNotAllocate)
{
    auto sections = RandomSections(10, 77);
    sections[0].Pairable = 1;
    std::vector<YBiquadState> states(10);
    const VF in = Noise(1000, 78);
    VF out(in.size());
    // The pair records are made at set-up.
    for (int k = 0; k + 1 < 10; k += 2)
        YKernelState::GetTransitionTable(&sections[size_t(k)], &sections[size_t(k + 1)], nullptr, nullptr);
    AllocationCounter counter;
    for (int n : {1000, 3, 1, 257})
        YSimdKernelTable::VecBiquadCascade(sections.data(), states.data(), 10, in.data(), out.data(), n, true);
    sections[3].Changed = 1;  // a redesign between blocks recombines without allocating
    YSimdKernelTable::VecBiquadCascade(sections.data(), states.data(), 10, in.data(), out.data(), 500, true);
    EXPECT_EQ(counter.Count(), 0);
}
}  // namespace simd_filter_kernels_test
