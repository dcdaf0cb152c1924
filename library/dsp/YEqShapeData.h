// One band of an equaliser model: its place on the graph (log frequency and gain), filter type,
// width, order, harmonic series, channel routing and mute flag, the values the section designer
// reads (the "applied" copies, which processing glides towards), and the band's own designed
// section. The band list owns its bands and keeps them inside the graph's limits.
//
// Thread: bands are edited and stored on the thread that configures their equaliser model.
#pragma once

#include "simd/YBiquadDesign.h"

#include <cstdint>
#include <memory>
#include <vector>

class YEqGraphModel;
struct YStoreContext;
template <int N>
class YStringT;
using YString = YStringT<60>;

namespace YEqBandTypes
{
constexpr int32_t kCount = 10;  // the types a band may take (filter types 0..9)
// The stored name of a band type (0..11; 10 and 11 are the all-pass kinds bands never use).
const char* NameOf(int32_t type);
// The type named by text (case ignored), or -1.
int32_t Find(const YString& text);
// The names 0..9 in menu order, for the band type parameter.
const char* const* MenuItems();
}  // namespace YEqBandTypes

// Width as a position p in 0..1 and the quality factor Q = 20 - 19.95 p^(1/4) (0.05..20).
namespace YEqWidth
{
constexpr double kDefaultPosition = 0.8746168546108438;  // Q = 1/sqrt 2
double QOf(double position);
// ((Q - 20) / 19.95)^4 limited to 0..1.
double PositionOf(double q);
}  // namespace YEqWidth

class YEqShapeData
{
public:
    static constexpr int32_t kHarmonics = 16;

    YEqShapeData();
    virtual ~YEqShapeData() = default;
    YEqShapeData(const YEqShapeData&) = delete;
    YEqShapeData& operator=(const YEqShapeData&) = delete;

    // The point keys "X", "Y", "Enabled", then the band keys and the "Harmonics" child; after a
    // load the applied copies follow the loaded values. Throws the data tree's required-attribute
    // error for a harmonic item sub-item without "value".
    void Store(const YStoreContext& context);
    // Applied frequency, gain and width = the band's own; applied dynamic gain = DynamicGain.
    void SnapApplied();
    // The band's fields to the defaults of a new band (position and enable untouched).
    void ResetShape();

    bool Selected = false;
    double X = 0.0;  // log10 of hertz
    double Y = 0.0;  // decibels
    uint8_t Enabled = 1;
    double QPosition = YEqWidth::kDefaultPosition;
    int32_t Type = 0;
    int32_t Order = 0;
    uint8_t SectionFlags[2] = {0, 0};  // copied into every section made from the band
    uint8_t Left = 1;
    uint8_t Right = 1;
    uint8_t Mute = 0;
    int32_t Image = -1;  // the model's band image of this position
    YEqGraphModel* Model = nullptr;
    double AppliedX = 0.0;
    double AppliedY = 0.0;
    double AppliedQPosition = YEqWidth::kDefaultPosition;
    double AppliedDynamicGain = 0.0;
    double HarmonicsDepth = 0.0;
    int32_t HarmonicsMaxCount = 16;
    double HarmonicsSemitones = 12.0;
    bool HarmonicsItems[kHarmonics];
    uint8_t HarmonicsLinear = 0;
    double DynamicGain = 0.0;  // the first value of the band's dynamics section (dynamic equaliser)
    // The band's own section, designed from the applied values by the model's filter update.
    YBiquadDesign Section;
};

// The bands of a model in order, owned, with the limits a load keeps them in.
class YEqBandList
{
public:
    YEqBandList() = default;
    YEqBandList(const YEqBandList&) = delete;
    YEqBandList& operator=(const YEqBandList&) = delete;

    // Stores one "point" sub-item per band, or loads the "point" sub-items into the bands that
    // exist, in order (never adding or removing bands, so parameters bound to a band stay valid);
    // bands without a sub-item are disabled; then every band is clamped into the limits.
    void Store(const YStoreContext& context);
    // The sub-item walk of Store; returns the number of bands written or read.
    int32_t StoreItems(const YStoreContext& context, const char* key);

    int32_t GetCount() const { return int32_t(m_Items.size()); }
    YEqShapeData& operator[](int32_t i) { return *m_Items[size_t(i)]; }
    const YEqShapeData& operator[](int32_t i) const { return *m_Items[size_t(i)]; }
    void Append(std::unique_ptr<YEqShapeData> band) { m_Items.push_back(std::move(band)); }
    // Deletes the bands from n on.
    void Shrink(int32_t n);

    double MinX = 1.3010299956639813;
    double MaxX = 4.301029995663981;
    double MinY = -24.0;
    double MaxY = 24.0;

private:
    std::vector<std::unique_ptr<YEqShapeData>> m_Items;
};
