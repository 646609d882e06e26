#include "Runtime/Mono/ManagedCall.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/ScriptingObjectServices.h"

namespace
{
// Installed once by the manager's registration before scripts run; read by any thread.
std::atomic<const ManagedMethodLookup*> g_MethodLookup{nullptr};

const ManagedMethodLookup* Lookup()
{
    return g_MethodLookup.load(std::memory_order_acquire);
}

// The value that follows the runtime's two-pointer object header.
const void* BoxedPayload(const void* boxed)
{
    return static_cast<const uint8_t*>(boxed) + sizeof(ScriptingObjectHeader);
}

void LogCallError(const char* format, const char* name, int32_t instanceID)
{
    char message[1024];
    std::snprintf(message, sizeof message, format, name != nullptr ? name : "");
    LogMessage(message, 0, "", __LINE__, kLogModeError, instanceID, 0, 0);
}
} // namespace

const ManagedMethodLookup* SetManagedMethodLookup(const ManagedMethodLookup* lookup)
{
    return g_MethodLookup.exchange(lookup, std::memory_order_acq_rel);
}

namespace
{
MonoMethod* FindStaticMethod(const char* assembly, const char* nameSpace, const char* className, const char* name)
{
    const ManagedMethodLookup* lookup = Lookup();
    if (lookup == nullptr || lookup->findMethod == nullptr || name == nullptr)
        return nullptr;
    return lookup->findMethod(assembly != nullptr ? assembly : "", nameSpace != nullptr ? nameSpace : "",
                              className != nullptr ? className : "", name);
}
} // namespace

bool HasManagedStaticMethod(const char* assembly, const char* nameSpace, const char* className, const char* name)
{
    return FindStaticMethod(assembly, nameSpace, className, name) != nullptr;
}

ManagedCall::ManagedCall(const ManagedCall& other)
    : m_Method(other.m_Method), m_Target(other.m_Target), m_InstancePointer(other.m_InstancePointer),
      m_ContextInstanceID(other.m_ContextInstanceID), m_Reserved{other.m_Reserved[0], other.m_Reserved[1]},
      m_ReservedFlag(other.m_ReservedFlag), m_LogExceptions(other.m_LogExceptions)
{
    std::memset(m_Pointers, 0, sizeof m_Pointers);
    CopyArgumentsFrom(other);
}

ManagedCall& ManagedCall::operator=(const ManagedCall& other)
{
    if (this == &other)
        return *this;
    m_ArgumentCount = 0;
    m_Overflow = false;
    CopyArgumentsFrom(other);
    m_Method = other.m_Method;
    m_Target = other.m_Target;
    m_InstancePointer = other.m_InstancePointer;
    m_ContextInstanceID = other.m_ContextInstanceID;
    m_Reserved[0] = other.m_Reserved[0];
    m_Reserved[1] = other.m_Reserved[1];
    m_ReservedFlag = other.m_ReservedFlag;
    m_LogExceptions = other.m_LogExceptions;
    return *this;
}

void ManagedCall::CopyArgumentsFrom(const ManagedCall& other)
{
    for (int i = 0; i < other.m_ArgumentCount; ++i)
        AddArgumentFrom(other, i);
    m_Overflow = m_Overflow || other.m_Overflow;
}

void ManagedCall::InitForObjectMethodByName(ManagedObjectRef target, const char* name)
{
    InitCommon();
    m_Target = target;
    m_Method = QueryManagedMethodByCount(GetManagedObjectMonoClass(target), name, -1);
}

void ManagedCall::InitForClassMethodByName(MonoClass* klass, const char* name)
{
    InitCommon();
    m_Method = QueryManagedMethodByCount(klass, name, -1);
}

void ManagedCall::InitForMethodByName(const char* assembly, const char* nameSpace, const char* className,
                                      const char* name)
{
    InitCommon();
    m_Method = FindStaticMethod(assembly, nameSpace, className, name);
}

void ManagedCall::InitForVerifiedMethod(MonoMethod* method)
{
    InitCommon();
    m_Method = EnsureManagedMethodSignature(method);
}

void ManagedCall::AddCString(const char* text)
{
    AppendReference(kManagedArgString, NewManagedString(text != nullptr ? text : ""));
}

void ManagedCall::SkipArgument()
{
    if (m_ArgumentCount >= kMaxArguments)
    {
        m_Overflow = true;
        return;
    }
    ++m_ArgumentCount;
}

void ManagedCall::AddArgumentFrom(const ManagedCall& other, int index)
{
    if (index < 0 || index >= other.m_ArgumentCount)
        return;
    const ManagedArgKind kind = other.m_Kinds[index];
    const ValueSlot& source = other.m_Values[index];
    switch (kind)
    {
    case kManagedArgBool:
        // Only the byte 1 is true: whatever else a slot holds copies as false.
        if (ValueSlot* slot = AppendValue(kind))
            slot->bytes[0] = source.bytes[0] == 1 ? 1 : 0;
        break;
    case kManagedArgInt32:
    case kManagedArgFloat:
    case kManagedArgEnum:
        if (ValueSlot* slot = AppendValue(kind))
            slot->int32Value = source.int32Value;
        break;
    case kManagedArgString:
    case kManagedArgObject:
    case kManagedArgValueRef:
    case kManagedArgRawRef:
    case kManagedArgOutRef:
        AppendReference(kind, other.m_Pointers[index]);
        break;
    default:
        if (ValueSlot* slot = AppendValue(kind))
            slot->uint64Value = source.uint64Value;
        break;
    }
}

void ManagedCall::TrimToParameterCount(MonoMethod* method)
{
    const int32_t count = GetManagedMethodParamCount(method);
    if (m_ArgumentCount > count)
        m_ArgumentCount = count;
}

bool ManagedCall::ArgumentsMatchMethod(MonoMethod* method) const
{
    if (GetManagedMethodParamCount(method) != m_ArgumentCount)
        return false;
    for (int i = 0; i < m_ArgumentCount; ++i)
    {
        MonoType* type = GetManagedMethodParamType(method, i);
        if (type == nullptr)
            return true;
        if (m_Kinds[i] != kManagedArgObject || m_Pointers[i] == nullptr)
            continue;
        MonoClass* argumentClass = GetManagedObjectMonoClass(static_cast<ManagedObjectRef>(m_Pointers[i]));
        if (!IsManagedSubclassOfNoInterfaces(argumentClass, ManagedClassFromMonoType(type)))
            return false;
    }
    return true;
}

void* ManagedCall::RunInvocation(ScriptingException** exception, bool& raised)
{
    ScriptingException* local = nullptr;
    ScriptingException** slot = exception != nullptr ? exception : &local;
    *slot = nullptr;
    raised = true;
    if (m_Overflow)
    {
        LogMessage("Managed call has too many arguments.", 0, "", __LINE__, kLogModeError, m_ContextInstanceID, 0, 0);
        return nullptr;
    }
    // A method missing from a table would crash the runtime: nothing runs.
    if (m_Method == nullptr)
        return nullptr;
    void* instance = m_Target != nullptr ? static_cast<void*>(m_Target) : m_InstancePointer;
    MonoObject* thrown = nullptr;
    MonoObject* result = InvokeManagedMethod(m_Method, instance, m_Pointers, &thrown);
    if (thrown == nullptr)
    {
        raised = false;
        return result;
    }
    *slot = reinterpret_cast<ScriptingException*>(thrown);
    if (m_LogExceptions)
        LogManagedException(*slot, m_ContextInstanceID, nullptr, true);
    return nullptr;
}

ManagedObjectRef ManagedCall::Invoke(ScriptingException** exception, bool)
{
    bool raised = false;
    return static_cast<ManagedObjectRef>(RunInvocation(exception, raised));
}

ManagedObjectRef ManagedCall::InvokeReturningObject(ScriptingException** exception, bool)
{
    return Invoke(exception);
}

void ManagedCall::InvokeNoResult(ScriptingException** exception, bool)
{
    Invoke(exception);
}

bool ManagedCall::InvokeBool(ScriptingException** exception, bool)
{
    bool raised = false;
    const void* result = RunInvocation(exception, raised);
    return result != nullptr && *static_cast<const uint8_t*>(BoxedPayload(result)) != 0;
}

int32_t ManagedCall::InvokeInt(ScriptingException** exception, bool)
{
    bool raised = false;
    const void* result = RunInvocation(exception, raised);
    int32_t value = 0;
    if (result != nullptr)
        std::memcpy(&value, BoxedPayload(result), sizeof value);
    return value;
}

float ManagedCall::InvokeFloat(ScriptingException** exception, bool)
{
    bool raised = false;
    const void* result = RunInvocation(exception, raised);
    float value = 0.0f;
    if (result != nullptr)
        std::memcpy(&value, BoxedPayload(result), sizeof value);
    return value;
}

EngineString ManagedCall::InvokeReturningString(ScriptingException** exception, bool)
{
    bool raised = false;
    void* result = RunInvocation(exception, raised);
    EngineString text(kMemString);
    EngineStringFromManagedRef(text, static_cast<ManagedStringRef>(result));
    return text;
}

bool ManagedCall::Validate() const
{
    if (m_Method == nullptr)
    {
        LogMessage("Failed to call function because it was null", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return false;
    }
    if (!ArgumentsMatchMethod(m_Method))
        return false;
    const bool instance = IsManagedInstanceMethod(m_Method);
    if (instance && m_Target == nullptr)
    {
        LogCallError("Failed to call instance function %s because the no object was provided",
                     GetManagedMethodName(m_Method), m_ContextInstanceID);
        return false;
    }
    if (!instance && m_Target != nullptr)
    {
        LogCallError("Failed to call static function %s because an object was provided", GetManagedMethodName(m_Method),
                     m_ContextInstanceID);
        return false;
    }
    return true;
}

ManagedObjectRef ManagedCall::InvokeChecked(ScriptingException** exception)
{
    if (!Validate())
        return nullptr;
    return Invoke(exception);
}

namespace
{
// The runtime aborts a thread it does not know as soon as it reads a method:
// attachment is tested before the lookup.
bool RefuseUnattachedThread(ScriptingException** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (GetCurrentManagedThread() != nullptr)
        return false;
    LogMessage("Thread is not attached to scripting runtime", 0, "", __LINE__, kLogModeError | kLogModeNoStackTrace, 0,
               0, 0);
    return true;
}

// A method that was not found is reported with the caller's text.
ManagedObjectRef RunStaticMethod(MonoMethod* method, void** parameters, ScriptingException** exception,
                                 const char* notFound, const char* name, const char* className)
{
    if (method == nullptr)
    {
        char message[1024];
        std::snprintf(message, sizeof message, notFound, name != nullptr ? name : "",
                      className != nullptr ? className : "");
        LogMessage(message, 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return nullptr;
    }
    MonoObject* thrown = nullptr;
    MonoObject* result = InvokeManagedMethod(method, nullptr, parameters, &thrown);
    if (thrown == nullptr)
        return reinterpret_cast<ManagedObjectRef>(result);
    if (exception != nullptr)
        *exception = reinterpret_cast<ScriptingException*>(thrown);
    LogManagedException(reinterpret_cast<ScriptingException*>(thrown), 0, nullptr, true);
    return nullptr;
}
} // namespace
ManagedObjectRef CallStaticMethod(MonoClass* klass, const char* name, void** parameters, ScriptingException** exception)
{
    if (RefuseUnattachedThread(exception))
        return nullptr;
    return RunStaticMethod(QueryManagedMethodByCount(klass, name, -1), parameters, exception,
                           "Couldn't call method %s in class %s because it wasn't found.", name,
                           klass != nullptr ? GetManagedClassName(klass) : "");
}

ManagedObjectRef CallStaticMethodInEngineNamespaces(const char* className, const char* name, void** parameters,
                                                    ScriptingException** exception)
{
    if (RefuseUnattachedThread(exception))
        return nullptr;
    const ManagedMethodLookup* lookup = Lookup();
    MonoMethod* method = lookup != nullptr && lookup->findInEngineNamespaces != nullptr
                             ? lookup->findInEngineNamespaces(className, name)
                             : nullptr;
    return RunStaticMethod(method, parameters, exception,
                           "Couldn't call method %s because the class %s or method couldn't be found.", name,
                           className);
}

ManagedObjectRef CallStaticMethodInLoadedAssemblies(const char* className, const char* nameSpace, const char* name,
                                                    void** parameters, ScriptingException** exception)
{
    if (RefuseUnattachedThread(exception))
        return nullptr;
    const ManagedMethodLookup* lookup = Lookup();
    MonoMethod* method = lookup != nullptr && lookup->findInLoadedAssemblies != nullptr
                             ? lookup->findInLoadedAssemblies(nameSpace, className, name)
                             : nullptr;
    return RunStaticMethod(method, parameters, exception,
                           exception != nullptr
                               ? "Couldn't call method %s because the class %s couldn't be found."
                               : "Couldn't call method %s because the class %s or method couldn't be found.",
                           name, className);
}
