#include "Runtime/Mono/ObjectApi/ScriptMethods.h"


#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"

namespace
{
void LogCallFailure(const MonoBehaviour& behaviour, MonoMethod* method, const char* detail)
{
    const char* name = GetManagedMethodName(method);
    EngineString text = PrintfToString("Failed to call function %s of class %s\n", name,
                                       GetManagedClassName(behaviour.GetScriptClass()));
    if (detail != nullptr)
        text.append(detail);
    LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, behaviour.GetInstanceID(), 0, 0);
}

void CallOnInstance(const MonoBehaviour& behaviour, MonoMethod* method, void* instance, void** arguments)
{
    MonoObject* exception = nullptr;
    InvokeManagedMethod(method, instance, arguments, &exception);
    if (exception != nullptr)
        LogManagedException(reinterpret_cast<ScriptingException*>(exception), behaviour.GetInstanceID(), nullptr,
                            true);
}
} // namespace

void InvokeMessageMethod(MonoBehaviour& behaviour, MonoMethod* method, ManagedObjectRef argument)
{
    ManagedObjectRef instance = behaviour.GetInstance();
    if (instance == nullptr || method == nullptr)
        return;
    const int32_t parameterCount = GetManagedMethodParamCount(method);
    if (parameterCount == 0)
    {
        CallOnInstance(behaviour, method, instance, nullptr);
        return;
    }
    const char* name = GetManagedMethodName(method);
    if (parameterCount != 1)
    {
        const EngineString detail =
            argument != nullptr
                ? PrintfToString("Calling function %s with 1 parameter but the function requires %d.", name,
                                 parameterCount)
                : PrintfToString("Calling function %s with no parameters but the function requires %d.", name,
                                 parameterCount);
        LogCallFailure(behaviour, method, detail.c_str());
        return;
    }
    MonoClass* parameterClass = ManagedClassFromMonoType(GetManagedMethodParamType(method, 0));
    const bool valueParameter = parameterClass != nullptr && IsManagedValueType(parameterClass);
    if (argument == nullptr)
    {
        if (valueParameter)
        {
            const EngineString detail = PrintfToString(
                "Calling function %s with no parameters but the function requires %d.", name, parameterCount);
            LogCallFailure(behaviour, method, detail.c_str());
            return;
        }
        void* arguments[1] = {nullptr};
        CallOnInstance(behaviour, method, instance, arguments);
        return;
    }
    MonoClass* argumentClass = GetManagedObjectMonoClass(argument);
    if (parameterClass == nullptr || !IsManagedSubclassOf(argumentClass, parameterClass))
    {
        LogCallFailure(behaviour, method, nullptr);
        return;
    }
    // A value-type parameter takes the boxed value's contents.
    void* arguments[1] = {valueParameter ? GetMonoApi().mono_object_unbox(reinterpret_cast<MonoObject*>(argument))
                                         : static_cast<void*>(argument)};
    CallOnInstance(behaviour, method, instance, arguments);
}

void CallInvokedMethod(MonoBehaviour& behaviour, const char* name)
{
    ManagedObjectRef instance = behaviour.GetInstance();
    if (instance == nullptr)
        return;
    MonoMethod* method = QueryManagedMethod(behaviour.GetScriptClass(), name, -1, kManagedMethodWithoutParameters);
    if (method == nullptr)
        return;
    CallOnInstance(behaviour, method, IsManagedInstanceMethod(method) ? instance : nullptr, nullptr);
}
