#pragma once
// Header-only, so that the binding tests can use it too.
// A stand-in for the scripting runtime as the resource loads use it: managed
// classes with single inheritance, type objects standing for classes, one
// wrapper per native object whose engine class has a managed class, the
// component query, arrays and the raised exceptions.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Mono/ManagedArgumentErrors.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedErrors.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TypeRegistry.h"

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
namespace resource_double
{
inline const FakeManagedClass* Fake(ScriptingClass* klass)
{
    return reinterpret_cast<const FakeManagedClass*>(klass);
}
inline ScriptingClass* Managed(const FakeManagedClass* klass)
{
    return reinterpret_cast<ScriptingClass*>(const_cast<FakeManagedClass*>(klass));
}
} // namespace resource_double
using resource_double::Fake;
using resource_double::Managed;

inline ResourceScriptingDouble*& ResourceScriptingDouble::Current()
{
    static ResourceScriptingDouble* current = nullptr;
    return current;
}

inline ResourceScriptingDouble::ResourceScriptingDouble()
{
    Current() = this;
    static const ManagedClassQueryCalls queries = {&OnClassOfObject, &OnClassFromType, &OnClassOfEngineType,
                                                   &OnIsSubclassOf};
    SetManagedClassQueryCalls(&queries);
    static ScriptingObjectServiceCalls services = {};
    services.getComponentFastPath = &OnGetComponent;
    services.setArrayObject = &OnSetArrayObject;
    SetScriptingObjectServiceCalls(&services);
    SetManagedWrapperCreator(&OnCreateWrapper);
    SetManagedArrayCreator(&OnNewArray);
    SetManagedNullReferenceRaiser(&OnNullReference);
    SetManagedArgumentRaiser(&OnArgument);
}

inline ResourceScriptingDouble::~ResourceScriptingDouble()
{
    SetManagedClassQueryCalls(nullptr);
    SetScriptingObjectServiceCalls(nullptr);
    SetManagedWrapperCreator(nullptr);
    SetManagedArrayCreator(nullptr);
    SetManagedNullReferenceRaiser(nullptr);
    SetManagedArgumentRaiser(nullptr);
    Current() = nullptr;
}

inline ScriptingClass* ResourceScriptingDouble::Class(const std::string& name, ScriptingClass* base)
{
    m_Classes.emplace_back(new FakeManagedClass{name, Fake(base)});
    return Managed(m_Classes.back().get());
}

inline ManagedObjectRef ResourceScriptingDouble::TypeOf(ScriptingClass* klass)
{
    std::unique_ptr<ScriptingWrapper>& slot = m_TypeObjects[klass];
    if (!slot)
    {
        slot.reset(new ScriptingWrapper{});
        m_ClassOfTypeObject[slot.get()] = Fake(klass);
    }
    return slot.get();
}

inline void ResourceScriptingDouble::Bind(const TypeRecord* type, ScriptingClass* klass)
{
    m_Bound[type] = Fake(klass);
}

inline const FakeManagedClass* ResourceScriptingDouble::ClassOfType(const TypeRecord* type) const
{
    // The nearest bound class up the engine class chain.
    for (; type != nullptr; type = type->base)
    {
        const auto found = m_Bound.find(type);
        if (found != m_Bound.end())
            return found->second;
    }
    return nullptr;
}

inline ManagedStringRef ResourceScriptingDouble::String(const std::u16string& text)
{
    m_Storage.emplace_back(new uint64_t[(sizeof(ScriptingString) + 2 * text.size()) / 8 + 2]());
    auto* string = reinterpret_cast<ScriptingString*>(m_Storage.back().get());
    string->length = static_cast<int32_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        string->characters[i] = static_cast<uint16_t>(text[i]);
    return string;
}

inline ManagedStringRef ResourceScriptingDouble::String(const std::string& text)
{
    std::u16string wide;
    for (char c : text)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return String(wide);
}

inline Object* ResourceScriptingDouble::Native(ManagedObjectRef wrapper)
{
    return wrapper != nullptr ? static_cast<Object*>(wrapper->cachedNativePointer) : nullptr;
}

inline ScriptingClass* ResourceScriptingDouble::ClassOf(ManagedObjectRef wrapper)
{
    return OnClassOfObject(wrapper);
}

inline std::vector<ManagedObjectRef> ResourceScriptingDouble::Elements(ManagedArrayRef array)
{
    std::vector<ManagedObjectRef> out;
    for (int i = 0; i < GetManagedArrayLength(array); ++i)
        out.push_back(*static_cast<ManagedObjectRef*>(ManagedArrayElementAddress(array, i, sizeof(ManagedObjectRef))));
    return out;
}

inline ScriptingClass* ResourceScriptingDouble::OnClassOfObject(ManagedObjectRef object)
{
    const auto& classes = Current()->m_ClassOfWrapper;
    const auto found = classes.find(object);
    return found != classes.end() ? Managed(found->second) : nullptr;
}

inline ScriptingClass* ResourceScriptingDouble::OnClassFromType(ManagedObjectRef type)
{
    const auto& classes = Current()->m_ClassOfTypeObject;
    const auto found = classes.find(type);
    return found != classes.end() ? Managed(found->second) : nullptr;
}

inline ScriptingClass* ResourceScriptingDouble::OnClassOfEngineType(const TypeRecord* type)
{
    return Managed(Current()->ClassOfType(type));
}

inline bool ResourceScriptingDouble::OnIsSubclassOf(ScriptingClass* klass, ScriptingClass* base)
{
    for (const FakeManagedClass* c = Fake(klass); c != nullptr; c = c->base)
    {
        if (c == Fake(base))
            return true;
    }
    return false;
}

inline ScriptingWrapper* ResourceScriptingDouble::OnCreateWrapper(void* native)
{
    ResourceScriptingDouble& self = *Current();
    const FakeManagedClass* klass = self.ClassOfType(static_cast<Object*>(native)->GetType());
    if (klass == nullptr)
        return nullptr;
    std::unique_ptr<ScriptingWrapper>& slot = self.m_Wrappers[native];
    if (!slot)
    {
        slot.reset(new ScriptingWrapper{});
        slot->cachedNativePointer = native;
        self.m_ClassOfWrapper[slot.get()] = klass;
    }
    return slot.get();
}

inline ManagedObjectRef ResourceScriptingDouble::OnGetComponent(GameObject* gameObject, ManagedObjectRef type)
{
    ScriptingClass* wanted = OnClassFromType(type);
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentPtrAtIndex(i);
        ManagedObjectRef wrapper = GetManagedWrapper(component, component->GetManagedHandle());
        if (wrapper != nullptr && OnIsSubclassOf(OnClassOfObject(wrapper), wanted))
            return wrapper;
    }
    return nullptr;
}

inline ManagedArrayRef ResourceScriptingDouble::OnNewArray(ScriptingClass* elementClass, int elementSize, int length)
{
    ResourceScriptingDouble& self = *Current();
    self.arrayClasses.push_back(elementClass);
    self.m_Storage.emplace_back(
        new uint64_t[(sizeof(ScriptingArray) + size_t(elementSize) * size_t(length)) / 8 + 1]());
    ManagedArrayRef array = reinterpret_cast<ManagedArrayRef>(self.m_Storage.back().get());
    array->maxLength = uintptr_t(length);
    return array;
}

inline void ResourceScriptingDouble::OnSetArrayObject(ScriptingArray* array, int index, ManagedObjectRef value)
{
    *static_cast<ManagedObjectRef*>(ManagedArrayElementAddress(array, index, sizeof(ManagedObjectRef))) = value;
}

inline void ResourceScriptingDouble::OnNullReference(const char* message)
{
    Current()->raised.push_back({"NullReferenceException", message});
}

inline void ResourceScriptingDouble::OnArgument(const char* message)
{
    Current()->raised.push_back({"ArgumentException", message});
}
} // namespace orvix::test
