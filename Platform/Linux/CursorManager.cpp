#include "Platform/Linux/CursorManager.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "Platform/Linux/SDLWindowCalls.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/GameManagerAllocator.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Rendering/Image/Image.h"
#include "Runtime/Rendering/Texture/Texture.h"

namespace
{
constexpr int32_t kSoftwareCursorMode = 1;
constexpr size_t kStackScratchBytes = 2000;
constexpr float kHotspotTolerance = 1e-6f;

using CursorCache = std::map<uint32_t, CursorRecord, std::less<uint32_t>,
                             GameManagerAllocator<std::pair<const uint32_t, CursorRecord>, kMemInput>>;

struct CursorManagerLinux
{
    CursorRecord defaultRecord;
    bool defaultIsSystemCursor = false;
    CursorRecord currentRecord;
    CursorCache cursorCache;
};

CursorManagerLinux* g_Manager = nullptr;

CursorManagerLinux& Manager()
{
    if (g_Manager == nullptr)
        g_Manager = new (kMemInput, alignof(CursorManagerLinux), __FILE__, __LINE__) CursorManagerLinux();
    return *g_Manager;
}

// Resolved through the registry, else loaded through the store.
Texture* TextureOfInstanceID(InstanceID id)
{
    if (id == 0)
        return nullptr;
    Object* object = InstanceIDToObject(id, false);
    return object != nullptr && object->IsDerivedFrom(Texture::GetClassType()) ? static_cast<Texture*>(object)
                                                                                  : nullptr;
}

SDL_Cursor* MakeColorCursor(Texture& texture, const Vector2f& hotspot)
{
    const int width = texture.GetGPUWidth();
    const int height = texture.GetGPUHeight();
    if (width <= 0 || height <= 0)
        return nullptr;
    Image image(width, height, kTexFormatRGBA32);
    if (image.GetImageData() == nullptr)
        return nullptr;
    texture.ExtractImage(&image, 0, false);
    image.FlipImageY();
    const size_t rowBytes = static_cast<size_t>(image.GetRowBytes());
    const size_t bytes = rowBytes * static_cast<size_t>(height);
    uint8_t stackScratch[kStackScratchBytes];
    uint8_t* scratch = stackScratch;
    if (bytes >= kStackScratchBytes)
        scratch = static_cast<uint8_t*>(AllocateMemory(bytes, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    if (scratch == nullptr)
        return nullptr;
    std::memcpy(scratch, image.GetImageData(), bytes);
    SDL_Cursor* cursor = nullptr;
    if (SDL_Surface* surface = CreateSurfaceFromPixels(scratch, width, height, static_cast<int32_t>(rowBytes)))
    {
        // Truncated toward zero.
        cursor = CreateColorCursor(surface, static_cast<int32_t>(hotspot.x), static_cast<int32_t>(hotspot.y));
        FreeSDLSurface(surface);
    }
    if (scratch != stackScratch)
        FreeMemory(scratch, kMemTempAlloc);
    return cursor;
}

bool HotspotMatches(const Vector2f& a, const Vector2f& b)
{
    return std::fabs(a.x - b.x) <= kHotspotTolerance && std::fabs(a.y - b.y) <= kHotspotTolerance;
}

bool CachedRecordIsUsable(const CursorRecord& record, int32_t mode, const Vector2f& hotspot)
{
    bool valid = true;
    if (mode == 0)
        valid = record.sdlCursor != nullptr;
    else if (mode == kSoftwareCursorMode)
        valid = record.textureInstanceID != 0 && TextureOfInstanceID(record.textureInstanceID) != nullptr;
    return valid && HotspotMatches(record.hotspot, hotspot);
}
} // namespace

CursorRecord MakeCursorRecord(Texture* texture, const Vector2f& hotspot, int32_t mode)
{
    CursorRecord record;
    record.hotspot = hotspot;
    if (mode == kSoftwareCursorMode)
    {
        record.textureInstanceID = texture != nullptr ? texture->GetInstanceID() : 0;
        return record;
    }
    if (texture != nullptr)
        record.sdlCursor = MakeColorCursor(*texture, hotspot);
    return record;
}

void SetDefaultCursor(Texture* texture, const Vector2f& hotspot)
{
    CursorManagerLinux& manager = Manager();
    if (texture != nullptr)
    {
        manager.defaultRecord = MakeCursorRecord(texture, hotspot, 0);
        manager.defaultIsSystemCursor = false;
    }
    else
    {
        manager.defaultRecord = CursorRecord{GetSDLCursor(), 0, Vector2f(0.0f, 0.0f)};
        manager.defaultIsSystemCursor = true;
    }
    manager.currentRecord = manager.defaultRecord;
    SetSDLCursor(manager.currentRecord.sdlCursor);
}

void SetCursor(Texture* texture, const Vector2f& hotspot, int32_t mode)
{
    CursorManagerLinux& manager = Manager();
    if (texture == nullptr)
    {
        SetSDLCursor(manager.defaultRecord.sdlCursor);
        manager.currentRecord = manager.defaultRecord;
        return;
    }
    const uint32_t key = static_cast<uint32_t>(texture->GetTextureID());
    auto found = manager.cursorCache.find(key);
    SDL_Cursor* dropped = nullptr;
    if (found == manager.cursorCache.end() || !CachedRecordIsUsable(found->second, mode, hotspot))
    {
        if (found != manager.cursorCache.end())
        {
            dropped = found->second.sdlCursor;
            manager.cursorCache.erase(found);
        }
        found = manager.cursorCache.emplace(key, MakeCursorRecord(texture, hotspot, mode)).first;
    }
    manager.currentRecord = found->second;
    if (mode == 0)
        SetSDLCursor(manager.currentRecord.sdlCursor);
    else
        SetSDLCursorShown(false);
    // A dropped cursor may have been the one in use until the line above.
    if (dropped != nullptr && dropped != manager.defaultRecord.sdlCursor && dropped != manager.currentRecord.sdlCursor)
        FreeSDLCursor(dropped);
}

Texture* GetSoftwareCursorTexture()
{
    return TextureOfInstanceID(Manager().currentRecord.textureInstanceID);
}

Vector2f GetCursorHotspot()
{
    return Manager().currentRecord.hotspot;
}

void ReleaseCursors()
{
    CursorManagerLinux& manager = Manager();
    if (!manager.defaultIsSystemCursor && manager.defaultRecord.sdlCursor != nullptr)
        FreeSDLCursor(manager.defaultRecord.sdlCursor);
    for (auto& entry : manager.cursorCache)
    {
        if (entry.second.sdlCursor != nullptr && entry.second.sdlCursor != manager.defaultRecord.sdlCursor)
            FreeSDLCursor(entry.second.sdlCursor);
    }
    manager.cursorCache.clear();
    DeleteLabelled(g_Manager, kMemInput);
    g_Manager = nullptr;
}

size_t GetCachedCursorCount()
{
    return g_Manager != nullptr ? g_Manager->cursorCache.size() : 0;
}
