#include "runtime/YGlobalResources.h"

#include "io/YFileStream.h"

void YGlobalResources::LoadFile(const YString& path)
{
    YFileStream file(path, YFileStream::kRead);
    m_Library.Load(file);
}

void YGlobalResources::Clear()
{
    m_Library.Reset();
}

bool YGlobalResources::HasIndex() const
{
    return m_Library.m_SubItems.m_Count > 0 || m_Library.m_Attributes.m_Count > 0;
}
