#include "dsp/YEqGraphModel.h"

#include "core/YException.h"
#include "core/YString.h"
#include "dsp/YEqBandParameters.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YParameter.h"
#include "parameters/YStoreAttributes.h"
#include "core/YKeywordTableT.h"
#include "simd/YSimdFilterKernels.h"
#include "platform/ipp/IppSignal.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kLn10 = 2.302585092994046;
// Sections of a cut or band type beyond the sixteen switches have no switch to enable them.
constexpr int32_t kMaxRepeatedSections = YEqShapeData::kHarmonics + 1;
constexpr double kSmallestHarmonicGain = 0.001;  // dB: a harmonic series stops below it
constexpr double kWrapFrequency = 22050.0;
constexpr int32_t kChunk = 256;
// Option bit 0 of a band parameter: its value glides (frequency, gain and width); the host and
// parameter code read it. The others apply at once.
constexpr uint32_t kOptionInterpolated = 1u << 0;

const char* const kHighPassNames[] = {"Off",   "HP 6",  "HP 12", "HP 24",  "HP 36",  "HP 48",
                                      "HP 60", "HP 72", "HP 84", "HP 96", "HP 108", "HP 120"};
const char* const kLowPassNames[] = {"Off",   "LP 6",  "LP 12", "LP 24",  "LP 36",  "LP 48",
                                     "LP 60", "LP 72", "LP 84", "LP 96", "LP 108", "LP 120"};
YKeywordTableT<12> s_HighPassNames(kHighPassNames);
YKeywordTableT<12> s_LowPassNames(kLowPassNames);
constexpr int32_t kDefaultSlopeIndex = 2;  // "HP 12" / "LP 12"

int32_t ComplementType(int32_t type)
{
    switch (type)
    {
    case YBiquadDesign::kLowPass: return YBiquadDesign::kHighPass;
    case YBiquadDesign::kHighPass: return YBiquadDesign::kLowPass;
    case YBiquadDesign::kLowPass6: return YBiquadDesign::kHighPass6;
    case YBiquadDesign::kHighPass6: return YBiquadDesign::kLowPass6;
    default: return type;
    }
}

// gain = sign 24 [(1 - u) D + B D^2 + w D^3 + h D^4], D = |gain| / 24; +-24 dB maps to itself.
double ShapeGain(double gain, double h)
{
    const double d = std::fabs(gain) / 24.0;
    const double u = h > 0.0 ? h : 3.0 * h;
    const double b = h > 0.0 ? 0.0 : 6.0 * h;
    const double w = h > 0.0 ? 0.0 : -4.0 * h;
    const double shaped = 24.0 * ((1.0 - u) * d + b * d * d + w * d * d * d + h * d * d * d * d);
    return gain < 0.0 ? -shaped : shaped;
}

// The Butterworth quality of stage k (1-based) of an order-n cut, rounded to ten decimals.
double ButterworthQ(int32_t order, int32_t k)
{
    const double q = 1.0 / (2.0 * std::sin((2.0 * k - 1.0) * kPi / (2.0 * order)));
    return std::round(q * 1e10) / 1e10;
}

YEqSection& NextSection(std::vector<YEqSection>& sections, int32_t& used)
{
    if (used >= int32_t(sections.size())) sections.resize(size_t(used) + 1);
    YEqSection& s = sections[size_t(used++)];
    s = YEqSection{};
    return s;
}

void StoreSlope(const YStoreContext& context, YEqSlope& slope, const char* frequencyKey, const char* typeKey,
                double defaultFrequency, const char* const* names, YKeywordTableT<12>& table)
{
    using namespace YStoreAttributes;
    Double(context, frequencyKey, slope.LogFrequency, defaultFrequency);
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        WriteText(node, typeKey, YString::FromCString(names[std::clamp(slope.Index, 0, 11)]));
        return;
    }
    if (!node.HasAttribute(Key(typeKey))) return;
    YString text;
    node.GetCachedAttribute().ToString(text);
    const int32_t index = text.IsEmpty() ? -1 : table.Find(text);
    slope.Index = index < 0 ? kDefaultSlopeIndex : index;
}
}  // namespace

void YEqChannelState::Clear()
{
    for (auto& s : Bands) s = YBiquadState{};
    HighPass.Clear();
    LowPass.Clear();
}

void MarkBandSetChanged(YEqGraphModel* model, void* sender)
{
    if (!model) return;
    model->Changed = true;
    model->NeedsUpdate = true;
    model->PostChange(sender);
}

void YEqGraphModel::PostChange(void* sender)
{
    YEventQueue* queue = YParameterGUI::GetUpdateQueue();
    YGlobalLock lock;
    if (queue && m_ChangeEvent.GetHandlerCount() > 0 && m_ChangeEvent.GetPendingCount() == 0)
    {
        YEventValue3 args;
        args.m_Values[1] = int64_t(reinterpret_cast<intptr_t>(sender ? sender : this));
        m_ChangeEvent.ExecuteDelayed(queue, args);
    }
}

void SnapshotBandTargets(YEqGraphModel* model)
{
    if (!model) return;
    for (int32_t i = 0; i < model->Bands().GetCount(); ++i) model->Bands()[i].SnapApplied();
}

YEqGraphModel::YEqGraphModel()
{
    m_HighPass.LogFrequency = kMinLogFrequency;
    m_LowPass.LogFrequency = kMaxLogFrequency;
}

YEqGraphModel::~YEqGraphModel()
{
    DisconnectAll();
}

void YEqGraphModel::SetBandCount(int32_t n)
{
    if (n < 1 || n > kMaxBands) throw YException(YString("Invalid band count."));
    m_BandCount = n;
}

void YEqGraphModel::LayOutDefaultBands()
{
    const int32_t n = m_BandCount;
    if (n == 3)
    {
        YEqShapeData& low = m_Bands[0];
        YEqShapeData& middle = m_Bands[1];
        YEqShapeData& high = m_Bands[2];
        low.Type = YBiquadDesign::kLowShelf, low.X = 2.3010299956639813, low.Y = -3.0, low.QPosition = 0.9;
        low.Enabled = 0;
        high.Type = YBiquadDesign::kHighShelf, high.X = 4.0, high.Y = -3.0, high.QPosition = 0.9, high.Enabled = 0;
        middle.Type = YBiquadDesign::kPeak, middle.X = 0.5 * low.X + 2.0, middle.Y = 3.0, middle.QPosition = 0.9;
        middle.Enabled = 0;
        return;
    }
    for (int32_t j = 0; j < n; ++j)
    {
        YEqShapeData& band = m_Bands[j];
        band.ResetShape();
        band.Enabled = j == n / 2;
        band.Y = 0.0;
        band.X = kMinLogFrequency + (j + 1) * (kMaxLogFrequency - kMinLogFrequency) / (n + 1);
    }
    m_Bands[0].Type = YBiquadDesign::kLowShelf;
    m_Bands[n - 1].Type = YBiquadDesign::kHighShelf;
}

void YEqGraphModel::UpdateBands(bool force)
{
    if (m_BandCount < 1) throw YException(YString("Invalid band count."));
    if (force || m_Bands.GetCount() != m_BandCount)
    {
        for (int32_t i = m_Bands.GetCount(); i < m_BandCount; ++i)
        {
            auto band = std::make_unique<YEqShapeData>();
            band->Image = i;
            band->Model = this;
            m_Bands.Append(std::move(band));
        }
        m_Bands.Shrink(m_BandCount);
        LayOutDefaultBands();
    }
    SnapshotBandTargets(this);
    LinkBandParameters();
}

void YEqGraphModel::RegisterBandParameters(const YString& name)
{
    if (!name.IsEmpty()) ParameterListName = name;
    static const char* const kBaseNames[YEqBandParameters::kRegistered] = {
        "Enable", "Frequency", "Gain", "Q", "Type", "Harmonics", "Harmonics semitones"};
    static const char* const kShortIds[YEqBandParameters::kRegistered] = {
        "Enable", "Frequency", "Gain", "Q", "Type", "Harmonics", "Semitones"};
    const YString hidden("~"), noHelp;
    const int32_t n = m_BandCount;
    for (int32_t k = 1; k <= n; ++k)
    {
        YString suffix(" ");
        suffix.Append(YString::FromInteger(k));
        auto block = std::make_unique<YEqBandParameters>();
        block->SetModel(this);
        auto id = [&](int32_t i) {
            YString text = YString::FromCString(kBaseNames[i]);
            text.Append(suffix);
            return text;
        };
        auto range = [](YValueDouble& value, double min, double max, double fallback) {
            value.SetRange(min, max);
            value.SetDefault(fallback);
            value.Set(fallback);
        };
        YEqBandParameters& b = *block;
        b.Enable.Register(nullptr, id(0), hidden, noHelp, true, 0, false);
        range(b.Frequency.Value(), kMinLogFrequency, kMaxLogFrequency,
              kMinLogFrequency + (kMaxLogFrequency - kMinLogFrequency) * k / (n + 1));
        b.Frequency.Register(nullptr, id(1), hidden, noHelp);
        range(b.Gain.Value(), -24.0, 24.0, 0.0);
        b.Gain.Register(nullptr, id(2), hidden, noHelp);
        b.Q.Register(nullptr, id(3), hidden, noHelp);
        b.Type.Value().SetItems(YEqBandTypes::MenuItems(), YEqBandTypes::kCount);
        b.Type.Register(nullptr, id(4), hidden, noHelp, 0);
        range(b.Harmonics.Value(), -1.0, 1.0, 0.0);
        b.Harmonics.Register(nullptr, id(5), hidden, noHelp);
        range(b.HarmonicsSemitones.Value(), 1.0, 48.0, 12.0);
        b.HarmonicsSemitones.Register(nullptr, id(6), hidden, noHelp);
        for (int32_t i = 0; i < YEqBandParameters::kRegistered; ++i)
        {
            YParameter& p = b.Registered(i);
            p.SetOption(YParameterBase::kOptionAutomatable, false);
            p.SetShortName(YString::FromCString(kShortIds[i]));
            const bool interpolated = i >= 1 && i <= 3;
            p.SetOption(kOptionInterpolated, interpolated);
            p.SetOption(YParameterBase::kOptionAppliedAtOnce, !interpolated);
        }
        m_Parameters.push_back(std::move(block));
    }
}

void YEqGraphModel::LinkBandParameters()
{
    const int32_t n = std::min({m_BandCount, m_Bands.GetCount(), int32_t(m_Parameters.size())});
    for (int32_t i = 0; i < n; ++i)
    {
        YEqBandParameters& b = *m_Parameters[size_t(i)];
        YEqShapeData& band = m_Bands[i];
        b.Enable.Bind(&band.Enabled);
        auto bind = [](YParameterDouble& p, double* value, double* target) {
            YValueBinding binding;
            binding.m_Pointer = value;
            if (p.Value().GetPointer() != value) p.Value().Bind(binding);
            p.BindTarget(target);
            p.Value().m_Changed = 1;
        };
        bind(b.Frequency, &band.X, &band.AppliedX);
        bind(b.Gain, &band.Y, &band.AppliedY);
        bind(b.Q, &band.QPosition, &band.AppliedQPosition);
        b.Type.Value().BindIndex(&band.Type);
        bind(b.Harmonics, &band.HarmonicsDepth, &band.HarmonicsDepth);
        bind(b.HarmonicsSemitones, &band.HarmonicsSemitones, &band.HarmonicsSemitones);
    }
}

void YEqGraphModel::AddAutomationParameters(YParameterAutomationList& list)
{
    for (size_t k = 0; k < m_Parameters.size(); ++k)
    {
        YString group;
        if (!ParameterListName.IsEmpty())
        {
            group.Append(ParameterListName);
            group.Append(YString(" - "));
        }
        group.Append(YString("EQ "));
        group.Append(YString::FromInteger(int64_t(k) + 1));
        for (int32_t i = 0; i < YEqBandParameters::kRegistered; ++i)
            m_Parameters[k]->Registered(i).AddToAutomationList(list, group);
    }
}

void YEqGraphModel::Store(const YStoreContext& context)
{
    using namespace YStoreAttributes;
    const bool loading = !context.IsStoring();
    if (loading)
    {
        UpdateBands(true);
        for (int32_t i = 0; i < m_Bands.GetCount(); ++i) m_Bands[i].Enabled = 0;
    }
    m_Bands.Store(context.On(context.m_Node->GetOrAddSubItem(YString("Graph"))));
    m_Areas.Store(context.On(context.m_Node->GetOrAddSubItem(YString("Areas"))));
    UpdateBands(false);
    Bool(context, "AutoListenEnabled", AutoListen, false, AutoListen);
    if (m_HighPass.Present)
        StoreSlope(context, m_HighPass, "HighPassF", "HighPassType", kMinLogFrequency, kHighPassNames, s_HighPassNames);
    if (m_LowPass.Present)
        StoreSlope(context, m_LowPass, "LowPassF", "LowPassType", kMaxLogFrequency, kLowPassNames, s_LowPassNames);
    if (loading)
    {
        SnapshotBandTargets(this);
        NeedsUpdate = true;
    }
}

void YEqGraphModel::SetSampleRate(int32_t channels, double rate)
{
    SampleRate = rate;
    Channels = channels;
    SnapshotBandTargets(this);
    NeedsUpdate = true;
}

void YEqGraphModel::DesignSlope(YEqSlope& slope, bool highPass)
{
    slope.Active = false;
    if (!slope.Present) return;
    const double f = std::exp(slope.LogFrequency * kLn10);
    if (highPass ? f < 21.0 : f > 19999.0) return;
    slope.Active = f <= 0.499 * SampleRate;
    if (!slope.Active) return;
    const int32_t n = std::clamp(slope.Index, 0, 11);
    if (n == 0)
        slope.Cascade.count = 0;
    else if (n == 1)
    {
        slope.Cascade.sections[0].SetFilter(highPass ? YBiquadDesign::kHighPass6 : YBiquadDesign::kLowPass6, 0.0, f,
                                            SampleRate, 0.7071067811865476);
        slope.Cascade.count = 1;
    }
    else
    {
        const int32_t order = 2 * (n - 1);
        for (int32_t k = 1; k <= n - 1; ++k)
            slope.Cascade.sections[k - 1].SetFilter(highPass ? YBiquadDesign::kHighPass : YBiquadDesign::kLowPass, 0.0,
                                                    f, SampleRate, ButterworthQ(order, k));
        slope.Cascade.count = n - 1;
    }
}

void YEqGraphModel::UpdateResponse()
{
    YLock lock(m_Lock);
    const bool listening = IsListening();
    if (listening)
        m_HighPass.Active = m_LowPass.Active = false;
    else
    {
        DesignSlope(m_HighPass, true);
        DesignSlope(m_LowPass, false);
    }
    PostChange(nullptr);
    m_UsedSections = 0;
    if (SampleRate < 1.0 || GainScale <= 1e-10f) return;
    int32_t first = 0, last = std::min(m_BandCount, m_Bands.GetCount()) - 1;
    if (listening) first = last = std::clamp(ListenBand, 0, std::max(last, 0));
    for (int32_t i = first; i <= last && i < m_Bands.GetCount(); ++i)
    {
        YEqShapeData& band = m_Bands[i];
        if (band.Enabled && !band.Mute) ExpandBand(band, m_Sections, m_UsedSections, GainScale);
    }
    Changed = true;
}

void YEqGraphModel::ExpandBand(YEqShapeData& band, std::vector<YEqSection>& sections, int32_t& used, float gainScale)
{
    const int32_t type = band.Type;
    const double rate = SampleRate;
    double q = YEqWidth::QOf(band.AppliedQPosition);
    const double f = std::clamp(std::exp(band.AppliedX * kLn10) * FrequencyFactor, 20.0, rate / 2.0 - 1.0);
    double gain = band.AppliedY;
    if (GainShape != 0.0f) gain = ShapeGain(gain, double(GainShape));
    gain *= double(gainScale);

    int32_t n = 0;
    if (type >= 4 && type <= 10)
        n = int32_t(std::clamp<int64_t>(int64_t(band.Order) + 1, 0, kMaxRepeatedSections));
    else if (type >= 0 && type <= 3)
        n = std::clamp(band.HarmonicsMaxCount, 0, YEqShapeData::kHarmonics) + 1;

    auto add = [&](int32_t sectionType, double sectionGain, double frequency, double quality) -> YEqSection& {
        YEqSection& s = NextSection(sections, used);
        s.Design.SetFilter(sectionType, sectionGain, frequency, rate, quality);
        s.Flags[0] = band.SectionFlags[0];
        s.Flags[1] = band.SectionFlags[1];
        s.Band = &band;
        return s;
    };

    if (IsListening())
    {
        if (type > 10 || type < 0) return;
        if (type <= 3 || type == 9 || type == 10)
        {
            // H - 1 of a section whose gain is chosen so that it equals the band's own gain at
            // the centre: the listener hears only what the band changes.
            const double listenGain = std::fabs(20.0 * std::log10(1.0 + std::exp(gain / 20.0 * kLn10)));
            YBiquadDesign& d = add(type, listenGain, f, q).Design;
            d.b0 -= 1.0;
            d.b1 += d.a1n;
            d.b2 += d.a2n;
            return;
        }
        for (int32_t k = 0; k < n; ++k) add(ComplementType(type), std::fabs(gain), f, q);
        return;
    }
    if (n < 1) return;
    add(type, gain, f, q);
    if (type >= 4)
    {
        for (int32_t k = 1; k < n; ++k)
            if (band.HarmonicsItems[k - 1]) add(type, gain, f, q);
        return;
    }
    const bool octave = std::fabs(band.HarmonicsSemitones - 12.0) < 1e-10;
    const double step = std::exp2(band.HarmonicsSemitones / 12.0);
    const double power = 0.5 * step;
    double g = gain, fk = f;
    for (int32_t k = 1; k < n; ++k)
    {
        g *= band.HarmonicsDepth;
        if (std::fabs(g) < kSmallestHarmonicGain) break;
        if (band.HarmonicsLinear)
        {
            fk = octave ? (k + 1) * f : f * std::pow(double(k + 1), power);
            q = 0.9 * q + 2.0;
        }
        else
            fk = octave ? 2.0 * fk : fk * step;
        if (WrapHarmonics && WrapHarmonicsMode != 0)
        {
            if (fk >= kWrapFrequency)
            {
                const double l = std::log2(fk);
                fk = std::exp2(5.0 + (l - std::floor(l)));
            }
            if (std::fabs(fk - f) < 10.0) break;
        }
        else if (fk >= rate / 2.0)
            break;
        if (band.HarmonicsItems[k - 1]) add(type, g, fk, q);
    }
}

double YEqGraphModel::ResponseDb(double frequency, int32_t channel) const
{
    const double w = 2.0 * kPi * frequency / SampleRate;
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
    double db = 0.0;
    for (int32_t i = 0; i < m_UsedSections; ++i)
    {
        const YEqSection& s = m_Sections[size_t(i)];
        if (s.Band && !ActsOn(*s.Band, channel)) continue;
        const YBiquadDesign& d = s.Design;
        const std::complex<double> h = (d.b0 + d.b1 * z1 + d.b2 * z2) / (1.0 - d.a1n * z1 - d.a2n * z2);
        db += 20.0 * std::log10(std::abs(h));
    }
    auto cascade = [&](const YEqSlope& slope) {
        if (!slope.Active) return;
        for (int32_t i = 0; i < slope.Cascade.count; ++i)
        {
            const YBiquadDesign& d = slope.Cascade.sections[i];
            const std::complex<double> h = (d.b0 + d.b1 * z1 + d.b2 * z2) / (1.0 - d.a1n * z1 - d.a2n * z2);
            db += 20.0 * std::log10(std::abs(h));
        }
    };
    cascade(m_HighPass);
    cascade(m_LowPass);
    return db;
}

void YEqGraphModel::UpdateFilters()
{
    NeedsUpdate = false;
    if (SampleRate < 1.0) return;
    for (int32_t i = 0; i < m_Bands.GetCount(); ++i)
    {
        YEqShapeData& band = m_Bands[i];
        band.SnapApplied();
        const double f = std::clamp(std::exp(band.AppliedX * kLn10) * FrequencyFactor, 20.0, SampleRate / 2.0 - 1.0);
        const int32_t type = std::clamp(band.Type, 0, YEqBandTypes::kCount - 1);
        band.Section.SetFilter(type, band.AppliedY * double(GainScale), f, SampleRate,
                               YEqWidth::QOf(band.AppliedQPosition));
    }
    DesignSlope(m_HighPass, true);
    DesignSlope(m_LowPass, false);
}

bool YEqGraphModel::ActsOn(const YEqShapeData& band, int32_t channel) const
{
    return band.Enabled && !band.Mute && ((channel & 1) ? band.Right : band.Left);
}

void YEqGraphModel::Process(int32_t channel, YEqChannelState& state, const float* source, float* destination,
                            int32_t n)
{
    if (n <= 0) return;
    const int32_t k = std::min({m_Bands.GetCount(), m_BandCount, YEqChannelState::kMaxBands});
    for (int32_t i = state.BandCount; i < k; ++i) state.Bands[i] = YBiquadState{};
    state.BandCount = k;
    bool written = false;
    const float* current = source;
    using YSimdKernelTable::VecBiquadFilter;
    if (k > 0 && BandProcessing)
    {
        if (!Parallel || Combine == kSerial)
        {
            for (int32_t i = 0; i < k; ++i)
            {
                YEqShapeData& band = m_Bands[i];
                if (!ActsOn(band, channel)) continue;
                VecBiquadFilter(&band.Section, &state.Bands[i], current, destination, n);
                current = destination;
                written = true;
            }
        }
        else
        {
            // Parallel: every band filters the source; the sum (or mean) goes to the destination.
            // A band that does not act on the channel contributes the unfiltered source.
            alignas(32) float part[kChunk];
            alignas(32) float sum[kChunk];
            for (int32_t offset = 0; offset < n; offset += kChunk)
            {
                const int32_t m = std::min(kChunk, n - offset);
                for (int32_t i = 0; i < k; ++i)
                {
                    YEqShapeData& band = m_Bands[i];
                    float* target = i == 0 ? sum : part;
                    if (ActsOn(band, channel))
                        VecBiquadFilter(&band.Section, &state.Bands[i], source + offset, target, m);
                    else
                        ippsCopy_32f(source + offset, target, m);
                    if (i > 0) ippsAdd_32f_I(part, sum, m);
                }
                if (Combine != kParallelSummed) ippsMulC_32f_I(1.0f / float(k), sum, m);
                ippsCopy_32f(sum, destination + offset, m);
            }
            current = destination;
            written = true;
        }
    }
    auto slope = [&](YEqSlope& s, YCascadeStateT<10>& memory) {
        if (!s.Active || s.Cascade.count <= 0) return;
        YSimdKernelTable::VecBiquadCascade(s.Cascade.sections, memory.sections, s.Cascade.count, current, destination,
                                           n, true);
        current = destination;
        written = true;
    };
    slope(m_HighPass, state.HighPass);
    slope(m_LowPass, state.LowPass);
    if (!written && source != destination) ippsCopy_32f(source, destination, n);
}
