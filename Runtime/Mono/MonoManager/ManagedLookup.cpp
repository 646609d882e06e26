#include "Runtime/Mono/MonoManager/ManagedLookup.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/CoreInvokers.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"

namespace
{
// Zeroed by static initialisation, before any module registers.
constinit ClassCacheCallbackList g_RefillList;
constinit ClassCacheCallbackList g_ClearList;

void LogLookupError(const char* format, const char* a, const char* b, const char* c, const char* d = "")
{
    char message[1024];
    std::snprintf(message, sizeof message, format, a, b, c, d);
    LogMessage(message, 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

MonoClass* FindClassInAssembly(const char* assembly, const char* nameSpace, const char* name)
{
    const MonoManager* manager = GetMonoManager();
    if (manager == nullptr)
        return nullptr;
    return manager->FindClass(EngineString(name), EngineString(nameSpace), EngineString(assembly));
}

MonoClass* FindNestedClass(MonoClass* outer, const char* name, size_t length)
{
    MonoApiTable& mono = GetMonoApi();
    void* iterator = nullptr;
    while (MonoClass* nested = mono.mono_class_get_nested_types(outer, &iterator))
    {
        const char* nestedName = mono.mono_class_get_name(nested);
        if (nestedName != nullptr && std::strlen(nestedName) == length && std::memcmp(nestedName, name, length) == 0)
            return nested;
    }
    return nullptr;
}
} // namespace

MonoClass* FindManagedClass(const char* assembly, const char* nameSpace, const char* name)
{
    const char* slash = std::strchr(name, '/');
    if (slash == nullptr)
        return FindClassInAssembly(assembly, nameSpace, name);
    const EngineString first(name, static_cast<size_t>(slash - name));
    MonoClass* found = FindClassInAssembly(assembly, nameSpace, first.c_str());
    for (const char* segment = slash + 1; found != nullptr && *segment != '\0';)
    {
        const char* end = std::strchr(segment, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - segment) : std::strlen(segment);
        found = FindNestedClass(found, segment, length);
        segment = end != nullptr ? end + 1 : segment + length;
    }
    return found;
}

MonoClass* FindManagedClassOrLog(const char* assembly, const char* nameSpace, const char* name)
{
    MonoClass* found = FindManagedClass(assembly, nameSpace, name);
    if (found == nullptr)
        LogLookupError("Unable to find type [%s]%s.%s", assembly, nameSpace, name);
    return found;
}

MonoMethod* FindManagedMethodOnClass(MonoClass* klass, const char* method)
{
    return klass != nullptr ? FindMethodInClassOrBases(klass, method) : nullptr;
}

MonoMethod* FindManagedMethodQuiet(const char* assembly, const char* nameSpace, const char* className,
                                   const char* method)
{
    return FindManagedMethodOnClass(FindManagedClass(assembly, nameSpace, className), method);
}

MonoMethod* FindManagedMethod(const char* assembly, const char* nameSpace, const char* className, const char* method)
{
    MonoMethod* found = FindManagedMethodQuiet(assembly, nameSpace, className, method);
    if (found == nullptr)
        LogLookupError("Unable to find method %s in [%s]%s.%s", method, assembly, nameSpace, className);
    return found;
}

MonoMethod* FindCorlibMethod(const char* nameSpace, const char* className, const char* method)
{
    MonoMethod* found = nullptr;
    if (IsScriptingRuntimeInitialized())
    {
        MonoApiTable& mono = GetMonoApi();
        found = FindManagedMethodOnClass(mono.mono_class_from_name(mono.mono_get_corlib(), nameSpace, className),
                                         method);
    }
    if (found == nullptr)
        LogLookupError("Unable to find method %s in corlib %s.%s", method, nameSpace, className);
    return found;
}

void ClassCacheCallbackList::Register(Callback callback)
{
    void* const stored = reinterpret_cast<void*>(callback);
    for (uint32_t i = 0; i < m_Count; ++i)
    {
        if (m_Entries[i].callback == stored && m_Entries[i].userData == nullptr)
            return;
    }
    if (m_Count >= kMaxCallback)
    {
        LogMessage("Callback registration failed. Increase kMaxCallback.", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return;
    }
    m_Entries[m_Count] = {stored, nullptr, false};
    ++m_Count;
}

void ClassCacheCallbackList::Run() const
{
    // The count is read again before each entry.
    for (uint32_t i = 0; i < m_Count; ++i)
    {
        const Entry& entry = m_Entries[i];
        if (entry.takesUserData)
            reinterpret_cast<CallbackWithData>(entry.callback)(entry.userData);
        else
            reinterpret_cast<Callback>(entry.callback)();
    }
}

ClassCacheCallbackList& GetClassCacheRefillList()
{
    return g_RefillList;
}

ClassCacheCallbackList& GetClassCacheClearList()
{
    return g_ClearList;
}

void RegisterManagedClassCacheCallbacks(ClassCacheCallbackList::Callback refill, ClassCacheCallbackList::Callback clear)
{
    if (refill == nullptr || clear == nullptr)
        return;
    g_RefillList.Register(refill);
    g_ClearList.Register(clear);
}

void RunClassCacheRefillCallbacks()
{
    g_RefillList.Run();
    FillStandardManagedClasses();
}

void RunClassCacheClearCallbacks()
{
    g_ClearList.Run();
    GetStandardManagedClasses() = StandardManagedClasses();
}

void FillStandardManagedClasses()
{
    StandardManagedClasses& table = GetStandardManagedClasses();
    if (!IsScriptingRuntimeInitialized())
        return;
    MonoApiTable& mono = GetMonoApi();
    MonoClass* engineObject = reinterpret_cast<MonoClass*>(GetCoreManagedClasses().objectClass);
    table.engineModuleImage =
        reinterpret_cast<ScriptingImage*>(engineObject != nullptr ? mono.mono_class_get_image(engineObject) : nullptr);
    const struct
    {
        const char* nameSpace;
        const char* name;
        ScriptingClass* StandardManagedClasses::*field;
    } classes[] = {
        {"System.Collections", "IEnumerator", &StandardManagedClasses::enumeratorClass},
        {"System", "Object", &StandardManagedClasses::objectClass},
        {"System", "Type", &StandardManagedClasses::typeClass},
        {"System", "ValueType", &StandardManagedClasses::valueTypeClass},
        {"System", "Attribute", &StandardManagedClasses::attributeClass},
        {"System", "String", &StandardManagedClasses::stringClass},
        {"System", "Int32", &StandardManagedClasses::int32Class},
        {"System", "Single", &StandardManagedClasses::singleClass},
        {"System", "Double", &StandardManagedClasses::doubleClass},
        {"System", "SByte", &StandardManagedClasses::sByteClass},
        {"System", "Byte", &StandardManagedClasses::byteClass},
        {"System", "Char", &StandardManagedClasses::charClass},
        {"System", "IntPtr", &StandardManagedClasses::intPtrClass},
        {"System", "UInt16", &StandardManagedClasses::uInt16Class},
        {"System", "UInt32", &StandardManagedClasses::uInt32Class},
        {"System", "UInt64", &StandardManagedClasses::uInt64Class},
        {"System", "Int16", &StandardManagedClasses::int16Class},
        {"System", "Int64", &StandardManagedClasses::int64Class},
        {"System", "UInt64", &StandardManagedClasses::uInt64Class},
        {"System", "Boolean", &StandardManagedClasses::booleanClass},
        {"System", "MulticastDelegate", &StandardManagedClasses::multicastDelegateClass},
        {"System", "AttributeUsageAttribute", &StandardManagedClasses::attributeUsageAttributeClass},
        {"System.Collections", "Hashtable", &StandardManagedClasses::hashtableClass},
        {"System.Collections", "ArrayList", &StandardManagedClasses::arrayListClass},
        {"System.Collections", "IList", &StandardManagedClasses::listInterfaceClass},
        {"System.Collections", "IDictionary", &StandardManagedClasses::dictionaryInterfaceClass},
        {"System", "DateTime", &StandardManagedClasses::dateTimeClass},
        {"System.Runtime.CompilerServices", "FixedBufferAttribute", &StandardManagedClasses::fixedBufferAttributeClass},
    };
    MonoImage* corlib = mono.mono_get_corlib();
    for (const auto& entry : classes)
    {
        MonoClass* found = mono.mono_class_from_name(corlib, entry.nameSpace, entry.name);
        if (found == nullptr)
            LogLookupError("Unable to find corlib type %s.%s", entry.nameSpace, entry.name, "");
        table.*entry.field = reinterpret_cast<ScriptingClass*>(found);
    }
    table.enumeratorMoveNext =
        reinterpret_cast<ScriptingMethod*>(FindCorlibMethod("System.Collections", "IEnumerator", "MoveNext"));
    table.enumeratorGetCurrent =
        reinterpret_cast<ScriptingMethod*>(FindCorlibMethod("System.Collections", "IEnumerator", "get_Current"));
    table.disposableDispose = reinterpret_cast<ScriptingMethod*>(FindCorlibMethod("System", "IDisposable", "Dispose"));
    table.enumClass = reinterpret_cast<ScriptingClass*>(mono.mono_get_enum_class());
    MonoClass* single = reinterpret_cast<MonoClass*>(table.singleClass);
    table.singleArrayClass =
        reinterpret_cast<ScriptingClass*>(single != nullptr ? mono.mono_array_class_get(single, 1) : nullptr);
}

MonoMethod* FindManagedMethodFlat(const char* assembly, const char* nameSpace, const char* className,
                                  const char* method)
{
    return FindManagedMethodOnClass(FindClassInAssembly(assembly, nameSpace, className), method);
}

MonoMethod* FindManagedMethodWithOptions(MonoClass* klass, const char* method, int32_t options)
{
    return klass != nullptr ? QueryManagedMethod(klass, method, -1, options) : nullptr;
}

MonoMethod* FindManagedMethodByNameWithOptions(const char* assembly, const char* nameSpace, const char* className,
                                               const char* method, int32_t options)
{
    return FindManagedMethodWithOptions(FindClassInAssembly(assembly, nameSpace, className), method, options);
}

MonoMethod* FindManagedMethodInHierarchy(const char* method, MonoClass* klass, MonoClass* stop)
{
    MonoApiTable& mono = GetMonoApi();
    for (MonoClass* current = klass; current != nullptr; current = mono.mono_class_get_parent(current))
    {
        if (current == stop && current != klass)
            return nullptr;
        if (MonoMethod* found = QueryManagedMethod(current, method, -1, kManagedMethodThisClassOnly))
            return found;
    }
    return nullptr;
}

MonoClass* NearestNonGenericAncestor(MonoClass* klass, MonoClass* stop)
{
    MonoApiTable& mono = GetMonoApi();
    for (MonoClass* current = klass; current != nullptr; current = mono.mono_class_get_parent(current))
    {
        if (current == stop || (mono.mono_class_is_generic(current) == 0 && mono.mono_class_is_inflated(current) == 0))
            return current;
    }
    return nullptr;
}

bool IsGenericDictionaryClass(MonoClass* klass)
{
    if (klass == nullptr)
        return false;
    MonoApiTable& mono = GetMonoApi();
    const char* name = mono.mono_class_get_name(klass);
    return name != nullptr && std::strcmp(name, "Dictionary`2") == 0 &&
           mono.mono_class_get_image(klass) == mono.mono_get_corlib();
}

namespace
{
ManagedObjectRef ReflectionTypeOf(MonoClass* klass)
{
    MonoApiTable& mono = GetMonoApi();
    return reinterpret_cast<ManagedObjectRef>(mono.mono_type_get_object(mono.mono_domain_get(), mono.mono_class_get_type(klass)));
}
} // namespace

MonoClass* GetParentTypeDisallowingMultipleInclusion(MonoClass* klass)
{
    if (klass == nullptr || !IsScriptingRuntimeInitialized())
        return nullptr;
    ManagedObjectRef type = CoreInvoker::AttributeHelperEngineGetParentTypeDisallowingMultipleInclusion(ReflectionTypeOf(klass));
    return reinterpret_cast<MonoClass*>(ManagedClassFromType(type));
}

ScriptingWrapper* GetRequiredComponents(MonoClass* klass)
{
    if (klass == nullptr || !IsScriptingRuntimeInitialized())
        return nullptr;
    return CoreInvoker::AttributeHelperEngineGetRequiredComponents(ReflectionTypeOf(klass));
}
