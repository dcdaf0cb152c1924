// Point parameters of an envelope: four automatable parameters per control point (X, Y,
// curvature, smoothness) for the first MaxPoints points, so that hosts, multiparameters and
// modulators can move single points of a drawn shape.
//
// Two paths reach a point. Automation and modulation (SetPointValueRealtime) move only the
// envelope's published copies, which processing reads, so the stored points stay as drawn and a
// reset of the automation brings the copies back. A value change from the host or an editor
// (SetPointValue) moves the stored point and republishes. Either bumps the change counter, which
// makes the evaluators rebuild.
//
// The parameters exist while the envelope is assignable or the "ACM" option is on
// (UpdateParameters creates or deletes all of them at once).
#pragma once

#include "core/YEvent.h"
#include "core/YString.h"
#include "parameters/YParameter.h"

#include <cstdint>
#include <memory>
#include <vector>

class YEnvelope;
struct YEnvelopePoint;
class YSettingsObject;

// Whether a parameter is driven by a MIDI-learn controller, a multiparameter or a modulator (the
// plug-in answers). Host main thread.
class YParameterTargetQuery
{
public:
    virtual bool IsParameterTarget(const YParameter& parameter) const = 0;

protected:
    ~YParameterTargetQuery() = default;
};

// One field of one point; every operation forwards to the owning object with the index.
class YEnvelopePointParameter final : public YParameter
{
public:
    YEnvelopePointParameter(YSettingsObject& object, int32_t index) : m_Object(object), m_Index(index) {}

    int32_t GetIndex() const { return m_Index; }

    int32_t GetType() const override { return kTypeContinuous; }
    // Host audio or host main: moves the published copy only, then announces the change.
    void SetTargetNormalized(double x) override;
    // Host main or editor: moves the stored point, then queues a GUI update.
    bool SetNormalized(double x) override;
    double GetTargetNormalized() const override;
    double GetNormalized() const override;
    void ResetTarget() override;
    void ResetRamp() override {}
    YString GetName(bool shortForm) const override;
    YString GetValueText() const override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;

private:
    YSettingsObject& m_Object;
    int32_t m_Index;
};

class YSettingsObject : public YEventListener
{
public:
    // Parameter fields of a point, in index order (index = 4 * point + field).
    enum Field : int32_t { kFieldX = 0, kFieldY = 1, kFieldCurvature = 2, kFieldSmoothness = 3, kFieldCount = 4 };
    // The least distance a moved X keeps from its neighbours.
    static constexpr double kNeighbourGap = 1e-10;

    YSettingsObject() = default;
    ~YSettingsObject() override;
    YSettingsObject(const YSettingsObject&) = delete;
    YSettingsObject& operator=(const YSettingsObject&) = delete;

    // Host main. Binds the envelope, takes the name, follows the envelope's change event and
    // creates the parameters when they are wanted.
    void Bind(YEnvelope& envelope, const YString& name);
    // Host main. Creates (all at once) or deletes the parameters as the envelope's assignable
    // flag and "ACM" ask; false only when none are wanted and none exist.
    bool UpdateParameters();
    // Host main. Whether the envelope is assignable and one of its point parameters is a target.
    bool CheckInUse(const YParameterTargetQuery& plugin) const;
    // Host main. Marks the envelope's points registered and lists every point parameter under
    // the object's name.
    virtual void RegisterAutomation(YParameterAutomationList& plugin);

    // Host audio or host main: moves the published copy of the point (the owner lock is only
    // tried on a real-time thread; a busy lock skips the move).
    virtual void SetPointValueRealtime(int32_t index, double x);
    // Host main or editor: moves the stored point and republishes; false when the point does not
    // exist.
    virtual bool SetPointValue(int32_t index, double x);
    // Any thread, no lock: the published copy's normalised value.
    double GetPointValueRealtime(int32_t index) const;
    // Host main or editor (shared lock): the stored point's normalised value.
    double GetPointValue(int32_t index) const;
    // Republishes the stored points (no lock, no counter bump).
    void ResetPointAutomation();

    YString GetParameterName(int32_t index) const;
    YString GetValueText(int32_t index) const;
    YString NormalizedToText(int32_t index, double x) const;
    double TextToNormalized(int32_t index, const YString& text) const;

    int32_t GetParameterCount() const { return int32_t(m_Parameters.size()); }
    YEnvelopePointParameter& GetParameter(int32_t index) { return *m_Parameters[size_t(index)]; }
    YEnvelope* GetEnvelope() const { return m_Envelope; }
    const YString& GetName() const { return m_Name; }
    void SetName(const YString& name) { m_Name = name; }

    int32_t m_VersionTag = 0;
    bool m_Automatable = false;
    int32_t m_MaxPoints = kDefaultMaxPoints;
    int32_t m_ExposedPoints = 5;

private:
    static constexpr int32_t kDefaultMaxPoints = 32;

    // GUI thread: refreshes the parameters of point k (all points for k < 0) and republishes.
    void OnEnvelopeChanged(const YEventValue& args);
    void ResizeParameters(int32_t count, bool shrink);
    void ApplyToPoint(YEnvelopePoint& record, int32_t point, int32_t index, double v) const;
    double ReadPoint(const YEnvelopePoint& record, int32_t index) const;
    // Republishes and bumps the change counter (the caller holds the owner lock exclusively).
    void PublishAndBump();

    YEnvelope* m_Envelope = nullptr;
    std::vector<std::unique_ptr<YEnvelopePointParameter>> m_Parameters;
    YString m_Name;
};
