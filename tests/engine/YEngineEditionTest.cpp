// The engine editions: what the general and the edition-1 constructors set, and the counts that
// nested modular engines get.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace engine_edition_test
{
using namespace engine_test;

TEST(Editions, GeneralAndEditionOneSettings)
{
    YQuintorPlugin general{Descriptor(), 16};
    EXPECT_EQ(Utf8(general.GetIdentityText(1)), "Quintor");
    EXPECT_EQ(Utf8(general.GetEditionText()), "Quintor");
    EXPECT_EQ(Utf8(general.GetSideChainName()), "Sidechain");
    EXPECT_EQ(general.GetBusCount(), 16);
    EXPECT_EQ(general.GetEditionSettings().MultiParameterCount, 32);
    EXPECT_EQ(general.GetEditionSettings().LFOCount, 4);
    EXPECT_EQ(general.GetEditionSettings().MIDILearnCount, 32);
    EXPECT_EQ(general.GetEditionSettings().MultiParameterCountOverride, 0);
    EXPECT_FALSE(general.GetEditionSettings().MultiParametersReplaceHostParameters);
    EXPECT_FALSE(general.GetEditionSettings().OffersSincAndSynchronizePhase);
    EXPECT_TRUE(general.AreMetersEnabled());
    EXPECT_EQ(general.GetInputBusCount(), 2);

    YQuintorPlugin edition{Descriptor()};
    EXPECT_EQ(Utf8(edition.GetIdentityText(1)), "Quintor");
    EXPECT_EQ(Utf8(edition.GetEditionText()), "Quintor1");
    EXPECT_EQ(edition.GetBusCount(), 6);
    EXPECT_EQ(edition.GetEditionSettings().MultiParameterCount, 100);
    EXPECT_EQ(edition.GetEditionSettings().MultiParameterCountOverride, 128);
    EXPECT_EQ(edition.GetEditionSettings().LFOCount, 16);
    EXPECT_EQ(edition.GetEditionSettings().MIDILearnCount, 128);
    EXPECT_EQ(edition.GetEditionSettings().AutomatableMultiParameterLimit, INT32_MAX);
    EXPECT_TRUE(edition.GetEditionSettings().MultiParametersReplaceHostParameters);
    EXPECT_TRUE(edition.GetEditionSettings().OffersSincAndSynchronizePhase);

    // Not hosted, it keeps its own counts; the override becomes the multiparameter count.
    edition.Initialize();
    EXPECT_EQ(edition.GetMultiParameterCount(), 128);
    EXPECT_EQ(edition.GetLFOCount(), 16);
    ASSERT_EQ(edition.GetInputBusNames().size(), 2u);
    EXPECT_EQ(Utf8(edition.GetInputBusNames()[0]), "Input");
    EXPECT_EQ(Utf8(edition.GetInputBusNames()[1]), "Sidechain");
}

TEST(Editions, NestedModularEngines)
{
    YQuintorPlugin product{Descriptor()};
    product.Initialize();
    struct Case
    {
        const char* type;
        int32_t rows;
        int32_t multiParameters, lfos;
    } cases[] = {{"Modular", 6, 0, 0}, {"Modular16", 16, 0, 0}, {"Modular32", 32, 0, 0}, {"ModularEx", 6, 0, 1}};
    int32_t column = 0;
    for (const Case& c : cases)
    {
        const YModuleType* type = product.GetRegistry().FindType(YString::FromCString(c.type));
        ASSERT_NE(type, nullptr);
        auto& slot = product.CreateProcessor({0, column++}, *type);
        auto* nested = dynamic_cast<YQuintorPlugin*>(slot.GetPlugin());
        ASSERT_NE(nested, nullptr) << c.type;
        EXPECT_EQ(nested->GetRowCount(), c.rows) << c.type;
        EXPECT_EQ(nested->GetMultiParameterCount(), c.multiParameters) << c.type;
        EXPECT_EQ(nested->GetLFOCount(), c.lfos) << c.type;
        EXPECT_EQ(nested->GetRegistry().GetTypeCount(), 31) << c.type;
        EXPECT_EQ(Utf8(nested->GetEditionText()), "Quintor") << c.type;
        // Inner instances keep the outer's side-chain bus (option byte 1 bit 4 is set by
        // default), so a nested engine in the product names "Input" and the side-chain.
        ASSERT_EQ(nested->GetInputBusNames().size(), 2u) << c.type;
        EXPECT_EQ(Utf8(nested->GetInputBusNames()[0]), "Input");
        EXPECT_EQ(nested->GetInputBusNames()[1], nested->GetSideChainName()) << c.type;
        EXPECT_EQ(nested->GetOuter(), &product);
    }
}

TEST(Editions, NestedEnginesReadTheRootsFeatureRecord)
{
    YQuintorPlugin product{Descriptor()};
    product.GetOwnFeatures().ModularExMods = 3;
    product.GetOwnFeatures().ModularExMPs = 2;
    product.Initialize();
    auto& slot = product.CreateProcessor({0, 0}, *product.GetRegistry().FindType(YString("ModularEx")));
    auto* nested = static_cast<YQuintorPlugin*>(slot.GetPlugin());
    EXPECT_EQ(&nested->GetFeatures(), &product.GetFeatures());
    EXPECT_EQ(nested->GetLFOCount(), 3);
    EXPECT_EQ(nested->GetMultiParameterCount(), 2);
    // One level deeper still reads the root's record.
    auto& inner = nested->CreateProcessor({0, 0}, *nested->GetRegistry().FindType(YString("ModularEx")));
    EXPECT_EQ(static_cast<YQuintorPlugin*>(inner.GetPlugin())->GetLFOCount(), 3);
}
}  // namespace engine_edition_test
