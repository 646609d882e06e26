#include "Runtime/Assets/PreloadData.h"

#include "Runtime/Objects/DelayedCallManager.h"

void PreloadData::GetAssetInstanceIDs(dynamic_array<InstanceID>& out) const
{
    if (!out.reserve(out.size() + m_Assets.size()))
        return;
    for (InstanceID id : m_Assets)
        out.push_back(id);
}

void FinishSceneIntegration()
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->Update(kRunAfterSceneLoad);
}
