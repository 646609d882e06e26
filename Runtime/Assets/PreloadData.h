#pragma once
// The list of assets a scene or bundle loads ahead of its objects.
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/ObjectTypes.h"

class PreloadData
{
public:
    PreloadData() : m_Assets(kMemSceneLoad) {}

    void AddAsset(InstanceID id) { m_Assets.push_back(id); }
    // Appends a copy of the asset list to out.
    void GetAssetInstanceIDs(dynamic_array<InstanceID>& out) const;

private:
    dynamic_array<InstanceID> m_Assets;
};

// After a loaded scene has been integrated: the delayed calls that wait for
// the end of scene loading.
void FinishSceneIntegration();
