#include "Runtime/Serialization/ResourceImage.h"

#include <cstdio>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

ResourceImage::ResourceImage(const char* path)
{
    std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    long length = -1;
    if (file != nullptr && std::fseek(file, 0, SEEK_END) == 0)
    {
        length = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
    }
    bool complete = false;
    if (length >= 0 && static_cast<unsigned long>(length) <= 0xFFFFFFFFul)
    {
        size = static_cast<uint32_t>(length);
        data = AllocateMemory(size != 0 ? size : 1, 16, kMemResource);
        complete = data != nullptr && std::fread(data, 1, size, file) == size;
    }
    if (file != nullptr)
        std::fclose(file);
    if (!complete)
        LogMessage("Resource image couldn't be loaded completely", 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

ResourceImage::~ResourceImage()
{
    if (data != nullptr)
        FreeMemory(data, kMemResource);
}
