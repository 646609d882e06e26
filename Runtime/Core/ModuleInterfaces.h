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

#define ORVIX_MODULE_INTERFACE_SLOT(Name, Type)                                                                        \
    Type* Get##Name##Interface();                                                                                      \
    void Set##Name##Interface(Type* moduleInterface);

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

// True when the box (centre, extents) overlaps at least one of count boxes,
// each stored as centre then extents; boxes that only touch overlap.
bool BoxOverlapsAnyBox(const Vector3f& centre, const Vector3f& extents, const Vector3f* boxes, int count);
