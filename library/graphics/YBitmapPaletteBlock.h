// The palette storage of YBitmap: 256 entries, the index-plane pointer (the block's own plane, or
// a DIB section's memory for a direct-access palette bitmap) and the block's own plane. Internal
// to the graphics area.
#pragma once

#include "graphics/YBitmap.h"

#include <memory>

struct YBitmap::PaletteBlock
{
    uint32_t palette[kPaletteEntries];
    uint8_t* indices = nullptr;
    std::unique_ptr<uint8_t[]> ownIndices;
};
