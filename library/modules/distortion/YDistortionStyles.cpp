#include "modules/distortion/YDistortionStyles.h"

#include "simd/YBiquadDesign.h"

#include <algorithm>

namespace
{
constexpr int32_t kStylePeak = YBiquadDesign::kPeak;
constexpr int32_t kStyleLowShelf = YBiquadDesign::kLowShelf;
constexpr int32_t kStyleHighShelf = YBiquadDesign::kHighShelf;
constexpr int32_t kStyleLowPass = YBiquadDesign::kLowPass;

const YDistortionStyle kDistortionStyles[kDistortionStyleCount] = {
    {"Default", 0, 0.0, {}},
    {"Deep 1", 5, 5.0,
     {{kStyleHighShelf, 6417.7, -24, 1.109306}, {kStyleHighShelf, 189.7, -6.820524, 1.109306}, {kStylePeak, 19402.0, -24, 6.868528},
      {kStylePeak, 4224.1, 11.142857, 2.760307}, {kStylePeak, 1059.6, -9.795162, 2.760307}}},
    {"Deep 2", 6, 2.0,
     {{kStyleLowShelf, 280.5, -24, 0.179159}, {kStyleLowShelf, 34.0, -24, 1.109306}, {kStylePeak, 118.3, 19.531059, 1.91688},
      {kStylePeak, 11937.4, -19.585537, 2.760307}, {kStylePeak, 426.2, -12.15286, 3.312369}, {kStylePeak, 4056.6, 8.319465, 3.974842}}},
    {"Metal 1", 5, 0.0,
     {{kStyleLowShelf, 73.8, -24, 1.109306}, {kStylePeak, 5241.9, 11.142857, 3.312369}, {kStyleLowPass, 11246.8, -24, 0.704994},
      {kStyleLowShelf, 35.1, -7.198227, 1.109306}, {kStylePeak, 1805.5, -8.626063, 5.723773}}},
    {"Metal 2", 6, -1.67,
     {{kStyleLowShelf, 52.7, -20.811151, 1.109306}, {kStyleHighShelf, 10788.6, -19.453022, 1.109306}, {kStylePeak, 4029.3, 11.142857, 3.393034},
      {kStylePeak, 7344.6, -12.37217, 9.89068}, {kStylePeak, 1515.0, -9.717313, 6.868528}, {kStylePeak, 678.9, 7.38515, 6.868528}}},
    {"Metal 3", 6, 4.0,
     {{kStylePeak, 18259.1, -24, 0.534966}, {kStylePeak, 19013.3, -24, 3.312369}, {kStyleLowShelf, 3014.8, -5.35557, 1.109306},
      {kStyleHighShelf, 19932.6, -24, 1.109306}, {kStyleLowShelf, 24.2, -12.759366, 1.109306}, {kStylePeak, 7550.1, 4.707022, 1.554652}}},
    {"Metal Bright 1", 6, 1.5,
     {{kStyleLowShelf, 69.4, -24, 1.109306}, {kStyleHighShelf, 13569.8, -23.472854, 1.109306}, {kStylePeak, 1620.8, -16.053974, 3.312369},
      {kStylePeak, 4933.1, 6.857143, 4.769811}, {kStylePeak, 434.9, -8.524951, 2.300256}, {kStyleLowShelf, 35.6, -6.726797, 1.109306}}},
    {"Metal Bright 2", 6, -2.0,
     {{kStyleLowShelf, 76.3, -24, 1.109306}, {kStylePeak, 5136.9, 16.203049, 2.760307}, {kStylePeak, 14419.2, 19.337365, 9.89068},
      {kStyleLowShelf, 39.4, -7.677461, 1.109306}, {kStylePeak, 7910.4, -12.105015, 9.89068}, {kStylePeak, 409.3, -4.575653, 1.5974}}},
    {"Rock 1", 6, -1.0,
     {{kStyleLowShelf, 48.6, -18.296695, 1.109306}, {kStylePeak, 4195.7, 12.403198, 4.769811}, {kStylePeak, 12684.6, -11.499479, 6.868528},
      {kStylePeak, 1525.3, -9.407073, 4.769811}, {kStylePeak, 692.8, 8.282744, 9.89068}, {kStylePeak, 7295.3, 6.8341, 6.868528}}},
    {"Rock 2", 6, 1.0,
     {{kStyleLowShelf, 72.3, -24, 1.109306}, {kStylePeak, 19402.0, -24, 0.445805}, {kStyleLowShelf, 35.8, -18.636905, 1.109306},
      {kStylePeak, 1642.8, -14.742268, 4.769811}, {kStylePeak, 4549.5, 9.959796, 5.723773}, {kStylePeak, 7963.9, -8.05652, 6.868528}}},
    {"Pop", 6, -3.0,
     {{kStylePeak, 19932.6, -24, 0.05}, {kStyleLowShelf, 86.7, -24, 1.109306}, {kStyleHighShelf, 6958.8, -24, 1.109306},
      {kStyleHighShelf, 11619.6, -22.374108, 1.109306}, {kStylePeak, 2495.9, 10.376613, 0.445805}, {kStyleLowShelf, 29.9, -21.931327, 0.924421}}},
    {"Country", 6, 3.0,
     {{kStyleLowShelf, 1229.1, -17.342604, 0.05}, {kStyleLowShelf, 40.7, -12.726744, 1.109306}, {kStylePeak, 13208.5, -23.932879, 5.723773},
      {kStylePeak, 163.5, 11.879379, 1.331167}, {kStylePeak, 4801.8, 15.087682, 3.312369}, {kStylePeak, 678.9, 13.102349, 9.89068}}},
    {"Alternative", 5, 1.0,
     {{kStylePeak, 19932.6, -21.68049, 0.05}, {kStyleLowShelf, 81.1, -24, 1.109306}, {kStyleHighShelf, 15321.7, -18.820501, 1.109306},
      {kStylePeak, 2286.3, 5.09516, 0.371504}, {kStyleLowShelf, 48.2, -4.544441, 1.109306}}},
    {"Bass 1", 6, 4.0,
     {{kStylePeak, 10788.6, -24, 0.05}, {kStylePeak, 19932.6, -24, 0.124416}, {kStyleLowShelf, 64.9, -24, 1.109306},
      {kStyleHighShelf, 12514.6, -24, 1.109306}, {kStyleLowShelf, 37.1, -16.919482, 1.109306}, {kStylePeak, 1769.3, 5.707731, 0.257989}}},
    {"Bass 2", 6, 4.0,
     {{kStylePeak, 13847.2, -24, 0.05}, {kStyleLowShelf, 72.3, -24, 1.109306}, {kStyleHighShelf, 6461.1, -24, 1.109306},
      {kStyleLowShelf, 38.1, -20.064015, 1.109306}, {kStyleHighShelf, 12943.9, -24, 1.109306}, {kStylePeak, 2429.4, -14.261518, 3.974842}}},
};

const char* const kDistortionStyleNames[kDistortionStyleCount] = {
    "Default", "Deep 1", "Deep 2", "Metal 1", "Metal 2", "Metal 3", "Metal Bright 1", "Metal Bright 2",
    "Rock 1", "Rock 2", "Pop", "Country", "Alternative", "Bass 1", "Bass 2"};
}  // namespace

const YDistortionStyle& GetDistortionStyle(int32_t index)
{
    return kDistortionStyles[std::clamp(index, int32_t(0), kDistortionStyleCount - 1)];
}

const char* const* GetDistortionStyleNames() { return kDistortionStyleNames; }
