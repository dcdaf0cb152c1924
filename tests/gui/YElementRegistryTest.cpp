// The element registry: names in any letter case find one creator, the bucket of every element
// and value-type name matches an independent hash (element_buckets.py), value nodes need a type,
// and the control-type keywords.
#include "gui/controls/YElementRegistry.h"

#include "core/YException.h"
#include "io/YDataTreeNode.h"
#include "parameters/YValue.h"
#include "parameters/YValueDouble.h"

#include "support/TreeText.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace element_registry_test
{
namespace
{
struct BucketCase
{
    const char* name;
    int32_t bucket;
    int32_t buckets;
};

// Output of element_buckets.py.
const BucketCase kBuckets[] = {
{"grid", 17, 32},
{"top", 26, 32},
{"left", 0, 32},
{"right", 25, 32},
{"bottom", 22, 32},
{"corner", 29, 32},
{"vertical", 26, 32},
{"horizontal", 14, 32},
{"overlay", 30, 32},
{"occupyborder", 17, 32},
{"control", 15, 32},
{"panel", 5, 32},
{"display", 7, 32},
{"editor", 10, 32},
{"container", 21, 32},
{"static", 5, 32},
{"label", 29, 32},
{"multilinestatic", 18, 32},
{"button", 29, 32},
{"repeaterbutton", 17, 32},
{"checkbox", 1, 32},
{"comboedit", 4, 32},
{"edit", 6, 32},
{"multilineedit", 10, 32},
{"tabset", 2, 32},
{"listbox", 0, 32},
{"treecontrol", 27, 32},
{"menubar", 17, 32},
{"progressbar", 28, 32},
{"scrollbar", 11, 32},
{"tracker", 2, 32},
{"vtracker", 3, 32},
{"rotator", 7, 32},
{"knob", 18, 32},
{"valuebutton", 8, 32},
{"zoomer", 9, 32},
{"splitter", 12, 32},
{"switcher", 9, 32},
{"selector", 18, 32},
{"directorytree", 11, 32},
{"coloreditor", 12, 32},
{"colorselectbutton", 8, 32},
{"filelistbox", 23, 32},
{"fileselector", 14, 32},
{"grapheditor", 16, 32},
{"signalgeneratoreditor", 21, 32},
{"vector2deditor", 22, 32},
{"int", 2, 8},
{"int32", 5, 8},
{"int64", 5, 8},
{"int16", 3, 8},
{"float", 1, 8},
{"double", 0, 8},
{"stepdouble", 0, 8},
{"percents", 2, 8},
{"signalgeneratorshape", 4, 8},
{"frequency", 0, 8},
{"frequencylog", 0, 8},
{"frequencylinear", 2, 8},
{"volume", 2, 8},
{"panorama", 3, 8},
{"pitch", 4, 8},
{"timems", 5, 8},
{"stdicon", 0, 8},
{"stdbitmap", 4, 8},
{"stdcursor", 2, 8},
{"stdfont", 1, 8},
{"stdcolor", 7, 8},
{"horizontalobjectlayout", 3, 8},
{"verticalobjectlayout", 6, 8},
{"language", 2, 8},
{"country", 0, 8},
{"threadpriority", 6, 8},
{"controltype", 5, 8},
{"captiontype", 2, 8},
{"modalvalue", 1, 8},
{"checkboxstate", 6, 8}
};
}  // namespace

TEST(ElementRegistry, EveryRegisteredNameHashesToTheIndependentBucket)
{
    ASSERT_EQ(std::size(kBuckets), 77u);
    for (const BucketCase& c : kBuckets)
        EXPECT_EQ(YElementRegistry::BucketOf(YString::FromCString(c.name), c.buckets), c.bucket) << c.name;
    // Letter case does not move a name.
    EXPECT_EQ(YElementRegistry::HashName(YString("OccupyBorder")), YElementRegistry::HashName(YString("occupyborder")));
}

TEST(ElementRegistry, NamesFindOneCreatorWhateverTheirCase)
{
    YElementRegistry& registry = EnsureElementRegistry(nullptr);
    YElementCreator* creator = registry.FindElementCreator(YString("grid"));
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(registry.FindElementCreator(YString("Grid")), creator);
    EXPECT_EQ(registry.FindElementCreator(YString("GRID")), creator);
    EXPECT_EQ(registry.FindElementCreator(YString("grid ")), nullptr);
    EXPECT_EQ(registry.FindElementCreator(YString("")), nullptr);
    EXPECT_EQ(registry.GetElementCount(), 15);
    EXPECT_EQ(registry.GetValueTypeCount(), 30);
    for (const char* name : {"top", "left", "right", "bottom", "corner", "vertical", "horizontal", "overlay",
                             "occupyborder", "control", "panel", "display", "editor", "container"})
        EXPECT_NE(registry.FindElementCreator(YString::FromCString(name)), nullptr) << name;
}

TEST(ElementRegistry, ManyNamesInOneBucketStayFindable)
{
    // Enough names for the buckets to pass eight entries, inserted out of order.
    class Named : public YElementCreator
    {
    public:
        using YElementCreator::YElementCreator;
        YControl* Create(YControl&, YDataTreeNode&, int32_t) override { return nullptr; }
    };
    YElementRegistry registry;
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) names.push_back("n" + std::to_string((i * 7919) % 400));
    for (const std::string& n : names) registry.AddElement(std::make_unique<Named>(YString::FromCString(n.c_str())));
    EXPECT_EQ(registry.GetElementCount(), 400);
    for (const std::string& n : names)
    {
        YElementCreator* found = registry.FindElementCreator(YString::FromCString(n.c_str()));
        ASSERT_NE(found, nullptr) << n;
        EXPECT_EQ(found->GetName().CompareNoCase(YString::FromCString(n.c_str())), 0);
    }
    EXPECT_EQ(registry.FindElementCreator(YString("n400")), nullptr);
}

TEST(ElementRegistry, AValueNodeWithoutTypeThrowsAndAnUnknownTypeMakesNothing)
{
    YElementRegistry& registry = EnsureElementRegistry(nullptr);
    YDataTreeNode node(YString("value"));
    try
    {
        registry.CreateValueFromNode(node);
        FAIL() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(e.GetMessage().CompareNoCase(YString("Could not find required attribute (type).")), 0);
    }
    YDataTreeNode typed;
    LoadXML(typed, "<value type=\"nosuchtype\"/>");
    EXPECT_EQ(registry.CreateValueFromNode(typed), nullptr);
}

TEST(ElementRegistry, ValueTypesBuildTheirValueClassFromTheNode)
{
    YElementRegistry& registry = EnsureElementRegistry(nullptr);
    YDataTreeNode intNode, int32Node;
    LoadXML(intNode, R"(<value type="int" min="0" max="10" value="7"/>)");
    std::unique_ptr<YValue> a = registry.CreateValueFromNode(intNode);
    LoadXML(int32Node, R"(<value type="INT32" min="0" max="10" value="7"/>)");
    std::unique_ptr<YValue> b = registry.CreateValueFromNode(int32Node);
    ASSERT_TRUE(a && b);
    const YValue& first = *a;
    const YValue& second = *b;
    EXPECT_EQ(typeid(first), typeid(second));
    EXPECT_EQ(a->GetKind(), &YValue::kIntKind);
    EXPECT_EQ(a->ToText().CompareNoCase(YString("7")), 0);
    EXPECT_EQ(a->ToText().CompareNoCase(b->ToText()), 0);

    const struct
    {
        const char* type;
        const std::type_info& kind;
    } cases[] = {{"double", typeid(YValueDouble)},       {"percents", typeid(YValuePercent)},
                 {"frequency", typeid(YValueFrequency)}, {"volume", typeid(YValueVolume)},
                 {"timems", typeid(YValueTime)},         {"int16", typeid(YValueInt)}};
    for (const auto& c : cases)
    {
        YDataTreeNode node;
        LoadXML(node, std::string("<value type=\"") + c.type + "\"/>");
        std::unique_ptr<YValue> v = registry.CreateValueFromNode(node);
        ASSERT_NE(v, nullptr) << c.type;
        const YValue& value = *v;
        EXPECT_EQ(typeid(value), c.kind) << c.type;
    }
}

TEST(ElementRegistry, ControlTypeKeywords)
{
    const struct
    {
        const char* text;
        int32_t index;
    } cases[] = {{"Value", 19}, {"value", 19}, {"values", -1}, {"", -1}, {"empty", 0}, {"MENUBAR", 24}, {"window", 2}};
    for (const auto& c : cases) EXPECT_EQ(LookupControlType(YString::FromCString(c.text)), c.index) << c.text;
}
}  // namespace element_registry_test
