// What one load of a stored data tree has spent against its YDataTreeLoadLimits.
//
// The loaders try one stored form after another and take a failed attempt for "not this form".
// Passing a limit is no such failure: it refuses the whole load, and the loaders ask the budget
// after every failed attempt whether it was a refusal, which they pass on instead of trying the
// next form.
#pragma once

#include "io/YDataTreeNode.h"

#include <cstdint>
#include <new>

class YStream;
class YZLibStream;

class YDataTreeLoadBudget
{
public:
    explicit YDataTreeLoadBudget(const YDataTreeLoadLimits& limits) : m_Limits(limits) {}

    // Each attempt builds its tree from nothing, so its count starts again.
    void StartAttempt() { m_Records = 0; }
    // n more nodes or attribute entries; past the limit the load is refused with "The data tree
    // has more than {0} nodes and attributes." (256).
    void CountRecords(int64_t n);
    // Refuses the same way when n more records would not fit, without counting them.
    void CheckRoom(int64_t n);
    // Refuses the load when an element would stand at this depth below the root (the root is at
    // 0) and that is deeper than the data tree's limit.
    void CheckDepth(int32_t depth);
    // Attaches the inflater for decompressing the stream, bounded by the byte limit.
    void AttachInflater(YZLibStream& inflater, YStream& stream) const;
    // After a failed attempt through the inflater (or none): whether that failure refused the
    // load, which must then end.
    bool EndsLoad(const YZLibStream* inflater);

    // Runs the load under the limits on node: a refusal leaves the node empty; a failed
    // allocation too, and it throws "Not enough memory to load the data tree." instead.
    template <class Body>
    static void Run(YDataTreeNode& node, const YDataTreeLoadLimits& limits, Body&& body)
    {
        YDataTreeLoadBudget budget(limits);
        try
        {
            body(budget);
        }
        catch (const std::bad_alloc&)
        {
            Empty(node);
            ThrowOutOfMemory();
        }
        catch (const YException& e)
        {
            if (!budget.m_Refused) throw;
            Empty(node);
            throw YDataTreeRefusal(e);
        }
        catch (...)
        {
            if (budget.m_Refused) Empty(node);
            throw;
        }
    }

private:
    [[noreturn]] void Refuse(const YString& message);
    static void Empty(YDataTreeNode& node);
    [[noreturn]] static void ThrowOutOfMemory();

    YDataTreeLoadLimits m_Limits;
    int64_t m_Records = 0;
    bool m_Refused = false;
};
