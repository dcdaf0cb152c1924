// A parameter's modulation block: the plug-in's modulation sources and an analog drift, turned
// into an amount that is added to the parameter's normalized value.
//
// The block holds up to four rows of up to four source slots. A row starts with its first slot's
// source value (optionally inverted, shaped by the slot's curve, mapped from 0..1 to -1..1 when
// the row is "up and down") times the slot's amount; each further slot combines its source with
// the row by its operator and amount. The rows are summed, optionally passed through the output
// curve, and scaled by the depth. The analog drift (when the instance switches it on) is added
// after that, different for every voice.
//
// Eighteen hidden controls belong to every block: Depth, Analog drift and the sixteen source
// amounts A1..D4. They are registered with the modulated parameter's owner under the parameter's
// id followed by " mod  - ", are not automatable on their own and not part of the ordinary
// parameter storage: the block stores them itself (Store).
//
// Threads: construction, Store and editing run on the thread that owns the instance; IsActive,
// IsConstant, Evaluate, Apply, ProcessBlock and ApplyBlock run on the audio thread and allocate
// nothing once the curves exist (their evaluators are made with the curves, not on first use).
// Each slot's lock guards its curve, the block's lock guards the output curve; no operation holds
// two of them at once.
#pragma once

#include "core/YCriticalSection.h"
#include "core/YEvent.h"
#include "core/YString.h"
#include "parameters/YParameterDouble.h"

#include <cstdint>
#include <memory>

class YEnvelope;
class YEnvelopeEvaluator;
class YModulatorList;
class YModulationVoice;
class YParameterModulation;

// What a block reads of its instance: the modulation sources and the analog-drift settings. The
// plug-in instance implements it; a block without a host has no sources and no drift.
class YModulationHost
{
public:
    struct DriftSettings
    {
        bool m_Enabled = false;      // the instance's drift switch
        double m_Amount = 0.5;       // global drift amount
        double m_Speed = 0.0;        // 0..1: 2^(4 speed) new control values per second
        double m_SampleRate = 44100.0;
        bool m_Suppressed = false;   // the processing context asks for no drift
    };

    virtual YModulatorList* GetModulatorList() = 0;
    virtual DriftSettings GetDriftSettings() const = 0;

protected:
    ~YModulationHost() = default;
};

// The depth control: -1..1, default 0; its text shows the depth in percent and the value the
// modulated parameter reaches at full modulation.
class YModulationDepthParameter : public YParameterDouble
{
public:
    YModulationDepthParameter();
    YString NormalizedToText(double x) const override { return FormatDepth(x); }
    YString FormatDepth(double x) const;
    void Attach(YParameter* parameter, const YParameterModulation* block) { m_Parameter = parameter, m_Block = block; }

private:
    YParameter* m_Parameter = nullptr;
    const YParameterModulation* m_Block = nullptr;
};

// One source slot of a row.
class YModulationSlot
{
public:
    enum Operator : int32_t { kMul, kAdd, kSub, kMax, kMin, kOperatorCount };

    YModulationSlot();
    ~YModulationSlot();
    YModulationSlot(const YModulationSlot&) = delete;
    YModulationSlot& operator=(const YModulationSlot&) = delete;

    // v inverted when asked, then through the curve when it is on (under the slot's lock).
    double MapValue(double v);
    // The same for a block; dst may be src.
    void MapBlock(float* dst, const float* src, int32_t n);
    // Gives the slot a curve (the line (0, 0) to (1, 1), Y range -1..1) and its evaluator when
    // it has none. Not on the audio thread.
    void CreateCurve();
    // Back to the empty slot: no source, not inverted, "Mul", amount 1, no curve.
    void Reset();

    int32_t GetSource() const { return m_Source; }
    void SetSource(int32_t source) { m_Source = source; }
    bool GetInvert() const { return m_Invert; }
    void SetInvert(bool invert) { m_Invert = invert; }
    int32_t GetOperator() const { return m_Operator; }
    void SetOperator(int32_t op) { m_Operator = op; }
    bool IsCurveEnabled() const { return m_CurveEnabled; }
    void SetCurveEnabled(bool on) { m_CurveEnabled = on; }
    YEnvelope* GetCurve() const { return m_Curve.get(); }
    YCriticalSection& GetLock() { return m_Lock; }
    YParameterDouble& Amount() { return m_Amount; }
    const YParameterDouble& Amount() const { return m_Amount; }
    double GetAmount() const { return m_Amount.Value().Get(); }

private:
    friend class YParameterModulation;
    void DeleteCurve();

    int32_t m_Source = -1;
    bool m_Invert = false;
    int32_t m_Operator = kMul;
    YParameterDouble m_Amount;
    bool m_CurveEnabled = false;
    YCriticalSection m_Lock;
    std::unique_ptr<YEnvelope> m_Curve;
    std::unique_ptr<YEnvelopeEvaluator> m_Evaluator;
};

// The block's controls: four rows of four slots, the up-and-down flags, depth and analog drift.
class YModulationMatrix
{
public:
    static constexpr int32_t kRows = 4;
    static constexpr int32_t kSlots = 4;

    YModulationMatrix();
    YModulationMatrix(const YModulationMatrix&) = delete;
    YModulationMatrix& operator=(const YModulationMatrix&) = delete;

    YModulationSlot& Slot(int32_t row, int32_t slot) { return m_Slots[row][slot]; }
    const YModulationSlot& Slot(int32_t row, int32_t slot) const { return m_Slots[row][slot]; }
    bool m_UpAndDown[kRows] = {false, false, false, false};
    YModulationDepthParameter m_Depth;
    YParameterDouble m_AnalogDrift;

private:
    YModulationSlot m_Slots[kRows][kSlots];
};

class YParameterModulation : public YEventListener
{
public:
    enum Domain : int32_t { kDomainOff = 0, kDomainLinearFrequency = 1 };
    // The controls in registration and automation order: Depth, Analog drift, A1..A4 ... D1..D4.
    static constexpr int32_t kControlCount = 18;

    // Builds the block for a parameter and registers its eighteen controls with owner.
    YParameterModulation(YModulationHost* host, YParameter& parameter, YParameterOwner* owner);
    ~YParameterModulation() override;
    YParameterModulation(const YParameterModulation&) = delete;
    YParameterModulation& operator=(const YParameterModulation&) = delete;

    // ---- audio thread ----
    // Analog drift applies: the instance's drift is on and not suppressed, and this parameter's
    // drift depth is above 1e-8.
    bool IsActive() const;
    // The modulation cannot change within the coming block (the enabled flag is the caller's).
    bool IsConstant() const;
    // The modulation amount at a sample offset of the current block.
    double Evaluate(YModulationVoice* voice, int32_t offset);
    // x (normalized) with the modulation at offset applied, in the block's domain, wrapped or
    // limited to 0..1.
    double Apply(double x, YModulationVoice* voice, int32_t offset);
    // The modulation amounts of n samples into out.
    void ProcessBlock(YModulationVoice* voice, float* out, uint32_t n);
    // Applies the per-sample modulation to n normalized values in place; nothing when the block
    // is disabled or has neither rows nor active drift.
    void ApplyBlock(YModulationVoice* voice, float* values, int32_t n);
    void ApplyBlock(YModulationVoice* voice, double* values, int32_t n);

    // ---- set-up and editing ----
    // Gives the parameter a drift depth that is also its default.
    void SetAnalogDriftDefault(double x);
    // Saves into or loads from the context's node (YParameterModulationStore.cpp).
    void Store(const YStoreContext& context);
    // Appends the eighteen controls, in order, to an automation list under group.
    void AddToAutomationList(YParameterAutomationList& list, const YString& group);

    YParameterDouble& GetControl(int32_t index);
    // The control's name without the parameter's prefix: "Depth", "Analog drift", "A1" ... "D4".
    static YString GetShortId(int32_t index);

    YParameter& GetParameter() const { return *m_Parameter; }
    YModulationHost* GetHost() const { return m_Host; }
    YModulationMatrix& Matrix() { return *m_Matrix; }
    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool on) { m_Enabled = on; }
    bool IsCircular() const { return m_Circular; }
    void SetCircular(bool on) { m_Circular = on; }
    int32_t GetDomain() const { return m_Domain; }
    void SetDomain(int32_t domain) { m_Domain = domain; }
    int32_t GetRowCount() const { return m_RowCount; }
    // Counts are limited to 0..4.
    void SetRowCount(int32_t count);
    int32_t GetSlotCount(int32_t row) const { return m_SlotCounts[row]; }
    void SetSlotCount(int32_t row, int32_t count);
    bool IsTransformationEnabled() const { return m_TransformationEnabled; }
    void SetTransformationEnabled(bool on) { m_TransformationEnabled = on; }
    YEnvelope& GetOutputCurve() { return *m_OutputCurve; }
    YCriticalSection& GetLock() { return m_Lock; }
    double GetDepth() const { return m_Matrix->m_Depth.Value().Get(); }
    double GetDriftDepth() const { return m_Matrix->m_AnalogDrift.Value().Get(); }

private:
    // Whether every slot inside the counts names a source of the list.
    bool RowsAreValid(const YModulatorList* list) const;
    YModulatorList* GetList() const;
    double MapOutput(double sum);
    void AddDrift(YModulationVoice& voice, float* out, int32_t n, const YModulationHost::DriftSettings& drift);
    void ProcessRows(YModulationVoice& voice, YModulatorList& list, float* out, int32_t n, float* scratchRow,
                     float* scratchSource);
    double ToDomain(double x, double m) const;
    double Finish(double y) const;
    template <class T>
    void ApplyBlockT(YModulationVoice* voice, T* values, int32_t n);

    YModulationHost* m_Host;
    YParameter* m_Parameter;
    std::unique_ptr<YModulationMatrix> m_Matrix;
    bool m_Enabled = true;
    bool m_Circular = false;
    int32_t m_RowCount = 0;
    int32_t m_SlotCounts[YModulationMatrix::kRows] = {0, 0, 0, 0};
    bool m_TransformationEnabled = false;
    YCriticalSection m_Lock;
    std::unique_ptr<YEnvelope> m_OutputCurve;
    std::unique_ptr<YEnvelopeEvaluator> m_OutputEvaluator;
    int32_t m_Domain = kDomainOff;
};
