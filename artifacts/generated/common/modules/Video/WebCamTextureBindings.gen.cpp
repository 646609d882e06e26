#include "artifacts/generated/common/modules/Video/WebCamTextureBindings.gen.h"

#include <cstring>

#include "Modules/Video/WebCamTexture.h"
#include "Platform/Linux/WebCamTextureLinux.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace WebCamTextureBindings
{
namespace
{
WebCamTexture* Self(ManagedObjectRef self)
{
    return NativeSelfOrRaise<WebCamTexture>(self);
}

void StoreReference(void* slot, void* value)
{
    MonoApiTable& mono = GetMonoApi();
    if (mono.mono_gc_wbarrier_generic_store != nullptr)
        mono.mono_gc_wbarrier_generic_store(slot, static_cast<MonoObject*>(value));
    else
        std::memcpy(slot, &value, sizeof value);
}

// The stored name, else the first camera (or the message and its text).
EngineString DeviceNameOrDefault(const WebCamTexture& texture)
{
    if (!texture.GetDeviceName().empty())
        return texture.GetDeviceName();
    EngineString name(kMemString);
    if (!GetDefaultWebCamDeviceName(name))
        name = "no camera available.";
    return name;
}
} // namespace

void Internal_CreateWebCamTexture(ManagedObjectRef self, ManagedStringRef deviceName, int32_t requestedWidth,
                                  int32_t requestedHeight, int32_t requestedFPS)
{
    const EngineString name = EngineStringFromManaged(deviceName);
    auto* texture = static_cast<WebCamTexture*>(CreateWebCamTextureLinux(kMemBaseObject, kObjectCreateNormal));
    if (texture == nullptr)
        return;
    AssignInstanceIDAndRegister(texture);
    texture->Reset();
    BindManagedWrapper(self, texture);
    texture->AwakeAfterLoad(4);
    texture->SetRequestedWidth(requestedWidth);
    texture->SetRequestedHeight(requestedHeight);
    texture->SetRequestedFPS(static_cast<float>(requestedFPS));
    texture->SetDeviceName(name.empty() ? DeviceNameOrDefault(*texture) : name);
}

void INTERNAL_CALL_Play(ManagedObjectRef self)
{
    if (WebCamTexture* texture = Self(self))
        texture->Play();
}

void INTERNAL_CALL_Pause(ManagedObjectRef self)
{
    if (WebCamTexture* texture = Self(self))
        texture->Pause();
}

void INTERNAL_CALL_Stop(ManagedObjectRef self)
{
    if (WebCamTexture* texture = Self(self))
        texture->Stop();
}

bool get_isPlaying(ManagedObjectRef self)
{
    const WebCamTexture* texture = Self(self);
    return texture != nullptr && texture->IsPlaying();
}

ManagedStringRef get_deviceName(ManagedObjectRef self)
{
    const WebCamTexture* texture = Self(self);
    return texture != nullptr ? NewManagedStringFrom(DeviceNameOrDefault(*texture)) : nullptr;
}

void set_deviceName(ManagedObjectRef self, ManagedStringRef name)
{
    if (WebCamTexture* texture = Self(self))
        texture->SetDeviceName(EngineStringFromManaged(name));
}

float get_requestedFPS(ManagedObjectRef self)
{
    const WebCamTexture* texture = Self(self);
    return texture != nullptr ? texture->GetRequestedFPS() : 0.0f;
}

void set_requestedFPS(ManagedObjectRef self, float fps)
{
    if (WebCamTexture* texture = Self(self))
        texture->SetRequestedFPS(fps);
}

int32_t get_requestedWidth(ManagedObjectRef self)
{
    const WebCamTexture* texture = Self(self);
    return texture != nullptr ? texture->GetRequestedWidth() : 0;
}

void set_requestedWidth(ManagedObjectRef self, int32_t width)
{
    if (WebCamTexture* texture = Self(self))
        texture->SetRequestedWidth(width);
}

int32_t get_requestedHeight(ManagedObjectRef self)
{
    const WebCamTexture* texture = Self(self);
    return texture != nullptr ? texture->GetRequestedHeight() : 0;
}

void set_requestedHeight(ManagedObjectRef self, int32_t height)
{
    if (WebCamTexture* texture = Self(self))
        texture->SetRequestedHeight(height);
}

ManagedArrayRef get_devices()
{
    dynamic_array<WebCamDeviceEntry> devices(kMemWebCam);
    GetWebCamDevices(devices, true);
    // An assembly without the struct gets no list, and nothing is reported.
    ScriptingClass* deviceClass =
        reinterpret_cast<ScriptingClass*>(FindClassInLoadedImages("OrvixEngine", "WebCamDevice"));
    if (deviceClass == nullptr)
        return nullptr;
    ManagedArrayRef array =
        NewManagedArray(deviceClass, static_cast<int>(sizeof(ManagedWebCamDevice)), static_cast<int>(devices.size()));
    for (size_t i = 0; array != nullptr && i < devices.size(); ++i)
    {
        auto* element = static_cast<ManagedWebCamDevice*>(
            ManagedArrayElementAddress(array, static_cast<int>(i), static_cast<int>(sizeof(ManagedWebCamDevice))));
        StoreReference(&element->name, NewManagedStringFrom(devices[i].name));
        element->flags = devices[i].flags;
    }
    return array;
}

namespace
{
ColorRGBA PixelAt(const WebCamTexture& texture, int column, int row)
{
    const auto* pixel = reinterpret_cast<const uint8_t*>(
        texture.GetImageBuffer() + static_cast<size_t>(row) * static_cast<size_t>(texture.GetGPUWidth()) + column);
    return ColorRGBA(pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, pixel[3] / 255.0f);
}

void LogPixelError(const WebCamTexture& texture, const EngineString& text)
{
    LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, texture.GetInstanceID(), 0, 0);
}

// A rectangle of positive size that lies inside the picture, else the message
// and nothing is read.
bool BlockInsideImage(const WebCamTexture& texture, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight)
{
    if (x < 0 || y < 0)
    {
        LogPixelError(texture, PrintfToString("Texture rectangle is out of bounds (%d < 0)", x < 0 ? x : y));
        return false;
    }
    const int width = texture.GetGPUWidth();
    const int height = texture.GetGPUHeight();
    if (static_cast<int64_t>(x) + blockWidth > width)
    {
        LogPixelError(texture,
                      PrintfToString("Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width));
        return false;
    }
    if (static_cast<int64_t>(y) + blockHeight > height)
    {
        LogPixelError(texture,
                      PrintfToString("Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height));
        return false;
    }
    return true;
}
} // namespace

void INTERNAL_CALL_GetPixel(ManagedObjectRef self, int32_t x, int32_t y, ColorRGBA* color)
{
    if (color == nullptr)
        return;
    *color = ColorRGBA();
    const WebCamTexture* texture = Self(self);
    if (texture == nullptr || !CanReadWebCamPixels(*texture) || texture->GetImageBuffer() == nullptr)
        return;
    // The texture has no wrap modes of its own: positions outside are clamped to the edge.
    const int width = texture->GetGPUWidth();
    const int height = texture->GetGPUHeight();
    *color = PixelAt(*texture, x < 0 ? 0 : x >= width ? width - 1 : x, y < 0 ? 0 : y >= height ? height - 1 : y);
}

ManagedArrayRef GetPixels(ManagedObjectRef self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight)
{
    const WebCamTexture* texture = Self(self);
    if (texture == nullptr)
        return nullptr;
    // An overflowing or negative element count makes no array.
    int32_t count = 0;
    if (__builtin_mul_overflow(blockWidth, blockHeight, &count) || count < 0)
        return nullptr;
    ManagedArrayRef colors = NewManagedArray(GetCoreManagedClasses().color, static_cast<int>(sizeof(ColorRGBA)), count);
    if (colors == nullptr || !CanReadWebCamPixels(*texture) || texture->GetImageBuffer() == nullptr ||
        blockWidth <= 0 || blockHeight <= 0 || !BlockInsideImage(*texture, x, y, blockWidth, blockHeight))
        return colors;
    auto* out = static_cast<ColorRGBA*>(ManagedArrayElementAddress(colors, 0, static_cast<int>(sizeof(ColorRGBA))));
    for (int32_t row = 0; row < blockHeight; ++row)
        for (int32_t column = 0; column < blockWidth; ++column)
            *out++ = PixelAt(*texture, x + column, y + row);
    return colors;
}

ManagedArrayRef GetPixels32(ManagedObjectRef self, ManagedArrayRef colors)
{
    const WebCamTexture* texture = Self(self);
    if (texture == nullptr)
        return nullptr;
    const int width = texture->GetGPUWidth();
    const int height = texture->GetGPUHeight();
    const int64_t pixelCount = static_cast<int64_t>(width) * height;
    if (colors == nullptr)
    {
        if (pixelCount > INT32_MAX)
            return nullptr;
        colors = NewManagedArray(GetCoreManagedClasses().color32, static_cast<int>(sizeof(ColorRGBA8)),
                                 static_cast<int>(pixelCount));
        if (colors == nullptr)
            return nullptr;
    }
    else if (GetManagedArrayLength(colors) != pixelCount)
    {
        LogPixelError(*texture,
                      PrintfToString("Input color array length needs to match width * height, but %d != %d * %d",
                                     GetManagedArrayLength(colors), width, height));
        return nullptr;
    }
    if (!CanReadWebCamPixels(*texture) || texture->GetImageBuffer() == nullptr || pixelCount == 0)
        return colors;
    // The image buffer holds r, g, b, a bytes, the array's order.
    std::memcpy(ManagedArrayElementAddress(colors, 0, static_cast<int>(sizeof(ColorRGBA8))), texture->GetImageBuffer(),
                static_cast<size_t>(pixelCount) * sizeof(ColorRGBA8));
    return colors;
}

int32_t get_videoRotationAngle(ManagedObjectRef self)
{
    Self(self);
    return 0;
}

bool get_videoVerticallyMirrored(ManagedObjectRef self)
{
    Self(self);
    return false;
}

bool get_didUpdateThisFrame(ManagedObjectRef self)
{
    const WebCamTexture* texture = Self(self);
    return texture != nullptr && texture->WasUpdatedThisFrame();
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.WebCamTexture::Internal_CreateWebCamTexture", InternalCallAddress(&Internal_CreateWebCamTexture)},
    {"OrvixEngine.WebCamTexture::INTERNAL_CALL_Play", InternalCallAddress(&INTERNAL_CALL_Play)},
    {"OrvixEngine.WebCamTexture::INTERNAL_CALL_Pause", InternalCallAddress(&INTERNAL_CALL_Pause)},
    {"OrvixEngine.WebCamTexture::INTERNAL_CALL_Stop", InternalCallAddress(&INTERNAL_CALL_Stop)},
    {"OrvixEngine.WebCamTexture::get_isPlaying", InternalCallAddress(&get_isPlaying)},
    {"OrvixEngine.WebCamTexture::get_deviceName", InternalCallAddress(&get_deviceName)},
    {"OrvixEngine.WebCamTexture::set_deviceName", InternalCallAddress(&set_deviceName)},
    {"OrvixEngine.WebCamTexture::get_requestedFPS", InternalCallAddress(&get_requestedFPS)},
    {"OrvixEngine.WebCamTexture::set_requestedFPS", InternalCallAddress(&set_requestedFPS)},
    {"OrvixEngine.WebCamTexture::get_requestedWidth", InternalCallAddress(&get_requestedWidth)},
    {"OrvixEngine.WebCamTexture::set_requestedWidth", InternalCallAddress(&set_requestedWidth)},
    {"OrvixEngine.WebCamTexture::get_requestedHeight", InternalCallAddress(&get_requestedHeight)},
    {"OrvixEngine.WebCamTexture::set_requestedHeight", InternalCallAddress(&set_requestedHeight)},
    {"OrvixEngine.WebCamTexture::get_devices", InternalCallAddress(&get_devices)},
    {"OrvixEngine.WebCamTexture::INTERNAL_CALL_GetPixel", InternalCallAddress(&INTERNAL_CALL_GetPixel)},
    {"OrvixEngine.WebCamTexture::GetPixels", InternalCallAddress(&GetPixels)},
    {"OrvixEngine.WebCamTexture::GetPixels32", InternalCallAddress(&GetPixels32)},
    {"OrvixEngine.WebCamTexture::get_videoRotationAngle", InternalCallAddress(&get_videoRotationAngle)},
    {"OrvixEngine.WebCamTexture::get_videoVerticallyMirrored", InternalCallAddress(&get_videoVerticallyMirrored)},
    {"OrvixEngine.WebCamTexture::get_didUpdateThisFrame", InternalCallAddress(&get_didUpdateThisFrame)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace WebCamTextureBindings

void RegisterWebCamTextureBindings()
{
    for (size_t i = 0; i < WebCamTextureBindings::kInternalCallCount; ++i)
        RegisterInternalCall(WebCamTextureBindings::kInternalCalls[i].managedName,
                             WebCamTextureBindings::kInternalCalls[i].function);
}
