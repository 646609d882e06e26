#include "Runtime/Rendering/MeshRenderer.h"

#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_MeshRendererType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kMeshRendererClassID = 23;
} // namespace

MeshRenderer::MeshRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode), m_SharedMeshID(0) {}

MeshRenderer::~MeshRenderer() = default;

const TypeRecord* MeshRenderer::GetType() const
{
    return &s_MeshRendererType;
}

const TypeRecord* MeshRenderer::GetClassType()
{
    return &s_MeshRendererType;
}

void RegisterMeshRendererClass()
{
    RegisterConcreteClass(s_MeshRendererType, "MeshRenderer", "Core", kMeshRendererClassID, Renderer::GetClassType(),
                          static_cast<int32_t>(sizeof(MeshRenderer)), &ProduceObjectOfClass<MeshRenderer>);
}
