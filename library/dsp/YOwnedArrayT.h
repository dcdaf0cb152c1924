// An array of owned objects (the per-channel crossover states, the band filters of a FIR
// crossover, the per-channel convolution lists). Each object lives in its own heap block, so a
// pointer to it stays valid while the array grows; objects free their buffers in their
// destructors. Resizing belongs to set-up.
#pragma once

#include "dsp/YDspStorage.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

template <class T>
class YOwnedArrayT
{
public:
    YOwnedArrayT() = default;
    YOwnedArrayT(const YOwnedArrayT&) = delete;
    YOwnedArrayT& operator=(const YOwnedArrayT&) = delete;

    // Appends new default objects up to n, or deletes the objects from n on.
    void Resize(int32_t n)
    {
        if (n < 0)
            n = 0;
        if (n > GetCount())
        {
            items.reserve(size_t(n));
            while (GetCount() < n)
                items.push_back(std::make_unique<T>());
        }
        else if (n < GetCount())
            Truncate(n);
    }

    // Takes the objects from max(n, 0) on off the array and hands them to the caller (dropping
    // the result deletes them); the storage shrinks to the capacity rule of the new count.
    std::vector<std::unique_ptr<T>> Truncate(int32_t n)
    {
        const size_t from = size_t(n > 0 ? n : 0);
        std::vector<std::unique_ptr<T>> removed;
        for (size_t i = from; i < items.size(); ++i)
            removed.push_back(std::move(items[i]));
        if (from < items.size())
            items.resize(from);
        const size_t room = size_t(DspCapacityFor(int32_t(from), 2));
        if (items.capacity() > room)
        {
            std::vector<std::unique_ptr<T>> kept;
            kept.reserve(room);
            for (auto& item : items)
                kept.push_back(std::move(item));
            items.swap(kept);
        }
        return removed;
    }

    // Deletes every object and releases the storage.
    void Clear()
    {
        items.clear();
        items.shrink_to_fit();
    }

    int32_t GetCount() const { return int32_t(items.size()); }
    T& operator[](int32_t i) { return *items[size_t(i)]; }
    const T& operator[](int32_t i) const { return *items[size_t(i)]; }

private:
    std::vector<std::unique_ptr<T>> items;
};
