#include "artifacts/generated/common/runtime/GizmosBindings.gen.h"

#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Matrix4x4f.h"

namespace GizmosBindings
{
void DrawNothing() {}

void INTERNAL_get_color(ColorRGBA* out)
{
    *out = ColorRGBA{1.0f, 1.0f, 1.0f, 1.0f};
}

void INTERNAL_set_color(const ColorRGBA*) {}

void INTERNAL_get_matrix(Matrix4x4f* out)
{
    out->SetIdentity();
}

void INTERNAL_set_matrix(const Matrix4x4f*) {}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.Gizmos::INTERNAL_CALL_DrawLine", InternalCallAddress(&DrawNothing)},
    {"OrvixEngine.Gizmos::INTERNAL_CALL_DrawWireSphere", InternalCallAddress(&DrawNothing)},
    {"OrvixEngine.Gizmos::INTERNAL_CALL_DrawSphere", InternalCallAddress(&DrawNothing)},
    {"OrvixEngine.Gizmos::INTERNAL_CALL_DrawWireCube", InternalCallAddress(&DrawNothing)},
    {"OrvixEngine.Gizmos::INTERNAL_CALL_DrawCube", InternalCallAddress(&DrawNothing)},
    {"OrvixEngine.Gizmos::INTERNAL_CALL_DrawMesh", InternalCallAddress(&DrawNothing)},
    {"OrvixEngine.Gizmos::INTERNAL_CALL_DrawWireMesh", InternalCallAddress(&DrawNothing)},
    {"OrvixEngine.Gizmos::INTERNAL_CALL_DrawIcon", InternalCallAddress(&DrawNothing)},
    {"OrvixEngine.Gizmos::INTERNAL_CALL_DrawGUITexture", InternalCallAddress(&DrawNothing)},
    {"OrvixEngine.Gizmos::INTERNAL_get_color", InternalCallAddress(&INTERNAL_get_color)},
    {"OrvixEngine.Gizmos::INTERNAL_set_color", InternalCallAddress(&INTERNAL_set_color)},
    {"OrvixEngine.Gizmos::INTERNAL_get_matrix", InternalCallAddress(&INTERNAL_get_matrix)},
    {"OrvixEngine.Gizmos::INTERNAL_set_matrix", InternalCallAddress(&INTERNAL_set_matrix)},
    {"OrvixEngine.Gizmos::INTERNAL_CALL_DrawFrustum", InternalCallAddress(&DrawNothing)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace GizmosBindings
