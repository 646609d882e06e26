#include "Runtime/Mono/ManagedCall.h"

#include "Runtime/Logging/LogMessage.h"

#include <atomic>

namespace
{
// Installed once by the runtime loader before scripts run; read by any thread.
std::atomic<const ManagedCallRuntime*> g_CallRuntime{nullptr};
std::atomic<const ManagedMethodLookup*> g_MethodLookup{nullptr};
} // namespace

const ManagedCallRuntime* SetManagedCallRuntime(const ManagedCallRuntime* runtime)
{
    return g_CallRuntime.exchange(runtime, std::memory_order_acq_rel);
}

const ManagedMethodLookup* SetManagedMethodLookup(const ManagedMethodLookup* lookup)
{
    return g_MethodLookup.exchange(lookup, std::memory_order_acq_rel);
}

bool HasManagedStaticMethod(const char* assemblyName, const char* namespaceName, const char* className,
                            const char* methodName)
{
    const ManagedMethodLookup* lookup = g_MethodLookup.load(std::memory_order_acquire);
    return lookup != nullptr && lookup->hasStaticMethod != nullptr &&
           lookup->hasStaticMethod(assemblyName, namespaceName, className, methodName);
}

namespace
{
const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

void ManagedCall::InitForStaticMethod(const char* assemblyName, const char* namespaceName, const char* className,
                                      const char* methodName)
{
    InitForObject(nullptr, methodName);
    m_AssemblyName = TextOrEmpty(assemblyName);
    m_NamespaceName = TextOrEmpty(namespaceName);
    m_ClassName = TextOrEmpty(className);
}

void ManagedCall::InitForObject(ManagedObjectRef target, const char* methodName)
{
    m_Target = target;
    m_AssemblyName = "";
    m_NamespaceName = "";
    m_ClassName = "";
    m_MethodName = TextOrEmpty(methodName);
    m_ArgumentCount = 0;
    m_Overflow = false;
    m_LogExceptions = true;
}

ManagedArgument& ManagedCall::Append(ManagedArgumentKind kind)
{
    static ManagedArgument discarded;
    if (m_ArgumentCount >= kMaxArguments)
    {
        m_Overflow = true;
        return discarded;
    }
    ManagedArgument& argument = m_Arguments[m_ArgumentCount++];
    argument.kind = kind;
    return argument;
}

void ManagedCall::AddInt(int32_t value)
{
    Append(kManagedArgumentInt32).int32Value = value;
}

void ManagedCall::AddInt64(int64_t value)
{
    Append(kManagedArgumentInt64).int64Value = value;
}

void ManagedCall::AddBool(bool value)
{
    Append(kManagedArgumentBool).boolValue = value;
}

void ManagedCall::AddEnum(int32_t value)
{
    Append(kManagedArgumentEnum).int32Value = value;
}

void ManagedCall::AddCString(const char* text)
{
    Append(kManagedArgumentCString).text = text != nullptr ? text : "";
}

void ManagedCall::AddObject(ManagedObjectRef object)
{
    Append(kManagedArgumentObject).object = object;
}

void ManagedCall::AddPointer(void* address)
{
    Append(kManagedArgumentPointer).pointer = address;
}

ManagedObjectRef ManagedCall::Invoke(ScriptingException** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (m_Overflow)
    {
        LogMessage("Managed call has too many arguments.", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return nullptr;
    }
    const ManagedCallRuntime* runtime = g_CallRuntime.load(std::memory_order_acquire);
    if (runtime == nullptr || runtime->invoke == nullptr)
        return nullptr;
    ScriptingException* raised = nullptr;
    ManagedObjectRef result = runtime->invoke(*this, &raised);
    if (raised == nullptr)
        return result;
    if (exception != nullptr)
        *exception = raised;
    if (m_LogExceptions)
        LogManagedException(raised, 0, nullptr, true);
    return nullptr;
}
