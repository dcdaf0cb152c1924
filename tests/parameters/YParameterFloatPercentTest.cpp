// The single-precision percent parameter over an owner's floats.
#include "parameters/YParameterFloatPercent.h"

#include "core/YVariant.h"
#include "io/YDataTreeNode.h"

#include <gtest/gtest.h>

namespace parameter_float_percent_test
{
namespace
{
YString S(const char* s) { return YString::FromCString(s); }
}  // namespace

TEST(YParameterFloatPercent, FloatsInTheOwnersSettings)
{
    float level = 0.0f, target = 0.0f;
    YParameterFloatPercent p(&level, &target);
    p.Register(nullptr, S("Harmonic1"), S("Harmonic 1"), S(""));
    EXPECT_TRUE(p.SetNormalized(0.3));
    EXPECT_EQ(level, 0.3f);
    EXPECT_EQ(p.GetValueText().CompareNoCase(S("30.0%")), 0);
    p.SetTargetNormalized(0.6);
    EXPECT_EQ(target, 0.6f);
    EXPECT_NEAR(p.TextToNormalized(S("45")), 0.45, 1e-12);

    // Stored as a double when away from the default; a reset value always counts as default.
    YDataTreeNode node;
    p.Store({YStoreContext::kStore, &node}, false);
    EXPECT_FLOAT_EQ(float(node.GetAttribute(YHashedKey::FromText(S("#Harmonic1"))).AsDouble()), 0.3f);
    p.Value().ResetToDefault();
    EXPECT_TRUE(p.Value().IsDefault());
    YDataTreeNode empty;
    p.Store({YStoreContext::kStore, &empty}, false);
    EXPECT_EQ(empty.m_Attributes.m_Count, 0);

    // Loading clamps the stored number into the float range and sets value and target.
    YVariant v;
    v.SetDouble(7.0);
    node.SetAttribute(YHashedKey::FromText(S("#Harmonic1")), v);
    p.Store({YStoreContext::kCurrentKeys, &node}, false);
    EXPECT_EQ(level, 1.0f);
    EXPECT_EQ(target, 1.0f);
}

TEST(YParameterFloatPercent, ValueFloatEdges)
{
    YValueFloat zero(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(zero.m_Fine, 1.0f);
    EXPECT_EQ(zero.GetNormalized(), 0.0);

    YValueFloat stepped;
    stepped.m_Format = S("{0.2} x");
    stepped.Set(0.5f);
    EXPECT_FALSE(stepped.ParseText(S("abc")));
    EXPECT_EQ(stepped.Get(), 0.5f);
    stepped.Set(0.0f);
    stepped.Step(1, 3);
    EXPECT_FLOAT_EQ(stepped.Get(), 0.002f);
}
}  // namespace parameter_float_percent_test
