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
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = Renderer::GetClassType();
    descriptor.init.factory = &ProduceObjectOfClass<MeshRenderer>;
    descriptor.init.className = "MeshRenderer";
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = kMeshRendererClassID;
    descriptor.init.size = static_cast<int32_t>(sizeof(MeshRenderer));
    descriptor.type = &s_MeshRendererType;
    RegisterType(descriptor);
}
