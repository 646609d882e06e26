#include "Runtime/Rendering/RenderManager/RenderManager.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Objects/ObjectLookup.h"

namespace
{
RegisteredStaticObjectHolder<RenderManager> g_RenderManager(kMemRenderer, "Rendering", "RenderManager");
} // namespace

RenderManager::RenderManager()
{
    InitBehaviourListHead(m_OnRenderObjects);
    SetRenderObjectBehaviourList(&m_OnRenderObjects);
}

RenderManager::~RenderManager()
{
    if (GetRenderObjectBehaviourList() == &m_OnRenderObjects)
        SetRenderObjectBehaviourList(nullptr);
    UnlinkBehaviourList(m_OnRenderObjects);
}

void RenderManager::RenderOnRenderObjects()
{
    // A script may destroy or deactivate others: the pass holds IDs and asks
    // again before each call.
    dynamic_array<InstanceID> listed(kMemTempAlloc);
    for (BehaviourListLink* link = m_OnRenderObjects.next; link != &m_OnRenderObjects; link = link->next)
        listed.push_back(static_cast<BehaviourListNode*>(link)->owner->GetInstanceID());
    for (InstanceID id : listed)
    {
        Object* object = InstanceIDToObject(id, false);
        if (object == nullptr || !object->IsDerivedFrom(MonoBehaviour::GetClassType()))
            continue;
        auto* behaviour = static_cast<MonoBehaviour*>(object);
        if (behaviour->GetRenderObjectNode().IsInList())
            behaviour->RenderObject();
    }
}

RenderManager* GetRenderManager()
{
    return g_RenderManager.GetIfCreated();
}

StaticObjectHolder<RenderManager>& GetRenderManagerHolder()
{
    return g_RenderManager;
}
