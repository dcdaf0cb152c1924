// The per-link range parameters of a link list (a multiparameter's or modulator's targets, the lock
// list): for each of its first eight links, the link's "Value", "MaxValue" and "Range" parameters
// exposed as forwarding parameters of their own, so that hosts can automate them. A range parameter looks its target up at every
// call: after a load that shortens the target list it simply has none (neutral results), and it
// reaches whatever link stands at its position later.
#pragma once

#include "parameters/YParameterForward.h"

#include <cstdint>
#include <memory>

class YRangeLinkList;

class YParameterRangeForward : public YParameterForward
{
public:
    enum Part : int32_t { kValue = 0, kMaxValue = 1, kRange = 2 };

    YParameterRangeForward();

    // The list is read under its lock (the forwarding lock).
    void Attach(YRangeLinkList* list, int32_t targetIndex, int32_t part);
    // The link at the target index, and of it the parameter of the part; null without a list,
    // past the end of the list or for an unknown part.
    YParameterBase* GetForwardTarget() const override;

    int32_t GetTargetIndex() const { return m_TargetIndex; }
    int32_t GetPart() const { return m_Part; }

private:
    YRangeLinkList* m_List = nullptr;
    int32_t m_TargetIndex = 0;
    int32_t m_Part = kValue;
};

// The three range parameters of one target, in the order Value, MaxValue, Range.
struct YParameterRangeRecord
{
    static constexpr int32_t kRecordCount = 8;
    static constexpr int32_t kPartCount = 3;
    // The records from the fifth on carry this host number and are not host-automatable.
    static constexpr int32_t kFirstQuietRecord = 4;
    static constexpr int32_t kQuietRecordNumber = 120000;

    YParameterRangeForward m_Parts[kPartCount];

    // The eight records of a list, attached and named "Parameter <n> Value", "... MaxValue" and
    // "... Range" (n from 1), registered without owner; the quiet ones tagged and not automatable.
    static std::unique_ptr<YParameterRangeRecord[]> CreateRecords(YRangeLinkList* list);
    // Makes the records while wanted and there are none, deletes them while not wanted (the
    // process-wide "ACM" option counts as wanted); true when that changed something.
    static bool UpdateRecords(std::unique_ptr<YParameterRangeRecord[]>& records, YRangeLinkList* list, bool wanted);
};
