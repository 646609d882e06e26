#pragma once
// Native side of OrvixEngine.Gizmos: gizmos draw nothing in the player, and
// the colour and matrix are not kept.
#include <cstddef>

#include "artifacts/generated/common/runtime/InternalCallTable.h"

struct ColorRGBA;
class Matrix4x4f;

namespace GizmosBindings
{
// Every drawing call; its arguments are ignored.
void DrawNothing();
void INTERNAL_get_color(ColorRGBA* out);
void INTERNAL_set_color(const ColorRGBA* value);
void INTERNAL_get_matrix(Matrix4x4f* out);
void INTERNAL_set_matrix(const Matrix4x4f* value);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace GizmosBindings
