#include "dsp/generator/YGeneratorShapeParameters.h"

#include "core/YLockWait.h"
#include "core/YValueText.h"
#include "dsp/generator/YGeneratorShapes.h"
#include "dsp/generator/YSignalGenerator.h"
#include "parameters/YAssignAllOption.h"

#include <algorithm>
#include <array>

namespace
{
constexpr int32_t kInvertVersion = 150000;
constexpr int32_t kCustomSampleVersion = 130300;
constexpr int32_t kPostStageVersion = 110500;
constexpr int32_t kShapeCount = 16;
constexpr double kDefaultShape = 5.0;

// An automation change reached the generator: the owner re-renders, the editors hear of it.
void MarkGeneratorChanged(YSignalGenerator& generator, bool harmonics)
{
    generator.Changed = true;
    generator.HarmonicsDirty = harmonics;
    // On a real-time thread the event lock is only tried; the owner still sees Changed.
    YEventLockScope lock;
    if (lock.IsHeld()) generator.RaiseSettingsChanged();
}

// The group name joined with a panel word.
YString PanelName(const YString& group, const char* panel) { return JoinWithDash(group, YString::FromCString(panel)); }

YString NumberedId(const char* prefix, int32_t number)
{
    YString id = YString::FromCString(prefix);
    id.Append(YString::FromInteger(number));
    return id;
}

// The ids of the harmonics-generator values, in member order, with the range of each ("current"
// default when ranged, 0 otherwise) and where each lives.
struct GeneratorValueRow
{
    const char* id;
    bool ranged;  // -1..1 with the current value as default; otherwise 0..1 defaulting to 0
    double YSignalGenerator::HarmonicsSettings::* field;
    double YSignalGenerator::PostProcessSettings::* post;
};
const GeneratorValueRow kGeneratorValueRows[YGeneratorParameterSet::kGeneratorValues] = {
    {"Harmonicity", true, &YSignalGenerator::HarmonicsSettings::Harmonicity, nullptr},
    {"Slope", true, &YSignalGenerator::HarmonicsSettings::Slope, nullptr},
    {"Fullness", false, &YSignalGenerator::HarmonicsSettings::Fullness, nullptr},
    {"Fundamental minimum", false, &YSignalGenerator::HarmonicsSettings::FundamentalMinimum, nullptr},
    {"Sample ratio", false, &YSignalGenerator::HarmonicsSettings::SampleRatio, nullptr},
    {"Sharpen", true, nullptr, &YSignalGenerator::PostProcessSettings::Sharpen},
    {"Noise", false, nullptr, &YSignalGenerator::PostProcessSettings::Noise},
    {"Clean", false, nullptr, &YSignalGenerator::PostProcessSettings::Clean},
    {"Compress", false, nullptr, &YSignalGenerator::PostProcessSettings::Compress},
    {"Harmonize", false, nullptr, &YSignalGenerator::PostProcessSettings::Harmonize},
};
// Where the generator values are listed: the first five under "Generator", the rest under
// "Post-processor".
constexpr int32_t kGeneratorPanelSplit = 5;

// The step shapes' names, entries 16 ... 52 of the shape name table.
constexpr int32_t kFirstStepShapeName = 16;
const char* const* StepTypeNames()
{
    static const auto names = [] {
        std::array<const char*, YGeneratorParameterSet::kStepTypes> table{};
        for (int32_t s = 0; s < YGeneratorParameterSet::kStepTypes; ++s)
            table[size_t(s)] = YGeneratorShapes::ShapeName(kFirstStepShapeName + s);
        return table;
    }();
    return names.data();
}

double* GeneratorValueWord(YSignalGenerator::HarmonicsSettings& record, const GeneratorValueRow& row)
{
    return row.field ? &(record.*row.field) : &(record.PostProcess.*row.post);
}
}  // namespace

// ---- parameter classes ---------------------------------------------------------------------------

void YGeneratorParameter::SetTargetNormalized(double x)
{
    YParameterDouble::SetTargetNormalized(x);
    if (m_Generator) MarkGeneratorChanged(*m_Generator, m_Kind == Kind::kHarmonics);
}

bool YGeneratorParameter::SetNormalized(double x)
{
    const bool changed = YParameterDouble::SetNormalized(x);
    // The harmonics follow their generating values at once in the pending record.
    if (m_Generator && m_Kind == Kind::kHarmonics) m_Generator->GenerateHarmonics(m_Generator->PendingHarmonics);
    return changed;
}

void YGeneratorParameter::ResetTarget()
{
    YParameterDouble::ResetTarget();
    if (m_Generator) m_Generator->CommitSettings();
}

YString YGeneratorParameter::GetValueText() const { return FormatPercent(Value().Get()); }
YString YGeneratorParameter::NormalizedToText(double x) const { return FormatPercent(Value().NormalizedToValue(x)); }
double YGeneratorParameter::TextToNormalized(const YString& text) const
{
    return Value().ValueToNormalized(text.ToDouble() / 100.0);
}

YString YGeneratorShapePositionParameter::GetValueText() const { return YSignalGenerator::GetShapeText(Value().Get()); }
YString YGeneratorShapePositionParameter::NormalizedToText(double x) const
{
    return YSignalGenerator::GetShapeText(Value().NormalizedToValue(x));
}

void YGeneratorSwitchParameter::SetTargetNormalized(double x)
{
    YParameterSwitch::SetTargetNormalized(x);
    if (m_Generator) MarkGeneratorChanged(*m_Generator, false);
}

bool YGeneratorSwitchParameter::SetNormalized(double x)
{
    const bool changed = YParameterSwitch::SetNormalized(x);
    if (m_Generator) MarkGeneratorChanged(*m_Generator, false);
    return changed;
}

void YGeneratorSwitchParameter::ResetTarget()
{
    if (m_Generator) m_Generator->CommitSettings();
}

void YGeneratorFloatParameter::SetTargetNormalized(double x)
{
    YParameterFloatPercent::SetTargetNormalized(x);
    MarkGeneratorChanged(m_Generator, false);
}

void YGeneratorFloatParameter::ResetTarget()
{
    YParameterFloatPercent::ResetTarget();
    m_Generator.CommitSettings();
}

bool YGeneratorStepTypeParameter::SetNormalized(double x)
{
    const bool changed = YParameterMenu::SetNormalized(x);
    if (m_Generator) MarkGeneratorChanged(*m_Generator, false);
    return changed;
}

void YGeneratorStepTypeParameter::ResetTarget()
{
    if (m_Generator) m_Generator->CommitSettings();
}

// ---- the set -------------------------------------------------------------------------------------

void YGeneratorSettingsObject::SetPointValueRealtime(int32_t index, double x)
{
    YSettingsObject::SetPointValueRealtime(index, x);
    MarkGeneratorChanged(m_Generator, false);
}

YGeneratorParameterSet::YGeneratorParameterSet(YSignalGenerator& generator)
    : m_Envelope(std::make_unique<YGeneratorSettingsObject>(generator)),
      m_Transform(std::make_unique<YGeneratorSettingsObject>(generator)),
      m_AmplitudeTransform(std::make_unique<YGeneratorSettingsObject>(generator))
{
    for (YSettingsObject* object : {m_Envelope.get(), m_Transform.get(), m_AmplitudeTransform.get()})
    {
        object->m_MaxPoints = 32;
        object->m_ExposedPoints = 5;
    }
}

YGeneratorParameterSet::~YGeneratorParameterSet() = default;

// ---- the group -----------------------------------------------------------------------------------

YGeneratorShapeParameters::YGeneratorShapeParameters()
{
    m_Shape.Value().SetRange(0.0, kShapeCount - 1);
    m_Shape.Value().SetDefault(kDefaultShape);
    m_Shape.Value().Set(kDefaultShape);
}

YGeneratorShapeParameters::~YGeneratorShapeParameters() = default;

void YGeneratorShapeParameters::Bind(YGeneratorParameter& parameter, const YString& id, YGeneratorParameter::Kind kind,
                                     const Binding& binding)
{
    parameter.SetGenerator(m_Generator, kind);
    // Registering puts the default into the parameter's own target; the words are bound after.
    parameter.Register(nullptr, id, YString("~"), YString());
    parameter.SetOption(YParameterBase::kOptionAutomatable, binding.exposed);
    parameter.SetTag(std::max(binding.version, ParameterVersion));
    parameter.Value().Bind(BindValue(binding.pending, *binding.pending));
    parameter.BindTarget(binding.active);
}

void YGeneratorShapeParameters::BindRanged(YGeneratorParameter& parameter, const char* id, double min, double max,
                                           YGeneratorParameter::Kind kind, const Binding& binding)
{
    parameter.Value().SetRange(std::min(min, max), std::max(min, max));
    // A new set takes the settings as they are now as its defaults.
    parameter.Value().SetDefault(*binding.pending);
    parameter.Value().Set(*binding.pending);
    Bind(parameter, YString::FromCString(id), kind, binding);
}

void YGeneratorShapeParameters::BindIndexed(YGeneratorParameter& parameter, const char* prefix, int32_t number,
                                            double min, double max, const Binding& binding)
{
    parameter.Value().SetRange(min, max);
    Bind(parameter, NumberedId(prefix, number), YGeneratorParameter::Kind::kShape, binding);
}

void YGeneratorShapeParameters::Initialize(YSignalGenerator& generator, const YString& name,
                                           const YGeneratorAutomationOptions& options)
{
    m_Generator = &generator;
    m_Name = name;
    m_Options = options;
    YSignalGenerator::Settings& pending = generator.PendingSettings;
    YSignalGenerator::Settings& active = generator.ActiveSettings;
    const bool expose = ExposeShapeParameters;
    using Kind = YGeneratorParameter::Kind;
    Bind(m_Shape, YString("Shape"), Kind::kShape, {&pending.value, &active.value, expose, 0});
    Bind(m_CustomMorph, YString("Custom morph"), Kind::kShape, {&pending.EnvelopeDepth, &active.EnvelopeDepth, expose, 0});
    Bind(m_StepSequencer, YString("Step sequencer"), Kind::kShape, {&pending.StepDepth, &active.StepDepth, expose, 0});
    Bind(m_Smoothness, YString("Smoothness"), Kind::kShape, {&pending.Smoothness, &active.Smoothness, expose, 0});
    UpdateParameterSet();
}

bool YGeneratorShapeParameters::UpdateParameterSet()
{
    const bool wanted = (m_Generator && m_Generator->Assignable) || YAssignAllOption::IsOn();
    if (!wanted)
    {
        if (!m_Set) return false;
        m_Set.reset();
        return true;
    }
    if (!m_Set)
    {
        m_Set = std::make_unique<YGeneratorParameterSet>(*m_Generator);
        FillSet();
    }
    return true;
}

void YGeneratorShapeParameters::FillSet()
{
    YGeneratorParameterSet& set = *m_Set;
    YSignalGenerator& g = *m_Generator;
    YSignalGenerator::Settings& p = g.PendingSettings;
    YSignalGenerator::Settings& a = g.ActiveSettings;
    const bool expose = ExposeSetParameters;
    const bool exposePost = expose && (GroupFlags & kExposePostStage);
    using Kind = YGeneratorParameter::Kind;

    if (m_Options.m_StepSequencer)
        for (int32_t i = 0; i < YGeneratorParameterSet::kSteps; ++i)
        {
            set.m_StepValues[i].Value().SetDefault(0.0);
            set.m_StepValues[i].Value().Set(0.0);
            BindIndexed(set.m_StepValues[i], "Value ", i + 1, -1.0, 1.0, {&p.Item[i], &a.Item[i], expose, kSetVersion});
        }
    if (m_Options.m_StepSequencer)
        for (int32_t i = 0; i < YGeneratorParameterSet::kSteps; ++i)
        {
            // The step type is one word the editors and automation share.
            YGeneratorStepTypeParameter& type = set.m_StepTypes[i];
            type.SetGenerator(&g);
            type.Value().SetItems(StepTypeNames(), YGeneratorParameterSet::kStepTypes);
            type.Register(nullptr, NumberedId("Shape ", i + 1), YString("~"), YString(), 0);
            type.SetOption(YParameterBase::kOptionAutomatable, expose);
            type.SetTag(std::max(kSetVersion, ParameterVersion));
            type.Value().BindIndex(&g.Types[i]);
        }

    BindRanged(set.m_Phase, "Phase", -1.0, 1.0, Kind::kShape, {&p.Phase, &a.Phase, expose, kSetVersion});
    BindRanged(set.m_Skew, "Skew", -1.0, 1.0, Kind::kShape, {&p.Skew, &a.Skew, expose, kSetVersion});
    BindRanged(set.m_FullSkew, "Full skew", -1.0, 1.0, Kind::kShape, {&p.FullSkew, &a.FullSkew, expose, kSetVersion});
    BindRanged(set.m_Halve, "Halve", -1.0, 1.0, Kind::kShape, {&p.Halve, &a.Halve, expose, kSetVersion});

    set.m_Invert.SetGenerator(&g);
    set.m_Invert.Register(nullptr, YString("Invert"), YString("~"), YString(), false, 0, false);
    set.m_Invert.SetOption(YParameterBase::kOptionAutomatable, expose);
    set.m_Invert.SetTag(std::max(kInvertVersion, ParameterVersion));
    // The generator's bool is one byte holding 0 or 1, which is what the switch stores.
    set.m_Invert.Bind(reinterpret_cast<uint8_t*>(&g.Invert));

    // The custom sample's mix is never offered to the host.
    BindRanged(set.m_CustomSample, "Custom sample", 0.0, 1.0, Kind::kShape,
               {&p.CustomSampleDepth, &a.CustomSampleDepth, false, kCustomSampleVersion});

    const bool exposePoints = expose && (GroupFlags & kExposeEnvelopePoints);
    auto bindEnvelope = [&](YSettingsObject& object, YEnvelope& envelope) {
        object.m_VersionTag = kNoVersion;
        object.m_Automatable = exposePoints;
        object.Bind(envelope, YString());
    };
    if (m_Options.m_CustomShape) bindEnvelope(*set.m_Envelope, g.Envelope);
    if (m_Options.m_Transform)
    {
        bindEnvelope(*set.m_Transform, g.Transform);
        bindEnvelope(*set.m_AmplitudeTransform, g.AmplitudeTransform);
    }

    if (m_Options.m_ShapeHarmonics)
        for (int32_t k = 0; k < YGeneratorParameterSet::kShapeHarmonics; ++k)
        {
            YGeneratorParameter& level = set.m_ShapeHarmonicLevels[k];
            level.Value().SetDefault(p.Harmonic[k]);
            level.Value().Set(p.Harmonic[k]);
            BindIndexed(level, "Level ", k + 1, -1.0, 1.0, {&p.Harmonic[k], &a.Harmonic[k], exposePost, kSetVersion});
            BindIndexed(set.m_ShapeHarmonicPhases[k], "Phase ", k + 1, 0.0, 1.0,
                        {&p.HarmonicPhase[k], &a.HarmonicPhase[k], exposePost, kSetVersion});
        }

    BindRanged(set.m_Scale, "Scale", 0.0, 10.0, Kind::kShape, {&p.PostScale, &a.PostScale, exposePost, kPostStageVersion});
    BindRanged(set.m_Offset, "Offset", -1.0, 1.0, Kind::kShape, {&p.PostAdd, &a.PostAdd, exposePost, kPostStageVersion});

    if (GroupFlags & kHarmonicsFamilies)
    {
        const int32_t version = g.LowFrequencyMode ? kSetVersion : kNoVersion;
        for (int32_t i = 0; i < YGeneratorParameterSet::kGeneratorValues; ++i)
        {
            const GeneratorValueRow& row = kGeneratorValueRows[i];
            const Binding binding{GeneratorValueWord(g.PendingHarmonics, row), GeneratorValueWord(g.ActiveHarmonics, row),
                                  expose, version};
            if (row.ranged)
                BindRanged(set.m_GeneratorValues[i], row.id, -1.0, 1.0, Kind::kHarmonics, binding);
            else
                Bind(set.m_GeneratorValues[i], YString::FromCString(row.id), Kind::kHarmonics, binding);
        }
        if (m_Options.m_Harmonics) FillHarmonics(version);
    }
}

void YGeneratorShapeParameters::FillHarmonics(int32_t version)
{
    YGeneratorParameterSet& set = *m_Set;
    YSignalGenerator& g = *m_Generator;
    const int32_t n = YGeneratorParameterSet::kHarmonics;
    set.m_HarmonicLevels.reserve(size_t(n));
    set.m_HarmonicPhases.reserve(size_t(n));
    auto add = [&](std::vector<std::unique_ptr<YGeneratorFloatParameter>>& family, const char* prefix, int32_t i,
                   float* pending, float* active) {
        auto parameter = std::make_unique<YGeneratorFloatParameter>(g, pending, active);
        parameter->Register(nullptr, NumberedId(prefix, i + 1), YString("~"), YString());
        parameter->SetOption(YParameterBase::kOptionAutomatable, ExposeSetParameters);
        parameter->SetTag(std::max(version, ParameterVersion));
        family.push_back(std::move(parameter));
    };
    for (int32_t i = 0; i < n; ++i)
    {
        add(set.m_HarmonicLevels, "Level ", i, &g.PendingHarmonics.Magnitudes[i], &g.ActiveHarmonics.Magnitudes[i]);
        add(set.m_HarmonicPhases, "Phase ", i, &g.PendingHarmonics.Phases[i], &g.ActiveHarmonics.Phases[i]);
    }
}

void YGeneratorShapeParameters::CollectSetParameters(std::vector<YParameter*>& out) const
{
    YGeneratorParameterSet& set = *m_Set;
    if (m_Options.m_StepSequencer)
    {
        for (auto& p : set.m_StepValues) out.push_back(&p);
        for (auto& p : set.m_StepTypes) out.push_back(&p);
    }
    for (YParameter* p : {static_cast<YParameter*>(&set.m_Phase), static_cast<YParameter*>(&set.m_Skew),
                          static_cast<YParameter*>(&set.m_FullSkew), static_cast<YParameter*>(&set.m_Halve),
                          static_cast<YParameter*>(&set.m_Invert), static_cast<YParameter*>(&set.m_CustomSample)})
        out.push_back(p);
}

void YGeneratorShapeParameters::CheckInUse(const YParameterTargetQuery& plugin)
{
    if (!m_Generator || !m_Generator->Assignable || !m_Set) return;
    YGeneratorParameterSet& set = *m_Set;
    std::vector<YParameter*> asked;
    CollectSetParameters(asked);
    for (YParameter* p : asked)
        if (plugin.IsParameterTarget(*p)) return;
    for (const auto* object : {set.m_Envelope.get(), set.m_Transform.get(), set.m_AmplitudeTransform.get()})
        if (object->CheckInUse(plugin)) return;
    asked.clear();
    if (m_Options.m_ShapeHarmonics)
    {
        for (auto& p : set.m_ShapeHarmonicLevels) asked.push_back(&p);
        for (auto& p : set.m_ShapeHarmonicPhases) asked.push_back(&p);
    }
    asked.push_back(&set.m_Scale);
    asked.push_back(&set.m_Offset);
    if (GroupFlags & kHarmonicsFamilies)
        for (auto& p : set.m_GeneratorValues) asked.push_back(&p);
    for (const auto& p : set.m_HarmonicLevels) asked.push_back(p.get());
    for (const auto& p : set.m_HarmonicPhases) asked.push_back(p.get());
    for (YParameter* p : asked)
        if (plugin.IsParameterTarget(*p)) return;
    m_Generator->Assignable = false;
}

void YGeneratorShapeParameters::RegisterAutomation(YParameterAutomationList& plugin)
{
    if (m_Generator) m_Generator->Owner = this;
    for (YParameter* p : {static_cast<YParameter*>(&m_Shape), static_cast<YParameter*>(&m_CustomMorph),
                          static_cast<YParameter*>(&m_StepSequencer), static_cast<YParameter*>(&m_Smoothness)})
        plugin.AddAutomationParameter(*p, m_Name);
    if (!m_Set) return;
    YGeneratorParameterSet& set = *m_Set;
    plugin.AddAutomationParameter(set.m_CustomSample, m_Name);
    if (m_Options.m_StepSequencer)
    {
        const YString panel = PanelName(m_Name, "Step sequencer");
        for (auto& p : set.m_StepValues) plugin.AddAutomationParameter(p, panel);
        for (auto& p : set.m_StepTypes) plugin.AddAutomationParameter(p, panel);
    }
    const YString transformations = PanelName(m_Name, "Transformations");
    for (YParameter* p : {static_cast<YParameter*>(&set.m_Phase), static_cast<YParameter*>(&set.m_Skew),
                          static_cast<YParameter*>(&set.m_FullSkew), static_cast<YParameter*>(&set.m_Halve),
                          static_cast<YParameter*>(&set.m_Invert)})
        plugin.AddAutomationParameter(*p, transformations);
    if (GroupFlags & kListEnvelopePoints)
    {
        auto listEnvelope = [&](YSettingsObject& object, const char* panel) {
            object.SetName(PanelName(m_Name, panel));
            object.RegisterAutomation(plugin);
        };
        if (m_Options.m_CustomShape) listEnvelope(*set.m_Envelope, "Custom shape");
        if (m_Options.m_Transform)
        {
            listEnvelope(*set.m_Transform, "Shape transformation");
            listEnvelope(*set.m_AmplitudeTransform, "Shape amplitude transformation");
        }
    }
    if (m_Options.m_ShapeHarmonics)
    {
        const YString panel = PanelName(m_Name, "Shape harmonics");
        for (int32_t k = 0; k < YGeneratorParameterSet::kShapeHarmonics; ++k)
        {
            plugin.AddAutomationParameter(set.m_ShapeHarmonicLevels[k], panel);
            plugin.AddAutomationParameter(set.m_ShapeHarmonicPhases[k], panel);
        }
    }
    const YString post = PanelName(m_Name, "Shape post-processing");
    plugin.AddAutomationParameter(set.m_Scale, post);
    plugin.AddAutomationParameter(set.m_Offset, post);
    if (GroupFlags & kHarmonicsFamilies)
    {
        const YString generatorPanel = PanelName(m_Name, "Generator");
        const YString postPanel = PanelName(m_Name, "Post-processor");
        for (int32_t i = 0; i < YGeneratorParameterSet::kGeneratorValues; ++i)
            plugin.AddAutomationParameter(set.m_GeneratorValues[i], i < kGeneratorPanelSplit ? generatorPanel : postPanel);
        const YString harmonicsPanel = PanelName(m_Name, "Harmonics");
        for (size_t i = 0; i < set.m_HarmonicLevels.size(); ++i)
        {
            plugin.AddAutomationParameter(*set.m_HarmonicLevels[i], harmonicsPanel);
            plugin.AddAutomationParameter(*set.m_HarmonicPhases[i], harmonicsPanel);
        }
    }
}

// ---- editor changes of indexed settings ----------------------------------------------------------

namespace
{
void RefreshFromPending(YParameter& parameter) { parameter.SetChanged(true, false, true); }
}  // namespace

void YGeneratorShapeParameters::OnStepValueChanged(int32_t index)
{
    if (m_Set && m_Options.m_StepSequencer && index >= 0 && index < YGeneratorParameterSet::kSteps)
        RefreshFromPending(m_Set->m_StepValues[index]);
}

void YGeneratorShapeParameters::OnStepTypeChanged(int32_t index)
{
    if (m_Set && m_Options.m_StepSequencer && index >= 0 && index < YGeneratorParameterSet::kSteps)
        RefreshFromPending(m_Set->m_StepTypes[index]);
}

void YGeneratorShapeParameters::OnShapeHarmonicChanged(int32_t index)
{
    if (m_Set && m_Options.m_ShapeHarmonics && index >= 0 && index < YGeneratorParameterSet::kShapeHarmonics)
        RefreshFromPending(m_Set->m_ShapeHarmonicLevels[index]);
}

void YGeneratorShapeParameters::OnShapeHarmonicPhaseChanged(int32_t index)
{
    if (m_Set && m_Options.m_ShapeHarmonics && index >= 0 && index < YGeneratorParameterSet::kShapeHarmonics)
        RefreshFromPending(m_Set->m_ShapeHarmonicPhases[index]);
}

void YGeneratorShapeParameters::OnMagnitudeChanged(int32_t index) { OnHarmonicChanged(index, false); }
void YGeneratorShapeParameters::OnHarmonicPhaseChanged(int32_t index) { OnHarmonicChanged(index, true); }

void YGeneratorShapeParameters::OnHarmonicChanged(int32_t index, bool phases)
{
    if (!m_Generator || index < 0 || index >= YSignalGenerator::kHarmonicSlots) return;
    if (m_Set)
    {
        auto& family = phases ? m_Set->m_HarmonicPhases : m_Set->m_HarmonicLevels;
        if (size_t(index) < family.size())
        {
            RefreshFromPending(*family[size_t(index)]);
            return;
        }
    }
    YSignalGenerator& g = *m_Generator;
    if (phases)
        g.ActiveHarmonics.Phases[index] = g.PendingHarmonics.Phases[index];
    else
        g.ActiveHarmonics.Magnitudes[index] = g.PendingHarmonics.Magnitudes[index];
    MarkGeneratorChanged(g, false);
}
