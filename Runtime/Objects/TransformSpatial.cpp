// Local and world space of a Transform: every value is computed from the
// hierarchy's local values by walking parent indices; nothing is cached.
#include <cmath>
#include <xmmintrin.h>

#include "Runtime/Math/Rotations.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TransformChangeDispatch.h"

namespace
{
constexpr int32_t kNone = -1;

inline Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

inline Vector3f Mul(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}

// Sign of a component by its sign bit: -0.0 counts as negative.
inline Quaternionf Mirror(Quaternionf q, const Vector3f& s)
{
    const bool nx = std::signbit(s.x);
    const bool ny = std::signbit(s.y);
    const bool nz = std::signbit(s.z);
    if (ny != nz)
        q.x = -q.x;
    if (nx != nz)
        q.y = -q.y;
    if (nx != ny)
        q.z = -q.z;
    return q;
}

// Here a zero component counts as positive.
inline Vector3f Flip(Vector3f v, const Vector3f& s)
{
    if (s.x < 0.0f)
        v.x = -v.x;
    if (s.y < 0.0f)
        v.y = -v.y;
    if (s.z < 0.0f)
        v.z = -v.z;
    return v;
}

inline float InverseScaleComponent(float s)
{
    return std::fabs(s) < 1e-9f ? 0.0f : 1.0f / s;
}

inline Vector3f InverseScale(const Vector3f& s)
{
    return Vector3f(InverseScaleComponent(s.x), InverseScaleComponent(s.y), InverseScaleComponent(s.z));
}

inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float squared = Dot(q, q);
    if (squared > 1e-30f)
        return q * (1.0f / std::sqrt(squared));
    return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

inline bool SameVector(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

inline bool SameRotation(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Column-major 3x3 of R(q)·S(s).
void RotationScale(const Quaternionf& q, const Vector3f& s, float* m)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    m[0] = (1.0f - (yy + zz)) * s.x;
    m[1] = (xy + wz) * s.x;
    m[2] = (xz - wy) * s.x;
    m[3] = (xy - wz) * s.y;
    m[4] = (1.0f - (xx + zz)) * s.y;
    m[5] = (yz + wx) * s.y;
    m[6] = (xz + wy) * s.z;
    m[7] = (yz - wx) * s.z;
    m[8] = (1.0f - (xx + yy)) * s.z;
}

// out = a·b for column-major 3x3.
void Multiply3(const float* a, const float* b, float* out)
{
    float r[9];
    for (int c = 0; c < 3; ++c)
    {
        for (int row = 0; row < 3; ++row)
            r[c * 3 + row] = a[row] * b[c * 3] + a[3 + row] * b[c * 3 + 1] + a[6 + row] * b[c * 3 + 2];
    }
    for (int i = 0; i < 9; ++i)
        out[i] = r[i];
}

// The path from node 0 down to `node`, root first; small paths on the stack.
class PathFromRoot
{
public:
    PathFromRoot(const TransformHierarchy& hierarchy, int32_t node) : m_Heap(kMemTempAlloc)
    {
        int32_t depth = 0;
        for (int32_t n = node; n != kNone; n = hierarchy.parentIndices[n])
            ++depth;
        m_Count = depth;
        m_Nodes = m_Stack;
        if (depth > kStackCount)
        {
            m_Heap.resize_uninitialized(static_cast<size_t>(depth));
            m_Nodes = m_Heap.data();
        }
        int32_t i = depth;
        for (int32_t n = node; n != kNone; n = hierarchy.parentIndices[n])
            m_Nodes[--i] = n;
    }
    int32_t Count() const { return m_Count; }
    int32_t operator[](int32_t i) const { return m_Nodes[i]; }

private:
    static constexpr int32_t kStackCount = 64;
    int32_t m_Stack[kStackCount];
    dynamic_array<int32_t> m_Heap;
    int32_t* m_Nodes;
    int32_t m_Count;
};

Vector3f InversePointThrough(const TransformHierarchy& h, int32_t node, Vector3f v)
{
    if (node == kNone)
        return v;
    PathFromRoot path(h, node);
    for (int32_t i = 0; i < path.Count(); ++i)
    {
        const TransformTRS& trs = h.localTRS[path[i]];
        v = Mul(InverseScale(trs.scale), Rotate(Conjugate(trs.rotation), v - trs.position));
    }
    return v;
}

Quaternionf InverseRotationThrough(const TransformHierarchy& h, int32_t node, Quaternionf r)
{
    if (node == kNone)
        return r;
    PathFromRoot path(h, node);
    for (int32_t i = 0; i < path.Count(); ++i)
    {
        const TransformTRS& trs = h.localTRS[path[i]];
        r = Mirror(Conjugate(trs.rotation) * r, trs.scale);
    }
    return r;
}

float SnapComponent(float x)
{
    const float a = std::fabs(x);
    if (a >= 16777216.0f)
        return x;
    if (a < 1.1920928955078125e-7f)
        return 0.0f;
    const float t = std::floor(a);
    float snapped = a;
    if (a - t < 1e-5f)
        snapped = t;
    else if (a - t > 0.99999f)
        snapped = t + 1.0f;
    else
        return x;
    return std::signbit(x) ? -snapped : snapped;
}
} // namespace

void WorldPoseToParentSpace(const TransformHierarchy& hierarchy, int32_t node, Vector3f& position,
                            Quaternionf& rotation)
{
    position = InversePointThrough(hierarchy, node, position);
    rotation = InverseRotationThrough(hierarchy, node, rotation);
}

uint64_t Transform::PositionMask() const
{
    if (m_Hierarchy == nullptr)
        return 0;
    return m_Hierarchy->positionInterest;
}

uint64_t Transform::RotationMask() const
{
    if (m_Hierarchy == nullptr)
        return 0;
    return m_Hierarchy->positionInterest | m_Hierarchy->rotationInterest;
}

uint64_t Transform::ScaleMask() const
{
    if (m_Hierarchy == nullptr)
        return 0;
    return m_Hierarchy->positionInterest | m_Hierarchy->rotationInterest | m_Hierarchy->scaleInterest;
}

bool Transform::WriteLocalPosition(const Vector3f& v, uint64_t mask)
{
    if (m_Hierarchy == nullptr)
    {
        m_LocalPosition = v;
        return false;
    }
    Vector3f& stored = m_Hierarchy->localTRS[m_NodeIndex].position;
    if (SameVector(stored, v))
        return false;
    stored = v;
    m_Hierarchy->MarkSubtreeChanged(GetNode(), mask);
    return true;
}

bool Transform::WriteLocalRotation(const Quaternionf& r, uint64_t mask)
{
    if (m_Hierarchy == nullptr)
    {
        m_LocalRotation = r;
        return false;
    }
    Quaternionf& stored = m_Hierarchy->localTRS[m_NodeIndex].rotation;
    if (SameRotation(stored, r))
        return false;
    stored = r;
    m_Hierarchy->MarkSubtreeChanged(GetNode(), mask);
    return true;
}

bool Transform::WriteLocalScale(const Vector3f& v, uint64_t mask)
{
    if (m_Hierarchy == nullptr)
    {
        m_LocalScale = v;
        return false;
    }
    Vector3f& stored = m_Hierarchy->localTRS[m_NodeIndex].scale;
    if (SameVector(stored, v))
        return false;
    stored = v;
    m_Hierarchy->UpdateTransformType(GetNode());
    m_Hierarchy->MarkSubtreeChanged(GetNode(), mask);
    return true;
}

Vector3f Transform::GetLocalPosition() const
{
    // Before its hierarchy is built a Transform is its serialized values.
    if (m_Hierarchy == nullptr)
        return m_LocalPosition;
    return m_Hierarchy->localTRS[m_NodeIndex].position;
}

Quaternionf Transform::GetLocalRotation() const
{
    if (m_Hierarchy == nullptr)
        return m_LocalRotation;
    return m_Hierarchy->localTRS[m_NodeIndex].rotation;
}

Vector3f Transform::GetLocalScale() const
{
    if (m_Hierarchy == nullptr)
        return m_LocalScale;
    return m_Hierarchy->localTRS[m_NodeIndex].scale;
}

Vector3f Transform::GetPosition() const
{
    if (m_Hierarchy == nullptr)
        return m_LocalPosition;
    const TransformHierarchy& h = *m_Hierarchy;
    int32_t n = GetNode();
    Vector3f v = h.localTRS[n].position;
    for (n = h.parentIndices[n]; n != kNone; n = h.parentIndices[n])
    {
        const TransformTRS& trs = h.localTRS[n];
        v = Rotate(trs.rotation, Mul(trs.scale, v)) + trs.position;
    }
    return v;
}

Quaternionf Transform::GetRotation() const
{
    if (m_Hierarchy == nullptr)
        return m_LocalRotation;
    const TransformHierarchy& h = *m_Hierarchy;
    int32_t n = GetNode();
    Quaternionf w = h.localTRS[n].rotation;
    for (n = h.parentIndices[n]; n != kNone; n = h.parentIndices[n])
        w = h.localTRS[n].rotation * Mirror(w, h.localTRS[n].scale);
    return w;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    if (m_Hierarchy == nullptr)
    {
        position = m_LocalPosition;
        rotation = m_LocalRotation;
        return;
    }
    const TransformHierarchy& h = *m_Hierarchy;
    int32_t n = GetNode();
    Vector3f v = h.localTRS[n].position;
    Quaternionf w = h.localTRS[n].rotation;
    for (n = h.parentIndices[n]; n != kNone; n = h.parentIndices[n])
    {
        const TransformTRS& trs = h.localTRS[n];
        v = Rotate(trs.rotation, Mul(trs.scale, v)) + trs.position;
        w = trs.rotation * Mirror(w, trs.scale);
    }
    position = v;
    rotation = w;
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    const TransformHierarchy& h = *m_Hierarchy;
    int32_t n = GetNode();
    Matrix3x3f m;
    RotationScale(h.localTRS[n].rotation, h.localTRS[n].scale, m.m_Data);
    for (n = h.parentIndices[n]; n != kNone; n = h.parentIndices[n])
    {
        float level[9];
        RotationScale(h.localTRS[n].rotation, h.localTRS[n].scale, level);
        Multiply3(level, m.m_Data, m.m_Data);
    }
    return m;
}

Matrix3x3f Transform::GetWorldScaleMatrix() const
{
    float rotation[9];
    RotationScale(GetRotation(), Vector3f(1.0f, 1.0f, 1.0f), rotation);
    // Transpose of the rotation.
    float transposed[9] = {rotation[0], rotation[3], rotation[6], rotation[1], rotation[4],
                           rotation[7], rotation[2], rotation[5], rotation[8]};
    Matrix3x3f world = GetWorldRotationAndScale();
    Matrix3x3f out;
    Multiply3(transposed, world.m_Data, out.m_Data);
    return out;
}

Vector3f Transform::GetWorldScaleLossy() const
{
    const Matrix3x3f m = GetWorldScaleMatrix();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

uint32_t Transform::GetWorldTransformType() const
{
    return m_Hierarchy->GetWorldTransformType(GetNode());
}

void Transform::WriteLocalToWorldMatrix(Matrix4x4f& out) const
{
    const TransformHierarchy& h = *m_Hierarchy;
    int32_t n = GetNode();
    // Four columns in 16-byte lanes: the basis (w lane 0) and the position
    // (w lane 1), so each level is three broadcasts per column.
    float rs[9];
    RotationScale(h.localTRS[n].rotation, h.localTRS[n].scale, rs);
    const Vector3f& p0 = h.localTRS[n].position;
    __m128 c0 = _mm_setr_ps(rs[0], rs[1], rs[2], 0.0f);
    __m128 c1 = _mm_setr_ps(rs[3], rs[4], rs[5], 0.0f);
    __m128 c2 = _mm_setr_ps(rs[6], rs[7], rs[8], 0.0f);
    __m128 c3 = _mm_setr_ps(p0.x, p0.y, p0.z, 1.0f);
    for (n = h.parentIndices[n]; n != kNone; n = h.parentIndices[n])
    {
        const TransformTRS& trs = h.localTRS[n];
        RotationScale(trs.rotation, trs.scale, rs);
        const __m128 a0 = _mm_setr_ps(rs[0], rs[1], rs[2], 0.0f);
        const __m128 a1 = _mm_setr_ps(rs[3], rs[4], rs[5], 0.0f);
        const __m128 a2 = _mm_setr_ps(rs[6], rs[7], rs[8], 0.0f);
        const __m128 a3 = _mm_setr_ps(trs.position.x, trs.position.y, trs.position.z, 1.0f);
        const auto apply = [&](__m128 c) {
            const __m128 x = _mm_shuffle_ps(c, c, _MM_SHUFFLE(0, 0, 0, 0));
            const __m128 y = _mm_shuffle_ps(c, c, _MM_SHUFFLE(1, 1, 1, 1));
            const __m128 z = _mm_shuffle_ps(c, c, _MM_SHUFFLE(2, 2, 2, 2));
            const __m128 w = _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 3, 3));
            return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a0, x), _mm_mul_ps(a1, y)),
                              _mm_add_ps(_mm_mul_ps(a2, z), _mm_mul_ps(a3, w)));
        };
        c0 = apply(c0);
        c1 = apply(c1);
        c2 = apply(c2);
        c3 = apply(c3);
    }
    _mm_storeu_ps(out.m_Data, c0);
    _mm_storeu_ps(out.m_Data + 4, c1);
    _mm_storeu_ps(out.m_Data + 8, c2);
    _mm_storeu_ps(out.m_Data + 12, c3);
    out.m_Data[3] = 0.0f;
    out.m_Data[7] = 0.0f;
    out.m_Data[11] = 0.0f;
    out.m_Data[15] = 1.0f;
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f out;
    WriteLocalToWorldMatrix(out);
    return out;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    const TransformHierarchy& h = *m_Hierarchy;
    // M = INV(n)·INV(parent)·…·INV(root), as 3x4 column-major.
    float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    bool first = true;
    for (int32_t n = GetNode(); n != kNone; n = h.parentIndices[n])
    {
        const TransformTRS& trs = h.localTRS[n];
        float rotation[9];
        RotationScale(trs.rotation, Vector3f(1.0f, 1.0f, 1.0f), rotation);
        const Vector3f inv = InverseScale(trs.scale);
        // INV = S(inv)·Rᵀ with translation −S(inv)·Rᵀ·p.
        float level[12];
        for (int c = 0; c < 3; ++c)
        {
            level[c * 3] = inv.x * rotation[0 * 3 + c];
            level[c * 3 + 1] = inv.y * rotation[1 * 3 + c];
            level[c * 3 + 2] = inv.z * rotation[2 * 3 + c];
        }
        const Vector3f p = trs.position;
        for (int row = 0; row < 3; ++row)
            level[9 + row] = -(level[row] * p.x + level[3 + row] * p.y + level[6 + row] * p.z);
        if (first)
        {
            for (int i = 0; i < 12; ++i)
                m[i] = level[i];
            first = false;
            continue;
        }
        // m = m·level.
        float r[12];
        for (int c = 0; c < 4; ++c)
        {
            const float x = level[c * 3], y = level[c * 3 + 1], z = level[c * 3 + 2];
            for (int row = 0; row < 3; ++row)
                r[c * 3 + row] = m[row] * x + m[3 + row] * y + m[6 + row] * z;
        }
        for (int row = 0; row < 3; ++row)
            r[9 + row] += m[9 + row];
        for (int i = 0; i < 12; ++i)
            m[i] = r[i];
    }
    Matrix4x4f out;
    for (int c = 0; c < 4; ++c)
    {
        out.m_Data[c * 4] = m[c * 3];
        out.m_Data[c * 4 + 1] = m[c * 3 + 1];
        out.m_Data[c * 4 + 2] = m[c * 3 + 2];
        out.m_Data[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
    return out;
}

Matrix3x3f Transform::GetWorldToLocalRotationAndScale() const
{
    const Matrix4x4f m = GetWorldToLocalMatrix();
    Matrix3x3f out;
    for (int c = 0; c < 3; ++c)
    {
        for (int row = 0; row < 3; ++row)
            out.Get(row, c) = m.Get(row, c);
    }
    return out;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f out;
    out.SetTR(position, rotation);
    return out;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f out;
    out.SetTRInverse(position, rotation);
    return out;
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    const TransformHierarchy& h = *m_Hierarchy;
    Vector3f v = point;
    for (int32_t n = GetNode(); n != kNone; n = h.parentIndices[n])
    {
        const TransformTRS& trs = h.localTRS[n];
        v = Rotate(trs.rotation, Mul(trs.scale, v)) + trs.position;
    }
    return v;
}

Vector3f Transform::TransformVector(const Vector3f& vector) const
{
    const TransformHierarchy& h = *m_Hierarchy;
    Vector3f v = vector;
    for (int32_t n = GetNode(); n != kNone; n = h.parentIndices[n])
        v = Rotate(h.localTRS[n].rotation, Mul(h.localTRS[n].scale, v));
    return v;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    const TransformHierarchy& h = *m_Hierarchy;
    int32_t n = GetNode();
    Vector3f v = Rotate(h.localTRS[n].rotation, direction);
    for (n = h.parentIndices[n]; n != kNone; n = h.parentIndices[n])
        v = Rotate(h.localTRS[n].rotation, Flip(v, h.localTRS[n].scale));
    return v;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    return InversePointThrough(*m_Hierarchy, GetNode(), point);
}

Vector3f Transform::InverseTransformVector(const Vector3f& vector) const
{
    const TransformHierarchy& h = *m_Hierarchy;
    PathFromRoot path(h, GetNode());
    Vector3f v = vector;
    for (int32_t i = 0; i < path.Count(); ++i)
    {
        const TransformTRS& trs = h.localTRS[path[i]];
        v = Mul(InverseScale(trs.scale), Rotate(Conjugate(trs.rotation), v));
    }
    return v;
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    const TransformHierarchy& h = *m_Hierarchy;
    PathFromRoot path(h, GetNode());
    Vector3f v = direction;
    for (int32_t i = 0; i < path.Count(); ++i)
    {
        const TransformTRS& trs = h.localTRS[path[i]];
        v = Rotate(Conjugate(trs.rotation), v);
        if (i + 1 < path.Count())
            v = Flip(v, trs.scale);
    }
    return v;
}

Vector3f Transform::GetLocalEulerAngles(int32_t order) const
{
    return QuaternionToEuler(GetLocalRotation(), static_cast<RotationOrder>(order)) * 57.29578f;
}

Vector3f Transform::CalculatePositionOfLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint) const
{
    return GetPosition() + worldPoint - TransformPoint(localPoint);
}

bool Transform::GetHasChanged() const
{
    const uint64_t mask = GetHasChangedMask();
    return mask != 0 && m_Hierarchy != nullptr && (m_Hierarchy->changed[m_NodeIndex] & mask) != 0;
}

void Transform::QueueChangeDispatch()
{
    if (m_Hierarchy != nullptr)
        GetTransformChangeDispatch()->QueueHierarchy(*m_Hierarchy);
}

void Transform::SetLocalPosition(const Vector3f& v)
{
    if (WriteLocalPosition(v, PositionMask()))
        QueueChangeDispatch();
}

void Transform::SetPositionNoDispatch(const Vector3f& v)
{
    if (m_Hierarchy == nullptr)
    {
        WriteLocalPosition(v, 0);
        return;
    }
    WriteLocalPosition(InversePointThrough(*m_Hierarchy, m_Hierarchy->parentIndices[m_NodeIndex], v),
                       PositionMask());
}

void Transform::SetPosition(const Vector3f& v)
{
    if (m_Hierarchy == nullptr)
    {
        WriteLocalPosition(v, 0);
        return;
    }
    if (WriteLocalPosition(InversePointThrough(*m_Hierarchy, m_Hierarchy->parentIndices[m_NodeIndex], v),
                           PositionMask()))
        QueueChangeDispatch();
}

void Transform::SetLocalRotation(const Quaternionf& r)
{
    if (WriteLocalRotation(NormalizeSafe(r), RotationMask()))
        QueueChangeDispatch();
}

void Transform::SetRotationNoDispatch(const Quaternionf& r)
{
    if (m_Hierarchy == nullptr)
    {
        WriteLocalRotation(NormalizeSafe(r), 0);
        return;
    }
    const Quaternionf local = InverseRotationThrough(*m_Hierarchy, m_Hierarchy->parentIndices[m_NodeIndex], r);
    WriteLocalRotation(NormalizeSafe(local), RotationMask());
}

void Transform::SetRotation(const Quaternionf& r)
{
    if (m_Hierarchy == nullptr)
    {
        WriteLocalRotation(NormalizeSafe(r), 0);
        return;
    }
    const Quaternionf local = InverseRotationThrough(*m_Hierarchy, m_Hierarchy->parentIndices[m_NodeIndex], r);
    if (WriteLocalRotation(NormalizeSafe(local), RotationMask()))
        QueueChangeDispatch();
}

void Transform::SetLocalScale(const Vector3f& v)
{
    if (WriteLocalScale(v, ScaleMask()))
        QueueChangeDispatch();
}

void Transform::SetPositionAndRotationNoDispatch(const Vector3f& v, const Quaternionf& r)
{
    if (m_Hierarchy == nullptr)
    {
        WriteLocalPosition(v, 0);
        WriteLocalRotation(NormalizeSafe(r), 0);
        return;
    }
    Vector3f position = v;
    Quaternionf rotation = r;
    WorldPoseToParentSpace(*m_Hierarchy, m_Hierarchy->parentIndices[m_NodeIndex], position, rotation);
    const bool moved = WriteLocalPosition(position, PositionMask());
    const bool turned = WriteLocalRotation(NormalizeSafe(rotation), RotationMask());
    (void)moved;
    (void)turned;
}

void Transform::SetPositionAndRotation(const Vector3f& v, const Quaternionf& r)
{
    if (m_Hierarchy == nullptr)
    {
        WriteLocalPosition(v, 0);
        WriteLocalRotation(NormalizeSafe(r), 0);
        return;
    }
    Vector3f position = v;
    Quaternionf rotation = r;
    WorldPoseToParentSpace(*m_Hierarchy, m_Hierarchy->parentIndices[m_NodeIndex], position, rotation);
    const bool moved = WriteLocalPosition(position, PositionMask());
    const bool turned = WriteLocalRotation(NormalizeSafe(rotation), RotationMask());
    if (moved || turned)
        QueueChangeDispatch();
}

void Transform::SetLocalPositionRotationScale(const Vector3f& v, const Quaternionf& r, const Vector3f& s)
{
    const bool moved = WriteLocalPosition(v, PositionMask());
    const bool turned = WriteLocalRotation(NormalizeSafe(NormalizeSafe(r)), RotationMask());
    const bool scaled = WriteLocalScale(s, ScaleMask());
    if (moved || turned || scaled)
        QueueChangeDispatch();
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees, int32_t order)
{
    SetLocalRotation(NormalizeSafe(EulerToQuaternion(degrees * 0.017453292f, static_cast<RotationOrder>(order))));
}

void Transform::RotateAroundLocal(const Vector3f& axis, float angle)
{
    const float squared = Dot(axis, axis);
    if (squared <= 1e-5f)
        return;
    const Vector3f u = axis / std::sqrt(squared);
    const float half = angle * 0.5f;
    const float sine = std::sin(half);
    const Quaternionf turn(u.x * sine, u.y * sine, u.z * sine, std::cos(half));
    SetLocalRotation(turn * GetLocalRotation());
}

void Transform::RotateAround(const Vector3f& worldAxis, float angle)
{
    const float squared = Dot(worldAxis, worldAxis);
    const Vector3f u = squared > 1e-30f ? worldAxis / std::sqrt(squared) : Vector3f(0.0f, 0.0f, 0.0f);
    const float half = angle * 0.5f;
    const float sine = std::sin(half);
    const Quaternionf turn(u.x * sine, u.y * sine, u.z * sine, std::cos(half));
    SetRotation(turn * GetRotation());
}

void Transform::SetPositionOfLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint)
{
    SetPosition(CalculatePositionOfLocalPoint(worldPoint, localPoint));
}

void Transform::SetHasChanged(bool flag)
{
    if (m_Hierarchy == nullptr)
        return;
    const uint64_t mask = GetHasChangedMask();
    if (mask != 0)
        m_Hierarchy->SetChanged(GetNode(), mask, flag);
}

void Transform::SetLocalPositionNoDispatch(const Vector3f& v, uint64_t extra)
{
    WriteLocalPosition(v, PositionMask() | extra);
}

void Transform::SetLocalRotationNoDispatch(const Quaternionf& r, uint64_t extra)
{
    WriteLocalRotation(NormalizeSafe(r), RotationMask() | extra);
}

void Transform::SetLocalScaleNoDispatch(const Vector3f& v, uint64_t extra)
{
    WriteLocalScale(v, ScaleMask() | extra);
}

void Transform::SetLocalPositionExcluding(const Vector3f& v, uint64_t excluded)
{
    WriteLocalPosition(v, PositionMask() & ~excluded);
}

void Transform::SnapLocalPositionAndScale()
{
    if (m_Hierarchy == nullptr)
        return;
    const TransformTRS& trs = m_Hierarchy->localTRS[m_NodeIndex];
    const Vector3f p(SnapComponent(trs.position.x), SnapComponent(trs.position.y), SnapComponent(trs.position.z));
    const Vector3f s(SnapComponent(trs.scale.x), SnapComponent(trs.scale.y), SnapComponent(trs.scale.z));
    WriteLocalPosition(p, PositionMask());
    WriteLocalScale(s, ScaleMask());
}

void Transform::MarkScaleChanged()
{
    if (m_Hierarchy == nullptr)
        return;
    m_Hierarchy->MarkSubtreeChanged(GetNode(), m_Hierarchy->scaleInterest);
    QueueChangeDispatch();
}

bool SetWorldPose(TransformHierarchy& hierarchy, int32_t node, const Vector3f& position, const Quaternionf& rotation,
                  const Matrix3x3f& worldScale)
{
    Transform& t = *hierarchy.transforms[node];
    const int32_t parent = hierarchy.parentIndices[node];
    Vector3f localPosition = position;
    Quaternionf localRotation = rotation;
    WorldPoseToParentSpace(hierarchy, parent, localPosition, localRotation);
    localRotation = NormalizeSafe(localRotation);
    bool changed = false;
    const uint64_t p = hierarchy.positionInterest;
    const uint64_t r = p | hierarchy.rotationInterest;
    const uint64_t s = r | hierarchy.scaleInterest;
    TransformTRS& trs = hierarchy.localTRS[node];
    if (!SameVector(trs.position, localPosition))
    {
        trs.position = localPosition;
        hierarchy.MarkSubtreeChanged(node, p);
        changed = true;
    }
    if (!SameRotation(trs.rotation, localRotation))
    {
        trs.rotation = localRotation;
        hierarchy.MarkSubtreeChanged(node, r);
        changed = true;
    }

    // Local scale: the world rotation-and-scale taken into the parent's space,
    // with the new local rotation removed; what remains off the diagonal is
    // skew the parent cannot express.
    float worldRotation[9];
    RotationScale(rotation, Vector3f(1.0f, 1.0f, 1.0f), worldRotation);
    float worldRS[9];
    Multiply3(worldRotation, worldScale.m_Data, worldRS);
    float localRS[9];
    if (parent != kNone)
    {
        const Matrix3x3f parentInverse = hierarchy.transforms[parent]->GetWorldToLocalRotationAndScale();
        Multiply3(parentInverse.m_Data, worldRS, localRS);
    }
    else
    {
        for (int i = 0; i < 9; ++i)
            localRS[i] = worldRS[i];
    }
    float localRotationMatrix[9];
    RotationScale(localRotation, Vector3f(1.0f, 1.0f, 1.0f), localRotationMatrix);
    const float transposed[9] = {localRotationMatrix[0], localRotationMatrix[3], localRotationMatrix[6],
                                 localRotationMatrix[1], localRotationMatrix[4], localRotationMatrix[7],
                                 localRotationMatrix[2], localRotationMatrix[5], localRotationMatrix[8]};
    float scaleMatrix[9];
    Multiply3(transposed, localRS, scaleMatrix);
    const Vector3f localScale(scaleMatrix[0], scaleMatrix[4], scaleMatrix[8]);
    if (!SameVector(trs.scale, localScale))
    {
        trs.scale = localScale;
        hierarchy.UpdateTransformType(node);
        hierarchy.MarkSubtreeChanged(node, s);
        changed = true;
    }
    (void)t;
    return changed;
}
