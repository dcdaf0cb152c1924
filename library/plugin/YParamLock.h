// The locked-parameter set of an instance ("ParamLock" in its settings): links to parameters
// whose values survive loads of presets and stored states while the set is enabled.
//
// Around every store or restore of the instance's state the store step calls BeginRestore before
// and EndRestore after (for the instance's own set and, inside a containing instance, also for the
// outermost's). The outermost pair remembers every linked parameter's value, limited to the
// link's low and high bounds, and puts the enabled links' values back afterwards; nested pairs
// only count, so a module restored inside the product's restore neither remembers nor re-applies
// twice. The pair decides by the Enabled switch as it was at the outermost begin, so a restore
// that loads a different switch still finishes what it started; and it puts back what it
// remembered for the links that existed at the begin, not the values of links that the restore
// itself loaded (those remember nothing yet).
//
// The link list is changed and walked only under the set's own lock. Its first eight links may
// show range parameters ("Parameter <n> Value", "MaxValue", "Range") while ranges are wanted or
// the process-wide "ACM" option is on; the set makes them when it is built.
#pragma once

#include "core/YCriticalSection.h"
#include "core/YObjectArray.h"
#include "core/YString.h"
#include "parameters/YRangeLinkList.h"

#include <cstdint>
#include <memory>
#include <vector>

class YParameterLink;
class YParameterLinkHost;
struct YParameterRangeRecord;
struct YStoreContext;

class YParamLock final : public YRangeLinkList
{
public:
    explicit YParamLock(YParameterLinkHost* owner);
    ~YParamLock();
    YParamLock(const YParamLock&) = delete;
    YParamLock& operator=(const YParamLock&) = delete;

    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool on) { m_Enabled = on; }
    int32_t GetLinkCount() const { return m_Links.GetCount(); }
    YParameterLink* GetLink(int32_t i) const { return m_Links[i]; }
    // Appends an enabled link to the parameter with this id (resolved at once); the editor's way
    // of locking a parameter.
    YParameterLink* AddLink(const YString& parameterId);
    // Every link deleted, Enabled off, the pending-change flag cleared.
    void Clear();
    bool HasPendingChange() const { return m_PendingChange; }
    void SetPendingChange() { m_PendingChange = true; }

    // "Enabled" (written only when on) and one "Parameter" sub-item per link; a load replaces the
    // whole list and clears the pending-change flag.
    void Store(const YStoreContext& context);
    // Only the links, as "Parameter" sub-items (the preset form of the set).
    void StoreLinks(const YStoreContext& context);
    // Finds every link's target again from its id text; a link without one is switched off.
    void ResolveLinks();

    void BeginRestore();
    void EndRestore();
    // The names the preset and state-change code use for the same pair.
    void BeginStateChange() { BeginRestore(); }
    void EndStateChange() { EndRestore(); }
    int32_t GetRestoreDepth() const { return m_Depth; }

    // ---- range parameters of the first eight links ----------------------------------------------
    // Set-up or GUI thread; the range parameters themselves read the links under the set's lock.
    bool AreRangesEnabled() const { return m_RangesEnabled; }
    void SetRangesEnabled(bool on) { m_RangesEnabled = on; }
    // Makes or deletes the records as the switch and the "ACM" option say; true when changed.
    bool CreateRangeParameters();
    YParameterRangeRecord* GetRangeRecords() const { return m_RangeRecords.get(); }
    YLockable& GetRangeLinkLock() override { return m_Lock; }
    int32_t GetRangeLinkCount() const override { return m_Links.GetCount(); }
    YParameterLink* GetRangeLink(int32_t index) const override { return m_Links[index]; }

private:
    // A value remembered at the outermost begin: the link's target by id, and whether the link
    // puts it back.
    struct Remembered
    {
        YString m_Target;
        double m_Value;
        bool m_PutBack;
    };

    YParameterLinkHost* m_Owner;
    std::vector<Remembered> m_Remembered;
    YObjectArrayT<YParameterLink> m_Links;
    YCriticalSection m_Lock;
    int32_t m_Depth = 0;
    bool m_Enabled = false;
    bool m_Active = false;
    bool m_PendingChange = false;
    bool m_RangesEnabled = false;
    // Last: they forward through the lock and the links, so they go first.
    std::unique_ptr<YParameterRangeRecord[]> m_RangeRecords;
};
