// Our own declarations of the host's parameter context menu: the component handler that makes
// it, the menu, its entries and the target that an entry calls back (Linux x86-64 binary
// interface).
#pragma once

#include "platform/vst3/Vst3Controller.h"
#include "platform/vst3/Vst3View.h"

namespace Steinberg::Vst
{
using UCoord = int32;

struct IContextMenuItem
{
    enum Flags : int32
    {
        kIsSeparator = 1 << 0,
        kIsDisabled = 1 << 1,
        kIsChecked = 1 << 2,
        kIsGroupStart = 1 << 3 | kIsDisabled,
        kIsGroupEnd = 1 << 4 | kIsSeparator,
    };
    String128 name;
    int32 tag;
    int32 flags;
};

class IContextMenuTarget : public FUnknown
{
public:
    virtual tresult executeMenuItem(int32 tag) = 0;
    static constexpr Vst3Uid iid{0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D};

protected:
    ~IContextMenuTarget() = default;
};

class IContextMenu : public FUnknown
{
public:
    using Item = IContextMenuItem;
    virtual int32 getItemCount() = 0;
    virtual tresult getItem(int32 index, Item& item, IContextMenuTarget** target) = 0;
    virtual tresult addItem(const Item& item, IContextMenuTarget* target) = 0;
    virtual tresult removeItem(const Item& item, IContextMenuTarget* target) = 0;
    virtual tresult popup(UCoord x, UCoord y) = 0;
    static constexpr Vst3Uid iid{0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D};

protected:
    ~IContextMenu() = default;
};

class IComponentHandler3 : public FUnknown
{
public:
    virtual IContextMenu* createContextMenu(IPlugView* plugView, const ParamID* paramID) = 0;
    static constexpr Vst3Uid iid{0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB};

protected:
    ~IComponentHandler3() = default;
};

static_assert(sizeof(IContextMenuItem) == 264);
}  // namespace Steinberg::Vst
