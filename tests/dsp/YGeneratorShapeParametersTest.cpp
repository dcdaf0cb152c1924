// The generator's parameter group: when the on-demand set exists, how parameters reach the
// pending and active settings and which generator flags automation raises, the defaults a new
// set takes, exposure, the in-use check and the host list order.
#include "dsp/generator/YGeneratorShapeParameters.h"

#include "dsp/generator/YSignalGenerator.h"
#include "parameters/YAssignAllOption.h"
#include "parameters/YEnvelopePointParameters.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace generator_shape_parameters_test
{
namespace
{
std::string Text(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}

// A group parameter's id (its display name stays empty); a point parameter's computed name.
std::string IdOf(const YParameter& p)
{
    const std::string id = Text(YString(p.GetId()));
    return id.empty() ? Text(p.GetName(false)) : id;
}

struct AcmScope
{
    explicit AcmScope(bool on) { YAssignAllOption::Set(on); }
    ~AcmScope() { YAssignAllOption::Set(false); }
};

struct Recorder : YParameterAutomationList
{
    void AddAutomationParameter(YParameter& parameter, const YString& group) override
    {
        rows.push_back(Text(group) + ": " + IdOf(parameter));
    }
    std::vector<std::string> rows;
};

struct OneTarget : YParameterTargetQuery
{
    explicit OneTarget(const YParameter* p) : target(p) {}
    bool IsParameterTarget(const YParameter& parameter) const override { return &parameter == target; }
    const YParameter* target;
};

struct Group
{
    explicit Group(const YGeneratorAutomationOptions& options = {}, bool exposeSet = false)
    {
        generator.PendingSettings.Phase = 0.3;
        generator.ActiveSettings.Phase = 0.3;
        generator.PendingHarmonics.Fullness = 0.4;
        group.ExposeSetParameters = exposeSet;
        group.Initialize(generator, YString("Mod 1 - Shape"), options);
    }
    YSignalGenerator generator;
    YGeneratorShapeParameters group;
};
}  // namespace

TEST(GeneratorShapeParameters, TheSetFollowsAssignableAndTheGlobalOption)
{
    YSignalGenerator generator;
    generator.Assignable = false;
    YGeneratorShapeParameters group;
    group.Initialize(generator, YString("Shape"), {});
    EXPECT_EQ(group.GetSet(), nullptr);
    EXPECT_FALSE(group.UpdateParameterSet());
    {
        AcmScope acm(true);
        EXPECT_TRUE(group.UpdateParameterSet());
        EXPECT_NE(group.GetSet(), nullptr);
    }
    EXPECT_TRUE(group.UpdateParameterSet());  // deleted now that neither asks for it
    EXPECT_EQ(group.GetSet(), nullptr);

    // Assignable and in use keeps the set; no target left clears Assignable and the next update
    // deletes it.
    generator.Assignable = true;
    ASSERT_TRUE(group.UpdateParameterSet());
    YGeneratorParameterSet& set = *group.GetSet();
    group.CheckInUse(OneTarget(&set.m_Offset));
    EXPECT_TRUE(generator.Assignable);
    group.CheckInUse(OneTarget(&set.m_GeneratorValues[9]));
    EXPECT_TRUE(generator.Assignable);
    group.CheckInUse(OneTarget(&group.Shape()));  // the shape parameters do not count
    EXPECT_FALSE(generator.Assignable);
    EXPECT_TRUE(group.UpdateParameterSet());
    EXPECT_EQ(group.GetSet(), nullptr);
}

TEST(GeneratorShapeParameters, AnEnvelopePointTargetKeepsTheSet)
{
    YGeneratorAutomationOptions options;
    options.m_CustomShape = true;
    Group g(options);
    YSettingsObject& points = *g.group.GetSet()->m_Envelope;
    ASSERT_EQ(points.GetParameterCount(), 128);
    // Automating a point marks the generator for a new render.
    g.generator.Changed = false;
    g.generator.HarmonicsDirty = true;
    points.GetParameter(1).SetTargetNormalized(0.5);
    EXPECT_TRUE(g.generator.Changed);
    EXPECT_FALSE(g.generator.HarmonicsDirty);
    g.group.CheckInUse(OneTarget(&points.GetParameter(2)));
    EXPECT_TRUE(g.generator.Assignable);

    // Once the set is gone, the envelope's change event reaches nothing (the sanitizer build
    // would see a use after free).
    g.group.CheckInUse(OneTarget(nullptr));
    ASSERT_TRUE(g.group.UpdateParameterSet());
    ASSERT_EQ(g.group.GetSet(), nullptr);
    YEventValue args;
    args.m_Value = -1;
    g.generator.Envelope.OnChange().ExecuteImmediately(args);
    EXPECT_EQ(g.generator.Envelope.OnChange().GetHandlerCount(), 0);
}

TEST(GeneratorShapeParameters, ANewSetTakesTheCurrentSettingsAsDefaults)
{
    Group g;
    YGeneratorParameterSet& set = *g.group.GetSet();
    // Ranged members default to the setting as it was; plain ones to 0.
    EXPECT_DOUBLE_EQ(set.m_Phase.Value().GetDefault(), 0.3);
    EXPECT_DOUBLE_EQ(set.m_GeneratorValues[2].Value().GetDefault(), 0.0);  // "Fullness"
    EXPECT_EQ(IdOf(set.m_GeneratorValues[2]), "Fullness");
    // The parameter's value is the pending word itself.
    g.generator.PendingSettings.Phase = -0.5;
    set.m_Phase.Value().ResetToDefault();
    EXPECT_DOUBLE_EQ(g.generator.PendingSettings.Phase, 0.3);
    EXPECT_DOUBLE_EQ(g.group.Shape().Value().GetDefault(), 5.0);
}

TEST(GeneratorShapeParameters, AutomationWritesTheActiveWordAndMarksTheGenerator)
{
    struct Case
    {
        int which;  // 0 "Phase", 1 "Harmonicity", 2 "Shape"
        double x;
        double active;
        bool harmonicsDirty;
    };
    for (const Case& c : {Case{0, 0.75, 0.5, false}, Case{1, 0.25, -0.5, true}, Case{2, 1.0, 15.0, false}})
    {
        Group g;
        YGeneratorParameterSet& set = *g.group.GetSet();
        YGeneratorParameter* p = c.which == 0 ? &set.m_Phase : c.which == 1 ? &set.m_GeneratorValues[0] : &g.group.Shape();
        double* active = c.which == 0   ? &g.generator.ActiveSettings.Phase
                         : c.which == 1 ? &g.generator.ActiveHarmonics.Harmonicity
                                        : &g.generator.ActiveSettings.value;
        double* pending = c.which == 0   ? &g.generator.PendingSettings.Phase
                          : c.which == 1 ? &g.generator.PendingHarmonics.Harmonicity
                                         : &g.generator.PendingSettings.value;
        const double before = *pending;
        g.generator.Changed = false;
        g.generator.HarmonicsDirty = !c.harmonicsDirty;
        p->SetTargetNormalized(c.x);
        EXPECT_DOUBLE_EQ(*active, c.active) << c.which;
        EXPECT_DOUBLE_EQ(*pending, before) << c.which;
        EXPECT_TRUE(g.generator.Changed) << c.which;
        EXPECT_EQ(bool(g.generator.HarmonicsDirty), c.harmonicsDirty) << c.which;
        // Resetting the automation brings the active word back to the pending one.
        p->ResetTarget();
        EXPECT_DOUBLE_EQ(*active, before) << c.which;
    }
}

TEST(GeneratorShapeParameters, ExposureAndVersions)
{
    Group hidden;
    EXPECT_FALSE(hidden.group.GetSet()->m_Phase.HasOption(YParameterBase::kOptionAutomatable));
    EXPECT_FALSE(hidden.group.Shape().HasOption(YParameterBase::kOptionAutomatable));

    Group exposed({}, true);
    YGeneratorParameterSet& set = *exposed.group.GetSet();
    EXPECT_TRUE(set.m_Phase.HasOption(YParameterBase::kOptionAutomatable));
    EXPECT_TRUE(set.m_Scale.HasOption(YParameterBase::kOptionAutomatable));
    EXPECT_FALSE(set.m_CustomSample.HasOption(YParameterBase::kOptionAutomatable));
    EXPECT_EQ(set.m_Phase.GetTag(), 78);
    EXPECT_EQ(set.m_Invert.GetTag(), 150000);
    EXPECT_EQ(set.m_CustomSample.GetTag(), 130300);
    EXPECT_EQ(set.m_Scale.GetTag(), 110500);
    EXPECT_EQ(set.m_GeneratorValues[0].GetTag(), 90000);

    // Low-frequency generators tag the harmonics values 78; the group's own version lifts all.
    YSignalGenerator lfo;
    lfo.LowFrequencyMode = true;
    YGeneratorShapeParameters group;
    group.ParameterVersion = 100000;
    group.GroupFlags = 0;
    group.Initialize(lfo, YString("Mod 1 - Shape"), {});
    EXPECT_EQ(group.Shape().GetTag(), 100000);
    EXPECT_EQ(group.GetSet()->m_Phase.GetTag(), 100000);
    EXPECT_EQ(group.GetSet()->m_Invert.GetTag(), 150000);
    YSignalGenerator lfo2;
    lfo2.LowFrequencyMode = true;
    YGeneratorShapeParameters group2;
    group2.Initialize(lfo2, YString("x"), {});
    EXPECT_EQ(group2.GetSet()->m_GeneratorValues[0].GetTag(), 78);
}

TEST(GeneratorShapeParameters, HostListOrderAndPanels)
{
    Group g;
    Recorder list;
    g.group.RegisterAutomation(list);
    const std::vector<std::string> expected = {
        "Mod 1 - Shape: Shape", "Mod 1 - Shape: Custom morph", "Mod 1 - Shape: Step sequencer", "Mod 1 - Shape: Smoothness",
        "Mod 1 - Shape: Custom sample", "Mod 1 - Shape - Transformations: Phase", "Mod 1 - Shape - Transformations: Skew",
        "Mod 1 - Shape - Transformations: Full skew", "Mod 1 - Shape - Transformations: Halve",
        "Mod 1 - Shape - Transformations: Invert", "Mod 1 - Shape - Shape post-processing: Scale",
        "Mod 1 - Shape - Shape post-processing: Offset", "Mod 1 - Shape - Generator: Harmonicity",
        "Mod 1 - Shape - Generator: Slope", "Mod 1 - Shape - Generator: Fullness",
        "Mod 1 - Shape - Generator: Fundamental minimum", "Mod 1 - Shape - Generator: Sample ratio",
        "Mod 1 - Shape - Post-processor: Sharpen", "Mod 1 - Shape - Post-processor: Noise",
        "Mod 1 - Shape - Post-processor: Clean", "Mod 1 - Shape - Post-processor: Compress",
        "Mod 1 - Shape - Post-processor: Harmonize"};
    EXPECT_EQ(list.rows, expected);
    EXPECT_EQ(g.generator.Owner, &g.group);
}

TEST(GeneratorShapeParameters, OptionalFamiliesFollowTheProductOptions)
{
    YGeneratorAutomationOptions options;
    options.m_StepSequencer = true;
    options.m_ShapeHarmonics = true;
    options.m_Transform = true;
    options.m_Harmonics = true;
    Group g(options);
    YGeneratorParameterSet& set = *g.group.GetSet();
    EXPECT_EQ(IdOf(set.m_StepValues[31]), "Value 32");
    set.m_StepValues[3].SetTargetNormalized(1.0);
    EXPECT_DOUBLE_EQ(g.generator.ActiveSettings.Item[3], 1.0);

    // Step types: the 37 step shapes over the generator's own entry.
    YGeneratorStepTypeParameter& type = set.m_StepTypes[4];
    EXPECT_EQ(IdOf(type), "Shape 5");
    EXPECT_EQ(type.GetStepCount(), 37);
    g.generator.Changed = false;
    type.SetNormalized(1.0);
    EXPECT_EQ(g.generator.Types[4], 36);
    EXPECT_TRUE(g.generator.Changed);

    // Harmonic levels are single-precision words of the harmonics record.
    ASSERT_EQ(set.m_HarmonicLevels.size(), 64u);
    EXPECT_EQ(IdOf(*set.m_HarmonicPhases[63]), "Phase 64");
    const float pending = g.generator.PendingHarmonics.Magnitudes[2];
    g.generator.Changed = false;
    g.generator.HarmonicsDirty = true;
    set.m_HarmonicLevels[2]->SetTargetNormalized(0.3);
    EXPECT_EQ(g.generator.ActiveHarmonics.Magnitudes[2], 0.3f);
    EXPECT_EQ(g.generator.PendingHarmonics.Magnitudes[2], pending);
    EXPECT_TRUE(g.generator.Changed);
    EXPECT_FALSE(g.generator.HarmonicsDirty);
    set.m_HarmonicLevels[2]->ResetTarget();
    EXPECT_EQ(g.generator.ActiveHarmonics.Magnitudes[2], pending);
    EXPECT_EQ(IdOf(set.m_ShapeHarmonicPhases[6]), "Phase 7");
    EXPECT_EQ(set.m_Transform->GetParameterCount(), 128);
    EXPECT_EQ(set.m_Envelope->GetParameterCount(), 0);
    Recorder list;
    g.group.RegisterAutomation(list);
    // The base rows, both step families, two envelopes' points, the shape harmonics, 64 pairs.
    EXPECT_EQ(list.rows.size(), 22u + 64u + 2u * 128u + 14u + 128u);
    EXPECT_EQ(list.rows.back(), "Mod 1 - Shape - Harmonics: Phase 64");
}

TEST(GeneratorShapeParameters, EditorChangesOfHarmonicsReachTheActiveRecord)
{
    struct Case
    {
        bool harmonicsFamily;
        int32_t index;
        bool copied;  // the active entry follows the pending one
    };
    // With the family, entries 0 ... 63 go through their parameter (which re-applies the pending
    // value as its target) and 64 ... 255 are copied; without it every entry is copied; others
    // change nothing.
    for (const Case& c : {Case{true, 3, true}, Case{true, 64, true}, Case{true, 255, true}, Case{false, 3, true},
                          Case{false, 256, false}, Case{false, -1, false}})
    {
        YGeneratorAutomationOptions options;
        options.m_Harmonics = c.harmonicsFamily;
        Group g(options);
        const int32_t slot = c.index >= 0 && c.index < 256 ? c.index : 0;
        g.generator.PendingHarmonics.Magnitudes[slot] = 0.625f;
        g.generator.ActiveHarmonics.Magnitudes[slot] = 0.0f;
        g.generator.Changed = false;
        g.group.OnMagnitudeChanged(c.index);
        EXPECT_EQ(g.generator.ActiveHarmonics.Magnitudes[slot], c.copied ? 0.625f : 0.0f) << c.index;
        EXPECT_EQ(bool(g.generator.Changed), c.copied) << c.index;
    }
    // A step value edited in the editor reaches the active record through its parameter.
    YGeneratorAutomationOptions steps;
    steps.m_StepSequencer = true;
    Group g(steps);
    g.generator.PendingSettings.Item[5] = -0.5;
    g.group.OnStepValueChanged(5);
    EXPECT_DOUBLE_EQ(g.generator.ActiveSettings.Item[5], -0.5);
    g.group.OnStepValueChanged(32);  // outside the family: nothing
}

TEST(GeneratorShapeParameters, AutomationAllocatesNothing)
{
    Group g;
    YGeneratorParameter& phase = g.group.GetSet()->m_Phase;
    phase.SetTargetNormalized(0.1);
    AllocationCounter counter;
    for (int k = 0; k < 100; ++k) phase.SetTargetNormalized(k / 100.0);
    EXPECT_EQ(counter.Count(), 0);
}

class SettingsListener : public YEventListener
{
public:
    void On(const YEventArgs&) {}
};

TEST(GeneratorShapeParameters, TwoAutomationChangesQueueTheSettingsEventOnce)
{
    YEventQueue queue;
    YSignalGenerator generator;
    generator.SetEventQueue(&queue);
    SettingsListener listener;
    generator.OnSettingsChanged().Connect(&listener, &SettingsListener::On);
    YGeneratorShapeParameters group;
    group.Initialize(generator, YString("Shape"), {});
    generator.Changed = false;
    group.CustomMorph().SetTargetNormalized(0.2);
    group.Smoothness().SetTargetNormalized(0.7);
    EXPECT_TRUE(generator.Changed);
    EXPECT_EQ(generator.OnSettingsChanged().GetPendingCount(), 1);
}

TEST(GeneratorShapeParameters, TheShapePositionSnapsToItsMorphGrid)
{
    YSignalGenerator generator;
    YGeneratorShapeParameters group;
    group.Initialize(generator, YString("Shape"), {});
    const double cases[][2] = {{3.14159, 3.14}, {14.996, 15.0}, {-0.004, 0.0}};
    for (const auto& c : cases)
    {
        group.Shape().Value().Set(c[0]);
        group.Shape().Clamp();
        EXPECT_NEAR(group.Shape().Value().Get(), c[1], 1e-12) << c[0];
    }
}
}  // namespace generator_shape_parameters_test
