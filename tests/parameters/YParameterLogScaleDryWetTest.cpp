// The log-scaled frequency parameter and the two-stage dry/wet parameter: mapping, texts,
// typed texts, storage in log10 and the snapping at the range ends.
#include "parameters/YParameterLogScale.h"
#include "parameters/YValueDryWet.h"

#include "ParameterFakes.h"

#include "core/YVariant.h"
#include "io/YDataTreeNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace parameter_log_scale_dry_wet_test
{
namespace
{
YString S(const char* s) { return YString::FromCString(s); }
// The texts here are ASCII.
std::string U(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}
YVariant Double(double v)
{
    YVariant x;
    x.SetDouble(v);
    return x;
}

YStoreContext Context(YDataTreeNode& node, uint8_t flags)
{
    YStoreContext context;
    context.m_Flags = flags;
    context.m_Node = &node;
    return context;
}
}  // namespace

TEST(YParameterLogScale, MapsNormalizedPositionsLogarithmically)
{
    YParameterLogScale rate;
    rate.SetRangeAndDefault(0.01, 100.0, 4.0);
    FakeOwner owner;
    rate.Register(&owner, S("Rate"), S("Rate"), S(""));
    EXPECT_NEAR(rate.Value().NormalizedToValue(0.0), 0.01, 1e-12);
    EXPECT_NEAR(rate.Value().NormalizedToValue(1.0), 100.0, 1e-9);
    EXPECT_NEAR(rate.Value().NormalizedToValue(0.5), 1.0, 1e-12);
    EXPECT_EQ(U(rate.NormalizedToText(0.5)), U(rate.Frequency().NormalizedToText(0.5)));
    EXPECT_NEAR(rate.GetDefaultNormalized(), (std::log(4.0) - std::log(0.01)) / (std::log(100.0) - std::log(0.01)), 1e-12);

    // The target follows the same mapping; a target below min reads as position 0, one above
    // max above 1 (the upper end is not clamped).
    rate.SetTargetNormalized(0.75);
    EXPECT_NEAR(rate.GetTarget(), 10.0, 1e-9);
    rate.SetTarget(0.001);
    EXPECT_EQ(rate.GetTargetNormalized(), 0.0);
    rate.SetTarget(1000.0);
    EXPECT_NEAR(rate.GetTargetNormalized(), 1.25, 1e-12);

    // Typed texts: hertz, and kilohertz in any case.
    EXPECT_NEAR(rate.TextToNormalized(S("1 Hz")), 0.5, 1e-12);
    YParameterLogScale frequency(20.0, 20000.0, 1000.0);
    EXPECT_NEAR(frequency.Value().NormalizedToValue(frequency.TextToNormalized(S("2 KHZ"))), 2000.0, 1e-6);
}

TEST(YParameterLogScale, StoresLog10AndSnapsToTheRangeEnds)
{
    struct Case
    {
        double stored, loaded;
    };
    const double max = 100.0;
    for (const Case c : {Case{2.0, 100.0}, Case{std::log10(max - 0.00005), 100.0},
                         Case{std::log10(max - 0.001), max - 0.001}, Case{-2.0, 0.01}, Case{3.0, 100.0}})
    {
        SCOPED_TRACE(c.stored);
        FakeOwner owner;
        YParameterLogScale rate;
        rate.SetRangeAndDefault(0.01, 100.0, 4.0);
        rate.Register(&owner, S("Rate"), S("Rate"), S(""));
        YDataTreeNode node(S("Settings"));
        node.SetAttribute(YHashedKey::FromText(S("#Rate")), Double(c.stored));
        rate.Store(Context(node, YStoreContext::kCurrentKeys), false);
        EXPECT_NEAR(rate.Value().Get(), c.loaded, 1e-9);
        EXPECT_EQ(rate.GetTarget(), rate.Value().Get());
    }
    // Storing writes log10 of the value; the default is left out.
    FakeOwner owner;
    YParameterLogScale rate(20.0, 20000.0, 20.0);
    rate.Register(&owner, S("MinFrequency"), S("Min frequency"), S(""));
    YDataTreeNode empty(S("Settings"));
    rate.Store(Context(empty, YStoreContext::kStore), false);
    EXPECT_FALSE(empty.HasAttribute(YHashedKey::FromText(S("#MinFrequency"))));
    rate.Value().Set(440.0);
    YDataTreeNode node(S("Settings"));
    rate.Store(Context(node, YStoreContext::kStore), false);
    EXPECT_NEAR(node.GetAttribute(YHashedKey::FromText(S("#MinFrequency"))).AsDouble(), std::log10(440.0), 1e-12);
    EXPECT_NEAR(rate.ToModulationDomain(1000.0), 3.0, 1e-15);
}

TEST(YParameterDryWet, ShowsBothPercentages)
{
    YParameterDryWet mix;
    mix.SetRangeAndDefault(0.0, 2.0, 2.0);
    struct Case
    {
        double value;
        const char* text;
    };
    for (const Case c : {Case{0.0, "0% wet, 100% dry"}, Case{0.5, "50% wet, 100% dry"}, Case{1.0, "100% wet, 100% dry"},
                         Case{1.5, "100% wet, 50% dry"}, Case{2.0, "100% wet, 0% dry"}, Case{0.499, "50% wet, 100% dry"},
                         Case{0.125, "12% wet, 100% dry"}, Case{1.875, "100% wet, 12% dry"}})
    {
        SCOPED_TRACE(c.value);
        mix.Value().Set(c.value);
        EXPECT_EQ(U(mix.GetValueText()), c.text);
        EXPECT_EQ(U(mix.NormalizedToText(c.value / 2.0)), c.text);
    }
    EXPECT_EQ(mix.Value().GetDefault(), 2.0);
    EXPECT_EQ(mix.GetDefaultNormalized(), 1.0);

    // Built over 0..1: the second percentage always reads 100.
    YParameterDryWet narrow;
    EXPECT_EQ(U(narrow.GetValueText()), "0% wet, 100% dry");
    EXPECT_EQ(U(narrow.NormalizedToText(1.0)), "100% wet, 100% dry");

    YValueDryWet prev(YValueBinding{1.5, nullptr, 1}, 0.0, 2.0);
    YValueDryWet::ConstructPrevDry(prev);
    EXPECT_EQ(U(prev.FormatValue()), "100% prev, 50% dry");
    YValueDryWet::ConstructOutPrev(prev);
    EXPECT_EQ(U(prev.FormatValue()), "100% out, 50% prev");
}

TEST(YParameterDryWet, ReadsTypedTextsAsPercent)
{
    YParameterDryWet mix;
    mix.SetRangeAndDefault(0.0, 2.0, 2.0);
    EXPECT_TRUE(mix.Value().ParseText(S("150")));
    EXPECT_DOUBLE_EQ(mix.Value().Get(), 1.5);
    // Only the first number is read: the text of the value 2 reads back as 1.
    EXPECT_TRUE(mix.Value().ParseText(S("100% wet, 0% dry")));
    EXPECT_DOUBLE_EQ(mix.Value().Get(), 1.0);
    EXPECT_NEAR(mix.TextToNormalized(S("50% wet, 100% dry")), 0.25, 1e-12);
    // Clamped into the range.
    mix.Value().ParseText(S("500"));
    EXPECT_DOUBLE_EQ(mix.Value().Get(), 2.0);
}
}  // namespace parameter_log_scale_dry_wet_test
