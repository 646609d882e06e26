#pragma once
// The render manager: made by the runtime start and freed by its clean-up.
// While it exists, script components whose class has "OnRenderObject" join
// its list at activation and leave it at deactivation; rendering calls each
// of them once after the cameras. Main thread only.
#include "Runtime/Core/RegisteredStatic.h"
#include "Runtime/Objects/BehaviourUpdateList.h"

class RenderManager
{
public:
    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // "OnRenderObject" of every listed behaviour, in the order they joined.
    // One that joins during the pass waits for the next pass; one that
    // leaves or goes away before its turn is not called.
    void RenderOnRenderObjects();
    bool HasOnRenderObjects() const { return m_OnRenderObjects.next != &m_OnRenderObjects; }

private:
    BehaviourListLink m_OnRenderObjects;
};

// Null outside the runtime.
RenderManager* GetRenderManager();
StaticObjectHolder<RenderManager>& GetRenderManagerHolder();
