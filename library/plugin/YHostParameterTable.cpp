#include "plugin/YHostParameterTable.h"

#include "core/YBuffer.h"
#include "parameters/YParameter.h"

#include <utility>

namespace
{
std::string ToPath(const YString& text)
{
    const YBuffer bytes = text.ToNarrowBytes(false);
    return std::string(reinterpret_cast<const char*>(bytes.m_Data), size_t(bytes.m_Size));
}
}  // namespace

YString YHostParameterTable::JoinWithDash(const YString& prefix, const YString& id)
{
    if (id.IsEmpty()) return prefix;
    if (prefix.IsEmpty()) return id;
    YString joined(prefix);
    const int32_t n = prefix.GetLength();
    if (!(n >= 2 && prefix[n - 2] == u'-' && prefix[n - 1] == u' '))
        joined.Append(YString(" - "));
    joined.Append(id);
    return joined;
}

int32_t YHostParameterTable::AddAutomationParameter(YParameterBase* parameter, const YString& prefix,
                                                    const YString& id, bool hostVisible)
{
    Row row;
    row.m_Parameter = parameter;
    row.m_Path = ToPath(JoinWithDash(prefix, id));
    row.m_HostVisible = hostVisible;
    m_Rows.push_back(std::move(row));
    return int32_t(m_Rows.size()) - 1;
}

int32_t YHostParameterTable::AddForwardedAutomationParameter(const YHostParameterTable& other, int32_t index,
                                                             const YString& prefix, bool hostVisible)
{
    const Row& source = other.GetRow(index);
    Row row;
    row.m_Parameter = source.m_Parameter;
    YString path;
    path.AppendBytes(source.m_Path.data(), int32_t(source.m_Path.size()));
    row.m_Path = ToPath(JoinWithDash(prefix, path));
    row.m_Forwarded = 1;
    row.m_HostVisible = hostVisible;
    m_Rows.push_back(std::move(row));
    return int32_t(m_Rows.size()) - 1;
}

void YHostParameterTable::Rebuild(const std::function<void(YHostParameterTable&)>& fill, bool inner)
{
    YLock guard(m_Lock);
    if (!m_Rows.empty()) return;
    m_PathIndex.clear();
    m_ParameterIndex.clear();
    fill(*this);
    if (!inner)
    {
        // One pass: each visible row changes places with the row at the write position. Visible
        // rows keep their order; a hidden row that is displaced takes the visible row's place.
        size_t w = 0;
        for (size_t i = 0; i < m_Rows.size(); ++i)
            if (m_Rows[i].m_HostVisible)
            {
                if (i > w) std::swap(m_Rows[i], m_Rows[w]);
                ++w;
            }
    }
    int32_t visible = 0;
    for (size_t i = 0; i < m_Rows.size(); ++i)
    {
        Row& row = m_Rows[i];
        row.m_Row = int32_t(i);
        if (row.m_HostVisible) ++visible;
        row.m_LastSentValue = row.m_Parameter ? row.m_Parameter->GetNormalized() : 0.0;
    }
    m_HostVisibleCount = visible;
    // Built here, on the rebuilding thread, so that an audio-thread lookup never allocates.
    for (const Row& row : m_Rows) m_ParameterIndex.emplace(row.m_Parameter, row.m_Row);
}

void YHostParameterTable::Clear()
{
    YLock guard(m_Lock);
    m_HostVisibleCount = 0;
    m_PathIndex.clear();
    m_ParameterIndex.clear();
    m_Rows.clear();
    m_Rows.shrink_to_fit();
}

YString YHostParameterTable::GetAutomationParameterId(int32_t row) const
{
    YString text;
    if (row < 0 || row >= GetRowCount()) return text;
    const std::string& path = m_Rows[size_t(row)].m_Path;
    text.AppendBytes(path.data(), int32_t(path.size()));
    return text;
}

int32_t YHostParameterTable::LookupAutomationParameter(const YString& path)
{
    if (m_PathIndex.empty())
        for (const Row& row : m_Rows) m_PathIndex.emplace(row.m_Path, row.m_Row);
    const auto found = m_PathIndex.find(ToPath(path));
    return found == m_PathIndex.end() ? -1 : found->second;
}

int32_t YHostParameterTable::FindAutomationRow(const YParameterBase* parameter)
{
    if (m_ParameterIndex.empty())
        for (const Row& row : m_Rows) m_ParameterIndex.emplace(row.m_Parameter, row.m_Row);
    const auto found = m_ParameterIndex.find(parameter);
    return found == m_ParameterIndex.end() ? -1 : found->second;
}
