#pragma once
// Native side of OrvixEngine.WebCamTexture and its WebCamDevice list: the
// instance calls raise NullReferenceException for a wrapper without a
// texture; the pixel getters read the image buffer only while the camera
// is open.
#include <cstddef>
#include <cstdint>

#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

namespace WebCamTextureBindings
{
// The managed WebCamDevice as the runtime lays it out.
struct ManagedWebCamDevice
{
    ManagedStringRef name;
    int32_t flags;
};
static_assert(sizeof(ManagedWebCamDevice) == 16, "a WebCamDevice element is 16 bytes");

void Internal_CreateWebCamTexture(ManagedObjectRef self, ManagedStringRef deviceName, int32_t requestedWidth,
                                  int32_t requestedHeight, int32_t requestedFPS);
void INTERNAL_CALL_Play(ManagedObjectRef self);
void INTERNAL_CALL_Pause(ManagedObjectRef self);
void INTERNAL_CALL_Stop(ManagedObjectRef self);
bool get_isPlaying(ManagedObjectRef self);
ManagedStringRef get_deviceName(ManagedObjectRef self);
void set_deviceName(ManagedObjectRef self, ManagedStringRef name);
float get_requestedFPS(ManagedObjectRef self);
void set_requestedFPS(ManagedObjectRef self, float fps);
int32_t get_requestedWidth(ManagedObjectRef self);
void set_requestedWidth(ManagedObjectRef self, int32_t width);
int32_t get_requestedHeight(ManagedObjectRef self);
void set_requestedHeight(ManagedObjectRef self, int32_t height);
ManagedArrayRef get_devices();
void INTERNAL_CALL_GetPixel(ManagedObjectRef self, int32_t x, int32_t y, ColorRGBA* color);
ManagedArrayRef GetPixels(ManagedObjectRef self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight);
ManagedArrayRef GetPixels32(ManagedObjectRef self, ManagedArrayRef colors);
int32_t get_videoRotationAngle(ManagedObjectRef self);
bool get_videoVerticallyMirrored(ManagedObjectRef self);
bool get_didUpdateThisFrame(ManagedObjectRef self);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace WebCamTextureBindings

// Registers the table; called by the video module's binding registration.
void RegisterWebCamTextureBindings();
