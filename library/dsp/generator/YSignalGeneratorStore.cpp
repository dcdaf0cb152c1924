// The generator's stored form (host state chunks and preset files): the main node with the
// "Envelope" and "Step" sub-items, "Operations" and "CustomSample", and "Harmonics" with the
// spectrum and the harmonics generator's settings. One routine per part serves both
// directions with one key order; a value equal to its default is not written and a missing key
// reads as the default, except the "keep" keys of the harmonics, which are always written and
// leave the field unchanged when missing.
//
// Values that index the generator's arrays are limited when read, so a damaged or hostile tree
// cannot run a list or a renderer past its slots: "StepItemCount" 1..32, step types 0..36,
// "Halve" -1..1 and "Count" 1..256.
#include "dsp/generator/YSignalGenerator.h"

#include "core/YException.h"
#include "core/YHashedKey.h"
#include "core/YMemoryStream.h"
#include "core/YStaticNameTable.h"
#include "core/YVariant.h"
#include "dsp/generator/YGeneratorShapes.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
using YGeneratorShapes::kTableSize;
static_assert(kTableSize == YSignalGenerator::kTableSize);
constexpr double kSame = 1e-10;
constexpr int32_t kMaxStepType = 36;

const char* const kModeNames[] = {"Normal", "Harmonics"};
const char* const kDetectionNames[] = {"Quick", "Accurate by detection", "Accurate by pitch"};

YHashedKey Key(const char* name) { return YHashedKey::FromText(YString::FromCString(name)); }

// A stored number that is no number (a damaged or hostile tree) reads as the fallback.
double Finite(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// One attribute of a node in either direction.
class Keys
{
public:
    explicit Keys(const YStoreContext& context) : m_Context(context), m_Node(*context.m_Node) {}

    const YVariant* Find(const char* key)
    {
        return m_Node.HasAttribute(Key(key)) ? &m_Node.GetCachedAttribute() : nullptr;
    }

    void Bool(const char* key, bool& value, bool fallback)
    {
        if (m_Context.IsStoring())
        {
            if (value != fallback)
                Set(key, [&](YVariant& v) { v.SetBool(value); });
            return;
        }
        const YVariant* v = Find(key);
        value = v ? v->AsBool() : fallback;
    }

    void Int(const char* key, int32_t& value, int32_t fallback)
    {
        if (m_Context.IsStoring())
        {
            if (value != fallback)
                Set(key, [&](YVariant& v) { v.SetInt(value); });
            return;
        }
        const YVariant* v = Find(key);
        value = v ? v->AsInt() : fallback;
    }

    void Double(const char* key, double& value, double fallback)
    {
        if (m_Context.IsStoring())
        {
            if (std::fabs(value - fallback) >= kSame)
                Set(key, [&](YVariant& v) { v.SetDouble(value); });
            return;
        }
        const YVariant* v = Find(key);
        value = v ? Finite(v->AsDouble(), fallback) : fallback;
    }

    // Written always; a missing key leaves the value.
    void KeepDouble(const char* key, double& value)
    {
        if (m_Context.IsStoring())
            Set(key, [&](YVariant& v) { v.SetDouble(value); });
        else if (const YVariant* v = Find(key))
            value = Finite(v->AsDouble(), value);
    }

    void KeepInt(const char* key, int32_t& value)
    {
        if (m_Context.IsStoring())
            Set(key, [&](YVariant& v) { v.SetInt(value); });
        else if (const YVariant* v = Find(key))
            value = v->AsInt();
    }

    void KeepInt64(const char* key, int64_t& value)
    {
        if (m_Context.IsStoring())
            Set(key, [&](YVariant& v) { v.SetInt64(value); });
        else if (const YVariant* v = Find(key))
            value = v->AsInt64();
    }

    void KeepText(const char* key, YString& value)
    {
        if (m_Context.IsStoring())
            Set(key, [&](YVariant& v) { v.SetText(value); });
        else if (const YVariant* v = Find(key))
            v->GetText(value);
    }

    // A choice stored as its name (written when it differs from the default); a name not in the
    // table, an empty text or a missing key give the default.
    template <size_t Count>
    void Choice(const char* key, int32_t& value, int32_t fallback, const char* const (&names)[Count])
    {
        if (m_Context.IsStoring())
        {
            if (value != fallback && value >= 0 && value < int32_t(Count))
                Set(key, [&](YVariant& v) { v.SetText(YString::FromCString(names[value])); });
            return;
        }
        value = fallback;
        const YVariant* v = Find(key);
        if (!v)
            return;
        YString text;
        v->ToString(text);
        for (size_t i = 0; i < Count; ++i)
            if (text.GetLength() > 0 && text.CompareNoCase(YString::FromCString(names[i])) == 0)
                value = int32_t(i);
    }

private:
    template <class Fill>
    void Set(const char* key, Fill fill)
    {
        YVariant v;
        fill(v);
        m_Node.SetAttribute(Key(key), v);
    }

    const YStoreContext& m_Context;
    YDataTreeNode& m_Node;
};

// The custom sample's FLAC form holds trunc(x 8388605) in 24 bits, and the decoder reads an
// integer q back as q / 2^23. The inverse of the writing is the float whose truncated product is
// q again, so that storing a loaded sample gives the same stream instead of drifting a step
// toward zero with every save.
constexpr double kFlacScale = 8388605.0;
constexpr double kDecoderScale = 8388608.0;

float FromFlac24(float decoded)
{
    const double q = std::nearbyint(double(decoded) * kDecoderScale);
    float f = float(q / kFlacScale);
    const float away = q > 0 ? 2.0f : -2.0f;
    for (int i = 0; i < 4 && std::trunc(double(f) * kFlacScale) != q; ++i)
        f = std::nextafter(f, away);
    return f;
}

bool IsEmptyNode(const YDataTreeNode& node) { return node.m_Attributes.m_Count == 0 && node.m_SubItems.m_Count == 0; }

bool IsDefaultCustomShape(const YEnvelope& envelope)
{
    const double x[4] = {0.0, 0.25, 0.75, 1.0}, y[4] = {0.0, 1.0, -1.0, 0.0};
    if (envelope.GetPointCount() != 4)
        return false;
    for (int32_t i = 0; i < 4; ++i)
        if (std::fabs(envelope.GetPoint(i).m_X - x[i]) > kSame || std::fabs(envelope.GetPoint(i).m_Y - y[i]) > kSame)
            return false;
    return true;
}

// Floats of a list as the node's own binary value (compressed); read leniently: a short,
// missing or unreadable value gives zeros, never an error.
void StoreFloatValue(const YStoreContext& context, YDataTreeNode& node, float* values, int32_t count)
{
    if (context.IsStoring())
    {
        node.SetValueData(values, int64_t(count) * int64_t(sizeof(float)), true);
        return;
    }
    try
    {
        node.GetValueData(values, int64_t(count) * int64_t(sizeof(float)), true, 2);
    }
    catch (const YException&)
    {
    }
}

void StoreFloatItem(const YStoreContext& context, const char* name, float* values, int32_t count)
{
    try
    {
        YDataTreeNode* item = context.m_Node->GetOrAddSubItem(YString::FromCString(name));
        StoreFloatValue(context, *item, values, count);
    }
    catch (const YException&)
    {
        if (context.IsStoring())
            throw;
    }
}

// The older spectrum layout: numbered attributes (or sub-items with "value") X0, X1, ...
void LoadFloatList(const YStoreContext& context, float* values, int32_t count, const char* prefix)
{
    double buffer[YSignalGenerator::kHarmonicSlots];
    YStoreContext reading{uint8_t(context.m_Flags & ~YStoreContext::kStore), context.m_Node};
    reading.StoreNumberedDoubles(buffer, count, YString::FromCString(prefix), 0, 0.0);
    for (int32_t i = 0; i < count; ++i)
        values[i] = float(buffer[i]);
}
}  // namespace

void YSignalGenerator::Store(const YStoreContext& context)
{
    if (!context.IsStoring())
        Reset(false);
    YDataTreeNode& node = *context.m_Node;
    Keys keys(context);
    keys.Choice("Mode", Mode, kNormal, kModeNames);
    keys.Bool("Normalize", Normalize, true);
    keys.Bool("Invert", Invert, false);
    keys.Bool("InterpolateShapeChanges", InterpolateShapeChanges, !LowFrequencyMode);
    bool highlight = ShowHighlightPosition.load();
    keys.Bool("ShowHighlightPosition", highlight, true);
    ShowHighlightPosition.store(highlight);
    keys.Bool("Interpolate10", Interpolate10, true);
    keys.Bool("Assignable", Assignable, true);

    if (Mode == kHarmonics)
    {
        const YStoreContext harmonics = context.On(node.GetOrAddSubItem(YString("Harmonics")));
        StoreSpectrum(harmonics);
        StoreHarmonics(harmonics);
    }
    else if (Mode == kNormal)
    {
        Settings& s = PendingSettings;
        keys.Double("value", s.value, YGeneratorShapes::kSineIndex);
        keys.Double("Smoothness", s.Smoothness, 0.0);
        if (!context.IsStoring())
            s.Smoothness = std::clamp(s.Smoothness, 0.0, 1.0);
        keys.Double("EnvelopeDepth", s.EnvelopeDepth, 0.0);

        if (context.IsStoring())
        {
            if (!IsDefaultCustomShape(Envelope))
                Envelope.Store(context.On(node.GetOrAddSubItem(YString("Envelope"))), false);
        }
        else if (node.HasSubItem(YString("Envelope")))
            Envelope.Store(context.On(node.GetCachedSubItem()), false);
        else
            SetDefaultCustomShape(Envelope);

        YDataTreeNode* stepNode = node.GetOrAddSubItem(YString("Step"));
        const YStoreContext step = context.On(stepNode);
        Keys stepKeys(step);
        stepKeys.Int("StepItemCount", StepItemCount, kDefaultStepCount);
        if (!context.IsStoring())
            StepItemCount = std::clamp(StepItemCount, 1, kStepSlots);
        stepKeys.Double("StepDepth", s.StepDepth, 0.0);
        stepKeys.Bool("StepBaseLowest", StepBaseLowest, true);
        stepKeys.Int("StepQuantization", StepQuantization, 1);

        const int32_t stepCount = std::clamp(StepItemCount, 1, kStepSlots);
        if (context.IsStoring())
        {
            bool preset = true;
            for (int32_t i = 0; i < kStepSlots; ++i)
                preset = preset && std::fabs(s.Item[i] - StepPresetValue(i)) < kSame;
            if (preset)
            {
                YVariant zero;
                zero.SetInt(0);
                node.SetAttribute(Key("STEPPRESET"), zero);
            }
            else
                step.StoreNumberedDoubles(s.Item, stepCount, YString("Item"), 0, 1.0);
        }
        else if (node.HasAttribute(Key("STEPPRESET")))
        {
            for (int32_t i = 0; i < kStepSlots; ++i)
                s.Item[i] = StepPresetValue(i);
        }
        else
            step.StoreNumberedDoubles(s.Item, stepCount, YString("Item"), 0, 1.0);

        step.StoreNumberedInts(Types, stepCount, YString("Types"), 0, 0);
        if (!context.IsStoring())
            for (int32_t& type : Types)
                type = std::clamp(type, 0, kMaxStepType);
        if (IsEmptyNode(*stepNode))
            stepNode->Unlink();

        StoreOperations(context);
    }

    if (m_PresetStore)
        m_PresetStore->StoreCurrentPreset(context);

    if (!context.IsStoring())
    {
        m_HarmonicsSample.Free();
        m_WorkingSample.Free();
        HarmonicsDirty.store(false);
        Changed.store(false);
        CommitSettings();
        CommitSettings();
        Update();
    }
}

void YSignalGenerator::StoreOperations(const YStoreContext& context)
{
    YDataTreeNode& node = *context.m_Node;
    YDataTreeNode* operationsNode = node.GetOrAddSubItem(YString("Operations"));
    const YStoreContext operations = context.On(operationsNode);
    Keys keys(operations);
    Settings& s = PendingSettings;
    keys.Double("Phase", s.Phase, 0.0);
    keys.Double("Skew", s.Skew, 0.0);
    keys.Double("FullSkew", s.FullSkew, 0.0);
    keys.Double("Halve", s.Halve, 0.0);
    if (!context.IsStoring())
        s.Halve = std::clamp(s.Halve, -1.0, 1.0);
    keys.Bool("PostEnable", s.PostEnable, false);
    keys.Bool("PostWrap", s.PostWrap, false);
    keys.Double("PostScale", s.PostScale, 1.0);
    keys.Double("PostAdd", s.PostAdd, 0.0);
    keys.Bool("TransformEnable", TransformEnable, false);
    keys.Bool("AmplitudeTransformEnable", AmplitudeTransformEnable, false);
    for (int32_t h = 0; h < kAddedHarmonics; ++h)
    {
        const std::string number = std::to_string(h + 2);
        keys.Double(("Harmonic" + number).c_str(), s.Harmonic[h], 0.0);
        keys.Double(("HarmonicPhase" + number).c_str(), s.HarmonicPhase[h], 0.0);
    }
    keys.Double("Fundamental", Fundamental, 1.0);
    if (TransformEnable)
        Transform.Store(operations.On(operationsNode->GetOrAddSubItem(YString("Transform"))), false);
    if (AmplitudeTransformEnable)
        AmplitudeTransform.Store(operations.On(operationsNode->GetOrAddSubItem(YString("AmplitudeTransform"))), false);

    if (context.IsStoring())
    {
        if (CustomSampleAvailable)
        {
            YDataTreeNode* sampleNode = node.GetOrAddSubItem(YString("CustomSample"));
            YVariant depth;
            depth.SetDouble(s.CustomSampleDepth);
            sampleNode->SetAttribute(Key("Depth"), depth);
            YSampleBuffer buffer;
            float* channels[1] = {CustomSample};
            buffer.Attach(channels, 1, kTableSize, 0);
            YMemoryStream stream;
            buffer.WriteFlac(stream);
            buffer.Detach();
            sampleNode->SetValueData(stream.GetData(), stream.GetSize(), false);
            YVariant flac;
            flac.SetBool(true);
            sampleNode->SetAttribute(Key("flac"), flac);
        }
    }
    else if (!node.HasSubItem(YString("CustomSample")))
    {
        CustomSampleAvailable = false;
        s.CustomSampleDepth = 0.0;
    }
    else
    {
        YDataTreeNode& sampleNode = *node.GetCachedSubItem();
        CustomSampleAvailable = true;
        if (sampleNode.HasAttribute(Key("Depth")))
            s.CustomSampleDepth = sampleNode.GetCachedAttribute().AsDouble();
        if (sampleNode.HasAttribute(Key("flac")))
        {
            YMemoryStream stream;
            sampleNode.WriteValueTo(stream, true);
            YSampleBuffer decoded;
            decoded.ReadFlac(stream);
            // Anything but one whole cycle silences the sample.
            if (decoded.GetChannelCount() > 0 && decoded.GetLength() == kTableSize)
                std::transform(decoded.GetChannel(0), decoded.GetChannel(0) + kTableSize, CustomSample, FromFlac24);
            else
                std::fill(std::begin(CustomSample), std::end(CustomSample), 0.0f);
        }
        else
        {
            sampleNode.GetValueData(CustomSample, int64_t(kTableSize) * int64_t(sizeof(float)), true, 0);
            // Raw floats may hold anything; a value that is no number would poison every render.
            for (float& v : CustomSample)
                if (!std::isfinite(v))
                    v = 0.0f;
        }
    }

    ActiveSettings = PendingSettings;
    if (IsEmptyNode(*operationsNode))
        operationsNode->Unlink();
}

void YSignalGenerator::StoreSpectrum(const YStoreContext& context)
{
    Keys keys(context);
    keys.KeepInt("Count", Count);
    if (!context.IsStoring())
        Count = std::clamp(Count, 1, kHarmonicSlots);
    const int32_t n = std::clamp(Count, 0, kHarmonicSlots);
    HarmonicsSettings& h = PendingHarmonics;
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring() || node.HasSubItem(YString("Magnitudes")))
    {
        StoreFloatItem(context, "Magnitudes", h.Magnitudes, n);
        StoreFloatItem(context, "Phases", h.Phases, n);
    }
    else
    {
        LoadFloatList(context, h.Magnitudes, n, "X");
        LoadFloatList(context, h.Phases, n, "Y");
    }
    ActiveHarmonics = PendingHarmonics;
}

void YSignalGenerator::StoreHarmonics(const YStoreContext& context)
{
    Keys keys(context);
    HarmonicsSettings& h = PendingHarmonics;
    keys.KeepDouble("Harmonicity", h.Harmonicity);
    keys.KeepDouble("Slope", h.Slope);
    keys.KeepDouble("Fullness", h.Fullness);
    keys.KeepDouble("FundamentalMinimum", h.FundamentalMinimum);
    keys.KeepDouble("SampleRatio", h.SampleRatio);
    keys.KeepInt64("Seed", Seed);
    keys.KeepDouble("SamplePosition", SamplePosition);
    keys.Double("SampleAveraging", SampleAveraging, 1.0);
    keys.Choice("DetectionMode", DetectionMode, kAccurateByPitch, kDetectionNames);
    keys.KeepText("SampleFilePath", SampleFilePath);
    keys.Bool("SampleAvailable", SampleAvailable, false);
    if (SampleAvailable)
    {
        const int32_t n = std::clamp(Count, 0, kHarmonicSlots);
        StoreFloatItem(context, "SampleMagnitudes", SampleMagnitudes, n);
        StoreFloatItem(context, "SamplePhases", SamplePhases, n);
    }
    keys.Double("PostProcess.Sharpen", h.PostProcess.Sharpen, 0.0);
    keys.Double("PostProcess.Noise", h.PostProcess.Noise, 0.0);
    keys.Double("PostProcess.Clean", h.PostProcess.Clean, 0.0);
    keys.Double("PostProcess.Compress", h.PostProcess.Compress, 0.0);
    keys.Double("PostProcess.Harmonize", h.PostProcess.Harmonize, 0.0);
    ActiveHarmonics = PendingHarmonics;
}

bool YSignalGenerator::StorePreset(YDataTreeNode& preset)
{
    if (!m_PresetStore || !m_PresetStore->CreatePreset(preset))
        return false;
    Store(YStoreContext{YStoreContext::kStore, &preset});
    return true;
}

bool YSignalGenerator::ApplyPreset(YDataTreeNode& preset)
{
    Store(YStoreContext{0, &preset});
    return true;
}
