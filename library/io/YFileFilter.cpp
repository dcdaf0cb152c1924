#include "io/YFileFilter.h"

#include <memory>

namespace
{
// The extension of a path: the text after the last '.' of the name after the last '/'; empty
// when the name has no '.' or ends in one.
YString ExtensionOf(const YString& path)
{
    const int32_t length = path.GetLength();
    for (int32_t i = length - 1; i >= 0; --i)
    {
        const char16_t c = path[i];
        if (c == u'/') break;
        if (c == u'.') return path.Mid(i + 1, length - i - 1);
    }
    return YString();
}
}  // namespace

YFileFilter::YFileFilter(const YString& description, const YString& extensions) : m_Description(description)
{
    if (extensions.IsEmpty()) return;
    extensions.Split(u';', m_Extensions, YString());
    m_Extensions.Sort();
}

int32_t YFileFilter::FindExtension(int32_t first, int32_t last, const YString& ext) const
{
    while (first <= last)
    {
        const int32_t middle = first + (last - first) / 2;
        const int32_t order = ext.CompareNoCase(m_Extensions[middle]);
        if (order == 0) return middle;
        if (order < 0)
            last = middle - 1;
        else
            first = middle + 1;
    }
    return -1;
}

bool YFileFilterList::Accepts(const YString& fileName) const
{
    const YString ext = ExtensionOf(fileName);
    for (const YFileFilter* filter : m_Filters)
    {
        const int32_t count = filter->m_Extensions.GetCount();
        if (count == 0 || filter->FindExtension(0, count - 1, ext) >= 0) return true;
    }
    return false;
}

void YFileFilterList::Add(const YString& description, const YString& extensions)
{
    std::unique_ptr<YFileFilter> filter(new YFileFilter(description, extensions));
    if (m_Filters.GetCount() == m_Filters.GetCapacity()) m_Filters.SetCapacity(m_Filters.GetCount() + 1);
    m_Filters.Append(filter.get());
    filter.release();
}

void YFileFilterList::Clear(bool keepObjects, bool freeArray) noexcept
{
    if (!keepObjects)
        for (YFileFilter* filter : m_Filters) delete filter;
    m_Filters.Clear(true, freeArray);
}
