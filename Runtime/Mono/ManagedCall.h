#pragma once
// One call into managed code: a target (none for a static method), a method
// named on the target's class, and its arguments in order. The runtime loader
// installs how a prepared call is run; until then no call reaches managed code
// and Invoke answers null.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"

enum ManagedArgumentKind : int32_t
{
    kManagedArgumentInt32,
    kManagedArgumentInt64,
    kManagedArgumentBool,
    kManagedArgumentEnum,
    // Native text, passed as a new managed string.
    kManagedArgumentCString,
    kManagedArgumentObject,
    // Address of a native value the managed side writes.
    kManagedArgumentPointer,
};

struct ManagedArgument
{
    ManagedArgumentKind kind;
    union
    {
        int32_t int32Value;
        int64_t int64Value;
        bool boolValue;
        const char* text;
        ManagedObjectRef object;
        void* pointer;
    };
};

class ManagedCall
{
public:
    static constexpr int kMaxArguments = 8;

    // A call of a method of the target's class by name; exception logging on.
    void InitForObject(ManagedObjectRef target, const char* methodName);
    // A static call of a method found by name (any parameter count) in a class
    // of a loaded assembly; a class or method that is not found runs nothing.
    void InitForStaticMethod(const char* assemblyName, const char* namespaceName, const char* className,
                             const char* methodName);

    void AddInt(int32_t value);
    void AddInt64(int64_t value);
    void AddBool(bool value);
    void AddEnum(int32_t value);
    void AddCString(const char* text);
    void AddObject(ManagedObjectRef object);
    void AddPointer(void* address);

    void SetLogExceptions(bool log) { m_LogExceptions = log; }

    // Runs the call. A raised exception is handed back through the out value
    // (when given), logged when logging is on, and the answer is null.
    ManagedObjectRef Invoke(ScriptingException** exception = nullptr);

    ManagedObjectRef GetTarget() const { return m_Target; }
    // Empty for a call on a target.
    const char* GetAssemblyName() const { return m_AssemblyName; }
    const char* GetNamespaceName() const { return m_NamespaceName; }
    const char* GetClassName() const { return m_ClassName; }
    const char* GetMethodName() const { return m_MethodName; }
    int GetArgumentCount() const { return m_ArgumentCount; }
    const ManagedArgument& GetArgument(int index) const { return m_Arguments[index]; }
    // Arguments past kMaxArguments are dropped and refuse the call.
    bool HasTooManyArguments() const { return m_Overflow; }

private:
    ManagedArgument& Append(ManagedArgumentKind kind);

    ManagedObjectRef m_Target = nullptr;
    const char* m_AssemblyName = "";
    const char* m_NamespaceName = "";
    const char* m_ClassName = "";
    const char* m_MethodName = "";
    ManagedArgument m_Arguments[kMaxArguments] = {};
    int m_ArgumentCount = 0;
    bool m_Overflow = false;
    bool m_LogExceptions = true;
};

struct ManagedCallRuntime
{
    // Finds the method and runs it; a raised exception goes to *exception.
    ManagedObjectRef (*invoke)(const ManagedCall& call, ScriptingException** exception);
};

// Installs the runtime's call entry (null: none) and returns the previous one.
const ManagedCallRuntime* SetManagedCallRuntime(const ManagedCallRuntime* runtime);

struct ManagedMethodLookup
{
    // A static method of that name (any parameter count) in the class of the
    // loaded assembly.
    bool (*hasStaticMethod)(const char* assemblyName, const char* namespaceName, const char* className,
                            const char* methodName);
};

// Installed by the runtime loader with the call entry (null: none); gives the
// previous one. Until then no method is found.
const ManagedMethodLookup* SetManagedMethodLookup(const ManagedMethodLookup* lookup);
bool HasManagedStaticMethod(const char* assemblyName, const char* namespaceName, const char* className,
                            const char* methodName);
