#include "io/YXmlTreeBuilder.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "io/YDataTreeLoadBudget.h"
#include "io/YDataTreeNode.h"

bool YXmlTreeBuilder::OnElement(const YString& name, YDataTreeAttributeList& attributes, bool end)
{
    if (!end)
    {
        if (m_Budget) m_Budget->CountRecords(1 + int64_t(attributes.m_Count));
        if (!m_Current)
        {
            m_Root->m_Name = name;
            m_Current = m_Root;
            m_Depth = 0;
        }
        else
        {
            if (m_Budget)
                m_Budget->CheckDepth(m_Depth + 1);
            else if (m_Depth + 1 > YDataTreeNode::kMaxLoadDepth)
                throw YDataTreeRefusal(YString("Invalid file contents. Elements are nested too deeply."), YException::kIOError);
            m_Current = m_Current->AddSubItem(name);
            ++m_Depth;
        }
        attributes.MoveTo(m_Current->m_Attributes);
        return false;
    }
    // An end tag without an open element (possible after a processing-instruction end) is as
    // wrong as one with another name.
    if (!m_Current || m_Current->m_Name.CompareNoCase(name) != 0)
        throw YException(YString("Invalid file contents. Invalid closing element name."), YException::kIOError);
    if (m_Current == m_Root)
    {
        m_Current = nullptr;
        return true;
    }
    m_Current = m_Current->m_Parent;
    --m_Depth;
    return false;
}

bool YXmlTreeBuilder::OnText(const YString& text)
{
    YString trimmed = text;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    if (trimmed.IsEmpty()) return false;
    if (!m_Current) throw YException(YFormat(YString("Text outside of any element. '{0}'")).AddString(trimmed.Left(32)));
    if (!m_Current->m_Value.IsEmpty()) m_Current->m_Value.AppendText(YString(" "));
    m_Current->m_Value.AppendText(trimmed);
    return false;
}

void YXmlTreeBuilder::OnAttribute(int32_t made)
{
    if (m_Budget) m_Budget->CheckRoom(int64_t(made) + 1);
}
