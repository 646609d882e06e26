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

MonoMethod* ResolveMethod(const ManagedCall& call)
{
    if (!IsScriptingRuntimeInitialized())
        return nullptr;
    MonoClass* klass = call.GetTarget() != nullptr
                           ? GetMonoApi().mono_object_get_class(reinterpret_cast<MonoObject*>(call.GetTarget()))
                           : FindStaticCallClass(call.GetAssemblyName(), call.GetNamespaceName(), call.GetClassName());
    return klass != nullptr ? FindMethodInClassOrBases(klass, call.GetMethodName()) : nullptr;
}

ManagedObjectRef InvokeManagedCall(const ManagedCall& call, ScriptingException** exception)
{
    MonoMethod* method = ResolveMethod(call);
    if (method == nullptr || call.HasTooManyArguments())
        return nullptr;
    MonoApiTable& mono = GetMonoApi();
    // Value arguments are passed by address into this copy of them.
    ManagedArgument values[ManagedCall::kMaxArguments];
    void* arguments[ManagedCall::kMaxArguments] = {};
    const int count = call.GetArgumentCount();
    for (int i = 0; i < count; ++i)
    {
        values[i] = call.GetArgument(i);
        ManagedArgument& value = values[i];
        switch (value.kind)
        {
        case kManagedArgumentCString: arguments[i] = mono.mono_string_new_wrapper(value.text); break;
        case kManagedArgumentObject: arguments[i] = value.object; break;
        case kManagedArgumentPointer: arguments[i] = value.pointer; break;
        case kManagedArgumentInt64: arguments[i] = &value.int64Value; break;
        case kManagedArgumentBool: arguments[i] = &value.boolValue; break;
        default: arguments[i] = &value.int32Value; break;
        }
    }
    MonoObject* raised = nullptr;
    MonoObject* result = mono.mono_runtime_invoke(method, call.GetTarget(), count > 0 ? arguments : nullptr, &raised);
    if (raised != nullptr)
    {
        if (exception != nullptr)
            *exception = reinterpret_cast<ScriptingException*>(raised);
        return nullptr;
    }
    return reinterpret_cast<ManagedObjectRef>(result);
}

bool HasStaticMethod(const char* assemblyName, const char* namespaceName, const char* className,
                     const char* methodName)
{
    if (!IsScriptingRuntimeInitialized())
        return false;
    MonoClass* klass = FindStaticCallClass(assemblyName, namespaceName, className);
    return klass != nullptr && FindMethodInClassOrBases(klass, methodName) != nullptr;
}

const ManagedCallRuntime kCallEntry = {&InvokeManagedCall};
const ManagedMethodLookup kMethodLookup = {&HasStaticMethod};
} // namespace

void InstallManagedCallEntry()
{
    SetManagedCallRuntime(&kCallEntry);
    SetManagedMethodLookup(&kMethodLookup);
}
