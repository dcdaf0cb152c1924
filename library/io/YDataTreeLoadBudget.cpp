#include "io/YDataTreeLoadBudget.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YZLibStream.h"

void YDataTreeLoadBudget::CountRecords(int64_t n)
{
    CheckRoom(n);
    m_Records += n;
}

void YDataTreeLoadBudget::CheckRoom(int64_t n)
{
    if (n > m_Limits.m_MaxNodes - m_Records)
        Refuse(YFormat(YString("The data tree has more than {0} nodes and attributes.")).AddInteger(m_Limits.m_MaxNodes).GetText());
}

void YDataTreeLoadBudget::CheckDepth(int32_t depth)
{
    if (depth > YDataTreeNode::kMaxLoadDepth)
        Refuse(YFormat(YString("The data tree is nested more than {0} levels deep.")).AddInteger(YDataTreeNode::kMaxLoadDepth).GetText());
}

void YDataTreeLoadBudget::Refuse(const YString& message)
{
    m_Refused = true;
    throw YDataTreeRefusal(message, YException::kIOError);
}

void YDataTreeLoadBudget::AttachInflater(YZLibStream& inflater, YStream& stream) const
{
    inflater.Attach(&stream, false, 100);
    inflater.SetInflateLimit(m_Limits.m_MaxInflatedBytes);
}

bool YDataTreeLoadBudget::EndsLoad(const YZLibStream* inflater)
{
    if (inflater && inflater->HasPassedInflateLimit()) m_Refused = true;
    return m_Refused;
}

void YDataTreeLoadBudget::Empty(YDataTreeNode& node)
{
    // Frees what the refused attempt built; nothing of it may pass for a loaded tree.
    node.Clear();
    node.m_Name.Clear();
}

void YDataTreeLoadBudget::ThrowOutOfMemory()
{
    throw YException(YString("Not enough memory to load the data tree."));
}
