#include "dsp/YSignalWindow.h"

#include "TestText.h"
#include "core/YException.h"
#include "platform/ipp/Ipp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace signal_window_test
{
namespace
{
constexpr double kPi = std::numbers::pi;

std::vector<float> Weights(const YSignalWindow& w)
{
    return std::vector<float>(w.GetTable(), w.GetTable() + w.GetCount());
}

// The platform library's own window applied to a table of ones.
std::vector<float> LibraryWindow(IppStatus (*apply)(Ipp32f*, int), int n)
{
    std::vector<float> ones(size_t(n), 1.0f);
    apply(ones.data(), n);
    return ones;
}
}  // namespace

TEST(YSignalWindow, EveryTypeGivesItsWeightsForEvenAndOddSizes)
{
    struct Case
    {
        int32_t type;
        std::function<double(int i, int n)> weight;  // written independently of the code
    } cases[] = {
        {YSignalWindow::kRectangular, [](int, int) { return 1.0; }},
        {YSignalWindow::kHamming, [](int i, int n) { return 0.53836 - 0.46164 * std::cos(2 * kPi * i / (n - 1)); }},
        {YSignalWindow::kHann, [](int i, int n) { return std::pow(std::sin(kPi * i / (n - 1)), 2); }},
        {YSignalWindow::kBlackman,
         [](int i, int n) {
             double c = std::cos(2 * kPi * i / (n - 1));
             return 0.42 - 0.5 * c + 0.08 * (2 * c * c - 1);
         }},
        {YSignalWindow::kSine, [](int i, int n) { return std::sin(kPi * i / (n - 1)); }},
        {YSignalWindow::kSinc,
         [](int i, int n) {
             double x = (2.0 * i - (n - 1)) / (n - 1);
             return x == 0 ? 1.0 : std::sin(x) / x;
         }},
        {YSignalWindow::kBartlett, [](int i, int n) { return 1.0 - std::fabs(2.0 * i / (n - 1) - 1.0); }},
        {YSignalWindow::kGaussian,
         [](int i, int n) {
             double u = 2.5 * (2.0 * i - (n - 1)) / (n - 1);
             return std::exp(-u * u / 2);
         }},
    };
    for (int n : {16, 15, 1024})
    {
        for (const Case& c : cases)
        {
            YSignalWindow w;
            w.Create(n, c.type, false);
            ASSERT_EQ(w.GetCount(), n);
            EXPECT_EQ(w.type, c.type);
            EXPECT_EQ(w.size, n);
            double sum = 0, squares = 0;
            for (int i = 0; i < n; ++i)
            {
                EXPECT_NEAR(w.GetTable()[i], c.weight(i, n), 2e-7) << "type " << c.type << " n " << n << " i " << i;
                sum += w.GetTable()[i];
                squares += double(w.GetTable()[i]) * w.GetTable()[i];
            }
            EXPECT_NEAR(w.sum, sum, 1e-6 * n) << "type " << c.type;
            EXPECT_NEAR(w.sumOfSquares, squares, 1e-6 * n) << "type " << c.type;
        }
    }
}

TEST(YSignalWindow, HannBlackmanAndBartlettAreThePlatformWindows)
{
    for (int n : {16, 33})
    {
        struct
        {
            int32_t type;
            IppStatus (*apply)(Ipp32f*, int);
        } cases[] = {{YSignalWindow::kHann, ippsWinHann_32f_I},
                     {YSignalWindow::kBlackman, ippsWinBlackmanStd_32f_I},
                     {YSignalWindow::kBartlett, ippsWinBartlett_32f_I}};
        for (const auto& c : cases)
        {
            YSignalWindow w;
            w.Create(n, c.type, false);
            std::vector<float> want = LibraryWindow(c.apply, n);
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(w.GetTable()[i], want[i], 1e-7) << "type " << c.type << " i " << i;
        }
    }
}

TEST(YSignalWindow, KaiserUsesItsAttenuationCentreAndDivisor)
{
    YSignalWindow w;
    w.Create(64, YSignalWindow::kKaiser, false);
    const double beta = 0.1102 * 170.0 - 0.95874;
    EXPECT_NEAR(beta, 17.77526, 1e-12);
    const double i0 = std::cyl_bessel_i(0.0, beta);
    for (int i = 0; i < 64; ++i)
    {
        double r = 1.0 - 4.0 * (i - 32) * (i - 32) / (64.0 * 64.0);
        EXPECT_NEAR(w.GetTable()[i], std::cyl_bessel_i(0.0, beta * std::sqrt(r)) / i0, 1e-6) << i;
    }
    EXPECT_EQ(w.GetTable()[32], 1.0f);                          // the centre is N/2
    EXPECT_NEAR(w.GetTable()[0], 1.0 / i0, 1e-12);              // r = 0 at i = 0 with divisor N
    EXPECT_EQ(w.GetTable()[1], w.GetTable()[63]);                    // i and N - i pair up; i = 0 has no partner

    // An odd length is symmetric about its middle weight.
    YSignalWindow odd;
    odd.Create(31, YSignalWindow::kKaiser, false);
    EXPECT_EQ(odd.GetTable()[15], 1.0f);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(odd.GetTable()[i], odd.GetTable()[30 - i]) << i;

    // Below 20 dB beta is 0: every weight is 1.
    YSignalWindow flat;
    flat.kaiserAttenuation = 19.9;
    flat.Create(8, YSignalWindow::kKaiser, false);
    EXPECT_EQ(Weights(flat), std::vector<float>(8, 1.0f));
}

TEST(YSignalWindow, BesselI0MatchesTheLibraryFunction)
{
    for (double x : {0.0, 1e-3, 0.5, 1.0, 3.7, 8.0, 12.5, 17.77526, 20.0})
        EXPECT_NEAR(BesselI0(x) / std::cyl_bessel_i(0.0, x), 1.0, 1e-7) << x;
    EXPECT_EQ(BesselI0(0.0), 1.0);
}

TEST(YSignalWindow, ComplementMakesHannHalvesSumToOne)
{
    YSignalWindow w;
    w.Create(16, YSignalWindow::kHann, true);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(w.GetTable()[i] + w.GetTable()[i + 8], 1.0f, 1e-7) << i;
    EXPECT_NEAR(w.sum, 8.0f, 1e-6);  // the halves overlap-add to a flat line

    // With an odd N the weights from N/2 on are left as generated, the middle one included.
    YSignalWindow odd;
    odd.Create(15, YSignalWindow::kHann, true);
    YSignalWindow plain;
    plain.Create(15, YSignalWindow::kHann, false);
    for (int i = 7; i < 15; ++i)
        EXPECT_EQ(odd.GetTable()[i], plain.GetTable()[i]) << i;
    EXPECT_EQ(odd.GetTable()[7], 1.0f);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(odd.GetTable()[i], 1.0f - plain.GetTable()[i + 7], 1e-7) << i;
}

TEST(YSignalWindow, SumsOfRectangularAndHannTables)
{
    YSignalWindow w;
    w.Create(1000, YSignalWindow::kRectangular, false);
    EXPECT_EQ(w.sum, 1000.0f);
    EXPECT_EQ(w.sumOfSquares, 1000.0f);
    w.Create(1025, YSignalWindow::kHann, false);
    EXPECT_NEAR(w.sum, 512.0f, 1e-3);           // (N - 1) / 2
    EXPECT_NEAR(w.sumOfSquares, 384.0f, 1e-3);  // 3 (N - 1) / 8
}

TEST(YSignalWindow, SetRegeneratesOnlyWhenTypeOrSizeChanges)
{
    YSignalWindow w;
    EXPECT_EQ(w.type, YSignalWindow::kHann);
    EXPECT_EQ(w.size, 0);
    EXPECT_EQ(w.kaiserAttenuation, 170.0);

    w.Set(32, YSignalWindow::kHann, false);
    ASSERT_EQ(w.GetCount(), 32);
    w.GetTable()[0] = 42.0f;  // a marker that only regeneration removes
    w.Set(32, YSignalWindow::kHann, true);  // the complement flag is not compared
    EXPECT_EQ(w.GetTable()[0], 42.0f);
    w.Set(32, YSignalWindow::kHamming, false);
    EXPECT_NEAR(w.GetTable()[0], 0.53836f - 0.46164f, 1e-7);
    w.GetTable()[0] = 42.0f;
    w.Set(16, YSignalWindow::kHamming, false);
    EXPECT_EQ(w.GetCount(), 16);
    EXPECT_NE(w.GetTable()[0], 42.0f);
}

TEST(YSignalWindow, UnknownTypesThrowAfterStoringTheRequest)
{
    for (int32_t type : {9, 100, -1})
    {
        YSignalWindow w;
        try
        {
            w.Create(8, type, false);
            ADD_FAILURE() << "type " << type << " did not throw";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(Utf8(e.GetMessage()), "Unknown signal window type.");
        }
        EXPECT_EQ(w.type, type);
        EXPECT_EQ(w.size, 8);
        EXPECT_EQ(w.GetCount(), 8);
        EXPECT_EQ(w.sum, 0.0f);
        EXPECT_THROW(w.Set(8, type, false), YException);  // the same request throws again
    }
}

TEST(YSignalWindow, TableFollowsTheCapacityRuleAndAlignment)
{
    YSignalWindow w;
    struct
    {
        int32_t n, capacity;
    } steps[] = {{5, 8}, {1024, 1024}, {1000, 1024}, {5, 8}, {2, 2}, {1, 1}, {0, 0}, {3, 4}};
    for (const auto& s : steps)
    {
        w.Create(s.n, YSignalWindow::kRectangular, false);
        EXPECT_EQ(w.GetCount(), s.n);
        EXPECT_EQ(w.GetCapacity(), s.capacity) << s.n;
        if (s.n > 0)
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(w.GetTable()) % 32, 0u);
            EXPECT_EQ(w.sum, float(s.n));
        }
    }
    w.Create(0, YSignalWindow::kHann, false);
    EXPECT_EQ(w.GetTable(), nullptr);
    EXPECT_EQ(w.sum, 0.0f);

    // A single weight is 1 whatever the type.
    for (int32_t type = 0; type <= 8; ++type)
    {
        w.Create(1, type, false);
        EXPECT_EQ(w.GetTable()[0], 1.0f) << type;
    }
}
}  // namespace signal_window_test
