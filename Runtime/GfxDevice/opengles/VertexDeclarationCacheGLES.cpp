#include "Runtime/GfxDevice/opengles/VertexDeclarationCacheGLES.h"

#include "Runtime/Memory/MemoryManager.h"

VertexDeclaration* VertexDeclarationCacheGLES::CreateDeclaration(const VertexChannelsInfo& key)
{
    return new (kMemGfxDevice, 16, "", __LINE__) VertexDeclarationGLES(key);
}

void VertexDeclarationCacheGLES::DestroyDeclaration(VertexDeclaration* declaration)
{
    DeleteLabelled(declaration, kMemGfxDevice);
}
