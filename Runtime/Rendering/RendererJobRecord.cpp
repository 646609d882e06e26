#include "Runtime/Rendering/RendererJobRecord.h"

#include <new>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/SceneRendererSet.h"

void InitJobRecord(RendererJobRecord& record, const SceneRendererSet& context)
{
    record.boundingBoxes = context.boundingBoxes.data();
    record.index = -1;
}

RendererJobRecord* NewJobRecord(const SceneRendererSet& context, MemoryLabel label)
{
    // Out of memory is reported by the memory manager and does not return.
    void* memory = AllocateLabelled(sizeof(RendererJobRecord), label, 16, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    RendererJobRecord* record = new (memory) RendererJobRecord;
    InitJobRecord(*record, context);
    return record;
}

RendererJobRecord* NewJobRecord(const SceneRendererSet& context, const void*, MemoryLabel label)
{
    return NewJobRecord(context, label);
}

void FreeJobRecord(RendererJobRecord* record, MemoryLabel label)
{
    FreeMemory(record, label);
}
