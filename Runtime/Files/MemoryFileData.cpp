#include "Runtime/Files/MemoryFileData.h"

#include "Runtime/Memory/MemoryManager.h"

void MemoryFileData::Release()
{
    // acq_rel: the last holder sees every other holder's writes before destroying.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        DeleteLabelled(this, m_Label);
}
