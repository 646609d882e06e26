#include "Runtime/Serialization/ResourceImage.h"

#include "Runtime/Memory/MemoryManager.h"

ResourceImage::~ResourceImage()
{
    if (data != nullptr)
        FreeMemory(data, kMemResource);
}
