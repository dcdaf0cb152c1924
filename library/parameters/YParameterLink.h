// A parameter link: how a controlling value (a multiparameter, a modulator, a MIDI controller
// assignment), a number from 0 to 1, becomes one target parameter's normalized value: an optional
// shape, an optional expression (before or after the range mapping), inversion and a range mode
// with its base value, high value and width.
//
// Range modes (b = 2v - 1, negated when inverted; g = b / 2 + 1 / 2; L base, H high, R width):
//   0  L + min(1 - L, L, R / 2) * b          a symmetric swing around L that never leaves 0..1
//   1  (R / 2) * b + max(min(1 - R / 2, L), R / 2)   the centre moved so that the whole swing fits
//   2  L + min(R, 1 - L) * g                 upwards from L
//   3  L - min(R, L) * g                     downwards from L
//   4  L + (H - L) * g                       from the base value to the high value
//
// The expression reads "x" (the input) and references written "p" n (the value of the owner's
// target n) or "mp" n (the value of the instance's multiparameter n). Its compiled record is
// guarded by the link's lock, always taken exclusively and only for short moments: compiling
// happens outside it, and only the finished record is swapped in under it, so the audio thread
// never waits for a compilation.
//
// The base value, high value and width are parameters of their own (not registered with an owner,
// stored inside the link), so that range parameters and editors can reach them like any other.
//
// The shape is an envelope over 0..1, a straight line from (0, 0) to (1, 1) until edited or
// loaded, with an evaluator of its own whose cursor starts each lookup at the segment of the
// previous one, so that monotonic sweeps cost constant time. The evaluator is rebuilt at
// construction, after loading and when an editor asks; mapping only reads it.
#pragma once

#include "core/YArray.h"
#include "core/YString.h"
#include "parameters/YLinkedValueParameter.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterLinkHost.h"
#include "io/YStoreContext.h"
#include "platform/win32/Win32Sync.h"

#include <cstdint>
#include <memory>

class YEnvelope;
class YEnvelopeEvaluator;
class YExpressionNode;
class YExpressionVariables;

// The compiled expression of a link: the variable table ("x", then one name per reference), the
// reference records whose values the variables read, and the tree.
class YParameterLinkExpression
{
public:
    struct Reference
    {
        int32_t m_Start;          // position in the lowered text
        int32_t m_Length;
        int32_t m_Number;         // the number written after the letters, minus 1; -1 without digits
        int32_t m_MultiParameter; // 1 for "mp", 0 for "p"
        double m_Value;
    };

    YParameterLinkExpression();
    ~YParameterLinkExpression();
    YParameterLinkExpression(const YParameterLinkExpression&) = delete;
    YParameterLinkExpression& operator=(const YParameterLinkExpression&) = delete;

    // Compiles text (trimmed, lower case); "x" alone is the identity and builds no tree. Throws
    // YException for a faulty text and leaves the record as the identity.
    void Compile(const YString& text);
    // Back to the identity: no tree, no variables, no references.
    void Reset();

    bool IsIdentity() const { return m_Identity; }
    bool HasTree() const { return m_Tree != nullptr; }
    const YString& GetSource() const { return m_Source; }
    int32_t GetReferenceCount() const { return m_References.GetCount(); }
    Reference& GetReference(int32_t i) { return m_References[i]; }
    // The tree's value for input x (the caller holds the link's lock and keeps a tree present).
    double Evaluate(double x);

private:
    std::unique_ptr<YExpressionVariables> m_Variables;
    YArrayT<Reference, 0, true> m_References;
    double m_X = 0.0;
    YString m_Source;
    std::unique_ptr<YExpressionNode> m_Tree;
    bool m_Identity = true;
};

// A link's base or high value: the linked value parameter 0..1 whose texts are those of the
// link's target parameter while the link's target index names one in the instance (a cutoff base
// value reads in hertz), else a percentage; its conversions are guarded against re-entry.
class YParameterTargetValue : public YLinkedValueParameter
{
public:
    // Range 0..1; value and default `initial`.
    explicit YParameterTargetValue(double initial);
    // Where the link keeps its instance and target index (read at every conversion, so that the
    // texts follow a link that is re-pointed or connected to another instance).
    void PointAt(YParameterLinkHost* const* owner, const int32_t* targetIndex);

    YString GetValueText() const override { return NormalizedToText(GetNormalized()); }
    const YParameterBase* GetConverter() const override { return GetTargetParameter(); }

private:
    YParameterBase* GetTargetParameter() const;

    YParameterLinkHost* const* m_Owner = nullptr;
    const int32_t* m_TargetIndex = nullptr;
};

class YParameterLink
{
public:
    enum RangeMode : int32_t { kSymmetric = 0, kFitted = 1, kUpwards = 2, kDownwards = 3, kBaseToHigh = 4 };

    explicit YParameterLink(YParameterLinkHost* owner);
    virtual ~YParameterLink();
    YParameterLink(const YParameterLink&) = delete;
    YParameterLink& operator=(const YParameterLink&) = delete;

    // Saves into or loads from the context's node (keys "ParameterEnabled", "ParameterName",
    // "Name", "Value", "MaxValue", "Range", "FullRange", "Invert", "UseFirstRange",
    // "ParameterExpressionEnabled", "ParameterExpressionPostProcess", "ParameterExpression",
    // "ShapeEnabled" and the "Shape" sub-item). A faulty expression throws after the rest loaded.
    void Store(const YStoreContext& context);
    // The same, and the value backup under "ValueBackup" (modulator links).
    void StoreWithValueBackup(const YStoreContext& context);

    // Looks the target name up in the instance (taking a renamed target's current id); an empty
    // name disables the link. Returns whether a name was set.
    bool ResolveTarget();
    // Compiles the expression text when it differs (ignoring case) from the compiled one. Throws
    // YException for a faulty text: a new record is then discarded, an existing one left as the
    // identity with its old source, so that the next load compiles again.
    void UpdateExpression();
    // Adds dependent (a multiparameter number) to the dependents of every multiparameter that the
    // expression reads with "mp", and of the multiparameter that is itself the target.
    void UpdateDependencies(int32_t dependent);

    // ---- mapping (under the owner's target lock) ----

    // The value after the shape (when enabled), by the evaluator's cursor lookup. Allocates
    // nothing and never rebuilds.
    double ApplyShape(double v);
    // The range mapping of v (after shape and pre-expression) with the given range settings
    // (another link's when this one uses the first range); the inversion is this link's.
    double MapRange(double v, const YParameterLink& range) const;
    // The expression's value for x, limited to 0..1, when the expression is enabled and compiled;
    // x limited to 0..1 otherwise. Takes the link's lock.
    double ApplyExpression(double x);
    // Whole mapping of v: shape, expression (unless post-processing), range, post-processing.
    double Map(double v, const YParameterLink& range);
    // The same where the caller must not wait (the host's audio thread): with wait false the
    // link's lock is only tried, and false is returned, nothing mapped, while another thread holds
    // it (an editor swapping the compiled expression in).
    bool Map(double v, const YParameterLink& range, bool wait, double& mapped);
    // Hands c to the target parameter: SetNormalized, and SetTargetNormalized when that changed it.
    void Deliver(double c);
    // Whether the expression is enabled, compiled and not the identity.
    bool HasActiveExpression() const
    {
        return m_ExpressionEnabled && m_Expression && !m_Expression->IsIdentity() && m_Expression->HasTree();
    }

    // ---- fields ----

    YParameterLinkHost* GetOwner() const { return m_Owner; }
    void SetOwner(YParameterLinkHost* owner) { m_Owner = owner; }
    int32_t GetTargetIndex() const { return m_TargetIndex; }
    void SetTargetIndex(int32_t index) { m_TargetIndex = index; }
    bool HasValidTarget() const { return m_Owner && m_TargetIndex >= 0 && m_TargetIndex < m_Owner->GetParameterCount(); }
    const YString& GetTargetName() const { return m_TargetName; }
    void SetTargetName(const YString& name) { m_TargetName = name; }
    const YString& GetName() const { return m_Name; }
    void SetName(const YString& name) { m_Name = name; }

    // The base value ("Value"), high value ("MaxValue") and width ("Range") parameters, each 0..1;
    // the mapping reads their values.
    YParameterTargetValue& GetBaseValue() { return m_BaseValue; }
    YParameterTargetValue& GetHighValue() { return m_HighValue; }
    YParameterPercent& GetWidthParameter() { return m_Width; }
    double GetLow() const { return m_BaseValue.Value().Get(); }
    double GetHigh() const { return m_HighValue.Value().Get(); }
    double GetWidth() const { return m_Width.Value().Get(); }
    // Value and processing target of one of them at once, limited to 0..1.
    void SetLow(double v) { SetValueAndTarget(m_BaseValue, v); }
    void SetHigh(double v) { SetValueAndTarget(m_HighValue, v); }
    void SetWidth(double v) { SetValueAndTarget(m_Width, v); }

    int32_t GetRangeMode() const { return m_RangeMode; }
    void SetRangeMode(int32_t mode) { m_RangeMode = mode; }
    bool IsInverted() const { return m_Invert; }
    void SetInverted(bool on) { m_Invert = on; }
    bool UsesFirstRange() const { return m_UseFirstRange; }
    void SetUseFirstRange(bool on) { m_UseFirstRange = on; }
    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool on) { m_Enabled = on; }
    bool IsShapeEnabled() const { return m_ShapeEnabled; }
    void SetShapeEnabled(bool on) { m_ShapeEnabled = on; }
    // The shape curve. An editor that changes its points (and calls YEnvelope::Update) rebuilds
    // the evaluator with RebuildShape, under the lock that guards the link's mapping.
    YEnvelope& GetShape() { return *m_Shape; }
    const YEnvelope& GetShape() const { return *m_Shape; }
    void RebuildShape();

    double GetValueBackup() const { return m_ValueBackup; }
    void SetValueBackup(double v) { m_ValueBackup = v; }

    const YString& GetExpressionText() const { return m_ExpressionText; }
    void SetExpressionText(const YString& text) { m_ExpressionText = text; }
    bool IsExpressionEnabled() const { return m_ExpressionEnabled; }
    void SetExpressionEnabled(bool on) { m_ExpressionEnabled = on; }
    bool IsPostProcessing() const { return m_PostProcess; }
    void SetPostProcessing(bool on) { m_PostProcess = on; }
    // The compiled record (null until first compiled). Its references are read and written under
    // the link's lock only.
    YParameterLinkExpression* GetExpression() const { return m_Expression.get(); }
    Win32::SRWLOCK* GetLock() { return &m_Lock; }

    // Limits to 0..1; not a number (an expression out of its domain) counts as 0, so that no
    // target ever receives it.
    static double Clamp01(double v) { return v > 0.0 ? (v > 1.0 ? 1.0 : v) : 0.0; }

private:
    static void SetValueAndTarget(YParameterDouble& parameter, double v);

    YParameterLinkHost* m_Owner;
    int32_t m_TargetIndex = 0;
    YString m_TargetName;
    YString m_Name;
    YParameterTargetValue m_BaseValue{0.0};
    YParameterTargetValue m_HighValue{1.0};
    YParameterPercent m_Width;
    int32_t m_RangeMode = kBaseToHigh;
    bool m_Invert = false;
    bool m_UseFirstRange = false;
    bool m_Enabled = true;
    bool m_ShapeEnabled = false;
    // Held apart (the envelope keeps its published points, the evaluator its inline segments) so
    // that this header stays light; both live as long as the link.
    std::unique_ptr<YEnvelope> m_Shape;
    std::unique_ptr<YEnvelopeEvaluator> m_ShapeEvaluator;
    double m_ValueBackup = -1.0;
    std::unique_ptr<YParameterLinkExpression> m_Expression;
    YString m_ExpressionText;
    Win32::SRWLOCK m_Lock;
    bool m_ExpressionEnabled = false;
    bool m_PostProcess = false;
};
