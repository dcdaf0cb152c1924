// The tables through which the software drawer reaches its per-mode kernels: one entry per blend
// mode, index 0 and everything outside 1..26 without a kernel. Internal to the graphics area.
#pragma once

#include "graphics/YGraphicsTypes.h"

#include <array>
#include <cstddef>
#include <utility>

namespace YKernelTableDetail
{
template <class Kernel, class Make, size_t... I>
constexpr auto MakeTable(Make make, std::index_sequence<I...>)
{
    return std::array<Kernel, kBlendModeCount>{{nullptr, make.template operator()<int(I) + 1>()...}};
}
}  // namespace YKernelTableDetail

// make.template operator()<Mode>() gives the kernel of one mode.
template <class Kernel, class Make>
constexpr auto YMakeKernelTable(Make make)
{
    return YKernelTableDetail::MakeTable<Kernel>(make, std::make_index_sequence<kBlendModeCount - 1>());
}

template <class Kernel, size_t N>
Kernel YLookupKernel(const std::array<Kernel, N>& table, int32_t mode)
{
    return IsDrawingBlendMode(mode) ? table[size_t(mode)] : nullptr;
}
