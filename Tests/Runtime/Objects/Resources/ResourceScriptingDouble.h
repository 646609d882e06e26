#pragma once
// A stand-in for the scripting runtime as the resource loads use it: managed
// classes with single inheritance, type objects standing for classes, one
// wrapper per native object whose engine class has a managed class, the
// component query, arrays and the raised exceptions.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ScriptingRuntime.h"

class GameObject;
class Object;
struct ScriptingClass;
struct TypeRecord;

namespace orvix::test
{
struct FakeManagedClass
{
    std::string name;
    const FakeManagedClass* base;
};

class ResourceScriptingDouble
{
public:
    ResourceScriptingDouble();
    ~ResourceScriptingDouble();
    ResourceScriptingDouble(const ResourceScriptingDouble&) = delete;
    ResourceScriptingDouble& operator=(const ResourceScriptingDouble&) = delete;

    // A class, and the type object that stands for it.
    ScriptingClass* Class(const std::string& name, ScriptingClass* base = nullptr);
    ManagedObjectRef TypeOf(ScriptingClass* klass);
    // Objects of the engine class (and classes derived from it, unless they
    // have their own) get wrappers of the managed class.
    void Bind(const TypeRecord* type, ScriptingClass* klass);

    ManagedStringRef String(const std::u16string& text);
    ManagedStringRef String(const std::string& text);

    static Object* Native(ManagedObjectRef wrapper);
    static std::vector<ManagedObjectRef> Elements(ManagedArrayRef array);
    static ScriptingClass* ClassOf(ManagedObjectRef wrapper);

    struct Raised
    {
        std::string type;
        std::string message;
        bool operator==(const Raised&) const = default;
    };
    std::vector<Raised> raised;
    std::vector<ScriptingClass*> arrayClasses;

private:
    static ResourceScriptingDouble*& Current();
    const FakeManagedClass* ClassOfType(const TypeRecord* type) const;

    static ScriptingClass* OnClassOfObject(ManagedObjectRef object);
    static ScriptingClass* OnClassFromType(ManagedObjectRef type);
    static ScriptingClass* OnClassOfEngineType(const TypeRecord* type);
    static bool OnIsSubclassOf(ScriptingClass* klass, ScriptingClass* base);
    static ScriptingWrapper* OnCreateWrapper(void* native);
    static ManagedObjectRef OnGetComponent(GameObject* gameObject, ManagedObjectRef type);
    static ManagedArrayRef OnNewArray(ScriptingClass* elementClass, int elementSize, int length);
    static void OnSetArrayObject(ScriptingArray* array, int index, ManagedObjectRef value);
    static void OnNullReference(const char* message);
    static void OnArgument(const char* message);

    std::vector<std::unique_ptr<FakeManagedClass>> m_Classes;
    std::map<const void*, std::unique_ptr<ScriptingWrapper>> m_TypeObjects;
    std::map<const ScriptingWrapper*, const FakeManagedClass*> m_ClassOfTypeObject;
    std::map<const TypeRecord*, const FakeManagedClass*> m_Bound;
    std::map<void*, std::unique_ptr<ScriptingWrapper>> m_Wrappers;
    std::map<const ScriptingWrapper*, const FakeManagedClass*> m_ClassOfWrapper;
    std::vector<std::unique_ptr<uint64_t[]>> m_Storage;
};
} // namespace orvix::test
