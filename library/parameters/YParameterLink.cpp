#include "parameters/YParameterLink.h"

#include "core/YException.h"
#include "core/YSRWLockGuard.h"
#include "envelope/YEnvelope.h"
#include "envelope/YEnvelopeEvaluator.h"
#include "io/YDataTreeNode.h"
#include "parameters/YExpression.h"
#include "parameters/YExpressionVariables.h"
#include "parameters/YMultiParameter.h"
#include "parameters/YStoreAttributes.h"

#include <algorithm>
#include <cmath>

namespace
{
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

// ---- compiled expression ----

YParameterLinkExpression::YParameterLinkExpression() : m_Variables(std::make_unique<YExpressionVariables>()) {}

YParameterLinkExpression::~YParameterLinkExpression() = default;

void YParameterLinkExpression::Reset()
{
    m_Tree.reset();
    m_Identity = true;
    m_Variables->Clear();
    m_References.Clear();
}

void YParameterLinkExpression::Compile(const YString& text)
{
    YString lowered(text);
    lowered.TrimLeft();
    lowered.TrimRight();
    lowered.ToLower();
    if (lowered == YString("x"))
    {
        Reset();
        m_Source = text;
        return;
    }
    m_Tree.reset();
    m_Identity = true;
    m_Variables->Clear();
    m_References.Clear();
    m_X = 0.0;

    // Every "p" starts a reference: an optional "-" and digits, at most four characters, follow.
    const int32_t length = lowered.GetLength();
    for (int32_t h = lowered.FindChar(u'p'); h >= 0 && h < length; h = lowered.FindChar(u'p', h))
    {
        int32_t k = 0;
        int32_t n = 0;
        bool negative = false;
        if (h + 1 < length && lowered[h + 1] == u'-')
        {
            negative = true;
            k = 1;
        }
        while (k < 4 && h + 1 + k < length && IsDigit(lowered[h + 1 + k]))
        {
            n = n * 10 + (lowered[h + 1 + k] - u'0');
            ++k;
        }
        if (negative) n = -n;
        const bool multi = h > 0 && lowered[h - 1] == u'm';
        const int32_t number = k == 0 ? -1 : n - 1;
        bool listed = false;
        for (const Reference& r : m_References)
            if (r.m_Number == number && r.m_MultiParameter == int32_t(multi)) listed = true;
        if (!listed)
            m_References.Append(Reference{multi ? h - 1 : h, multi ? k + 2 : k + 1, number, int32_t(multi), 0.0});
        h += 1 + k;
    }

    m_Variables->AddReference("x", &m_X);
    for (Reference& r : m_References)
        m_Variables->AddReference(lowered.Mid(r.m_Start, r.m_Length), &r.m_Value);
    m_Tree = YExpression::Compile(lowered, *m_Variables);
    m_Identity = false;
    m_Source = text;
}

double YParameterLinkExpression::Evaluate(double x)
{
    m_X = x;
    return m_Tree->Evaluate(*m_Variables);
}

// ---- base and high value ----

YParameterTargetValue::YParameterTargetValue(double initial) : YLinkedValueParameter(0.0, 1.0, initial, nullptr)
{
    ResetTarget();
}

void YParameterTargetValue::PointAt(YParameterLinkHost* const* owner, const int32_t* targetIndex)
{
    m_Owner = owner;
    m_TargetIndex = targetIndex;
}

YParameterBase* YParameterTargetValue::GetTargetParameter() const
{
    if (!m_Owner || !*m_Owner || !m_TargetIndex) return nullptr;
    YParameterLinkHost& host = **m_Owner;
    const int32_t row = *m_TargetIndex;
    return row >= 0 && row < host.GetParameterCount() ? host.GetParameter(row) : nullptr;
}


// ---- link ----

YParameterLink::YParameterLink(YParameterLinkHost* owner)
    : m_Owner(owner),
      m_Shape(std::make_unique<YEnvelope>()),
      m_ShapeEvaluator(std::make_unique<YEnvelopeEvaluator>()),
      m_ExpressionText(YString("x"))
{
    Win32::InitializeSRWLock(&m_Lock);
    // Registered without an owner: the names serve as ids and storage keys; the link stores them.
    m_BaseValue.Register(nullptr, YString("Value"), YString("Value"), YString());
    m_HighValue.Register(nullptr, YString("MaxValue"), YString("MaxValue"), YString());
    m_Width.Value().SetDefault(1.0);
    m_Width.Value().Set(1.0);
    m_Width.Register(nullptr, YString("Range"), YString("Range"), YString());
    m_BaseValue.PointAt(&m_Owner, &m_TargetIndex);
    m_HighValue.PointAt(&m_Owner, &m_TargetIndex);
    m_Shape->ResetToLine(0.0, 1.0);
    RebuildShape();
}

void YParameterLink::RebuildShape()
{
    // Processing reads the published points, as every processing client of an envelope does.
    m_ShapeEvaluator->Build(*m_Shape, false, true);
}

void YParameterLink::SetValueAndTarget(YParameterDouble& parameter, double v)
{
    parameter.SetNormalized(Clamp01(v));
    parameter.ResetTarget();
}

YParameterLink::~YParameterLink()
{
    Win32::DeleteSRWLock(&m_Lock);
}

bool YParameterLink::ResolveTarget()
{
    if (m_TargetName.IsEmpty())
    {
        m_Enabled = false;
        m_TargetIndex = 0;
        return false;
    }
    m_TargetIndex = m_Owner ? m_Owner->FindParameter(m_TargetName, &m_TargetName) : -1;
    return true;
}

void YParameterLink::UpdateExpression()
{
    // Compile outside the lock: only the finished record is swapped in, so that evaluation on the
    // audio thread never waits for a compilation.
    if (m_Expression && YExpressionVariables::IsSameName(m_Expression->GetSource(), m_ExpressionText)) return;
    auto compiled = std::make_unique<YParameterLinkExpression>();
    try
    {
        compiled->Compile(m_ExpressionText);
    }
    catch (const YException&)
    {
        if (m_Expression)
        {
            YSRWLockGuard guard(&m_Lock);
            m_Expression->Reset();
        }
        throw;
    }
    {
        YSRWLockGuard guard(&m_Lock);
        m_Expression.swap(compiled);
    }
    // The old record is freed here, outside the lock.
}

void YParameterLink::UpdateDependencies(int32_t dependent)
{
    if (!m_Owner) return;
    // Lock order: the link's lock, then each multiparameter's dependents lock (inside AddDependent).
    YSRWLockGuard guard(&m_Lock);
    if (!m_Expression || m_Expression->IsIdentity() || !m_Expression->HasTree()) return;
    const int32_t count = m_Owner->GetMultiParameterCount();
    for (int32_t i = 0; i < m_Expression->GetReferenceCount(); ++i)
    {
        const YParameterLinkExpression::Reference& r = m_Expression->GetReference(i);
        if (r.m_MultiParameter && r.m_Number >= 0 && r.m_Number < count)
            m_Owner->GetMultiParameter(r.m_Number)->AddDependent(dependent);
    }
    const int32_t index = m_Owner->FindParameter(m_TargetName, nullptr);
    if (index >= 0 && index < count) m_Owner->GetMultiParameter(index)->AddDependent(dependent);
}

double YParameterLink::ApplyShape(double v)
{
    return m_ShapeEnabled ? m_ShapeEvaluator->Value(v) : v;
}

double YParameterLink::ApplyExpression(double x)
{
    if (m_ExpressionEnabled)
    {
        YSRWLockGuard guard(&m_Lock);
        if (m_Expression && !m_Expression->IsIdentity() && m_Expression->HasTree()) x = m_Expression->Evaluate(x);
    }
    return Clamp01(x);
}

double YParameterLink::MapRange(double v, const YParameterLink& range) const
{
    double b = 2.0 * v - 1.0;
    if (m_Invert) b = -b;
    const double g = b / 2.0 + 0.5;
    const double L = range.GetLow(), R = range.GetWidth(), H = range.GetHigh();
    double c = L;
    switch (range.m_RangeMode)
    {
    case kSymmetric: c = L + std::min(std::min(1.0 - L, L), R / 2.0) * b; break;
    case kFitted: c = (R / 2.0) * b + std::max(std::min(1.0 - R / 2.0, L), R / 2.0); break;
    case kUpwards: c = L + std::min(R, 1.0 - L) * g; break;
    case kDownwards: c = L - std::min(R, L) * g; break;
    case kBaseToHigh: c = L + (H - L) * g; break;
    default: break;
    }
    return Clamp01(c);
}

double YParameterLink::Map(double v, const YParameterLink& range)
{
    double mapped = 0.0;
    Map(v, range, true, mapped);
    return mapped;
}

bool YParameterLink::Map(double v, const YParameterLink& range, bool wait, double& mapped)
{
    v = ApplyShape(v);
    if (!m_ExpressionEnabled)
    {
        if (!m_PostProcess) v = Clamp01(v);
        mapped = Clamp01(MapRange(v, range));
        return true;
    }
    const YSRWLockGuard guard = YSRWLockGuard::Take(&m_Lock, wait);
    if (!guard.IsHeld()) return false;
    const bool compiled = m_Expression && !m_Expression->IsIdentity() && m_Expression->HasTree();
    auto expression = [&](double x) { return Clamp01(compiled ? m_Expression->Evaluate(x) : x); };
    if (!m_PostProcess) v = expression(v);
    double c = MapRange(v, range);
    if (m_PostProcess) c = expression(c);
    mapped = c;
    return true;
}

void YParameterLink::Deliver(double c)
{
    if (!HasValidTarget()) return;
    YParameterBase* target = m_Owner->GetParameter(m_TargetIndex);
    if (target && target->SetNormalized(c)) target->SetTargetNormalized(c);
}

void YParameterLink::Store(const YStoreContext& context)
{
    using namespace YStoreAttributes;
    YDataTreeNode& node = *context.m_Node;
    const bool storing = context.IsStoring();

    Bool(context, "ParameterEnabled", m_Enabled, true, !m_Enabled);
    Text(context, "ParameterName", m_TargetName, true);
    if (!storing)
    {
        if (m_TargetName.IsEmpty())
        {
            m_Enabled = false;
            m_TargetIndex = 0;
            return;
        }
        ResolveTarget();
    }
    Text(context, "Name", m_Name, !m_Name.IsEmpty());
    // Attribute storage of the continuous parameters: loading limits to the range and sets value
    // and target.
    m_BaseValue.StoreAttribute(context, YString("Value"), 0.5);
    m_HighValue.StoreAttribute(context, YString("MaxValue"), 1.0);
    m_Width.StoreAttribute(context, YString("Range"), 1.0);
    Int(context, "FullRange", m_RangeMode, 0, true);
    Bool(context, "Invert", m_Invert, false, m_Invert);
    Bool(context, "UseFirstRange", m_UseFirstRange, false, m_UseFirstRange);
    Bool(context, "ParameterExpressionEnabled", m_ExpressionEnabled, false, m_ExpressionEnabled);
    Bool(context, "ParameterExpressionPostProcess", m_PostProcess, false, m_PostProcess);
    if (storing)
    {
        if (!YExpressionVariables::IsSameName(m_ExpressionText, YString("x"))) WriteText(node, "ParameterExpression", m_ExpressionText);
    }
    else
        m_ExpressionText = node.HasAttribute(Key("ParameterExpression"))
                               ? node.GetAttributeString(Key("ParameterExpression"), YString("x"))
                               : YString("x");

    if (!storing && !node.HasSubItem(YString("Shape")))
    {
        if (m_ExpressionEnabled) UpdateExpression();
        return;
    }
    Bool(context, "ShapeEnabled", m_ShapeEnabled, false, m_ShapeEnabled);
    if (m_ShapeEnabled)
    {
        m_Shape->Store(context.On(node.GetOrAddSubItem(YString("Shape"))), true);
        if (!storing) RebuildShape();
    }
    if (!storing && m_ExpressionEnabled) UpdateExpression();
}

void YParameterLink::StoreWithValueBackup(const YStoreContext& context)
{
    Store(context);
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (std::fabs(m_ValueBackup + 1.0) >= 1e-10) YStoreAttributes::WriteDouble(node, "ValueBackup", m_ValueBackup);
    }
    else
        m_ValueBackup =
            node.HasAttribute(YStoreAttributes::Key("ValueBackup")) ? node.GetCachedAttribute().AsDouble() : -1.0;
}
