#include "Runtime/Rendering/SharedShaderValueBlock.h"

#include "Runtime/Memory/MemoryManager.h"

void SharedShaderValueBlock::Release()
{
    if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    const MemoryLabel label = memoryLabel;
    this->~SharedShaderValueBlock();
    FreeMemory(this, label);
}

SharedShaderValueBlock* CreateSharedShaderValueBlock(MemoryLabel label)
{
    return new (label, 16, __FILE__, __LINE__) SharedShaderValueBlock(label);
}
