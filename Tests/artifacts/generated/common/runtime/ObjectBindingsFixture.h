#pragma once
// GameObject worlds for the object-class binding tests: the TagManager in
// its manager slot, fake managed wrappers, strings and arrays, a recording
// double of the scripting layer's object services, and the exceptions the
// calls raise.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedEngineErrors.h"
#include "Runtime/Mono/ManagedErrors.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TagManager.h"
#include "Tests/Runtime/Objects/GameObjectTestWorld.h"

namespace orvix::test
{
// What the object services double was asked, one entry per call.
struct ServiceCall
{
    std::string what;
    GameObject* gameObject = nullptr;
    ManagedObjectRef managed = nullptr;
    std::string text;
    int32_t number = 0;
    float seconds = 0.0f;
    Object* object = nullptr;
    ComponentSearchRequest request;
};

class ObjectBindingsTest : public GameObjectWorldTest
{
protected:
    void RegisterMoreClasses() override
    {
        GameObjectWorldTest::RegisterMoreClasses();
        RegisterGameManagerClasses();
        RegisterTagManagerClass();
    }
    void SetUp() override
    {
        GameObjectWorldTest::SetUp();
        Current() = this;
        FillManagerContextTypes();
        Object* manager = ProduceObject(TagManager::GetClassType(), TagManager::GetClassType(), 0, kMemBaseObject,
                                        kObjectCreateNormal);
        ASSERT_NE(manager, nullptr);
        SetGameManagerByIndex(kTagManager, manager);
        SetManagedNullReferenceRaiser(&OnNullReference);
        SetManagedEngineExceptionRaiser(&OnEngineException);
        SetManagedInvalidOperationRaiser(&OnInvalidOperation);
        SetManagedWrapperCreator(&OnCreateWrapper);
        SetManagedArrayCreator(&OnNewArray);
        m_PreviousServices = SetScriptingObjectServiceCalls(&kServices);
        m_PreviousClassQueries = SetManagedClassQueryCalls(&kClassQueries);
    }
    void TearDown() override
    {
        SetManagedClassQueryCalls(m_PreviousClassQueries);
        SetScriptingObjectServiceCalls(m_PreviousServices);
        SetManagedArrayCreator(nullptr);
        SetManagedWrapperCreator(nullptr);
        SetManagedInvalidOperationRaiser(nullptr);
        SetManagedEngineExceptionRaiser(nullptr);
        SetManagedNullReferenceRaiser(nullptr);
        GameObjectWorldTest::TearDown();
        SetGameManagerByIndex(kTagManager, nullptr);
        Current() = nullptr;
    }

    // An active GameObject with a Transform, in no scene.
    GameObject& NewActive(const char* name) { return NewNode(name, nullptr, true); }

    ScriptingWrapper* Wrap(Object& object) { return GetManagedWrapper(&object, object.GetManagedHandle()); }
    // A wrapper whose native object has been destroyed.
    ScriptingWrapper* Dead()
    {
        m_Wrappers.emplace_back(new ScriptingWrapper{});
        return m_Wrappers.back().get();
    }
    // A managed object that stands for a System.Type or any other value.
    ScriptingWrapper* Token() { return Dead(); }
    template<typename T> static T* Native(ScriptingWrapper* wrapper)
    {
        return wrapper != nullptr ? static_cast<T*>(static_cast<Object*>(wrapper->cachedNativePointer)) : nullptr;
    }

    // Managed strings as the runtime lays them out.
    ScriptingString* Managed(const std::string& text)
    {
        m_Strings.emplace_back(new uint8_t[sizeof(ScriptingString) + 2 * text.size() + 2]());
        auto* string = reinterpret_cast<ScriptingString*>(m_Strings.back().get());
        string->length = static_cast<int32_t>(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            string->characters[i] = static_cast<unsigned char>(text[i]);
        return string;
    }
    static std::string Text(ScriptingString* managed)
    {
        EngineString text;
        EngineStringFromManagedRef(text, managed);
        return std::string(text.c_str(), text.size());
    }

    static ScriptingClass* GameObjectClass() { return reinterpret_cast<ScriptingClass*>(uintptr_t(0x40)); }
    static ScriptingClass* Int32Class() { return reinterpret_cast<ScriptingClass*>(uintptr_t(0x50)); }

    struct Raised
    {
        std::string type;
        std::string message;
        bool operator==(const Raised&) const = default;
    };
    std::vector<Raised> raised;
    std::vector<ServiceCall> calls;
    struct CreatedArray
    {
        ScriptingClass* elementClass;
        int elementSize;
    };
    std::vector<CreatedArray> arrays;
    // What the search double hands back.
    ManagedObjectRef searchResult = nullptr;
    struct AssemblySlot
    {
        const char* name;
        int32_t kind;
    };
    std::vector<AssemblySlot> assemblySlots;

private:
    static ObjectBindingsTest*& Current()
    {
        static ObjectBindingsTest* current = nullptr;
        return current;
    }
    static void OnNullReference(const char* message)
    {
        Current()->raised.push_back({"NullReferenceException", message});
    }
    static void OnEngineException(const char* message) { Current()->raised.push_back({"EngineException", message}); }
    static void OnInvalidOperation(const char* message)
    {
        Current()->raised.push_back({"InvalidOperationException", message});
    }
    static ScriptingWrapper* OnCreateWrapper(void* native)
    {
        std::unique_ptr<ScriptingWrapper>& slot = Current()->m_ByNative[native];
        if (!slot)
        {
            slot.reset(new ScriptingWrapper{});
            slot->cachedNativePointer = native;
        }
        return slot.get();
    }
    static ManagedArrayRef OnNewArray(ScriptingClass* elementClass, int elementSize, int length)
    {
        ObjectBindingsTest& self = *Current();
        self.arrays.push_back({elementClass, elementSize});
        self.m_Arrays.emplace_back(
            new uint64_t[(sizeof(ScriptingArray) + size_t(elementSize) * size_t(length)) / 8 + 1]());
        auto* array = reinterpret_cast<ManagedArrayRef>(self.m_Arrays.back().get());
        array->maxLength = uintptr_t(length);
        return array;
    }
    static ManagedStringRef OnNewString(const char* text, int32_t length)
    {
        return Current()->Managed(std::string(text, size_t(length)));
    }
    static ServiceCall& Record(const char* what)
    {
        std::vector<ServiceCall>& log = Current()->calls;
        log.emplace_back();
        log.back().what = what;
        return log.back();
    }
    static void RecordSend(const char* what, GameObject* gameObject, const char* method, ManagedObjectRef value,
                           int32_t options)
    {
        ServiceCall& call = Record(what);
        call.gameObject = gameObject;
        call.text = method;
        call.managed = value;
        call.number = options;
    }

    static constexpr ScriptingObjectServiceCalls kServices = {
        [](const ComponentSearchRequest& request) {
            Record("findComponents").request = request;
            return Current()->searchResult;
        },
        [](GameObject* gameObject, ManagedObjectRef type) {
            ServiceCall& call = Record("getComponentFastPath");
            call.gameObject = gameObject;
            call.managed = type;
            return Current()->searchResult;
        },
        [](GameObject* gameObject, const char* name) {
            ServiceCall& call = Record("getComponentByName");
            call.gameObject = gameObject;
            call.text = name;
            return Current()->searchResult;
        },
        [](GameObject* gameObject, const char* method, ManagedObjectRef value, int32_t options) {
            RecordSend("sendMessageUpwards", gameObject, method, value, options);
        },
        [](GameObject* gameObject, const char* method, ManagedObjectRef value, int32_t options) {
            RecordSend("sendMessage", gameObject, method, value, options);
        },
        [](GameObject* gameObject, const char* method, ManagedObjectRef value, int32_t options) {
            RecordSend("broadcastMessage", gameObject, method, value, options);
        },
        [](ManagedObjectRef type, int32_t mode) -> ScriptingArray* {
            ServiceCall& call = Record("findObjectsOfType");
            call.managed = type;
            call.number = mode;
            return nullptr;
        },
        [](int32_t id, float seconds) {
            ServiceCall& call = Record("destroyObject");
            call.number = id;
            call.seconds = seconds;
        },
        [](Object* object, bool allowAssets) {
            ServiceCall& call = Record("destroyObjectImmediate");
            call.object = object;
            call.number = allowAssets ? 1 : 0;
        },
        [](ManagedObjectRef wrapper, Object* object) {
            ServiceCall& call = Record("bindManagedWrapper");
            call.managed = wrapper;
            call.object = object;
            wrapper->cachedNativePointer = object;
            return wrapper;
        },
        &OnNewString,
        []() { return Int32Class(); },
        nullptr,
        []() { return static_cast<int32_t>(Current()->assemblySlots.size()); },
        [](int32_t index, const char*& name, int32_t& kind) {
            name = Current()->assemblySlots[size_t(index)].name;
            kind = Current()->assemblySlots[size_t(index)].kind;
        },
        nullptr,
        nullptr,
    };

    static constexpr ManagedClassQueryCalls kClassQueries = {
        nullptr,
        nullptr,
        [](const TypeRecord* type) { return type == GameObject::GetClassType() ? GameObjectClass() : nullptr; },
        nullptr,
    };

    std::map<void*, std::unique_ptr<ScriptingWrapper>> m_ByNative;
    std::vector<std::unique_ptr<ScriptingWrapper>> m_Wrappers;
    std::vector<std::unique_ptr<uint8_t[]>> m_Strings;
    std::vector<std::unique_ptr<uint64_t[]>> m_Arrays;
    const ScriptingObjectServiceCalls* m_PreviousServices = nullptr;
    const ManagedClassQueryCalls* m_PreviousClassQueries = nullptr;
};
} // namespace orvix::test
