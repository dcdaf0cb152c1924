#include "parameters/YParameterModulation.h"

#include "core/YFormat.h"
#include "core/YScratchFloats.h"
#include "envelope/YEnvelope.h"
#include "envelope/YEnvelopeEvaluator.h"
#include "parameters/YModulator.h"
#include "parameters/YModulatorList.h"
#include "simd/YSimdMixKernels.h"
#include "simd/YSimdModulationKernels.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
YString S(const char* text) { return YString::FromCString(text); }

constexpr double kLn1000 = 6.907755278982137;
constexpr double kLn20 = 2.995732273553991;
constexpr double kInvLn1000 = 0.14476482730108395;
constexpr double kLn20OverLn1000 = 0.4336766652213271;

// Hertz on the 20..20000 Hz logarithmic range, one unit of modulation being 10000 Hz.
inline double AddInFrequency(double x, double m)
{
    double f = std::exp(x * kLn1000 + kLn20);
    f = std::min(f + 10000.0 * m, 20000.0);
    f = std::max(f, 20.0);
    return std::log(f) * kInvLn1000 - kLn20OverLn1000;
}

// The amount of a source slot: a hidden continuous value whose display origin is its zero.
class YModulationAmountValue : public YValueDouble
{
public:
    YModulationAmountValue() { m_Default = 1.0, *m_Value = 1.0; }
};

// Row combination with a source block: v += f(s, v) a.
void CombineBlock(int32_t op, float* v, const float* s, int32_t n, float a)
{
    using namespace YSimdKernelTable;
    switch (op)
    {
    case YModulationSlot::kMul: VecModMultiply(v, s, n, a); break;
    case YModulationSlot::kAdd: VecModAdd(v, s, n, a); break;
    case YModulationSlot::kSub: VecModSubtract(v, s, n, a); break;
    case YModulationSlot::kMax: VecModMax(v, s, n, a); break;
    case YModulationSlot::kMin: VecModMin(v, s, n, a); break;
    default: break;
    }
}

// Row combination with a constant source value b.
void CombineConstant(int32_t op, float* v, float b, int32_t n, float a)
{
    using namespace YSimdKernelTable;
    switch (op)
    {
    case YModulationSlot::kMul:
        // v + (b v - v) a = v (a b + 1 - a), and a is 0 or more for these slots.
        VecMultiplyAdd(v, v, n, a * b + 1.0f - std::fabs(a), 0.0f);
        break;
    case YModulationSlot::kAdd: VecModAddConst(v, n, b, a); break;
    case YModulationSlot::kSub: VecModSubtractConst(v, n, b, a); break;
    case YModulationSlot::kMax: VecModMaxConst(v, n, b, a); break;
    case YModulationSlot::kMin: VecModMinConst(v, n, b, a); break;
    default: break;
    }
}

double CombineValue(int32_t op, double o, double b, double a)
{
    switch (op)
    {
    case YModulationSlot::kMul: return o + a * (b * o - o);
    case YModulationSlot::kAdd: return o + a * b;
    case YModulationSlot::kSub: return o - a * b;
    case YModulationSlot::kMax: return o + a * (std::max(b, o) - o);
    case YModulationSlot::kMin: return o + a * (std::min(b, o) - o);
    default: return o;
    }
}

}  // namespace

// ---- YModulationDepthParameter --------------------------------------------------------------

YModulationDepthParameter::YModulationDepthParameter()
{
    Value().SetRange(-1.0, 1.0);
    Value().SetDefault(0.0);
    Value().m_Fine = 0.0005;
    Value().m_Coarse = 0.005;
    ResetTarget();
}

YString YModulationDepthParameter::FormatDepth(double x) const
{
    const double d = 2.0 * x - 1.0;
    double shown = d;
    YString target;
    if (m_Parameter)
    {
        double t = m_Parameter->GetNormalized() + d;
        if (m_Block && m_Block->IsCircular()) t -= std::floor(t);
        t = std::clamp(t, 0.0, 1.0);
        target = m_Parameter->NormalizedToText(t);
    }
    YFormat format(S("{0.2}% , max {1}"));
    format.AddDouble(100.0 * shown).AddString(target);
    return format.GetText();
}

// ---- YModulationSlot ------------------------------------------------------------------------

YModulationSlot::YModulationSlot() : m_Amount(std::make_unique<YModulationAmountValue>()) {}

YModulationSlot::~YModulationSlot() = default;

double YModulationSlot::MapValue(double v)
{
    if (m_Invert) v = 1.0 - v;
    if (!m_CurveEnabled) return v;
    YLock lock(m_Lock);
    if (!m_CurveEnabled || !m_Curve) return v;
    if (!m_Evaluator) m_Evaluator = std::make_unique<YEnvelopeEvaluator>();
    m_Evaluator->Build(*m_Curve, false, false);
    return m_Evaluator->Value(v);
}

void YModulationSlot::MapBlock(float* dst, const float* src, int32_t n)
{
    if (m_Invert)
        YSimdKernelTable::VecSubtractFromConstant(dst, src, n, 1.0f);
    else if (dst != src)
        std::copy(src, src + n, dst);
    if (!m_CurveEnabled) return;
    YLock lock(m_Lock);
    if (!m_CurveEnabled || !m_Curve) return;
    if (!m_Evaluator) m_Evaluator = std::make_unique<YEnvelopeEvaluator>();
    m_Evaluator->Build(*m_Curve, false, false);
    m_Evaluator->Process(dst, dst, n);
}

void YModulationSlot::CreateCurve()
{
    if (m_Curve) return;
    auto curve = std::make_unique<YEnvelope>();
    auto evaluator = std::make_unique<YEnvelopeEvaluator>();
    YLock lock(m_Lock);
    if (m_Curve) return;
    curve->SetOwnerLock(&m_Lock);
    curve->SetRangeY(-1.0, 1.0);
    curve->ResetToLine(0.0, 1.0);
    m_Curve = std::move(curve);
    if (!m_Evaluator) m_Evaluator = std::move(evaluator);
}

void YModulationSlot::DeleteCurve()
{
    m_Curve.reset();
    m_Evaluator.reset();
}

void YModulationSlot::Reset()
{
    m_Source = -1;
    m_Invert = false;
    m_Operator = kMul;
    const double amount = std::clamp(1.0, m_Amount.Value().GetMin(), m_Amount.Value().GetMax());
    m_Amount.Value().Set(amount);
    m_Amount.SetTarget(amount);
    m_CurveEnabled = false;
    DeleteCurve();
}

// ---- YModulationMatrix ----------------------------------------------------------------------

YModulationMatrix::YModulationMatrix()
{
    m_AnalogDrift.Value().SetRange(0.0, 1.0);
    m_AnalogDrift.Value().SetDefault(0.0);
    m_AnalogDrift.ResetTarget();
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t k = 0; k < kSlots; ++k)
        {
            YValueDouble& amount = m_Slots[r][k].Amount().Value();
            amount.SetRange(k == 0 ? -1.0 : 0.0, 1.0);
            amount.SetDefault(1.0);
            amount.Set(1.0);
            // The display origin (a fraction of the range) sits at the amount's zero.
            amount.m_Origin = k == 0 ? 0.5 : 0.0;
        }
}

// ---- YParameterModulation -------------------------------------------------------------------

namespace
{
const char* const kDepthHelp =
    "<name>Depth</name> controls the overall modulation depth. You may think of it as the output volume for the "
    "modulator. It is processing the overall output after all sources and output transformation.";
const char* const kDriftHelp =
    "<name>Analog drift</name> controls the analog drift amount applied to this parameter. This feature randomly "
    "modulates the target parameter, each voice differently, making things unpredictable and moving, the same way "
    "the analog devices work. It's controlled mainly by the global amount available directly from the main plugin, "
    "but each parameter has it's own depth as well. Note that this feature will require additional CPU power.";

// The marks every control of a block carries: not stored as an ordinary parameter, not
// automatable on its own, and the block's display bit.
void MarkControl(YParameterDouble& control, bool clearStored)
{
    if (clearStored) control.SetOption(YParameterBase::kOptionStored, false);
    control.SetOption(YParameterBase::kOptionAutomatable, false);
    control.SetDisplayFlag(YParameterBase::kDisplayHiddenGroup, true);
}
}  // namespace

YParameterModulation::YParameterModulation(YModulationHost* host, YParameter& parameter, YParameterOwner* owner)
    : m_Host(host), m_Parameter(&parameter), m_OutputCurve(std::make_unique<YEnvelope>()),
      m_OutputEvaluator(std::make_unique<YEnvelopeEvaluator>())
{
    m_OutputCurve->SetOwnerLock(&m_Lock);
    m_OutputCurve->SetRangeY(-1.0, 1.0);
    m_OutputCurve->ResetToLine(0.0, 1.0);

    m_Matrix = std::make_unique<YModulationMatrix>();
    m_Matrix->m_Depth.Attach(&parameter, this);

    // The controls' ids: the parameter's id, " mod  - " and the control's own name.
    YString prefix(parameter.GetId());
    prefix.Append(S(" mod  - "));
    auto prefixed = [&](const char* name) {
        YString id(prefix);
        id.Append(S(name));
        return id;
    };

    // Depth shows its own name ("Depth"), Analog drift the name "Analog"; both start at their
    // defaults and ramp like any continuous parameter.
    YParameterDouble& depth = m_Matrix->m_Depth;
    depth.Value().Set(depth.Value().GetDefault());
    depth.Register(owner, prefixed("Depth"), S("Depth"), S(kDepthHelp));
    MarkControl(depth, true);

    YParameterDouble& drift = m_Matrix->m_AnalogDrift;
    drift.Value().Set(drift.Value().GetDefault());
    drift.Register(owner, prefixed("Analog drift"), S("Analog"), S(kDriftHelp));
    MarkControl(drift, true);

    for (int32_t r = 0; r < YModulationMatrix::kRows; ++r)
        for (int32_t k = 0; k < YModulationMatrix::kSlots; ++k)
        {
            YParameterDouble& amount = m_Matrix->Slot(r, k).Amount();
            const char name[3] = {char('A' + r), char('1' + k), 0};
            amount.Register(owner, prefixed(name), S("~"), YString());
            MarkControl(amount, false);
        }
}

YParameterModulation::~YParameterModulation() = default;

void YParameterModulation::SetRowCount(int32_t count) { m_RowCount = std::clamp(count, 0, YModulationMatrix::kRows); }

void YParameterModulation::SetSlotCount(int32_t row, int32_t count)
{
    if (row < 0 || row >= YModulationMatrix::kRows) return;
    m_SlotCounts[row] = std::clamp(count, 0, YModulationMatrix::kSlots);
}

YParameterDouble& YParameterModulation::GetControl(int32_t index)
{
    if (index == 0) return m_Matrix->m_Depth;
    if (index == 1) return m_Matrix->m_AnalogDrift;
    index -= 2;
    return m_Matrix->Slot(index / YModulationMatrix::kSlots, index % YModulationMatrix::kSlots).Amount();
}

YString YParameterModulation::GetShortId(int32_t index)
{
    if (index == 0) return S("Depth");
    if (index == 1) return S("Analog drift");
    index -= 2;
    YString name;
    name.Append(char16_t(u'A' + index / YModulationMatrix::kSlots));
    name.Append(char16_t(u'1' + index % YModulationMatrix::kSlots));
    return name;
}

void YParameterModulation::AddToAutomationList(YParameterAutomationList& list, const YString& group)
{
    for (int32_t i = 0; i < kControlCount; ++i) list.AddAutomationParameter(GetControl(i), group);
}

void YParameterModulation::SetAnalogDriftDefault(double x)
{
    YParameterDouble& drift = m_Matrix->m_AnalogDrift;
    const double value = std::clamp(x, drift.Value().GetMin(), drift.Value().GetMax());
    drift.Value().Set(value);
    drift.SetTarget(value);
    drift.Value().SetDefault(x);
}

YModulatorList* YParameterModulation::GetList() const { return m_Host ? m_Host->GetModulatorList() : nullptr; }

bool YParameterModulation::IsActive() const
{
    // The parameter's own depth first: most parameters never drift, and then the block costs
    // no call into the instance.
    if (!(GetDriftDepth() > 1e-8) || !m_Host) return false;
    const YModulationHost::DriftSettings drift = m_Host->GetDriftSettings();
    return drift.m_Enabled && !drift.m_Suppressed;
}

bool YParameterModulation::IsConstant() const
{
    if (IsActive()) return false;
    const YModulatorList* list = GetList();
    for (int32_t r = 0; r < m_RowCount; ++r)
        for (int32_t k = 0; k < m_SlotCounts[r]; ++k)
        {
            const YModulator* source = list ? list->Get(m_Matrix->Slot(r, k).GetSource()) : nullptr;
            if (!source) return false;
            if (!source->IsHeldForBlock() && !source->IsSwitchedOff()) return false;
        }
    return true;
}

bool YParameterModulation::RowsAreValid(const YModulatorList* list) const
{
    // The first slot of every row is used whatever the row's count, so a row that counts no
    // slot breaks the rows as a source outside the list does.
    for (int32_t r = 0; r < m_RowCount; ++r)
    {
        const int32_t count = std::max(m_SlotCounts[r], 1);
        for (int32_t k = 0; k < count; ++k)
            if (!list || !list->Get(m_Matrix->Slot(r, k).GetSource())) return false;
    }
    return true;
}

double YParameterModulation::MapOutput(double sum)
{
    m_OutputEvaluator->Build(*m_OutputCurve, false, false);
    YLock lock(m_Lock);
    return m_OutputEvaluator->Value(sum);
}

double YParameterModulation::Evaluate(YModulationVoice* voice, int32_t offset)
{
    const bool drift = IsActive();
    const bool rows = m_Enabled && m_RowCount >= 1;
    if ((!drift && !rows) || !voice) return 0.0;
    double m = 0.0;
    if (rows)
    {
        YModulatorList* list = GetList();
        if (!RowsAreValid(list)) return 0.0;
        double sum = 0.0;
        for (int32_t r = 0; r < m_RowCount; ++r)
        {
            YModulationSlot& first = m_Matrix->Slot(r, 0);
            YModulator* source = list->Get(first.GetSource());
            if (source->IsSwitchedOff()) continue;
            double v = first.MapValue(
                source->GetValue(voice, voice->GetSourceState(first.GetSource()), m_Parameter, offset, true));
            if (m_Matrix->m_UpAndDown[r]) v = 2.0 * v - 1.0;
            double o = v * first.GetAmount();
            for (int32_t k = 1; k < m_SlotCounts[r]; ++k)
            {
                YModulationSlot& slot = m_Matrix->Slot(r, k);
                YModulator* further = list->Get(slot.GetSource());
                if (further->IsSwitchedOff()) continue;
                if (slot.GetOperator() < 0 || slot.GetOperator() >= YModulationSlot::kOperatorCount) continue;
                const double b = slot.MapValue(
                    further->GetValue(voice, voice->GetSourceState(slot.GetSource()), m_Parameter, offset, true));
                o = CombineValue(slot.GetOperator(), o, b, slot.GetAmount());
            }
            sum += o;
        }
        if (m_TransformationEnabled) sum = MapOutput(sum);
        m = sum * GetDepth();
    }
    if (drift)
    {
        const YModulationHost::DriftSettings settings = m_Host->GetDriftSettings();
        const double r = voice->NextRandom();
        m += 2.0 * GetDriftDepth() * settings.m_Amount * (r - 0.5);
    }
    return m;
}

double YParameterModulation::ToDomain(double x, double m) const
{
    return m_Domain == kDomainLinearFrequency ? AddInFrequency(x, m) : x + m;
}

double YParameterModulation::Finish(double y) const
{
    if (m_Circular) return (y + 10.0) - std::floor(y + 10.0);
    return std::max(0.0, std::min(y, 1.0));
}

double YParameterModulation::Apply(double x, YModulationVoice* voice, int32_t offset)
{
    return Finish(ToDomain(x, Evaluate(voice, offset)));
}

void YParameterModulation::ProcessRows(YModulationVoice& voice, YModulatorList& list, float* out, int32_t n,
                                       float* scratchRow, float* scratchSource)
{
    for (int32_t r = 0; r < m_RowCount; ++r)
    {
        float* row = r == 0 ? out : scratchRow;
        YModulationSlot& first = m_Matrix->Slot(r, 0);
        const int32_t s = first.GetSource();
        YModulator* source = list.Get(s);
        if (source->IsSwitchedOff())
        {
            if (r == 0) std::fill(out, out + n, 0.0f);
            continue;
        }
        const double a = first.GetAmount();
        void* state = voice.GetSourceState(s);
        if (source->IsConstantForBlock(&voice, state, n))
        {
            double v = first.MapValue(source->GetValue(&voice, state, m_Parameter, n, true));
            if (m_Matrix->m_UpAndDown[r]) v = 2.0 * v - 1.0;
            std::fill(row, row + n, float(v * a));
        }
        else
        {
            const float* block = list.GetSourceBlock(voice, m_Parameter, s, n);
            first.MapBlock(row, block, n);
            if (m_Matrix->m_UpAndDown[r])
                YSimdKernelTable::VecMultiplyAdd(row, row, n, float(2.0 * a), float(-a));
            else if (std::fabs(a - 1.0) >= 1e-10)
                YSimdKernelTable::VecMultiplyAdd(row, row, n, float(a), 0.0f);
        }
        for (int32_t k = 1; k < m_SlotCounts[r]; ++k)
        {
            YModulationSlot& slot = m_Matrix->Slot(r, k);
            const int32_t sk = slot.GetSource();
            YModulator* further = list.Get(sk);
            if (further->IsSwitchedOff()) continue;
            const int32_t op = slot.GetOperator();
            if (op < 0 || op >= YModulationSlot::kOperatorCount) continue;
            const float ak = float(slot.GetAmount());
            void* stateK = voice.GetSourceState(sk);
            if (further->IsConstantForBlock(&voice, stateK, n))
            {
                const double b = slot.MapValue(further->GetValue(&voice, stateK, m_Parameter, n, true));
                CombineConstant(op, row, float(b), n, ak);
            }
            else
            {
                const float* block = list.GetSourceBlock(voice, m_Parameter, sk, n);
                if (slot.GetInvert() || slot.IsCurveEnabled())
                {
                    slot.MapBlock(scratchSource, block, n);
                    block = scratchSource;
                }
                CombineBlock(op, row, block, n, ak);
            }
        }
        if (r > 0) YSimdKernelTable::VecAccumulate(out, row, n);
    }
}

void YParameterModulation::ProcessBlock(YModulationVoice* voice, float* out, uint32_t count)
{
    const int32_t n = int32_t(std::min<uint32_t>(count, uint32_t(INT32_MAX)));
    if (n <= 0) return;
    const bool drift = IsActive();
    const bool rows = m_Enabled && m_RowCount >= 1;
    YModulatorList* list = rows ? GetList() : nullptr;
    // Without a voice there are no source states and no random state to draw from; rows that
    // name a source outside the list give no modulation at all (as Evaluate does).
    if ((!drift && !rows) || !voice || (rows && !RowsAreValid(list)))
    {
        std::fill(out, out + n, 0.0f);
        return;
    }
    if (rows)
    {
        YScratchFloats rowScratch, sourceScratch;
        float* scratchRow = m_RowCount > 1 ? rowScratch.Get(n) : nullptr;
        bool needsSource = false;
        for (int32_t r = 0; r < m_RowCount; ++r)
            for (int32_t k = 1; k < m_SlotCounts[r]; ++k)
            {
                const YModulationSlot& slot = m_Matrix->Slot(r, k);
                needsSource = needsSource || slot.GetInvert() || slot.IsCurveEnabled();
            }
        float* scratchSource = needsSource ? sourceScratch.Get(n) : nullptr;
        ProcessRows(*voice, *list, out, n, scratchRow, scratchSource);
        if (m_TransformationEnabled)
        {
            m_OutputEvaluator->Build(*m_OutputCurve, false, false);
            YLock lock(m_Lock);
            m_OutputEvaluator->Process(out, out, n);
        }
        YSimdKernelTable::VecMultiplyAdd(out, out, n, float(GetDepth()), 0.0f);
    }
    else
        std::fill(out, out + n, 0.0f);
    if (drift) AddDrift(*voice, out, n, m_Host->GetDriftSettings());
}

void YParameterModulation::AddDrift(YModulationVoice& voice, float* out, int32_t n,
                                    const YModulationHost::DriftSettings& settings)
{
    YModulationDriftState& record = voice.NextDriftState();
    const float amplitude = 2.0f * float(GetDriftDepth() * settings.m_Amount);
    const double increment =
        settings.m_SampleRate > 0.0 ? 2.0 * std::exp2(4.0 * settings.m_Speed - 1.0) / settings.m_SampleRate : 0.0;
    double phase = std::clamp(record.m_Phase, 0.0, 1.0);
    float y0 = record.m_Y[0], y1 = record.m_Y[1], y2 = record.m_Y[2], y3 = record.m_Y[3];
    for (int32_t i = 0; i < n; ++i)
    {
        if (phase >= 1.0)
        {
            phase -= std::floor(phase);
            y0 = y1, y1 = y2, y2 = y3;
            y3 = float(voice.NextRandom());
        }
        const float t = float(phase);
        // Catmull-Rom between y1 and y2.
        const float c =
            y1 + 0.5f * t * ((y2 - y0) + t * ((2.0f * y0 - 5.0f * y1 + 4.0f * y2 - y3) + t * (3.0f * (y1 - y2) + y3 - y0)));
        out[i] += (std::clamp(c, 0.0f, 1.0f) - 0.5f) * amplitude;
        phase += increment;
    }
    record.m_Phase = phase;
    record.m_Y[0] = y0, record.m_Y[1] = y1, record.m_Y[2] = y2, record.m_Y[3] = y3;
}

template <class T>
void YParameterModulation::ApplyBlockT(YModulationVoice* voice, T* values, int32_t n)
{
    if (n <= 0 || !m_Enabled) return;
    if (m_RowCount == 0 && !IsActive()) return;
    YScratchFloats scratch;
    float* m = scratch.Get(n);
    ProcessBlock(voice, m, uint32_t(n));
    for (int32_t i = 0; i < n; ++i) values[i] = T(Finish(ToDomain(double(values[i]), double(m[i]))));
}

void YParameterModulation::ApplyBlock(YModulationVoice* voice, float* values, int32_t n) { ApplyBlockT(voice, values, n); }

void YParameterModulation::ApplyBlock(YModulationVoice* voice, double* values, int32_t n) { ApplyBlockT(voice, values, n); }
