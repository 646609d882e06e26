#include "Runtime/Rendering/Renderer.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/FieldRenameRegistry.h"

namespace
{
TypeRecord s_RendererType = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_SkinnedMeshRendererType = ORVIX_UNREGISTERED_TYPE_RECORD;

void RegisterClass(TypeRecord& record, const TypeRecord* base, ObjectFactory factory, const char* name, int32_t id,
                   int32_t size, void (*initialize)() = nullptr)
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = base;
    descriptor.init.factory = factory;
    descriptor.init.className = name;
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = id;
    descriptor.init.size = size;
    descriptor.init.isAbstract = factory == nullptr ? 1 : 0;
    descriptor.type = &record;
    descriptor.initializeCallback = initialize;
    RegisterType(descriptor);
}

void InitializeSkinnedMeshRendererClass()
{
    RegisterRenamedSerializedField("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterRenamedSerializedField("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
}

const AABB kZeroBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
} // namespace

Renderer::Renderer(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode), m_Materials(label), m_StaticBatchRoot(0), m_IsStaticBatched(false)
{
    m_TransformInfo.worldMatrix.SetIdentity();
    m_TransformInfo.worldAABB = kZeroBox;
    m_TransformInfo.localAABB = kZeroBox;
}

Renderer::~Renderer() = default;

const TypeRecord* Renderer::GetType() const
{
    return &s_RendererType;
}

const TypeRecord* Renderer::GetClassType()
{
    return &s_RendererType;
}

const TypeRecord* SkinnedMeshRenderer::GetType() const
{
    return &s_SkinnedMeshRendererType;
}

const TypeRecord* SkinnedMeshRenderer::GetClassType()
{
    return &s_SkinnedMeshRendererType;
}

void Renderer::SetLocalAABB(const AABB& bounds)
{
    m_TransformInfo.localAABB = bounds;
}

void Renderer::SetStaticBatchRoot(InstanceID root)
{
    m_StaticBatchRoot = root;
    m_IsStaticBatched = true;
}

InstanceID Renderer::GetMaterial(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Materials.size())
        return 0;
    return m_Materials[static_cast<size_t>(index)];
}

void Renderer::SetMaterial(InstanceID material, int index)
{
    if (index < 0)
        return;
    while (m_Materials.size() <= static_cast<size_t>(index))
    {
        if (!m_Materials.push_back(0))
            return;
    }
    m_Materials[static_cast<size_t>(index)] = material;
}

Transform* Renderer::GetRenderingTransform() const
{
    if (m_IsStaticBatched)
    {
        Object* root = InstanceIDToObject(m_StaticBatchRoot, false);
        if (root == nullptr || !root->IsDerivedFrom(Transform::GetClassType()))
            return nullptr;
        return static_cast<Transform*>(root);
    }
    if (m_GameObject == nullptr)
        return nullptr;
    return m_GameObject->QueryComponent<Transform>();
}

void Renderer::UpdateTransformInfo()
{
    UpdateLocalAABB();
    Transform* transform = GetRenderingTransform();
    if (transform != nullptr)
        m_TransformInfo.worldMatrix = transform->GetLocalToWorldMatrix();
    else
        m_TransformInfo.worldMatrix.SetIdentity();
    AABB::Transform(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

void Renderer::GetWorldAABB(AABB& out)
{
    UpdateTransformInfo();
    out = m_TransformInfo.worldAABB;
}

void Renderer::GetLocalAABB(AABB& out)
{
    UpdateTransformInfo();
    out = m_TransformInfo.localAABB;
}

const TransformInfo& Renderer::GetTransformInfo()
{
    UpdateTransformInfo();
    return m_TransformInfo;
}

void RegisterRendererClasses()
{
    RegisterClass(s_RendererType, Component::GetClassType(), nullptr, "Renderer", 25,
                  static_cast<int32_t>(sizeof(Renderer)));
    RegisterClass(s_SkinnedMeshRendererType, &s_RendererType, &ProduceObjectOfClass<SkinnedMeshRenderer>,
                  "SkinnedMeshRenderer", 137, static_cast<int32_t>(sizeof(SkinnedMeshRenderer)),
                  &InitializeSkinnedMeshRendererClass);
}
