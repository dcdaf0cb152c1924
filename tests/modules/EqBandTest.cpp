// The dynamic-equaliser band: its stored form (what a default band writes, names in any case,
// quality factors, the list's clamping, the older harmonic-switch form, a broken band dropped
// alone, hostile orders), the filter designer against the cookbook biquads in numpy/scipy, and
// the band design's harmonic series and frequency limits.
#include "modules/eq/EqBand.h"
#include "modules/eq/EqBandDesign.h"
#include "modules/eq/EqDesignedFilter.h"

#include "core/YException.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "support/Oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace eq_band_test
{
namespace
{
YString T(const char* s) { return YString::FromCString(s); }
YHashedKey K(const char* s) { return YHashedKey::FromText(T(s)); }

constexpr uint8_t kStore = YStoreContext::kStore | YStoreContext::kCurrentKeys;
constexpr uint8_t kLoad = YStoreContext::kCurrentKeys;

std::set<std::string> AttributeNames(YDataTreeNode& node)
{
    std::set<std::string> names;
    for (YDataTreeAttribute* a = node.m_Attributes.m_First; a; a = a->m_Next)
    {
        std::string n;
        const YString24& text = a->m_Key.GetName();
        for (int32_t i = 0; i < text.GetLength(); ++i) n += char(text[i]);
        names.insert(n);
    }
    return names;
}

void SetText(YDataTreeNode& node, const char* key, const char* text)
{
    YVariant v;
    v.SetText(T(text));
    node.SetAttribute(K(key), v);
}

void SetNumber(YDataTreeNode& node, const char* key, double value)
{
    YVariant v;
    v.SetDouble(value);
    node.SetAttribute(K(key), v);
}

EqShapeGraphDynamic Loaded(YDataTreeNode& node)
{
    EqShapeGraphDynamic band;
    band.Store(YStoreContext{kLoad, &node});
    return band;
}

TEST(EqShapeGraphDynamic, ADefaultBandWritesItsPositionAndShapeOnly)
{
    EqShapeGraphDynamic band(3.0, -6.0);
    YDataTreeNode node;
    band.Store(YStoreContext{kStore, &node});
    EXPECT_EQ(AttributeNames(node), (std::set<std::string>{"X", "Y", "Dynamics.Shape"}));
    EXPECT_EQ(node.GetAttributeString(K("Dynamics.Shape"), YString()).CompareNoCase(T("Squared")), 0);
    EXPECT_EQ(node.FindSubItem(T("Harmonics")), nullptr);
    EXPECT_EQ(node.FindSubItem(T("DynamicGainShape")), nullptr);

    EqShapeGraphDynamic back;
    back.Store(YStoreContext{kLoad, &node});
    EXPECT_EQ(back.X, 3.0);
    EXPECT_EQ(back.Y, -6.0);
    EXPECT_EQ(back.Dynamics.Shape, 1);
    EXPECT_NEAR(back.Quality, EqQuality::kDefault, 1e-12);
    EXPECT_EQ(back.Order, 5);
    EXPECT_EQ(back.AppliedFrequency, 3.0);
}

TEST(EqShapeGraphDynamic, NamesLoadInAnyCaseAndForeignNamesGiveTheirFallbacks)
{
    struct Case
    {
        const char* key;
        const char* text;  // null: key missing
        int32_t type, mode, shape;
    };
    const Case cases[] = {
        {"type", "lowpass", 12, 0, 0},   {"type", "HIGHSHELF", 7, 0, 0}, {"type", "Bell", 0, 0, 0},
        {"type", "", 0, 0, 0},           {"Dynamics.Mode", "entire SPECTRUM", 0, 2, 0},
        {"Dynamics.Mode", "Loud", 0, 0, 0}, {"Dynamics.Shape", "logarithmic", 0, 0, 2},
        {"Dynamics.Shape", "Cubic", 0, 0, 1}, {"Dynamics.Shape", "", 0, 0, 1}, {nullptr, nullptr, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "(missing)");
        YDataTreeNode node;
        if (c.key) SetText(node, c.key, c.text);
        const EqShapeGraphDynamic band = Loaded(node);
        EXPECT_EQ(band.Type, c.type);
        EXPECT_EQ(band.Dynamics.Mode, c.mode);
        EXPECT_EQ(band.Dynamics.Shape, c.shape);
    }
}

TEST(EqShapeGraphDynamic, QualityFactorsAndOrdersLoadWithinTheirRanges)
{
    struct Case
    {
        const char* key;
        double value;
        double quality;
        int32_t order;
    };
    const Case cases[] = {
        {"q", 0.05, 1.0, 5}, {"q", 20.0, 0.0, 5}, {"q", 500.0, 1.0, 5}, {"q", -3.0, 1.0, 5},
        {"Order", 1000.0, EqQuality::kDefault, 10}, {"Order", -5.0, EqQuality::kDefault, 0},
        {"Order", 7.0, EqQuality::kDefault, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        YDataTreeNode node;
        SetNumber(node, c.key, c.value);
        const EqShapeGraphDynamic band = Loaded(node);
        EXPECT_NEAR(band.Quality, c.quality, 1e-12);
        EXPECT_EQ(band.Order, c.order);
    }
    // The default quality factor writes no "q"; another one round-trips.
    EqShapeGraphDynamic band;
    band.Quality = EqQuality::NormalizedOf(4.0);
    YDataTreeNode node;
    band.Store(YStoreContext{kStore, &node});
    ASSERT_TRUE(node.HasAttribute(K("q")));
    EXPECT_NEAR(node.GetCachedAttribute().AsDouble(), 4.0, 1e-9);
}

TEST(EqShapeGraphDynamic, HarmonicSwitchesInBothForms)
{
    EqShapeGraphDynamic band;
    band.HarmonicSwitches[3] = false;
    YDataTreeNode node;
    band.Store(YStoreContext{kStore, &node});
    YDataTreeNode* harmonics = node.FindSubItem(T("Harmonics"));
    ASSERT_NE(harmonics, nullptr);
    EXPECT_EQ(AttributeNames(*harmonics), (std::set<std::string>{"Item3"}));
    EXPECT_FALSE(Loaded(node).HarmonicSwitches[3]);

    // The older form: a sub-item per switch with its "value".
    YDataTreeNode older;
    YDataTreeNode* item = older.GetOrAddSubItem(T("Harmonics"))->AddSubItem(T("Item3"));
    SetText(*item, "value", "0");
    const EqShapeGraphDynamic loaded = Loaded(older);
    EXPECT_FALSE(loaded.HarmonicSwitches[3]);
    EXPECT_TRUE(loaded.HarmonicSwitches[2]);
}

TEST(EqBandList, LoadingClampsPositionsAndDropsOnlyABrokenBand)
{
    YDataTreeNode list;
    SetNumber(*list.AddSubItem(T("point")), "X", 2.0);
    YDataTreeNode* wild = list.AddSubItem(T("POINT"));
    SetNumber(*wild, "X", 5.0);
    SetNumber(*wild, "Y", -40.0);
    // A switch sub-item without "value": this band cannot load.
    list.AddSubItem(T("point"))->GetOrAddSubItem(T("Harmonics"))->AddSubItem(T("Item0"));
    SetNumber(*list.AddSubItem(T("point")), "X", 3.0);

    EqBandList bands;
    bands.Store(YStoreContext{kLoad, &list});
    ASSERT_EQ(bands.GetCount(), 3);
    EXPECT_EQ(bands[0].X, 2.0);
    EXPECT_EQ(bands[1].X, EqBandDynamics::kMaxLogFrequency);
    EXPECT_EQ(bands[1].Y, -24.0);
    EXPECT_EQ(bands[1].AppliedFrequency, EqBandDynamics::kMaxLogFrequency);
    EXPECT_EQ(bands[2].X, 3.0);
}

TEST(EqBandList, TenThousandPointsLoadAndStoreBack)
{
    YDataTreeNode list;
    for (int i = 0; i < 10000; ++i)
    {
        YDataTreeNode* p = list.AddSubItem(T("point"));
        SetNumber(*p, "X", 1.0 + i * 0.001);
        SetText(*p, "type", i % 2 ? "nonsense" : "Notch");
        SetNumber(*p, "Order", i % 3 ? 1e9 : -1e9);
    }
    EqBandList bands;
    bands.Store(YStoreContext{kLoad, &list});
    ASSERT_EQ(bands.GetCount(), 10000);
    EXPECT_EQ(bands[0].X, EqBandDynamics::kMinLogFrequency);
    EXPECT_EQ(bands[0].Type, 11);
    EXPECT_EQ(bands[0].Order, 0);
    EXPECT_EQ(bands[1].Type, 0);
    EXPECT_EQ(bands[1].Order, 10);
    YDataTreeNode out;
    bands.Store(YStoreContext{kStore, &out});
    EqBandList again;
    again.Store(YStoreContext{kLoad, &out});
    EXPECT_EQ(again.GetCount(), 10000);
}

TEST(EqBandDynamics, TheLinkGridAndGainShapeTravelOnlyWhenEnabled)
{
    EqShapeGraphDynamic band;
    band.Dynamics.LinkGrid.At(1, 0) = 0.5f;
    YDataTreeNode off;
    band.Store(YStoreContext{kStore, &off});
    EXPECT_FALSE(off.HasAttribute(K("LinkGrid10")));
    band.Dynamics.LinkGridEnabled = true;
    YDataTreeNode on;
    band.Store(YStoreContext{kStore, &on});
    EXPECT_TRUE(on.HasAttribute(K("LinkGrid10")));
    EXPECT_FALSE(on.HasAttribute(K("LinkGrid00")));
    EXPECT_FLOAT_EQ(Loaded(on).Dynamics.LinkGrid.At(1, 0), 0.5f);

    // An empty gain shape node gives the straight line.
    YDataTreeNode shape;
    YVariant yes;
    yes.SetBool(true);
    shape.SetAttribute(K("Dynamics.GainShapeEnabled"), yes);
    shape.AddSubItem(T("DynamicGainShape"));
    const EqShapeGraphDynamic loaded = Loaded(shape);
    EXPECT_TRUE(loaded.Dynamics.GainShapeEnabled);
    EXPECT_EQ(loaded.Dynamics.GainShape.GetPointCount(), 2);
}

// ---- the designer ----------------------------------------------------------------------------

// The designer's rules for a few kinds written again in numpy, each stage an RBJ cookbook biquad,
// the cascade's response through scipy's sosfreqz. One line per case: kind G F fs q N.
const char* const kCookbookOracle = R"PY(
import sys, numpy as np
from scipy import signal
def bw(r):
    k = r + 1
    return [1 / (2 * np.cos((2 * j - 1) * np.pi / (4 * k))) for j in range(k, 0, -1)]
def biquad(t, g, f, fs, q):
    A = 10 ** (g / 40); w = 2 * np.pi * f / fs; c = np.cos(w); al = np.sin(w) / (2 * q)
    if t == 0: b = [1 + al * A, -2 * c, 1 - al * A]; a = [1 + al / A, -2 * c, 1 - al / A]
    elif t == 2:
        s = 2 * np.sqrt(A) * al
        b = [A * ((A + 1) - (A - 1) * c + s), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - s)]
        a = [(A + 1) + (A - 1) * c + s, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - s]
    elif t == 3:
        s = 2 * np.sqrt(A) * al
        b = [A * ((A + 1) + (A - 1) * c + s), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - s)]
        a = [(A + 1) - (A - 1) * c + s, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - s]
    elif t == 4: b = [(1 - c) / 2, 1 - c, (1 - c) / 2]; a = [1 + al, -2 * c, 1 - al]
    else: b = [(1 + c) / 2, -(1 + c), (1 + c) / 2]; a = [1 + al, -2 * c, 1 - al]
    return [x / a[0] for x in b] + [1.0] + [x / a[0] for x in a[1:]]
def run(t, g, f, fs, x):
    n = int(x); p = x - n; gc = t <= 3
    if n <= 0: return [(t, g, f, 0.38 + 0.32710678118654757 * p)]
    def row(r, gg): return [(t, gg / (r + 1) if gc else 0, f, qq) for qq in bw(r)]
    if n <= 9 and gc and abs(x - round(x)) > 1e-5: return row(n - 1, g * (1 - p)) + row(n, g * p)
    return row(min(n - 1, 9), g)
def series(t, g, f0, fs, c):
    out = []; f = f0
    for j in range(c):
        if j > 0 and f >= fs / 2: break
        out.append((t, g, f, np.sqrt(0.5))); f *= 2
    return out
def resp(st, f, fs):
    sos = np.array([biquad(*s[:3], fs, s[3]) for s in st]) if False else np.array([biquad(s[0], s[1], s[2], fs, s[3]) for s in st])
    return 20 * np.log10(np.abs(signal.sosfreqz(sos, worN=np.array([f]), fs=fs)[1][0]))
def design(kind, G, F, fs, q, N):
    if kind == 0: return [(0, G, F, 20 - 19.95 * q ** 0.25)]
    if kind == 4: return run(2, G, F, fs, 10 * (1 - q) ** 2)
    if kind == 100: return run(2, G, F, fs, N)
    if kind == 101: return run(4, G, F, fs, N)
    if kind == 6:
        f0 = F; c = 1
        while f0 > 10: f0 /= 2; c += 1
        s = 1 / (np.log2(F) - 3.8219280948873626); st = series(2, G * s, f0, fs, c)
        if F < 40:
            V = resp(st, 20, fs)
            if abs(V) >= 1e-10: s2 = G * s / V; st = series(2, G * s2, f0, fs, c)
        return st
    if kind == 7:
        lim = min(fs / 2, 44000); c = 0; f = F
        while f < lim: f *= 2; c += 1
        c = max(c, 1)
        if c == 1: return [(3, G, F, np.sqrt(0.5))]
        s = 1 / (14.787712379549449 - np.log2(F)); st = series(3, G * s, F, fs, c)
        if F > 10000:
            V = resp(st, 20000, fs)
            if abs(V) >= 1e-10: s2 = G * s / V; st = series(3, G * s2, F, fs, c)
        return st
freqs = [20, 50, 100, 300, 1000, 3000, 8000, 15000, 20000]
for line in sys.stdin:
    if not line.strip(): continue
    kind, G, F, fs, q, N = map(float, line.split())
    st = design(int(kind), G, F, fs, q, N)
    sos = np.array([biquad(s[0], s[1], s[2], fs, s[3]) for s in st])
    h = signal.sosfreqz(sos, worN=np.array(freqs, dtype=float), fs=fs)[1]
    print(len(st), " ".join(repr(float(v)) for v in 20 * np.log10(np.abs(h))))
)PY";

TEST(EqDesignedFilter, CascadesEqualTheCookbookBiquadsInSeries)
{
    // kind (100: a shelf order run, 101: a low-pass order run), gain, frequency, rate, q, order
    struct Case
    {
        int kind;
        double gain, frequency, rate, q, order;
    };
    const Case cases[] = {
        {0, 9.0, 1000.0, 48000.0, 0.6, 5}, {0, -12.0, 150.0, 44100.0, 0.2, 5},
        {4, 6.0, 400.0, 48000.0, 0.0, 5},  {4, -9.0, 400.0, 48000.0, 1.0, 5},
        {6, 8.0, 1000.0, 48000.0, 0.5, 5}, {6, -6.0, 30.0, 48000.0, 0.5, 5},
        {7, 5.0, 3000.0, 48000.0, 0.5, 5}, {7, -7.0, 12000.0, 96000.0, 0.5, 5},
        {100, 10.0, 700.0, 48000.0, 0.5, 2.5}, {101, 0.0, 700.0, 48000.0, 0.5, 2.5},
    };
    std::ostringstream input;
    for (const Case& c : cases) input << c.kind << " " << c.gain << " " << c.frequency << " " << c.rate << " " << c.q << " " << c.order << "\n";
    const std::string script = TempPath("eq_cookbook.py");
    WriteFileBytes(script, kCookbookOracle);
    const OracleResult r = RunOracle("/usr/bin/python3 '" + script + "'", input.str());
    std::remove(script.c_str());
    ASSERT_EQ(r.status, 0) << r.out;
    std::istringstream lines(r.out);
    const double freqs[] = {20, 50, 100, 300, 1000, 3000, 8000, 15000, 20000};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.frequency));
        int stages = 0;
        ASSERT_TRUE(bool(lines >> stages));
        EqDesignedFilter f;
        const double quality = EqQuality::FactorOf(c.q);
        if (c.kind == 100)
            f.AddOrderRun(YBiquadDesign::kLowShelf, c.gain, c.frequency, c.rate, c.order, 1.0);
        else if (c.kind == 101)
            f.AddOrderRun(YBiquadDesign::kLowPass, c.gain, c.frequency, c.rate, c.order, 1.0);
        else
            f.Design(c.kind, c.gain, c.frequency, c.rate, quality, c.q, c.order);
        EXPECT_EQ(f.StageCount, stages);
        for (double hz : freqs)
        {
            double expected = 0.0;
            lines >> expected;
            EXPECT_NEAR(f.ResponseDb(hz, c.rate), expected, 0.01) << hz << " Hz";
        }
    }
}

TEST(EqDesignedFilter, StageCountsAndWeightsOfTheRuns)
{
    EqDesignedFilter f;
    f.AddOrderRun(YBiquadDesign::kLowShelf, 12.0, 500.0, 48000.0, 2.5, 1.0);
    ASSERT_EQ(f.StageCount, 5);
    EXPECT_NEAR(f.Stage(0).GainDb, 3.0, 1e-12);
    EXPECT_NEAR(f.Weight(0), 0.25, 1e-12);
    EXPECT_NEAR(f.Stage(2).GainDb, 2.0, 1e-12);
    EXPECT_NEAR(f.Weight(2), 1.0 / 6.0, 1e-12);
    EXPECT_EQ(f.Weight(1), 0.0);

    f.Design(4, 8.0, 500.0, 48000.0, 0.707, 1.0, 5);
    ASSERT_EQ(f.StageCount, 1);
    EXPECT_NEAR(f.Stage(0).Q, 0.38, 1e-12);
    f.Design(4, 8.0, 500.0, 48000.0, 0.707, 0.0, 5);
    ASSERT_EQ(f.StageCount, 10);
    EXPECT_NEAR(f.Weight(0), 0.1, 1e-12);

    // Kind 6 at 12 Hz with no gain: the negative first weight is stored as 1.
    f.Design(6, 0.0, 12.0, 48000.0, 0.707, 0.5, 5);
    EXPECT_EQ(f.Weight(0), 1.0);
    // Orders past the table stay on its last row.
    f.Design(13, 0.0, 1000.0, 48000.0, 0.707, 0.5, 1000.0);
    EXPECT_EQ(f.StageCount, 10);
    f.Design(13, 0.0, 1000.0, 48000.0, 0.707, 0.5, -40.0);
    EXPECT_EQ(f.StageCount, 1);
}

TEST(EqDesignedFilter, TheDetectorOfAPeakIsWhatThePeakAdds)
{
    EqDesignedFilter f;
    f.DesignDetector(0, 0.0, 1000.0, 48000.0, 1.0, 0.5, 5, false);
    EXPECT_NEAR(f.ResponseDb(1000.0, 48000.0), 0.0, 1e-6);
    EXPECT_LT(f.ResponseDb(20.0, 48000.0), -30.0);
    f.DesignDetector(13, 0.0, 1000.0, 48000.0, 0.707, 0.5, 1, true);
    EXPECT_EQ(f.Kind, 14);
}

// ---- the band design ---------------------------------------------------------------------------

TEST(DesignEqBand, HarmonicCopiesFollowTheOctavesWithHalvedGains)
{
    EqDesignModel model;
    EqShapeGraphDynamic band(3.0, 8.0);  // 1000 Hz, +8 dB
    band.HarmonicsDepth = 0.5;
    band.CopyApplied();
    EXPECT_FALSE(DesignEqBand(model, band, 1.0f));
    ASSERT_EQ(model.FilterCount, 5);
    for (int32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const EqDesignedBand& e = *model.Filters[size_t(i)];
        EXPECT_NEAR(e.ChannelFilters[0].Stage(0).Frequency, 1000.0 * (1 << i), 1e-6);
        EXPECT_NEAR(e.Gain, 8.0 / (1 << i), 1e-9);
        EXPECT_EQ(e.Band, &band);
    }
    // A switched-off harmonic adds no entry but the series moves on.
    band.HarmonicSwitches[1] = false;
    model.FilterCount = 0;
    DesignEqBand(model, band, 1.0f);
    ASSERT_EQ(model.FilterCount, 4);
    EXPECT_NEAR(model.Filters[2]->ChannelFilters[0].Stage(0).Frequency, 8000.0, 1e-6);
}

TEST(DesignEqBand, FrequenciesStayBetweenTwentyHertzAndHalfTheRate)
{
    struct Case
    {
        double hz, designed;
    };
    const Case cases[] = {{30000.0, 23999.0}, {10.0, 20.0}, {440.0, 440.0}};
    for (const Case& c : cases)
    {
        EqDesignModel model;
        EqShapeGraphDynamic band(std::log10(c.hz), 6.0);
        band.CopyApplied();
        DesignEqBand(model, band, 1.0f);
        ASSERT_EQ(model.FilterCount, 1);
        EXPECT_NEAR(model.Filters[0]->ChannelFilters[0].Stage(0).Frequency, c.designed, 1e-6) << c.hz;
    }
}

TEST(DesignEqBand, GainlessAndEmptyBands)
{
    EqDesignModel model;
    EqShapeGraphDynamic peak(3.0, 0.0);
    EXPECT_FALSE(DesignEqBand(model, peak, 1.0f));
    EXPECT_EQ(model.FilterCount, 0);
    EqShapeGraphDynamic lowPass(3.0, 0.0);
    lowPass.Type = 12;
    lowPass.Dynamics.Depth = 6.0;
    lowPass.CopyApplied();
    EXPECT_FALSE(DesignEqBand(model, lowPass, 1.0f));
    ASSERT_EQ(model.FilterCount, 1);
    EXPECT_FALSE(model.Filters[0]->Dynamic);
    // A dynamic peak is designed with its detector and a compensated depth.
    EqDesignModel dyn;
    EqShapeGraphDynamic moving(3.0, 3.0);
    moving.Dynamics.Depth = -6.0;
    moving.CopyApplied();
    EXPECT_TRUE(DesignEqBand(dyn, moving, 1.0f));
    ASSERT_EQ(dyn.FilterCount, 1);
    EXPECT_TRUE(dyn.Filters[0]->Dynamic);
    EXPECT_NEAR(dyn.Filters[0]->Depth, -6.0 * 2.0 * std::sqrt(EqQuality::FactorOf(EqQuality::kDefault)), 1e-9);
    EXPECT_EQ(dyn.DynamicsCores.size(), 1u);
    // Gain shaping keeps the ends and bends between.
    EXPECT_NEAR(EqBandDesign::ShapeGain(12.0, 1.0), 1.5, 1e-12);
    EXPECT_NEAR(EqBandDesign::ShapeGain(12.0, -1.0), 22.5, 1e-12);
    EXPECT_NEAR(EqBandDesign::ShapeGain(-24.0, 0.7), -24.0, 1e-12);
}
}  // namespace
}  // namespace eq_band_test
