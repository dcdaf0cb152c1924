// The module-type registry: its 31 rows, look-ups by name, short id, display name and alias,
// and the text map behind the aliases.
#include "EngineTestSupport.h"

#include "core/YStringCompare.h"
#include "core/YTextMap.h"
#include "engine/YFeatureFlags.h"
#include "io/YDataTreeNode.h"

#include <gtest/gtest.h>

namespace module_registry_test
{
using namespace engine_test;

namespace
{
struct Row
{
    const char *shortId, *name, *displayName, *category;
    int32_t inputs, outputs;
};
const Row kExpected[] = {
    {"Dynamics", "Dynamics", "Dynamics", "Dynamics", 2, 1},
    {"DynEx", "DynamicsEx", "DynamicsEx", "Dynamics", 2, 1},
    {"DynMB", "DynamicsMB", "DynamicsMB", "Dynamics", 2, 1},
    {"BandPass", "BandPass", "BandPass", "EQ & filters", 1, 1},
    {"Eq", "Equalizer", "Equalizer", "EQ & filters", 2, 1},
    {"Convo", "Convolution", "Convolution", "Reverb & delay", 1, 1},
    {"Delay", "Delay", "Delay", "Reverb & delay", 1, 1},
    {"DelayMB", "DelayMB", "DelayMB", "Reverb & delay", 2, 1},
    {"DelayTap", "DelayTap", "DelayTap", "Reverb & delay", 1, 1},
    {"Halvn", "Halvern", "Halvern", "Reverb & delay", 2, 1},
    {"Distortion", "Distortion", "Distortion", "Distortion", 1, 1},
    {"DistoMB", "DistortionMB", "DistortionMB", "Distortion", 2, 1},
    {"Saturator", "Saturator", "Saturator", "Distortion", 1, 1},
    {"SatMB", "SaturatorMB", "SaturatorMB", "Distortion", 2, 1},
    {"Brisvn", "Brisvane", "Brisvane", "Stereo", 1, 1},
    {"Velmora", "Velmora", "Velmora", "Spectral", 1, 1},
    {"Harmoni", "Harmonizer", "Harmonizer", "Spectral", 1, 1},
    {"HarmMB", "HarmonizerMB", "HarmonizerMB", "Spectral", 2, 1},
    {"Unison", "Unison", "Unison", "Spectral", 1, 1},
    {"UnisonEx", "UnisonEx", "UnisonEx", "Spectral", 1, 1},
    {"Vibrato", "Vibrato", "Vibrato", "Spectral", 1, 1},
    {"VibratoMB", "VibratoMB", "VibratoMB", "Spectral", 2, 1},
    {"Feedback", "Feedback", "Feedback", "Building blocks", 1, 1},
    {"Mixer", "Mixer", "Mixer", "Building blocks", -1, 1},
    {"Ratio", "Ratio", "Ratio", "Building blocks", 2, 1},
    {"RatioMB", "RatioMB", "RatioMB", "Building blocks", 2, 1},
    {"Modular", "Modular", "Modular", "Modular", 2, 1},
    {"Modular16", "Modular16", "Modular16", "Modular", 2, 1},
    {"Modular32", "Modular32", "Modular32", "Modular", 2, 1},
    {"ModularEx", "ModularEx", "ModularEx", "Modular", 2, 1},
    {"VolPan", "VolPan", "Volume & Panorama", "Utility", 1, 1},
};

class Registry : public ::testing::Test
{
protected:
    YQuintorPlugin engine{Descriptor(), 6};
    const YModuleRegistry& registry = engine.GetRegistry();

    std::string Found(const char* text, bool aliases) const
    {
        const YString t = YString::FromCString(text);
        const YModuleType* type = aliases ? registry.FindTypeWithAliases(t) : registry.FindType(t);
        return type ? Utf8(type->ShortId) : "<none>";
    }
};
}  // namespace

TEST_F(Registry, HoldsTheThirtyOneTypesInOrder)
{
    ASSERT_EQ(registry.GetTypeCount(), 31);
    for (int32_t i = 0; i < 31; ++i)
    {
        const YModuleType& t = registry.GetType(i);
        const Row& e = kExpected[i];
        EXPECT_EQ(Utf8(t.ShortId), e.shortId) << i;
        EXPECT_EQ(Utf8(t.Name), e.name) << i;
        EXPECT_EQ(Utf8(t.DisplayName), e.displayName) << i;
        EXPECT_EQ(Utf8(t.Category), e.category) << i;
        EXPECT_EQ(t.InputCount, e.inputs) << i;
        EXPECT_EQ(t.OutputCount, e.outputs) << i;
        EXPECT_FALSE(t.EnableMIDIInput) << i;
        EXPECT_NE(t.Factory, nullptr) << i;
    }
    EXPECT_EQ(registry.GetAliasMap().GetEntryCount(), 10);
    EXPECT_EQ(registry.GetSettingsRootAliasMap().GetEntryCount(), 2);
}

TEST_F(Registry, LookUps)
{
    struct Case
    {
        const char* text;
        bool aliases;
        const char* found;
    } cases[] = {
        {"equalizer", false, "Eq"},  // by Name
        {"Eq", false, "Eq"},         // by ShortId
        {"EQ", false, "Eq"},
        {"Volume & Panorama", false, "VolPan"},  // by DisplayName
        {"volume & panorama", true, "VolPan"},
        {"HALVERN", false, "Halvn"},
        {"halvn", true, "Halvn"},
        {"AutoEq", false, "<none>"},
        {"AutoEq", true, "Eq"},
        {"autoequalizer", true, "Eq"},
        {"Limiter", false, "<none>"},
        {"Limiter", true, "Saturator"},      // the legacy module name
        {"AutoDynamicEq", true, "<none>"},   // leads to an unregistered name
        {"AutoEqLP", true, "<none>"},
        {"Nothing", true, "<none>"},
        {"", true, "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Found(c.text, c.aliases), c.found) << c.text;
    const YString* root = registry.GetSettingsRootAliasMap().Find(YString("limiter"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Utf8(*root), "Saturator");
}

TEST(RegistryAliases, ChainsEndAndCyclesStop)
{
    YModuleRegistry registry;
    registry.AddType(YString("Eq"), YString("Equalizer"), YString(), YString("EQ"), nullptr, 2, 1, false);
    registry.AddType(YString("Other"), YString(), YString(), YString("X"), nullptr, 1, 1, false);
    registry.AddAlias(YString("Old"), YString("Older"));
    registry.AddAlias(YString("Older"), YString("Equalizer"));
    registry.AddAlias(YString("Self"), YString("SELF"));
    registry.AddAlias(YString("Ping"), YString("Pong"));
    registry.AddAlias(YString("Pong"), YString("Ping"));
    EXPECT_EQ(registry.FindTypeWithAliases(YString("Old")), &registry.GetType(0));  // two chained aliases
    EXPECT_EQ(registry.FindTypeWithAliases(YString("Self")), nullptr);
    EXPECT_EQ(registry.FindTypeWithAliases(YString("Ping")), nullptr);
}

TEST(TextMap, EqualKeysGoInFrontAndTheBucketMovesToTheHeapAtItsFifthPair)
{
    // Keys of one bucket, found with the map's own hash.
    std::vector<YString> keys;
    for (int i = 0; keys.size() < 6; ++i)
    {
        YString k = YString("key");
        k.Append(YString::FromInteger(i));
        if ((HashName(k) & 31u) == 7u) keys.push_back(k);
    }
    YTextMap map;
    for (int i = 0; i < 4; ++i) map.Add(keys[size_t(i)], YString("v"));
    const YTextMapBucket& bucket = map.GetBucket(7);
    EXPECT_EQ(map.GetBucketCount(), 32);
    EXPECT_EQ(bucket.GetCount(), 4);
    EXPECT_EQ(bucket.GetCapacity(), 4);
    const auto* inlineRoom = &bucket[0];
    map.Add(keys[4], YString("v"));
    EXPECT_EQ(bucket.GetCapacity(), 8);
    EXPECT_NE(&bucket[0], inlineRoom);

    // A second pair with an equal key (case ignored) goes before the first.
    YString upper = keys[2];
    upper.ToLower();
    YString shouted = YString("KEY");
    shouted.Append(upper.Mid(3, upper.GetLength() - 3));
    map.Add(shouted, YString("second"));
    int32_t first = -1;
    for (int32_t i = 0; i < bucket.GetCount(); ++i)
        if (bucket[i].key.CompareNoCase(keys[2]) == 0)
        {
            first = i;
            break;
        }
    ASSERT_GE(first, 0);
    EXPECT_EQ(Utf8(bucket[first].value), "second");
    EXPECT_EQ(Utf8(bucket[first + 1].value), "v");
    EXPECT_EQ(map.GetEntryCount(), 6);
    // The hash ignores case and is the same for the 8-bit and the UTF-16 form of a text.
    EXPECT_EQ(HashName(YString("Limiter")), HashName(YString("lIMITER")));
    EXPECT_EQ(HashName(YString("Limiter")), HashName(YString::FromUTF16(u"Limiter")));
}

TEST(FeatureFlags, ReadFromTheDescriptionRoot)
{
    YDataTreeNode root(YString("plugin"));
    root.SetAttribute(YHashedKey::FromLiteral("HalvernModulators"), TextVariant("3"));
    root.SetAttribute(YHashedKey::FromLiteral("OscAutomateHarmonics"), TextVariant("1"));
    root.SetAttribute(YHashedKey::FromLiteral("modularexmps"), TextVariant("5"));
    YFeatureFlags flags;
    flags.ModularExMods = 9;  // a key that is absent takes its default, not what was there
    flags.Read(root);
    EXPECT_EQ(flags.HalvernModulators, 3);
    EXPECT_EQ(flags.OscAutomateHarmonics, 1);
    EXPECT_EQ(flags.ModularExMPs, 5);
    EXPECT_EQ(flags.ModularExMods, 1);
    EXPECT_EQ(flags.DynamicsAutomateEq, 0);
}
}  // namespace module_registry_test
