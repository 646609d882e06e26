#include "Runtime/Rendering/RendererBounds.h"

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Rendering/Renderer.h"

namespace
{
const AABB kZeroBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

Renderer* FindRenderer(const GameObject& gameObject)
{
    return static_cast<Renderer*>(gameObject.QueryComponentByType(Renderer::GetClassType()));
}

bool HasZeroExtent(const AABB& box)
{
    return box.m_Extent.x == 0.0f && box.m_Extent.y == 0.0f && box.m_Extent.z == 0.0f;
}

// A batch root that is gone leaves the bounds where the renderer last had them.
Matrix4x4f RenderingLocalToWorld(const Renderer& renderer)
{
    Matrix4x4f m;
    if (const Transform* transform = renderer.GetRenderingTransform())
        return transform->GetLocalToWorldMatrix();
    m.SetIdentity();
    return m;
}

Matrix4x4f RenderingWorldToLocal(const Renderer& renderer)
{
    Matrix4x4f m;
    if (const Transform* transform = renderer.GetRenderingTransform())
        return transform->GetWorldToLocalMatrix();
    m.SetIdentity();
    return m;
}
} // namespace

bool TryGetRendererWorldAABB(const GameObject& gameObject, AABB& out)
{
    Renderer* renderer = FindRenderer(gameObject);
    if (renderer == nullptr)
    {
        out = kZeroBox;
        return false;
    }
    renderer->GetWorldAABB(out);
    if (HasZeroExtent(out))
    {
        out = kZeroBox;
        return false;
    }
    return true;
}

AABB GetRendererWorldAABB(const GameObject& gameObject)
{
    AABB box;
    TryGetRendererWorldAABB(gameObject, box);
    return box;
}

bool CalculateRendererLocalAABB(const GameObject& gameObject, AABB& out)
{
    Renderer* renderer = FindRenderer(gameObject);
    if (renderer == nullptr)
    {
        out = kZeroBox;
        return false;
    }
    const TransformInfo& info = renderer->GetTransformInfo();
    if (HasZeroExtent(info.localAABB))
    {
        out = kZeroBox;
        return false;
    }
    // The world matrix applies first, then the rendering transform's inverse.
    Matrix4x4f m;
    const Matrix4x4f worldToLocal = RenderingWorldToLocal(*renderer);
    MultiplyMatrices4x4(&worldToLocal, &info.worldMatrix, &m);
    AABB::Transform(info.localAABB, m, out);
    return true;
}

bool GetRendererWorldCorners(const GameObject& gameObject, Vector3f outCorners[8])
{
    Renderer* renderer = FindRenderer(gameObject);
    if (renderer == nullptr)
        return false;
    AABB box;
    if (renderer->IsDerivedFrom(SkinnedMeshRenderer::GetClassType()))
    {
        renderer->GetWorldAABB(box);
        box.ComputeCorners(outCorners);
    }
    else
    {
        renderer->GetLocalAABB(box);
        box.ComputeCorners(outCorners);
        const Matrix4x4f localToWorld = RenderingLocalToWorld(*renderer);
        for (int i = 0; i < 8; ++i)
            outCorners[i] = localToWorld.MultiplyPoint3(outCorners[i]);
    }
    return !HasZeroExtent(box);
}
