// The labelled frequency ranges an equaliser graph draws as coloured rows over its frequency
// axis, with the set's row and opacity settings, and their stored form.
//
// Thread: edited and stored on the thread that configures the owning equaliser model; Store holds
// the set's lock, so a reader that takes the same lock never sees a half-loaded list.
#pragma once

#include "core/YCriticalSection.h"
#include "core/YString.h"
#include "parameters/YValueDouble.h"

#include <cstdint>
#include <memory>
#include <vector>

struct YStoreContext;

class YGraphArea
{
public:
    static constexpr uint32_t kNewColour = 0x64FF0000u;  // red, alpha 100
    static constexpr double kNewFrequency = 2.6434526764861874;  // 440 Hz as log10

    YGraphArea();
    // "Min" and "Max" sub-items (clamped into the log-frequency range), "Color" as RRGGBBAA,
    // "Enabled", "Row", "Height", "Name".
    void Store(const YStoreContext& context);

    uint8_t Enabled = 1;
    YString Name{"Undefined"};
    YValueDouble Lower;
    YValueDouble Upper;
    uint32_t Colour = kNewColour;  // 0xAARRGGBB
    int32_t Row = 0;
    int32_t Height = 1;
};

class YGraphAreas
{
public:
    YGraphAreas() = default;
    YGraphAreas(const YGraphAreas&) = delete;
    YGraphAreas& operator=(const YGraphAreas&) = delete;

    // The areas under "Item" sub-items (a load replaces the list), then the set's settings.
    void Store(const YStoreContext& context);
    void StoreItems(const YStoreContext& context, const char* key, bool clear);

    int32_t GetCount() const { return int32_t(m_Areas.size()); }
    YGraphArea& operator[](int32_t i) { return *m_Areas[size_t(i)]; }
    void Append(std::unique_ptr<YGraphArea> area) { m_Areas.push_back(std::move(area)); }
    YCriticalSection& GetLock() { return m_Lock; }

    int32_t RowHeight = 20;
    bool FromTop = false;
    bool InvertRows = false;
    bool MaximizeRows = true;
    double Alpha = 0.5;
    double BorderAlpha = 1.0;

private:
    std::vector<std::unique_ptr<YGraphArea>> m_Areas;
    YCriticalSection m_Lock;
};
