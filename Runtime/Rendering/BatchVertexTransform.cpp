#include "Runtime/Rendering/BatchVertexTransform.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstring>

#include "Runtime/Math/Matrix4x4f.h"

namespace
{
constexpr float kDefaultNormal[3] = {0.0f, 0.0f, 1.0f};
constexpr uint32_t kDefaultColor = 0xFFFFFFFFu;
constexpr float kDefaultTangent[4] = {1.0f, 0.0f, 0.0f, 1.0f};

inline __m128 TransformDirection(const float* v, __m128 c0, __m128 c1, __m128 c2)
{
    __m128 r = _mm_mul_ps(c0, _mm_load1_ps(v));
    r = _mm_add_ps(r, _mm_mul_ps(c1, _mm_load1_ps(v + 1)));
    return _mm_add_ps(r, _mm_mul_ps(c2, _mm_load1_ps(v + 2)));
}

inline __m128 Normalize3(__m128 v)
{
    __m128 squared = _mm_mul_ps(v, v);
    // x² + y² + z², lane 3 left out.
    __m128 sum = _mm_add_ss(squared, _mm_shuffle_ps(squared, squared, _MM_SHUFFLE(1, 1, 1, 1)));
    sum = _mm_add_ss(sum, _mm_shuffle_ps(squared, squared, _MM_SHUFFLE(2, 2, 2, 2)));
    const float length = _mm_cvtss_f32(_mm_sqrt_ss(sum));
    if (length <= 1e-30f)
        return v;
    return _mm_div_ps(v, _mm_set1_ps(length));
}

// Three floats; four when the fourth lands on bytes that are written later in the vertex.
inline void Store3(uint8_t* out, __m128 v, bool wide)
{
    if (wide)
    {
        _mm_storeu_ps(reinterpret_cast<float*>(out), v);
        return;
    }
    _mm_storel_pi(reinterpret_cast<__m64*>(out), v);
    _mm_store_ss(reinterpret_cast<float*>(out + 8), _mm_movehl_ps(v, v));
}

inline void CopyBlock(uint8_t* out, const uint8_t* source, uint32_t size)
{
    switch (size)
    {
    case 4:
        std::memcpy(out, source, 4);
        return;
    case 8:
        std::memcpy(out, source, 8);
        return;
    case 12:
        std::memcpy(out, source, 12);
        return;
    case 16:
        std::memcpy(out, source, 16);
        return;
    default:
        std::memcpy(out, source, size);
        return;
    }
}
} // namespace

uint32_t TransformVerticesForBatch(uint8_t* output, const Matrix4x4f& matrix, uint32_t vertexCount,
                                   const uint8_t* sourceVertices, int32_t normalOffset, int32_t tangentOffset,
                                   uint32_t sourceStride, const uint8_t* copiedSource, uint32_t copiedStride,
                                   uint32_t copiedSize, uint32_t transformFlags, int32_t)
{
    const bool writeNormal = normalOffset >= 0 || (transformFlags & kBatchMissingNormal) != 0;
    const bool writeColor = (transformFlags & kBatchMissingColor) != 0;
    const bool writeTexCoord0 = (transformFlags & kBatchMissingTexCoord0) != 0;
    const bool writeTangent = tangentOffset >= 0 || (transformFlags & kBatchMissingTangent) != 0;
    const bool renormalize = (transformFlags & kBatchRenormalize) != 0;

    const uint32_t normalOut = 12;
    const uint32_t colorOut = normalOut + (writeNormal ? 12 : 0);
    const uint32_t texCoordOut = colorOut + (writeColor ? 4 : 0);
    const uint32_t copiedOut = texCoordOut + (writeTexCoord0 ? 8 : 0);
    const uint32_t tangentOut = copiedOut + (copiedSource != nullptr ? copiedSize : 0);
    const uint32_t stride = tangentOut + (writeTangent ? 16 : 0);
    if (output == nullptr || sourceVertices == nullptr || vertexCount == 0)
        return stride;

    // A 16-byte store of a 12-byte value is fine while later bytes of the
    // same vertex overwrite its tail.
    const bool widePosition = stride >= 16;
    const bool wideNormal = writeNormal && normalOut + 16 <= stride;

    const __m128 c0 = _mm_loadu_ps(matrix.m_Data);
    const __m128 c1 = _mm_loadu_ps(matrix.m_Data + 4);
    const __m128 c2 = _mm_loadu_ps(matrix.m_Data + 8);
    const __m128 c3 = _mm_loadu_ps(matrix.m_Data + 12);

    const uint8_t* source = sourceVertices;
    const uint8_t* copied = copiedSource;
    uint8_t* out = output;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const float* position = reinterpret_cast<const float*>(source);
        Store3(out, _mm_add_ps(TransformDirection(position, c0, c1, c2), c3), widePosition);
        if (normalOffset >= 0)
        {
            __m128 normal = TransformDirection(reinterpret_cast<const float*>(source + normalOffset), c0, c1, c2);
            if (renormalize)
                normal = Normalize3(normal);
            Store3(out + normalOut, normal, wideNormal);
        }
        else if (writeNormal)
        {
            std::memcpy(out + normalOut, kDefaultNormal, sizeof(kDefaultNormal));
        }
        if (writeColor)
            std::memcpy(out + colorOut, &kDefaultColor, sizeof(kDefaultColor));
        if (writeTexCoord0)
            std::memset(out + texCoordOut, 0, 8);
        if (copied != nullptr)
        {
            CopyBlock(out + copiedOut, copied, copiedSize);
            copied += copiedStride;
        }
        if (tangentOffset >= 0)
        {
            const float* tangent = reinterpret_cast<const float*>(source + tangentOffset);
            __m128 direction = TransformDirection(tangent, c0, c1, c2);
            if (renormalize)
                direction = Normalize3(direction);
            // The handedness in w travels unchanged.
            Store3(out + tangentOut, direction, false);
            std::memcpy(out + tangentOut + 12, tangent + 3, sizeof(float));
        }
        else if (writeTangent)
        {
            std::memcpy(out + tangentOut, kDefaultTangent, sizeof(kDefaultTangent));
        }
        source += sourceStride;
        out += stride;
    }
    return stride;
}
