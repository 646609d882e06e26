#include "Runtime/Mono/Startup/ManagedRuntimeSeams.h"

#include "Runtime/Mono/ManagedArgumentErrors.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedEngineErrors.h"
#include "Runtime/Mono/ManagedErrors.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Mono/ManagedInstance.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/ObjectApi/ScriptingObjectApi.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/Wrappers/ManagedWrappers.h"
#include "Runtime/Objects/ComponentQueries.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"

namespace
{
void AddInternalCall(const char* name, const void* function)
{
    GetMonoApi().mono_add_internal_call(name, function);
}

// The seams hand over finished text; "%s" keeps it from being formatted twice.
template<const char* const* Names> void RaiseNamed(const char* message)
{
    RaiseExceptionFromName(Names[0], Names[1], "%s", message);
}

constexpr const char* kInvalidOperation[] = {"System", "InvalidOperationException"};
constexpr const char* kNullReference[] = {"System", "NullReferenceException"};
constexpr const char* kIndexOutOfRange[] = {"System", "IndexOutOfRangeException"};
constexpr const char* kArgument[] = {"System", "ArgumentException"};

struct EngineExceptionSearch
{
    MonoImage* image = nullptr;
};

void FindEngineExceptionImage(void* assembly, void* userData)
{
    EngineExceptionSearch& search = *static_cast<EngineExceptionSearch*>(userData);
    MonoApiTable& mono = GetMonoApi();
    MonoImage* image = mono.mono_assembly_get_image(static_cast<MonoAssembly*>(assembly));
    if (search.image == nullptr && mono.mono_class_from_name(image, "OrvixEngine", "OrvixException") != nullptr)
        search.image = image;
}

// The engine's exception class lives in the manager's first engine assembly;
// before the manager loaded one, in whichever loaded assembly has it; without
// one System.Exception is raised, since the runtime aborts on a class it
// cannot find.
void RaiseEngine(const char* message)
{
    EngineExceptionSearch search;
    search.image = GetEngineExceptionImage();
    if (search.image == nullptr)
        GetMonoApi().mono_assembly_foreach(&FindEngineExceptionImage, &search);
    RaiseManagedException(NewExceptionFromImage(search.image, "OrvixEngine", "OrvixException", "%s", message));
}

ManagedArrayRef NewArray(ScriptingClass* elementClass, int, int length)
{
    MonoApiTable& mono = GetMonoApi();
    return reinterpret_cast<ManagedArrayRef>(
        mono.mono_array_new(mono.mono_domain_get(), reinterpret_cast<MonoClass*>(elementClass), uint32_t(length)));
}

int64_t NewHandle(ScriptingWrapper* object, bool weak)
{
    MonoApiTable& mono = GetMonoApi();
    MonoObject* managed = reinterpret_cast<MonoObject*>(object);
    return int64_t(weak ? mono.mono_gchandle_new_weakref(managed, 1) : mono.mono_gchandle_new(managed, 1));
}

void FreeHandle(int64_t handle)
{
    GetMonoApi().mono_gchandle_free(uint32_t(handle));
}

ScriptingWrapper* HandleTarget(int64_t handle)
{
    return reinterpret_cast<ScriptingWrapper*>(GetMonoApi().mono_gchandle_get_target(uint32_t(handle)));
}

const ManagedHandleRuntimeCalls kHandleCalls = {&NewHandle, &FreeHandle, &HandleTarget};

ScriptingClass* Int32Class()
{
    return reinterpret_cast<ScriptingClass*>(GetMonoApi().mono_get_int32_class());
}

ScriptingClass* StringClass()
{
    return reinterpret_cast<ScriptingClass*>(GetMonoApi().mono_get_string_class());
}

// The collector moves objects and tracks old-to-young references: element
// stores go through its write barrier.
void StoreArrayObject(ScriptingArray* array, int index, ManagedObjectRef value)
{
    GetMonoApi().mono_gc_wbarrier_generic_store(ManagedArrayElementAddress(array, index, int(sizeof(value))),
                                                reinterpret_cast<MonoObject*>(value));
}

ScriptingObjectServiceCalls MakeObjectServiceCalls()
{
    ScriptingObjectServiceCalls calls{};
    calls.newString = &NewManagedStringInRuntime;
    calls.int32Class = &Int32Class;
    calls.stringClass = &StringClass;
    calls.setArrayObject = &StoreArrayObject;
    calls.bindManagedWrapper = &BindManagedWrapperToObject;
    AddScriptingObjectApiCalls(calls);
    return calls;
}

const ScriptingObjectServiceCalls kObjectServiceCalls = MakeObjectServiceCalls();

ScriptingClass* ClassOfObject(ManagedObjectRef object)
{
    return reinterpret_cast<ScriptingClass*>(GetManagedObjectMonoClass(object));
}

ScriptingClass* ClassOfTypeObject(ManagedObjectRef typeObject)
{
    return reinterpret_cast<ScriptingClass*>(ManagedClassFromTypeObject(typeObject));
}

bool IsSubclass(ScriptingClass* klass, ScriptingClass* base)
{
    return IsManagedSubclassOf(reinterpret_cast<MonoClass*>(klass), reinterpret_cast<MonoClass*>(base));
}

// The manager's class tables add the engine types' classes at each reload.
const ManagedClassQueryCalls kClassQueryCalls = {&ClassOfObject, &ClassOfTypeObject, nullptr, &IsSubclass};

int32_t ManagedInstanceSize(ScriptingWrapper* instance)
{
    MonoApiTable& mono = GetMonoApi();
    return mono.mono_class_instance_size(GetManagedObjectMonoClass(instance));
}

const ManagedInstanceRuntimeCalls kInstanceCalls = {&ManagedInstanceSize};

void CollectManagedGarbage()
{
    MonoApiTable& mono = GetMonoApi();
    mono.mono_gc_collect(mono.mono_gc_max_generation());
}
} // namespace

void InstallManagedRuntimeSeams()
{
    SetScriptingAddInternalCall(&AddInternalCall);
    SetManagedInvalidOperationRaiser(&RaiseNamed<kInvalidOperation>);
    SetManagedNullReferenceRaiser(&RaiseNamed<kNullReference>);
    SetManagedIndexOutOfRangeRaiser(&RaiseNamed<kIndexOutOfRange>);
    SetManagedArgumentRaiser(&RaiseNamed<kArgument>);
    SetTagArgumentExceptionRaiser(&RaiseNamed<kArgument>);
    SetManagedEngineExceptionRaiser(&RaiseEngine);
    SetManagedArrayCreator(&NewArray);
    SetManagedHandleRuntimeCalls(&kHandleCalls);
    SetManagedInstanceRuntimeCalls(&kInstanceCalls);
    SetScriptingObjectServiceCalls(&kObjectServiceCalls);
    SetManagedClassQueryCalls(&kClassQueryCalls);
    SetManagedWrapperCreator(&CreateManagedWrapperForObject);
    GetEngineLifecycleHooks().collectManagedGarbage = &CollectManagedGarbage;
}

void UninstallManagedRuntimeSeams()
{
    SetScriptingAddInternalCall(nullptr);
    SetManagedInvalidOperationRaiser(nullptr);
    SetManagedNullReferenceRaiser(nullptr);
    SetManagedIndexOutOfRangeRaiser(nullptr);
    SetManagedArgumentRaiser(nullptr);
    SetTagArgumentExceptionRaiser(nullptr);
    SetManagedEngineExceptionRaiser(nullptr);
    SetManagedArrayCreator(nullptr);
    SetManagedHandleRuntimeCalls(nullptr);
    SetManagedInstanceRuntimeCalls(nullptr);
    SetScriptingObjectServiceCalls(nullptr);
    SetManagedClassQueryCalls(nullptr);
    SetManagedWrapperCreator(nullptr);
    GetEngineLifecycleHooks().collectManagedGarbage = nullptr;
}
