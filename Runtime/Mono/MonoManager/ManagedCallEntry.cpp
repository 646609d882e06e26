#include "Runtime/Mono/MonoManager/ManagedCallEntry.h"

#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/MonoManager/ManagedLookup.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/ScriptableObjects/ScriptableObjectCreation.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"

namespace
{
// The class of a loaded assembly needs a runtime to ask.
MonoMethod* FindMethod(const char* assemblyName, const char* namespaceName, const char* className,
                       const char* methodName)
{
    return IsScriptingRuntimeInitialized() ? FindManagedMethodFlat(assemblyName, namespaceName, className, methodName)
                                           : nullptr;
}

const ManagedMethodLookup kMethodLookup = {&FindMethod, &FindMethodInEngineNamespaces, &FindMethodInLoadedAssemblies};

// Until script assets keep their classes, the classes of the loaded
// assemblies that derive from the script base classes are the script list.
bool FindScript(const char* nameSpace, const char* className, ManagedScriptRecord& script)
{
    MonoClass* klass = FindClassInLoadedImages(nameSpace, className);
    const ScriptBaseClasses& bases = GetScriptBaseClasses();
    if (IsManagedSubclassOfNoInterfaces(klass, bases.scriptableObject))
        script.kind = 1;
    else if (IsManagedSubclassOfNoInterfaces(klass, bases.monoBehaviour))
        script.kind = 0;
    else
        return false;
    script.klass = klass;
    return true;
}

MonoImage* FirstEngineImage()
{
    const MonoManager* manager = GetMonoManager();
    for (int32_t n = 0; manager != nullptr && n <= MonoManager::kLastModuleAssembly; ++n)
    {
        if (MonoImage* image = manager->GetLoadedImage(n))
            return image;
    }
    return nullptr;
}

void RefillEngineClasses()
{
    SetEngineExceptionImage(FirstEngineImage());
    const CoreManagedClasses& table = GetCoreManagedClasses();
    ScriptBaseClasses bases;
    bases.object = reinterpret_cast<MonoClass*>(table.objectClass);
    bases.monoBehaviour = reinterpret_cast<MonoClass*>(table.monoBehaviour);
    bases.scriptableObject = reinterpret_cast<MonoClass*>(table.scriptableObject);
    SetScriptBaseClasses(bases);
}

void ClearEngineClasses()
{
    SetEngineExceptionImage(nullptr);
    SetScriptBaseClasses({});
}
} // namespace

void InstallManagedCallEntry()
{
    SetManagedMethodLookup(&kMethodLookup);
    SetManagedScriptFinder(&FindScript);
    RegisterManagedClassCacheCallbacks(&RefillEngineClasses, &ClearEngineClasses);
}
