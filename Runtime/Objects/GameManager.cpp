#include "Runtime/Objects/GameManager.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_GameManagerType = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_GlobalGameManagerType = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_LevelGameManagerType = ORVIX_UNREGISTERED_TYPE_RECORD;

const char* ClassNameOf(const Object& object)
{
    const TypeRecord* type = object.GetType();
    return type != nullptr ? type->className : "";
}
} // namespace

void GameManager::CleanupBeforeDestroy()
{
    // One object may sit in several slots; leave none pointing at it.
    for (int32_t i = 0; i < kManagerContextCount; ++i)
    {
        if (GetGameManagerByIndex(i) == this)
            SetGameManagerByIndex(i, nullptr);
    }
}

const TypeRecord* GameManager::GetClassType()
{
    return &s_GameManagerType;
}
const TypeRecord* GameManager::GetType() const
{
    return &s_GameManagerType;
}
const TypeRecord* GlobalGameManager::GetClassType()
{
    return &s_GlobalGameManagerType;
}
const TypeRecord* GlobalGameManager::GetType() const
{
    return &s_GlobalGameManagerType;
}
const char* GlobalGameManager::GetName() const
{
    return ClassNameOf(*this);
}
const TypeRecord* LevelGameManager::GetClassType()
{
    return &s_LevelGameManagerType;
}
const TypeRecord* LevelGameManager::GetType() const
{
    return &s_LevelGameManagerType;
}
const char* LevelGameManager::GetName() const
{
    return ClassNameOf(*this);
}

void RegisterGameManagerClasses()
{
    RegisterAbstractCoreClass(s_GameManagerType, "GameManager", 9, Object::GetClassType(), sizeof(GameManager));
    RegisterAbstractCoreClass(s_GlobalGameManagerType, "GlobalGameManager", 6, &s_GameManagerType,
                              sizeof(GlobalGameManager));
    RegisterAbstractCoreClass(s_LevelGameManagerType, "LevelGameManager", 3, &s_GameManagerType,
                              sizeof(LevelGameManager));
}

void CreateMissingGlobalGameManagers()
{
    const ManagerContext& context = GetManagerContext();
    for (int32_t i = 0; i < kGlobalGameManagerSlotCount; ++i)
    {
        if (context.managers[i] != nullptr)
            continue;
        const TypeRecord* type = context.managerTypes[i];
        Object* manager = ProduceObject(type, type, 0, kMemBaseObject, kObjectCreateNormal);
        if (manager == nullptr)
            continue;
        manager->Reset();
        manager->AwakeAfterLoad(0);
        manager->SetName(type->className);
        SetGameManagerByIndex(i, manager);
    }
}

void RegisterGlobalGameManager(Object* object)
{
    if (object == nullptr || !object->IsDerivedFrom(GlobalGameManager::GetClassType()))
        return;
    const TypeRecord* type = object->GetType();
    const ManagerContext& context = GetManagerContext();
    for (int32_t i = 0; i < kGlobalGameManagerSlotCount; ++i)
    {
        if (context.managerTypes[i] != type)
            continue;
        Object* present = context.managers[i];
        if (present != nullptr && present != object)
        {
            // The class name is an argument, never a format.
            const EngineString message =
                PrintfToString("GlobalGameManager of type '%s' already exists.", type->className);
            LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
        }
        SetGameManagerByIndex(i, object);
        return;
    }
}

void CollectLevelGameManagerIDs(dynamic_array<InstanceID>& out, bool onlyIncluded)
{
    for (int32_t i = 0; i < kManagerContextCount; ++i)
    {
        Object* object = GetGameManagerByIndex(i);
        if (object == nullptr || !object->IsDerivedFrom(LevelGameManager::GetClassType()))
            continue;
        if (onlyIncluded && !static_cast<GameManager*>(object)->IsManagerIncluded())
            continue;
        out.push_back(object->GetInstanceID());
    }
}

void ValidateLoadedGameManagers()
{
    dynamic_array<Object*> managers(kMemTempAlloc);
    FindObjectsOfType(GameManager::GetClassType(), managers, false);

    EngineString report(kMemTempAlloc);
    const ManagerContext& context = GetManagerContext();
    for (int32_t i = 0; i < kGlobalGameManagerSlotCount; ++i)
    {
        const TypeRecord* expected = context.managerTypes[i];
        if (expected == nullptr)
            continue;
        int32_t count = 0;
        for (const Object* manager : managers)
            count += manager->IsDerivedFrom(expected) ? 1 : 0;
        if (count == 1)
            continue;
        const char* format = count == 0 ? "No managers are loaded of type: %s\n"
                                        : "Multiple managers are loaded of type: %s\n";
        report.append(PrintfToString(format, expected->className));
    }
    if (!report.empty())
        LogMessage(report.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

Object* GetGameManagerOrNull(int32_t index)
{
    return GetGameManagerByIndex2(index);
}
