// The description's options and bindings, each on an edited copy of the built-in description.
#include "ProductTestSupport.h"

#include "core/YException.h"
#include "core/YHashedKey.h"
#include "core/YMemoryStream.h"
#include "core/YVariant.h"
#include "engine/YCustomPluginState.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "platform/win32/Win32MessageBox.h"

#include <functional>

namespace product_options_test
{
using namespace product_test;

namespace
{
// Creates the product from the built-in description after `edit` changed it; the message box
// that a failed creation shows is swallowed.
class EditedDescription
{
public:
    explicit EditedDescription(const std::function<void(YDataTreeNode&)>& edit)
    {
        const CustomPlugin::DescriptionBytes original = CustomPlugin::GetBuiltInDescription();
        YMemoryStream in;
        in.Attach(const_cast<void*>(original.data), original.size);
        YDataTreeNode* root = YDataTreeNode::Create(YString());
        root->Load(in);
        edit(*root);
        YMemoryStream out;
        root->SaveYBX(out, true);
        YDataTreeNode::Release(root);
        m_Bytes.assign(out.GetData(), out.GetData() + out.GetSize());
        m_Previous = CustomPlugin::SetBuiltInDescription({m_Bytes.data(), int32_t(m_Bytes.size())});
        m_Observer = Win32::SetMessageBoxObserver([](const char16_t*, const char16_t*, uint32_t) {});
    }
    ~EditedDescription()
    {
        CustomPlugin::SetBuiltInDescription(m_Previous);
        Win32::SetMessageBoxObserver(m_Observer);
    }
    EditedDescription(const EditedDescription&) = delete;
    EditedDescription& operator=(const EditedDescription&) = delete;

    // The message of the YException that creating and initialising threw; empty when none.
    static std::string Failure()
    {
        try
        {
            MakeProduct();
        }
        catch (const YException& e)
        {
            return Utf8(e.GetMessage());
        }
        return std::string();
    }

private:
    std::vector<uint8_t> m_Bytes;
    CustomPlugin::DescriptionBytes m_Previous;
    Win32::MessageBoxObserver m_Observer = nullptr;
};

void SetText(YDataTreeNode& node, const char* key, const char* text)
{
    YVariant v;
    v.SetText(YString::FromCString(text));
    node.SetAttribute(YHashedKey::FromText(YString::FromCString(key)), v);
}

std::function<void(YDataTreeNode&)> Ignore(const char* list)
{
    return [list](YDataTreeNode& root) { root.GetOrAddSubItem(YString("ignoremultiparameters"))->m_Value.SetText(YString::FromCString(list)); };
}
}  // namespace

TEST(ProductOptions, IgnoredMacrosAreNeitherStoredNorRestored)
{
    EditedDescription description(Ignore("3,5"));
    auto p = MakeProduct();
    for (int32_t i = 0; i < 34; ++i)
    {
        const bool ignored = i == 2 || i == 4;
        EXPECT_EQ(p->GetMultiParameterAt(i).m_Storable, !ignored) << i;
        EXPECT_EQ(p->GetMultiParameterAt(i).m_StorableInPresets, !ignored) << i;
    }
    // An A slot that holds other values leaves the ignored ones where they are.
    YDataTreeNode* root = YDataTreeNode::Create(YString("Sirelosettings"));
    std::vector<double> values(32, 0.75);
    root->GetOrAddSubItem(YString("a"))->SetValueData(values.data(), 32 * 8, true);
    const double before = p->GetMultiParameterAt(4).m_Value.Value().Get();
    p->Store(YStoreContext{0, root});
    EXPECT_EQ(p->GetMultiParameterAt(4).m_Value.Value().Get(), before);
    EXPECT_EQ(p->GetMultiParameterAt(5).m_Value.Value().Get(), 0.75);
    YDataTreeNode::Release(root);
}

TEST(ProductOptions, ABadIgnoreListFailsTheCreation)
{
    for (const char* list : {"0", "35", "3, 5", "-1", "x"})
    {
        EditedDescription description(Ignore(list));
        EXPECT_EQ(EditedDescription::Failure(), "Incorrect ignore multiparameters settings.") << list;
    }
}

TEST(ProductOptions, MaximumOversamplingSetsTheExponentRange)
{
    struct Case
    {
        const char* value;
        int32_t top;
    };
    for (const Case& c : {Case{"4", 2}, Case{"1", 0}, Case{"8", 3}, Case{"16", 4}})
    {
        EditedDescription description([&](YDataTreeNode& root) { SetText(root, "maxoversampling", c.value); });
        auto p = MakeProduct();
        YValuePowerOfTwo& o = p->GetCustomState()->GetOversamplingChoice();
        o.SetNormalized(1.0);
        EXPECT_EQ(o.Get(), c.top) << c.value;
    }
}

TEST(ProductOptions, CountsAndBusesComeFromTheDescription)
{
    {
        EditedDescription description([](YDataTreeNode& root) {
            root.RemoveAttribute(YHashedKey::FromLiteral("multi"));
            SetText(root, "sidechain", "1");
        });
        auto p = MakeProduct();
        EXPECT_EQ(p->GetMultiParameterCountInUse(), 0);
        EXPECT_EQ(p->GetInputBusCount(), 2);
        EXPECT_EQ(p->GetHostParameterTable().GetHostParameterCount(), 0);
    }
    auto p = MakeProduct();
    EXPECT_EQ(p->GetInputBusCount(), 1);
    EXPECT_EQ(p->GetMinimumChannelCount(), 1);
    EXPECT_EQ(p->GetMaximumChannelCount(), 2);
    EXPECT_EQ(p->GetSmartInterpolation(), 256);
}

TEST(ProductOptions, AStoredModuleTravelsUnderItsNameAndUnknownNamesFail)
{
    {
        EditedDescription description([](YDataTreeNode& root) {
            YDataTreeNode* item = root.AddSubItem(YString("storemodule"));
            item->m_Value.SetText(YString("velmora 1"));
            SetText(*item, "id", "Pitch");
        });
        auto p = MakeProduct();
        ASSERT_EQ(p->GetCustomState()->GetStoreModules().size(), 1u);
        YDataTreeNode* root = YDataTreeNode::Create(YString("Sirelosettings"));
        p->Store(YStoreContext{YStoreContext::kStore, root});
        YDataTreeNode* pitch = root->FindSubItem(YString("Pitch"));
        ASSERT_NE(pitch, nullptr);
        EXPECT_EQ(Utf8(pitch->GetAttributeString(YHashedKey::FromLiteral("Scale"), YString())), "111111111111");
        YDataTreeNode::Release(root);
    }
    EditedDescription description([](YDataTreeNode& root) {
        root.AddSubItem(YString("storemodule"))->m_Value.SetText(YString("Velmora 7"));
    });
    EXPECT_EQ(EditedDescription::Failure(), "Module with id Velmora 7 has not been found.");
}

TEST(ProductOptions, CeilingParameterBindsOrFails)
{
    EXPECT_EQ(MakeProduct()->GetOutputCeiling(), -1.0);
    {
        EditedDescription description([](YDataTreeNode& root) { SetText(root, "CeilingParam", "Param 2"); });
        auto p = MakeProduct();
        EXPECT_EQ(p->GetCeilingParameter(), &p->GetMultiParameterAt(1).m_Value);
    }
    EditedDescription description([](YDataTreeNode& root) { SetText(root, "CeilingParam", "No such parameter"); });
    EXPECT_EQ(EditedDescription::Failure(), "Ceiling parameter has not been found.");
}
}  // namespace product_options_test
