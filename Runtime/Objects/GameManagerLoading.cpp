#include "Runtime/Objects/GameManagerLoading.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
GameManagerFileAccess* g_FileAccess = nullptr;

const int32_t kStartupSlots[] = {kPlayerSettingsManager, kInputManager,          kBuildSettingsManager,
                                 kGraphicsSettingsManager, kQualitySettingsManager, kRuntimeInitializeOnLoadManager};

// Local identifiers count from 1; slot i is object i + 1 of the managers file.
Object* FindFileObject(const char* path, int64_t localID)
{
    if (g_FileAccess == nullptr)
        return nullptr;
    const InstanceID id = g_FileAccess->GetInstanceIDForFileAndLocalID(path, localID);
    if (id == 0)
        return nullptr;
    if (Object* object = FindInObjectRegistry(id))
        return object;
    return LoadObjectByInstanceID(id);
}
} // namespace

void SetGameManagerFileAccess(GameManagerFileAccess* access)
{
    g_FileAccess = access;
}

GameManagerFileAccess* GetGameManagerFileAccess()
{
    return g_FileAccess;
}

EngineString LoadStartupGameManagers(const char* managersPath)
{
    for (int32_t slot : kStartupSlots)
    {
        // A manager kind whose class this build does not have yet cannot be
        // in the file; the ones that exist are still required.
        const TypeRecord* expected = GetManagerContext().managerTypes[slot];
        if (expected == nullptr)
            continue;
        Object* manager = FindFileObject(managersPath, slot + 1);
        SetGameManagerByIndex(slot, manager);
        if (manager == nullptr || !manager->IsDerivedFrom(expected))
            return PrintfToString("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or "
                                  "built with mismatching\r\neditor and platform support versions.",
                                  expected->className, slot);
    }
    return EngineString();
}

EngineString LoadGlobalGameManagers(const char* managersPath, const char* assetsPath, uint32_t slotMask)
{
    const ManagerContext& context = GetManagerContext();
    for (int32_t slot = 0; slot < kGlobalGameManagerSlotCount; ++slot)
    {
        if ((slotMask >> slot & 1u) == 0 || context.managerTypes[slot] == nullptr)
            continue;
        SetGameManagerByIndex(slot, FindFileObject(managersPath, slot + 1));
    }

    Object* preload = FindFileObject(assetsPath, 1);
    dynamic_array<InstanceID> assets(kMemTempAlloc);
    if (preload == nullptr || !g_FileAccess->GetPreloadAssetInstanceIDs(*preload, assets))
        return EngineString("PreloadData is missing. It should always be there.");
    g_FileAccess->LoadObjects(assets);
    if (g_FileAccess->LoadFileCompletely(assetsPath))
        return EngineString("PlayerInitEngineGraphics: Loading game manager assets failed");
    return EngineString();
}
