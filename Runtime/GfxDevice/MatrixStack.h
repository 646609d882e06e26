#pragma once
// A small stack of matrices; the immediate-mode scripting calls keep the
// device's world, view and projection matrices on three of them.

#include <cstdint>

#include "Runtime/Math/Matrix4x4f.h"

class MatrixStack
{
public:
    static constexpr int kCapacity = 16;

    MatrixStack();

    // The previous top is kept below; at most 15 values can be held.
    void PushValue(const Matrix4x4f& matrix);
    void Pop();
    Matrix4x4f& Top() { return m_Slots[m_Count - 1]; }
    int32_t GetCount() const { return m_Count; }

private:
    Matrix4x4f m_Slots[kCapacity];
    int32_t m_Count = 1;
};

MatrixStack& GetWorldMatrixStack();
MatrixStack& GetViewMatrixStack();
MatrixStack& GetProjectionMatrixStack();
