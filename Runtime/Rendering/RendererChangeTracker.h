#pragma once
// Brings renderers' cached transform data up to date per renderer type: each
// type gets a system of the transform change dispatch, so only renderers
// whose transforms changed are visited. One instance, made by a runtime
// initialise entry and torn down by its clean-up. Main thread only.
#include <cstdint>

#include "Runtime/Memory/MemoryLabel.h"

struct SceneRendererSet;
struct TransformHierarchyRef;
class Renderer;

using RendererPreUpdateHook = void (*)(SceneRendererSet& set, int32_t frameIndex);
using RendererBatchPrepare = void* (*)(SceneRendererSet& set, MemoryLabel label);
using RendererSinglePrepare = void* (*)(SceneRendererSet& set, Renderer& renderer, MemoryLabel label);
using RendererFinish = void (*)(void* jobData, MemoryLabel label);
using RendererJobKernel = void (*)(void* jobData, uint32_t jobIndex, const TransformHierarchyRef* transforms,
                                   const uint64_t* changeMasks, uint32_t count);

struct RendererTypeSlot
{
    RendererPreUpdateHook preUpdateHook = nullptr;
    int32_t systemIndex = -1;
    RendererBatchPrepare prepareBatch = nullptr;
    RendererSinglePrepare prepareSingle = nullptr;
    RendererFinish finish = nullptr;
    RendererJobKernel jobKernel = nullptr;
    // Whether this slot registered systemIndex itself; types sharing another
    // slot's callbacks share its system and must not unregister it.
    bool ownsSystem = false;
};

class RendererChangeTracker
{
public:
    // Renderer type codes 0 to 11 (11, the intermediate renderer, has no
    // transform and stays empty).
    static constexpr int kTypeCount = 12;

    // False, and nothing stored, for a type outside 0 to 11.
    bool RegisterRendererType(int type, RendererJobKernel kernel, RendererBatchPrepare prepareBatch,
                              RendererSinglePrepare prepareSingle, RendererFinish finish);
    void SetPreUpdateHook(int type, RendererPreUpdateHook hook);

    // Null for a type outside 0 to 11.
    const RendererTypeSlot* GetSlot(int type) const;
    uint64_t GetSystemsMask() const { return m_SystemsMask; }
    int32_t GetFrameIndex() const { return m_FrameIndex; }

    // Gives back every system a slot registered, leaving the slots empty.
    void UnregisterSystems();

private:
    RendererTypeSlot m_Types[kTypeCount];
    uint64_t m_SystemsMask = 0;
    int32_t m_LastNotifiedFrame = 0;
    int32_t m_FrameIndex = 0;
};

// Null before the runtime initialise entry has run and after its clean-up.
RendererChangeTracker* GetRendererChangeTracker();
void CreateRendererChangeTracker(void* userData);
void DestroyRendererChangeTracker(void* userData);
