#pragma once
// The dynamic-resolution registry: the current scale factors and the render
// surfaces that follow them. Nothing changes the factors in this player, so
// they stay 1.0 and registered surfaces are never resized.

#include <cstdint>
#include <set>

#include "Runtime/Objects/GameManagerAllocator.h"

struct SurfaceRecord;

struct ScaleHistoryEntry
{
    float widthScale;
    float heightScale;
    int32_t vSyncCount;
};

class ScalableBufferManager
{
public:
    static constexpr uint32_t kHistoryLength = 5;

    ScalableBufferManager();

    float GetWidthScaleFactor() const { return m_WidthScale; }
    float GetHeightScaleFactor() const { return m_HeightScale; }

    // The scripting request: it only makes sure the manager exists.
    static void ResizeBuffers(float widthScale, float heightScale);

    void RegisterSurface(SurfaceRecord* surface);
    void UnregisterSurface(SurfaceRecord* surface, bool restoreScale);
    bool IsSurfaceRegistered(SurfaceRecord* surface) const { return m_Surfaces.count(surface) != 0; }

    // An entry is overwritten only by the fifth push after it, so a pointer
    // to it may travel through the device's command stream.
    ScaleHistoryEntry* PushScaleHistory();
    uint32_t GetHistoryIndex() const { return m_HistoryIndex; }
    const ScaleHistoryEntry& GetHistoryEntry(uint32_t index) const { return m_History[index % kHistoryLength]; }

private:
    bool IsScaled() const { return m_WidthScale != 1.0f || m_HeightScale != 1.0f; }

    float m_WidthScale = 1.0f;
    float m_HeightScale = 1.0f;
    std::set<SurfaceRecord*, std::less<SurfaceRecord*>, GameManagerAllocator<SurfaceRecord*, kMemManager>> m_Surfaces;
    ScaleHistoryEntry m_History[kHistoryLength] = {};
    uint32_t m_HistoryIndex = 0;
};

// Made on first use and announced to the calling thread's device.
ScalableBufferManager* GetScalableBufferManager();
void CreateScalableBufferManagerIfMissing();
// The runtime clean-up at exit.
void DestroyScalableBufferManager();
// The scaled size of an object that allows dynamic scaling: ceil(size x factor).
int32_t ScaledDynamicSize(int32_t size, float scaleFactor);
