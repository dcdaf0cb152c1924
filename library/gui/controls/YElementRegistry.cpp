#include "gui/controls/YElementRegistry.h"

#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YLayout.h"
#include "io/YDataTreeNode.h"

#include <algorithm>
#include <array>

namespace
{
bool HasKey(YDataTreeNode& node, const char* name) { return node.HasAttribute(YHashedKey::FromLiteral(name)); }
int32_t CachedInt(YDataTreeNode& node) { return node.GetCachedAttribute().AsInt(); }

void ReadFlag(YDataTreeNode& node, const char* name, bool& field)
{
    if (HasKey(node, name)) field = CachedInt(node) != 0;
}

// The control attributes the size and placement passes read.
void LoadControlAttributes(YControl& c, YDataTreeNode& node)
{
    ReadFlag(node, "visible", c.flags.visible);
    ReadFlag(node, "enabled", c.flags.enabled);
    if (HasKey(node, "controltype"))
    {
        YString text;
        node.GetCachedAttribute().ToString(text);
        const int32_t type = LookupControlType(text);
        c.controlType = type < 0 ? YControl::kTypeWindow : type;
    }
    ReadIntAttribute(node, "posx", c.position.x);
    ReadIntAttribute(node, "posy", c.position.y);
    ReadIntAttribute(node, "sizex", c.size.x);
    ReadIntAttribute(node, "sizey", c.size.y);
    ReadIntAttribute(node, "minclientsizex", c.minimumClientSize.x);
    ReadIntAttribute(node, "minclientsizey", c.minimumClientSize.y);
    if (HasKey(node, "autodetectminimalsize")) c.flags.autoMinWidth = c.flags.autoMinHeight = CachedInt(node) != 0;
    ReadFlag(node, "overlaycontrol", c.flags.overlayControl);
    ReadFlag(node, "collapsable", c.flags.collapsable);
    if (HasKey(node, "collapsed")) c.SetCollapsed({uint8_t(CachedInt(node) != 0), nullptr, true});
    ReadIntAttribute(node, "layoutratiox", c.cellRatio.x);
    ReadIntAttribute(node, "layoutratioy", c.cellRatio.y);
    ReadIntAttribute(node, "layoutborderx", c.layoutBorder.x);
    ReadIntAttribute(node, "layoutbordery", c.layoutBorder.y);
    ReadFlag(node, "layoutsaveratiox", c.flags.keepAspectX);
    ReadFlag(node, "layoutsaveratioy", c.flags.keepAspectY);
    if (HasKey(node, "clientlayout") && CachedInt(node) != 0 && c.GetParent()) c.GetParent()->SetClientControl(&c);
}

class YContainerCreator : public YElementCreator
{
public:
    using YElementCreator::YElementCreator;
    YControl* Create(YControl& parent, YDataTreeNode& node, int32_t) override
    {
        const YString name = node.GetAttributeString(YHashedKey::FromLiteral("name"), YString("IDNotDefined"));
        YControl* control = YControl::Create<YControl>(&parent, name);
        LoadControlAttributes(*control, node);
        CreateChildElements(*control, node);
        return control;
    }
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

constexpr std::array<const char*, 25> kControlTypes = {
    "empty",    "nobackground", "window", "panel",      "control",    "display", "editor",
    "static",   "button",       "captionbutton", "checkbox", "tracker", "vtracker", "rotator",
    "knob",     "hscrollbar",   "vscrollbar", "edit",   "switcher",   "value",   "selector",
    "progressbar", "tabset",    "menu",   "menubar"};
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

std::unique_ptr<YValueObject> YElementRegistry::CreateValueFromNode(YDataTreeNode& node) const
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
    AddElement(LayoutCreator(YString("top"), side(YSideLayout::kTop)));
    AddElement(LayoutCreator(YString("left"), side(YSideLayout::kLeft)));
    AddElement(LayoutCreator(YString("right"), side(YSideLayout::kRight)));
    AddElement(LayoutCreator(YString("bottom"), side(YSideLayout::kBottom)));
    AddElement(LayoutCreator(YString("vertical"), stack(true)));
    AddElement(LayoutCreator(YString("horizontal"), stack(false)));
    AddElement(LayoutCreator(YString("overlay"), [](YControl& p) -> YLayout* { return new YOverlayLayout(&p, true); }));
    AddElement(LayoutCreator(YString("occupyborder"), [](YControl& p) -> YLayout* { return new YOccupyBorderLayout(&p); }));
    for (const char* name : {"control", "panel", "display", "editor", "container"})
        AddElement(std::make_unique<YContainerCreator>(YString::FromCString(name)));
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
    for (size_t i = 0; i < kControlTypes.size(); ++i)
        if (text.CompareNoCase(YString::FromCString(kControlTypes[i])) == 0) return int32_t(i);
    return -1;
}
