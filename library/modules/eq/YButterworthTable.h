// The qualities of the second-order sections of even-order Butterworth filters, the table the
// band-pass cascades and the band filter designer read: row r (0..9) is the order 2 (r + 1) with
// r + 1 sections, sharpest section first.
#pragma once

#include <cstdint>

namespace YButterworthTable
{
constexpr int32_t kRows = 10;

// The section count of row r.
constexpr int32_t SectionCount(int32_t row) { return row + 1; }
// Quality of section k (0 = the sharpest) of row r: 1 / (2 cos((2j - 1) pi / (4 (r + 1)))) for
// j = r + 1 - k. Both indices must lie in range (the caller clamps).
double Q(int32_t row, int32_t section);
// The row's qualities (SectionCount(row) of them).
const double* Row(int32_t row);
}  // namespace YButterworthTable
