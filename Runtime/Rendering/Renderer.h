#pragma once
// The base of every component that draws: its bounds in local and world
// space and the transform they are expressed for. Renderers bring their
// cached transform data up to date before answering.
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Objects/Component.h"

class Transform;

struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
};

class Renderer : public Component
{
public:
    Renderer(MemoryLabel label, ObjectCreationMode mode);
    ~Renderer() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void GetWorldAABB(AABB& out);
    void GetLocalAABB(AABB& out);
    const TransformInfo& GetTransformInfo();
    // Its own GameObject's Transform, or for a statically batched renderer the
    // batch root's (null when that root is gone).
    Transform* GetRenderingTransform() const;

    // The bounds of what it draws, in its own local space.
    void SetLocalAABB(const AABB& bounds);
    // Statically batched renderers are expressed in the space of the batch root.
    void SetStaticBatchRoot(InstanceID root);
    void ClearStaticBatchRoot() { m_IsStaticBatched = false; }
    bool IsStaticBatched() const { return m_IsStaticBatched; }

    // The materials by slot, as instance IDs (0 = none).
    int GetMaterialCount() const { return static_cast<int>(m_Materials.size()); }
    // 0 for a slot the list does not hold.
    InstanceID GetMaterial(int index) const;
    // Stores the material at the slot, growing the list with empty slots up to
    // it; a negative slot is ignored.
    void SetMaterial(InstanceID material, int index);

protected:
    // Renderers whose bounds come from elsewhere (a mesh, a skin) refresh them here.
    virtual void UpdateLocalAABB() {}

private:
    void UpdateTransformInfo();

    TransformInfo m_TransformInfo;
    dynamic_array<InstanceID> m_Materials;
    InstanceID m_StaticBatchRoot;
    bool m_IsStaticBatched;
};

class SkinnedMeshRenderer : public Renderer
{
public:
    using Renderer::Renderer;
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
};

// Renderer (abstract) and SkinnedMeshRenderer with the type registry.
void RegisterRendererClasses();
