#include "Runtime/Rendering/Mesh.h"

#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_MeshType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kMeshClassID = 43;
} // namespace

Mesh::Mesh(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Mesh::~Mesh() = default;

const TypeRecord* Mesh::GetType() const
{
    return &s_MeshType;
}

const TypeRecord* Mesh::GetClassType()
{
    return &s_MeshType;
}

void RegisterMeshClass()
{
    RegisterConcreteClass(s_MeshType, "Mesh", "Core", kMeshClassID, NamedObject::GetClassType(),
                          static_cast<int32_t>(sizeof(Mesh)), &ProduceObjectOfClass<Mesh>);
}
