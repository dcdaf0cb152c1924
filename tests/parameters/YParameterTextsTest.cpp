// The parameter classes' value and text conversions: one table of cases, each going
// normalized -> value -> text -> typed text -> normalized.
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterPhase.h"
#include "parameters/YParameterSwitch.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace parameter_texts_test
{
namespace
{
std::string Utf8Of(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i)
    {
        const char16_t c = s[i];
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
        else
            out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
    return out;
}

YString Text(const char* s) { return YString::FromCString(s); }

struct Case
{
    std::string name;
    std::function<std::unique_ptr<YParameter>()> make;
    double normalized;      // set with SetNormalized
    double value;           // the value in its own units afterwards (NaN: not checked)
    std::string text;       // GetValueText and NormalizedToText
    std::string typed;      // typed text read back
    double typedNormalized; // what the typed text reads as
};

double ValueOf(YParameter& p)
{
    if (auto* d = dynamic_cast<YParameterDouble*>(&p)) return d->Value().Get();
    if (auto* i = dynamic_cast<YParameterInt*>(&p)) return i->Value().Get();
    if (auto* m = dynamic_cast<YParameterMenu*>(&p)) return m->Value().Get();
    if (auto* s = dynamic_cast<YParameterSwitch*>(&p)) return s->Get() ? 1 : 0;
    return NAN;
}

const char* const kItems[] = {"Low", "Mid", "High"};

std::unique_ptr<YParameter> Menu3()
{
    auto p = std::make_unique<YParameterMenu>();
    p->Value().SetItems(kItems, 3);
    return p;
}

std::unique_ptr<YParameter> Int02()
{
    auto p = std::make_unique<YParameterInt>();
    p->Value().SetRange(0, 2);
    return p;
}
}  // namespace

TEST(YParameterTexts, EveryClassRoundTripsThroughItsText)
{
    const Case cases[] = {
        {"frequency 20..20000 at 0.5", [] { return std::make_unique<YParameterFrequencyMinText>(); }, 0.5,
         std::sqrt(20.0 * 20000.0), "632.5 Hz", "632.4555", 0.5},
        {"frequency typed in kHz", [] { return std::make_unique<YParameterFrequencyMinText>(); }, 1.0, 20000.0,
         "20.0 kHz", "2 kHz", std::log(100.0) / std::log(1000.0)},
        {"volume at 0.5", [] { return std::make_unique<YParameterVolume>(); }, 0.5, 0.5, "-12.0 dB", "-12.0411998",
         0.5},
        {"ratio infinity", [] { return std::make_unique<YParameterRatio>(); }, 1.0, 20.0, "Infinity", "20", 1.0},
        {"ratio 4 : 1", [] { return std::make_unique<YParameterRatio>(); }, std::sqrt(0.2), 4.0, "4.00 : 1", "4.00 : 1",
         std::sqrt(0.2)},
        {"ratio 1 : 1.50", [] { return std::make_unique<YParameterRatio>(); }, std::sqrt(0.025), 0.5, "1 : 1.50",
         "1 : 1.5", std::sqrt(0.025)},
        {"ratio 1 : 3 limited to the bottom", [] { return std::make_unique<YParameterRatio>(); }, 0.0, 0.0, "1 : 2.00",
         "1 : 3", 0.0},
        {"percent", [] { return std::make_unique<YParameterPercent>(); }, 0.25, 0.25, "25.0%", "25", 0.25},
        {"percent below 1%", [] { return std::make_unique<YParameterPercent>(); }, 0.005, 0.005, "0.50%", "0.5", 0.005},
        {"time quartic at 0.5", [] { return std::make_unique<YParameterTime>(); }, 0.5, 0.0625, "62 ms", "62.5", 0.5},
        {"time with minimum text", [] { return std::make_unique<YParameterTimeMinText>(); }, 0.0, 0.0, "Peak", "0",
         0.0},
        {"decibel -24..24 ramped", [] { return std::make_unique<YParameterDoubleRamped>(); }, 0.75, 12.0,
         "+12.00 dB", "+12.00 dB", 0.75},
        {"decibel with maximum text", [] { return std::make_unique<YParameterDecibel>(-60.0, 0.0, Text("Max")); }, 1.0,
         0.0, "Max", "+0.00 dB", 1.0},
        {"log frequency", [] { return std::make_unique<YParameterLogFrequency>(); }, 0.5, 2.8010299956639813,
         "632.5 Hz", "632.4555 Hz", 0.5},
        {"phase typed 90", [] { return std::make_unique<YParameterPhase>(); }, 0.25, 0.25,
         "90\u00b0 (25.0%)", "90", 0.25},
        {"linear gain typed -6", [] { return std::make_unique<YParameterLinearGain>(); }, 0.5011872336272722,
         0.5011872336272722, "-6.00 dB", "-6", 0.5011872336272722},
        {"linear gain silence", [] { return std::make_unique<YParameterLinearGain>(); }, 0.0, 0.0, "silence", "0 dB", 1.0},
        {"signed at 0", [] { return std::make_unique<YParameterSigned>(); }, 0.5, 0.0, "0", "0", 0.5},
        {"signed at 0.5", [] { return std::make_unique<YParameterSigned>(); }, 0.75, 0.5, "+0.50", "+0.50", 0.75},
        {"pan centre", [] { return std::make_unique<YParameterPan>(); }, 0.5, 0.0, "center", "0", 0.5},
        {"pan 25% right", [] { return std::make_unique<YParameterPan>(); }, 0.625, 0.25, "25% right", "25", 0.625},
        {"pan 100% left", [] { return std::make_unique<YParameterPan>(); }, 0.0, -1.0, "100% left", "-100", 0.0},
        {"power of two 1000", [] { return std::make_unique<YParameterPowerOfTwo>(0, 15); }, 9.0 / 15.0, 9, "512",
         "1000", 9.0 / 15.0},
        {"integer with minimum text", [] { return std::make_unique<YParameterIntMinText>(0, 4, Text("Off")); }, 0.0, 0,
         "Off", "0", 0.0},
        {"quality factor", [] { return std::make_unique<YParameterQ>(); }, 0.0625, 0.0625, "10.03", "10.025", 0.0625},
        {"menu of 3 at 0", Menu3, 0.0, 0, "Low", "low", 0.0},
        {"menu of 3 at 0.33", Menu3, 0.33, 0, "Low", "LOW", 0.0},
        {"menu of 3 at 0.5", Menu3, 0.5, 1, "Mid", "Mid", 0.5},
        {"menu of 3 at 1", Menu3, 1.0, 2, "High", "high", 1.0},
        {"integer 0..2 at 0.25", Int02, 0.25, 0, "0", "0", 0.0},
        {"integer 0..2 at 0.75", Int02, 0.75, 2, "2", "2", 1.0},
        {"switch at 0.5", [] { return std::make_unique<YParameterSwitch>(); }, 0.5, 1, "On", "Off", 1.0},
        {"switch at 0.4999", [] { return std::make_unique<YParameterSwitch>(); }, 0.4999, 0, "Off", "0", 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<YParameter> p = c.make();
        p->SetNormalized(c.normalized);
        EXPECT_NEAR(ValueOf(*p), c.value, 1e-9 * std::fmax(1.0, std::fabs(c.value)));
        EXPECT_EQ(Utf8Of(p->NormalizedToText(c.normalized)), c.text);
        EXPECT_EQ(Utf8Of(p->GetValueText()), c.text);
        EXPECT_NEAR(p->TextToNormalized(Text(c.typed.c_str())), c.typedNormalized, 1e-6);
    }
}

TEST(YParameterTexts, EdgeValuesOfTheParts)
{
    // Frequency 20..20000 at 0.5 is the geometric mean: 632.46 Hz.
    YParameterFrequencyMinText frequency;
    frequency.SetNormalized(0.5);
    EXPECT_NEAR(frequency.Value().Get(), 632.4555320336759, 1e-9);
    // Volume 0.5 shows the decibels of 0.25.
    YParameterVolume volume;
    volume.SetNormalized(0.5);
    EXPECT_EQ(volume.Value().Get(), 0.5);
    EXPECT_NEAR(20.0 * std::log10(volume.Value().Get() * volume.Value().Get()), -12.0412, 1e-4);
    EXPECT_EQ(Utf8Of(volume.GetValueText()), "-12.0 dB");  // one decimal from 10 dB on
    // Time with a minimum text: 1e-9 already shows milliseconds.
    YParameterTimeMinText time;
    EXPECT_EQ(Utf8Of(time.NormalizedToText(0.0)), "Peak");
    EXPECT_NE(Utf8Of(time.NormalizedToText(1e-9)), "Peak");
    // The integer rounds ties to even: 0.5 -> 0, 1.5 -> 2.
    YParameterInt integer;
    integer.Value().SetRange(0, 2);
    EXPECT_FALSE(integer.SetNormalized(0.25));
    EXPECT_EQ(integer.Value().Get(), 0);
    EXPECT_TRUE(integer.SetNormalized(0.75));
    EXPECT_EQ(integer.Value().Get(), 2);
    // Its text of a position names the integer that position sets.
    EXPECT_EQ(Utf8Of(integer.NormalizedToText(0.25)), "0");
    EXPECT_EQ(Utf8Of(integer.NormalizedToText(0.26)), "1");
    // A switch reads the typed text "Off" as on: only "0" is off.
    YParameterSwitch toggle;
    EXPECT_EQ(toggle.TextToNormalized(Text("Off")), 1.0);
    EXPECT_EQ(toggle.TextToNormalized(Text("0")), 0.0);
    EXPECT_TRUE(toggle.SetNormalized(0.5));
    EXPECT_FALSE(toggle.SetNormalized(0.7));
}

TEST(YParameterTexts, ValueObjectsStepAndParse)
{
    YValueDouble dB;
    YValueDouble::ConstructDecibel(dB, YValueBinding{0.0, nullptr, 1}, -24.0, 24.0);
    EXPECT_TRUE(dB.ParseText(Text("+3.5 dB")));
    EXPECT_EQ(dB.Get(), 3.5);
    EXPECT_FALSE(dB.ParseText(Text("abc")));
    EXPECT_EQ(dB.Get(), 3.5);
    EXPECT_EQ(dB.TextToNormalized(Text("abc")), 0.0);

    YValueDouble v;
    v.SetRange(0.0, 1.0);
    v.m_Fine = 0.01;
    v.m_Coarse = 0.025;
    v.Set(0.0);
    v.Step(3, 2);
    EXPECT_NEAR(v.Get(), 0.075, 1e-15);
    v.SetDefault(0.5);
    v.Set(0.5 + 1e-11);
    EXPECT_TRUE(v.IsDefault());
    v.Set(0.5 + 1e-9);
    EXPECT_FALSE(v.IsDefault());

    YValueInt i;
    i.SetRange(0, 1000);
    EXPECT_EQ(i.m_Fine, 1);
    EXPECT_EQ(i.m_Coarse, 10);
    i.SetRange(0, 100000);
    EXPECT_EQ(i.m_Fine, 25);
    EXPECT_EQ(i.m_Coarse, 250);
    i.SetRange(-100, 100);
    i.m_Fine = 2;
    i.Set(10);
    i.StepWheel(-7);
    EXPECT_EQ(i.Get(), 8);

    YValueMenu menu;
    const char* const items[] = {"A", "B", "C", "D"};
    menu.SetItems(items, 4);
    menu.SetNormalized(1.0);
    EXPECT_EQ(menu.Get(), 3);
    menu.SetNormalized(0.49);
    EXPECT_EQ(menu.Get(), 1);
    YValueMenu empty;
    EXPECT_EQ(Utf8Of(empty.FormatValue()), "");
    EXPECT_EQ(empty.GetNormalized(), 0.0);
}

TEST(YParameterTexts, FurtherTypedParameters)
{
    // Phase: 360 degrees is 1.0; linear gain: 0 dB is 1.0 and -6 dB exactly 10^(-6/20).
    YParameterPhase phase;
    EXPECT_EQ(phase.TextToNormalized(Text("360")), 1.0);
    YParameterLinearGain gain;
    EXPECT_EQ(gain.Value().ValueToNormalized(std::exp(-6.0 * 0.11512925464970228)), 0.5011872336272722);
    EXPECT_TRUE(gain.Value().ParseText(Text("-6")));
    EXPECT_EQ(gain.Value().Get(), 0.5011872336272722);

    // Power of two: 1, 0 and -8 select index 0; 3 selects 1; 1000 selects 9; 1024 selects 10.
    YParameterPowerOfTwo power(0, 15);
    for (auto [typed, index] : {std::pair{"1", 0}, {"0", 0}, {"-8", 0}, {"3", 1}, {"4", 2}, {"1000", 9}, {"1024", 10}})
        EXPECT_NEAR(power.TextToNormalized(Text(typed)), index / 15.0, 1e-12) << typed;
    EXPECT_EQ(Utf8Of(power.NormalizedToText(10.0 / 15.0)), "1024");

    // Integer with a minimum text: the word at every position up to 1e-10, the number elsewhere.
    YParameterIntMinText voices(0, 4, Text("Off"));
    EXPECT_EQ(Utf8Of(voices.NormalizedToText(1e-11)), "Off");
    EXPECT_EQ(Utf8Of(voices.NormalizedToText(0.25)), "1");
    voices.SetNormalized(0.5);
    EXPECT_EQ(Utf8Of(voices.GetValueText()), "2");

    // Log frequency in hertz: typed 1 kHz gives log10(1000) = 3; 0 or -5 are refused.
    YValueLogFrequencyHz logHz(YValueBinding{2.0, nullptr, 1}, 1.0, 5.0, YString4());
    EXPECT_TRUE(logHz.ParseText(Text("1 kHz")));
    EXPECT_EQ(logHz.Get(), 3.0);
    EXPECT_FALSE(logHz.ParseText(Text("0")));
    EXPECT_FALSE(logHz.ParseText(Text("-5")));
    EXPECT_EQ(logHz.Get(), 3.0);

    // A linear-gain ramp starts at the previous gain and steps to the target.
    YParameterLinearGainRamped ramped;
    ramped.Register(nullptr, Text("Out"), Text("Out"), Text(""));
    ramped.SetTargetNormalized(0.5);
    double start = 0, step = 0;
    EXPECT_TRUE(ramped.GetGainRamp(10, &start, &step, 2.0));
    EXPECT_EQ(start, 2.0);
    EXPECT_EQ(step, 2.0 * (0.5 - 1.0) / 10.0);
    EXPECT_FALSE(ramped.GetGainRamp(10, &start, &step, 2.0));
    EXPECT_EQ(start, 1.0);
}
}  // namespace parameter_texts_test
