#pragma once
// Fresh registries with the scripting manager's class, and managers made
// through its factory, for the manager's tests with and without a runtime.
#include <vector>

#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace orvix::test
{
class MonoManagerWorld
{
public:
    // More classes may join the registry before its types are initialised.
    explicit MonoManagerWorld(void (*registerMore)() = nullptr)
    {
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        TypeRegistry::CreateGlobal();
        ObjectRegistry::Create();
        RegisterNonObjectTypes();
        RegisterGameManagerClasses();
        RegisterMonoManagerClass();
        if (registerMore != nullptr)
            registerMore();
        GetTypeRegistry()->InitializeAllTypes();
    }
    ~MonoManagerWorld()
    {
        for (MonoManager* manager : m_Managers)
            DestroySingleObject(manager);
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
    }
    MonoManagerWorld(const MonoManagerWorld&) = delete;
    MonoManagerWorld& operator=(const MonoManagerWorld&) = delete;

    // Destroyed with the world.
    MonoManager& NewManager()
    {
        m_Managers.push_back(static_cast<MonoManager*>(ProduceObject(
            MonoManager::GetClassType(), MonoManager::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal)));
        return *m_Managers.back();
    }

private:
    std::vector<MonoManager*> m_Managers;
};
} // namespace orvix::test
