// Calls from the engine into a script component's managed methods: without
// arguments (the life-cycle methods), with one argument (messages and the
// scripts' SendMessage), and the handler through which engine messages reach
// scripts. Each refusal is logged in fixed words with the component as
// context; managed exceptions never reach the engine.
#include <cstring>

#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/CoreInvokers.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedInstance.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
// Element-type codes of the runtime's type enumeration.
constexpr int32_t kElementFirstPrimitive = 2;
constexpr int32_t kElementLastPrimitive = 13;
constexpr int32_t kElementInt32 = 8;
constexpr int32_t kElementFloat32 = 12;
constexpr int32_t kElementFloat64 = 13;
constexpr int32_t kElementString = 14;
constexpr int32_t kElementValueType = 17;
constexpr int32_t kElementClass = 18;
constexpr int32_t kElementObject = 28;

MonoClass* StandardClass(ScriptingClass* klass)
{
    return reinterpret_cast<MonoClass*>(klass);
}

int32_t ElementTypeOfClass(MonoClass* klass)
{
    return klass != nullptr ? GetManagedTypeKind(GetManagedClassType(klass)) : 0;
}

void LogCallError(const char* text, int32_t instanceID)
{
    LogMessage(text, 0, "", __LINE__, kLogModeError, instanceID, 0, 0);
}

void LogParameterCountError(const MonoBehaviour& behaviour, MonoMethod* method, const char* detail, int32_t required)
{
    const char* name = GetManagedMethodName(method);
    EngineString head = PrintfToString("Failed to call function %s of class %s\n", name, behaviour.GetScriptClassName().c_str());
    EngineString tail = PrintfToString(detail, name, required);
    EngineString text = PrintfToString("%s%s", head.c_str(), tail.c_str());
    LogCallError(text.c_str(), behaviour.GetInstanceID());
}

} // namespace

ManagedObjectRef ConvertBoxedNumber(ManagedObjectRef boxed, int32_t wantedType)
{
    if (boxed == nullptr)
        return nullptr;
    const int32_t actual = ElementTypeOfClass(GetManagedObjectMonoClass(boxed));
    if (actual == wantedType)
        return boxed;
    const void* payload = UnboxManagedObject(boxed);
    double value = 0.0;
    switch (actual)
    {
    case kElementInt32: {
        int32_t stored = 0;
        std::memcpy(&stored, payload, sizeof stored);
        value = stored;
        break;
    }
    case kElementFloat32: {
        float stored = 0.0f;
        std::memcpy(&stored, payload, sizeof stored);
        value = stored;
        break;
    }
    case kElementFloat64:
        std::memcpy(&value, payload, sizeof value);
        break;
    default:
        return nullptr;
    }
    const StandardManagedClasses& standard = GetStandardManagedClasses();
    switch (wantedType)
    {
    case kElementInt32: {
        // Truncated toward zero.
        int32_t converted = static_cast<int32_t>(value);
        return BoxManagedValue(StandardClass(standard.int32Class), &converted);
    }
    case kElementFloat32: {
        float converted = static_cast<float>(value);
        return BoxManagedValue(StandardClass(standard.singleClass), &converted);
    }
    case kElementFloat64:
        return BoxManagedValue(StandardClass(standard.doubleClass), &value);
    default:
        return nullptr;
    }
}

bool MonoBehaviour::CallMethodInactive(MonoMethod* method)
{
    ManagedObjectRef instance = GetInstance();
    if (instance == nullptr || method == nullptr)
        return true;
    ManagedCall call;
    call.InitForObject(instance, method);
    call.SetContextInstanceID(GetInstanceID());
    call.TrimToParameterCount(method);
    ScriptingException* exception = nullptr;
    call.InvokeChecked(&exception);
    // The call logs the exception itself (its flag is on).
    return exception == nullptr;
}

void MonoBehaviour::CallCachedMethodIfActive(int32_t index)
{
    MonoMethod* method = Method(index);
    if (method == nullptr || !IsActiveInHierarchy())
        return;
    ManagedCall call;
    call.InitForObject(GetInstance(), method);
    call.SetContextInstanceID(GetInstanceID());
    call.Invoke();
}

ManagedObjectRef MonoBehaviour::InvokeMethodNoArgs(MonoMethod* method, ScriptingException** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    const int32_t parameters = GetManagedMethodParamCount(method);
    if (parameters != 0)
    {
        LogParameterCountError(*this, method, "Calling function %s with no parameters but the function requires %d.",
                               parameters);
        return nullptr;
    }
    ManagedCall call;
    call.InitForObject(GetInstance(), method);
    call.SetContextInstanceID(GetInstanceID());
    call.SetLogExceptions(false);
    return call.Invoke(exception);
}

ManagedObjectRef MonoBehaviour::InvokeMethodWithArgument(MonoMethod* method, ManagedObjectRef argument,
                                                         ScriptingException** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    const int32_t parameters = GetManagedMethodParamCount(method);
    ManagedCall call;
    call.InitForObject(GetInstance(), method);
    call.SetContextInstanceID(GetInstanceID());
    call.SetLogExceptions(false);
    if (parameters == 0)
        return call.Invoke(exception);
    if (argument == nullptr)
    {
        LogParameterCountError(*this, method, "Calling function %s with no parameters but the function requires %d.",
                               parameters);
        return nullptr;
    }
    if (parameters != 1)
    {
        LogParameterCountError(*this, method, "Calling function %s with 1 parameter but the function requires %d.",
                               parameters);
        return nullptr;
    }
    MonoType* parameterType = GetManagedMethodParamType(method, 0);
    const int32_t wanted = GetManagedTypeKind(parameterType);
    MonoClass* parameterClass = ManagedClassFromMonoType(parameterType);
    MonoClass* argumentClass = GetManagedObjectMonoClass(argument);
    bool added = false;
    if (wanted >= kElementFirstPrimitive && wanted <= kElementLastPrimitive)
    {
        if (ManagedObjectRef converted = ConvertBoxedNumber(argument, wanted))
        {
            call.AddValueRef(UnboxManagedObject(converted));
            added = true;
        }
    }
    else if (wanted == kElementValueType)
    {
        if (parameterClass == argumentClass)
        {
            call.AddValueRef(UnboxManagedObject(argument));
            added = true;
        }
    }
    else if ((wanted == kElementClass && IsManagedSubclassOf(argumentClass, parameterClass)) ||
             (wanted == kElementString && ElementTypeOfClass(argumentClass) == kElementString) ||
             wanted == kElementObject)
    {
        call.AddRawRef(argument);
        added = true;
    }
    if (added)
        return call.Invoke(exception);
    // The managed side converts what native code cannot, or raises.
    EngineString name(GetManagedMethodName(method), std::strlen(GetManagedMethodName(method)), kMemString);
    return CoreInvoker::SetupCoroutineInvokeMember(GetInstance(), name, argument, exception);
}

Coroutine* MonoBehaviour::CallMethodOrStartCoroutine(MonoMethod* method)
{
    // Read before the call: the script may destroy this component.
    const InstanceID id = GetInstanceID();
    ManagedObjectRef self = GetInstance();
    ScriptingException* exception = nullptr;
    ManagedObjectRef returned = InvokeMethodNoArgs(method, &exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, id, nullptr, true);
        return nullptr;
    }
    if (self == nullptr || self->cachedNativePointer == nullptr)
        return nullptr;
    return StartCoroutineForMethodResult(method, returned);
}

Coroutine* MonoBehaviour::InvokeMethodOrStartCoroutine(MonoMethod* method, ManagedObjectRef argument)
{
    const InstanceID id = GetInstanceID();
    ManagedObjectRef self = GetInstance();
    ScriptingException* exception = nullptr;
    ManagedObjectRef returned = InvokeMethodWithArgument(method, argument, &exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, id, nullptr, true);
        return nullptr;
    }
    if (self == nullptr || self->cachedNativePointer == nullptr)
        return nullptr;
    return StartCoroutineForMethodResult(method, returned);
}

MonoMethod* MonoBehaviour::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr)
        return nullptr;
    return QueryManagedMethod(GetScriptClass(), name, -1, kManagedMethodInstanceOnly);
}

bool MonoBehaviour::CallMethodInactiveByName(const char* name)
{
    MonoClass* klass = GetScriptClass();
    if (klass == nullptr || GetInstance() == nullptr)
        return false;
    MonoMethod* method = QueryManagedMethod(klass, name, 0, kManagedMethodAny);
    if (method == nullptr)
        return false;
    return CallMethodInactive(method);
}

void MonoBehaviour::HandleNotifyMessage(Object* receiver, int32_t messageIndex, MessageData& data)
{
    auto* behaviour = static_cast<MonoBehaviour*>(receiver);
    if (behaviour->IsStateMachineBehaviour() || behaviour->GetInstance() == nullptr)
        return;
    MonoMethod* method = behaviour->Method(kScriptMethodFixedCount + messageIndex);
    if (method == nullptr)
        return;
    const MessageDescriptor* message = GetMessageDescriptor(messageIndex);
    if (!behaviour->GetEnabled() && message != nullptr && (message->options & kMessageSkipWhenDisabled) != 0)
        return;
    ManagedCall call;
    call.InitForObject(behaviour->GetInstance(), method);
    const TypeRecord* type = data.type;
    if (type != nullptr)
    {
        const char* typeName = type->className != nullptr ? type->className : "";
        if (std::strcmp(typeName, "int") == 0)
            call.AddInt(static_cast<int32_t>(data.data));
        else if (std::strcmp(typeName, "float") == 0)
        {
            float value = 0.0f;
            std::memcpy(&value, &data.data, sizeof value);
            call.AddFloat(value);
        }
        else if (std::strcmp(typeName, "bool") == 0)
            call.AddBool(data.data != 0);
        else if (std::strcmp(typeName, "MonoObject") == 0)
        {
            auto* object = reinterpret_cast<ManagedObjectRef>(data.scriptingObject);
            MonoClass* parameter = ManagedClassFromMonoType(GetManagedMethodParamType(method, 0));
            MonoClass* objectClass = GetManagedObjectMonoClass(object);
            if (parameter != nullptr && object != nullptr && !IsManagedSubclassOf(objectClass, parameter))
            {
                EngineString text =
                    PrintfToString("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                   GetManagedMethodName(method), GetManagedClassName(parameter),
                                   GetManagedClassName(objectClass));
                LogCallError(text.c_str(), behaviour->GetInstanceID());
                return;
            }
            call.AddObject(object);
        }
        else if (std::strcmp(typeName, "Collision") == 0 || std::strcmp(typeName, "Collision2D") == 0)
        {
            // The physics modules make these managed objects; the sender left
            // the one it made here.
            call.AddObject(reinterpret_cast<ManagedObjectRef>(data.scriptingObject));
        }
        else
        {
            auto* native = reinterpret_cast<Object*>(data.data);
            call.AddObject(native != nullptr ? GetManagedWrapper(native, native->GetManagedHandle()) : nullptr);
        }
    }
    call.SetContextInstanceID(behaviour->GetInstanceID());
    call.Invoke();
}

bool MonoBehaviour::CanHandleNotifyMessage(Object* receiver, int32_t messageIndex, MessageData&)
{
    auto* behaviour = static_cast<MonoBehaviour*>(receiver);
    return behaviour->GetInstance() != nullptr &&
           behaviour->Method(kScriptMethodFixedCount + messageIndex) != nullptr;
}
