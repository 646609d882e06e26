#include "Runtime/Serialization/PPtrRemapTransfer.h"

PPtrRemapTransfer::PPtrRemapTransfer(uint32_t flags, bool writeBack)
    : TransferVisitor(flags), m_MetaFlagStack(kMemTempAlloc), m_WriteBack(writeBack)
{
    m_MetaFlagStack.reserve(4);
    m_MetaFlagStack.push_back(0);
}

void PPtrRemapTransfer::PushMetaFlags(TransferMetaFlags flags)
{
    const TransferMetaFlags combined = flags | m_CurrentMetaFlags;
    if (m_MetaFlagStack.push_back(combined))
        m_CurrentMetaFlags = combined;
}

void PPtrRemapTransfer::PopMetaFlags()
{
    // The bottom entry [0] stays.
    if (m_MetaFlagStack.size() > 1)
        m_MetaFlagStack.pop_back();
    m_CurrentMetaFlags = m_MetaFlagStack.back();
}

void PPtrRemapTransfer::AddMetaFlags(TransferMetaFlags flags)
{
    m_MetaFlagStack.back() |= flags;
    m_CurrentMetaFlags = m_MetaFlagStack.back();
}
