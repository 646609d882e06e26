#include "Runtime/Mono/MonoManager/ManagedCallEntry.h"

#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"

namespace
{
MonoClass* FindStaticCallClass(const char* assemblyName, const char* namespaceName, const char* className)
{
    const MonoManager* manager = GetMonoManager();
    if (manager == nullptr)
        return nullptr;
    return manager->FindClass(EngineString(className), EngineString(namespaceName), EngineString(assemblyName));
}

MonoMethod* FindMethod(const char* assemblyName, const char* namespaceName, const char* className,
                       const char* methodName)
{
    if (!IsScriptingRuntimeInitialized())
        return nullptr;
    MonoClass* klass = FindStaticCallClass(assemblyName, namespaceName, className);
    return klass != nullptr ? FindMethodInClassOrBases(klass, methodName) : nullptr;
}

const ManagedMethodLookup kMethodLookup = {&FindMethod, &FindMethodInEngineNamespaces, &FindMethodInLoadedAssemblies};
} // namespace

void InstallManagedCallEntry()
{
    SetManagedMethodLookup(&kMethodLookup);
}
