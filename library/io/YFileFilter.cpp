#include "io/YFileFilter.h"

#include "io/YFile.h"

YFileFilter::YFileFilter(const YString& description, const YString& extensions) : m_Description(description)
{
    if (extensions.IsEmpty()) return;
    extensions.Split(u';', m_Extensions, YString());
    m_Extensions.Sort();
}

int32_t YFileFilter::FindExtension(const YString& extension) const
{
    int32_t first = 0;
    int32_t last = m_Extensions.GetCount() - 1;
    while (first <= last)
    {
        const int32_t middle = first + (last - first) / 2;
        const int32_t order = m_Extensions[middle].CompareNoCase(extension);
        if (order == 0) return middle;
        if (order < 0)
            first = middle + 1;
        else
            last = middle - 1;
    }
    return -1;
}

bool YFileFilterList::Accepts(const YString& fileName)
{
    const int32_t count = m_Filters.GetCount();
    if (count == 0) return false;
    const YString extension = YFile::GetExtension(fileName);
    for (int32_t i = 0; i < count; ++i)
    {
        const YFileFilter* filter = m_Filters[i];
        if (filter->m_Extensions.IsEmpty() || filter->FindExtension(extension) >= 0) return true;
    }
    return false;
}

void YFileFilterList::Add(const YString& description, const YString& extensions)
{
    YFileFilter* filter = new YFileFilter(description, extensions);
    try
    {
        // Lists stay short: the array grows by exactly one slot when full.
        if (m_Filters.GetCount() == m_Filters.GetCapacity()) m_Filters.SetCapacity(m_Filters.GetCount() + 1);
        m_Filters.Append(filter);
    }
    catch (...)
    {
        delete filter;
        throw;
    }
}

void YFileFilterList::Clear(bool keepObjects, bool freeArray)
{
    if (!keepObjects)
        for (YFileFilter* filter : m_Filters) delete filter;
    m_Filters.Clear(true, freeArray);
}

YFileFilterList AudioFileFilters(YString("Audio files"), YString("wav;rf64;yaf;aif;aiff;mp3;flac"));
YFileFilterList ImageFileFilters(YString("Image files"), YString("png;jpg;jpeg;tga;yimg"));
YFileFilterList TextFileFilters(YString("Text files"), YString("txt;rtf;doc;pdf"));
YFileFilterList NeuralAmpFileFilters(YString("NeuralAmp files"), YString("nam"));
