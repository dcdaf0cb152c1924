#include "dsp/YQuadratureNetwork.h"

#include "core/YException.h"
#include "core/YString.h"

namespace
{
struct Section
{
    double frequency;
    double q;
};

constexpr Section kTable[YQuadratureNetwork::kRows][8] = {
    {{11629.519168, 0.089854}, {14284.124297, 0.186869}, {13678.52373, 0.282245}, {16529.744963, 0.106929},
     {10391.091572, 0.365443}, {15265.468762, 0.432385}, {72.411621, 0.289566}, {222.787805, 0.342432}},
    {{3653.41648, 0.581283}, {5442.672761, 0.558864}, {14245.116716, 0.410442}, {18588.652068, 0.356319},
     {90.659485, 0.26767}, {313.151032, 0.308785}, {3269.131597, 0.781633}, {3217.662235, 0.936966}},
    {{3586.494248, 0.576997}, {5114.922844, 0.549216}, {13956.144219, 0.407778}, {18717.670741, 0.344937},
     {88.003961, 0.278659}, {296.397423, 0.332946}, {3450.337761, 0.764502}, {3492.548474, 0.966604}},
    {{3841.563842, 0.573919}, {4423.872157, 0.555974}, {13864.172427, 0.427956}, {18558.467804, 0.348683},
     {202.512405, 0.237361}, {592.129864, 0.440726}, {3045.122682, 0.791918}, {3797.800371, 0.986079}},
};
}  // namespace

void YQuadratureNetwork::Design(YFilterCascade8& cascade, int32_t row)
{
    if (row < 0 || row >= kRows)
        throw YException(YString("Invalid quadrature network row."), YException::kInvalidArgument);
    for (int32_t k = 0; k < 8; ++k)
        cascade.sections[k].SetFilter(YBiquadDesign::kAllPass, 0.0, kTable[row][k].frequency, 44100.0,
                                      kTable[row][k].q);
}
