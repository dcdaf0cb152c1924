// Every module type built above the engine, loaded from hostile stored settings (values far out
// of range, not numbers, foreign menu texts, the newer and the older key forms): each parameter
// ends inside its range, what was in range is kept, and blocks come out finite.
#include "ModuleTestSupport.h"
#include "support/TreeText.h"

#include "engine/YModuleRegistry.h"
#include "io/YDataTreeNode.h"
#include "modules/YBuiltModules.h"
#include "parameters/YParameterDouble.h"

#include "dsp/generator/YGeneratorShapeParameters.h"

#include <gtest/gtest.h>

#include <set>

namespace ModuleHostileStateTest
{
using namespace module_test;

// Every continuous parameter of the module as an attribute of the older key form, with the value
// the generator gives for its index.
template <class Value>
std::string Tree(YAudioPlugin& m, Value value)
{
    std::string xml = "<PluginSettings";
    for (int32_t i = 0; i < m.GetParameterCount(); ++i)
    {
        const std::string id = Utf8(YString(m.GetParameter(i)->GetId()));
        // Ids that are no XML attribute name (the LFO shape group's "Custom morph") stay out.
        if (id.empty() || id == "~" || id.find_first_of(" /\"<>&'") != std::string::npos) continue;
        xml += " parameter" + id + "=\"" + value(i) + "\"";
    }
    return xml + " mode=\"Nonsense\" Mode=\"-7\" ShapeMode=\"99\"/>";
}

TEST(ModuleHostileState, EveryBuiltTypeClampsAndKeeps)
{
    YRegisterBuiltModules();
    const int32_t types = YModuleRegistry::GetBuiltModuleCount();
    ASSERT_GE(types, 7);
    for (int32_t t = 0; t < types; ++t)
    {
        const char* shortId = nullptr;
        YModuleTypeFactory factory = nullptr;
        ASSERT_TRUE(YModuleRegistry::GetBuiltModule(t, shortId, factory));
        SCOPED_TRACE(shortId);
        for (const char* hostile : {"1e300", "-1e300", "nan", "inf", "text"})
        {
            Rig<YAudioPlugin> rig(factory(Descriptor()), 2, 48000.0, 2);
            YAudioPlugin& m = rig.module;
            YDataTreeNode node;
            LoadXML(node, Tree(m, [&](int32_t) { return std::string(hostile); }));
            m.StoreNested(YStoreContext{0, &node});
            for (int32_t i = 0; i < m.GetParameterCount(); ++i)
            {
                auto* p = dynamic_cast<YParameterDouble*>(m.GetParameter(i));
                if (!p) continue;
                const double v = p->Value().Get();
                ASSERT_TRUE(std::isfinite(v)) << Utf8(YString(p->GetId())) << " after " << hostile;
                EXPECT_GE(v, p->Value().GetMin() - 1e-12) << Utf8(YString(p->GetId())) << " after " << hostile;
                EXPECT_LE(v, p->Value().GetMax() + 1e-12) << Utf8(YString(p->GetId())) << " after " << hostile;
            }
            const Signals out = rig.Run({Sine(2048, 440.0, 0.5), Sine(2048, 550.0, 0.5)},
                                        {Sine(2048, 660.0, 0.5), Sine(2048, 770.0, 0.5)});
            for (const Signal& s : out)
                for (float v : s) ASSERT_TRUE(std::isfinite(v)) << "after " << hostile;
        }
        // In-range values are kept: the midpoint of every continuous parameter's range.
        Rig<YAudioPlugin> rig(factory(Descriptor()), 2, 48000.0, 2);
        YAudioPlugin& m = rig.module;
        std::vector<double> mid(size_t(m.GetParameterCount()), 0.0);
        for (int32_t i = 0; i < m.GetParameterCount(); ++i)
            if (auto* p = dynamic_cast<YParameterDouble*>(m.GetParameter(i)))
                mid[size_t(i)] = 0.5 * (p->Value().GetMin() + p->Value().GetMax());
        YDataTreeNode node;
        LoadXML(node, Tree(m, [&](int32_t i) {
                    char text[64];
                    std::snprintf(text, sizeof(text), "%.17g", mid[size_t(i)]);
                    return std::string(text);
                }));
        m.StoreNested(YStoreContext{0, &node});
        for (int32_t i = 0; i < m.GetParameterCount(); ++i)
            if (auto* p = dynamic_cast<YParameterDouble*>(m.GetParameter(i)))
            {
                // An LFO shape group's parameters are stored with their generator, not as parameters.
                if (dynamic_cast<YGeneratorParameter*>(p)) continue;
                const double stored = p->FromStorageValue(mid[size_t(i)]);
                if (stored >= p->Value().GetMin() && stored <= p->Value().GetMax())
                    EXPECT_NEAR(p->Value().Get(), stored, 1e-9 * (1.0 + std::fabs(stored))) << Utf8(YString(p->GetId()));
            }
    }
}
}  // namespace ModuleHostileStateTest
