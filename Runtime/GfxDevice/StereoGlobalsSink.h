#pragma once
// Where the stereo state publishes its constant-buffer changes. A device that
// renders stereo supplies one; the default sink ignores everything.

#include <cstdint>

class Matrix4x4f;
struct RectInt;
struct Vector4f;

class StereoGlobalsSink
{
public:
    virtual void ApplyViewport(const RectInt& rect) = 0;
    virtual void SetScissorRects(const RectInt rects[2]) = 0;
    virtual void ApplyScissorRect(const RectInt& rect) = 0;
    virtual void SetActiveEye(int eye, bool flag) = 0;
    virtual void ReservedHook() = 0;
    // Buffer 0 is the combined buffer, 1 the left-right buffer.
    virtual void RestoreGlobals(int buffer, const void* globals) = 0;
    virtual void WriteMatrix(int buffer, uint32_t byteOffset, const Matrix4x4f& matrix) = 0;
    virtual void WriteVector(int buffer, uint32_t byteOffset, const Vector4f& vector) = 0;
    virtual void StereoDrawHook() = 0;

protected:
    // Never deleted through this interface: sinks belong to their devices.
    ~StereoGlobalsSink() = default;
};

StereoGlobalsSink& GetDefaultStereoGlobalsSink();
