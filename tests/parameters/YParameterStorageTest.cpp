// Parameter storage: parameters -> data tree -> XML (checked by xmllint) -> fresh parameters give
// the same values; defaults are not written; older key forms load; preset trees skip the
// parameters that stay out of presets.
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"

#include "ParameterFakes.h"
#include "support/Oracle.h"

#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "core/YMemoryStream.h"
#include "support/TreeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace parameter_storage_test
{
namespace
{
YString S(const char* s) { return YString::FromCString(s); }
YHashedKey Key(const char* s) { return YHashedKey::FromText(S(s)); }

const char* const kModes[] = {"Chromatic", "Major", "Minor"};

// One module's worth of parameters, registered with ids.
struct Module
{
    FakeOwner owner;
    YParameterFrequencyMinTextLog cutoff{20.0, 20000.0, 1000.0};
    YParameterPercent mix;
    YParameterDoubleRamped gain;
    YParameterMenu scale;
    YParameterMenu scaleText;
    YParameterInt voices;
    YParameterSwitch bypass;
    YParameterGroup panel;

    Module()
    {
        scale.Value().SetItems(kModes, 3);
        scaleText.Value().SetItems(kModes, 3);
        scaleText.Value().m_Options = YValueMenu::kOptionStoreText;
        voices.Value().SetRange(1, 8);
        panel.RegisterWithValue(&owner, S("Panel"), S("Correction"), S(""), false, true);
        cutoff.Register(&owner, S("Cutoff"), S("Cutoff"), S(""));
        mix.Register(&owner, S("Mix"), S(""), S(""));
        gain.Register(&owner, S("Gain2"), S("Gain"), S(""));
        scale.Register(&owner, S("Scale"), S("Scale"), S(""), 0);
        scaleText.Register(&owner, S("ScaleName"), S("Scale name"), S(""), 0);
        voices.Register(&owner, S("Voices"), S("Voices"), S(""), 2);
        bypass.Register(&owner, S("Bypass"), S("Bypass"), S(""), false, 0, false);
    }

    void Store(YDataTreeNode& node, uint8_t flags)
    {
        YStoreContext context;
        context.m_Flags = flags;
        context.m_Node = &node;
        for (YParameter* p : owner.m_Parameters) p->Store(context, false);
    }
};

}  // namespace

TEST(YParameterStorage, RoundTripThroughXML)
{
    Module a;
    a.cutoff.SetNormalized(0.5);
    a.mix.SetNormalized(0.3);
    a.gain.SetNormalized(0.25);
    a.scale.SetNormalized(1.0);
    a.scaleText.SetNormalized(0.5);
    a.voices.SetNormalized(1.0);
    a.bypass.SetNormalized(1.0);
    a.panel.SetNormalized(0.0);

    YDataTreeNode root(S("Settings"));
    a.Store(root, YStoreContext::kStore);
    const std::string xml = SavedXML(root);

    // The framework's XML dialect keeps the "#" of the keys in attribute names, which standard
    // XML does not allow there; with that one character renamed xmllint must accept the file and
    // read the stored numbers.
    if (RunOracle("command -v xmllint").status == 0)
    {
        std::string standard = xml;
        for (size_t at = standard.find(" #"); at != std::string::npos; at = standard.find(" #", at + 1))
            standard[at + 1] = '_';
        const std::string path = TempPath("parameters.xml");
        WriteFileBytes(path, standard);
        EXPECT_EQ(RunOracle("xmllint --noout '" + path + "' 2>&1").status, 0) << xml;
        auto attribute = [&path](const char* name) {
            std::string out = RunOracle(std::string("xmllint --xpath 'string(/Settings/@_") + name + ")' '" + path + "'").out;
            if (!out.empty() && out.back() == '\n') out.pop_back();
            return out;
        };
        EXPECT_NEAR(std::stod(attribute("Cutoff")), std::log10(a.cutoff.Value().Get()), 1e-10);
        EXPECT_EQ(attribute("ScaleName"), "Major");
        EXPECT_EQ(attribute("Voices"), "8");
        EXPECT_EQ(attribute("Bypass"), "1");
        EXPECT_EQ(attribute("Panel"), "0");
        std::remove(path.c_str());
    }

    YDataTreeNode loaded;
    LoadXML(loaded, xml);
    Module b;
    b.Store(loaded, YStoreContext::kCurrentKeys);
    // XML keeps doubles to 12 significant digits: the stored logarithm then gives the hertz
    // value to about 1e-11 relative.
    EXPECT_NEAR(b.cutoff.Value().Get(), a.cutoff.Value().Get(), 1e-10 * a.cutoff.Value().Get());
    EXPECT_EQ(b.cutoff.GetTarget(), b.cutoff.Value().Get());
    EXPECT_NEAR(b.mix.Value().Get(), 0.3, 1e-12);
    EXPECT_NEAR(b.gain.Value().Get(), -12.0, 1e-12);
    EXPECT_EQ(b.scale.Value().Get(), 2);
    EXPECT_EQ(b.scaleText.Value().Get(), 1);
    EXPECT_EQ(b.voices.Value().Get(), 8);
    EXPECT_TRUE(b.bypass.Get());
    EXPECT_FALSE(b.panel.Get());
}

TEST(YParameterStorage, KeysDefaultsAndStoredForms)
{
    Module a;
    a.mix.SetNormalized(0.3);
    a.gain.SetNormalized(0.25);
    a.scaleText.SetNormalized(1.0);
    YDataTreeNode root(S("Settings"));
    a.Store(root, YStoreContext::kStore);

    // Defaults are not written; the keys are "#" + id.
    EXPECT_FALSE(root.HasAttribute(Key("#Cutoff")));
    EXPECT_FALSE(root.HasAttribute(Key("#Scale")));
    EXPECT_FALSE(root.HasAttribute(Key("#Bypass")));
    EXPECT_FALSE(root.HasAttribute(Key("#Panel")));
    ASSERT_TRUE(root.HasAttribute(Key("#Mix")));
    EXPECT_EQ(root.GetAttribute(Key("#Mix")).GetType(), YVariant::kDouble);
    EXPECT_TRUE(root.HasAttribute(Key("#Gain2")));
    YString text;
    root.GetAttribute(Key("#ScaleName")).ToString(text);
    EXPECT_EQ(text.CompareNoCase(S("Minor")), 0);

    // The generic key drops the id's leading and trailing blanks and digits; the options keep
    // the last characters.
    YParameterDoubleRamped gain2;
    gain2.Register(nullptr, S("Gain 2"), S("Gain"), S(""));
    EXPECT_EQ(gain2.GetReferenceText(true, true).CompareNoCase(S("#Gain")), 0);
    EXPECT_EQ(gain2.GetReferenceText(true, false).CompareNoCase(S("#Gain 2")), 0);
    EXPECT_EQ(gain2.GetReferenceText(false, false).CompareNoCase(S("parameterGain 2")), 0);
    gain2.SetOption(YParameterBase::kOptionKeepLast, true);
    EXPECT_EQ(gain2.GetReferenceText(true, true).CompareNoCase(S("#Gain2")), 0);
    gain2.SetOption(YParameterBase::kOptionKeepLast, false);
    gain2.SetDisplayFlag(YParameterBase::kDisplayGenericKeys, false);
    EXPECT_EQ(gain2.GetReferenceText(true, true).CompareNoCase(S("#Gain 2")), 0);
    YDataTreeNode generic;
    YStoreContext context{YStoreContext::kStore, &generic};
    a.gain.Store(context, true);
    a.cutoff.Store(context, true);  // generic writes even the default
    EXPECT_TRUE(generic.HasAttribute(Key("#Gain")));
    EXPECT_TRUE(generic.HasAttribute(Key("#Cutoff")));

    // Log storage: log10 of hertz; 4.30103 loads as exactly 20000, 4.3 as 19952.62 Hz.
    YDataTreeNode logs;
    YVariant v;
    v.SetDouble(4.30103);
    logs.SetAttribute(Key("#Cutoff"), v);
    Module b;
    YStoreContext load{YStoreContext::kCurrentKeys, &logs};
    b.cutoff.Store(load, false);
    EXPECT_EQ(b.cutoff.Value().Get(), 20000.0);
    v.SetDouble(4.3);
    logs.SetAttribute(Key("#Cutoff"), v);
    b.cutoff.Store(load, false);
    EXPECT_NEAR(b.cutoff.Value().Get(), 19952.62315, 1e-4);
    b.cutoff.SetNormalized(0.5);
    YDataTreeNode saved;
    YStoreContext save{YStoreContext::kStore, &saved};
    b.cutoff.Store(save, false);
    EXPECT_NEAR(saved.GetAttribute(Key("#Cutoff")).AsDouble(), std::log10(std::sqrt(20.0 * 20000.0)), 1e-12);

    // A missing attribute loads the default.
    YDataTreeNode empty;
    YStoreContext loadEmpty{YStoreContext::kCurrentKeys, &empty};
    b.cutoff.Store(loadEmpty, false);
    EXPECT_EQ(b.cutoff.Value().Get(), 1000.0);
}

TEST(YParameterStorage, OlderKeyFormsLoad)
{
    YDataTreeNode old;
    YVariant v;
    v.SetDouble(0.75);
    old.SetAttribute(Key("parameterMix"), v);
    v.SetText(S("major"));
    old.SetAttribute(Key("parameterScaleNameEnum"), v);
    v.SetInt(2);
    old.SetAttribute(Key("parameterScale"), v);
    v.SetInt(1);
    old.SetAttribute(Key("parameterBypass"), v);
    Module m;
    m.Store(old, 0);
    EXPECT_EQ(m.mix.Value().Get(), 0.75);
    EXPECT_EQ(m.scaleText.Value().Get(), 1);
    EXPECT_EQ(m.scale.Value().Get(), 2);
    EXPECT_TRUE(m.bypass.Get());

    // Without the "Enum" form a text menu falls back to the integer under the older key.
    YDataTreeNode older;
    v.SetInt(2);
    older.SetAttribute(Key("parameterScaleName"), v);
    Module n;
    n.Store(older, 0);
    EXPECT_EQ(n.scaleText.Value().Get(), 2);

    // A text that matches no item loads as item 0.
    YDataTreeNode unknown;
    v.SetText(S("Dorian"));
    unknown.SetAttribute(Key("#ScaleName"), v);
    n.Store(unknown, YStoreContext::kCurrentKeys);
    EXPECT_EQ(n.scaleText.Value().Get(), 0);
}

TEST(YParameterStorage, PresetTreesSkipParametersOutsidePresets)
{
    Module a;
    a.mix.SetNormalized(0.5);
    a.voices.SetNormalized(1.0);
    a.voices.SetOption(YParameterBase::kOptionStoredInPresets, false);
    YDataTreeNode preset(S("Preset"));
    preset.m_Flags |= YStoreContext::kPresetTreeFlag;
    YDataTreeNode* inner = preset.AddSubItem(S("Module"));
    a.Store(*inner, YStoreContext::kStore);
    EXPECT_TRUE(inner->HasAttribute(Key("#Mix")));
    EXPECT_FALSE(inner->HasAttribute(Key("#Voices")));

    // Loading a preset leaves such a parameter as it is.
    YVariant v;
    v.SetInt(5);
    inner->SetAttribute(Key("#Voices"), v);
    Module b;
    b.voices.SetOption(YParameterBase::kOptionStoredInPresets, false);
    b.voices.SetNormalized(0.0);
    b.Store(*inner, YStoreContext::kCurrentKeys);
    EXPECT_EQ(b.voices.Value().Get(), 1);
    EXPECT_EQ(b.mix.Value().Get(), 0.5);

    // The same tree without the preset flag loads it.
    preset.m_Flags = 0;
    b.Store(*inner, YStoreContext::kCurrentKeys);
    EXPECT_EQ(b.voices.Value().Get(), 5);
}

TEST(YParameterStorage, HiddenAndUnstoredParametersAreSkipped)
{
    FakeOwner owner;
    YParameterGroup hidden;
    hidden.RegisterHidden(&owner, S("Advanced"));
    EXPECT_TRUE(hidden.GetId().IsEmpty());
    EXPECT_EQ(hidden.GetName(false).CompareNoCase(S("Advanced")), 0);
    EXPECT_FALSE(hidden.HasOption(YParameterBase::kOptionStored));
    EXPECT_TRUE(hidden.GetDisplayFlags() & YParameterBase::kDisplayHiddenGroup);

    YParameterPercent internal;
    internal.Register(&owner, S("Internal"), S("~"), S(""));
    EXPECT_EQ(internal.GetId().CompareNoCase(S("Internal")), 0);
    EXPECT_TRUE(internal.GetName(false).IsEmpty());
    internal.SetNormalized(0.7);
    YDataTreeNode node;
    YStoreContext save{YStoreContext::kStore, &node};
    internal.Store(save, true);
    hidden.Store(save, true);
    EXPECT_EQ(node.m_Attributes.m_Count, 0);
}

TEST(YParameterStorage, StoreAttributeForms)
{
    YParameterInt count;
    count.Value().SetRange(0, 10);
    YDataTreeNode node;
    YVariant v;
    v.SetInt(99);
    node.SetAttribute(Key("Count"), v);
    count.StoreAttribute({0, &node}, S("Count"), 3);
    EXPECT_EQ(count.Value().Get(), 99);  // loaded unchanged, out of range
    count.StoreAttribute({0, &node}, S("Missing"), 3);
    EXPECT_EQ(count.Value().Get(), 3);

    YParameterSwitch on;
    on.Set(true);
    YDataTreeNode out;
    on.StoreAttribute({YStoreContext::kStore, &out}, S("On"), false);
    EXPECT_EQ(out.GetAttribute(Key("On")).GetType(), YVariant::kInt8);
    on.StoreAttribute({YStoreContext::kStore, &out}, S("Same"), true);
    EXPECT_FALSE(out.HasAttribute(Key("Same")));

    YParameterPercent mix;
    mix.Register(nullptr, S("Mix"), S("Mix"), S(""));
    mix.SetNormalized(0.4);
    YDataTreeNode byName;
    mix.StoreByName({YStoreContext::kStore, &byName});
    EXPECT_EQ(byName.GetAttribute(Key("Mix")).AsDouble(), 0.4);
}
}  // namespace parameter_storage_test
