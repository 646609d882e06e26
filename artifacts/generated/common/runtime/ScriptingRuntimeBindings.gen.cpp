#include "artifacts/generated/common/runtime/ScriptingRuntimeBindings.gen.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Mono/ManagedArgumentErrors.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "artifacts/generated/common/runtime/RuntimeBindingsRegistration.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace ScriptingRuntimeBindings
{
ScriptingArray* GetAllUserAssemblies()
{
    ScriptingClass* stringClass = GetManagedStringClass();
    if (stringClass == nullptr)
    {
        RaiseArgumentError("Cannot unmarshal. No scripting class type for element!");
        return nullptr;
    }
    ScriptingArray* array = nullptr;
    {
        // The names go before the array is returned, so nothing leaks past a raise.
        dynamic_array<EngineString> names(kMemDynamicArray);
        GetAllUserAssemblyNames(names);
        array = NewManagedArray(stringClass, int(sizeof(ManagedStringRef)), int(names.size()));
        for (size_t i = 0; array != nullptr && i < names.size(); ++i)
            SetManagedArrayObject(array, int(i),
                                  reinterpret_cast<ManagedObjectRef>(NewManagedStringFrom(names[i])));
    }
    return array;
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.ScriptingRuntime::GetAllUserAssemblies", InternalCallAddress(&GetAllUserAssemblies)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace ScriptingRuntimeBindings
