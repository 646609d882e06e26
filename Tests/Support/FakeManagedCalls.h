#pragma once
// Managed calls without a runtime, for tests of the code that makes them.
// Every managed object is of one class whose instance methods are the names
// the test gives; static methods are found by assembly, namespace, class and
// name when the test's predicate says so. Each invocation that reaches the
// runtime's table is recorded with its method, target and the pointer array
// entries; a handler may give a result or raise. Managed strings are laid out
// as the runtime lays them out, so the code under test reads them back.
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace orvix::test
{
struct FakeManagedInvocation
{
    // Empty for an instance method.
    std::string assembly;
    std::string nameSpace;
    std::string className;
    std::string method;
    void* target = nullptr;
    std::vector<void*> arguments;

    int32_t Int(size_t i) const { return *static_cast<const int32_t*>(arguments[i]); }
    int64_t Int64(size_t i) const { return *static_cast<const int64_t*>(arguments[i]); }
    bool Bool(size_t i) const { return *static_cast<const uint8_t*>(arguments[i]) != 0; }
    void* Reference(size_t i) const { return arguments[i]; }
    // The text of a string argument.
    std::string Text(size_t i) const
    {
        const auto* string = static_cast<const ScriptingString*>(arguments[i]);
        std::string text;
        for (int32_t c = 0; string != nullptr && c < string->length; ++c)
            text += static_cast<char>(string->characters[c]);
        return text;
    }
};

class FakeManagedCalls
{
public:
    struct Answer
    {
        void* result = nullptr;
        // Handed back as the raised exception when set.
        void* exception = nullptr;
    };
    using Handler = std::function<Answer(const FakeManagedInvocation&)>;
    using StaticPredicate =
        std::function<bool(const char* assembly, const char* nameSpace, const char* className, const char* name)>;

    // `instanceMethods` (each taking `parameterCount` parameters) exist on every object.
    explicit FakeManagedCalls(std::vector<std::string> instanceMethods = {}, int parameterCount = 0)
        : m_PreviousTable(GetMonoApi()), m_PreviousCurrent(Current())
    {
        Current() = this;
        for (const std::string& name : instanceMethods)
            m_InstanceMethods.push_back({"", "", "", name, true, parameterCount});
        MonoApiTable& mono = GetMonoApi();
        mono.mono_object_get_class = [](MonoObject*) { return reinterpret_cast<MonoClass*>(&Current()->m_Class); };
        mono.mono_class_get_parent = [](MonoClass*) -> MonoClass* { return nullptr; };
        mono.mono_class_get_name = [](MonoClass*) { return "FakeClass"; };
        mono.mono_class_get_methods = [](MonoClass*, void** iterator) -> MonoMethod* {
            std::deque<Method>& methods = Current()->m_InstanceMethods;
            const size_t next = reinterpret_cast<size_t>(*iterator);
            if (next >= methods.size())
                return nullptr;
            *iterator = reinterpret_cast<void*>(next + 1);
            return reinterpret_cast<MonoMethod*>(&methods[next]);
        };
        mono.mono_method_get_name = [](MonoMethod* method) { return AsMethod(method).name.c_str(); };
        mono.mono_method_signature = [](MonoMethod* method) { return reinterpret_cast<MonoMethodSignature*>(method); };
        mono.mono_signature_get_param_count = [](MonoMethodSignature* signature) {
            return uint32_t(reinterpret_cast<Method*>(signature)->parameterCount);
        };
        mono.mono_signature_is_instance = [](MonoMethodSignature* signature) {
            return reinterpret_cast<Method*>(signature)->instance ? 1 : 0;
        };
        mono.mono_signature_get_params = [](MonoMethodSignature*, void**) -> MonoType* { return nullptr; };
        mono.orvix_mono_method_is_generic = [](MonoMethod*) { return 0; };
        mono.orvix_mono_method_is_inflated = [](MonoMethod*) { return 0; };
        mono.mono_runtime_invoke = [](MonoMethod* method, void* target, void** arguments, MonoObject** exception) {
            return Current()->Record(AsMethod(method), target, arguments, exception);
        };
        m_PreviousLookup = SetManagedMethodLookup(&kLookup);
        const ScriptingObjectServiceCalls* previous = SetScriptingObjectServiceCalls(nullptr);
        if (previous != nullptr)
            m_Services = *previous;
        m_PreviousServices = previous;
        m_Services.newString = [](const char* text, int32_t length) { return Current()->NewString(text, length); };
        SetScriptingObjectServiceCalls(&m_Services);
    }

    ~FakeManagedCalls()
    {
        SetScriptingObjectServiceCalls(m_PreviousServices);
        SetManagedMethodLookup(m_PreviousLookup);
        GetMonoApi() = m_PreviousTable;
        Current() = m_PreviousCurrent;
    }

    FakeManagedCalls(const FakeManagedCalls&) = delete;
    FakeManagedCalls& operator=(const FakeManagedCalls&) = delete;

    // A static method as the manager's lookup would find it; null when the
    // predicate says it does not exist.
    static MonoMethod* StaticMethod(const char* assembly, const char* nameSpace, const char* className,
                                    const char* name)
    {
        return FindStatic(assembly, nameSpace, className, name);
    }

    // Which static methods exist; all by default.
    StaticPredicate hasStatic = [](const char*, const char*, const char*, const char*) { return true; };
    Handler onInvoke;
    std::vector<FakeManagedInvocation> invocations;

private:
    struct Method
    {
        std::string assembly;
        std::string nameSpace;
        std::string className;
        std::string name;
        bool instance = false;
        int parameterCount = 0;
    };

    static FakeManagedCalls*& Current()
    {
        static FakeManagedCalls* current = nullptr;
        return current;
    }
    static Method& AsMethod(MonoMethod* method) { return *reinterpret_cast<Method*>(method); }

    static MonoMethod* FindStatic(const char* assembly, const char* nameSpace, const char* className, const char* name)
    {
        FakeManagedCalls& self = *Current();
        if (!self.hasStatic(assembly, nameSpace, className, name))
            return nullptr;
        self.m_StaticMethods.push_back({assembly, nameSpace, className, name, false, 0});
        return reinterpret_cast<MonoMethod*>(&self.m_StaticMethods.back());
    }
    static MonoMethod* FindInEngineNamespaces(const char* className, const char* name)
    {
        return FindStatic("", "OrvixEngine", className, name);
    }
    static MonoMethod* FindInLoadedAssemblies(const char* nameSpace, const char* className, const char* name)
    {
        return FindStatic("", nameSpace, className, name);
    }

    MonoObject* Record(const Method& method, void* target, void** arguments, MonoObject** exception)
    {
        FakeManagedInvocation invocation;
        invocation.assembly = method.assembly;
        invocation.nameSpace = method.nameSpace;
        invocation.className = method.className;
        invocation.method = method.name;
        invocation.target = target;
        for (int i = 0; i < ManagedCall::kMaxArguments && arguments != nullptr; ++i)
            invocation.arguments.push_back(arguments[i]);
        invocations.push_back(invocation);
        if (!onInvoke)
            return nullptr;
        const Answer answer = onInvoke(invocations.back());
        if (answer.exception != nullptr)
        {
            *exception = static_cast<MonoObject*>(answer.exception);
            return nullptr;
        }
        return static_cast<MonoObject*>(answer.result);
    }

    ManagedStringRef NewString(const char* text, int32_t length)
    {
        std::vector<uint8_t>& storage =
            m_Strings.emplace_back(sizeof(ScriptingString) + size_t(length) * sizeof(uint16_t));
        auto* string = reinterpret_cast<ScriptingString*>(storage.data());
        string->length = length;
        for (int32_t i = 0; i < length; ++i)
            string->characters[i] = static_cast<uint8_t>(text[i]);
        return string;
    }

    static constexpr ManagedMethodLookup kLookup = {&FindStatic, &FindInEngineNamespaces, &FindInLoadedAssemblies};

    MonoApiTable m_PreviousTable;
    FakeManagedCalls* m_PreviousCurrent = nullptr;
    int m_Class = 0;
    std::deque<Method> m_InstanceMethods;
    std::deque<Method> m_StaticMethods;
    std::deque<std::vector<uint8_t>> m_Strings;
    const ManagedMethodLookup* m_PreviousLookup = nullptr;
    const ScriptingObjectServiceCalls* m_PreviousServices = nullptr;
    ScriptingObjectServiceCalls m_Services{};
};

// The core managed-class table with the engine's two stack-trace methods as
// fake static methods (or without them), for the code that reads exception
// texts; the table goes with the object.
class FakeStackTraceTable
{
public:
    explicit FakeStackTraceTable(bool withMethods = true)
    {
        Methods()[0] = withMethods ? FakeManagedCalls::StaticMethod("OrvixEngine.CoreModule.dll", "OrvixEngine",
                                                                    "StackTraceUtility",
                                                                    "ExtractStringFromExceptionInternal")
                                   : nullptr;
        Methods()[1] = withMethods ? FakeManagedCalls::StaticMethod("OrvixEngine.CoreModule.dll", "OrvixEngine",
                                                                    "StackTraceUtility", "PostprocessStacktrace")
                                   : nullptr;
        SetCoreManagedClassesFiller(&Fill);
        FillCoreManagedClasses();
    }
    ~FakeStackTraceTable() { SetCoreManagedClassesFiller(nullptr); }

    FakeStackTraceTable(const FakeStackTraceTable&) = delete;
    FakeStackTraceTable& operator=(const FakeStackTraceTable&) = delete;

private:
    static MonoMethod** Methods()
    {
        static MonoMethod* methods[2] = {nullptr, nullptr};
        return methods;
    }
    static void Fill(CoreManagedClasses& table)
    {
        table.stackTraceUtilityExtractStringFromExceptionInternal = reinterpret_cast<ScriptingMethod*>(Methods()[0]);
        table.stackTraceUtilityPostprocessStacktrace = reinterpret_cast<ScriptingMethod*>(Methods()[1]);
    }
};
} // namespace orvix::test
