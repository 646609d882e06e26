#pragma once
// The visible extent of a GameObject, taken from its first Renderer. A
// renderer whose bounds have extents of exactly zero counts as having none.
struct AABB;
struct Vector3f;
class GameObject;

// Zero box and false without a renderer or bounds; else the world box.
bool TryGetRendererWorldAABB(const GameObject& gameObject, AABB& out);
AABB GetRendererWorldAABB(const GameObject& gameObject);
// The bounds in the space of the renderer's rendering transform (its own
// Transform, or the static-batch root's).
bool CalculateRendererLocalAABB(const GameObject& gameObject, AABB& out);
// False and nothing written without a renderer; otherwise the eight corners
// in world space (written also when the box is empty, then false).
bool GetRendererWorldCorners(const GameObject& gameObject, Vector3f outCorners[8]);
