// The test bundle's editor as a host sees it: its size and the colour blocks it paints, each
// block a control that carries one of the test instance's parameters. The bundle paints them; the
// probes look for them in the host's window and ask which parameter lies under each.
#pragma once

#include <cstdint>

namespace probe
{
struct EditorBlock
{
    int32_t left, top, width, height;
    uint32_t rgb;           // 0xRRGGBB
    const char* parameter;  // the parameter the block's control carries
};

inline constexpr int32_t kEditorWidth = 240;
inline constexpr int32_t kEditorHeight = 120;
inline constexpr uint32_t kEditorBackground = 0x102030u;
inline constexpr EditorBlock kEditorBlocks[] = {
    {20, 20, 80, 40, 0x2080C0u, "Gain"},
    {120, 20, 60, 80, 0xE0A010u, "Mode"},
};
// A point of the editor inside no block.
inline constexpr int32_t kEditorGapX = 10, kEditorGapY = 100;
}  // namespace probe
