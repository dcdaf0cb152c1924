// The product through the VST 3 adapter as a host and a singer meet it: damaged input, start
// values, switching, block sizes and states that cannot be read.
#include "ProductHost.h"

#include "core/YMemoryStream.h"
#include "core/YZLibStream.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace product_test;

namespace
{
constexpr double kRate = 48000.0;

double Peak(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    double peak = 0.0;
    for (size_t i = from; i < std::min(to, x.size()); ++i) peak = std::max(peak, double(std::fabs(x[i])));
    return peak;
}

double Rms(const std::vector<float>& x, size_t from, size_t length)
{
    double sum = 0.0;
    for (size_t i = from; i < from + length && i < x.size(); ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(length));
}

bool AllFinite(const std::vector<float>& x)
{
    return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

enum class Mode
{
    kCorrectorOn,
    kCorrectorOff,
    kBypass
};

const char* Name(Mode m) { return m == Mode::kCorrectorOn ? "corrector on" : m == Mode::kCorrectorOff ? "corrector off" : "bypass"; }

void Prepare(ProductHost& host, Mode mode)
{
    if (mode == Mode::kCorrectorOff) host.Set(3, 0.0);  // "Tune in ON"
    if (mode == Mode::kBypass) host.Set(ProductHost::kBypass, 1.0);
}
}  // namespace

// One bad sample or a stretch of them in a sung tone: the output stays finite and near the clean
// render's level, and the clean level is back within 50 ms after the damage has passed.
TEST(ProductHostInput, NonFiniteAndAbsurdSamplesCountAsSilence)
{
    const std::vector<float> clean = SungTone(kRate, 1.6);
    const size_t at = size_t(0.8 * kRate), tenth = size_t(0.1 * kRate);
    struct Damage
    {
        const char* name;
        size_t length;
        float value;  // alternating sign for finite values
    } damages[] = {
        {"one NaN", 1, NAN},
        {"one +Inf", 1, INFINITY},
        {"0.1 s of NaN", tenth, NAN},
        {"0.1 s of +-1e30", tenth, 1e30f},
    };
    for (Mode mode : {Mode::kCorrectorOn, Mode::kCorrectorOff, Mode::kBypass})
    {
        ProductHost reference;
        Prepare(reference, mode);
        const std::vector<float> expected = reference.Render(clean, clean)[0];
        const double cleanPeak = Peak(expected, size_t(0.2 * kRate));
        ASSERT_GT(cleanPeak, 0.05) << Name(mode);
        for (const Damage& d : damages)
        {
            std::vector<float> input = clean;
            for (size_t i = 0; i < d.length; ++i) input[at + i] = std::isfinite(d.value) && (i & 1) ? -d.value : d.value;
            ProductHost host;
            Prepare(host, mode);
            const std::vector<std::vector<float>> out = host.Render(input, input);
            const std::string what = std::string(Name(mode)) + ", " + d.name;
            for (const std::vector<float>& channel : out)
            {
                ASSERT_TRUE(AllFinite(channel)) << what;
                EXPECT_LE(Peak(channel), 2.0 * cleanPeak) << what;
            }
            // From 50 ms after the damaged stretch has come out, every 10 ms keeps the clean level.
            const size_t back = at + d.length + size_t(host.Latency()) + size_t(0.05 * kRate);
            const size_t window = size_t(0.01 * kRate);
            for (size_t from = back; from + window <= clean.size(); from += window)
            {
                const double ratio = Rms(out[0], from, window) / Rms(expected, from, window);
                EXPECT_GT(ratio, 0.7) << what << " at " << from;
                EXPECT_LT(ratio, 1.4) << what << " at " << from;
            }
        }
    }
}

