#include "core/YSearchTermGroups.h"

#include "core/YStringArray.h"
#include "core/YStringSearch.h"

#include <memory>

namespace
{
void DeleteGroup(YSearchTermGroups::Group* group)
{
    for (YStringSearch* term : *group) delete term;
    delete group;
}
}  // namespace

void YSearchTermGroups::Set(const YString& searchText)
{
    Clear(false, true);
    YStringArray pieces;
    searchText.Split(u'|', pieces, YString());
    for (const YString& piece : pieces)
    {
        YStringArray terms;
        piece.Split(u'&', terms, YString());
        if (terms.IsEmpty()) continue;
        // The group is complete before it joins the list, so a failure leaves no half-built group.
        std::unique_ptr<Group, void (*)(Group*)> group(new Group(), DeleteGroup);
        for (const YString& term : terms)
        {
            std::unique_ptr<YStringSearch> search(new YStringSearch(term, false));
            group->Append(search.get());
            search.release();
        }
        m_Groups.Append(group.get());
        group.release();
    }
}

void YSearchTermGroups::Clear(bool keepTerms, bool freeStorage)
{
    if (!keepTerms)
        for (Group* group : m_Groups) DeleteGroup(group);
    m_Groups.Clear(true, freeStorage);
}

bool YSearchTermGroups::Matches(const YString& text) const
{
    if (m_Groups.IsEmpty()) return true;
    for (const Group* group : m_Groups)
    {
        bool all = true;
        for (const YStringSearch* term : *group)
            if (term->Find(text, 0) < 0)
            {
                all = false;
                break;
            }
        if (all) return true;
    }
    return false;
}
