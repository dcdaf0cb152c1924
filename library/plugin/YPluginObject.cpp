#include "plugin/YPluginObject.h"

#include "core/YReadWriteLock.h"
#include "plugin/YAudioPluginDescriptor.h"

struct YPluginObject::ReadWriteLocks
{
    YReadWriteLock m_Block;
    YReadWriteLock m_Processing;
};

YPluginObject::YPluginObject(const YAudioPluginDescriptor& descriptor)
    : m_BlockLock(&m_BlockSection),
      m_ProcessingLock(&m_ProcessingSection),
      m_EditorOptions(&m_Options),
      m_ProcessingOptions(&m_Options),
      m_Module(descriptor.m_Module),
      m_Name(descriptor.m_Name),
      m_SubName(descriptor.m_SubName)
{
}

YPluginObject::~YPluginObject() { DisconnectAll(); }

void YPluginObject::UseReadWriteLocks()
{
    if (m_ReadWriteLocks) return;
    m_ReadWriteLocks = std::make_unique<ReadWriteLocks>();
    m_BlockLock = &m_ReadWriteLocks->m_Block;
    m_ProcessingLock = &m_ReadWriteLocks->m_Processing;
}
