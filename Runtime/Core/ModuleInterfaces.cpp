#include "Runtime/Core/ModuleInterfaces.h"

#include <cmath>

#include "Runtime/Math/Vector3f.h"

// Written on the main thread during module start and shutdown only; readers
// load the plain pointer.
#define ORVIX_MODULE_INTERFACE_SLOT(Name, Type)                                                                        \
    namespace                                                                                                          \
    {                                                                                                                  \
    Type* g_##Name##Interface = nullptr;                                                                               \
    }                                                                                                                  \
    Type* Get##Name##Interface() { return g_##Name##Interface; }                                                       \
    void Set##Name##Interface(Type* moduleInterface) { g_##Name##Interface = moduleInterface; }

ORVIX_MODULE_INTERFACE_SLOT(Physics2DQuery, Physics2DQueryModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(Cloth, ClothModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(Physics, PhysicsModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(TextRendering, TextRenderingModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(ScreenCapture, ScreenCaptureModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(PauseState, PauseStateModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(IMGUI, IMGUIModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(NetworkTransport, NetworkTransportModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(OcclusionCulling, OcclusionCullingModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(RealtimeGI, RealtimeGIModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(ParticleSystem, ParticleSystemModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(Audio, AudioModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(Animation, AnimationModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(Vehicles, VehiclesModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(VR, VRModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(PhysicsQuery, PhysicsQueryModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(ClusterRendering, ClusterRenderingModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(Video, VideoModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(Canvas, CanvasModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(Terrain, TerrainModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(AnimationNetwork, AnimationNetworkModuleInterface)
ORVIX_MODULE_INTERFACE_SLOT(TerrainPhysics, TerrainPhysicsModuleInterface)

#undef ORVIX_MODULE_INTERFACE_SLOT

bool BoxOverlapsAnyBox(const Vector3f& centre, const Vector3f& extents, const Vector3f* boxes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& otherCentre = boxes[2 * i];
        const Vector3f& otherExtents = boxes[2 * i + 1];
        if (std::fabs(centre.x - otherCentre.x) <= extents.x + otherExtents.x &&
            std::fabs(centre.y - otherCentre.y) <= extents.y + otherExtents.y &&
            std::fabs(centre.z - otherCentre.z) <= extents.z + otherExtents.z)
            return true;
    }
    return false;
}
