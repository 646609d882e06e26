#pragma once
// The scripting manager as the player's global game managers make it: the two
// engine assemblies and one game assembly, set as the manager of its slot.
// The caller awakes it, so that it can wrap the reload in what it records.
#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectRegistry.h"

namespace orvix::test
{
inline MonoManager* ProduceScriptingManager(const char* gameAssembly)
{
    auto* manager = static_cast<MonoManager*>(ProduceObject(MonoManager::GetClassType(), MonoManager::GetClassType(), 0,
                                                            kMemBaseObject, kObjectCreateNormal));
    for (int32_t i = 0; i <= MonoManager::kFirstGameAssembly; ++i)
    {
        const char* name = i == 0                                 ? "OrvixEngine.dll"
                           : i == 1                               ? "OrvixEngine.CoreModule.dll"
                           : i == MonoManager::kFirstGameAssembly ? gameAssembly
                                                                  : "";
        manager->m_AssemblyNames.push_back(EngineString(name));
        manager->m_AssemblyTypes.push_back(i >= MonoManager::kFirstGameAssembly ? 1 : 0);
    }
    SetGameManagerByIndex(kMonoManager, manager);
    return manager;
}
} // namespace orvix::test
