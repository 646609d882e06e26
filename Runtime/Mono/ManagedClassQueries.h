#pragma once
// Class queries over managed objects and types. The first set (on
// ScriptingClass) goes through calls the scripting start-up installs, and
// the managed class bound to an engine class through the manager's class
// tables; until then every query answers null or false. The rest forwards to
// the runtime's table and carries the engine's decisions: the method search,
// the default constructor, member lists and the core library's list class.
#include "Runtime/Mono/ScriptingRuntime.h"

struct ScriptingClass;
struct TypeRecord;

struct ManagedClassQueryCalls
{
    ScriptingClass* (*classOfObject)(ManagedObjectRef object);
    // The class of a managed System.Type object.
    ScriptingClass* (*classFromType)(ManagedObjectRef typeObject);
    // The managed class that scripts see for an engine class; null when the
    // class has no managed counterpart.
    ScriptingClass* (*classOfEngineType)(const TypeRecord* type);
    bool (*isSubclassOf)(ScriptingClass* klass, ScriptingClass* base);
};

// Installs the runtime's calls (null: none) and gives the previous set.
const ManagedClassQueryCalls* SetManagedClassQueryCalls(const ManagedClassQueryCalls* calls);

// Null for a null object.
ScriptingClass* GetManagedObjectClass(ManagedObjectRef object);
// Null for a null type.
ScriptingClass* ManagedClassFromType(ManagedObjectRef typeObject);
ScriptingClass* GetManagedClassOfEngineType(const TypeRecord* type);
// The class is the base or derives from it; false when either is null.
bool IsManagedSubclassOf(ScriptingClass* klass, ScriptingClass* base);

struct MonoClass;
struct MonoMethod;

enum ManagedMethodSearchOptions : int32_t
{
    kManagedMethodAny = 0,
    kManagedMethodInstanceOnly = 1,
    kManagedMethodStaticOnly = 2,
    kManagedMethodWithoutParameters = 4,
    kManagedMethodThisClassOnly = 8,
};

// The first method of that name in the class (then its ancestors, unless
// option 8) with that parameter count (-1: any) that the options allow;
// generic method definitions are passed over. Needs the runtime.
MonoMethod* QueryManagedMethod(MonoClass* klass, const char* name, int32_t parameterCount, int32_t options);
inline MonoMethod* QueryManagedMethodByCount(MonoClass* klass, const char* name, int32_t parameterCount)
{
    return QueryManagedMethod(klass, name, parameterCount, kManagedMethodAny);
}

// The runtime-side queries over classes, methods and objects. Without a
// loaded runtime each answers null, 0 or false.
struct MonoObject;
struct MonoThread;
struct MonoType;

MonoClass* GetManagedObjectMonoClass(ManagedObjectRef object);
const char* GetManagedClassName(MonoClass* klass);
const char* GetManagedClassNamespace(MonoClass* klass);
MonoClass* GetManagedClassParent(MonoClass* klass);
bool IsManagedAbstract(MonoClass* klass);
// Interfaces counted, or not.
bool IsManagedSubclassOf(MonoClass* klass, MonoClass* base);
bool IsManagedSubclassOfNoInterfaces(MonoClass* klass, MonoClass* base);
MonoClass* ManagedClassFromMonoType(MonoType* type);
// The class a System.Type object stands for: its type handle sits right
// after the object header.
MonoClass* ManagedClassFromTypeObject(ManagedObjectRef typeObject);
// The class's user-data word. The runtime gives the class no slot of its
// own, so the runtime's side table keeps it.
void SetManagedClassUserData(MonoClass* klass, void* data);
void* GetManagedClassUserData(MonoClass* klass);
void* GetManagedClassUserDataOfType(ManagedObjectRef typeObject);

const char* GetManagedMethodName(MonoMethod* method);
int32_t GetManagedMethodParamCount(MonoMethod* method);
// Null past the last parameter.
MonoType* GetManagedMethodParamType(MonoMethod* method, int32_t index);
bool IsManagedInstanceMethod(MonoMethod* method);
// The method when it is null or its signature loads; otherwise the loader's
// error is logged and the answer is null.
MonoMethod* EnsureManagedMethodSignature(MonoMethod* method);
MonoObject* InvokeManagedMethod(MonoMethod* method, void* target, void** arguments, MonoObject** exception);

// Null when the calling thread is not attached to the runtime.
MonoThread* GetCurrentManagedThread();

// A new object in the current domain; no constructor runs.
ManagedObjectRef NewManagedObject(MonoClass* klass);
// Runs the class's own parameterless ".ctor" (ancestors not searched); none
// leaves the exception null. An unattached thread runs nothing and logs.
void RunDefaultConstructor(ManagedObjectRef object, ScriptingException** exception);
// The object is returned even when its constructor raised, which is logged.
ManagedObjectRef NewManagedObjectWithConstructor(MonoClass* klass);

struct MonoClassField;
struct MonoImage;
class EngineString;
template<typename T> class dynamic_array;

MonoClass* FindManagedClassInImage(MonoImage* image, const char* nameSpace, const char* name);
MonoImage* GetCorlibImage();
MonoImage* GetManagedClassImage(MonoClass* klass);
const char* GetManagedClassImageName(MonoClass* klass);
MonoType* GetManagedClassType(MonoClass* klass);
MonoClass* GetManagedClassNestingType(MonoClass* klass);
uint32_t GetManagedClassFlags(MonoClass* klass);
MonoType* GetManagedEnumBaseType(MonoClass* klass);
// Header included.
int32_t GetManagedClassInstanceSize(MonoClass* klass);
// The value's size without the object header; the type object must be set.
int32_t GetManagedValueSize(ManagedObjectRef typeObject);
bool IsManagedValueType(MonoClass* klass);
bool IsManagedBlittable(MonoClass* klass);
bool IsManagedInterface(MonoClass* klass);
bool IsManagedEnum(MonoClass* klass);
bool IsManagedGenericClass(MonoClass* klass);
bool IsManagedInflatedClass(MonoClass* klass);
// A class without attributes has none.
bool ManagedClassHasAttribute(MonoClass* klass, MonoClass* attribute);
MonoClassField* GetManagedClassField(MonoClass* klass, const char* name);
// Null for a null class or one without type.
ManagedObjectRef GetReflectionTypeObject(MonoClass* klass);
// The order the core module's "AttributeHelperEngine" gives a script class
// (its DefaultExecutionOrder attribute); 0 for a null class or none given.
// An exception is logged and gives 0. The one answer for the script cache
// and the manager's lookups alike.
int32_t GetDefaultExecutionOrderFor(MonoClass* klass);
// Exactly "List`1" of the core library.
bool IsGenericListClass(MonoClass* klass);
// The list's backing array: the second field a List`1 declares; null for
// any other class.
MonoClassField* GetListItemsField(MonoClass* klass);
// The class's own members, appended in the runtime's order; a method whose
// signature does not load is logged and left out.
void ListManagedMethods(MonoClass* klass, dynamic_array<MonoMethod*>& list);
void ListManagedFields(MonoClass* klass, dynamic_array<MonoClassField*>& list);
void ListManagedInterfaces(MonoClass* klass, dynamic_array<MonoClass*>& list);
void ListManagedNestedTypes(MonoClass* klass, dynamic_array<MonoClass*>& list);
void FormatUnsupportedEnumMessage(EngineString& text, MonoClassField* field);

EngineString GetManagedMethodFullName(MonoMethod* method);
MonoClass* GetManagedMethodClass(MonoMethod* method);
MonoType* GetManagedMethodReturnType(MonoMethod* method);
bool ManagedMethodHasAttribute(MonoMethod* method, MonoClass* attribute);
// The object's class's override, null when none or its signature fails.
MonoMethod* GetVirtualMethodOf(ManagedObjectRef object, MonoMethod* method);

const char* GetManagedFieldName(MonoClassField* field);
MonoType* GetManagedFieldType(MonoClassField* field);
uint32_t GetManagedFieldFlags(MonoClassField* field);
MonoClass* GetManagedFieldParent(MonoClassField* field);
// Header included.
uint32_t GetManagedFieldOffset(MonoClassField* field);
MonoClass* GetManagedFieldClass(MonoClassField* field);
void SetManagedFieldValue(ManagedObjectRef object, MonoClassField* field, void* value);
bool ManagedFieldHasAttribute(MonoClass* klass, MonoClassField* field, MonoClass* attribute);
// The low four bits of a field's flags: 1 private, 4 protected, 6 public.
inline bool IsFieldAccessPrivate(uint32_t flags)
{
    return (flags & 0xF) == 1;
}
inline bool IsFieldAccessProtected(uint32_t flags)
{
    return (flags & 0xF) == 4;
}
inline bool IsFieldAccessPublic(uint32_t flags)
{
    return (flags & 0xF) == 6;
}

// 2 boolean, 8 int32, 14 string among others.
int32_t GetManagedTypeKind(MonoType* type);
// Released with mono_orvix_g_free.
char* GetManagedTypeName(MonoType* type);
// The element class of an array type, the class of any other.
MonoClass* ManagedElementClassOfType(MonoType* type);
