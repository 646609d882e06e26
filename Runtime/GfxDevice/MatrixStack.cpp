#include "Runtime/GfxDevice/MatrixStack.h"

#include "Runtime/Logging/LogMessage.h"

MatrixStack::MatrixStack()
{
    m_Slots[0] = Matrix4x4f::identity;
}

void MatrixStack::PushValue(const Matrix4x4f& matrix)
{
    if (m_Count > kCapacity - 1)
    {
        LogMessage("Matrix stack full depth reached", 0, "", 0, kLogModeError, 0, 0, 0);
        return;
    }
    ++m_Count;
    m_Slots[m_Count - 2] = matrix;
}

void MatrixStack::Pop()
{
    if (m_Count < 2)
    {
        LogMessage("Matrix stack empty", 0, "", 0, kLogModeError, 0, 0, 0);
        return;
    }
    --m_Count;
}

namespace
{
MatrixStack gWorldStack;
MatrixStack gViewStack;
MatrixStack gProjectionStack;
} // namespace

MatrixStack& GetWorldMatrixStack()
{
    return gWorldStack;
}

MatrixStack& GetViewMatrixStack()
{
    return gViewStack;
}

MatrixStack& GetProjectionMatrixStack()
{
    return gProjectionStack;
}
