#include "Runtime/Mono/ManagedClassQueries.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/CoreInvokers.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingRuntimeVersion.h"

namespace
{
// Installed by the runtime loader before scripts run; read from any thread.
std::atomic<const ManagedClassQueryCalls*> g_ClassQueryCalls{nullptr};

const ManagedClassQueryCalls* Calls()
{
    return g_ClassQueryCalls.load(std::memory_order_acquire);
}
} // namespace

const ManagedClassQueryCalls* SetManagedClassQueryCalls(const ManagedClassQueryCalls* calls)
{
    return g_ClassQueryCalls.exchange(calls, std::memory_order_acq_rel);
}

ScriptingClass* GetManagedObjectClass(ManagedObjectRef object)
{
    const ManagedClassQueryCalls* calls = Calls();
    if (object == nullptr || calls == nullptr || calls->classOfObject == nullptr)
        return nullptr;
    return calls->classOfObject(object);
}

ScriptingClass* ManagedClassFromType(ManagedObjectRef typeObject)
{
    const ManagedClassQueryCalls* calls = Calls();
    if (typeObject == nullptr || calls == nullptr || calls->classFromType == nullptr)
        return nullptr;
    return calls->classFromType(typeObject);
}

ScriptingClass* GetManagedClassOfEngineType(const TypeRecord* type)
{
    const ManagedClassQueryCalls* calls = Calls();
    if (type == nullptr || calls == nullptr || calls->classOfEngineType == nullptr)
        return nullptr;
    return calls->classOfEngineType(type);
}

bool IsManagedSubclassOf(ScriptingClass* klass, ScriptingClass* base)
{
    const ManagedClassQueryCalls* calls = Calls();
    if (klass == nullptr || base == nullptr)
        return false;
    if (klass == base)
        return true;
    return calls != nullptr && calls->isSubclassOf != nullptr && calls->isSubclassOf(klass, base);
}

namespace
{
bool OptionsAllow(MonoMethodSignature* signature, int32_t options)
{
    if ((options & (kManagedMethodInstanceOnly | kManagedMethodStaticOnly | kManagedMethodWithoutParameters)) == 0)
        return true;
    MonoApiTable& mono = GetMonoApi();
    const bool instance = mono.mono_signature_is_instance(signature) != 0;
    if ((options & kManagedMethodStaticOnly) != 0)
    {
        if (instance || (options & kManagedMethodInstanceOnly) != 0)
            return false;
    }
    else if ((options & kManagedMethodInstanceOnly) != 0 && !instance)
    {
        return false;
    }
    return (options & kManagedMethodWithoutParameters) == 0 || mono.mono_signature_get_param_count(signature) == 0;
}
} // namespace

MonoMethod* QueryManagedMethod(MonoClass* klass, const char* name, int32_t parameterCount, int32_t options)
{
    if (name == nullptr)
        return nullptr;
    MonoApiTable& mono = GetMonoApi();
    for (; klass != nullptr; klass = mono.mono_class_get_parent(klass))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono.mono_class_get_methods(klass, &iterator))
        {
            const char* methodName = mono.mono_method_get_name(method);
            if (methodName == nullptr || methodName[0] != name[0] || std::strcmp(methodName, name) != 0)
                continue;
            MonoMethodSignature* signature = mono.mono_method_signature(method);
            if (parameterCount != -1 &&
                (signature == nullptr || int32_t(mono.mono_signature_get_param_count(signature)) != parameterCount))
                continue;
            if (mono.orvix_mono_method_is_generic(method) != 0 && mono.orvix_mono_method_is_inflated(method) == 0)
                continue;
            // A method whose signature does not load ends the search, logged.
            if (signature == nullptr)
                return EnsureManagedMethodSignature(method);
            if (!OptionsAllow(signature, options))
                continue;
            return method;
        }
        if ((options & kManagedMethodThisClassOnly) != 0)
            return nullptr;
    }
    return nullptr;
}

namespace
{
// The table is filled on the main thread before any script runs; an empty
// slot means no runtime is loaded.
bool QueryRuntimeLoaded()
{
    return GetMonoApi().mono_object_get_class != nullptr;
}
} // namespace

MonoClass* GetManagedObjectMonoClass(ManagedObjectRef object)
{
    if (object == nullptr || !QueryRuntimeLoaded())
        return nullptr;
    return GetMonoApi().mono_object_get_class(reinterpret_cast<MonoObject*>(object));
}

const char* GetManagedClassName(MonoClass* klass)
{
    return klass != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_class_get_name(klass) : "";
}

const char* GetManagedClassNamespace(MonoClass* klass)
{
    return klass != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_class_get_namespace(klass) : "";
}

MonoClass* GetManagedClassParent(MonoClass* klass)
{
    return klass != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_class_get_parent(klass) : nullptr;
}

bool IsManagedAbstract(MonoClass* klass)
{
    return klass != nullptr && QueryRuntimeLoaded() && GetMonoApi().mono_orvix_class_is_abstract(klass) != 0;
}

bool IsManagedSubclassOf(MonoClass* klass, MonoClass* base)
{
    return klass != nullptr && base != nullptr && QueryRuntimeLoaded() &&
           GetMonoApi().mono_class_is_subclass_of(klass, base, 1) != 0;
}

bool IsManagedSubclassOfNoInterfaces(MonoClass* klass, MonoClass* base)
{
    return klass != nullptr && base != nullptr && QueryRuntimeLoaded() &&
           GetMonoApi().mono_class_is_subclass_of(klass, base, 0) != 0;
}

MonoClass* ManagedClassFromMonoType(MonoType* type)
{
    return type != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_class_from_mono_type(type) : nullptr;
}

MonoClass* ManagedClassFromTypeObject(ManagedObjectRef typeObject)
{
    if (typeObject == nullptr)
        return nullptr;
    MonoType* handle =
        *reinterpret_cast<MonoType**>(reinterpret_cast<uint8_t*>(typeObject) + sizeof(ScriptingObjectHeader));
    return ManagedClassFromMonoType(handle);
}

void SetManagedClassUserData(MonoClass* klass, void* data)
{
    if (klass != nullptr && QueryRuntimeLoaded())
        GetMonoApi().mono_class_set_userdata(klass, data);
}

void* GetManagedClassUserData(MonoClass* klass)
{
    return klass != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_class_get_userdata(klass) : nullptr;
}

void* GetManagedClassUserDataOfType(ManagedObjectRef typeObject)
{
    return GetManagedClassUserData(ManagedClassFromTypeObject(typeObject));
}

const char* GetManagedMethodName(MonoMethod* method)
{
    return method != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_method_get_name(method) : "";
}

int32_t GetManagedMethodParamCount(MonoMethod* method)
{
    if (method == nullptr || !QueryRuntimeLoaded())
        return 0;
    MonoApiTable& mono = GetMonoApi();
    MonoMethodSignature* signature = mono.mono_method_signature(method);
    return signature != nullptr ? int32_t(mono.mono_signature_get_param_count(signature)) : 0;
}

MonoType* GetManagedMethodParamType(MonoMethod* method, int32_t index)
{
    if (method == nullptr || index < 0 || !QueryRuntimeLoaded())
        return nullptr;
    MonoApiTable& mono = GetMonoApi();
    MonoMethodSignature* signature = mono.mono_method_signature(method);
    if (signature == nullptr)
        return nullptr;
    void* iterator = nullptr;
    MonoType* type = nullptr;
    for (int32_t step = 0; step <= index; ++step)
    {
        type = mono.mono_signature_get_params(signature, &iterator);
        if (type == nullptr)
            return nullptr;
    }
    return type;
}

bool IsManagedInstanceMethod(MonoMethod* method)
{
    if (method == nullptr || !QueryRuntimeLoaded())
        return false;
    MonoApiTable& mono = GetMonoApi();
    MonoMethodSignature* signature = mono.mono_method_signature(method);
    return signature != nullptr && mono.mono_signature_is_instance(signature) != 0;
}

MonoMethod* EnsureManagedMethodSignature(MonoMethod* method)
{
    if (method == nullptr || !QueryRuntimeLoaded())
        return method;
    MonoApiTable& mono = GetMonoApi();
    if (mono.mono_method_signature(method) != nullptr)
        return method;
    MonoException* error = mono.mono_orvix_loader_get_last_error_and_error_prepare_exception();
    LogManagedException(reinterpret_cast<ScriptingException*>(error), 0, nullptr, true);
    return nullptr;
}

MonoObject* InvokeManagedMethod(MonoMethod* method, void* target, void** arguments, MonoObject** exception)
{
    return GetMonoApi().mono_runtime_invoke(method, target, arguments, exception);
}

MonoThread* GetCurrentManagedThread()
{
    if (!QueryRuntimeLoaded())
        return nullptr;
    MonoApiTable& mono = GetMonoApi();
    // The runtime knows a thread only once it was attached, and an attached
    // thread always has a current domain.
    return mono.mono_domain_get() != nullptr ? mono.mono_thread_current() : nullptr;
}

ManagedObjectRef NewManagedObject(MonoClass* klass)
{
    if (klass == nullptr || !QueryRuntimeLoaded())
        return nullptr;
    MonoApiTable& mono = GetMonoApi();
    return reinterpret_cast<ManagedObjectRef>(mono.mono_object_new(mono.mono_domain_get(), klass));
}

void RunDefaultConstructor(ManagedObjectRef object, ScriptingException** exception)
{
    MonoClass* klass = GetManagedObjectMonoClass(object);
    if (klass == nullptr)
        return;
    MonoApiTable& mono = GetMonoApi();
    MonoMethod* constructor = nullptr;
    void* iterator = nullptr;
    while (MonoMethod* method = mono.mono_class_get_methods(klass, &iterator))
    {
        const char* name = mono.mono_method_get_name(method);
        if (name != nullptr && std::strcmp(name, ".ctor") == 0 && GetManagedMethodParamCount(method) == 0)
        {
            constructor = method;
            break;
        }
    }
    if (constructor == nullptr)
    {
        *exception = nullptr;
        return;
    }
    if (GetCurrentManagedThread() == nullptr)
    {
        LogMessage("Thread is not attached to scripting runtime", 0, "", __LINE__, kLogModeError | kLogModeNoStackTrace,
                   0, 0, 0);
        return;
    }
    MonoObject* thrown = nullptr;
    mono.mono_runtime_invoke(constructor, object, nullptr, &thrown);
    *exception = reinterpret_cast<ScriptingException*>(thrown);
}

ManagedObjectRef NewManagedObjectWithConstructor(MonoClass* klass)
{
    ManagedObjectRef object = NewManagedObject(klass);
    if (object == nullptr)
        return nullptr;
    ScriptingException* exception = nullptr;
    RunDefaultConstructor(object, &exception);
    if (exception != nullptr)
        LogManagedException(exception, 0, nullptr, true);
    return object;
}

MonoClass* FindManagedClassInImage(MonoImage* image, const char* nameSpace, const char* name)
{
    return image != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_class_from_name(image, nameSpace, name) : nullptr;
}

MonoImage* GetCorlibImage()
{
    return QueryRuntimeLoaded() ? GetMonoApi().mono_get_corlib() : nullptr;
}

MonoImage* GetManagedClassImage(MonoClass* klass)
{
    return klass != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_class_get_image(klass) : nullptr;
}

const char* GetManagedClassImageName(MonoClass* klass)
{
    MonoImage* image = GetManagedClassImage(klass);
    return image != nullptr ? GetMonoApi().mono_image_get_name(image) : "";
}

MonoType* GetManagedClassType(MonoClass* klass)
{
    return klass != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_class_get_type(klass) : nullptr;
}

MonoClass* GetManagedClassNestingType(MonoClass* klass)
{
    return klass != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_class_get_nesting_type(klass) : nullptr;
}

uint32_t GetManagedClassFlags(MonoClass* klass)
{
    return klass != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_class_get_flags(klass) : 0;
}

MonoType* GetManagedEnumBaseType(MonoClass* klass)
{
    return klass != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_class_enum_basetype(klass) : nullptr;
}

int32_t GetManagedClassInstanceSize(MonoClass* klass)
{
    return klass != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_class_instance_size(klass) : 0;
}

int32_t GetManagedValueSize(ManagedObjectRef typeObject)
{
    return GetManagedClassInstanceSize(ManagedClassFromTypeObject(typeObject)) - int32_t(sizeof(ScriptingObjectHeader));
}

#define ORVIX_CLASS_TEST(function, call)                                                                               \
    bool function(MonoClass* klass)                                                                                    \
    {                                                                                                                  \
        return klass != nullptr && QueryRuntimeLoaded() && GetMonoApi().call(klass) != 0;                                   \
    }
ORVIX_CLASS_TEST(IsManagedValueType, mono_class_is_valuetype)
ORVIX_CLASS_TEST(IsManagedBlittable, mono_class_is_blittable)
ORVIX_CLASS_TEST(IsManagedInterface, mono_orvix_class_is_interface)
ORVIX_CLASS_TEST(IsManagedEnum, mono_class_is_enum)
ORVIX_CLASS_TEST(IsManagedGenericClass, mono_class_is_generic)
ORVIX_CLASS_TEST(IsManagedInflatedClass, mono_class_is_inflated)
#undef ORVIX_CLASS_TEST

namespace
{
// The attribute information is the runtime's: freed once asked.
bool HasAttribute(MonoCustomAttrInfo* info, MonoClass* attribute)
{
    if (info == nullptr)
        return false;
    MonoApiTable& mono = GetMonoApi();
    const bool has = mono.mono_custom_attrs_has_attr(info, attribute) != 0;
    mono.mono_custom_attrs_free(info);
    return has;
}
} // namespace

bool ManagedClassHasAttribute(MonoClass* klass, MonoClass* attribute)
{
    return klass != nullptr && QueryRuntimeLoaded() &&
           HasAttribute(GetMonoApi().mono_custom_attrs_from_class(klass), attribute);
}

MonoClassField* GetManagedClassField(MonoClass* klass, const char* name)
{
    return klass != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_class_get_field_from_name(klass, name) : nullptr;
}

ManagedObjectRef GetReflectionTypeObject(MonoClass* klass)
{
    MonoType* type = GetManagedClassType(klass);
    if (type == nullptr)
        return nullptr;
    MonoApiTable& mono = GetMonoApi();
    return reinterpret_cast<ManagedObjectRef>(mono.mono_type_get_object(mono.mono_domain_get(), type));
}

int32_t GetDefaultExecutionOrderFor(MonoClass* klass)
{
    if (klass == nullptr)
        return 0;
    ScriptingException* exception = nullptr;
    const int32_t order =
        CoreInvoker::AttributeHelperEngineGetDefaultExecutionOrderFor(GetReflectionTypeObject(klass), &exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, 0, nullptr, true);
        return 0;
    }
    return order;
}

bool IsGenericListClass(MonoClass* klass)
{
    return klass != nullptr && QueryRuntimeLoaded() && std::strcmp(GetManagedClassName(klass), "List`1") == 0 &&
           GetManagedClassImage(klass) == GetCorlibImage();
}

MonoClassField* GetListItemsField(MonoClass* klass)
{
    if (!IsGenericListClass(klass))
        return nullptr;
    MonoApiTable& mono = GetMonoApi();
    void* iterator = nullptr;
    mono.mono_class_get_fields(klass, &iterator);
    return mono.mono_class_get_fields(klass, &iterator);
}

void ListManagedMethods(MonoClass* klass, dynamic_array<MonoMethod*>& list)
{
    if (klass == nullptr || !QueryRuntimeLoaded())
        return;
    MonoApiTable& mono = GetMonoApi();
    void* iterator = nullptr;
    while (MonoMethod* method = mono.mono_class_get_methods(klass, &iterator))
    {
        if (EnsureManagedMethodSignature(method) != nullptr)
            list.push_back(method);
    }
}

void ListManagedFields(MonoClass* klass, dynamic_array<MonoClassField*>& list)
{
    if (klass == nullptr || !QueryRuntimeLoaded())
        return;
    void* iterator = nullptr;
    while (MonoClassField* field = GetMonoApi().mono_class_get_fields(klass, &iterator))
        list.push_back(field);
}

void ListManagedInterfaces(MonoClass* klass, dynamic_array<MonoClass*>& list)
{
    if (klass == nullptr || !QueryRuntimeLoaded())
        return;
    void* iterator = nullptr;
    while (MonoClass* implemented = GetMonoApi().mono_class_get_interfaces(klass, &iterator))
        list.push_back(implemented);
}

void ListManagedNestedTypes(MonoClass* klass, dynamic_array<MonoClass*>& list)
{
    if (klass == nullptr || !QueryRuntimeLoaded())
        return;
    void* iterator = nullptr;
    while (MonoClass* nested = GetMonoApi().mono_class_get_nested_types(klass, &iterator))
        list.push_back(nested);
}

void FormatUnsupportedEnumMessage(EngineString& text, MonoClassField* field)
{
    char* typeName = GetManagedTypeName(GetManagedFieldType(field));
    char message[1024];
    std::snprintf(message, sizeof message, "Unsupported enum type '%s' used for field '%s' in class '%s'",
                  typeName != nullptr ? typeName : "", GetManagedFieldName(field),
                  GetManagedClassName(GetManagedFieldParent(field)));
    if (typeName != nullptr)
        GetMonoApi().mono_orvix_g_free(typeName);
    text = message;
}

EngineString GetManagedMethodFullName(MonoMethod* method)
{
    EngineString text(kMemString);
    if (method == nullptr || !QueryRuntimeLoaded())
        return text;
    MonoApiTable& mono = GetMonoApi();
    if (char* name = mono.mono_method_full_name(method, 1))
    {
        text = name;
        mono.mono_orvix_g_free(name);
    }
    return text;
}

MonoClass* GetManagedMethodClass(MonoMethod* method)
{
    return method != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_method_get_class(method) : nullptr;
}

MonoType* GetManagedMethodReturnType(MonoMethod* method)
{
    if (method == nullptr || !QueryRuntimeLoaded())
        return nullptr;
    MonoApiTable& mono = GetMonoApi();
    MonoMethodSignature* signature = mono.mono_method_signature(method);
    return signature != nullptr ? mono.mono_signature_get_return_type(signature) : nullptr;
}

bool ManagedMethodHasAttribute(MonoMethod* method, MonoClass* attribute)
{
    return method != nullptr && QueryRuntimeLoaded() &&
           HasAttribute(GetMonoApi().mono_custom_attrs_from_method(method), attribute);
}

MonoMethod* GetVirtualMethodOf(ManagedObjectRef object, MonoMethod* method)
{
    if (object == nullptr || method == nullptr || !QueryRuntimeLoaded())
        return nullptr;
    return EnsureManagedMethodSignature(
        GetMonoApi().mono_object_get_virtual_method(reinterpret_cast<MonoObject*>(object), method));
}

const char* GetManagedFieldName(MonoClassField* field)
{
    return field != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_field_get_name(field) : "";
}

MonoType* GetManagedFieldType(MonoClassField* field)
{
    return field != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_field_get_type(field) : nullptr;
}

uint32_t GetManagedFieldFlags(MonoClassField* field)
{
    return field != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_field_get_flags(field) : 0;
}

MonoClass* GetManagedFieldParent(MonoClassField* field)
{
    return field != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_field_get_parent(field) : nullptr;
}

uint32_t GetManagedFieldOffset(MonoClassField* field)
{
    return field != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_field_get_offset(field) : 0;
}

MonoClass* GetManagedFieldClass(MonoClassField* field)
{
    return ManagedClassFromMonoType(GetManagedFieldType(field));
}

void SetManagedFieldValue(ManagedObjectRef object, MonoClassField* field, void* value)
{
    if (object != nullptr && field != nullptr && QueryRuntimeLoaded())
        GetMonoApi().mono_field_set_value(reinterpret_cast<MonoObject*>(object), field, value);
}

bool ManagedFieldHasAttribute(MonoClass* klass, MonoClassField* field, MonoClass* attribute)
{
    return klass != nullptr && field != nullptr && QueryRuntimeLoaded() &&
           HasAttribute(GetMonoApi().mono_custom_attrs_from_field(klass, field), attribute);
}

int32_t GetManagedTypeKind(MonoType* type)
{
    return type != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_type_get_type(type) : 0;
}

char* GetManagedTypeName(MonoType* type)
{
    return type != nullptr && QueryRuntimeLoaded() ? GetMonoApi().mono_type_get_name(type) : nullptr;
}

MonoClass* ManagedElementClassOfType(MonoType* type)
{
    if (type == nullptr || !QueryRuntimeLoaded())
        return nullptr;
    MonoApiTable& mono = GetMonoApi();
    if (GetScriptingRuntimeVersion() == kScriptingRuntimeLatest)
    {
        MonoClass* klass = mono.mono_class_from_mono_type(type);
        return klass != nullptr && mono.mono_class_get_rank(klass) >= 1 ? mono.mono_class_get_element_class(klass)
                                                                        : klass;
    }
    return mono.mono_type_get_class(type);
}
