#pragma once
// Process-wide slots through which core code reaches optional modules that may
// be absent: the module installs its interface object when it starts and
// clears the slot when it shuts down; readers do without the service while a
// slot is null. The interfaces themselves belong to their modules.

struct Vector3f;

class AnimationModuleInterface;
class AnimationNetworkModuleInterface;
class AudioModuleInterface;
class CanvasModuleInterface;
class ClothModuleInterface;
class ClusterRenderingModuleInterface;
class IMGUIModuleInterface;
class NetworkTransportModuleInterface;
class OcclusionCullingModuleInterface;
class ParticleSystemModuleInterface;
class PauseStateModuleInterface;
class Physics2DQueryModuleInterface;
class PhysicsModuleInterface;
class PhysicsQueryModuleInterface;
class RealtimeGIModuleInterface;
class ScreenCaptureModuleInterface;
class TerrainModuleInterface;
class TerrainPhysicsModuleInterface;
class TextRenderingModuleInterface;
class VehiclesModuleInterface;
class VideoModuleInterface;
class VRModuleInterface;

// The slots in their fixed order, as one list for the declarations and definitions.
#define ORVIX_FOR_EACH_MODULE_INTERFACE_SLOT(SLOT)                                                                     \
    SLOT(Physics2DQuery, Physics2DQueryModuleInterface)                                                                \
    SLOT(Cloth, ClothModuleInterface)                                                                                  \
    SLOT(Physics, PhysicsModuleInterface)                                                                              \
    SLOT(TextRendering, TextRenderingModuleInterface)                                                                  \
    SLOT(ScreenCapture, ScreenCaptureModuleInterface)                                                                  \
    SLOT(PauseState, PauseStateModuleInterface)                                                                        \
    SLOT(IMGUI, IMGUIModuleInterface)                                                                                  \
    SLOT(NetworkTransport, NetworkTransportModuleInterface)                                                            \
    SLOT(OcclusionCulling, OcclusionCullingModuleInterface)                                                            \
    SLOT(RealtimeGI, RealtimeGIModuleInterface)                                                                        \
    SLOT(ParticleSystem, ParticleSystemModuleInterface)                                                                \
    SLOT(Audio, AudioModuleInterface)                                                                                  \
    SLOT(Animation, AnimationModuleInterface)                                                                          \
    SLOT(Vehicles, VehiclesModuleInterface)                                                                            \
    SLOT(VR, VRModuleInterface)                                                                                        \
    SLOT(PhysicsQuery, PhysicsQueryModuleInterface)                                                                    \
    SLOT(ClusterRendering, ClusterRenderingModuleInterface)                                                            \
    SLOT(Video, VideoModuleInterface)                                                                                  \
    SLOT(Canvas, CanvasModuleInterface)                                                                                \
    SLOT(Terrain, TerrainModuleInterface)                                                                              \
    SLOT(AnimationNetwork, AnimationNetworkModuleInterface)                                                            \
    SLOT(TerrainPhysics, TerrainPhysicsModuleInterface)

#define ORVIX_DECLARE_MODULE_INTERFACE_SLOT(Name, Type)                                                                \
    Type* Get##Name##Interface();                                                                                      \
    void Set##Name##Interface(Type* moduleInterface);
ORVIX_FOR_EACH_MODULE_INTERFACE_SLOT(ORVIX_DECLARE_MODULE_INTERFACE_SLOT)
#undef ORVIX_DECLARE_MODULE_INTERFACE_SLOT

// True when the box (centre, extents) overlaps at least one of count boxes,
// each stored as centre then extents; boxes that only touch overlap.
bool BoxOverlapsAnyBox(const Vector3f& centre, const Vector3f& extents, const Vector3f* boxes, int count);
