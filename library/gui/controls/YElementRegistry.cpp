#include "gui/controls/YElementRegistry.h"

#include "core/YHashedKey.h"
#include "core/YKeywordTableT.h"
#include "core/YVariant.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YCornerLayout.h"
#include "gui/controls/YGridLayout.h"
#include "gui/controls/YLayout.h"
#include "io/YDataTreeNode.h"
#include "parameters/YValue.h"

#include <algorithm>

namespace
{
class YContainerCreator : public YElementCreator
{
public:
    using YElementCreator::YElementCreator;
    YControl* Create(YControl& parent, YDataTreeNode& node, int32_t) override
    {
        const YString name = node.GetAttributeString(YHashedKey::FromLiteral("name"), YString("IDNotDefined"));
        YControl* control = m_Plain ? YControl::Create<YControl>(&parent, name)
                                    : YControl::Create<YContainerControl>(&parent, name);
        control->LoadAttributes(node);
        return control;
    }
    // "control" and "display" are plain controls; the other containers tell collapse changes.
    bool m_Plain = false;
};

// Makes the layout on the parent, reads its attributes, then creates the node's children under
// the same parent and hands each control to the layout.
template <class MakeLayout>
class YLayoutCreator : public YElementCreator
{
public:
    YLayoutCreator(const YString& name, MakeLayout make) : YElementCreator(name), m_Make(make) {}
    YControl* Create(YControl& parent, YDataTreeNode& node, int32_t) override
    {
        YLayout* layout = m_Make(parent);
        layout->LoadAttributes(node);
        for (YDataTreeNode* child = node.m_SubItems.m_First; child; child = child->m_Next)
        {
            YElementCreator* creator = EnsureElementRegistry(nullptr).FindElementCreator(*child);
            if (!creator) continue;
            if (YControl* control = creator->Create(parent, *child, 0))
            {
                layout->AddControlNoSpace(*control);
                layout->LoadControlAttributes(*control, *child);
            }
        }
        return nullptr;
    }

private:
    MakeLayout m_Make;
};

template <class MakeLayout>
std::unique_ptr<YElementCreator> LayoutCreator(const YString& name, MakeLayout make)
{
    return std::make_unique<YLayoutCreator<MakeLayout>>(name, make);
}

// Compares ignoring case and accents.
int32_t CompareNames(const YString& a, const YString& b) { return a.CompareNoCase(b); }

const char* const kControlTypes[] = {
    "empty",    "nobackground", "window",   "panel",         "control",  "display",  "editor",
    "static",   "button",       "captionbutton", "checkbox", "tracker", "vtracker", "rotator",
    "knob",     "hscrollbar",   "vscrollbar", "edit",        "switcher", "value",    "selector",
    "progressbar", "tabset",    "menu",     "menubar"};
const char* const kCaptionTypes[] = {"none", "small", "normal", "large"};
const char* const kFonts[] = {"normal", "bold",  "italic", "small", "large1", "large2", "large3",
                              "large4", "text", "shape",  "red",   "green",  "blue"};
// "yyy" and "xxx" fill the codes 3 and 7, which name no placement.
const char* const kPlacements[] = {"center,center", "left,center", "right,center",  "yyy",
                                   "center,top",    "left,top",    "right,top",     "xxx",
                                   "center,bottom", "left,bottom", "right,bottom"};
}  // namespace

uint32_t YElementRegistry::HashName(const YString& name)
{
    uint32_t h = 0;
    for (int32_t i = 0; i < name.GetLength(); ++i)
    {
        uint32_t c = uint16_t(name[i]);
        if (c >= 'A' && c <= 'Z') c += 32;
        h += c;
        h += h << 10;
        h ^= h >> 6;
    }
    const uint32_t g = h * 9u;
    return g ^ (g >> 11);
}

int32_t YElementRegistry::BucketOf(const YString& name, int32_t buckets)
{
    return int32_t(HashName(name) & uint32_t(buckets - 1));
}

template <class Creator>
void YElementRegistry::Insert(Bucket<Creator>& bucket, std::unique_ptr<Creator> creator)
{
    const auto at = std::lower_bound(bucket.begin(), bucket.end(), creator->GetName(),
                                     [](const std::unique_ptr<Creator>& entry, const YString& name) {
                                         return CompareNames(entry->GetName(), name) < 0;
                                     });
    bucket.insert(at, std::move(creator));
}

template <class Creator>
Creator* YElementRegistry::Lookup(const Bucket<Creator>& bucket, const YString& name)
{
    int32_t lo = 0, n = int32_t(bucket.size());
    while (n > 0)
    {
        const int32_t mid = lo + (n + 1) / 2 - 1;
        const int32_t order = CompareNames(bucket[size_t(mid)]->GetName(), name);
        if (order == 0) return bucket[size_t(mid)].get();
        if (order > 0) n = mid - lo;
        else
        {
            n -= mid - lo + 1;
            lo = mid + 1;
        }
    }
    return nullptr;
}

void YElementRegistry::AddElement(std::unique_ptr<YElementCreator> creator)
{
    const int32_t bucket = BucketOf(creator->GetName(), kElementBuckets);
    Insert(m_Elements[bucket], std::move(creator));
    ++m_ElementCount;
}

void YElementRegistry::AddValueType(std::unique_ptr<YValueTypeCreator> creator)
{
    const int32_t bucket = BucketOf(creator->GetName(), kValueTypeBuckets);
    Insert(m_ValueTypes[bucket], std::move(creator));
    ++m_ValueTypeCount;
}

YElementCreator* YElementRegistry::FindElementCreator(const YString& name) const
{
    return Lookup(m_Elements[BucketOf(name, kElementBuckets)], name);
}

YElementCreator* YElementRegistry::FindElementCreator(const YDataTreeNode& node) const
{
    return FindElementCreator(node.m_Name);
}

std::unique_ptr<YValue> YElementRegistry::CreateValueFromNode(YDataTreeNode& node) const
{
    YString type;
    node.GetAttribute(YHashedKey::FromLiteral("type")).ToString(type);
    YValueTypeCreator* creator = Lookup(m_ValueTypes[BucketOf(type, kValueTypeBuckets)], type);
    return creator ? creator->Create(node) : nullptr;
}

void YElementRegistry::Build()
{
    auto side = [](int32_t s) { return [s](YControl& p) -> YLayout* { return new YSideLayout(&p, s); }; };
    auto stack = [](bool v) { return [v](YControl& p) -> YLayout* { return new YStackLayout(&p, v); }; };
    AddElement(LayoutCreator(YString("grid"), [](YControl& p) -> YLayout* { return new YGridLayout(&p, 1); }));
    AddElement(LayoutCreator(YString("top"), side(YSideLayout::kTop)));
    AddElement(LayoutCreator(YString("left"), side(YSideLayout::kLeft)));
    AddElement(LayoutCreator(YString("right"), side(YSideLayout::kRight)));
    AddElement(LayoutCreator(YString("bottom"), side(YSideLayout::kBottom)));
    AddElement(LayoutCreator(YString("corner"), [](YControl& p) -> YLayout* { return new YCornerLayout(&p); }));
    AddElement(LayoutCreator(YString("vertical"), stack(true)));
    AddElement(LayoutCreator(YString("horizontal"), stack(false)));
    AddElement(LayoutCreator(YString("overlay"), [](YControl& p) -> YLayout* { return new YOverlayLayout(&p, true); }));
    AddElement(LayoutCreator(YString("occupyborder"), [](YControl& p) -> YLayout* { return new YOccupyBorderLayout(&p); }));
    for (const char* name : {"control", "panel", "display", "editor", "container"})
    {
        auto creator = std::make_unique<YContainerCreator>(YString::FromCString(name));
        creator->m_Plain = creator->GetName().CompareNoCase(YString("control")) == 0 ||
                           creator->GetName().CompareNoCase(YString("display")) == 0;
        AddElement(std::move(creator));
    }
    RegisterValueTypes(*this);
}

YElementRegistry& EnsureElementRegistry(YResourceLibrary*)
{
    static YElementRegistry* registry = [] {
        auto built = std::make_unique<YElementRegistry>();
        built->Build();
        return built.release();
    }();
    return *registry;
}

void CreateChildElements(YControl& parent, YDataTreeNode& node)
{
    YElementRegistry& registry = EnsureElementRegistry(nullptr);
    for (YDataTreeNode* child = node.m_SubItems.m_First; child; child = child->m_Next)
        if (YElementCreator* creator = registry.FindElementCreator(*child)) creator->Create(parent, *child, 0);
}

int32_t LookupControlType(const YString& text)
{
    static YKeywordTableT<25> table(kControlTypes);
    return table.Find(text);
}

int32_t LookupCaptionType(const YString& text)
{
    static YKeywordTableT<4> table(kCaptionTypes);
    return table.Find(text);
}

int32_t LookupFont(const YString& text)
{
    static YKeywordTableT<13> table(kFonts);
    return table.Find(text);
}

int32_t LookupPlacement(const YString& text)
{
    static YKeywordTableT<11> table(kPlacements);
    return table.Find(text);
}
