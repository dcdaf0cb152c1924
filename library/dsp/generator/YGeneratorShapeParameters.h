// The parameters that make a signal generator's shape automatable: host automation, MIDI-learn,
// multiparameters and modulators drive the generator through them.
//
// The group always holds the four shape parameters (morph position and the mixes of custom
// shape, step sequence and smoothing). Everything else lives in a parameter set that exists only
// while the generator is assignable or the "ACM" option is on; which of its optional families
// exist is fixed by the product's automation options.
//
// Each parameter points at two words of the generator: its value is the pending setting (stored
// with the generator, not as a parameter) and its target the active setting that rendering reads.
// Automation writes the active word, marks the generator changed and queues its settings event;
// resetting the automation copies the pending word back and commits the generator.
//
// Threads: Initialize, UpdateParameterSet, CheckInUse and RegisterAutomation run on the host main
// thread; automation (SetTargetNormalized) may arrive on the host audio thread, where it only
// stores words and flags.
#pragma once

#include "core/YString.h"
#include "parameters/YEnvelopePointParameters.h"
#include "parameters/YOwnedParameters.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterFloatPercent.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"

#include <cstdint>
#include <memory>
#include <vector>

class YSignalGenerator;

// The product options that decide the optional families of the set.
struct YGeneratorAutomationOptions
{
    bool m_StepSequencer = false;   // "OscAutomateStepSequencer"
    bool m_CustomShape = false;     // "OscAutomateCustomShape"
    bool m_Transform = false;       // "OscAutomateTransform"
    bool m_ShapeHarmonics = false;  // "OscAutomateShapeHarmonics"
    bool m_Harmonics = false;       // "OscAutomateHarmonics"
};

// A continuous generator setting: value = pending word, target = active word.
class YGeneratorParameter : public YParameterDouble
{
public:
    // Which generator flags an automation change raises.
    enum class Kind { kShape, kHarmonics };

    void SetGenerator(YSignalGenerator* generator, Kind kind) { m_Generator = generator, m_Kind = kind; }
    // Host audio or host main: writes the active word and marks the generator.
    void SetTargetNormalized(double x) override;
    // Host main or editor.
    bool SetNormalized(double x) override;
    // Active word and target back to the pending word, then the generator commits.
    void ResetTarget() override;
    YString GetValueText() const override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;

protected:
    YSignalGenerator* m_Generator = nullptr;
    Kind m_Kind = Kind::kShape;
};

// The morph position 0..15 with the shapes' names as text.
class YGeneratorShapePositionParameter final : public YGeneratorParameter
{
public:
    YString GetValueText() const override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override { return YParameterDouble::TextToNormalized(text); }
    // Onto the morph grid of 0.01, then into the range.
    void Clamp() override { Value().Set(SnapShapeMorph(Value().Get(), Value().GetMin(), Value().GetMax())); }
};

// An on/off generator setting whose value is the generator's own bool.
class YGeneratorSwitchParameter final : public YParameterSwitch
{
public:
    void SetGenerator(YSignalGenerator* generator) { m_Generator = generator; }
    void SetTargetNormalized(double x) override;
    bool SetNormalized(double x) override;
    void ResetTarget() override;

private:
    YSignalGenerator* m_Generator = nullptr;
};

// A single-precision generator setting (the harmonic levels and phases): value = pending float,
// target = active float.
class YGeneratorFloatParameter final : public YParameterFloatPercent
{
public:
    YGeneratorFloatParameter(YSignalGenerator& generator, float* pending, float* active)
        : YParameterFloatPercent(pending, active), m_Generator(generator)
    {
    }
    // Host audio or host main.
    void SetTargetNormalized(double x) override;
    void ResetTarget() override;

private:
    YSignalGenerator& m_Generator;
};

// The shape of one step of the step sequence, a menu of the 37 step shapes over the generator's
// Types entry.
class YGeneratorStepTypeParameter final : public YParameterMenu
{
public:
    void SetGenerator(YSignalGenerator* generator) { m_Generator = generator; }
    bool SetNormalized(double x) override;
    void ResetTarget() override;

private:
    YSignalGenerator* m_Generator = nullptr;
};

// Point parameters of one of the generator's envelopes: automation also marks the generator
// changed, so that its owner renders the moved points.
class YGeneratorSettingsObject final : public YSettingsObject
{
public:
    explicit YGeneratorSettingsObject(YSignalGenerator& generator) : m_Generator(generator) {}
    // Host audio or host main.
    void SetPointValueRealtime(int32_t index, double x) override;

private:
    YSignalGenerator& m_Generator;
};

// The on-demand parameters (see the group). Members exist as a whole; which are bound and listed
// follows the options.
struct YGeneratorParameterSet
{
    static constexpr int32_t kSteps = 32;
    static constexpr int32_t kShapeHarmonics = 7;
    static constexpr int32_t kGeneratorValues = 10;
    static constexpr int32_t kHarmonics = 64;
    static constexpr int32_t kStepTypes = 37;

    explicit YGeneratorParameterSet(YSignalGenerator& generator);
    ~YGeneratorParameterSet();

    YGeneratorParameter m_StepValues[kSteps];
    YGeneratorStepTypeParameter m_StepTypes[kSteps];
    YGeneratorParameter m_Phase, m_Skew, m_FullSkew, m_Halve, m_CustomSample;
    YGeneratorSwitchParameter m_Invert;
    std::unique_ptr<YGeneratorSettingsObject> m_Envelope, m_Transform, m_AmplitudeTransform;
    YGeneratorParameter m_ShapeHarmonicLevels[kShapeHarmonics];
    YGeneratorParameter m_ShapeHarmonicPhases[kShapeHarmonics];
    YGeneratorParameter m_Scale, m_Offset;
    // "Harmonicity" ... "Harmonize", in that order.
    YGeneratorParameter m_GeneratorValues[kGeneratorValues];
    // Levels 1 ... 64 and phases 1 ... 64 of the synthesised harmonics, made when the set is
    // filled (they bind their words at construction).
    std::vector<std::unique_ptr<YGeneratorFloatParameter>> m_HarmonicLevels, m_HarmonicPhases;
};

class YGeneratorShapeParameters
{
public:
    // GroupFlags bits.
    static constexpr uint8_t kHarmonicsFamilies = 0x01;
    static constexpr uint8_t kListEnvelopePoints = 0x02;
    static constexpr uint8_t kExposeEnvelopePoints = 0x04;
    static constexpr uint8_t kExposePostStage = 0x08;
    // Version tags.
    static constexpr int32_t kSetVersion = 78;
    static constexpr int32_t kNoVersion = 90000;

    YGeneratorShapeParameters();
    virtual ~YGeneratorShapeParameters();
    YGeneratorShapeParameters(const YGeneratorShapeParameters&) = delete;
    YGeneratorShapeParameters& operator=(const YGeneratorShapeParameters&) = delete;

    // Host main: binds the four shape parameters and creates the set when wanted.
    void Initialize(YSignalGenerator& generator, const YString& name, const YGeneratorAutomationOptions& options);
    // Host main: creates or deletes the set as the generator's Assignable flag and "ACM" ask;
    // false only when the set is neither wanted nor present.
    bool UpdateParameterSet();
    // Host main: clears the generator's Assignable flag when none of the set's parameters is a
    // target any more (the next UpdateParameterSet then deletes the set).
    void CheckInUse(const YParameterTargetQuery& plugin);
    // Host main: lists every parameter under its panel name.
    virtual void RegisterAutomation(YParameterAutomationList& plugin);

    // GUI thread: an editor changed entry `index` of an indexed generator setting; the parameter
    // of that entry takes the pending value again (nothing while the set or the family is absent).
    void OnStepValueChanged(int32_t index);
    void OnStepTypeChanged(int32_t index);
    void OnShapeHarmonicChanged(int32_t index);
    void OnShapeHarmonicPhaseChanged(int32_t index);
    // The same for a harmonic's level or phase; an entry without a parameter (64 ... 255, or any
    // while the family is absent) is copied to the active record directly and the generator
    // marked changed.
    void OnMagnitudeChanged(int32_t index);
    void OnHarmonicPhaseChanged(int32_t index);

    YGeneratorShapePositionParameter& Shape() { return m_Shape; }
    YGeneratorParameter& CustomMorph() { return m_CustomMorph; }
    YGeneratorParameter& StepSequencer() { return m_StepSequencer; }
    YGeneratorParameter& Smoothness() { return m_Smoothness; }
    YGeneratorParameterSet* GetSet() const { return m_Set.get(); }
    const YString& GetName() const { return m_Name; }
    // The panel name RegisterAutomation lists under (an owner that publishes the group later
    // than it binds it names it then).
    void SetName(const YString& name) { m_Name = name; }

    int32_t ParameterVersion = 0;
    bool ExposeShapeParameters = false;
    bool ExposeSetParameters = false;
    uint8_t GroupFlags = kHarmonicsFamilies | kListEnvelopePoints | kExposeEnvelopePoints | kExposePostStage;

private:
    struct Binding
    {
        double* pending;
        double* active;
        bool exposed;
        int32_t version;
    };
    void Bind(YGeneratorParameter& parameter, const YString& id, YGeneratorParameter::Kind kind, const Binding& binding);
    void BindRanged(YGeneratorParameter& parameter, const char* id, double min, double max,
                    YGeneratorParameter::Kind kind, const Binding& binding);
    void BindIndexed(YGeneratorParameter& parameter, const char* prefix, int32_t number, double min, double max,
                     const Binding& binding);
    void FillSet();
    void OnHarmonicChanged(int32_t index, bool phases);
    void FillHarmonics(int32_t version);
    // The set's parameters in the order CheckInUse asks about them (envelope objects apart).
    void CollectSetParameters(std::vector<YParameter*>& out) const;

    YSignalGenerator* m_Generator = nullptr;
    YGeneratorAutomationOptions m_Options;
    YString m_Name;
    YGeneratorShapePositionParameter m_Shape;
    YGeneratorParameter m_CustomMorph, m_StepSequencer, m_Smoothness;
    std::unique_ptr<YGeneratorParameterSet> m_Set;
};
