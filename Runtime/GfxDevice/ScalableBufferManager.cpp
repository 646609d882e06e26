#include "Runtime/GfxDevice/ScalableBufferManager.h"

#include <cmath>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
struct ManagerHolder
{
    ScalableBufferManager* instance;
    MemoryLabel label;
    size_t alignment;
};

// Made on the main thread at start-up, destroyed by the runtime clean-up.
ManagerHolder gHolder{nullptr, kMemManager, 16};

void CleanupScalableBufferManager(void*)
{
    DestroyScalableBufferManager();
}
RegisterRuntimeInitializeAndCleanup gCleanup(nullptr, CleanupScalableBufferManager, 0);

// The quality settings are not part of this player yet: no vsync count.
int32_t CurrentVSyncCount()
{
    return 0;
}
} // namespace

ScalableBufferManager::ScalableBufferManager() = default;

void ScalableBufferManager::ResizeBuffers(float, float)
{
    CreateScalableBufferManagerIfMissing();
}

void ScalableBufferManager::RegisterSurface(SurfaceRecord* surface)
{
    m_Surfaces.insert(surface);
    if (!IsScaled())
        return;
    if (GfxDevice* device = GetGfxDeviceForThread())
        device->SetSurfaceScale(surface, m_WidthScale, m_HeightScale);
}

void ScalableBufferManager::UnregisterSurface(SurfaceRecord* surface, bool restoreScale)
{
    if (restoreScale && IsScaled())
    {
        if (GfxDevice* device = GetGfxDeviceForThread())
            device->SetSurfaceScale(surface, 1.0f, 1.0f);
    }
    m_Surfaces.erase(surface);
}

ScaleHistoryEntry* ScalableBufferManager::PushScaleHistory()
{
    ScaleHistoryEntry* entry = &m_History[m_HistoryIndex];
    *entry = ScaleHistoryEntry{m_WidthScale, m_HeightScale, CurrentVSyncCount()};
    m_HistoryIndex = (m_HistoryIndex + 1) % kHistoryLength;
    return entry;
}

ScalableBufferManager* GetScalableBufferManager()
{
    if (gHolder.instance != nullptr)
        return gHolder.instance;
    ScalableBufferManager* manager =
        new (gHolder.label, gHolder.alignment, "", __LINE__) ScalableBufferManager();
    if (manager == nullptr)
        return nullptr;
    ScaleHistoryEntry* first = manager->PushScaleHistory();
    if (GfxDevice* device = GetGfxDeviceForThread())
        device->SetDynamicResolutionScale(first);
    gHolder.instance = manager;
    return manager;
}

void DestroyScalableBufferManager()
{
    DeleteLabelled(gHolder.instance, gHolder.label);
    gHolder.instance = nullptr;
}

void CreateScalableBufferManagerIfMissing()
{
    GetScalableBufferManager();
}

int32_t ScaledDynamicSize(int32_t size, float scaleFactor)
{
    return static_cast<int32_t>(std::ceil(static_cast<float>(size) * scaleFactor));
}
