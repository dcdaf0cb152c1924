// One band of the dynamic equaliser: its filter settings (position, quality, type, order, channel
// switches, harmonic copies) and its dynamics settings, with their defaults, the name tables of
// types, dynamics modes and shapes, and the stored form of a band and of a band list ("point"
// items). The filter design (EqDesign.h) gives the values their effect.
//
// Threads: a band is edited and stored on the thread that owns the equaliser's state (host main
// or editor, with whatever the owner holds); the storage takes no lock but the gain-shape
// envelope's own.
#pragma once

#include "envelope/YEnvelope.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
struct YStoreContext;

// A small matrix of float link weights (rows of values).
class YSmallMatrix
{
public:
    // r rows of c values: existing values stay, added ones are 1, surplus ones are dropped.
    void Resize(int32_t rows, int32_t columns);
    int32_t GetRows() const { return int32_t(m_Rows.size()); }
    int32_t GetColumns(int32_t row) const { return int32_t(m_Rows[size_t(row)].size()); }
    float& At(int32_t row, int32_t column) { return m_Rows[size_t(row)][size_t(column)]; }
    float At(int32_t row, int32_t column) const { return m_Rows[size_t(row)][size_t(column)]; }
    void Fill(float value);

private:
    std::vector<std::vector<float>> m_Rows;
};

namespace EqBandNames
{
constexpr int32_t kTypeCount = 15;
constexpr int32_t kModeCount = 3;
constexpr int32_t kShapeCount = 3;
// The band types, and the designer kind of each (EqDesign.h).
extern const char* const kTypes[kTypeCount];
extern const int32_t kDesignerKinds[kTypeCount];
extern const char* const kModes[kModeCount];
extern const char* const kShapes[kShapeCount];
// The index of the name (case and accents ignored), or -1.
int32_t FindType(const YString& text);
int32_t FindMode(const YString& text);
int32_t FindShape(const YString& text);
// The designer kind of a type index (0 for an index outside the table).
int32_t DesignerKindOf(int32_t type);
}  // namespace EqBandNames

// Quality values: normalised q in 0..1 and the quality factor Q = 20 - 19.95 q^0.25.
namespace EqQuality
{
constexpr double kDefault = 0.8746168546108438;  // Q = 1 / sqrt(2)
double FactorOf(double normalized);
// The normalised quality of a factor, clamped to 0..1.
double NormalizedOf(double factor);
}  // namespace EqQuality

class EqShapeGraphDynamic;

struct EqBandDynamics
{
    static constexpr double kMinLogFrequency = 1.3010299956639813;
    static constexpr double kMaxLogFrequency = 4.301029995663981;

    EqBandDynamics();
    // Every field to its default; the detector band-pass qualities to defaultQuality.
    void Reset(double defaultQuality);
    void Store(const YStoreContext& context, double defaultQuality);

    bool Enabled = true;
    EqShapeGraphDynamic* Band = nullptr;
    double Depth = 0.0;
    double Attack = 0.0;
    double Release = 0.0;
    double RMSLength = 0.002;
    double PeakHold = 0.002;
    double Threshold = 0.0;
    double LevelGain = 0.0;
    double LinkChannels = 1.0;
    double DetectorDelay = 0.0;
    double Transient = 0.0;
    YSmallMatrix LinkGrid;
    bool LinkGridEnabled = false;
    int32_t Mode = 0;
    int32_t Shape = 1;
    bool InputMeasurement = false;
    bool SideChain = false;
    double HighPass = kMinLogFrequency;
    double HighPassQ = EqQuality::kDefault;
    double LowPass = kMaxLogFrequency;
    double LowPassQ = EqQuality::kDefault;
    bool BandPassEnabled = false;
    YEnvelope GainShape;
    bool GainShapeEnabled = false;
    double GainShapeShift = 0.0;
    double GainShapeScale = 1.0;
    bool HarmonicsByFundamental = false;

private:
    void ResetGainShape();
};

class EqShapeGraphDynamic
{
public:
    static constexpr int32_t kHarmonicSwitches = 16;
    static constexpr int32_t kDefaultOrder = 5;
    // The orders the designer's Butterworth table covers; a stored order is held to them.
    static constexpr int32_t kMinOrder = 0;
    static constexpr int32_t kMaxOrder = 10;

    EqShapeGraphDynamic(double x = 0.0, double y = 0.0);

    // Every band field to its default (not X, Y, Enabled, Selected), then the applied values.
    void ResetToDefaults();
    // Stores the band into the context's node or loads it (then the applied values follow).
    void Store(const YStoreContext& context);
    // X, Y, Quality and Dynamics.Depth into the applied values.
    void CopyApplied();

    // The band point.
    bool Selected = false;
    double X = 0.0;
    double Y = 0.0;
    bool Enabled = true;

    double Quality = EqQuality::kDefault;
    int32_t Type = 0;
    int32_t Order = kDefaultOrder;
    bool L = true;
    bool R = true;
    bool Mute = false;
    double AppliedFrequency = 0.0;
    double AppliedGain = 0.0;
    double AppliedQuality = EqQuality::kDefault;
    double AppliedDynamicsDepth = 0.0;
    double HarmonicsDepth = 0.0;
    int32_t HarmonicsMaxCount = 16;
    double HarmonicsSemitones = 12.0;
    bool HarmonicSwitches[kHarmonicSwitches];
    bool HarmonicsLinear = false;
    EqBandDynamics Dynamics;

private:
    void StoreHarmonicSwitches(const YStoreContext& context);
};

// The bands of one equaliser with the limits that loading holds X and Y to.
class EqBandList
{
public:
    int32_t GetCount() const { return int32_t(m_Bands.size()); }
    EqShapeGraphDynamic& operator[](int32_t i) { return *m_Bands[size_t(i)]; }
    EqShapeGraphDynamic& Append(std::unique_ptr<EqShapeGraphDynamic> band);
    void Clear() { m_Bands.clear(); }
    // Storing appends a "point" item per band; loading replaces the bands by one per "point"
    // item (name case ignored) and clamps X and Y to the limits. A band whose content is broken is
    // dropped alone; the others load.
    void Store(const YStoreContext& context);

    double MinX = EqBandDynamics::kMinLogFrequency;
    double MaxX = EqBandDynamics::kMaxLogFrequency;
    double MinY = -24.0;
    double MaxY = 24.0;

private:
    std::vector<std::unique_ptr<EqShapeGraphDynamic>> m_Bands;
};
