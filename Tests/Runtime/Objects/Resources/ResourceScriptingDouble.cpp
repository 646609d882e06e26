#include "Tests/Runtime/Objects/Resources/ResourceScriptingDouble.h"

#include "Runtime/Mono/ManagedArgumentErrors.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedErrors.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace orvix::test
{
namespace
{
const FakeManagedClass* Fake(ScriptingClass* klass)
{
    return reinterpret_cast<const FakeManagedClass*>(klass);
}
ScriptingClass* Managed(const FakeManagedClass* klass)
{
    return reinterpret_cast<ScriptingClass*>(const_cast<FakeManagedClass*>(klass));
}
} // namespace

ResourceScriptingDouble*& ResourceScriptingDouble::Current()
{
    static ResourceScriptingDouble* current = nullptr;
    return current;
}

ResourceScriptingDouble::ResourceScriptingDouble()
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

ResourceScriptingDouble::~ResourceScriptingDouble()
{
    SetManagedClassQueryCalls(nullptr);
    SetScriptingObjectServiceCalls(nullptr);
    SetManagedWrapperCreator(nullptr);
    SetManagedArrayCreator(nullptr);
    SetManagedNullReferenceRaiser(nullptr);
    SetManagedArgumentRaiser(nullptr);
    Current() = nullptr;
}

ScriptingClass* ResourceScriptingDouble::Class(const std::string& name, ScriptingClass* base)
{
    m_Classes.emplace_back(new FakeManagedClass{name, Fake(base)});
    return Managed(m_Classes.back().get());
}

ManagedObjectRef ResourceScriptingDouble::TypeOf(ScriptingClass* klass)
{
    std::unique_ptr<ScriptingWrapper>& slot = m_TypeObjects[klass];
    if (!slot)
    {
        slot.reset(new ScriptingWrapper{});
        m_ClassOfTypeObject[slot.get()] = Fake(klass);
    }
    return slot.get();
}

void ResourceScriptingDouble::Bind(const TypeRecord* type, ScriptingClass* klass)
{
    m_Bound[type] = Fake(klass);
}

const FakeManagedClass* ResourceScriptingDouble::ClassOfType(const TypeRecord* type) const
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

ManagedStringRef ResourceScriptingDouble::String(const std::u16string& text)
{
    m_Storage.emplace_back(new uint64_t[(sizeof(ScriptingString) + 2 * text.size()) / 8 + 2]());
    auto* string = reinterpret_cast<ScriptingString*>(m_Storage.back().get());
    string->length = static_cast<int32_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        string->characters[i] = static_cast<uint16_t>(text[i]);
    return string;
}

ManagedStringRef ResourceScriptingDouble::String(const std::string& text)
{
    std::u16string wide;
    for (char c : text)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return String(wide);
}

Object* ResourceScriptingDouble::Native(ManagedObjectRef wrapper)
{
    return wrapper != nullptr ? static_cast<Object*>(wrapper->cachedNativePointer) : nullptr;
}

ScriptingClass* ResourceScriptingDouble::ClassOf(ManagedObjectRef wrapper)
{
    return OnClassOfObject(wrapper);
}

std::vector<ManagedObjectRef> ResourceScriptingDouble::Elements(ManagedArrayRef array)
{
    std::vector<ManagedObjectRef> out;
    for (int i = 0; i < GetManagedArrayLength(array); ++i)
        out.push_back(*static_cast<ManagedObjectRef*>(ManagedArrayElementAddress(array, i, sizeof(ManagedObjectRef))));
    return out;
}

ScriptingClass* ResourceScriptingDouble::OnClassOfObject(ManagedObjectRef object)
{
    const auto& classes = Current()->m_ClassOfWrapper;
    const auto found = classes.find(object);
    return found != classes.end() ? Managed(found->second) : nullptr;
}

ScriptingClass* ResourceScriptingDouble::OnClassFromType(ManagedObjectRef type)
{
    const auto& classes = Current()->m_ClassOfTypeObject;
    const auto found = classes.find(type);
    return found != classes.end() ? Managed(found->second) : nullptr;
}

ScriptingClass* ResourceScriptingDouble::OnClassOfEngineType(const TypeRecord* type)
{
    return Managed(Current()->ClassOfType(type));
}

bool ResourceScriptingDouble::OnIsSubclassOf(ScriptingClass* klass, ScriptingClass* base)
{
    for (const FakeManagedClass* c = Fake(klass); c != nullptr; c = c->base)
    {
        if (c == Fake(base))
            return true;
    }
    return false;
}

ScriptingWrapper* ResourceScriptingDouble::OnCreateWrapper(void* native)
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

ManagedObjectRef ResourceScriptingDouble::OnGetComponent(GameObject* gameObject, ManagedObjectRef type)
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

ManagedArrayRef ResourceScriptingDouble::OnNewArray(ScriptingClass* elementClass, int elementSize, int length)
{
    ResourceScriptingDouble& self = *Current();
    self.arrayClasses.push_back(elementClass);
    self.m_Storage.emplace_back(
        new uint64_t[(sizeof(ScriptingArray) + size_t(elementSize) * size_t(length)) / 8 + 1]());
    ManagedArrayRef array = reinterpret_cast<ManagedArrayRef>(self.m_Storage.back().get());
    array->maxLength = uintptr_t(length);
    return array;
}

void ResourceScriptingDouble::OnSetArrayObject(ScriptingArray* array, int index, ManagedObjectRef value)
{
    *static_cast<ManagedObjectRef*>(ManagedArrayElementAddress(array, index, sizeof(ManagedObjectRef))) = value;
}

void ResourceScriptingDouble::OnNullReference(const char* message)
{
    Current()->raised.push_back({"NullReferenceException", message});
}

void ResourceScriptingDouble::OnArgument(const char* message)
{
    Current()->raised.push_back({"ArgumentException", message});
}
} // namespace orvix::test
