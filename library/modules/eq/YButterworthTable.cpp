#include "modules/eq/YButterworthTable.h"

#include <cmath>
#include <numbers>

namespace
{
struct ButterworthRows
{
    ButterworthRows()
    {
        for (int32_t r = 0; r < YButterworthTable::kRows; ++r)
        {
            const int32_t k = r + 1;
            for (int32_t s = 0; s < k; ++s)
            {
                const int32_t j = k - s;
                q[r][s] = 1.0 / (2.0 * std::cos((2.0 * j - 1.0) * std::numbers::pi / (4.0 * k)));
            }
        }
    }
    double q[YButterworthTable::kRows][YButterworthTable::kRows] = {};
};

// Built on first use (no allocation; later reads only test the guard).
const ButterworthRows& ButterworthQRows()
{
    static const ButterworthRows rows;
    return rows;
}
}  // namespace

double YButterworthTable::Q(int32_t row, int32_t section) { return ButterworthQRows().q[row][section]; }

const double* YButterworthTable::Row(int32_t row) { return ButterworthQRows().q[row]; }
