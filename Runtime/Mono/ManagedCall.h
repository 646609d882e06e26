#pragma once
// One call from native code into a managed method: the method, the object
// for an instance call, and up to twelve arguments kept inline, so building
// and running a call allocates nothing. The runtime is handed the pointer
// array as it takes it; a raised exception is logged with the context object's
// instance ID and the invoke gives its "on exception" value.
#include <cstdint>
#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ScriptingRuntime.h"

struct MonoClass;
struct MonoMethod;

enum ManagedArgKind : int32_t
{
    kManagedArgBool = 0,
    kManagedArgInt32 = 1,
    kManagedArgFloat = 2,
    kManagedArgDouble = 3,
    kManagedArgString = 4,
    kManagedArgObject = 5,
    // Address of a native value-type instance.
    kManagedArgValueRef = 6,
    // A reference that needs no class test (arrays and the like).
    kManagedArgRawRef = 7,
    kManagedArgEnum = 8,
    kManagedArgInt64 = 9,
    // An IntPtr parameter: the pointer is the value.
    kManagedArgPointer = 10,
    kManagedArgUInt64 = 11,
    // Address of a native variable that receives a managed reference.
    kManagedArgOutRef = 12,
};

class ManagedCall
{
public:
    static constexpr int kMaxArguments = 12;

    ManagedCall() { InitCommon(); }
    ManagedCall(const ManagedCall& other);
    ManagedCall& operator=(const ManagedCall& other);

    // A static call.
    void InitForMethod(MonoMethod* method)
    {
        InitCommon();
        m_Method = method;
    }
    void InitForObject(ManagedObjectRef target, MonoMethod* method)
    {
        InitCommon();
        m_Target = target;
        m_Method = method;
    }
    // The instance is an unboxed value-type instance.
    void InitForInstancePointer(void* instance, MonoMethod* method)
    {
        InitCommon();
        m_InstancePointer = instance;
        m_Method = method;
    }
    // The first method of that name, any parameter count, in the target's
    // class or its ancestors; none without a runtime.
    void InitForObjectMethodByName(ManagedObjectRef target, const char* name);
    void InitForClassMethodByName(MonoClass* klass, const char* name);
    // A static method of a class of a loaded assembly, through the manager's
    // lookup; none until it is installed.
    void InitForMethodByName(const char* assembly, const char* nameSpace, const char* className, const char* name);
    // A method whose signature does not load is logged and dropped.
    void InitForVerifiedMethod(MonoMethod* method);
    // The arguments stay.
    void ResetTarget()
    {
        m_Method = nullptr;
        m_Target = nullptr;
        m_InstancePointer = nullptr;
        m_ContextInstanceID = 0;
        m_Reserved[0] = nullptr;
        m_Reserved[1] = nullptr;
        m_ReservedFlag = 1;
        m_LogExceptions = true;
    }

    // The names the engine's callers have always used.
    void InitForObject(ManagedObjectRef target, const char* name) { InitForObjectMethodByName(target, name); }
    void InitForStaticMethod(const char* assembly, const char* nameSpace, const char* className, const char* name)
    {
        InitForMethodByName(assembly, nameSpace, className, name);
    }

    // The appends are a few stores each: the calls of scripts' messages and
    // events build one record per call.
    void ResetArguments()
    {
        m_ArgumentCount = 0;
        m_Overflow = false;
        std::memset(m_Pointers, 0, sizeof m_Pointers);
    }
    void AddBool(bool value)
    {
        if (ValueSlot* slot = AppendValue(kManagedArgBool))
            slot->bytes[0] = value ? 1 : 0;
    }
    void AddInt(int32_t value)
    {
        if (ValueSlot* slot = AppendValue(kManagedArgInt32))
            slot->int32Value = value;
    }
    void AddFloat(float value)
    {
        if (ValueSlot* slot = AppendValue(kManagedArgFloat))
            slot->floatValue = value;
    }
    void AddDouble(double value)
    {
        if (ValueSlot* slot = AppendValue(kManagedArgDouble))
            slot->doubleValue = value;
    }
    // Empty or refused text gives the runtime's empty string.
    void AddCString(const char* text);
    void AddString(ManagedStringRef string) { AppendReference(kManagedArgString, string); }
    void AddObject(ManagedObjectRef object) { AppendReference(kManagedArgObject, object); }
    void AddNullObject() { AddObject(nullptr); }
    void AddValueRef(void* value) { AppendReference(kManagedArgValueRef, value); }
    void AddRawRef(void* reference) { AppendReference(kManagedArgRawRef, reference); }
    void AddEnum(int32_t value)
    {
        if (ValueSlot* slot = AppendValue(kManagedArgEnum))
            slot->int32Value = value;
    }
    void AddInt64(int64_t value)
    {
        if (ValueSlot* slot = AppendValue(kManagedArgInt64))
            slot->int64Value = value;
    }
    void AddPointer(void* value)
    {
        if (ValueSlot* slot = AppendValue(kManagedArgPointer))
            slot->pointerValue = value;
    }
    void AddUInt64(uint64_t value)
    {
        if (ValueSlot* slot = AppendValue(kManagedArgUInt64))
            slot->uint64Value = value;
    }
    void AddOutArgument(void* address) { AppendReference(kManagedArgOutRef, address); }
    // Counts a position without writing it.
    void SkipArgument();
    void AddArgumentFrom(const ManagedCall& other, int index);
    void TrimToParameterCount(MonoMethod* method);
    // Counts equal and every non-null object argument derives from its
    // parameter's class.
    bool ArgumentsMatchMethod(MonoMethod* method) const;

    void SetLogExceptions(bool log) { m_LogExceptions = log; }
    bool GetLogExceptions() const { return m_LogExceptions; }
    void SetContextInstanceID(int32_t instanceID) { m_ContextInstanceID = instanceID; }
    int32_t GetContextInstanceID() const { return m_ContextInstanceID; }

    // Each invoke clears the slot (when given), runs the call and, when the
    // method raised, leaves the exception there and answers its "on
    // exception" value. No method runs nothing and answers the same.
    ManagedObjectRef Invoke(ScriptingException** exception = nullptr, bool unused = false);
    ManagedObjectRef InvokeReturningObject(ScriptingException** exception = nullptr, bool unused = false);
    void InvokeNoResult(ScriptingException** exception = nullptr, bool unused = false);
    bool InvokeBool(ScriptingException** exception = nullptr, bool unused = false);
    int32_t InvokeInt(ScriptingException** exception = nullptr, bool unused = false);
    float InvokeFloat(ScriptingException** exception = nullptr, bool unused = false);
    EngineString InvokeReturningString(ScriptingException** exception = nullptr, bool unused = false);

    // Whether the method, the arguments and the target fit; refusals other
    // than mismatched arguments are logged.
    bool Validate() const;
    ManagedObjectRef InvokeChecked(ScriptingException** exception = nullptr);

    MonoMethod* GetMethod() const { return m_Method; }
    ManagedObjectRef GetTarget() const { return m_Target; }
    void* GetInstancePointer() const { return m_InstancePointer; }
    int GetArgumentCount() const { return m_ArgumentCount; }
    ManagedArgKind GetArgumentKind(int index) const { return m_Kinds[index]; }
    void* GetArgumentPointer(int index) const { return m_Pointers[index]; }
    bool GetBoolArgument(int index) const { return m_Values[index].bytes[0] == 1; }
    int32_t GetIntArgument(int index) const { return m_Values[index].int32Value; }
    int64_t GetInt64Argument(int index) const { return m_Values[index].int64Value; }
    float GetFloatArgument(int index) const { return m_Values[index].floatValue; }
    double GetDoubleArgument(int index) const { return m_Values[index].doubleValue; }
    void* GetPointerArgument(int index) const { return m_Values[index].pointerValue; }
    void* const* GetArgumentPointers() const { return m_Pointers; }
    // Arguments past kMaxArguments are dropped and refuse the call.
    bool HasTooManyArguments() const { return m_Overflow; }

private:
    union ValueSlot
    {
        uint8_t bytes[8];
        int32_t int32Value;
        float floatValue;
        double doubleValue;
        int64_t int64Value;
        uint64_t uint64Value;
        void* pointerValue;
    };
    static_assert(sizeof(ValueSlot) == 8, "each argument value takes one 8-byte slot");

    void InitCommon()
    {
        ResetArguments();
        ResetTarget();
    }
    // Null past the limit: the append is dropped and the call refused.
    ValueSlot* AppendValue(ManagedArgKind kind)
    {
        if (m_ArgumentCount >= kMaxArguments)
        {
            m_Overflow = true;
            return nullptr;
        }
        const int index = m_ArgumentCount++;
        m_Kinds[index] = kind;
        m_Pointers[index] = &m_Values[index];
        return &m_Values[index];
    }
    void AppendReference(ManagedArgKind kind, void* reference)
    {
        if (m_ArgumentCount >= kMaxArguments)
        {
            m_Overflow = true;
            return;
        }
        const int index = m_ArgumentCount++;
        m_Kinds[index] = kind;
        m_Pointers[index] = reference;
    }
    void CopyArgumentsFrom(const ManagedCall& other);
    void* RunInvocation(ScriptingException** exception, bool& raised);

    ValueSlot m_Values[kMaxArguments];
    void* m_Pointers[kMaxArguments];
    ManagedArgKind m_Kinds[kMaxArguments];
    int32_t m_ArgumentCount = 0;
    MonoMethod* m_Method = nullptr;
    ManagedObjectRef m_Target = nullptr;
    void* m_InstancePointer = nullptr;
    int32_t m_ContextInstanceID = 0;
    // Carried by copies; no operation reads them.
    void* m_Reserved[2] = {nullptr, nullptr};
    uint8_t m_ReservedFlag = 1;
    bool m_LogExceptions = true;
    bool m_Overflow = false;
};

// Static calls by name with a ready-made parameter array; misses, an
// unattached thread and raised exceptions are logged, and the answer is null.
ManagedObjectRef CallStaticMethod(MonoClass* klass, const char* name, void** parameters,
                                  ScriptingException** exception = nullptr);
ManagedObjectRef CallStaticMethodInEngineNamespaces(const char* className, const char* name, void** parameters,
                                                    ScriptingException** exception = nullptr);
ManagedObjectRef CallStaticMethodInLoadedAssemblies(const char* className, const char* nameSpace, const char* name,
                                                    void** parameters, ScriptingException** exception = nullptr);

// How methods are found by assembly, namespace and class name, and by
// class name in the loaded assemblies; the manager installs it (null: none).
struct ManagedMethodLookup
{
    // A method of that name, any parameter count, in the class of the loaded
    // assembly or its ancestors.
    MonoMethod* (*findMethod)(const char* assembly, const char* nameSpace, const char* className, const char* name);
    MonoMethod* (*findInEngineNamespaces)(const char* className, const char* name);
    MonoMethod* (*findInLoadedAssemblies)(const char* nameSpace, const char* className, const char* name);
};
const ManagedMethodLookup* SetManagedMethodLookup(const ManagedMethodLookup* lookup);
bool HasManagedStaticMethod(const char* assembly, const char* nameSpace, const char* className, const char* name);
