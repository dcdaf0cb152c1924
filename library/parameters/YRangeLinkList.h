// A list of parameter links whose first links may show host-visible range parameters ("Value",
// "MaxValue", "Range" of each): a controller's targets, an instance's lock list. The range
// parameters find their link by position at every call, under the list's lock.
#pragma once

#include <cstdint>

class YLockable;
class YParameterLink;

class YRangeLinkList
{
public:
    // The lock that guards the list while it is replaced.
    virtual YLockable& GetRangeLinkLock() = 0;
    virtual int32_t GetRangeLinkCount() const = 0;
    // The link at a position below the count.
    virtual YParameterLink* GetRangeLink(int32_t index) const = 0;

protected:
    ~YRangeLinkList() = default;
};
