#include "core/YValueText.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace value_text_test
{
namespace
{
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Case
{
    const char* what;
    double input;
    const char* expected;
};

void CheckTable(YString (*format)(double), const std::vector<Case>& cases)
{
    for (const Case& c : cases) EXPECT_EQ(Utf8(format(c.input)), c.expected) << c.what << " of " << c.input;
}
}  // namespace

TEST(YValueText, TimeInMilliseconds)
{
    CheckTable(FormatTimeMs, {{"whole", 0.25, "250 ms"},
                              {"whole from 10 ms", 0.01, "10 ms"},
                              {"one decimal", 0.005, "5.0 ms"},
                              {"two decimals", 0.0005, "0.50 ms"},
                              {"three decimals", 0.00005, "0.050 ms"},
                              {"negative", -0.25, "-250 ms"},
                              {"negative small", -0.005, "-5.0 ms"},
                              {"below 1e-10", 1e-11, "0 ms"},
                              {"zero", 0.0, "0 ms"},
                              {"ties to even", 0.0625, "62 ms"}});
}

TEST(YValueText, DurationOnTimeRulers)
{
    struct D
    {
        int32_t ms;
        bool flag;
        const char* expected;
    };
    const D cases[] = {{0, true, "0 s"},       {0, false, "0 s"},      {1500, true, "1500ms"}, {1500, false, "1,5"},
                       {1250, false, "1,25"},  {1050, false, "1,05"},  {1005, false, "1,005"}, {3000, true, "3 s"},
                       {2000, false, "2 s"},   {500, false, "0,5"},    {61010, false, "61,01"}, {7, true, "7ms"},
                       {-1500, false, "-1,5"}, {-2000, false, "-2 s"}};
    for (const D& c : cases) EXPECT_EQ(Utf8(FormatDurationMs(c.ms, c.flag)), c.expected) << c.ms << " flag " << c.flag;
}

TEST(YValueText, Percentages)
{
    CheckTable(FormatPercent, {{"one decimal", 0.5, "50.0%"},
                               {"two decimals", 0.005, "0.50%"},
                               {"at 0.01", 0.01, "1.0%"},
                               {"negative", -0.5, "-50.0%"},
                               {"zero", 0.0, "0.00%"},
                               {"whole", 1.0, "100.0%"}});
    CheckTable(FormatPercentSigned, {{"plus", 0.5, "+50.0%"},
                                     {"plus small", 0.005, "+0.50%"},
                                     {"minus", -0.5, "-50.0%"},
                                     {"zero has no sign", 0.0, "0.00%"}});
}

TEST(YValueText, Decibels)
{
    CheckTable(FormatDecibels, {{"unity", 1.0, "0.00 dB"},
                                {"half", 0.5, "-6.02 dB"},
                                {"tenth", 0.1, "-20.0 dB"},
                                {"gain", 10.0, "20.0 dB"},
                                {"just below 10 dB", 3.0, "9.54 dB"},
                                {"zero", 0.0, "silence"},
                                {"below 1e-10", 5e-11, "silence"},
                                {"negative", -1.0, "silence"},
                                {"not a number", kNaN, "silence"}});
    CheckTable(FormatDecibelsValue, {{"half", 0.5, "-6.02"}, {"tenth", 0.1, "-20.0"}, {"zero", 0.0, "-inf"}, {"NaN", kNaN, "-inf"}});
}

TEST(YValueText, Frequencies)
{
    CheckTable(FormatFrequency, {{"one decimal", 440.0, "440.0 Hz"},
                                 {"whole", 1000.0, "1000 Hz"},
                                 {"kHz", 12000.0, "12.0 kHz"},
                                 {"two decimals", 50.0, "50.00 Hz"},
                                 {"three decimals", 5.0, "5.000 Hz"},
                                 {"four decimals", 0.5, "0.5000 Hz"},
                                 {"just below 1000", 999.99999999995, "1000 Hz"},
                                 {"just below 10 kHz", 9999.99999999995, "10.0 kHz"},
                                 {"rounding in kHz form", 15560.0, "15.6 kHz"},
                                 {"near zero", 5e-6, "0 Hz"},
                                 {"zero", 0.0, "0 Hz"},
                                 {"negative", -440.0, "-440.0 Hz"}});
}

TEST(YValueText, FrequencyTextsReadBack)
{
    struct P
    {
        const char* text;
        double hertz;
    };
    const P cases[] = {{"1.5 kHz", 1500.0}, {"440", 440.0},   {"1,5 kHz", 1500.0}, {"2,25", 2.25},
                       {"3 KHZ", 3000.0},   {"12.0kHz", 12000.0}, {"50.00 Hz", 50.0}, {"", 0.0}};
    for (const P& c : cases) EXPECT_DOUBLE_EQ(ParseFrequencyText(YString::FromCString(c.text)), c.hertz) << c.text;
}

TEST(YValueText, NoteNames)
{
    const std::pair<int32_t, const char*> midi[] = {{60, "C4"}, {69, "A4"}, {0, "C-1"}, {127, "G9"},
                                                    {61, "C#4"}, {11, "B-1"}, {-1, "B-2"}, {-12, "C-2"}};
    for (const auto& [note, name] : midi) EXPECT_EQ(Utf8(NoteNameFromMidi(note)), name) << note;

    CheckTable(NoteNameFromFrequency, {{"middle C", 261.6255653005986, "C4"},
                                       {"lowest piano key", 27.5, "A0"},
                                       {"A4", 440.0, "A4"},
                                       {"a bit sharp", 445.0, "A4"},
                                       {"high", 7902.13, "B8"},
                                       {"note -1", 7.717, "B-2"},
                                       {"zero", 0.0, ""},
                                       {"negative", -440.0, ""},
                                       {"not a number", kNaN, ""},
                                       {"far below the range", 1e-40, ""}});
}

TEST(YValueText, CentsAndNotesWithCents)
{
    CheckTable(FormatCents, {{"in tune", 440.0, "0 cents"},
                             {"sharp", 445.0, "+20 cents"},
                             {"flat", 435.0, "-20 cents"},
                             {"zero", 0.0, ""},
                             {"NaN", kNaN, ""}});
    CheckTable(NoteNameWithCents, {{"sharp", 445.0, "A4 (+20 cents)"},
                                   {"in tune", 440.0, "A4 (0 cents)"},
                                   {"flat C", 259.0, "C4 (-17 cents)"},
                                   {"zero", 0.0, ""},
                                   {"negative", -1.0, ""}});
}

// Names and cents of many frequencies against Python's own pitch arithmetic.
TEST(YValueText, NotesWithCentsAgreeWithPython)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> octaves(-3.0, 14.0);
    std::vector<double> frequencies;
    std::string input;
    while (frequencies.size() < 300)
    {
        const double f = 8.0 * std::pow(2.0, octaves(rng));
        // Keep clear of the half-way points, where the two formulas may round differently.
        const double n = 12.0 * std::log2(f / 440.0) + 69.0;
        const double cents = (n - std::round(n)) * 100.0;
        if (std::fabs(std::fabs(n - std::round(n)) - 0.5) < 1e-6 || std::fabs(cents - std::round(cents) - 0.5) < 1e-6 ||
            std::fabs(cents - std::round(cents) + 0.5) < 1e-6)
            continue;
        frequencies.push_back(f);
        char line[64];
        std::snprintf(line, sizeof line, "%.17g\n", f);
        input += line;
    }
    const std::string script =
        "import math,sys\n"
        "names=['C','C#','D','D#','E','F','F#','G','G#','A','A#','B']\n"
        "for line in sys.stdin:\n"
        "  f=float(line); n=12*math.log2(f/440)+69; b=round(n); c=round((n-b)*100)\n"
        "  print('%s%d (%s%d cents)'%(names[b%12],b//12-1,'+' if c>0 else '',c))\n";
    const std::string scriptPath = ::testing::TempDir() + "notes.py";
    const std::string inputPath = ::testing::TempDir() + "notes.txt";
    FILE* s = std::fopen(scriptPath.c_str(), "w");
    ASSERT_NE(s, nullptr);
    std::fputs(script.c_str(), s);
    std::fclose(s);
    FILE* in = std::fopen(inputPath.c_str(), "w");
    ASSERT_NE(in, nullptr);
    std::fputs(input.c_str(), in);
    std::fclose(in);
    FILE* pipe = popen(("python3 '" + scriptPath + "' < '" + inputPath + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128];
    size_t i = 0;
    while (std::fgets(line, sizeof line, pipe) && i < frequencies.size())
    {
        std::string expected(line);
        expected.erase(expected.find_last_not_of("\n") + 1);
        EXPECT_EQ(Utf8(NoteNameWithCents(frequencies[i])), expected) << frequencies[i];
        ++i;
    }
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(i, frequencies.size());
}

TEST(YValueText, Panorama)
{
    CheckTable(FormatPanorama, {{"half right", 0.5, "50% right"},
                                {"full left", -1.0, "100% left"},
                                {"tiny right", 0.004, "0% right"},
                                {"exactly 1e-10", 1e-10, "0% right"},
                                {"below 1e-10", -5e-11, "center"},
                                {"zero", 0.0, "center"},
                                {"ties to even", 0.125, "12% right"},
                                {"left ties to even", -0.375, "38% left"}});
}

TEST(YValueText, Phase)
{
    CheckTable(FormatPhase, {{"zero", 0.0, "0\u00B0 (0%)"},
                             {"quarter", 0.25, "90\u00B0 (25.0%)"},
                             {"negative half", -0.5, "-180\u00B0 (-50.0%)"},
                             {"full cycle", 1.0, "360\u00B0 (100.0%)"},
                             {"below 1e-10", 1e-11, "0\u00B0 (0%)"}});
    // The degree sign is the one character U+00B0.
    const YString text = FormatPhase(0.25);
    EXPECT_EQ(text.GetLength(), 11);
    EXPECT_EQ(text[2], u'\u00B0');
}
}  // namespace value_text_test
