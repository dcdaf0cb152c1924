// Host parameter names, the names signature and the resolution of stored parameter references.
#include "PluginTestFixtures.h"

#include "plugin/YHostParameterTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace host_parameter_names_test
{
using namespace plugin_test;

namespace
{
std::string Narrow(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}

YString Text(const std::string& s) { return YString::FromCString(s.c_str()); }

// md5sum of the bytes, upper case.
std::string MD5Of(const std::string& bytes)
{
    const std::string command = "printf '%s' '" + bytes + "' | md5sum";
    std::FILE* pipe = popen(command.c_str(), "r");
    char line[64] = {};
    if (!pipe || !std::fgets(line, sizeof(line), pipe)) return {};
    pclose(pipe);
    std::string hex(line, 32);
    for (char& c : hex) c = char(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

// A multiparameter-like parameter that names itself.
class NamedParameter : public YParameterDouble
{
public:
    bool HasName() const override { return true; }
    YString GetDisplayName(bool full) const override { return full ? YString("Cutoff (full)") : YString("Cutoff"); }
};

class NamesAdapter : public FakeAdapter
{
public:
    int32_t nameUpdates = 0;
    void UpdateParameterNames() override { ++nameUpdates; }
};

class NamesPlugin : public GainPlugin
{
public:
    using GainPlugin::GainPlugin;
    YHostParameterTable table;
    std::vector<std::unique_ptr<YParameterDouble>> parameters;
    std::vector<std::string> missing;

    ~NamesPlugin() override { table.Clear(); }
    // One row per path, all host-visible.
    void SetRows(const std::vector<std::string>& paths)
    {
        table.Clear();
        ClearReferenceWordCache();
        parameters.clear();
        for (size_t i = 0; i < paths.size(); ++i) parameters.push_back(std::make_unique<YParameterDouble>());
        table.Rebuild(
            [&](YHostParameterTable& t) {
                for (size_t i = 0; i < paths.size(); ++i) t.AddAutomationParameter(parameters[i].get(), YString(), Text(paths[i]), true);
            },
            false);
        SetHostParameterTable(&table);
    }
    void OnMissingParameterReference(const YString& reference) override { missing.push_back(Narrow(reference)); }
};

class NamesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        YAudioPluginDescriptor d;
        auto p = std::make_unique<NamesPlugin>(d);
        plugin = p.get();
        adapter.AttachPlugin(std::move(p), YString("Test"));
    }
    NamesAdapter adapter;
    NamesPlugin* plugin = nullptr;
};
}  // namespace

TEST_F(NamesFixture, ShortNamesPutTheGroupsInParentheses)
{
    plugin->SetRows({"Gain", "Band 2 - Gain", "Detector - Speed - Time"});
    const char* expected[][2] = {{"Gain", "Gain"}, {"Gain (Band 2)", "Band 2 - Gain"}, {"Time (Detector - Speed)", "Detector - Speed - Time"}};
    for (int32_t row = 0; row < 3; ++row)
    {
        EXPECT_EQ(Narrow(plugin->GetHostParameterName(row, false)), expected[row][0]);
        EXPECT_EQ(Narrow(plugin->GetHostParameterName(row, true)), expected[row][1]);
    }
    EXPECT_TRUE(plugin->GetHostParameterName(3, false).IsEmpty());
    EXPECT_TRUE(plugin->GetHostParameterName(-1, true).IsEmpty());
}

TEST_F(NamesFixture, ParametersThatNameThemselvesKeepTheirGroupsWhenForwarded)
{
    NamedParameter named;
    YHostParameterTable inner;
    inner.Rebuild([&](YHostParameterTable& t) { t.AddAutomationParameter(&named, YString("Mod"), YString("Param 1"), true); }, true);
    plugin->table.Clear();
    plugin->table.Rebuild(
        [&](YHostParameterTable& t) {
            t.AddForwardedAutomationParameter(inner, 0, YString("FX 1"), true);
            t.AddAutomationParameter(&named, YString("Mod"), YString("Param 2"), true);
        },
        false);
    plugin->SetHostParameterTable(&plugin->table);
    EXPECT_EQ(Narrow(plugin->GetHostParameterName(0, false)), "FX 1 Mod Cutoff");
    EXPECT_EQ(Narrow(plugin->GetHostParameterName(0, true)), "Cutoff (full)");
    // Not forwarded: the parameter's own name.
    EXPECT_EQ(Narrow(plugin->GetHostParameterName(1, false)), "Cutoff");
    plugin->table.Clear();
    inner.Clear();
}

TEST_F(NamesFixture, TheSignatureIsTheMD5OfTheFullNames)
{
    plugin->SetRows({"Gain", "Band 2 - Gain"});
    const YString signature = plugin->GetParameterNamesSignature();
    EXPECT_EQ(Narrow(signature), MD5Of("GainBand 2 - Gain"));
    // A character from 256 up counts as its base letter.
    std::vector<std::unique_ptr<YParameterDouble>> keep;
    keep.push_back(std::make_unique<YParameterDouble>());
    const char16_t accented[] = u"Ga\u012Dn";
    plugin->table.Clear();
    plugin->table.Rebuild(
        [&](YHostParameterTable& t) {
            t.AddAutomationParameter(keep[0].get(), YString(), YString::FromUTF16(accented), true);
            t.AddAutomationParameter(plugin->parameters[1].get(), YString("Band 2"), YString("Gain"), true);
        },
        false);
    EXPECT_EQ(Narrow(plugin->GetParameterNamesSignature()), Narrow(signature));
    plugin->table.Clear();
}

TEST_F(NamesFixture, HostsAreToldWhenTheNamesChange)
{
    plugin->SetRows({"Gain"});
    plugin->CheckParameterNames(false);
    EXPECT_EQ(adapter.nameUpdates, 1);
    plugin->CheckParameterNames(false);
    EXPECT_EQ(adapter.nameUpdates, 1);
    plugin->CheckParameterNames(true);
    EXPECT_EQ(adapter.nameUpdates, 2);
    plugin->SetRows({"Gain", "Mix"});
    plugin->SetupGUI();  // the editor's set-up checks them
    EXPECT_EQ(adapter.nameUpdates, 3);
    // An inner instance has no signature of its own.
    GainPlugin lone(YAudioPluginDescriptor{});
    EXPECT_TRUE(lone.GetParameterNamesSignature().IsEmpty());
}

TEST_F(NamesFixture, StoredReferencesResolveToTodaysRows)
{
    plugin->SetRows({"Legato - Speed", "MultiParameters - Param 3 - Mix", "Modulators - Mod 12 - Parameter 1 Range",
                     "EQ 1 - Enable", "Band 1 Low Gain", "Modulators - Mod 2 - Parameter 1 Value",
                     "MIDI controllers - 7", "Detector - Speed - Time", "Band 1 - Gain"});
    struct Case
    {
        const char* reference;
        int32_t row;
        const char* log;  // the line logged (empty: none)
        int32_t warnings;
    } cases[] = {
        {"Detector - Speed - Time", 7, "", 0},
        {"Region selection - Speed", 0, "", 1},
        {"MultiParameter 3 - Mix", 1, "MultiParameter 3 - Mix   >>>>   MultiParameters - Param 3 - Mix\n", 2},
        {"Modulators - LFO 12 - Range", 2,
         "Modulators - LFO 12 - Range   >>>>   Modulators - Mod 12 - Parameter 1 Range\n", 2},
        {"LFO 2 - Value", 5, "LFO 2 - Value   >>>>   Modulators - Mod 2 - Parameter 1 Value\n", 2},
        {"Equalizer band 1 - Velocity max", 3, "Equalizer band 1 - Velocity max   >>>>   EQ 1 - Enable\n", 1},
        {"Band 1 Gain (Low)", 4, "Band 1 Gain (Low)   >>>>   Band 1 Low Gain\n", 1},
        {"MIDI controllers - Controller 7", 6, "MIDI controllers - Controller 7   >>>>   MIDI controllers - 7\n", 1},
        {"Gain", 8, "Gain   >>>>   Band 1 - Gain\n", 2},
    };
    for (const Case& c : cases)
    {
        plugin->ClearParameterReplacementLog();
        plugin->missing.clear();
        YString result("unchanged");
        EXPECT_EQ(plugin->ResolveParameterReference(Text(c.reference), &result), c.row) << c.reference;
        EXPECT_EQ(Narrow(plugin->GetParameterReplacementLog()), c.log) << c.reference;
        EXPECT_EQ(int32_t(plugin->missing.size()), c.warnings) << c.reference;
        const bool rewritten = c.log[0] != 0;
        EXPECT_EQ(Narrow(result), rewritten ? Narrow(plugin->table.GetAutomationParameterId(c.row)) : "unchanged")
            << c.reference;
    }
}

TEST_F(NamesFixture, ContainmentAndSimilarityAlwaysFindARow)
{
    plugin->SetRows({"Detector - Speed", "FX - Param 3 - Depth", "MultiParameters - PARAM 3 - Mix", "Reverb - Room Size"});
    // "MultiParameter 3" becomes "Param 3" (too short for the group) and is found by containment,
    // ignoring case, in the first row that holds it.
    EXPECT_EQ(plugin->ResolveParameterReference(Text("MultiParameter 3"), nullptr), 1);
    EXPECT_EQ(Narrow(plugin->GetParameterReplacementLog()), "MultiParameter 3   >>>>   FX - Param 3 - Depth\n");
    // Shared words decide; the earliest row wins a tie and the log says how it was found.
    plugin->ClearParameterReplacementLog();
    EXPECT_EQ(plugin->ResolveParameterReference(Text("Old (Room) Size of reverb"), nullptr), 3);
    EXPECT_EQ(Narrow(plugin->GetParameterReplacementLog()),
              "Old (Room) Size of reverb   >>>>   Reverb - Room Size   (similarity!)\n");
    plugin->ClearParameterReplacementLog();
    EXPECT_EQ(plugin->ResolveParameterReference(Text("Nothing alike"), nullptr), 0);
    // Nested and leading parentheses end.
    EXPECT_GE(plugin->ResolveParameterReference(Text("(A (B (C) D) E)"), nullptr), 0);
    EXPECT_GE(plugin->ResolveParameterReference(Text("((((x"), nullptr), 0);
    // The log covers one table: a rebuild starts it again.
    EXPECT_FALSE(plugin->GetParameterReplacementLog().IsEmpty());
    plugin->FireInstanceEvent(YAudioPluginBase::kEventParameterListChanged);
    EXPECT_TRUE(plugin->GetParameterReplacementLog().IsEmpty());
    // An empty table has no row to give.
    plugin->SetRows({});
    EXPECT_EQ(plugin->ResolveParameterReference(Text("Anything"), nullptr), -1);
}
}  // namespace host_parameter_names_test
