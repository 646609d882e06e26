#include "artifacts/generated/common/runtime/ManagedListFields.h"

#include <cstring>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/MonoApiTable.h"

namespace
{
// Main thread only, as the bindings that use it. Emptied after every
// assembly reload: a class of the new domain may take the address of an
// unloaded one whose field handles are gone.
constexpr int kCachedClasses = 8;
ManagedListFields g_Cache[kCachedClasses];
int g_CacheNext = 0;

void ForgetListClasses()
{
    for (ManagedListFields& entry : g_Cache)
        entry = ManagedListFields();
    g_CacheNext = 0;
}

const RegisterRuntimeInitializeAndCleanup s_ListFieldsRegistration(
    [](void*) { GetEngineCallbacks().afterAssemblyReload.Register(&ForgetListClasses); },
    [](void*) { GetEngineCallbacks().afterAssemblyReload.Unregister(&ForgetListClasses); }, 0);

template<typename T> T* At(ManagedObjectRef object, uint32_t offset)
{
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(object) + offset);
}
} // namespace

const ManagedListFields* ManagedListFields::Of(ManagedObjectRef list)
{
    MonoApiTable& mono = GetMonoApi();
    if (list == nullptr || mono.mono_object_get_class == nullptr || mono.mono_class_get_field_from_name == nullptr ||
        mono.mono_field_get_offset == nullptr)
        return nullptr;
    MonoClass* klass = mono.mono_object_get_class(reinterpret_cast<MonoObject*>(list));
    for (const ManagedListFields& entry : g_Cache)
    {
        if (entry.listClass == klass && klass != nullptr)
            return &entry;
    }
    MonoClassField* items = mono.mono_class_get_field_from_name(klass, "_items");
    MonoClassField* size = mono.mono_class_get_field_from_name(klass, "_size");
    MonoClassField* version = mono.mono_class_get_field_from_name(klass, "_version");
    if (items == nullptr || size == nullptr || version == nullptr)
        return nullptr;
    ManagedListFields& entry = g_Cache[g_CacheNext];
    g_CacheNext = (g_CacheNext + 1) % kCachedClasses;
    entry.listClass = klass;
    entry.itemsField = items;
    entry.itemsOffset = mono.mono_field_get_offset(items);
    entry.sizeOffset = mono.mono_field_get_offset(size);
    entry.versionOffset = mono.mono_field_get_offset(version);
    return &entry;
}

ScriptingArray* ManagedListFields::GetItems(ManagedObjectRef list) const
{
    return *At<ScriptingArray*>(list, itemsOffset);
}

ScriptingArray* ManagedListFields::ReplaceItems(ManagedObjectRef list, int32_t count) const
{
    MonoApiTable& mono = GetMonoApi();
    if (mono.mono_field_get_type == nullptr || mono.mono_class_from_mono_type == nullptr ||
        mono.mono_class_get_element_class == nullptr || mono.mono_array_new == nullptr ||
        mono.mono_field_set_value == nullptr || mono.mono_domain_get == nullptr)
        return nullptr;
    auto* field = static_cast<MonoClassField*>(itemsField);
    MonoClass* arrayClass = mono.mono_class_from_mono_type(mono.mono_field_get_type(field));
    MonoClass* elementClass = arrayClass != nullptr ? mono.mono_class_get_element_class(arrayClass) : nullptr;
    if (elementClass == nullptr)
        return nullptr;
    MonoArray* array = mono.mono_array_new(mono.mono_domain_get(), elementClass, static_cast<uintptr_t>(count));
    if (array == nullptr)
        return nullptr;
    // A reference field takes the object itself, not the address of a variable
    // holding it: the runtime stores the value it is given.
    mono.mono_field_set_value(reinterpret_cast<MonoObject*>(list), field, array);
    return reinterpret_cast<ScriptingArray*>(array);
}

void ManagedListFields::SetCount(ManagedObjectRef list, int32_t count) const
{
    *At<int32_t>(list, sizeOffset) = count;
}

void ManagedListFields::BumpVersion(ManagedObjectRef list) const
{
    ++*At<int32_t>(list, versionOffset);
}
